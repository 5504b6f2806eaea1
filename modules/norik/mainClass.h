// NORIK's main algorithm: the first algorithm of the task, the owner of the lists of signals and devices, of the
// five general alarms and of the saved records restored at start, and the place of the module-wide tact logic
// (diagnostics mode, equipment refresh, deletion of the parameter tables).
#pragma once

#include "DumpManager.h"
#include "NorikCommon.h"
#include "TGeneralAlarm.h"
#include "modules/common/DAppAlg.h"
#include "modules/norik/AppComp.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace norik {

class TDevice;
class TSignal;
class TDiscretSignal;
class TAnalogSignal;

// What the parameter files hand back at start: each operation stores one restored record and answers 1, or 0 for a
// null record or a key that is already stored.
class IMainClass {
public:
    virtual int storeDiscretParam(const uint8_t* record) = 0; // keyed by the 16-bit global number at byte 0
    virtual int storeAnalogParam(const uint8_t* record) = 0;  // the same key
    virtual int storeAppParam(const uint8_t* record) = 0;     // copied whole, no key
    virtual int storeDeviceParam(const uint8_t* record) = 0;  // keyed by the 32-bit words at bytes 0 and 4
    virtual int storeDiscretState(const uint8_t* record) = 0; // keyed by the 32-bit number at byte 0
    virtual int storeAnalogValue(const uint8_t* record) = 0;  // the same key

protected:
    ~IMainClass() = default;
};

class mainClass : public DAppAlg, public IMainClass {
public:
    // Sizes of the saved records in their current versions.
    static constexpr std::size_t kDiscretParamSize = 58;
    static constexpr std::size_t kAnalogParamSize = 63;
    static constexpr std::size_t kAppParamSize = 52;
    static constexpr std::size_t kDeviceParamSize = 11;
    static constexpr std::size_t kDiscretStateSize = 5;
    static constexpr std::size_t kAnalogValueSize = 8;

    // The component's main class, created (and traced) on the first call.
    static mainClass* instance(AppComp& component);
    explicit mainClass(AppComp& component);
    ~mainClass() override;

    // ---- IMainClass ----
    int storeDiscretParam(const uint8_t* record) override;
    int storeAnalogParam(const uint8_t* record) override;
    int storeAppParam(const uint8_t* record) override;
    int storeDeviceParam(const uint8_t* record) override;
    int storeDiscretState(const uint8_t* record) override;
    int storeAnalogValue(const uint8_t* record) override;
    // The saved record of a device by its restore key; a zeroed one is stored when none exists.
    std::vector<uint8_t>& deviceParams(uint32_t keyWord, uint32_t keyKind);

    // ---- Saved state at start ----
    // Takes a versions record as the layouts of the saved data to read; false (traced) when its markers are wrong.
    bool ActivateVersions(const TVersions& record);
    // The application parameters: from their parameter file, else from the task's tables 4005 and 4003.
    void loadAppParams();
    // The diagnostics fields and the general alarms take the application parameters, and give them back each tact.
    void applyAppParams();
    void storeAppParams();
    // The parameter tables 4001 (discrete) and 4002 (analog), read in the versions of table 4005; always true.
    bool loadDiscretBag(uint32_t expected);
    bool loadAnalogBag(uint32_t expected);

    // ---- Lists (the main class owns the signals and devices it lists) ----
    TDevice* addDevice(const TDeviceInit* record);
    // The device whose configured number is `id`; 0 gives the node's own device silently, an unknown number traces
    // and gives it too.
    TDevice* deviceById(uint16_t id);
    void addSignal(TDiscretSignal* signal);
    void addSignal(TAnalogSignal* signal);

    // ---- Bulk operations over all signals ----
    void applyAlarm(const TAlarmInit& row);
    void applyExpression(uint16_t globalNumber, int kind, const std::string& text);
    void applyExtraParam(const TSignalExtraParam& row);
    void restoreManualStates();
    // A priority-group member asks to be switched on or off; false when the group refuses.
    bool switchPriorityGroup(TSignal* member, bool on);
    // A device's polling block changed: its signals follow (polling-blocked flag, repair).
    void devicePollingChanged(TDevice& device, const TTime* time);
    // Creation switches every priority-group member to its state.
    void initPriorityGroup();
    void switchPriorityMember(TDiscretSignal* member, int value);

    // ---- Function signals ----
    // What a signal with a function code does with its state, after a defined source word or a change of state.
    void functionAction(TDiscretSignal& signal);
    // Lamp test of every discrete, unless a command is running somewhere.
    void startLedTest();
    void setIgnoreBlock(uint8_t value);
    void setWorkMode(uint16_t value, const TTime* time);
    // The summaries of function codes 11 (devices) and 12 (switching devices); traced per member with `trace`
    // (0: none, 924: faulty members only, 925: all members).
    int devicesSummary(int trace) const;
    int switchesSummary(int trace) const;
    std::vector<TDiscretSignal*> KAList; // the switching-device signals (paired inputs)

    // ---- Equipment ----
    // Reads "7=21,22;8=23" (group 7 holds inputs 21 and 22, group 8 input 23) for the equipment-fault summary
    // signal; 1 when the list is not empty.
    int buildEquipmentList(TDiscretSignal* signal, const std::string& text);
    int badEquipCount() const;
    // A change of an equipment input or group discrete reaches the main class: groups at once, inputs queued for
    // the tact.
    void equipmentNotify(uint32_t number, uint16_t word);
    void processEquipment(uint32_t number, uint16_t word, bool groupInRepair);
    void applyPendingEquipment();

    void process() override;

    // ---- Fields ----
    AppComp& component;
    std::vector<TDiscretSignal*> discrets;
    std::vector<TAnalogSignal*> analogs;
    std::vector<TDiscretSignal*> priorityMembers;
    std::vector<std::unique_ptr<TGeneralAlarm>> generalAlarms; // classes 1 to 5
    std::vector<TDevice*> m_Devices;                           // element 0: the node's own device
    // The signals of each global number, so that expressions and extra parameters find theirs without a scan.
    std::unordered_map<uint16_t, std::vector<TSignal*>> signalsByNumber;
    uint16_t nodeNumber = 1;

    std::map<uint16_t, std::vector<uint8_t>> discretParams;
    std::map<uint16_t, std::vector<uint8_t>> analogParams;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> deviceParamRecords;
    std::map<uint32_t, std::vector<uint8_t>> discretStates;
    std::map<uint32_t, std::vector<uint8_t>> analogValues;
    TSaveAppParam appParams{};
    TVersions ownVersions{};
    TVersions activeVersions{};
    uint16_t appParamVersion = 0;
    uint16_t discretParamVersion = 0;
    uint16_t analogParamVersion = 0;
    // Read buffers of the active record sizes (empty: the version has no layout this build reads).
    std::vector<uint8_t> appReadBuffer;
    std::vector<uint8_t> discretReadBuffer;
    std::vector<uint8_t> analogReadBuffer;
    // Set when the versions record of table 4005 was read and accepted at start: only then are 4001/4002 read.
    uint8_t versionsFromBag = 0;
    // The parameter files of the six kinds of saved data.
    DumpManager dumps;

    // Diagnostics mode, driven by discrete 99999 (request) and 100000 (progress counter).
    uint8_t diagnosticsMode = 0;
    uint32_t diagnosticsStamp = 0;
    uint16_t diagnosticsCounter = 0;

    uint32_t callCounter = 0;
    uint8_t firstCallDone = 0;

    struct EquipmentEntry {
        uint8_t bad = 1;
        uint16_t word = 0;
        TTime time{0, 0};
        uint32_t group = 0;
    };
    struct EquipmentGroup {
        uint8_t inRepair = 0;
        std::set<uint32_t> inputs;
    };
    std::map<uint32_t, EquipmentEntry> equipment;
    std::map<uint32_t, EquipmentGroup> equipmentGroups;
    TDiscretSignal* equipmentSummary = nullptr;
    std::size_t equipmentCount = 0;
    uint8_t needToRefreshEquipments = 0;
    int badEquipmentCount = 0;
    std::vector<std::pair<uint32_t, uint16_t>> pendingEquipment;
    uint32_t pendingEquipmentStamp = 0;
    uint8_t DBG_mode_Equipments = 0;

    // Work modes: the local flag (function 6) and the mode function 7 or 10 asked for.
    uint8_t localFlag = 0;
    uint16_t storedWorkMode = 0;

    uint32_t reserveHandle = 0;
    uint8_t reservePresent = 0;

    // Sources of signals in manual mode are not evaluated unless this is set (off: the manual value stands).
    uint8_t evaluateSourcesInManual = 0;
    uint8_t commandBusy = 0;   // one command at a time in the whole module
    uint32_t gspHoldTimer = 0; // the GPS-status hold, shared by all such signals; 0 = not running
    bool gspHoldExpired() const { return gspHoldTimer != 0 && static_cast<int32_t>(TimeAxis() - gspHoldTimer) >= 0; }
    uint8_t displayOverride = 0;
    uint32_t displayOverrideStamp = 0;
    // The time quality of the time source, once the time-status signal has reported one.
    uint8_t hasTimeQuality = 0;
    uint32_t timeQuality = 0;

private:
    std::vector<std::unique_ptr<TDevice>> m_ownedDevices;
    std::vector<std::unique_ptr<TSignal>> m_ownedSignals;
    void runDiagnostics();
    void loadAppParamsFromBags();
    template <typename Record>
    bool loadParamBag(uint32_t bag, uint16_t version, std::vector<uint8_t>& buffer, std::size_t currentSize,
                      uint32_t expected, Record (*convert)(uint16_t, const uint8_t*),
                      int (mainClass::*store)(const uint8_t*));
};

} // namespace norik
