// The model of one substation, built anew for every run from the workbook's sheets: its settings, its nodes by
// node id and by network address, the routes and time sources of its network, and the documents the model fills
// while the sheets are read (the module-configuration document and the dictionaries document). It writes the
// configuration document out.xml, controller by controller.
//
// The run pipeline creates it with the run's two mode flags, hands it the run's folders and the rows of the
// sheets, lets it write its documents and deletes it when the run ends. The registries that later work fills
// (feeders, signals, dictionaries, alarms, retranslation, e-mail) join it with that work; their entry points
// accept their rows here and do nothing with them.
#pragma once

#include "kernel/ModelState.h"
#include "kernel/mapColumnPCell.h"
#include "kernel/stRetranslation.h"
#include "kernel/stTagData.h"
#include "model/stDictData.h"

#include "xml/DictsXml.h"
#include "xml/ModelXml.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

class qorController;
class qorDevice;
class qorInterface;

// One interface row of the Unit sheet: node id ("#intf_node_id"), interface type ("#intf_type"), first port
// ("#intf_num1"), second port or VLAN ("#intf_2or_vlan").
struct intf_Port_information {
    std::string nodeId;
    std::string interfaceType;
    std::string firstPort;
    std::string secondPortOrVlan;
};

// The speeds of a node's two optical ports: 100 or 1000; 0 when not given.
struct speedPort_information {
    std::string nodeId;
    std::int32_t speedPort1 = 0;
    std::int32_t speedPort2 = 0;
};

// A registered signal: its node and its Signals-sheet row (the reader keeps the row until the run ends).
struct stSignalData {
    qorController* controller = nullptr; // not owned
    _mapColumnPCell* row = nullptr;      // not owned
};

// Highest global number a Signals-sheet row may carry.
inline constexpr int kMaxSignalGlobalNumber = 50000;
// The bit of a channel use that was the second channel of a double-point signal.
inline constexpr int kDoublePointChannelFlag = 0x40000000;

// Time-source kinds (bits of the time-source mask).
inline constexpr int kTimeSourceGps = 1;      // a GPS NMEA PPS line
inline constexpr int kTimeSourceReceived = 2; // time synchronisation received over a line
inline constexpr int kTimeSourceNtp = 4;      // an NTP client line

class qorConfiguration {
public:
    qorConfiguration(bool checkOnly, bool generateOnly);
    ~qorConfiguration();
    qorConfiguration(const qorConfiguration&) = delete;
    qorConfiguration& operator=(const qorConfiguration&) = delete;

    // ---- the run's folders ----
    // Creates the folder and its missing parents; true when it exists afterwards. False for an empty path.
    static bool forceFolder(const std::string& path);
    // False means the run is to stop (the folder cannot be had and the user does not go on without it).
    bool setProjectPath(const std::string& path);
    void setTemplatePath(const std::string& path);
    void setWorkbookPath(const std::string& workbookFile);
    void setModelPath(const std::string& path);
    void setWorkstationProjectPath(const std::string& path);
    void setNorikPath(const std::string& path);

    // ---- controllers ----
    // The controller of that node id (exact comparison), or null.
    qorController* getControllerById(std::string_view nodeId) const;
    qorController* getControllerByAddress(int address) const;
    // The local KVR nodes of the ordinary controllers, in the address order of their controllers.
    std::list<qorController*> getLocalNodes() const;
    // Makes the node a Unit-sheet row (origin 0) or the model (origin 1) describes; null when the row makes no
    // controller (a network switch, a row without node columns, a refused row).
    qorController* addController(const _mapColumnPCell& row, int origin);
    void recordOpticalPortSpeed(const std::string& nodeId, std::string_view argument);
    void checkOpticalPortSpeeds(const _mapColumnPCell& parameterRow);
    // The system part every new controller receives at once.
    void addControllerSystemSignals(qorController& controller);
    // The virtual link line of a controller with its device.
    void processController(qorController& controller);

    // ---- routes and time sources ----
    void addTimeSyncSource(const _mapColumnPCell& nodeRow, int kind);
    void removeTimeSyncSource(const _mapColumnPCell& nodeRow);
    // The route to the node a controller on a QOR master line stands for (the line's row gets its sync period), or
    // the time a QOR slave line's controller accepts over that line.
    void appendRoute(const _mapColumnPCell& deviceRow, qorInterface* line, _mapColumnPCell& lineRow,
                     qorController* controller);
    // The route row kept for that destination address, or null.
    const _mapColumnPCell* getRouteByAddress(int address) const;

    // ---- standard dictionaries, networks and subnets ----
    // Writes the twenty standard dictionaries into the dictionaries document (a build's model, not a check's).
    void createStandardDictionaries();
    // Checks the Description sheet's subnet row (main and reserve subnet) and keeps a copy of it in m_subnetRow.
    void checkSubnets(const _mapColumnPCell& row);
    // Checks the row's VLAN, IP address, mask and gateway, each only where the row holds it, and reports against
    // the row, naming the network `networkName`; true when every value given is valid. With `registerIp` a valid
    // address enters m_usedIpAddresses (the first network keeps it); with `reportDuplicate` too, an address another
    // network took first is an error. A VLAN cell that is not a number is reported and removed from the row.
    bool checkNetworkSettings(_mapColumnPCell& row, const stTagData& vlan, const stTagData& ip, const stTagData& mask,
                              const stTagData& gateway, std::string_view networkName, bool reportDuplicate,
                              bool registerIp);
    // The subnet row as checked; after a valid check its "#general_ip" and "#reserve_ip" cells hold only the
    // network prefix, up to and including the last '.' ("192.168.10.").
    _mapColumnPCell m_subnetRow;
    // IP address, as written -> the network that registered it first.
    std::map<std::string, std::string, std::less<>> m_usedIpAddresses;

    // ---- the Description sheet ----
    void addSetting(const _mapColumnPCell& row, bool checkOnly);

    // ---- the configuration document ----
    // Builds out.xml and, unless `checkOnly`, saves it to the path (owner-only: it may hold a password).
    void saveConfigurationXml(const std::string& path, const std::atomic<std::uint8_t>* breakByte, bool checkOnly);

    // ---- handlers of the sheets whose model work comes later ----
    void checkArchiveNodes();
    void addNodeInterfaces();
    void addConfigRoute(const _mapColumnPCell& row);
    void addConnection(const _mapColumnPCell& row);
    void addAlarm(const _mapColumnPCell& row);
    void addOscillogramSignal(const _mapColumnPCell& row);
    void addDictionary(const _mapColumnPCell& row);
    void addEmailSettings(const _mapColumnPCell& row);
    void readSubstationDescription(bool checkOnly);

    // ---- IEC 61850 control blocks and the feeder table (qorConfigurationControlBlocks.cpp) ----
    // The Server61850 row handler: keeps a copy of the row under its "#ctrl_block_name", first row of a name wins.
    void addControlBlock(const _mapColumnPCell& row);
    // A new map of the control blocks, each row a deep copy: the caller may change its cells freely.
    std::map<std::string, _mapColumnPCell, std::less<>> getControlBlocks() const;
    // The feeder row stored under the id's decimal text, or null; the table's own row.
    _mapColumnPCell* getConnectionRow(int id);
    // Control-block name -> its Server61850 row, in ordinal name order.
    std::map<std::string, _mapColumnPCell, std::less<>> m_controlBlocks;
    // Feeder rows by the decimal text of their "#equipment_id" number; the Equipments row handler fills it.
    std::map<std::string, _mapColumnPCell, std::less<>> m_connections;

    // ---- user dictionaries and dictionary objects ----
    // The dictionary a discrete (or analog) signal row uses: a standard name, or the standard name, "_" and the id
    // of the user dictionary the row names (which then records that standard name).
    std::string getDiscreteDictionaryName(const _mapColumnPCell& row);
    // The same for a command row, from the standard "Command".
    std::string getCommandDictionaryName(const _mapColumnPCell& row);
    // One "CfgParam" object of the dictionaries document; with `defer`, kept back until the signals are registered.
    void addDictionaryObject(std::uint32_t number, const std::string& dictionaryName, std::int32_t sourceNumber,
                             bool defer, const std::string& alarmClass);
    // The unit of an analog input ("AParam"); nothing for other rows or an empty unit.
    void addAnalogUnitEntry(const _mapColumnPCell& row);
    // Records that a generalized signal uses a source signal.
    void addGeneralizedSignalUse(std::int32_t sourceNumber, std::int32_t generalizedNumber);
    // After the last sheet: post-processes every controller, completes the dictionaries document and closes every
    // controller's base-client catalogue.
    void buildSystemSignals();
    // After the last sheet: the kept-back objects whose source signal is registered, and a "Dict" for every
    // combination of a user dictionary with a standard one.
    void exportDeferredObjects();
    void exportUserDictionaries();
    // Completes the dictionaries document with the project-wide data (prefix, mode, the signal objects), saves it
    // to the path and copies it into the model folder.
    void exportNorikObjects();
    void saveDictionariesXml(const std::string& path);
    // The user dictionaries of the Dicts sheet by id.
    std::map<std::int32_t, stDictData> m_userDictionaries;
    std::list<stHandleData> m_deferredObjects;
    // Source signal number -> the generalized signals that use it.
    std::map<std::int32_t, std::set<std::int32_t>> m_generalizedUses;

    // ---- the signal registry ----
    // The Signals sheet's row handler: checks what only the whole model can check, registers the signal's global
    // number and hands the row to its node; the node completes the row in place.
    void addSignal(_mapColumnPCell& row);
    // The signal registered under the global number, or a shared empty record.
    const stSignalData& getSignalData(int globalNumber) const;
    // Registers the module input channel a signal row reads and reports a channel another signal reads already;
    // `derived` marks the second channel of a double-point signal that the node built itself.
    void checkChannelUse(const _mapColumnPCell& row, bool derived);
    void appendSystemSignalRow(const _mapColumnPCell& row);
    // The retranslation records a signal row asks for; accepts its row until the retranslation work lands.
    void addSignalRetranslation(qorController& controller, _mapColumnPCell& row);
    // Makes the row the block discrete of the retranslation direction the identifier names; false (after the row's
    // error) when the direction is unknown, already has one, or block discretes sit on another controller.
    bool addRetranslationBlockSignal(qorController& controller, _mapColumnPCell& row, const std::string& identifier);

    // ---- archiving and e-mail reports of signals ----
    // Enters a local controller that does not take its time over a line into m_archivingControllers.
    void addArchivingController(qorController* controller);
    // Charges an archived analog against the free space of its archive node; accepts its row until the archive
    // sizing work lands.
    void obtainArcRecordSize(const _mapColumnPCell& row);
    // Registers a signal row that asks for e-mail reports; accepts its row until the e-mail report work lands.
    void addEmailReportSignal(qorController& controller, _mapColumnPCell& row);
    // The substation name, a blank and the dispatcher number; the name alone while the number is unset (-1).
    std::string getSubstationTitle() const;

    // ---- members ----
    // Node ids of the Unit sheet's interface rows whose type names PRP or HSR, and those rows' ports.
    std::vector<std::string> m_prpNodeIds;
    std::vector<intf_Port_information> m_prpPorts;
    std::vector<speedPort_information> m_opticalPortSpeeds;
    bool m_bCheckOnly;
    bool m_bGenerateOnly;
    std::shared_ptr<IXMLSSNorik> m_norikSettings;
    std::shared_ptr<IXMLGDB_Dictionaries> m_dictionaries;
    // Every controller of the configuration but the placeholder station, by node id; owned.
    std::map<std::string, qorController*, std::less<>> m_controllersById;
    // The same controllers by network address; the documents list them in this order.
    std::map<int, qorController*> m_controllersByAddress;
    // Addresses a node of the workbook may not take (the reserve partner of a KVR node on RS485).
    std::set<int> m_reservedAddresses;
    // The retranslation directions named by the Signals sheet's header.
    _mapRetranslations m_retranslations;
    // Node rows that make no controller (network switches), by network address.
    std::map<int, _mapColumnPCell> m_extraNodes;
    // Every registered signal by its global number as the Signals sheet gives it.
    std::map<int, stSignalData> m_signals;
    // Full names of signals with a dispatcher name -> the global number of the first signal of that name.
    std::map<std::string, int, std::less<>> m_signalNamesInConnection;
    // Names (module short name, a backslash, the signal name) of signals without a dispatcher name -> the same.
    std::map<std::string, int, std::less<>> m_signalNames;
    // Module input channel key -> global number of the signal that reads it; kDoublePointChannelFlag marks a use
    // as the second channel of a double-point signal.
    std::map<std::string, int, std::less<>> m_channelUse;
    std::list<_mapColumnPCell> m_systemSignalRows;
    qorController* m_archiveNode = nullptr;
    std::set<qorController*> m_archivingControllers;
    std::map<qorController*, std::set<qorController*>> m_archiveClients;
    // Route rows by destination network address.
    std::map<int, _mapColumnPCell> m_routes;
    qorController* m_defaultController = nullptr; // owned through m_controllersById
    _mapColumnPCell m_defaultControllerRow;
    _mapColumnPCell m_stubRow;
    // The operator-station node: the placeholder until a station node of the workbook takes its place; owns only
    // the placeholder.
    qorController* m_operatorStation = nullptr;
    qorController* m_firstLocalController = nullptr;
    int m_timeSourceMask = 0;
    // IP addresses of the nodes that have a time source, ascending.
    std::set<std::string> m_timeSourceNodes;
    bool m_settingsBlockStarted = false;
    // The parameter, interface, IPv4 and MTU parts of the Unit rows, by the part's own node id, in sheet order.
    std::map<std::string, std::list<_mapColumnPCell>, std::less<>> m_nodeInterfaceRows;
    std::string m_substationName;
    std::int32_t m_substationNumber = -1;
    // The node that carries the e-mail notification component; null until chosen.
    qorController* m_compNode = nullptr;

private:
    // The node rows of the controllers the model made from rows, kept for the controllers' lives.
    std::deque<_mapColumnPCell> m_nodeRows;
    // Settles the operator-station role between the station node and a new station-kind node.
    void settleStationRole(qorController* node);
};

// ---- rows and addresses of the network ----
// A dotted IPv4 address: four parts of decimal digits, none above `maximum` (254 for addresses and gateways, 255
// for masks), the first not 0, nothing after the fourth.
bool isValidIpAddress(std::string_view text, std::uint32_t maximum);
// The address of the "VLAN+100" scheme: the last octet plus 100, modulo 256, where 0 and 255 become 1. The
// address is replaced by the result, which is also returned; a last octet above 154 is reported against the row,
// with the row's own "#general_ip".
std::string shiftIpForVlan(std::string& address, const _mapColumnPCell& row);

} // namespace pellimor
