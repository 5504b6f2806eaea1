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
#include "model/NorikAlarms.h"
#include "model/stDictData.h"

#include "xml/DictsXml.h"
#include "xml/ModelXml.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TXMLItemOutlet;

namespace pellimor {

class qorController;
class qorDevice;
class qorInterface;
struct stSMTPData;
struct TaskTable;
struct stCommandData;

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

// A node the redundancy component of a partner pings: its node id (empty for a hub), its address, a spare text.
struct stPingData {
    stPingData() = default;
    explicit stPingData(std::string address) : ipAddress(std::move(address)) {}
    stPingData(std::string node, std::string address) : nodeId(std::move(node)), ipAddress(std::move(address)) {}

    std::string nodeId;
    std::string ipAddress;
    std::string spare;
};

// An equipment signal as the substation's model document lists it ("Equip"): its number, the network address of its
// node when the model knows the node, its full name. Kept this small until the document is written.
struct stModelEquipment {
    std::uint32_t number;
    std::optional<std::uint32_t> node;
    std::string name;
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
    // An empty path takes the template folder in the private temporary folder. False means the run is to stop: the
    // folder cannot be had (the reason is logged).
    bool setTemplatePath(const std::string& path);
    void setWorkbookPath(const std::string& workbookFile);
    void setModelPath(const std::string& path);
    void setWorkstationProjectPath(const std::string& path);
    void setNorikPath(const std::string& path);

    // ---- controllers ----
    // The controller of that node id (exact comparison), or null.
    qorController* getControllerById(std::string_view nodeId) const;
    qorController* getControllerByAddress(int address) const;
    // The controller a row names in the cell under `tag`, or null after the row's error (no node id, or an unknown
    // one).
    qorController* getRowController(const _mapColumnPCell& row, std::string_view tag) const;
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
    // True when no Unit-sheet interface row of type PRP or HSR names the node (exact comparison).
    bool lacksPrpInterface(std::string_view nodeId) const;
    // One entry per local node, by network address (equal addresses in insertion order); empty texts for a node
    // without a ping target. Redundant controllers read it in their post-processing.
    std::multimap<int, stPingData> m_pingTargetsByAddress;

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
    // network prefix, up to and including the last '.' ("192.168.10."). A subnet the check refused (or one without
    // an address) keeps none of its four cells: no address is built from it.
    _mapColumnPCell m_subnetRow;
    // A node's address in the subnet whose prefix the tag holds ("#general_ip" or "#reserve_ip"): the prefix and the
    // number in plain digits; empty when the subnet was refused or has no address.
    std::string subnetAddress(std::string_view prefixTag, std::int64_t number) const;
    // IP address, as written -> the network that registered it first.
    std::map<std::string, std::string, std::less<>> m_usedIpAddresses;

    // ---- the Description sheet ----
    void addSetting(const _mapColumnPCell& row, bool checkOnly);

    // ---- the configuration document ----
    // Builds out.xml and, unless `checkOnly`, saves it to the path (owner-only: it may hold a password).
    void saveConfigurationXml(const std::string& path, const std::atomic<std::uint8_t>* breakByte, bool checkOnly);

    // ---- handlers of the other sheets: routes, feeders, alarms, oscillograms, dictionaries, e-mail ----
    void addNodeInterfaces();
    void addConfigRoute(const _mapColumnPCell& row);
    void addConnection(const _mapColumnPCell& row);
    void addAlarm(const _mapColumnPCell& row);
    void addOscillogramSignal(const _mapColumnPCell& row);
    void addDictionary(const _mapColumnPCell& row);
    void addEmailSettings(const _mapColumnPCell& row);
    // After the EmailNotify sheet: completes the e-mail notification settings (completeEmailSettings).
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
    // A check, which writes no dictionaries, keeps none.
    void addDictionaryObject(std::uint32_t number, const std::string& dictionaryName, std::int32_t sourceNumber,
                             bool defer, const std::string& alarmClass);
    // An object to write; its list takes its place in the document with the first.
    void keepDictionaryObject(stDictionaryObject object);
    // The unit of an analog input ("AParam"); nothing for other rows, an empty unit or a check.
    void addAnalogUnitEntry(const _mapColumnPCell& row);
    // Records that a generalized signal uses a source signal.
    void addGeneralizedSignalUse(std::int32_t sourceNumber, std::int32_t generalizedNumber);
    // After the last sheet: post-processes every controller, completes the dictionaries document and closes every
    // controller's base-client catalogue.
    void buildSystemSignals();
    // After the last sheet: the kept-back objects whose source signal is registered, and a "Dict" for every
    // combination of a user dictionary with a standard one (none in a check).
    void exportDeferredObjects();
    void exportUserDictionaries();
    // The objects and analog units kept so far as the items of their lists, each handed to the outlet once complete;
    // they are then forgotten.
    void writeDictionaryObjects(const TXMLItemOutlet& outlet);
    // Completes the dictionaries document with the project-wide data (prefix, mode, feeders, the signal objects),
    // each item handed to the outlet once complete.
    void exportNorikObjects(const TXMLItemOutlet& outlet);
    // Completes the document and writes it to the path item by item, each let go once written, then stages a copy
    // of it for the model folder among the run's output files, which keep what stops either from being written.
    void saveDictionariesXml(const std::string& path);
    // The user dictionaries of the Dicts sheet by id.
    std::map<std::int32_t, stDictData> m_userDictionaries;
    std::list<stHandleData> m_deferredObjects;
    // The objects and units not yet written, in the order they came. Each list takes its place in the document
    // with its first item, so whichever came first is listed first.
    std::vector<stDictionaryObject> m_dictionaryObjects;
    std::vector<stAnalogUnit> m_analogUnits;
    bool m_analogUnitsFirst = false;
    // Their texts (dictionary names, alarm classes, units), each held once; the records point into it.
    const std::string* dictionaryText(std::string_view text);
    std::set<std::string, std::less<>> m_dictionaryTexts;
    // Source signal number -> the generalized signals that use it.
    std::map<std::int32_t, std::set<std::int32_t>> m_generalizedUses;

    // ---- the signal registry ----
    // The Signals sheet's row handler: checks what only the whole model can check, registers the signal's global
    // number and hands the row to its node; the node completes the row in place.
    void addSignal(_mapColumnPCell& row);
    // The signal registered under the global number, or a shared empty record.
    const stSignalData& getSignalData(int globalNumber) const;
    // One controller's registered signals in global number order; the lists of all controllers come from one walk
    // over the registry, made when the first is asked for after a change.
    using SignalEntry = std::map<int, stSignalData>::value_type;
    const std::vector<const SignalEntry*>& controllerSignals(const qorController& controller) const;
    // Registers the module input channel a signal row reads and reports a channel another signal reads already;
    // `derived` marks the second channel of a double-point signal that the node built itself.
    void checkChannelUse(const _mapColumnPCell& row, bool derived);
    void appendSystemSignalRow(const _mapColumnPCell& row);
    // The retranslation records a signal row asks for; accepts its row until the retranslation work lands.
    void addSignalRetranslation(qorController& controller, _mapColumnPCell& row);

    // ---- archive nodes and archive space (qorConfigurationArchive.cpp) ----
    // After the Unit sheet: marks the nodes that carry the link to the upper level and gives every local node its
    // archive node and that node's shared free-space counter; problems are row errors of the node rows.
    void checkArchiveNodes();
    // The controller whose row carries "$AdjToLinkContr"; null when none was chosen.
    qorController* m_linkAdjacentController = nullptr;
    // ---- retranslation to upper levels (configurator/retranslation) ----
    // Binds the telecontrol block or capture discrete of a direction (the lower-case id of the purpose) to its
    // controller; false after a complaint (the caller then makes no block discrete).
    bool addRetranslationBlockSignal(qorController& controller, const _mapColumnPCell& row,
                                     const std::string& directionId);
    // Builds the direction a retranslation device row names on its controller: the client entry, the slave tables,
    // the catalogue entries, the direction rows, the capture line and the diagnostics link.
    void buildRetranslation(qorController* controller, _mapColumnPCell& deviceRow);
    // Writes one list of the direction under build into `table` (nothing for a table without names).
    void buildRetranslation(std::list<_mapColumnPCell>& rows, const TaskTable& table, const std::string& listType,
                            bool telecontrol);
    // The completion discrete of a retranslated command, published to the controller under build.
    void addCompletionSignalToCatalog(const _mapColumnPCell& commandRow, qorController& controller,
                                      const stCommandData& descriptor, _mapColumnPCell& catalogueRow);
    // The deferred retranslation errors of every direction, as row errors, for the line kinds it reaches.
    void reportRetranslationErrors();
    // Direction id (lower case) -> common address -> the direction rows the diagnostics links build on.
    std::map<std::string, std::map<int, std::list<_mapColumnPCell>>, std::less<>> m_retranslationRowsByCa;
    // The entry the build in progress records direction rows in: set only by a direction's first build.
    std::map<int, std::list<_mapColumnPCell>>* m_currentRetranslationRows = nullptr;
    qorController* m_retranslationController = nullptr;
    _mapColumnPCell* m_retranslationDeviceRow = nullptr;
    // Common address -> number of its extra IEC table set, for the build in progress.
    std::map<int, int> m_retranslationAsduNumbers;
    // The controller that holds the block and capture discretes of every direction; null while there is none.
    qorController* m_tuBlockController = nullptr;

    // ---- archiving and e-mail reports of signals ----
    // Enters a local controller that does not take its time over a line into m_archivingControllers.
    void addArchivingController(qorController* controller);
    // Charges an archived analog with a period against the free space of its archive node (records a day over 31
    // days for one-second records, 730 days for others, 6 bytes each); below 900 MB every signal is reported.
    void obtainArcRecordSize(const _mapColumnPCell& row);
    // Registers a signal row that asks for e-mail reports; accepts its row until the e-mail report work lands.
    void addEmailReportSignal(qorController& controller, _mapColumnPCell& row);
    // The substation name, a blank and the dispatcher number; the name alone while the number is unset (-1).
    std::string getSubstationTitle() const;

    // ---- e-mail notification (the EmailNotify sheet) ----
    // Turns the collected parameters into the e-mail component's tables on the node that runs it (m_compNode).
    void completeEmailSettings();
    // Checks one mail server's settings and, when sound, writes its rows, link signal and device on the node.
    void appendSmtpServer(qorController* node, const stSMTPData& slot);
    // One cell per parameter code given (a copy of its value) and, for every code that appeared, "src_" + code
    // holding the number of the row that named it last.
    _mapColumnPCell m_emailSettingsRow;
    // The rows that name a recipient, in sheet order.
    std::list<_mapColumnPCell> m_extraEmailRows;
    // Per node, the signal rows to report by e-mail, in the order of arrival (the node's own rows; not owned).
    std::map<qorController*, std::list<const _mapColumnPCell*>> m_emailReportSignals;

    // ---- the module-configuration document (model.xml, model_<node id>.xml) ----
    // Completes and saves the document into the model folder: the whole substation without a node, else that node
    // with the signals it owns or whose numbers the set names. Each unit's device, unit, feeder, signal, dictionary
    // and equipment signal is written to the file once complete and let go, so the document is never whole in
    // memory. The file is staged among the run's output files (kernel/ModelState.h), which keep what stops it from
    // being written. Nothing in a check or a generate run.
    void processModelXmlFile(IXMLSSNorik& document, qorController* node = nullptr,
                             const std::set<int>* furtherSignals = nullptr);
    // Lists an equipment signal in the substation's model document (nothing in a check, which writes none); the
    // list is written with the document, each item handed to the outlet once complete, and then forgotten.
    void addModelEquipment(stModelEquipment equipment);
    void writeModelEquipments(IXMLSSNorik& document, const TXMLItemOutlet& outlet);
    std::vector<stModelEquipment> m_modelEquipments;
    // The archive database folder of the runtime model registered for the folder, or an empty text. One look-up runs
    // at a time: another thread's call waits for it; a call the same thread makes meanwhile answers empty at once.
    static std::string findModelArchive(const std::string& modelFolder);
    // How long the look-up pauses after reporting models with different archives on one folder.
    static std::chrono::milliseconds s_duplicateArchivePause;

    // The accepted Equipments rows in sheet order (the Equipments row handler fills it); both documents list them.
    std::list<_mapColumnPCell> m_connectionRows;

    // ---- system and diagnostic signals (qorConfigurationSystemSignals, signals/qorConfigurationLinkDiagnostics,
    // qorConfigurationSwitchDiagnostics, lines/qorConfigurationKvrDiagnostics, qorConfigurationNodeInterfaces) ----
    // What a watching node needs to supervise a controller: a route, a device record, the link signals, and (through
    // addControllerStateSignals) the controller's status and operator-command signals.
    void addControllerLinkDiagnostics(qorController& watcher, qorController& controller);
    void addControllerStateSignals(qorController& watcher, qorController& controller);
    // The ping, SNMP, device and port records and signals of every network switch, on the switch diagnostics node.
    void buildSwitchDiagnostics();
    // The generated KVR node that mirrors a retranslation device of an IEC slave line or of the base bus.
    void buildIecDiagnosticsLink(const std::string& directionId, const _mapColumnPCell& deviceRow,
                                 qorController* controller);
    void buildBusDiagnosticsLink(const std::string& directionId, const _mapColumnPCell& deviceRow,
                                 qorController* controller);
    // Enters a controller whose devices deliver files over FTP (once; nothing for null).
    void addDeviceController(qorController* controller);
    // The controllers of `current` whose address `snapshot` does not hold: the nodes made since it was taken.
    static std::map<int, qorController*> getNewControllers(const std::map<int, qorController*>& snapshot,
                                                           const std::map<int, qorController*>& current);
    // The node rows of generated KVR nodes; only appended, so the nodes' pointers to them stay valid.
    std::list<_mapColumnPCell> m_generatedRows;
    // The network address of the next generated KVR node.
    int m_nextGeneratedAddress = 15000;
    // Controllers whose devices deliver files over FTP, in the order they came.
    std::vector<qorController*> m_deviceControllers;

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
    // The same signals by controller, made by controllerSignals. addSignal marks them out of date; a registry
    // written directly (as the unit tests do) is noticed by its size.
    mutable std::map<const qorController*, std::vector<const SignalEntry*>> m_signalsByController;
    mutable bool m_signalsByControllerFilled = false;
    mutable std::size_t m_signalsByControllerSize = 0;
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

    // ---- connections, alarms, oscillogram signals and subnet routes (their sheets' handlers above) ----
    // Connection rows by dispatcher name (in a МЭС project prefixed by the substation part and a backslash).
    std::map<std::string, _mapColumnPCell, std::less<>> m_connectionsByName;
    // The described alarms and the nodes of every alarm class.
    NorikAlarms m_alarms;
    // After the last sheet: the alarm classes become signals of their nodes and of the operator station.
    void addAlarmSignals();

private:
    // The node rows of the controllers the model made from rows, kept for the controllers' lives.
    std::deque<_mapColumnPCell> m_nodeRows;
    // Settles the operator-station role between the station node and a new station-kind node.
    void settleStationRole(qorController* node);
};

// A new row with only the row number and sheet of the template and the three cells "#signal_type", "#signal_name"
// and "#signal_globalnum" (a 32-bit integer).
_mapColumnPCell makeSignalRow(const std::string& signalType, std::int32_t number, const std::string& name,
                              const _mapColumnPCell& templateRow);

// True when the text reads as a dotted address: of its first four dot-separated parts, none is a non-empty text
// that is not an integer (empty parts and parts after the fourth pass). Tells an IP address from a host name.
bool looksLikeIpAddress(std::string text);

// ---- rows and addresses of the network ----
// A dotted IPv4 address: four parts of decimal digits, none above `maximum` (254 for addresses and gateways, 255
// for masks), the first not 0, nothing after the fourth.
bool isValidIpAddress(std::string_view text, std::uint32_t maximum);
// The network address of a dotted address under a mask (the parts ANDed), as dotted text; empty when either is not
// a valid dotted address (addresses up to 254 a part, masks up to 255); "Err" when a part cannot be read.
std::string applySubnetMask(std::string_view address, std::string_view mask);
// The address of the "VLAN+100" scheme: the last octet plus 100, modulo 256, where 0 and 255 become 1. The
// address is replaced by the result, which is also returned; a last octet above 154 is reported against the row,
// with the row's own "#general_ip".
std::string shiftIpForVlan(std::string& address, const _mapColumnPCell& row);

// The Ethernet redundancy code of the settings word: 7 with PRP, else 0 with a simple switch, else 1.
int getEthernetRedundancyCode();

} // namespace pellimor
