/*
 * Sets up a network node from its workbook row and answers questions about its kind, type and
 * signals. The constructor works on the row in place: it stores the pointer that controllerOfRow
 * reads back, renames second-generation types, checks the RS485 reserve port and files the first
 * table rows. Later steps read what earlier ones wrote, so their order matters. The type exists in
 * two cells, the source spelling and "#controller_type"; getControllerKind judges by the latter,
 * isKvrServer and isArchiveController by the former.
 */
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "catalogue/Globals.h"
#include "controller/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "kernel/Version.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <cstdint>

namespace pellimor {

namespace {

// The source form of the controller type: the text as the workbook wrote it.
const std::string& sourceTypeTag()
{
    // Built once and kept for the whole run, so the string_view that getControllerTypeText makes
    // of it never dangles.
    static const std::string tag = makeSourceName("#controller_type");
    return tag;
}

int networkAddress(const _mapColumnPCell& nodeRow)
{
    return nodeRow.getInteger("#net_address");
}

} // namespace

qorController::qorController(qorConfiguration* owner, _mapColumnPCell* nodeRow, int origin)
    : m_origin(origin), m_configuration(owner), m_nodeRow(nodeRow)
{
    _mapColumnPCell& row = *m_nodeRow;
    // Code that holds only the row finds its controller through this cell.
    row.setValue(special::ClassPtr->name, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(this)));
    m_lastChangeAnalogRow.setValue(special::signal_ArcID->name, 1);
    row.setValue(special::EthName->name, getNetInterfaceName());
    row.setValue(special::EthROOT->name, getNetInterfaceName());

    // Second-generation nodes count as their first-generation kind from here on, marked by their hardware name.
    const std::string type = getControllerType(*this, true);
    // The type was read before this rewrite and is upper-cased, hence the capitals. A source cell
    // of "RV9" reads "RV7" afterwards, while "#controller_type" stays untouched.
    if (type == "RV9" || type == "ЗНЕВ_10" || type == "КЛН_ВС_10") {
        row.setValue(special::ExtraHdw->name, Globals::hardwareName(4));
        const char* firstGeneration = type == "RV9" ? "RV7" : type == "ЗНЕВ_10" ? "ЗНЕВ" : "КЛН_ВС";
        row.setValue(sourceTypeTag(), std::string(firstGeneration));
    }

    if (row.count("#node_reserve_rs485") && isLocalControllerNode()) {
        if (!row.count("#node_reserv")) {
            addRowError(msg::ERROR_RS485_RESERVE_NEEDS_RESERV, row);
        } else {
            m_rs485ReservePort = row.getText("#node_reserve_rs485");
            // The comparison is exact, so a lower-case "b" is refused too.
            if (m_rs485ReservePort != "B" && m_rs485ReservePort != "C" && m_rs485ReservePort != "D") {
                addRowError(msg::ERROR_ILLEGAL_RESERV_PORT_P1, {m_rs485ReservePort}, row);
                // Cleared only after the message has quoted it; an empty port then stands for no
                // RS485 reserve.
                m_rs485ReservePort.clear();
            }
        }
    }

    // Passing false leaves the hardware mark out, so kind is 1 or 2 here and never 4.
    const int kind = getControllerKind(*this, false);
    if (kind == 1 || isKvrServer()) {
        // Files two rows in this order, 21 and then 19, each with the value 1 and each built from
        // its own empty copy.
        for (const int parameter : {21, 19}) {
            _mapColumnPCell addParm = row.emptyCopy();
            addParm.setValue(special::BufferValue1->name, parameter);
            addParm.setValue(special::BufferValue2->name, 1);
            appendTableRecord(tables::System_AddParm, addParm, 1, 0);
        }
    }
    // Nodes of kind 2 get no version row.
    if (kind != 2) {
        _mapColumnPCell version;
        version.setValue(special::BufferValue1->name, 3);
        version.setValue(special::BufferValue2->name, getVersionText());
        appendTableRecord(tables::NORIK_Config, version, 1, 0);
    }
}

contrKLNVS::contrKLNVS(qorConfiguration* owner, _mapColumnPCell* nodeRow, int origin)
    : qorController(owner, nodeRow, origin)
{
}

// Only a contrKLNVS can hold the operator-station role; every other node answers no and has no flag to clear.
bool qorController::isStub() const
{
    return false;
}
void qorController::clearStub() {}

// ---- signals ----

void qorController::registerSignal(const _mapColumnPCell& row)
{
    const std::string type = row.getText("#signal_type");
    // Keeps 50 numbers of headroom above the highest one seen: signal 120 gives 170, and a later
    // signal 80 gives 130, which leaves the limit at 170. Types other than "BI" and "AI" are not
    // registered.
    const auto limit = [&row] { return static_cast<int>(row.getNumber("#signal_globalnum") + 50); };
    if (type == "BI") {
        m_registeredDiscrets.push_back(row);
        m_discretCountLimit = std::max(m_discretCountLimit, limit());
    } else if (type == "AI") {
        m_registeredAnalogs.push_back(row);
        m_analogCountLimit = std::max(m_analogCountLimit, limit());
    }
}

// ---- kind and identity ----

bool qorController::isLocalNode() const
{
    // Address 90 still counts as local, 91 does not; nodes that did not come from the workbook are
    // never local.
    return m_origin == kOriginWorkbook && networkAddress(*m_nodeRow) <= 90;
}

bool qorController::isLocalControllerNode() const
{
    return isLocalNode() && getControllerKind(*this, false) == 1;
}

bool qorController::isLocalKvrNode() const
{
    return isLocalNode() && getControllerKind(*this, false) == 2;
}

bool qorController::isKvrServer() const
{
    // The constructor does not rename this type, so the answer is the same before and after its
    // rewrite.
    return getControllerTypeText(*m_nodeRow, true) == "KVR_СЕРВЕР";
}

std::string qorController::getGeneralIp() const
{
    return m_nodeRow->getText("#general_ip");
}

int qorController::getGeneralVlan() const
{
    return m_nodeRow->getInt32("#general_vlan");
}

std::string qorController::getNetInterfaceName() const
{
    return getMainInterfaceName();
}

// ---- free functions ----

std::string getNodeIdText(const qorController& controller)
{
    return controller.nodeRow().getText("#node_id");
}

int getControllerKind(const qorController& controller, bool withExtraHardware)
{
    const _mapColumnPCell& row = controller.nodeRow();
    // Tested first, so a node marked "RV9" gives 4 whatever its type cell says, but only when the
    // caller asks for extra hardware.
    if (withExtraHardware && row.count(special::ExtraHdw->name) && row.getText(special::ExtraHdw->name) == "RV9")
        return 4;
    // Any text other than an exact "KVR" counts as kind 1.
    return row.getText("#controller_type") == "KVR" ? 2 : 1;
}

std::string getControllerTypeText(const _mapColumnPCell& nodeRow, bool fromSource)
{
    return platform::text::toUpper(
        nodeRow.getText(fromSource ? std::string_view(sourceTypeTag()) : "#controller_type"));
}

std::string getControllerType(const qorController& controller, bool fromSource)
{
    return getControllerTypeText(controller.nodeRow(), fromSource);
}

bool isArchiveController(const _mapColumnPCell& nodeRow)
{
    const std::string type = getControllerTypeText(nodeRow, true);
    // Both "ЗНЕВ" and "ЗНЕВ_10" are listed, so the answer does not depend on whether the
    // constructor has already renamed the type.
    return type == "ЗНЕВ" || type == "ЗНЕВ_10" || type == "KVR_СЕРВЕР";
}

std::string getSignalFullName(const _mapColumnPCell& row, bool option)
{
    std::string name = row.getText(option ? makeSourceName("#signal_name") : std::string("#signal_name"));
    // Each prefix goes in front of what is there, so the last one ends up outermost: name "N",
    // module "M" and display name "D" give "D\M\N". Empty prefixes add no backslash.
    for (const char* prefix : {"#module_short_name", "#signal_disp_name"}) {
        if (const std::string text = row.getText(prefix); !text.empty())
            name = text + "\\" + name;
    }
    // With this setting on, a non-empty "#subst" goes in front of everything else, as in
    // "S\D\M\N".
    if (settingsWord & kSettingMesProject) {
        if (const std::string subst = row.getText("#subst"); !subst.empty())
            name = subst + "\\" + name;
    }
    return name;
}

qorController* controllerOfRow(const _mapColumnPCell& row)
{
    const auto it = row.find(special::ClassPtr->name);
    // A row without the cell, with a null cell or with one that is not an integer belongs to no
    // controller.
    if (it == row.end() || !it->second || it->second->type() != Variant::Type::Integer)
        return nullptr;
    // Reverses the cast made in the constructor; the pointer is good only while that controller
    // lives.
    return reinterpret_cast<qorController*>(static_cast<std::intptr_t>(it->second->asInteger()));
}

} // namespace pellimor
