// Logical nodes and their data objects, and the naming rules the whole server model uses: logical node and data
// object names, descriptions, object references and the check that no reference is described twice.
#include "iec61850/Messages.h"
#include "iec61850/ServerModelBuild.h"

#include "controller/ControllerHelpers.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cstdint>

namespace pellimor {

namespace {

std::string trimmedText(const _mapColumnPCell& row, std::string_view tag)
{
    return platform::text::trim(row.getText(tag));
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A double-point signal's data object carries the double-point classes only when its name says nothing else.
bool namesDoublePointControl(const std::string& objectName)
{
    return objectName.empty() || objectName.find("DPCSO") != std::string::npos;
}

// True when the data object's name is one a client can browse; a name from the row's own cells that is not is
// reported (a missing object name was reported already), and the data object is left out.
bool isBrowsableDataObject(const _mapColumnPCell& row, const std::string& name)
{
    if (isValidObjectName(name))
        return true;
    if (!trimmedText(row, "#61850_obj_name").empty() || trimmedText(row, "#61850_lnode_type") == "GGIO")
        checkObjectName(name, row);
    return false;
}

} // namespace

EquipmentNumber equipmentNumber(const _mapColumnPCell& row)
{
    return platform::text::wholeInRange(row.getNumber("#equipment_id"), 0, UINT32_MAX).value_or(0);
}

bool isValidObjectName(std::string_view name)
{
    if (name.empty() || !isAsciiLetter(name.front()))
        return false;
    for (const char c : name) {
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

bool checkObjectName(std::string_view name, const _mapColumnPCell& row)
{
    if (isValidObjectName(name))
        return true;
    addRowError(msg::ERROR_61850_ILLEGAL_NAME_P1, {name}, row);
    return false;
}

std::string makeLogicalNodeName(_mapColumnPCell& row, std::string_view typeOverride)
{
    const std::string prefix = trimmedText(row, "#61850_lnode_pref");
    const std::string type = trimmedText(row, "#61850_lnode_type");
    std::string instance = trimmedText(row, "#61850_lnode_inst");
    // An instance alone names no node either, and is as much a missing type as a prefix alone.
    if (prefix.empty() && type.empty() && typeOverride.empty() && instance.empty())
        return {};
    if (type.empty() && typeOverride.empty()) {
        addRowError(msg::ERROR_61850_NO_NODE_TYPE, row);
        return {};
    }
    if (instance.empty())
        instance = "1";
    std::string name = prefix + (typeOverride.empty() ? type : std::string(typeOverride)) + instance;
    row.setValue(special::IED_LNode->name, name);
    return name;
}

std::string makeDataObjectName(_mapColumnPCell& row, bool doublePoint, bool manual, bool commanded)
{
    const std::string type = trimmedText(row, "#61850_lnode_type");
    std::string objectName = trimmedText(row, "#61850_obj_name");
    std::string instance = trimmedText(row, "#61850_obj_inst");
    if (instance == "-")
        instance.clear();
    if (type == "GGIO") {
        if (objectName.empty()) {
            if (getSignalClass(row, false) == sigclass::kAnalog)
                objectName = "AnIn";
            else if (commanded || manual)
                objectName = doublePoint ? "DPCSO" : "SPCSO";
            else if (doublePoint)
                objectName = "DPCSO";
            else if (row.contains("#sound"))
                objectName = "Alm";
            else
                objectName = "Ind";
        }
        return objectName + instance;
    }
    // Every other class names its objects in the row: a missing name is reported (a nameless data object cannot
    // be browsed), and a measured value of MMXU takes no instance.
    if (objectName.empty())
        addRowError(msg::ERROR_61850_NO_OBJECT_NAME_P1, {type}, row);
    return type == "MMXU" ? objectName : objectName + instance;
}

int sourceGlobalNumber(const _mapColumnPCell& row)
{
    return row.getInteger("src_#signal_globalnum");
}

std::string makeSignalDescription(const _mapColumnPCell& row)
{
    return transliterate(row.getText("#signal_name") + ".  [" + std::to_string(sourceGlobalNumber(row)) + "]");
}

int signalBaseNumber(const _mapColumnPCell& row, int offset)
{
    return row.getInteger("#signalglobalnum_base") + offset;
}

bool isDoublePointFlag(const _mapColumnPCell& row)
{
    const std::string values = row.getText(special::Discret_01_Values->name);
    return isDoublePointSignal(row) || row.contains(special::SignalFlag_ReRetrDP->name) || values == "1/2" ||
           values == "2/1";
}

std::string makeObjectPath(const _mapColumnPCell& row, bool withConstraint, std::string_view separator)
{
    std::string path = row.getText(special::IED_LNode->name);
    path += separator;
    if (withConstraint) {
        path += getSignalClass(row, false) == sigclass::kAnalog ? "MX" : "ST";
        path += separator;
    }
    return path + row.getText(special::IED_DO->name);
}

std::string makeObjectReference(const _mapColumnPCell& row)
{
    return row.getText(special::IED_LDevice->name) + "/" + makeObjectPath(row, true, "$");
}

void checkObjectReference(ServerModelBuild& build, const _mapColumnPCell& row, const std::string& shown)
{
    const auto [first, added] = build.firstRows.try_emplace(makeObjectReference(row), row.m_nRow);
    if (!added)
        addRowError(msg::ERROR_61850_ELEMENT_ALREADY_DESCRIBED_P2, {shown, first->second}, row);
}

void buildLogicalNode(ServerModelBuild& build, IXMLServerConfig_LDevice& device, const std::string& name,
                      const _listPSignalData& signals)
{
    const auto node = device.get_LNode()->add();
    node->set_name(name);
    const _mapColumnPCell& firstRow = *signals.front().row;
    if (name != "LLN0")
        node->set_type(firstRow.getText("#61850_lnode_type"));
    const bool measuredUnit = trimmedText(firstRow, "#61850_lnode_type") == "MMXU";

    for (const stSignalData& signal : signals) {
        _mapColumnPCell& row = *signal.row;
        const auto glb = static_cast<std::uint32_t>(sourceGlobalNumber(row));
        row.setValue(special::IED_LDevice->name, build.serverName + device.get_name());

        if (name == "LLN0") {
            // The node's one data object resets the LEDs; only the first signal of the group makes it.
            const auto leds = node->get_BO()->add();
            leds->set_name("LEDRs");
            leds->set_glb(glb);
            leds->set_cmdD(static_cast<std::uint32_t>(signalBaseNumber(row, 0)));
            leds->set_cdc("SPC");
            leds->set_extras("NORIK_1");
            leds->set_desc(makeSignalDescription(row));
            return;
        }

        const bool doublePoint = isDoublePointFlag(row);
        const int signalClass = getSignalClass(row, false);
        const bool manual = row.getText(special::Signal_IsHandleSignal->name) == "true";
        const bool commanded = row.getText(special::Signal_HaveCommand->name) == "true" ||
                               row.contains(special::Signal_IsHandleSignal->name);

        // A signal of another class gets no element; one whose data object has no browsable name neither.
        if (signalClass != sigclass::kDiscrete && signalClass != sigclass::kAnalog) {
            checkObjectReference(build, row, makeObjectPath(row, false, "."));
            continue;
        }
        const std::string doName = makeDataObjectName(row, doublePoint, manual, commanded);
        if (!isBrowsableDataObject(row, doName))
            continue;
        if (signalClass == sigclass::kDiscrete) {
            const std::string objectName = trimmedText(row, "#61850_obj_name");
            const bool controllable =
                commanded && (objectName.empty() || objectName.find("SPCSO") != std::string::npos ||
                              objectName.find("DPCSO") != std::string::npos);
            const auto object = node->get_BI()->add();
            object->set_name(doName);
            object->set_glb(glb);
            object->set_desc(makeSignalDescription(row));
            const bool doubleClass = doublePoint && namesDoublePointControl(objectName);
            if (controllable) {
                object->set_cdc(doubleClass ? "DPC" : "SPC");
                object->set_ctlModel(kCtlModelSboEnhanced);
            } else if (doubleClass) {
                object->set_cdc("DPS");
            }
            row.setValue(special::IED_DO->name, doName);
        } else {
            const auto object = node->get_AI()->add();
            object->set_name(doName);
            row.setValue(special::IED_DO->name, doName);
            if (measuredUnit && row.contains("#61850_obj_attr")) {
                const std::string attribute = row.getText("#61850_obj_attr");
                object->set_attr(attribute);
                row.setValue(special::IED_DO->name, doName + "$" + attribute);
            }
            object->set_glb(glb);
            object->set_desc(makeSignalDescription(row));
        }
        checkObjectReference(build, row, makeObjectPath(row, false, "."));
    }
}

} // namespace pellimor
