// The working state of one server model build and the phases that fill its document: logical nodes and their
// data objects, switching devices, report and GOOSE control blocks, data sets. The phases write derived cells
// ("$IED_LDevice", "$IED_LNode", "$IED_DO", "$Report_LDev", "$GOOSE_LDev", "$GOOSE_UNIQUE_DS") into the rows they
// work on; later phases read them back.
#pragma once

#include "kernel/mapColumnPCell.h"
#include "model/qorConfiguration.h"
#include "xml/ServerConfigXml.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace pellimor {

class qorController;

// The signals of one group, in the order they were added.
using _listPSignalData = std::list<stSignalData>;
// Group name (logical node or control block) -> its signals, in ordinal name order.
using _mapStrListPSignalData = std::map<std::string, _listPSignalData, std::less<>>;

using LDevicePtr = std::shared_ptr<IXMLServerConfig_LDevice>;

// The control model of every controllable object the server offers: select before operate, enhanced security.
inline constexpr std::uint32_t kCtlModelSboEnhanced = 4;

// A signal's equipment (connection) number, as wide as the unsigned 32-bit ids the documents hold.
using EquipmentNumber = std::int64_t;

struct ServerModelBuild {
    ServerModelBuild(qorController& owner, qorConfiguration& model) : controller(owner), configuration(model) {}

    qorController& controller;
    qorConfiguration& configuration;
    // Equipment number -> logical node name -> signals.
    std::map<EquipmentNumber, _mapStrListPSignalData> nodeGroups;
    // Equipment number -> control block name -> signals.
    std::map<EquipmentNumber, _mapStrListPSignalData> blockGroups;
    // Control block name -> the equipment numbers of the signals that name it (the LLN0 signal does not count).
    std::map<std::string, std::set<EquipmentNumber>, std::less<>> blockEquipment;
    std::map<EquipmentNumber, LDevicePtr> devicesByEquipment;
    std::map<std::string, LDevicePtr, std::less<>> devicesByName;
    // Object reference -> the number of the row that described it first.
    std::map<std::string, int, std::less<>> firstRows;
    // The Server61850 rows, copies of this build's own.
    std::map<std::string, _mapColumnPCell, std::less<>> controlBlocks;
    std::shared_ptr<IXMLServerConfig> root;
    LDevicePtr rootDevice;
    // The root's name, which prefixes every logical device reference and report identifier.
    std::string serverName;
};

// ---- numbers and names ----

// A signal's equipment number: its "#equipment_id" truncated toward zero (0 for an absent cell; the number error
// for other text). The signal registry has taken from the row every id the documents' unsigned 32-bit field cannot
// hold, so the number is never cut.
EquipmentNumber equipmentNumber(const _mapColumnPCell& row);
// Letters and digits of the Latin alphabet and "_", starting with a letter: a name IEC 61850 clients can browse.
bool isValidObjectName(std::string_view name);
// Records the illegal-name row error for a name that is not empty and not valid; true when it is valid.
bool checkObjectName(std::string_view name, const _mapColumnPCell& row);

// ---- logical nodes and data objects ----

// Prefix + type (or the override) + instance ("1" when empty); written as "$IED_LNode" when not empty. A prefix
// or an instance without a type is a row error and gives an empty name.
std::string makeLogicalNodeName(_mapColumnPCell& row, std::string_view typeOverride);
std::string makeDataObjectName(_mapColumnPCell& row, bool doublePoint, bool manual, bool commanded);
// "<signal name>.  [<global number>]", transliterated.
std::string makeSignalDescription(const _mapColumnPCell& row);
int signalBaseNumber(const _mapColumnPCell& row, int offset);
// The source global number: the "src_" cell of "#signal_globalnum" as a number.
int sourceGlobalNumber(const _mapColumnPCell& row);
bool isDoublePointFlag(const _mapColumnPCell& row);
std::string makeObjectPath(const _mapColumnPCell& row, bool withConstraint, std::string_view separator);
std::string makeObjectReference(const _mapColumnPCell& row);
// Remembers the row's object reference, or records that an earlier row described it; `shown` names the element.
void checkObjectReference(ServerModelBuild& build, const _mapColumnPCell& row, const std::string& shown);

// An ordinary logical node with one data object per signal ("LLN0": the single BO "LEDRs").
void buildLogicalNode(ServerModelBuild& build, IXMLServerConfig_LDevice& device, const std::string& name,
                      const _listPSignalData& signals);
// The interlocking, switch controller and switching device nodes of an "XSWI" or "XCBR" group's first signal.
void buildSwitchingDevice(ServerModelBuild& build, IXMLServerConfig_LDevice& device, const std::string& name,
                          const _listPSignalData& signals);

// ---- control blocks and data sets ----

// The cell's integer (or the default for an absent cell or one that is no number) when it lies in minimum ...
// maximum; otherwise the out-of-range row error, naming the attribute, and the default. The range is checked on the
// cell's own number, so a value past it is never held at an end of a narrower type and taken. Where the range is
// the whole unsigned 32-bit field, a value past it is no number for the field (the number error) and the default.
std::uint32_t rangedCell(const _mapColumnPCell& row, std::string_view tag, int fallback, std::int64_t minimum,
                         std::int64_t maximum, std::string_view attribute);

// The walk over the control blocks that creates the report and GOOSE control blocks.
void buildControlBlocks(ServerModelBuild& build);
// The GOOSE control block of a block row in its holding logical device.
void buildGooseControlBlock(ServerModelBuild& build, _mapColumnPCell& blockRow, IXMLServerConfig_LDevice& holder);
void buildDataSets(ServerModelBuild& build);

} // namespace pellimor
