// The twenty standard dictionaries every project carries: fixed data of the program that turns the state word or
// the value of a signal into the texts and colours operators see. The texts are the ones operators and stored
// projects know, spelling included (the id "ЕthernetPorts" begins with the Cyrillic Е, "c 0" and "c 1" in the
// manual-mode commands are Latin c).
#include "model/qorConfiguration.h"

#include "xml/DictsXml.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace pellimor {

namespace {

// A bit of the state word: its texts for set and cleared, and optional colours for either.
struct BitItem {
    // Position counted from 0 and written out as decimal text. The text for the set bit comes
    // before the one for the cleared bit, so {0, "Включен", "Отключен"} shows "Включен" while bit
    // 0 is 1.
    int bit;
    std::string_view text1;
    std::string_view text0;
    // The colour for the set bit comes first. A row that colours only the cleared state must pass
    // {} here, as the bit 0 row of APTS0 does.
    std::string_view color1 = {};
    std::string_view color0 = {};
};

// A value: its text, an optional colour, and whether it is marked diagnostic.
struct ValueItem {
    // Given explicitly in each row rather than taken from the row's position, so a table may start
    // above 0 or skip codes.
    int value;
    std::string_view text;
    std::string_view color = {};
    // Comes after the colour, so a row that sets it without a colour passes {} in between.
    bool diagnostic = false;
};

// The four general-state dictionaries share most of their bits; each row says which of them hold it.
enum GeneralState : unsigned { D = 1, A = 2, APTS = 4, APTS0 = 8, All = D | A | APTS | APTS0 };

// A row of the shared table: one bit's item together with the set of general-state dictionaries
// that receive it.
struct GeneralStateBit {
    BitItem item;
    // GeneralState flags joined with |, which gives a plain integer rather than an enumerator. D |
    // APTS | APTS0 is 1 + 4 + 8 = 13, and 13 & A (2) is 0, so such a row never reaches the analog
    // dictionary.
    unsigned dictionaries;
};

// Colours are kept as text, either a name or a hexadecimal string, and are passed on to the
// document unchanged.
constexpr std::string_view kRed = "clRed";
constexpr std::string_view kUndefined0011 = "0xFCEA83";
constexpr std::string_view kWarning = "0xFF9933";
constexpr std::string_view kPollBlocked = "0xB469A9";

// A bit may have several rows as long as their flags do not overlap; otherwise one dictionary
// would get two items for the same bit. Bit 8, for example, is an undefined state for D, APTS and
// APTS0 but a lower emergency limit for A. Within a dictionary the items are written in the order
// of these rows.
constexpr GeneralStateBit kGeneralStateBits[] = {
    {{0, "Включен", "Отключен"}, D},
    {{0, "Установлено", "Сброшено", kRed}, APTS},
    {{0, "Установлено", "Сброшено", {}, kRed}, APTS0},
    {{1, "Снят с обслуживания", "Поставлен на обслуживание", "0x778BA6"}, All},
    {{4, "ТУ Заблокировано", "ТУ Разблокировано"}, All},
    {{6, "Неопределенное значение", "-возврат из Неопределенности-", "clYellow"}, All},
    {{7, "Блок ТУ снята с обслуживания", "Блок ТУ поставлена на обслуживание"}, All},
    {{8, "Неопределенность 00", "-возврат из 00-", kUndefined0011}, D | APTS | APTS0},
    {{9, "Неопределенность 11", "-возврат из 11-", kUndefined0011}, D | APTS | APTS0},
    {{8, "Понижение до нижней аварийной границы", "Выход из нижней аварийной границы", kRed}, A},
    {{9, "Понижение до нижней предупредительной границы", "Выход из нижней предупредительной границы", kWarning}, A},
    {{10, "Превышение верхней предупредительной границы", "Выход из верхней предупредительной границы", kWarning}, A},
    {{11, "Превышение верхней аварийной границы", "Выход из верхней аварийной границы", kRed}, A},
    {{12, "Опрос заблокирован", "Опрос разблокирован", kPollBlocked}, All},
};

// Here blocked polling is bit 4, while the general-state dictionaries hold the same texts at bit
// 12 and use bit 4 for blocked control. The two layouts cannot be merged.
constexpr BitItem kDeviceState[] = {{4, "Опрос заблокирован", "Опрос разблокирован", kPollBlocked}};
constexpr BitItem kWorkMode[] = {{0, "Местный", "Дистанционный"}};

constexpr ValueItem kSourceValue[] = {{0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"},  {5, "5"},
                                      {6, "6"}, {7, "7"}, {8, "8"}, {9, "9"}, {10, "10"}};
// Codes 8 to 11 have no entry here. Code 4 also appears in kOperCommand, but only this table marks
// it diagnostic.
constexpr ValueItem kCommand[] = {
    {0, "Отключить"},
    {1, "Включить"},
    {2, "Тест"},
    {3, "Снять с обслуживания"},
    {4, "Квитировать", {}, true},
    {5, "Блокировать ТУ"},
    {6, "Разблокировать ТУ"},
    {7, "Поставить на обслуживание"},
    {12, "Перевести в режим \"Ручное ведение\" c 0"},
    {13, "Перевести в режим \"Ручное ведение\" c 1"},
    {14, "Вывести из режима \"Ручное ведение\""},
};
// Starts at 1: a result of 0 has no text in this dictionary.
constexpr ValueItem kCmdResult[] = {
    {1, "Выполнена"},
    {2, "Не_выполнена => ВКЛ(1)"},
    {3, "Не_выполнена => ОТКЛ(0)"},
    {4, "Заблокирована (АРМ)"},
    {5, "Заблокирована (ОперБлк)"},
    {6, "Ошибка выполнения (от модуля)"},
    {7, "Таймаут выполнения"},
    {8, "Отклонена (идет кмд)"},
    {9, "Отклонена (рем)"},
    {10, "Отклонена (Модуль ТУ в рем.)"},
    {11, "Отклонена (режим: Дист)"},
    {12, "Отклонена (режим: Местн)"},
    {13, "Нет связи с Модулем ТУ"},
    {14, "Нет связи с Модулем (ВХОДНЫМ)"},
};
constexpr ValueItem kOperCommand[] = {
    {4, "Квитировать"}, {15, "Заблокировать опрос"}, {16, "Разблокировать опрос"}, {40, "Квитировать всё"}};
constexpr ValueItem kSync[] = {{0, "Нет полной синхронизации"}, {1, "Синхронизировано"}};
constexpr ValueItem kSetUnset[] = {{0, "Сброшено"}, {1, "Установлено", kRed}};
// Only value 1 has a text. The link signal of each mail server, registered in appendSmtpServer, is
// bound to the dictionary built from this table.
constexpr ValueItem kEquipments[] = {{1, "Связь восстановлена"}};
constexpr ValueItem kSwitchPorts[] = {
    {1, "Активен"},         {2, "Несущая отключена"}, {3, "Тестирование"},         {4, "Неизвестное состояние"},
    {5, "Порт в ожидании"}, {6, "Порт отсутствует"},  {7, "Несущая отключена(L)"},
};
constexpr ValueItem kBlockReason[] = {
    {0, "Нет блокировки"},
    {1, "По обоим выраженям запрета ТУ"},
    {2, "Блокировка по команде из АРМ-а"},
    {3, "В ремонте"},
    {4, "В ремонте: МЭК"},
    {5, "ТУ всегда разрешено"},
    {6, "По выражению запрета ТУ = ВКЛ"},
    {7, "По выражению запрета ТУ = ОТКЛ"},
    {8, "'Устройство' снято с обслуживания"},
    {9, "\"Устройство ТУ-ВКЛ\" в Ремонте"},
    {10, "\"Устройство ТУ-ОТКЛ\" в Ремонте"},
    {11, "\"Все Устройства ТУ\" в Ремонте"},
};
// Value 2 has no entry; 3 is the active port.
constexpr ValueItem kEthernetPorts[] = {{0, "Несущая отсутствует"}, {1, "Порт не_активен"}, {3, "Порт активен"}};
// Shared by the four refused logins, codes 401 to 411; the ordinary events 0 to 2 carry no colour.
constexpr std::string_view kLoginFailed = "0xF5898E";
constexpr ValueItem kUserRegistration[] = {
    {0, "Выход пользователя"},
    {1, "Авторизация пользователя"},
    {2, "Авторизация по ключу"},
    {401, "Неуспешный ввод пароля", kLoginFailed},
    {402, "Пользователь уже авторизирован", kLoginFailed},
    {410, "Ключ: доступ запрещен", kLoginFailed},
    {411, "Неизвестный ключ", kLoginFailed},
};
constexpr ValueItem kKvitSound[] = {{0, "Звук АРМ-а отлючен"}, {1, "Звук АРМ-а квитирован"}, {2, "Звук АРМ-а включен"}};
constexpr ValueItem kPosters[] = {{0, "Плакат снят"}, {1, "Плакат установлен"}};
constexpr ValueItem kConnFeederRename[] = {{1, "Переименование фидера"}};

// One standard dictionary: a general-state dictionary (its GeneralState flag), or its own bit or value items.
struct StandardDictionary {
    // Other code refers to a dictionary by this exact string: kObjectItems names "BlockReason",
    // "WorkMode", "CmdResult" and "Command", and appendSmtpServer names "Equipments". Changing an
    // id here without changing it there leaves those references pointing at nothing.
    std::string_view id;
    std::string_view name;
    // Written to the document only when true; for false the attribute is left out.
    bool hideUndefValue;
    // The default 0 shares no flag with any row of kGeneralStateBits, so a dictionary with its own
    // items takes nothing from the shared table.
    unsigned generalState = 0;
    // The spans only view the constant tables above and own nothing, so they must refer to arrays
    // with static lifetime. Their length follows the array, and a new row needs no count changed.
    std::span<const BitItem> bits = {};
    std::span<const ValueItem> values = {};
};

// Dictionaries are written in this order. The fields are positional: a dictionary of values needs
// 0 and {} before its table, one of bits only the 0.
const StandardDictionary kStandardDictionaries[] = {
    {"GeneralStateD", "Общее состояние (Дискрет)", false, D},
    {"GeneralStateA", "Общее состояние (Аналог)", false, A},
    {"APTS_State", "АПТС", false, APTS},
    {"APTS_State_At_0", "АПТС при 0", false, APTS0},
    {"DeviceState", "Состояние устройства", false, 0, kDeviceState},
    {"-", "Исходное значение", false, 0, {}, kSourceValue},
    {"Command", "Команда", true, 0, {}, kCommand},
    {"CmdResult", "Результат команды", true, 0, {}, kCmdResult},
    {"OperCommand", "Операционная Команда", true, 0, {}, kOperCommand},
    {"Sync", "Синхронизация", false, 0, {}, kSync},
    {"SetUnset_At1", "Установлено/Сброшено", false, 0, {}, kSetUnset},
    {"Equipments", "Связь с модулями", false, 0, {}, kEquipments},
    {"CISCO_IE3000_Ports", "Диагностика портов CISCO IE3000", false, 0, {}, kSwitchPorts},
    {"BlockReason", "Тип причины блокировки ТУ", false, 0, {}, kBlockReason},
    {"WorkMode", "Режим работы", false, 0, kWorkMode},
    {"ЕthernetPorts", "Статус портов Ethernet", false, 0, {}, kEthernetPorts},
    {"UserRegistration", "Авторизация пользователя", true, 0, {}, kUserRegistration},
    {"KvitSound", "Квитирование/запрет звука", true, 0, {}, kKvitSound},
    {"Posters", "Плакаты", false, 0, {}, kPosters},
    {"ConnFeederRename", "Присоединения", true, 0, {}, kConnFeederRename},
};

// An attribute left empty in the tables is not written at all.
void writeBitItem(IXMLGDB_Dictionaries_DictsList_Dict& dict, const BitItem& item)
{
    const auto param = dict.add();
    param->set_bit(std::to_string(item.bit));
    param->set_text_1(item.text1);
    param->set_text_0(item.text0);
    if (!item.color1.empty())
        param->set_color_1(item.color1);
    if (!item.color0.empty())
        param->set_color_0(item.color0);
}

// The counterpart of writeBitItem for values: the number becomes decimal text, and the colour and
// diagnostic mark appear only where the table gives them.
void writeValueItem(IXMLGDB_Dictionaries_DictsList_Dict& dict, const ValueItem& item)
{
    const auto param = dict.add();
    param->set_value(std::to_string(item.value));
    param->set_text(item.text);
    if (!item.color.empty())
        param->set_color(item.color);
    if (item.diagnostic)
        param->set_isDiagnostic(true);
}

} // namespace

// Fills the dictionaries document from the tables. Nothing here looks for dictionaries already
// present, so it is meant for a document that does not have them yet.
void qorConfiguration::createStandardDictionaries()
{
    const auto list = m_dictionaries->get_DictsList();
    for (const StandardDictionary& standard : kStandardDictionaries) {
        const auto dict = list->add();
        dict->set_id(standard.id);
        dict->set_type("3");
        dict->set_name(standard.name);
        if (standard.hideUndefValue)
            dict->set_hideUndefValue(true);
        // All three loops run for every dictionary, and those without a source do nothing. For
        // "APTS_State_At_0" (flag 8) the row of bit 9 passes, as 13 & 8 is 8, and the row of bit
        // 10 does not, as 2 & 8 is 0.
        for (const GeneralStateBit& row : kGeneralStateBits) {
            if (row.dictionaries & standard.generalState)
                writeBitItem(*dict, row.item);
        }
        for (const BitItem& item : standard.bits)
            writeBitItem(*dict, item);
        for (const ValueItem& item : standard.values)
            writeValueItem(*dict, item);
    }
    // Present, empty, in this order after the dictionaries, so that a saved document always has them.
    m_dictionaries->get_Connections();
    // exportNorikObjects later fetches these same elements and fills the items before the list,
    // the order in which they are created here.
    const auto objects = m_dictionaries->get_NORIK_Objects();
    objects->get_ObjectItems();
    objects->get_ObjectsList();
}

} // namespace pellimor
