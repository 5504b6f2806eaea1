// The module-configuration document of the operator workstation's OPC model: the substation's identity, its units
// with their devices, the feeders, every signal with what the workstation needs to show and command it, and the
// user dictionaries. Written into the model folder as model.xml (the whole substation) or model_<node id>.xml (one
// operator-station node's share).
#include "model/qorConfiguration.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "model/Messages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"
#include "platform/win/Paths.h"
#include "xml/XMLStreamedFile.h"

#include <algorithm>

namespace pellimor {

namespace {

// Builds the document in one pass and streams it out item by item, so that a large model need not
// be held in memory as a whole. processModelXmlFile settles the target path, fills the header,
// then sends units, connections, signals, dictionaries and equipment through one outlet. Signals
// are selected before the lists that depend on them, because a node's share carries just the
// connections and dictionaries its signals use. writeSignal turns one row into one element and
// asks the model for the controller and devices behind it. Equipment is different:
// addModelEquipment gathers it beforehand, and writing it empties the store.
constexpr std::string_view kContext = "qorConfiguration::processModelXmlFile";

// Units of node rows that made no controller are numbered from here, 50 apart, in ascending network address.
constexpr std::uint32_t kExtraNodeNumberBase = 96050;
constexpr std::uint32_t kExtraNodeNumberStep = 50;

std::uint32_t number(const _mapColumnPCell& row, std::string_view tag)
{
    return row.getUInt32(tag);
}

// Each source name is built once per tag and kept for later rows. The returned reference stays
// valid as the cache grows, because std::map does not move its entries on insertion.
const std::string& sourceTag(std::string_view tag)
{
    // std::less<> lets find() take the string_view directly, so a hit builds no temporary string.
    static std::map<std::string, std::string, std::less<>> names;
    auto it = names.find(tag);
    if (it == names.end())
        it = names.emplace(std::string(tag), makeSourceName(tag)).first;
    return it->second;
}

// A name as the workstation shows it: slashes for backslashes, and only what the ANSI code page holds.
std::string workstationName(const _mapColumnPCell& row)
{
    std::string name = row.getText("#signal_name");
    std::replace(name.begin(), name.end(), '\\', '/');
    return platform::text::fromCp1251(platform::text::toCp1251(name));
}

// Two independent ways to qualify: a source command type whose purpose code is 4 or 13, or a
// signal list together with a status text of exactly "true". Any other purpose code falls through
// to the second test, so code 9 with a list and "true" still counts.
bool isGeneralizedSignal(const _mapColumnPCell& row)
{
    if (row.contains(sourceTag("#command_type"))) {
        const int type = purposeCodeOf(row);
        if (type == 4 || type == 13)
            return true;
    }
    return row.contains("#generalized_signal_list") && row.getText(special::unitedsignalsstatus->name) == "true";
}

bool isDoublePointRow(const _mapColumnPCell& row)
{
    if (isDoublePointSignal(row) || row.contains(special::SignalFlag_ReRetrDP->name))
        return true;
    // The pair of values alone is enough to make a row double-point, in either order; a text such
    // as "0/1" is not.
    const std::string values = row.getText(special::Discret_01_Values->name);
    return values == "1/2" || values == "2/1";
}

// One "Signal" element; its attributes in the order the workstation's reader expects them.
void writeSignal(IXMLSSNorik_Signals_Signal& signal, const _mapColumnPCell& row, const qorConfiguration& model)
{
    signal.set_GlobalNo(number(row, sourceTag("#signal_globalnum")));
    signal.set_ConnID(number(row, "#equipment_id"));
    signal.set_SubGroup(row.getText("#module_short_name"));
    signal.set_Name(workstationName(row));
    signal.set_ShortName(row.getText("#short_signal_name"));
    // Only the presence of the cell counts here, not its text.
    signal.set_Apts(row.contains("#apts"));
    // Either condition is enough: the command flag must read exactly "true", while the
    // handle-signal tag counts by being present.
    signal.set_TUExists(row.getText(special::Signal_HaveCommand->name) == "true" ||
                        row.contains(special::Signal_IsHandleSignal->name));
    signal.set_Units(row.getText("#signal_unit"));
    signal.set_PresAcc(row.getText("#precision"));
    signal.set_DicId(number(row, "#dic_id"));
    // The class is looked up only for a row that has a signal type; the alarm type further down
    // depends on the same test.
    const bool typed = row.contains("#signal_type");
    const int signalClass = typed ? getSignalClass(row, false) : 0;
    // Signals of other classes get neither Type nor AlarmClass. The two classes take their alarm
    // class from different cells, so a discrete row ignores "#analog_alarmclass".
    if (signalClass == sigclass::kDiscrete || signalClass == sigclass::kAnalog) {
        const bool discrete = signalClass == sigclass::kDiscrete;
        signal.set_Type(discrete ? 1 : 0);
        signal.set_AlarmClass(number(row, discrete ? "#alarmclass" : "#analog_alarmclass"));
    }
    if (typed)
        signal.set_AlarmType(number(row, "#sound"));
    signal.set_BlockTUOn(row.getText("#prohibition_on"));
    signal.set_BlockTUOff(row.getText("#prohibition_off"));
    const bool generalized = isGeneralizedSignal(row);
    if (generalized)
        signal.set_IsGeneral(true);
    // Written whether or not the signal counted as generalized, so a list whose status is not
    // "true" still appears here without IsGeneral.
    signal.set_GeneralExpr(row.getText("#generalized_signal_list"));
    signal.set_DeviceChannelName(row.getText(sourceTag("#module_channel")));
    signal.set_DP_Param(row.getText(sourceTag("#dp_module_channel")));
    signal.set_ON_Param(row.getText("#on_channel"));
    signal.set_OFF_Param(row.getText("#off_channel"));
    signal.set_ON_Choise_Param(row.getText("#choice_on_channel"));
    signal.set_OFF_Choise_Param(row.getText("#choice_off_channel"));
    signal.set_TEST_Param(row.getText("#test_channel"));
    if (isDoublePointRow(row))
        signal.set_IsDP(true);
    // The first match wins, so the order matters. A group signal gives 9 for purpose code 9 and 30
    // for any other, so code 4 becomes 30; without the group tag, a row with "#command_type" and
    // code 4 gives 4. Only a generalized row with neither tag gets 3, and a row matching none has
    // no ExprType.
    if (row.contains(special::IsGenGroupSignal->name))
        signal.set_ExprType(purposeCodeOf(row) == 9 ? 9 : 30);
    else if (row.contains("#command_type"))
        signal.set_ExprType(static_cast<std::uint32_t>(purposeCodeOf(row)));
    else if (generalized)
        signal.set_ExprType(3);
    if (signalClass == sigclass::kDiscrete)
        signal.set_IsRetr(row.contains(special::IsAnyRetrFlag->name));

    // Unit and device numbers can be resolved only through the row's controller. Without one the
    // element keeps everything set above and simply lacks those attributes.
    const qorController* controller = model.getControllerById(row.getText("#node_id"));
    if (!controller)
        return;
    signal.set_UnitNum(number(controller->nodeRow(), "#net_address"));
    // Finds the device that the row names by a line cell and a number cell, and returns the number
    // held in the device's own row. When no device is found the result is empty and the caller
    // leaves the attribute out, rather than writing a misleading 0.
    const auto deviceNumber = [&](std::string_view lineTag,
                                  std::string_view numberTag) -> std::optional<std::uint32_t> {
        const qorDevice* device = controller->getDeviceByRow(row, lineTag, numberTag, kContext);
        if (!device)
            return std::nullopt;
        return number(device->row(), "#module_num");
    };
    if (const auto n = deviceNumber("#magistral", "#module_num"))
        signal.set_DeviceNum(*n);
    if (const auto n = deviceNumber("#dp_magistral", "#dp_module_num"))
        signal.set_DP_Device(*n);
    if (const auto n = deviceNumber("#on_magistral", "#on_module_num"))
        signal.set_ON_Device(*n);
    if (const auto n = deviceNumber("#off_magistral", "#off_module_num"))
        signal.set_OFF_Device(*n);
    if (const auto n = deviceNumber("#choice_on_magistral", "#choice_on_module_num"))
        signal.set_ON_Choise_Device(*n);
    if (const auto n = deviceNumber("#choice_off_magistral", "#choice_off_module_num"))
        signal.set_OFF_Choise_Device(*n);
    if (const auto n = deviceNumber("#test_magistral", "#test_module_num"))
        signal.set_TEST_Device(*n);
}

} // namespace

// A file that cannot be written is kept as the failure of the run's staged files, which the run reports; what else
// stops the writing is a fault of the program and goes on.
void qorConfiguration::processModelXmlFile(IXMLSSNorik& document, qorController* node, const std::set<int>* further)
try {
    // The order matters: folders are created only once the run is known to write a model and a
    // path is set. A failed creation ends the method here, before any start message is logged.
    if (m_bCheckOnly || m_bGenerateOnly || modelPath.empty() ||
        !outputFiles.createFolders(platform::win::toPath(modelPath)))
        return;
    const std::string nodeId = node ? getNodeIdText(*node) : std::string();
    if (node)
        logMessage(msg::INFO_CONFIG_SAVE_TO_MODEL_XML_START_P1, {nodeId});
    else
        logMessage(msg::kWritingModel);

    // The node id is workbook text: it names a file only as one plain component inside the model folder.
    const std::optional<std::filesystem::path> file =
        platform::win::joinComponent(platform::win::toPath(modelPath), node ? "model_" + nodeId + ".xml" : "model.xml");
    // This check comes before the document is touched or a file opened, so a refused node id
    // leaves nothing behind.
    if (!file) {
        logError(kStatusProblem, msg::ERROR_MODEL_FILE_NAME_P1, {nodeId});
        return;
    }

    // The lists in their fixed order, present even when empty.
    document.get_Units();
    document.get_Connections();
    document.get_Signals();
    document.get_Dicts();
    document.get_Equpments();

    if (node) {
        // A node's share repeats the identity held in the whole substation's settings, so these
        // must exist and be filled before a share is written. IsLocal marks the share; the whole
        // document never gets it here.
        IXMLSSNorik& whole = *m_norikSettings;
        document.set_Name(whole.get_Name());
        document.set_DispNo(whole.get_DispNo());
        document.set_Address(whole.get_Address());
        document.set_Telephone(whole.get_Telephone());
        document.set_Coordinates(whole.get_Coordinates());
        document.set_Owner(whole.get_Owner());
        document.set_HighestULevel(whole.get_HighestULevel());
        document.set_OVESName(whole.get_OVESName());
        document.set_Group(whole.get_Group());
        document.set_OVBNo(whole.get_OVBNo());
        document.set_OVBTelephone(whole.get_OVBTelephone());
        document.set_ServerPath(whole.get_ServerPath());
        document.set_IsLocal(true);
    } else if (settingsWord & kSettingMesProject) {
        document.set_Type(1);
    }

    // From here on each item is written to the file once complete and let go.
    TXMLStreamedFile streamed(document.ownerDocument(), *file, platform::win::FileAccess::Shared, &outputFiles);
    const TXMLItemOutlet outlet = TXMLItemOutlet::streamTo(streamed);

    // Units: the node alone, or every local controller and then the node rows that made no controller.
    const auto units = document.get_Units();
    if (node) {
        node->writeXmlModelData(document, outlet);
        outlet.completed(*units);
    } else {
        for (const auto& [address, controller] : m_controllersByAddress) {
            // Controllers above address 90 are left out of the whole document. The limit does not
            // apply to a node passed in, which is written whatever its address.
            if (address > 90)
                continue;
            controller->writeXmlModelData(document, outlet);
            outlet.completed(*units);
        }
        // With three such rows the units are numbered 96050, 96100 and 96150.
        std::uint32_t extraNumber = kExtraNodeNumberBase;
        for (const auto& [address, row] : m_extraNodes) {
            {
                // The enclosing block ends the life of this handle before the outlet is told that
                // the item is complete, since the item is then written and let go. The lists below
                // do the same.
                const auto unit = units->add();
                unit->set_Desc(row.getText("#descr"));
                unit->set_Ident(row.getText("#node_id"));
                unit->set_Type(row.getText(sourceTag("#controller_type")));
                unit->set_Address(number(row, "#net_address"));
                unit->set_Num(extraNumber);
                unit->set_Reserved(false);
                unit->set_ArcNode(number(row, special::ArcOneSecondCustomRec->name));
            }
            outlet.completed(*units);
            extraNumber += kExtraNodeNumberStep;
        }
    }

    // Pointers to rows owned elsewhere, which must stay in place until the signals are written.
    // The two sets gather the ids those rows use; the whole document fills them too but does not
    // consult them.
    std::vector<const _mapColumnPCell*> signals;
    std::set<std::uint32_t> connections;
    std::set<std::int32_t> dictionaries;
    for (const auto& [globalNumber, signal] : m_signals) {
        if (!signal.row)
            continue;
        // A share takes the node's own signals plus those whose global numbers are in the further
        // set. A null set adds nothing.
        if (node && signal.controller != node && !(further && further->count(globalNumber)))
            continue;
        signals.push_back(signal.row);
        // An id of 0 means no connection and is not collected; the dictionary id below is treated
        // alike.
        if (const std::uint32_t id = number(*signal.row, "#equipment_id"))
            connections.insert(id);
        if (const std::int32_t id = signal.row->getInteger("#dic_id"))
            dictionaries.insert(id);
    }

    const auto connectionList = document.get_Connections();
    for (const _mapColumnPCell& row : m_connectionRows) {
        const std::uint32_t id = number(row, "#equipment_id");
        // The whole document lists every connection row, used or not, while a share keeps only
        // those its signals refer to.
        if (node && !connections.count(id))
            continue;
        {
            const auto conn = connectionList->add();
            conn->set_ID(id);
            conn->set_Subst(row.getText("#equipment_subst"));
            conn->set_DispName(row.getText("#equipment_disp_name"));
            conn->set_U(row.getText("#level_u"));
        }
        outlet.completed(*connectionList);
    }

    const auto signalList = document.get_Signals();
    for (const _mapColumnPCell* row : signals) {
        // The handle from add() lasts for this statement only, so it is gone before the item is
        // handed over.
        writeSignal(*signalList->add(), *row, *this);
        outlet.completed(*signalList);
    }

    const auto dictionaryList = document.get_Dicts();
    for (const auto& [id, dictionary] : m_userDictionaries) {
        if (node && !dictionaries.count(id))
            continue;
        {
            const auto dic = dictionaryList->add();
            dic->set_ID(static_cast<std::uint32_t>(id));
            dic->set_DicName(dictionary.name);
            dic->set_Value0(dictionary.value0);
            dic->set_Value1(dictionary.value1);
            dic->set_Value00(dictionary.dp00);
            dic->set_Value11(dictionary.dp11);
        }
        outlet.completed(*dictionaryList);
    }

    // The equipment signals are the substation's: a node's share lists none.
    if (!node)
        writeModelEquipments(document, outlet);

    // Reached only after every item has gone through; an exception above skips both the commit and
    // the closing message.
    streamed.commit();
    logMessage(msg::kModelWritten);
} catch (const EXMLSaveError&) {
    // With a failure recorded the method returns normally, so the caller must look at the staged
    // files to learn of it. Without one the same exception is passed on.
    if (!outputFiles.failure())
        throw;
}

// Items are written in the order they are added, so all of them must be in before the whole
// document is processed. A check-only run, which writes no model, stores none.
void qorConfiguration::addModelEquipment(stModelEquipment equipment)
{
    if (!m_bCheckOnly)
        m_modelEquipments.push_back(std::move(equipment));
}

void qorConfiguration::writeModelEquipments(IXMLSSNorik& document, const TXMLItemOutlet& outlet)
{
    const auto list = document.get_Equpments();
    for (const stModelEquipment& equipment : m_modelEquipments) {
        {
            const auto equip = list->add();
            equip->set_num(equipment.number);
            // The node attribute is left out for equipment that has none, instead of being written
            // as 0.
            if (equipment.node)
                equip->set_Node(*equipment.node);
            equip->set_name(equipment.name);
        }
        outlet.completed(*list);
    }
    // Swapping with an empty temporary frees the memory as well, which clear() need not do. A
    // second call would find nothing to write unless equipment had been added again.
    std::vector<stModelEquipment>().swap(m_modelEquipments);
}

} // namespace pellimor
