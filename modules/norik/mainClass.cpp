#include "mainClass.h"

#include "TAnalogSignal.h"
#include "TDevice.h"
#include "TDiscretSignal.h"

#include <cstring>

namespace norik {

namespace {

constexpr uint16_t kNodeNumberSetting = 18;
constexpr uint32_t kDiagnosticsTimeout = 60000;
constexpr uint32_t kEquipmentRefreshCall = 65;
constexpr uint32_t kDeleteTablesCall = 60;
constexpr uint32_t kFirstParameterTable = 4001;
constexpr uint32_t kLastParameterTable = 4005;

template <typename Key, std::size_t Size>
int storeKeyed(std::map<Key, std::vector<uint8_t>>& map, const uint8_t* record, Key key)
{
    if (!record || map.count(key))
        return 0;
    map.emplace(key, std::vector<uint8_t>(record, record + Size));
    return 1;
}

uint16_t readU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t readU32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

bool isDefinedValue(uint16_t word, uint16_t value)
{
    return (word & kUndefined) == 0 && (word & kDefined) != 0 && (word & kValueMask) == value;
}

} // namespace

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
    uint16_t node = 1;
    if (smGetValue(kNodeNumberSetting, &node, nullptr) == 0)
        node = 1;
    nodeNumber = node;

    TracePrintf("Constr\n");
    TracePrintf("NEXT\n");
    diagnosticsStamp = TimeAxis();

    for (uint16_t alarmClass = 1; alarmClass <= 5; ++alarmClass)
        generalAlarms.push_back(std::make_unique<TGeneralAlarm>(this, alarmClass, nodeNumber));
    addDevice(nullptr);

    // These builds have no redundancy partner.
    reserveHandle = 0;
    reservePresent = 0;
    TracePrintf("NORIK: Компонент 'Резервирование' не обнаружен\n");

    TracePrintf("NORIK: Load ExData...\n");
    dumps.appParams.restoreNewest(*this);

    TracePrintf("Состояние диагностики(1-в процессе, 0-нет диагностики) = %d.\n", diagnosticsMode);
    DiscretWrite(kDiagnosticsStateDiscret, diagnosticsMode ? kDefined + 1 : kDefined);
}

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

int mainClass::storeAppParam(const uint8_t* record)
{
    if (!record)
        return 0;
    std::memcpy(appParams, record, kAppParamSize);
    return 1;
}

int mainClass::storeDeviceParam(const uint8_t* record)
{
    if (!record)
        return 0;
    return storeKeyed<std::pair<uint32_t, uint32_t>, kDeviceParamSize>(deviceParamRecords, record,
                                                                       {readU32(record), readU32(record + 4)});
}

int mainClass::storeDiscretState(const uint8_t* record)
{
    return record ? storeKeyed<uint32_t, kDiscretStateSize>(discretStates, record, readU32(record)) : 0;
}

int mainClass::storeAnalogValue(const uint8_t* record)
{
    return record ? storeKeyed<uint32_t, kAnalogValueSize>(analogValues, record, readU32(record)) : 0;
}

std::vector<uint8_t>& mainClass::deviceParams(uint32_t keyWord, uint32_t keyKind)
{
    auto found = deviceParamRecords.find({keyWord, keyKind});
    if (found == deviceParamRecords.end()) {
        std::vector<uint8_t> zeroed(kDeviceParamSize, 0);
        for (int i = 0; i < 4; ++i) {
            zeroed[i] = static_cast<uint8_t>(keyWord >> (8 * i));
            zeroed[4 + i] = static_cast<uint8_t>(keyKind >> (8 * i));
        }
        found = deviceParamRecords.emplace(std::make_pair(keyWord, keyKind), std::move(zeroed)).first;
    }
    return found->second;
}

// ---- Lists --------------------------------------------------------------------------------------------------------

TDevice* mainClass::addDevice(const TDeviceInit* record)
{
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
    for (TDevice* device : m_Devices) {
        if (device->hasRecord && device->record.number == id)
            return device;
    }
    TracePrintf("NORIK: Bad device ID (%u)\n", id);
    return m_Devices.front();
}

void mainClass::addSignal(TDiscretSignal* signal)
{
    m_ownedSignals.emplace_back(signal);
    if (signal->Cur_Command == PRIORITY_ANALOG || signal->Cur_Command == PRIORITY_DISCRET)
        priorityMembers.push_back(signal);
    discrets.push_back(signal);
    signalsByNumber[signal->globalNumber()].push_back(signal);
    const uint16_t alarmClass = signal->BaseInitD.D_AlarmClass;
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

void mainClass::restoreManualStates()
{
    for (TDiscretSignal* signal : discrets) {
        if (signal->BaseInitD.D_Handle) {
            signal->isUndef = signal->isLastHandleUndef;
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

// ON refuses while another member with a priority number not larger than the caller's is on; otherwise the caller
// alone is on. OFF succeeds only for a member that was on.
bool mainClass::switchPriorityGroup(TSignal* member, bool on)
{
    const auto switchTo = [](TDiscretSignal* signal, int value) {
        if (signal->Cur_Command == PRIORITY_DISCRET) {
            DiscretWrite(signal->discretNumber(OFS_PRIORITY_MEMBER), static_cast<uint16_t>(kDefined + (1 - value)));
        } else {
            ANALOG record{static_cast<uint16_t>(value == 1 ? kUndefined : 0), 0.0f};
            AnalogWrite(signal->analogNumber(AOFS_VALUE_FLAGS), &record);
        }
        signal->setManualState(value);
        signal->isUndef = 0;
    };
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
        switchTo(self, 0);
        return true;
    }
    for (const TDiscretSignal* other : priorityMembers) {
        if (other != self && other->isState && other->priority <= self->priority)
            return false;
    }
    for (TDiscretSignal* other : priorityMembers) {
        if (other != self)
            switchTo(other, 0);
    }
    switchTo(self, 1);
    return true;
}

void mainClass::devicePollingChanged(TDevice& device, const TTime* time)
{
    const TTime stamp = time ? *time : currentTime();
    const auto follow = [&](TSignal* signal) {
        if (signal->dev != &device)
            return;
        signal->isPBlocked = device.pollingBlocked;
        signal->LastDiscretChangeTime = stamp;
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
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (c >= '0' && c <= '9') {
            token += c;
            continue;
        }
        if (token.empty())
            continue;
        const uint32_t number = leadingNumber(token);
        // Inputs and groups are runtime discretes: one outside the signal space is a configuration the task cannot
        // use.
        if (number >= component.SysMaxDiscret) {
            TracePrintf("NORIK: D(%d), BAD or OLD expression format.\n", signal->globalNumber());
            ObjFatalError(FATAL_DISCRET_RANGE, number);
        }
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
        if (number != 0)
            signal->subscribe(kSubscribeDiscret, number);
    }
    for (const auto& [number, entry] : equipment)
        signal->subscribe(kSubscribeDiscret, number);
    equipmentSummary = equipment.empty() ? nullptr : signal;
    equipmentCount = equipment.size();
    return equipment.empty() ? 0 : 1;
}

int mainClass::badEquipCount() const
{
    int count = 0;
    for (const auto& [number, entry] : equipment)
        count += entry.bad ? 1 : 0;
    return count;
}

// ---- Main tact ----------------------------------------------------------------------------------------------------

void mainClass::process()
{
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

    ++callCounter;
    if (callCounter == kEquipmentRefreshCall && equipmentSummary) {
        if (badEquipCount() != 0) {
            equipmentSummary->isAlarmedBefore = 0;
            equipmentSummary->setManualState(1);
        }
        needToRefreshEquipments = 1;
    }
    if (uint8_t* image = dumps.appParams.record(0))
        std::memcpy(image, appParams, kAppParamSize);
    if (callCounter == kDeleteTablesCall) {
        const TASKID component = TaskGetCompID(Self());
        for (uint32_t bag = kFirstParameterTable; bag <= kLastParameterTable; ++bag)
            BagRAMDeleteEx(component, bag);
    }
}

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
    const bool stale =
        (counter & kUndefined) != 0 || ((counter & kDefined) == 0 && (counter & kValueMask) == diagnosticsCounter);
    if (!stale) {
        diagnosticsCounter = counter & kValueMask;
        diagnosticsStamp = TimeAxis();
    } else if (TimeAxis() - diagnosticsStamp > kDiagnosticsTimeout) {
        diagnosticsMode = 0;
        restoreManualStates();
        DiscretWrite(kDiagnosticsStateDiscret, kDefined);
        DiscretWrite(kDiagnosticsRequestDiscret, kDefined);
    }
}

} // namespace norik
