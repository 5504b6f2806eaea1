/*
 * Turns the node's limits and the task's configuration tables into devices and signals with their
 * subscriptions. The limits, settings, device rows and signal rows are read and range-checked
 * before the main class is obtained, and a table or number that does not fit ends in
 * ObjFatalError. The accepted rows travel in SignalRows, whose number sets also tell the
 * expression parser which signals are declared. Saved state is restored, or loaded from tables,
 * before the signals are constructed; expressions and extra parameters are applied only once the
 * signals exist.
 */
#include "NORIK_Init.h"

#include "DExprParser.h"
#include "NorikCommon.h"
#include "TAnalogSignal.h"
#include "TDevice.h"
#include "TDiscretSignal.h"
#include "mainClass.h"

#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace norik {

namespace {

constexpr uint16_t kNodeNumberSetting = 18;

// A table read from a BAG, freed however the initialisation ends (a fatal error unwinds through it).
struct Table {
    TTable table{0, 0, nullptr};
    Table(uint32_t bag, uint32_t recordSize) { TableFromBag(&table, bag, recordSize, recordSize); }
    ~Table() { TableFree(&table); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Copies the rows out, so the result stays valid after the table is freed. A stride below the
    // record size gives an empty result, because each copy would otherwise read past its row; with
    // a longer stride the tail of the row is skipped.
    template <typename Record> std::vector<Record> records() const
    {
        std::vector<Record> result;
        if (!table.rows || table.stride < sizeof(Record))
            return result;
        result.resize(table.count);
        // Steps by the table's stride, not by sizeof(Record): with a stride of 40 and 32-byte
        // records, row 2 starts at byte 80.
        for (uint32_t i = 0; i < table.count; ++i)
            std::memcpy(&result[i], static_cast<const uint8_t*>(table.rows) + std::size_t{i} * table.stride,
                        sizeof(Record));
        return result;
    }
};

struct OpenBag {
    uint32_t recordSize = 0; // filled by BagOpen, so declared before the handle
    uint32_t count = 0;
    HBAG bag = nullptr;
    OpenBag(TASKID component, uint32_t number) : bag(BagOpen(component, number, &recordSize, &count)) {}
    ~OpenBag()
    {
        if (bag)
            BagClose(bag);
    }
    // A copy would close the same handle a second time.
    OpenBag(const OpenBag&) = delete;
    OpenBag& operator=(const OpenBag&) = delete;
};

struct BagDescription {
    uint32_t number;
    const char* name;
    const char* record;
    uint32_t size;
    const char* tableWord;
};

// Pairs each table with the compiled size of its record. A table that is not listed here gets no
// size check, so a new record type needs its own entry.
constexpr BagDescription kBags[] = {
    {BAG_Discrets, "BAG_Discrets", "TBaseInitD", sizeof(TBaseInitD), "Дискретов"},
    {BAG_Analogs, "BAG_Analogs", "TBaseInitA", sizeof(TBaseInitA), "Аналогов"},
    {BAG_Express, "BAG_Express", "TExprInit", sizeof(TExprInit), "Формулы/Выражения"},
    {BAG_Alarms, "BAG_Alarms", "TAlarmInit", sizeof(TAlarmInit), "Тревоги"},
    {BAG_ExtraPars, "BAG_ExtraPars", "TSignalExtraParam", sizeof(TSignalExtraParam), "Доп. параметры сигналов"},
    {BAG_Devices, "BAG_Devices", "TDeviceInit", sizeof(TDeviceInit), "Оборудование"},
    {BAG_Config, "BAG_Config", "TSettingsInit2", sizeof(TSettingsInit2), "Настройки"},
};

// Converts seconds to milliseconds and saturates instead of wrapping: 4294967 still gives
// 4294967000, while 4294968 would pass the 32-bit limit and gives UINT32_MAX.
uint32_t seconds(uint64_t value)
{
    return value > UINT32_MAX / 1000 ? UINT32_MAX : static_cast<uint32_t>(value * 1000);
}

// Compares the record size stored with each table with the size compiled into the module. The rows
// are later copied straight into packed structs, so a table of 28-byte discrete rows against the
// 30 bytes of TBaseInitD would put every row's fields out of place. The first mismatch is traced
// and is fatal.
void verifyBagSizes(TASKID component)
{
    TracePrintf("VERIFY_BAG_SIZE");
    for (const BagDescription& bag : kBags) {
        // A table absent from the configuration is allowed and simply skipped.
        if (!BagExist(component, bag.number))
            continue;
        const OpenBag open(component, bag.number);
        if (!open.bag || open.recordSize == bag.size)
            continue;
        TracePrintf("NORKI: КФГ(%s, sz:%d) != Компонент(sizeof_%s)(%d).\n", bag.name, open.recordSize, bag.record,
                    bag.size);
        TracePrintf("NORIK: (несоотстветствие КФГ и версии компонента) либо старая версия конфигурационной таблицы "
                    "\"%s\", либо старая версия компонента.\n",
                    bag.tableWord);
        ObjFatalError(FATAL_BAG_SIZE, bag.number);
    }
    TracePrintf("VERIFY_BAG_SIZE = OK");
}

// Every discrete a device uses must lie inside the node's signal space.
void checkDevice(const TDeviceInit* record, uint16_t nodeNumber, uint32_t maxDiscret)
{
    for (const uint32_t number : TDevice::layoutOf(record, nodeNumber).discrets()) {
        if (number < maxDiscret)
            continue;
        TracePrintf("NORKI: Дискрет (%d) Устройства (%d) вышел за границу макс. кол-ва Дискретов! (Системная задача "
                    ">> Максимум А/Д/С)\n",
                    static_cast<int>(number), record ? record->number : 0);
        ObjFatalError(FATAL_DISCRET_RANGE, number);
    }
}

// Signal n uses the discretes up to 100000 + 50n - 1 and the analogs up to 50n - 1; number 0 has no block.
void checkDiscretNumber(uint16_t n, uint32_t maxDiscret)
{
    // The end is exclusive: signal 3 owns 100100 to 100149, so end is 100150 and a maximum of
    // exactly 100150 is enough.
    const uint64_t end = kDiscretBlockStart + uint64_t{kBlockSize} * n;
    if (n != 0 && end <= maxDiscret)
        return;
    TracePrintf("NORKI: Дискрет с 'Глоб. номером'(%d) вышел за границу макс. кол-ва Дискретов! (Системная задача >> "
                "Максимум А/Д/С)\n",
                n);
    ObjFatalError(FATAL_DISCRET_RANGE, static_cast<uint32_t>(end));
}

void checkAnalogNumber(uint16_t n, uint32_t maxAnalog)
{
    // For signal 4 the end is 200 and its block is 150 to 199, so the node needs at least 200
    // analogs.
    const uint64_t end = uint64_t{kBlockSize} * n;
    if (n != 0 && end <= maxAnalog)
        return;
    TracePrintf("NORKI: Аналог с 'Глоб. номером'(%d) вышел за границу макс. кол-ва Аналогов! (Системная задача >> "
                "Максимум А/Д/С)\n",
                n);
    ObjFatalError(FATAL_ANALOG_RANGE, static_cast<uint32_t>(end));
}

// Adds an analog number; false (traced) when it was declared before, as analog or as discrete.
bool declareAnalog(uint16_t n, std::set<uint32_t>& analogs, const std::set<uint32_t>& discrets)
{
    // The insertion is the duplicate test as well: its second member is false when the number was
    // already in the set.
    if (!analogs.insert(n).second) {
        TracePrintf("NORIK: A(%d) описан повторно!\n", n);
        return false;
    }
    if (discrets.count(n)) {
        TracePrintf("NORIK: Сигнал (А:%d) уже описан как Дискрет!\n", n);
        return false;
    }
    return true;
}

// The settings of BAG_Config: key 1 the period, key 2 the start delay, both in seconds.
struct Settings {
    uint32_t period = 0;
    uint32_t delay = 0;
};

// The signal rows that make signals, and every number the tables declare (expression results included).
struct SignalRows {
    std::set<uint32_t> discretNumbers;
    std::set<uint32_t> analogNumbers;
    std::vector<TBaseInitD> discrets;
    std::vector<TBaseInitA> analogs;
};

// Has to run before any row is read, because the range checks compare against these maxima; the
// expression parser receives the same limits.
void readSignalSpace(AppComp& component)
{
    const TSysData* system = CoreSYSDATA();
    component.SysMaxDiscret = system->maxDiscret;
    component.SysMaxAnalog = system->maxAnalog;
    component.SysMaxCounter = system->maxCounter;
    TracePrintf("NORIK: SysMaxDiscret(%d), SysMaxAnalog(%d), SysMaxCounter(%d)\n", component.SysMaxDiscret,
                component.SysMaxAnalog, component.SysMaxCounter);
    DExprParser::instance().setSignalSpace(component.SysMaxDiscret, component.SysMaxAnalog);
}

// A setting without a usable row stays 0. Text that does not begin with a digit is passed over
// before the key is looked at, so it cannot overwrite a value from an earlier row; among usable
// rows of one key the last wins.
Settings readSettings()
{
    Settings settings;
    const Table table(BAG_Config, sizeof(TSettingsInit2));
    for (const TSettingsInit2& row : table.records<TSettingsInit2>()) {
        const std::string text = fieldText(row.text);
        if (text.empty() || text == "-" || text[0] < '0' || text[0] > '9')
            continue;
        if (row.key == 1)
            settings.period = leadingNumber(text);
        else if (row.key == 2)
            settings.delay = leadingNumber(text);
    }
    return settings;
}

std::vector<TDeviceInit> readDevices(uint32_t maxDiscret)
{
    uint16_t nodeNumber = 1;
    // A result of 0 puts the node number back to 1, whatever the call left in the variable.
    if (smGetValue(kNodeNumberSetting, &nodeNumber, nullptr) == 0)
        nodeNumber = 1;
    // The layout without a device row is checked even when the device table is empty.
    checkDevice(nullptr, nodeNumber, maxDiscret);
    std::vector<TDeviceInit> devices;
    const Table table(BAG_Devices, sizeof(TDeviceInit));
    for (const TDeviceInit& row : table.records<TDeviceInit>()) {
        checkDevice(&row, nodeNumber, maxDiscret);
        devices.push_back(row);
    }
    return devices;
}

// Must run before readAnalogRows, which finds numbers already taken by discretes through the set
// filled here. A repeated number is traced and only its first row counts.
void readDiscretRows(const AppComp& component, SignalRows& rows)
{
    const Table table(BAG_Discrets, sizeof(TBaseInitD));
    for (const TBaseInitD& row : table.records<TBaseInitD>()) {
        const uint16_t n = row.D_GlobalNumber;
        const std::string stateText = fieldText(row.D_01_State);
        if (stateText == "expr_A") { // a number reserved for an analog expression result
            checkAnalogNumber(n, component.SysMaxAnalog);
            // The result is not needed: the row makes no signal either way, and a conflict has
            // been traced.
            declareAnalog(n, rows.analogNumbers, rows.discretNumbers);
            continue;
        }
        checkDiscretNumber(n, component.SysMaxDiscret);
        if (!rows.discretNumbers.insert(n).second) {
            TracePrintf("NORIK: D(%d) описан повторно!\n", n);
            continue;
        }
        if (stateText != "expr_D") // "expr_D" reserves the number for a discrete expression result
            rows.discrets.push_back(row);
    }
}

void readAnalogRows(const AppComp& component, SignalRows& rows)
{
    const Table table(BAG_Analogs, sizeof(TBaseInitA));
    for (const TBaseInitA& row : table.records<TBaseInitA>()) {
        const uint16_t n = row.A_GlobalNumber;
        checkAnalogNumber(n, component.SysMaxAnalog);
        // An analog signal also publishes its status in its block of discretes.
        checkDiscretNumber(n, component.SysMaxDiscret);
        // A number reserved by an "expr_A" row counts as declared, so an analog row with the same
        // number is traced and makes no signal.
        if (declareAnalog(n, rows.analogNumbers, rows.discretNumbers))
            rows.analogs.push_back(row);
    }
}

void loadAlarms(TASKID task, const AppComp& component, mainClass& main)
{
    const OpenBag alarms(task, BAG_Alarms);
    for (uint32_t index = 0; alarms.bag; ++index) {
        TAlarmInit row;
        // Cleared so that bytes the read does not write are zero rather than indeterminate.
        std::memset(&row, 0, sizeof row);
        if (!BagRead(alarms.bag, index, &row))
            break;
        // Tested row by row before applyAlarm, so an output outside the space is never handed to
        // the main class.
        if (row.AlarmDiscret >= component.SysMaxDiscret) // the general alarm's output must be in the signal space
            ObjFatalError(FATAL_DISCRET_RANGE, row.AlarmDiscret);
        main.applyAlarm(row);
    }
}

void createSignals(AppComp& component, mainClass& main, const SignalRows& rows, uint32_t period)
{
    // The ordinal runs on through both loops while the index restarts: with 3 discretes the first
    // analog gets index 0 and ordinal 4.
    uint16_t ordinal = 0;
    for (std::size_t i = 0; i < rows.discrets.size(); ++i) {
        const TBaseInitD& row = rows.discrets[i];
        auto* signal = new TDiscretSignal(&component, &main, row, static_cast<uint16_t>(i), ++ordinal);
        main.addSignal(signal);
        signal->subscribe(kSubscribeDiscret, signal->discretNumber(OFS_SOURCE));
        // The second source is listened to only when the row sets D_DP.
        if (row.D_DP)
            signal->subscribe(kSubscribeDiscret, signal->discretNumber(OFS_SOURCE2));
        signal->subscribeCommandInputs(row.D_DiscretEnd != 0);
        signal->subscribe(kEventPeriod, period);
    }
    for (std::size_t i = 0; i < rows.analogs.size(); ++i) {
        const TBaseInitA& row = rows.analogs[i];
        auto* signal = new TAnalogSignal(&component, &main, row, static_cast<uint16_t>(i), ++ordinal);
        main.addSignal(signal);
        signal->subscribe(kSubscribeAnalog, signal->analogNumber(AOFS_SOURCE));
        signal->subscribe(kSubscribeAnalog, signal->analogNumber(AOFS_MANUAL));
        signal->subscribeCommandInputs(row.A_DiscretEnd != 0);
        // The inputs for new setpoints are subscribed only for signals that have an alarm class.
        if (row.A_AlarmClass != 0) {
            for (const uint32_t offset : {AOFS_NEW_LALARM, AOFS_NEW_LWARNING, AOFS_NEW_HWARNING, AOFS_NEW_HALARM})
                signal->subscribe(kSubscribeAnalog, signal->analogNumber(offset));
        }
        signal->subscribe(kEventPeriod, period);
    }
}

// Expressions come in pieces of one table row each: consecutive rows of one signal and kind are one text.
void loadExpressions(TASKID task, mainClass& main)
{
    const OpenBag expressions(task, BAG_Express);
    uint16_t signal = 0;
    uint8_t kind = 0;
    std::string text;
    // Hands over the collected text and clears it even when signal or kind is 0, so that such rows
    // are dropped and do not leak into the next expression.
    const auto hand = [&]() {
        if (signal != 0 && kind != 0)
            main.applyExpression(signal, kind, text);
        text.clear();
    };
    for (uint32_t index = 0; expressions.bag; ++index) {
        TExprInit row;
        std::memset(&row, 0, sizeof row);
        if (!BagRead(expressions.bag, index, &row))
            break;
        // Row 0 has no predecessor to finish. Rows (7, 3, "a"), (7, 3, "b"), (7, 1, "c") give "ab"
        // for kind 3 here and "c" after the loop. Pieces of one expression must be adjacent: with
        // another key between them they are handed over as separate texts.
        if (index > 0 && (row.signal != signal || row.kind != kind))
            hand();
        signal = row.signal;
        kind = row.kind;
        text += fieldText(row.text);
    }
    // The last expression has no following row to trigger its handover; with an empty table signal
    // is still 0 and nothing is applied.
    hand();
}

void loadExtraParams(mainClass& main)
{
    const Table extra(BAG_ExtraPars, sizeof(TSignalExtraParam));
    for (const TSignalExtraParam& row : extra.records<TSignalExtraParam>())
        main.applyExtraParam(row);
}

} // namespace

void NORIK_Init(AppComp& component)
{
    TracePrintf("NORIK_Init,  ver= %d.%X,  %s.\n", 2, kNorikVersion, kNorikBuildStamp);
    const uint32_t startTime = TimeAxis();

    readSignalSpace(component);
    const Settings settings = readSettings();
    const TASKID task = TaskGetCompID(Self());
    verifyBagSizes(task);
    const std::vector<TDeviceInit> devices = readDevices(component.SysMaxDiscret);
    SignalRows rows;
    readDiscretRows(component, rows);
    readAnalogRows(component, rows);

    mainClass* main = mainClass::instance(component);
    // A period of 0 or 1 becomes 1000 ms for the main class, while devices and signals below
    // receive the converted setting itself, 0 included.
    main->subscribe(kEventPeriod, settings.period > 1 ? seconds(settings.period) : 1000);
    component.setStartDelay(seconds(settings.delay));
    const uint32_t period = seconds(settings.period);

    // The tables are a fallback for when no kind was restored; one restored kind is enough to skip
    // them.
    if (!main->dumps.RestoreDatas(*main)) {
        main->loadDiscretBag(static_cast<uint32_t>(rows.discrets.size()));
        main->loadAnalogBag(static_cast<uint32_t>(rows.analogs.size()));
        TracePrintf("NORIK: BAGs loaded D(%u), A(%u).\n", static_cast<unsigned>(main->discretParams.size()),
                    static_cast<unsigned>(main->analogParams.size()));
    }

    loadAlarms(task, component, *main);
    for (const TDeviceInit& row : devices)
        main->addDevice(&row)->subscribe(kEventPeriod, period);
    createSignals(component, *main, rows, period);
    // The images are sized from the objects actually created, so this follows the device and
    // signal creation.
    main->dumps.allocate(static_cast<uint32_t>(main->discrets.size()), static_cast<uint32_t>(main->analogs.size()),
                         static_cast<uint32_t>(main->m_Devices.size()));

    DExprParser& parser = DExprParser::instance();
    // The parser needs the declared numbers, those reserved for expression results included,
    // before the first expression is applied.
    parser.setDiscretSignals(rows.discretNumbers);
    parser.setAnalogSignals(rows.analogNumbers);
    loadExpressions(task, *main);
    loadExtraParams(*main);
    main->initPriorityGroup();

    TracePrintf("END_NORIK_Init - %d ms. (D=%d, A=%d, Dev=%d)\n", static_cast<int>(TimeAxis() - startTime),
                static_cast<int>(main->discrets.size()), static_cast<int>(main->analogs.size()),
                static_cast<int>(main->m_Devices.size()));
}

} // namespace norik
