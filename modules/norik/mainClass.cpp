/*
 * Holds the lists of devices, signals and general alarms of one component and runs the cyclic work
 * over them. The constructor activates a record layout, creates the alarms and the default device,
 * and then restores the saved state, because each of these steps uses the result of the one
 * before. Signals are added and configured afterwards, and process() is then called once per tact.
 * Within a tact alarms are evaluated first, then diagnostics, then queued equipment changes, and
 * finally the state is copied back for saving. Signals, equipment inputs and diagnostics exchange
 * their states through runtime discrete words, in which flag bits stand beside the value bits.
 */
#include "mainClass.h"

#include "NORIK_Init.h"
#include "TAnalogSignal.h"
#include "TDevice.h"
#include "TDiscretSignal.h"

#include <cstring>

namespace norik {

namespace {

constexpr uint16_t kNodeNumberSetting = 18;
// Compared with a difference of TimeAxis() stamps, so diagnostics end once the counter has been
// stale for more than 60000 units.
constexpr uint32_t kDiagnosticsTimeout = 60000;
// Counted in calls of process(), not in time, as is the table deletion below; the deletion
// therefore happens five calls before the equipment refresh.
constexpr uint32_t kEquipmentRefreshCall = 65;
constexpr uint32_t kDeleteTablesCall = 60;
constexpr uint32_t kEquipmentQueueMilliseconds = 500;
constexpr uint32_t kFirstParameterTable = 4001;
constexpr uint32_t kLastParameterTable = 4005;

// The first record stored under a key wins. A duplicate or a null record returns 0 and leaves the
// map as it was, so loading order decides which source prevails. The caller must supply at least
// Size readable bytes, since exactly that many are copied.
template <typename Key, std::size_t Size>
int storeKeyed(std::map<Key, std::vector<uint8_t>>& map, const uint8_t* record, Key key)
{
    if (!record || map.count(key))
        return 0;
    map.emplace(key, std::vector<uint8_t>(record, record + Size));
    return 1;
}

// Assembles the low byte first, so the result depends neither on the alignment of the buffer nor
// on the byte order of the processor. Bytes 34 12 give 0x1234.
uint16_t readU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t readU32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned 32 bits before the shift; a plain int could overflow when
    // the top byte is 0x80 or more.
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

// All three conditions are needed: a word whose value bits match still fails if it is flagged
// undefined or lacks the defined flag.
bool isDefinedValue(uint16_t word, uint16_t value)
{
    return (word & kUndefined) == 0 && (word & kDefined) != 0 && (word & kValueMask) == value;
}

} // namespace

// Creates the object on the first call and returns the same one afterwards. m_main is assigned
// only when the constructor has returned, so code running inside the constructor must not call
// this function, or a second object would be started.
mainClass* mainClass::instance(AppComp& component)
{
    if (!component.m_main) {
        TracePrintf("mainClass::instance(CREATE)\n");
        component.m_main = new mainClass(component);
    }
    return component.m_main;
}

mainClass::mainClass(AppComp& owner) : DAppAlg(&owner), component(owner)
{
    // Node 1 serves as the default. It is assigned again on failure, so whatever the failed call
    // may have left in the variable is not used.
    uint16_t node = 1;
    if (smGetValue(kNodeNumberSetting, &node, nullptr) == 0)
        node = 1;
    nodeNumber = node;

    // Both markers must hold kVersionsMarker, otherwise ActivateVersions rejects the record. These
    // versions give the loaders a layout to work with even when no stored version table is found.
    ownVersions.src1 = kVersionsMarker;
    // The major part sits in the upper 16 bits and the minor part in the lower 16, which is how
    // ActivateVersions splits the number for its trace.
    ownVersions.NORIK_Ver = (uint32_t{2} << 16) | kNorikVersion;
    ownVersions.TSaveAppParam_ver = 1;
    ownVersions.TBagSizeParam_ver = 0;
    ownVersions.TSaveDiscretParam_ver = 5;
    ownVersions.TSaveAnalogParam_ver = 4;
    ownVersions.TSaveDeviceParam_ver = 1;
    ownVersions.src2 = kVersionsMarker;
    TracePrintf("Constr\n");
    ActivateVersions(ownVersions);
    TracePrintf("NEXT\n");
    // Gives the stamp a current value before loading, because applyAppParams copies it into
    // diagnosticsStamp even when nothing could be restored.
    appParams.diagnosticsStamp = TimeAxis();

    // The alarm for class N is stored at index N - 1, and the rest of the code relies on that. The
    // alarms must exist before loadAppParams, which writes the saved counters into them.
    for (uint16_t alarmClass = 1; alarmClass <= 5; ++alarmClass)
        generalAlarms.push_back(std::make_unique<TGeneralAlarm>(this, alarmClass, nodeNumber));
    // The device without a record takes index 0 and keeps the list from being empty. deviceById
    // returns it for id 0 and for unknown numbers.
    addDevice(nullptr);

    // These builds have no redundancy partner.
    reserveHandle = 0;
    reservePresent = 0;
    TracePrintf("NORIK: Компонент 'Резервирование' не обнаружен\n");

    loadAppParams();

    TracePrintf("Состояние диагностики(1-в процессе, 0-нет диагностики) = %d.\n", diagnosticsMode);
    // Publishes the restored mode at once: the value bit is added to kDefined when diagnostics
    // were running at the time of saving.
    DiscretWrite(kDiagnosticsStateDiscret, diagnosticsMode ? kDefined + 1 : kDefined);
}

// Defined here because destroying the owned devices through unique_ptr needs the complete TDevice
// type.
mainClass::~mainClass() = default;

// ---- IMainClass ---------------------------------------------------------------------------------------------------

int mainClass::storeDiscretParam(const uint8_t* record)
{
    return record ? storeKeyed<uint16_t, kDiscretParamSize>(discretParams, record, readU16(record)) : 0;
}

int mainClass::storeAnalogParam(const uint8_t* record)
{
    return record ? storeKeyed<uint16_t, kAnalogParamSize>(analogParams, record, readU16(record)) : 0;
}

// Unlike the keyed stores, this one overwrites earlier contents on every call. The values reach
// the running state only when applyAppParams is called afterwards.
int mainClass::storeAppParam(const uint8_t* record)
{
    if (!record)
        return 0;
    std::memcpy(&appParams, record, kAppParamSize);
    return 1;
}

// The key is the pair of 32-bit words at offsets 0 and 4, so records may share either word as long
// as the pair differs.
int mainClass::storeDeviceParam(const uint8_t* record)
{
    if (!record)
        return 0;
    return storeKeyed<std::pair<uint32_t, uint32_t>, kDeviceParamSize>(deviceParamRecords, record,
                                                                       {readU32(record), readU32(record + 4)});
}

// State and value records are keyed by a 32-bit number, whereas parameter records use a 16-bit
// one.
int mainClass::storeDiscretState(const uint8_t* record)
{
    return record ? storeKeyed<uint32_t, kDiscretStateSize>(discretStates, record, readU32(record)) : 0;
}

int mainClass::storeAnalogValue(const uint8_t* record)
{
    return record ? storeKeyed<uint32_t, kAnalogValueSize>(analogValues, record, readU32(record)) : 0;
}

// Returns the stored record, creating a zeroed one when the pair is not found. Callers may write
// through the reference, which stays valid while other records are added because map nodes do not
// move. Once a record has been created here, storeDeviceParam refuses a later one with the same
// key.
std::vector<uint8_t>& mainClass::deviceParams(uint32_t keyWord, uint32_t keyKind)
{
    auto found = deviceParamRecords.find({keyWord, keyKind});
    if (found == deviceParamRecords.end()) {
        std::vector<uint8_t> zeroed(kDeviceParamSize, 0);
        // Writes the key into the new record low byte first, matching readU32, so that the bytes
        // agree with the map key. A keyWord of 0x0102 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i) {
            zeroed[i] = static_cast<uint8_t>(keyWord >> (8 * i));
            zeroed[4 + i] = static_cast<uint8_t>(keyKind >> (8 * i));
        }
        found = deviceParamRecords.emplace(std::make_pair(keyWord, keyKind), std::move(zeroed)).first;
    }
    return found->second;
}

// ---- Saved state at start ------------------------------------------------------------------------------------------

bool mainClass::ActivateVersions(const TVersions& record)
{
    TracePrintf("NORIK: ActivateVersions\n");
    TracePrintf("-- TVersions: --\n");
    TracePrintf("src1 = %u\n", record.src1);
    TracePrintf("src2 = %u\n", record.src2);
    TracePrintf("ver = %u\n", record.ver);
    TracePrintf("NORIK_Ver = %X.%X\n", record.NORIK_Ver >> 16, record.NORIK_Ver & 0xFFFF);
    TracePrintf("TSaveAppParam_ver = %u\n", record.TSaveAppParam_ver);
    TracePrintf("TBagSizeParam_ver = %u\n", record.TBagSizeParam_ver);
    TracePrintf("TSaveDiscretParam_ver = %u\n", record.TSaveDiscretParam_ver);
    TracePrintf("TSaveAnalogParam_ver = %u\n", record.TSaveAnalogParam_ver);
    TracePrintf("TSaveDeviceParam_ver = %u\n", record.TSaveDeviceParam_ver);
    // Nothing is changed before this check passes, so a rejected record leaves the earlier
    // versions and buffers in force.
    if (record.src1 != kVersionsMarker || record.src2 != record.src1) {
        TracePrintf("NORIK: BAD Versions info.\n");
        return false;
    }
    appParamVersion = record.TSaveAppParam_ver;
    discretParamVersion = record.TSaveDiscretParam_ver;
    analogParamVersion = record.TSaveAnalogParam_ver;
    // Each buffer is sized to one record of the active version. An empty buffer means the layout
    // cannot be read, and the loaders then skip the table.
    appReadBuffer.assign(appParamVersion == 1 ? kAppParamSize : 0, 0);
    discretReadBuffer.assign(discretParamSize(discretParamVersion), 0);
    analogReadBuffer.assign(analogParamSize(analogParamVersion), 0);
    activeVersions = record;
    TracePrintf("NORIK: ActivateVersions = out\n");
    return true;
}

// The dump is preferred and the bags are read only when it yields nothing. The values are applied
// in either case; if both sources fail, appParams keeps what the constructor left in it.
void mainClass::loadAppParams()
{
    TracePrintf("NORIK: Load ExData...\n");
    if (!dumps.appParams.restoreNewest(*this)) {
        TracePrintf("NORIK: No ExData.\n");
        TracePrintf("NORIK: Load from BAGs.\n");
        loadAppParamsFromBags();
    }
    applyAppParams();
}

// A table whose records are not of the size asked for is not read: its records would not fit the buffer.
void mainClass::loadAppParamsFromBags()
{
    const TASKID task = TaskGetCompID(Self());
    // The version table is read first because it decides how large the record in the parameter
    // table must be.
    if (!BagExist(task, BAG_Versions))
        return;
    uint32_t size = 0;
    uint32_t count = 0;
    HBAG versions = BagOpen(task, BAG_Versions, &size, &count);
    if (!versions)
        return;
    // BagRead is given only a pointer, so the item size has to be compared with the structure
    // before the read.
    if (size != sizeof(TVersions)) {
        BagClose(versions);
        return;
    }
    TVersions record{};
    const bool read = count > 0 && BagRead(versions, 0, &record) != 0;
    BagClose(versions);
    if (!read)
        return;
    // loadParamBag later reads tables only when this flag is set. If the record is rejected, the
    // constructor's versions remain active and the application parameters are still tried with
    // that layout.
    versionsFromBag = ActivateVersions(record) ? 1 : 0;
    if (appReadBuffer.empty())
        return;

    bool loaded = false;
    if (BagExist(task, BAG_AppParams)) {
        HBAG app = BagOpen(task, BAG_AppParams, &size, &count);
        if (app) {
            // The conditions run from left to right, so nothing is read into the buffer until the
            // item size matches it and the table is known to hold a record.
            loaded = size == appReadBuffer.size() && count > 0 && BagRead(app, 0, appReadBuffer.data()) != 0;
            BagClose(app);
        }
    }
    if (!loaded) {
        TracePrintf("NORIK: (BAG) Не удалось загрузить 'TSaveAppParams'.\n");
        return;
    }
    if (appParamVersion == 1)
        std::memcpy(&appParams, appReadBuffer.data(), kAppParamSize);
    else
        appParams = TSaveAppParam{};
}

// Copies the restored record into the live fields. Array position i belongs to generalAlarms[i],
// that is, to alarm class i + 1, so the order in which the alarms were created must not change.
void mainClass::applyAppParams()
{
    diagnosticsMode = appParams.diagnosticsMode;
    diagnosticsStamp = appParams.diagnosticsStamp;
    diagnosticsCounter = appParams.diagnosticsCounter;
    for (std::size_t i = 0; i < generalAlarms.size(); ++i) {
        TGeneralAlarm& alarm = *generalAlarms[i];
        alarm.alarmedCount = appParams.alarmedCount[i];
        alarm.alarmedSum = appParams.alarmedSum[i];
        alarm.alarmedSquares = appParams.alarmedSquares[i];
        alarm.state = appParams.alarmState[i];
    }
}

// Mirror of applyAppParams; a field added to one must be added to the other, or it is lost over a
// restart.
void mainClass::storeAppParams()
{
    appParams.diagnosticsMode = diagnosticsMode;
    appParams.diagnosticsStamp = diagnosticsStamp;
    appParams.diagnosticsCounter = diagnosticsCounter;
    for (std::size_t i = 0; i < generalAlarms.size(); ++i) {
        const TGeneralAlarm& alarm = *generalAlarms[i];
        appParams.alarmedCount[i] = alarm.alarmedCount;
        appParams.alarmedSum[i] = alarm.alarmedSum;
        appParams.alarmedSquares[i] = alarm.alarmedSquares;
        appParams.alarmState[i] = alarm.state;
    }
    // Without a dump image only the copy in memory is refreshed.
    if (uint8_t* image = dumps.appParams.record(0))
        std::memcpy(image, &appParams, kAppParamSize);
}

// expected is the number of records the caller counts on; it affects only whether the table stays
// open after loading.
bool mainClass::loadDiscretBag(uint32_t expected)
{
    return loadParamBag<TSaveDiscretParam>(BAG_DiscretParams, discretParamVersion, discretReadBuffer, kDiscretParamSize,
                                           expected, convertDiscretParam, &mainClass::storeDiscretParam);
}

bool mainClass::loadAnalogBag(uint32_t expected)
{
    return loadParamBag<TSaveAnalogParam>(BAG_AnalogParams, analogParamVersion, analogReadBuffer, kAnalogParamSize,
                                          expected, convertAnalogParam, &mainClass::storeAnalogParam);
}

// Reads a table record by record, converts each from the stored version to the current layout and
// passes it to the given store method. The result is true even when the table is absent or was
// skipped, so it does not tell the caller that records were loaded.
template <typename Record>
bool mainClass::loadParamBag(uint32_t bag, uint16_t version, std::vector<uint8_t>& buffer, std::size_t currentSize,
                             uint32_t expected, Record (*convert)(uint16_t, const uint8_t*),
                             int (mainClass::*store)(const uint8_t*))
{
    const TASKID task = TaskGetCompID(Self());
    if (!BagExist(task, bag)) {
        TracePrintf("NORIK: BAG (%d) - ok.\n", static_cast<int>(bag));
        return true;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    HBAG open = BagOpen(task, bag, &size, &count);
    // Without an accepted version table the layout of these records is unknown, so they are not
    // read.
    if (open && versionsFromBag) {
        if (buffer.empty() || size != buffer.size()) {
            TracePrintf("NORIK: BAG (%d) == bag.ItemSize(%d) != dataSize(%d).\n", static_cast<int>(bag),
                        static_cast<int>(size), static_cast<int>(buffer.size()));
        } else {
            for (uint32_t index = 0; index < count; ++index) {
                // A failed read ends the loop, but the records stored before it are kept.
                if (!BagRead(open, index, buffer.data()))
                    break;
                const Record record = convert(version, buffer.data());
                uint16_t number = 0;
                // The signal number is taken from the first two bytes of the converted record, the
                // same place the store method takes its key from. Records numbered zero are
                // skipped as empty entries.
                std::memcpy(&number, &record, sizeof number);
                if (number == 0)
                    continue;
                // A refusal means the number is already stored; the earlier record stays and
                // loading goes on.
                if (!(this->*store)(reinterpret_cast<const uint8_t*>(&record)))
                    TracePrintf("NORIK: BAG (%d) - %d уже существует.\n", static_cast<int>(bag), number);
            }
            TracePrintf("NORIK: BAG(%u, %p) processed (%u).\n", bag, static_cast<void*>(buffer.data()), count);
        }
    }
    // A table of the current layout with one record per signal stays open, as the runtime has always seen it.
    if (open && !(count == expected && size == currentSize))
        BagClose(open);
    TracePrintf("NORIK: BAG (%d) - ok.\n", static_cast<int>(bag));
    return true;
}

// ---- Lists --------------------------------------------------------------------------------------------------------

TDevice* mainClass::addDevice(const TDeviceInit* record)
{
    // The index is taken before the insertion, so it equals the device's position in m_Devices.
    // Both lists must grow together: one owns the object, the other holds the plain pointer used
    // for lookups.
    const auto index = static_cast<uint16_t>(m_Devices.size());
    m_ownedDevices.push_back(std::make_unique<TDevice>(&component, this, index, record, nodeNumber));
    m_Devices.push_back(m_ownedDevices.back().get());
    return m_Devices.back();
}

// Signals name their devices by the number the configurator gives them (a controller address, a switch or mail
// server number), not by their position in the list.
TDevice* mainClass::deviceById(uint16_t id)
{
    if (id == 0)
        return m_Devices.front();
    // Devices without a record are passed over, since they have no configured number to compare.
    // An unknown id is traced and answered with the default device, so the result is never null.
    for (TDevice* device : m_Devices) {
        if (device->hasRecord && device->record.number == id)
            return device;
    }
    TracePrintf("NORIK: Bad device ID (%u)\n", id);
    return m_Devices.front();
}

// The pointer is handed to m_ownedSignals, and the other lists keep plain copies of it, so the
// caller must not delete the signal. Its command, number and alarm class must already be set,
// because they are read here once to choose the lists.
void mainClass::addSignal(TDiscretSignal* signal)
{
    m_ownedSignals.emplace_back(signal);
    if (signal->Cur_Command == PRIORITY_ANALOG || signal->Cur_Command == PRIORITY_DISCRET)
        priorityMembers.push_back(signal);
    discrets.push_back(signal);
    // Several signals may share one global number, which is why each number maps to a list.
    signalsByNumber[signal->globalNumber()].push_back(signal);
    const uint16_t alarmClass = signal->BaseInitD.D_AlarmClass;
    // Class 0 and classes above 5 belong to no general alarm; checking before subtracting 1 keeps
    // the index within the five alarms.
    if (alarmClass >= 1 && alarmClass <= 5)
        generalAlarms[alarmClass - 1]->addMember(signal);
}

void mainClass::addSignal(TAnalogSignal* signal)
{
    m_ownedSignals.emplace_back(signal);
    analogs.push_back(signal);
    signalsByNumber[signal->globalNumber()].push_back(signal);
    const uint16_t alarmClass = signal->BaseInitA.A_AlarmClass;
    if (alarmClass >= 1 && alarmClass <= 5)
        generalAlarms[alarmClass - 1]->addMember(signal);
}

// ---- Bulk operations ----------------------------------------------------------------------------------------------

void mainClass::applyAlarm(const TAlarmInit& row)
{
    if (row.ClassID >= 1 && row.ClassID <= 5)
        generalAlarms[row.ClassID - 1]->applyRow(row);
}

// The expression goes to every signal with this number; an unknown number is silently ignored.
void mainClass::applyExpression(uint16_t globalNumber, int kind, const std::string& text)
{
    const auto found = signalsByNumber.find(globalNumber);
    if (found == signalsByNumber.end())
        return;
    for (TSignal* signal : found->second)
        signal->setExpression(text, kind);
}

void mainClass::applyExtraParam(const TSignalExtraParam& row)
{
    const auto found = signalsByNumber.find(row.globalNumber);
    if (found == signalsByNumber.end())
        return;
    for (TSignal* signal : found->second)
        signal->applyExtraParam(row);
}

// Returns manually handled signals to their last manual state when diagnostics end, whether by
// request or by timeout. Signals without the handle flag are left alone.
void mainClass::restoreManualStates()
{
    for (TDiscretSignal* signal : discrets) {
        if (signal->BaseInitD.D_Handle) {
            signal->isUndef = signal->isLastHandleUndef;
            // Any nonzero saved state becomes 1, while the analog loop below copies the number
            // unchanged.
            signal->isState = signal->isLastHandleStateD != 0 ? 1 : 0;
        }
    }
    for (TAnalogSignal* signal : analogs) {
        if (signal->BaseInitA.A_Handle) {
            signal->isUndef = signal->isLastHandleUndef;
            signal->isState = signal->isLastHandleStateA;
        }
    }
}

// Writes the output that matches the member's kind and then records the state. The value must be 0
// or 1, because the discrete branch computes 1 - value.
void mainClass::switchPriorityMember(TDiscretSignal* member, int value)
{
    if (member->Cur_Command == PRIORITY_DISCRET) {
        // The discrete output is inverted: switching on writes kDefined + 0, switching off writes
        // kDefined + 1.
        DiscretWrite(member->discretNumber(OFS_PRIORITY_MEMBER), static_cast<uint16_t>(kDefined + (1 - value)));
    } else {
        // An analog member is switched through its flag word: on writes kUndefined, off writes 0.
        const ANALOG record{static_cast<uint16_t>(value == 1 ? kUndefined : 0), 0.0f};
        AnalogWrite(member->analogNumber(AOFS_VALUE_FLAGS), &record);
    }
    member->setManualState(value);
    member->isUndef = 0;
}

// Writes each member's present state out again so that the outputs agree with isState; it does not
// check that only one member is on.
void mainClass::initPriorityGroup()
{
    for (TDiscretSignal* member : priorityMembers)
        switchPriorityMember(member, member->isState);
}

// ON refuses while another member with a priority number not larger than the caller's is on; otherwise the caller
// alone is on. OFF succeeds only for a member that was on.
bool mainClass::switchPriorityGroup(TSignal* member, bool on)
{
    // Finds the caller in the group and at the same time obtains its TDiscretSignal pointer; a
    // signal outside the group gets false.
    TDiscretSignal* self = nullptr;
    for (TDiscretSignal* signal : priorityMembers) {
        if (signal == member)
            self = signal;
    }
    if (!self)
        return false;
    if (!on) {
        if (!self->isState)
            return false;
        switchPriorityMember(self, 0);
        return true;
    }
    // A smaller number ranks higher and a tie favours the member already on. A caller with
    // priority 3 is refused while a member with 2 or 3 is on, but displaces one with 5. The check
    // finishes before any output is written, so a refusal changes nothing.
    for (const TDiscretSignal* other : priorityMembers) {
        if (other != self && other->isState && other->priority <= self->priority)
            return false;
    }
    // The others are switched off before the caller is switched on, so the group does not pass
    // through a state with two members on.
    for (TDiscretSignal* other : priorityMembers) {
        if (other != self)
            switchPriorityMember(other, 0);
    }
    switchPriorityMember(self, 1);
    return true;
}

// ---- Function signals ---------------------------------------------------------------------------------------------

void mainClass::functionAction(TDiscretSignal& signal)
{
    const int state = signal.isState;
    switch (signal.Cur_Command) {
    case TEST_LED:
        // The test also starts in state 0 when the signal reports no change.
        if (state == 1 || !signal.isStateChanged())
            startLedTest();
        break;
    case SOUND_KVIT:
        if (state == 1) {
            DiscretWrite(kKvitAllDiscret, kDefined + 1);
            for (const auto& alarm : generalAlarms) {
                // Only alarms without their own configuration are cleared here; process() treats
                // the same ones when it sees the acknowledge discrete.
                if (!alarm->configured) {
                    alarm->state = 0;
                    alarm->write();
                }
            }
        }
        break;
    case IGNORE_BLOCK:
        setIgnoreBlock(static_cast<uint8_t>(state));
        break;
    case IGNORE_BLOCK_N_LOCAL:
        if (state == 1) {
            setIgnoreBlock(1);
            // The mode is set only on entering local, so a repeated 1 does not give the signals a
            // new mode time.
            if (!localFlag)
                setWorkMode(1, nullptr);
            localFlag = 1;
        } else {
            // While localFlag is set, other commands only update storedWorkMode. Leaving local
            // clears the flag and applies the latest stored mode rather than the one in force on
            // entry.
            localFlag = 0;
            setIgnoreBlock(0);
            setWorkMode(storedWorkMode, nullptr);
        }
        break;
    case LOCAL_OR_DISTANCE:
        storedWorkMode = static_cast<uint16_t>(state);
        if (!localFlag)
            setWorkMode(storedWorkMode, nullptr);
        break;
    case TIME_STATUS: {
        uint16_t word = 0;
        TTimeUs time{0, 0};
        uint32_t quality = 0;
        DiscretGet(signal.discretNumber(OFS_SOURCE), &word, &time, &quality);
        const auto q = static_cast<int32_t>(quality);
        // The mode becomes 1 only if the state is 1 and the signed quality is neither 0 nor within
        // -1000 to -1. A quality of 5 gives 1, while -3 gives 0 whatever the state.
        const int value = state == 1 && q != 0 && !(q >= -1000 && q <= -1) ? 1 : 0;
        hasTimeQuality = 1;
        timeQuality = quality;
        storedWorkMode = static_cast<uint16_t>(value);
        if (!localFlag) {
            const TTime stamp = kelmarTimeFromUs(time);
            // A zero source time is passed as null, which makes setWorkMode use the current time
            // instead.
            setWorkMode(storedWorkMode, isZeroTime(stamp) ? nullptr : &stamp);
        }
        // Quality -3 selects override 2 and quality -2 selects 4, each with a fresh start stamp;
        // other qualities remove the override.
        if (q == -3 || q == -2) {
            displayOverride = q == -3 ? 2 : 4;
            signal.tLedBegin = TimeAxis();
            displayOverrideStamp = signal.tLedBegin;
        } else {
            displayOverride = 0;
        }
        break;
    }
    default:
        break;
    }
}

// The test is refused if any discrete or analog signal is executing a command. Both lists are
// checked before anything is changed, so it starts for all discretes or for none.
void mainClass::startLedTest()
{
    for (const TDiscretSignal* signal : discrets) {
        if (signal->isCmdDo)
            return;
    }
    for (const TAnalogSignal* signal : analogs) {
        if (signal->isCmdDo)
            return;
    }
    const uint32_t now = TimeAxis();
    for (TDiscretSignal* signal : discrets) {
        signal->ledTestBegin = 1;
        signal->tLedBegin = now;
        // The block is held for as long as ledTestBegin is set; setIgnoreBlock respects this as
        // well.
        signal->blockTU = 1;
    }
}

void mainClass::setIgnoreBlock(uint8_t value)
{
    const TTime now = currentTime();
    const auto apply = [&](TSignal* signal) {
        signal->isBlockIgnored = value;
        // A running LED test keeps the block whatever the setting. Otherwise a signal with isBlock
        // 1 gets 0 while blocks are ignored and returns to 1 when they are not.
        signal->blockTU = signal->ledTestBegin ? 1 : (value == 0 ? signal->isBlock : 0);
        signal->LastDiscretChangeTime = now;
    };
    for (TDiscretSignal* signal : discrets)
        apply(signal);
    for (TAnalogSignal* signal : analogs)
        apply(signal);
}

void mainClass::setWorkMode(uint16_t value, const TTime* time)
{
    // The time is fixed once, so every signal carries an identical stamp for the same mode change.
    const TTime stamp = time ? *time : currentTime();
    const auto apply = [&](TSignal* signal) {
        signal->workMode = value;
        signal->workModeTime = stamp;
    };
    for (TDiscretSignal* signal : discrets)
        apply(signal);
    for (TAnalogSignal* signal : analogs)
        apply(signal);
}

// Blocked or busy devices are not judged: their fault bits may be stale.
int mainClass::devicesSummary(int trace) const
{
    int result = 0;
    for (const TDevice* device : m_Devices) {
        const bool skipped = device->pollingBlocked || device->isBusy();
        const int fault = device->hasFault() ? 1 : 0;
        if (skipped) {
            if (trace)
                TracePrintf("[%d , %d] =  REPAIR\n", device->index, device->number());
            continue;
        }
        if (trace == 925 || (trace == 924 && fault))
            TracePrintf("[%d , %d] =  %d\n", device->index, device->number(), fault);
        result |= fault;
    }
    return result;
}

int mainClass::switchesSummary(int trace) const
{
    int result = 0;
    for (const TDiscretSignal* signal : KAList) {
        // The condition covers both tests: a signal is bad if it is undefined or if its pair code
        // is 3.
        const int bad = signal->isUndef || signal->pairOutputCode == 3 ? 1 : 0;
        if (trace == 925 || (trace == 924 && bad))
            TracePrintf("[%d] =  U(%d), Key(%d)\n", signal->Cur_GlobalNumber, signal->isUndef, signal->pairOutputCode);
        result |= bad;
    }
    return result;
}

// Passes a device's polling block on to the signals that point to it, all with one time stamp.
void mainClass::devicePollingChanged(TDevice& device, const TTime* time)
{
    const TTime stamp = time ? *time : currentTime();
    const auto follow = [&](TSignal* signal) {
        if (signal->dev != &device)
            return;
        signal->isPBlocked = device.pollingBlocked;
        signal->LastDiscretChangeTime = stamp;
        // Blocking puts the signal in repair without changing its stored reason. Unblocking ends
        // the repair only when no reason is stored, so a repair set for another cause survives.
        if (device.pollingBlocked)
            signal->setRepair(signal->repairReason);
        else if (signal->repairReason == REPAIR_REASON_NONE)
            signal->isRepair = 0;
    };
    for (TDiscretSignal* signal : discrets)
        follow(signal);
    for (TAnalogSignal* signal : analogs)
        follow(signal);
}

// ---- Equipment ----------------------------------------------------------------------------------------------------

int mainClass::buildEquipmentList(TDiscretSignal* signal, const std::string& text)
{
    if (!signal || text.empty())
        return 0;
    equipment.clear();
    equipmentGroups.clear();

    bool haveGroup = false;
    uint32_t group = 0;
    std::string token;
    // The loop runs one step past the end, where the terminating zero closes a number that ends
    // the text.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (c >= '0' && c <= '9') {
            token += c;
            continue;
        }
        // Characters other than digits act as separators, and several in a row are harmless
        // because no number has been collected between them.
        if (token.empty())
            continue;
        const uint32_t number = leadingNumber(token);
        // Inputs and groups are runtime discretes: one outside the signal space is a configuration the task cannot
        // use.
        if (number >= component.SysMaxDiscret) {
            TracePrintf("NORIK: D(%d), BAD or OLD expression format.\n", signal->globalNumber());
            ObjFatalError(FATAL_DISCRET_RANGE, number);
        }
        // The equals sign must directly follow the group number; with a space between them, the
        // number would already have been taken as an input.
        if (c == '=') {
            group = number;
            haveGroup = true;
            token.clear();
            continue;
        }
        if (!haveGroup) {
            TracePrintf("NORIK: D(%d), BAD or OLD expression format.\n", signal->globalNumber());
            ObjFatalError(FATAL_EQUIPMENT_EXPR, TaskGetCompID(Self()));
        }
        EquipmentGroup& entry = equipmentGroups[group];
        // An input belongs to one group only; a repeated number is traced and stays with its first
        // group.
        if (equipment.count(number)) {
            TracePrintf("NORIK: D(%d), Equip signal (%d, %s) alredy exists.\n", signal->globalNumber(),
                        static_cast<int>(number), traceText(token).c_str());
        } else {
            equipment[number] = EquipmentEntry{1, 0, TTime{0, 0}, group};
            entry.inputs.insert(number);
        }
        token.clear();
    }

    for (const auto& [number, entry] : equipmentGroups) {
        // Group 0 is not subscribed, and equipmentNotify ignores it as a group, so its inputs
        // cannot be put in repair together.
        if (number != 0)
            signal->subscribe(kSubscribeDiscret, number);
    }
    for (const auto& [number, entry] : equipment)
        signal->subscribe(kSubscribeDiscret, number);
    // Without inputs there is no summary signal, which turns off processEquipment and the refresh
    // in process().
    equipmentSummary = equipment.empty() ? nullptr : signal;
    equipmentCount = equipment.size();
    badEquipmentCount = static_cast<int>(equipment.size()); // every input starts as bad until it reports
    return equipment.empty() ? 0 : 1;
}

// Recounts from the flags of the inputs, independently of the running total in badEquipmentCount.
int mainClass::badEquipCount() const
{
    int count = 0;
    for (const auto& [number, entry] : equipment)
        count += entry.bad ? 1 : 0;
    return count;
}

// A group change is handled at once, an input change is queued. A number that is both a group and
// an input is treated as a group.
void mainClass::equipmentNotify(uint32_t number, uint16_t word)
{
    const auto group = equipmentGroups.find(number);
    if (group != equipmentGroups.end() && number != 0) {
        if (word & kUndefined)
            return;
        // Bit 0x10 of the group's word carries its repair state; an undefined word leaves the last
        // known state in force.
        const uint8_t inRepair = (word & 0x10) ? 1 : 0;
        if (inRepair == group->second.inRepair)
            return;
        group->second.inRepair = inRepair;
        // The inputs are read afresh, because changes arriving while the group was in repair were
        // dropped from the queue.
        for (const uint32_t input : group->second.inputs)
            processEquipment(input, DiscretRead(input), inRepair != 0);
        return;
    }
    if (!equipment.count(number))
        return;
    // Only the first entry of an empty queue sets the stamp, so a steady stream of changes cannot
    // postpone processing.
    if (pendingEquipment.empty())
        pendingEquipmentStamp = TimeAxis();
    pendingEquipment.emplace_back(number, word);
}

void mainClass::applyPendingEquipment()
{
    // Entries are applied in order of arrival, so the last word for an input prevails. An input
    // whose group has gone into repair meanwhile is skipped and is read again when the repair
    // ends.
    for (const auto& [number, word] : pendingEquipment) {
        const auto entry = equipment.find(number);
        if (entry == equipment.end())
            continue;
        const auto group = equipmentGroups.find(entry->second.group);
        if (group != equipmentGroups.end() && group->second.inRepair)
            continue;
        processEquipment(number, word, false);
    }
    pendingEquipment.clear();
}

void mainClass::processEquipment(uint32_t number, uint16_t word, bool groupInRepair)
{
    const auto found = equipment.find(number);
    if (found == equipment.end() || !equipmentSummary)
        return;
    EquipmentEntry& entry = found->second;
    // An input is good only when it is defined with value 1, except that a group in repair makes
    // all its inputs good. Value 0 therefore counts as bad unless the group is in repair.
    const uint8_t bad = !groupInRepair && ((word & kUndefined) != 0 || (word & kValueMask) != 1) ? 1 : 0;
    entry.word = word;
    if (bad != entry.bad) {
        if (bad) {
            ++badEquipmentCount;
            // Cleared before the state is set, and on every new failure, even if the summary is
            // already 1 because of another input.
            equipmentSummary->isAlarmedBefore = 0;
            equipmentSummary->setManualState(1);
        } else {
            --badEquipmentCount;
            // The summary falls to 0 only with the last bad input. With three inputs the total
            // starts at 3, and good reports take it to 2, 1 and then 0.
            if (badEquipmentCount == 0)
                equipmentSummary->setManualState(0);
            if (badEquipmentCount < 0)
                TracePrintf("NORIK: Ошибка подсчета badEquipCount(%d).\n", badEquipmentCount);
        }
        entry.bad = bad;
        entry.time = currentTime();
        // Changes up to call 65 do not request a refresh; process() raises the flag itself on that
        // call.
        needToRefreshEquipments = callCounter > kEquipmentRefreshCall ? 1 : 0;
    }
    if (DBG_mode_Equipments) {
        TracePrintf("n = %d\n", static_cast<int>(number));
        TracePrintf("isBadEquip = %d\n", entry.bad);
        TracePrintf("n_Value = %d\n", word);
        TracePrintf("equip.time = %s\n", calendarText(entry.time).c_str());
    }
}

// ---- Main tact ----------------------------------------------------------------------------------------------------

void mainClass::process()
{
    // On the first tact the signals are evaluated before the general alarms, so that the alarms
    // which summarise their members see settled states.
    if (!firstCallDone) {
        for (TDiscretSignal* signal : discrets) {
            if (signal->BaseInitD.D_AlarmClass != 0)
                signal->checkAlarm(signal->discretNumber(OFS_SOURCE));
        }
        for (TAnalogSignal* signal : analogs)
            signal->evaluateInput(false, 0, nullptr);
        for (const auto& alarm : generalAlarms) {
            if (!alarm->configured)
                alarm->tact(true);
        }
        firstCallDone = 1;
    }

    // Acknowledge-all resets the general alarms that summarise their members.
    if (isDefinedValue(DiscretRead(kKvitAllDiscret), 1)) {
        for (const auto& alarm : generalAlarms) {
            if (!alarm->configured) {
                alarm->state = 0;
                DiscretWrite(alarm->output, kDefined);
            }
        }
    }

    for (const auto& alarm : generalAlarms)
        alarm->tact(false);
    runDiagnostics();

    // The counter is compared for equality below, so each start-up step runs on a single call, the
    // 60th or the 65th.
    ++callCounter;
    if (callCounter == kEquipmentRefreshCall && equipmentSummary) {
        if (badEquipCount() != 0) {
            equipmentSummary->isAlarmedBefore = 0;
            equipmentSummary->setManualState(1);
        }
        needToRefreshEquipments = 1;
    }
    // The whole queue is processed once its oldest entry has waited more than 500 milliseconds,
    // which lets a group's repair change arrive ahead of its inputs' changes.
    if (!pendingEquipment.empty() && TimeAxis() - pendingEquipmentStamp > kEquipmentQueueMilliseconds)
        applyPendingEquipment();
    if (callCounter == kDeleteTablesCall) {
        const TASKID component = TaskGetCompID(Self());
        // Both ends of the range are included, so tables 4001 to 4005 are deleted.
        for (uint32_t bag = kFirstParameterTable; bag <= kLastParameterTable; ++bag)
            BagRAMDeleteEx(component, bag);
    }
    // Done last so that the saved record includes the alarm and diagnostics changes of this tact.
    storeAppParams();
}

// Starts and ends diagnostics on request and stops them when the counter goes stale. An undefined
// request word neither starts nor ends them.
void mainClass::runDiagnostics()
{
    const uint16_t request = DiscretRead(kDiagnosticsRequestDiscret);
    if ((request & kUndefined) == 0 && (request & kValueMask) == 1 && !diagnosticsMode) {
        bool busy = false;
        for (const TDiscretSignal* signal : discrets)
            busy = busy || signal->isCmdDo || signal->ledTestBegin;
        for (const TAnalogSignal* signal : analogs)
            busy = busy || signal->isCmdDo || signal->ledTestBegin;
        if (busy) {
            // A request made during a command or an LED test is withdrawn, not postponed, and has
            // to be made again.
            DiscretWrite(kDiagnosticsRequestDiscret, kDefined);
        } else {
            diagnosticsMode = 1;
            diagnosticsStamp = TimeAxis();
        }
    } else if ((request & kUndefined) == 0 && (request & kValueMask) == 0 && diagnosticsMode) {
        diagnosticsMode = 0;
        restoreManualStates();
    }

    if (!diagnosticsMode) {
        DiscretWrite(kDiagnosticsStateDiscret, kDefined);
        return;
    }
    DiscretWrite(kDiagnosticsStateDiscret, kDefined + 1);
    const uint16_t counter = DiscretRead(kDiagnosticsCounterDiscret);
    // With a last value of 7, a word of 7 without the defined flag is stale, while 8, or 7 with
    // the flag, is fresh. An undefined word is stale whatever its value.
    const bool stale =
        (counter & kUndefined) != 0 || ((counter & kDefined) == 0 && (counter & kValueMask) == diagnosticsCounter);
    if (!stale) {
        diagnosticsCounter = counter & kValueMask;
        diagnosticsStamp = TimeAxis();
    } else if (TimeAxis() - diagnosticsStamp > kDiagnosticsTimeout) {
        diagnosticsMode = 0;
        restoreManualStates();
        DiscretWrite(kDiagnosticsStateDiscret, kDefined);
        // The request is withdrawn together with the mode; if it stayed at 1, the next tact would
        // start diagnostics again.
        DiscretWrite(kDiagnosticsRequestDiscret, kDefined);
    }
}

} // namespace norik
