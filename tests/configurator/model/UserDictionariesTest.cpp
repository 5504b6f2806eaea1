// User dictionaries of the Dicts sheet and the dictionary a signal or a command uses.
#include "ConfigurationFixture.h"

#include "kernel/Cfgbuginspector.h"

#include <ostream>

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// Each test gets an empty configuration and fills it through addDictionary. The tests follow a
// dictionary along its way: a row is accepted or refused, a signal or command asks for a
// dictionary name, and the export writes one derived dictionary for each standard one that was
// asked for.
class UserDictionaries : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
    }

    static _mapColumnPCell dictRow(int number, std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        // The sheet name decides where messages are stored, so errors of these rows are read with
        // rowErrors(number, "Dicts"), and those of signal rows with "Signals".
        return row(number, cells, "Dicts");
    }
    static _mapColumnPCell signalRow(int number, std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        return row(number, cells, "Signals");
    }

    std::unique_ptr<qorConfiguration> model;
};

// One Dicts row and its outcome. A case has at most one expected message, so each refused row
// breaks a single rule or meets the check that reports first.
struct DictRowCase {
    const char* name;
    std::vector<std::pair<const char*, Variant>> cells;
    std::string error; // empty: accepted
};

// Test names show the case, not its bytes.
void PrintTo(const DictRowCase& c, std::ostream* out)
{
    *out << c.name;
}

class DictsRow : public UserDictionaries, public ::testing::WithParamInterface<DictRowCase> {};

TEST_P(DictsRow, IsAcceptedOrRefusedWithItsMessage)
{
    const DictRowCase& c = GetParam();
    // Cells are set one by one from the case, so a column that the case does not mention is really
    // absent from the row.
    _mapColumnPCell r(7, "Dicts");
    for (const auto& [tag, value] : c.cells)
        r.setValue(tag, value);
    model->addDictionary(r);
    // There are two outcomes: no message and one stored dictionary, or exactly one message and
    // nothing stored. A refused row must not leave a partly filled dictionary behind.
    if (c.error.empty()) {
        EXPECT_TRUE(rowErrors(7, "Dicts").empty());
        EXPECT_EQ(model->m_userDictionaries.size(), 1u);
    } else {
        EXPECT_EQ(rowErrors(7, "Dicts"), std::vector<std::string>{c.error});
        EXPECT_TRUE(model->m_userDictionaries.empty());
    }
}

// A row needs a positive whole id, a name and at least one complete pair of texts: the states 0
// and 1, or a command value with its text. One half of the state pair is not enough, and blanks
// count as missing. A command text without its value is refused even when both states are given.
// Ids may come as numbers or as text, and a fraction is reported with a decimal comma, 5,9.
INSTANTIATE_TEST_SUITE_P(
    Cases, DictsRow,
    ::testing::Values(
        DictRowCase{"states", {{"#dic_id", 3}, {"#dic_name", "Д"}, {"#value0", "Откл"}, {"#value1", "Вкл"}}, ""},
        DictRowCase{"commandOnly", {{"#dic_id", 3}, {"#dic_name", "Д"}, {"#cmd_val", "1"}, {"#cmd_text", "Пуск"}}, ""},
        DictRowCase{"noId", {{"#dic_name", "Д"}, {"#value0", "0"}, {"#value1", "1"}}, "Не задан 'ID' Справочника."},
        DictRowCase{"zeroId",
                    {{"#dic_id", "0"}, {"#dic_name", "Д"}, {"#value0", "0"}, {"#value1", "1"}},
                    "Некорректный 'ID' Справочника  <0>."},
        DictRowCase{"negativeId",
                    {{"#dic_id", "-4"}, {"#dic_name", "Д"}, {"#value0", "0"}, {"#value1", "1"}},
                    "Некорректный 'ID' Справочника  <-4>."},
        // An id is a whole number: a fraction is not cut to one.
        DictRowCase{"fractionalId",
                    {{"#dic_id", 5.9}, {"#dic_name", "Д"}, {"#value0", "0"}, {"#value1", "1"}},
                    "Некорректный 'ID' Справочника  <5,9>."},
        DictRowCase{"noName", {{"#dic_id", 3}, {"#value0", "0"}, {"#value1", "1"}}, "Не задано 'Имя Справочника'."},
        DictRowCase{"onlyValue0",
                    {{"#dic_id", 3}, {"#dic_name", "Д"}, {"#value0", "Откл"}},
                    "Не заданы расшифровки 'Значений 0 и 1'."},
        DictRowCase{"blankStates",
                    {{"#dic_id", 3}, {"#dic_name", "Д"}, {"#value0", "  "}, {"#value1", " "}},
                    "Не заданы расшифровки 'Значений 0 и 1'."},
        DictRowCase{"valueWithoutText",
                    {{"#dic_id", 3}, {"#dic_name", "Д"}, {"#cmd_val", "1"}},
                    "Не задано поле 'Команда - Текст'"},
        DictRowCase{"textWithoutValue",
                    {{"#dic_id", 3}, {"#dic_name", "Д"}, {"#value0", "0"}, {"#value1", "1"}, {"#cmd_text", "Пуск"}},
                    "Не задано поле 'Команда - Значение'."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDictionaries, ARepeatedIdIsRefusedAndTheFirstStays)
{
    model->addDictionary(dictRow(4, {{"#dic_id", 5}, {"#dic_name", " Первый "}, {"#value0", " a "}, {"#value1", "b"}}));
    // The id arrives as 5.0 here and as 5 in the row before. Both mean dictionary 5, so the second
    // row is a repeat.
    model->addDictionary(dictRow(5, {{"#dic_id", 5.0}, {"#dic_name", "Второй"}, {"#value0", "c"}, {"#value1", "d"}}));
    EXPECT_EQ(rowErrors(5, "Dicts"), std::vector<std::string>{"Справочник с 'ID'  <5>  уже существует."});
    // at() throws if the first dictionary was lost, so this line also checks that it is still
    // there.
    const stDictData& kept = model->m_userDictionaries.at(5);
    // The name is kept as read, the texts trimmed.
    EXPECT_EQ(kept.name, " Первый ");
    EXPECT_EQ(kept.value0, "a");
}

// The dictionary a row gets, what the user dictionary records and the row's errors.
struct ChoiceCase {
    const char* name;
    // Selects the function under test: getCommandDictionaryName when true,
    // getDiscreteDictionaryName when false.
    bool command;
    std::vector<std::pair<const char*, Variant>> cells;
    std::string dictionary;
    std::set<std::string> recorded; // base dictionaries of user dictionary 7 afterwards
    // An empty list means the choice was made without a complaint, even where the row's dictionary
    // was ignored.
    std::vector<std::string> errors;
};

// Test names show the case, not its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

class DictionaryChoice : public UserDictionaries, public ::testing::WithParamInterface<ChoiceCase> {};

// Two dictionaries are prepared, one signal or command row is built from the case, and a single
// call is checked for three effects: the returned name, the standard dictionary recorded in user
// dictionary 7, and the messages on the row.
TEST_P(DictionaryChoice, NamesTheStandardOrCombinedDictionary)
{
    const ChoiceCase& c = GetParam();
    // Dictionary 7 has state texts and no command, while dictionary 8 has a command and no states.
    // Each can therefore serve one of the two functions and is passed over by the other.
    model->addDictionary(
        dictRow(2, {{"#dic_id", 7}, {"#dic_name", "Насос"}, {"#value0", "Стоп"}, {"#value1", "Пуск"}}));
    model->addDictionary(dictRow(3, {{"#dic_id", 8}, {"#dic_name", "Кмд"}, {"#cmd_val", "1"}, {"#cmd_text", "Пуск"}}));
    _mapColumnPCell r(40, "Signals");
    for (const auto& [tag, value] : c.cells)
        r.setValue(tag, value);
    // The call does more than return a name: it also notes the standard dictionary in the user
    // dictionary and may report errors on the row, so the checks below have to come after it.
    const std::string name = c.command ? model->getCommandDictionaryName(r) : model->getDiscreteDictionaryName(r);
    EXPECT_EQ(name, c.dictionary);
    // Only dictionary 7 is inspected. The case that yields Command_8 therefore expects an empty
    // set here.
    EXPECT_EQ(model->m_userDictionaries.at(7).baseDictionaries, c.recorded);
    EXPECT_EQ(rowErrors(40, "Signals"), c.errors);
}

// A combined name is the standard name, an underscore and the id, as in APTS_State_At_0_7. With
// #apts set, sound 1 gives APTS_State and sound 2 APTS_State_At_0, while sound 4, or a sound
// without #apts, stays with GeneralStateD. An unknown id is reported and the standard dictionary
// is used. A missing or differing name is reported too, but the id still counts; the comparison is
// case-sensitive, so насос does not match Насос. Analog rows ignore the id, even the unknown 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, DictionaryChoice,
    ::testing::Values(
        ChoiceCase{"plainDiscrete", false, {{"#signal_type", "BI"}}, "GeneralStateD", {}, {}},
        ChoiceCase{"analogIgnoresItsDictionary",
                   false,
                   {{"#signal_type", "AI"}, {"#dic_id", 7}, {"#signal_dic_name", "Насос"}},
                   "GeneralStateA",
                   {},
                   {}},
        ChoiceCase{"alarmSound1", false, {{"#signal_type", "BI"}, {"#apts", "1"}, {"#sound", 1}}, "APTS_State", {}, {}},
        ChoiceCase{
            "alarmSound2WithUserDictionary",
            false,
            {{"#signal_type", "BI"}, {"#apts", "1"}, {"#sound", 2}, {"#dic_id", 7}, {"#signal_dic_name", "Насос"}},
            "APTS_State_At_0_7",
            {"APTS_State_At_0"},
            {}},
        ChoiceCase{
            "alarmSound4", false, {{"#signal_type", "BI"}, {"#apts", "1"}, {"#sound", 4}}, "GeneralStateD", {}, {}},
        ChoiceCase{"soundWithoutAlarm", false, {{"#signal_type", "BI"}, {"#sound", 1}}, "GeneralStateD", {}, {}},
        ChoiceCase{"unknownId",
                   false,
                   {{"#signal_type", "BI"}, {"#dic_id", 9}},
                   "GeneralStateD",
                   {},
                   {"\"Дискреты\":  Неизвестный 'ID' Справочника =  <9>"}},
        ChoiceCase{"missingName",
                   false,
                   {{"#signal_type", "BI"}, {"#dic_id", 7}},
                   "GeneralStateD_7",
                   {"GeneralStateD"},
                   {"\"Дискреты\":   Не задано Имя Справочника  <7>."}},
        ChoiceCase{"wrongName",
                   false,
                   {{"#signal_type", "BI"}, {"#dic_id", 7}, {"#signal_dic_name", "насос"}},
                   "GeneralStateD_7",
                   {"GeneralStateD"},
                   {"\"Дискреты\":   Имя Справочника <насос> не соответствует ID  <7>."}},
        ChoiceCase{"discreteWithCommandOnlyDictionary",
                   false,
                   {{"#signal_type", "BI"}, {"#dic_id", 8}},
                   "GeneralStateD",
                   {},
                   {}},
        ChoiceCase{"commandWithStateDictionary", true, {{"#signal_type", "BO"}, {"#dic_id", 7}}, "Command", {}, {}},
        ChoiceCase{"commandWithCommandDictionary",
                   true,
                   {{"#signal_type", "BO"}, {"#dic_id", 8}, {"#signal_dic_name", "Кмд"}},
                   "Command_8",
                   {},
                   {}},
        ChoiceCase{"analogCommand", true, {{"#signal_type", "AO"}, {"#dic_id", 9}}, "Command", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDictionaries, OneDictionaryUsedBySignalsAndCommandsIsWrittenOncePerStandardDictionary)
{
    // This dictionary has both halves, states and a command, plus a text for #dp_11, so signals
    // and commands can both use it.
    model->addDictionary(dictRow(2, {{"#dic_id", 7},
                                     {"#dic_name", "Насос"},
                                     {"#value0", "Стоп"},
                                     {"#value1", "Пуск"},
                                     {"#dp_11", "Авария"},
                                     {"#cmd_val", "1"},
                                     {"#cmd_text", "Запуск"}}));
    // Each use builds a new row, so the three requests share nothing but the model, where the
    // standard dictionaries they need are collected.
    const auto use = [&](bool command, std::initializer_list<std::pair<std::string_view, Variant>> cells) {
        _mapColumnPCell r = signalRow(50, cells);
        return command ? model->getCommandDictionaryName(r) : model->getDiscreteDictionaryName(r);
    };
    EXPECT_EQ(use(false, {{"#signal_type", "BI"}, {"#dic_id", 7}, {"#signal_dic_name", "Насос"}}), "GeneralStateD_7");
    EXPECT_EQ(use(true, {{"#signal_type", "BO"}, {"#dic_id", 7}, {"#signal_dic_name", "Насос"}}), "Command_7");
    // The same dictionary is combined with a second state dictionary, because an alarm with sound
    // 1 starts from APTS_State.
    EXPECT_EQ(
        use(false,
            {{"#signal_type", "BI"}, {"#apts", "1"}, {"#sound", 1}, {"#dic_id", 7}, {"#signal_dic_name", "Насос"}}),
        "APTS_State_7");
    // The names sit in a std::set, so they are sorted and each appears once. The exported elements
    // below follow the same order.
    EXPECT_EQ(model->m_userDictionaries.at(7).baseDictionaries,
              (std::set<std::string>{"APTS_State", "Command", "GeneralStateD"}));

    // The size must be taken before the export, because the check on the number of new lines
    // compares against it.
    const std::size_t standard = modeltest::outline(modeltest::dictionariesDocument(*model)).size();
    model->exportUserDictionaries();
    std::vector<std::string> lines = modeltest::outline(modeltest::dictionariesDocument(*model));
    // The new elements follow the standard dictionaries in the dictionaries list.
    std::vector<std::string> added;
    // The standard dictionaries are in the same outline, so the new lines are picked out by their
    // texts: the _7 ending of the Dict elements and the words that come from the user dictionary.
    for (const std::string& line : lines) {
        if (line.find("_7") != std::string::npos || line.find("text_1=Пуск") != std::string::npos ||
            line.find("Авария") != std::string::npos || line.find("value=1 text=Запуск") != std::string::npos)
            added.push_back(line);
    }
    // Three Dict elements and five param elements make eight new lines. The total is checked apart
    // from the filter, so an added line that the filter does not recognise would still be noticed.
    EXPECT_EQ(lines.size(), standard + 8);
    // The Command variant gets just the command value, and the two state variants get bit 0 from
    // the states and bit 9 from #dp_11. Bit 0 of the APTS_State variant has color_1=clRed, while
    // the GeneralStateD variant has no colour there.
    EXPECT_EQ(added, (std::vector<std::string>{
                         "    Dict id=APTS_State_7 type=3 name=Насос inheritsFrom=APTS_State",
                         "      param bit=0 text_1=Пуск text_0=Стоп color_1=clRed",
                         "      param bit=9 text_1=Авария text_0=-возврат из 11- color_1=0xFCEA83",
                         "    Dict id=Command_7 type=3 name=Насос inheritsFrom=Command",
                         "      param value=1 text=Запуск",
                         "    Dict id=GeneralStateD_7 type=3 name=Насос inheritsFrom=GeneralStateD",
                         "      param bit=0 text_1=Пуск text_0=Стоп",
                         "      param bit=9 text_1=Авария text_0=-возврат из 11- color_1=0xFCEA83",
                     }));
}

} // namespace
