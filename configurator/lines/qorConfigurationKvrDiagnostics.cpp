// The generated KVR diagnostics node of a retranslation device: a Windows runtime node that receives what the
// controller re-sends to the upper level, over an IEC master line mirroring the controller's slave line (one device
// per common address and a capture line for telecontrol), or over a base-bus link with catalogue entries.
#include "model/qorConfiguration.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/devIEC.h"
#include "devices/qorDevice.h"
#include "lines/qorInterface.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {

// The diagnostics node row of a direction's device row, filed with the model, and the node made from it.
qorController* addDiagnosticsNode(qorConfiguration& model, const std::string& directionId,
                                  const _mapColumnPCell& deviceRow)
{
    _mapColumnPCell& nodeRow = model.m_generatedRows.emplace_back();
    nodeRow.setValue("#node_id",
                     "KVR  " + platform::text::toUpper(directionId) + " = " + deviceRow.getText("#node_id"));
    nodeRow.setValue("#descr", std::string("Диагностика"));
    nodeRow.setValue("#controller_type", std::string("KVR"));
    nodeRow.setValue("#net_address", model.m_nextGeneratedAddress++);
    copyCellWithSource(nodeRow, deviceRow, "#controller_port");
    return model.addController(nodeRow, kOriginGenerated);
}

bool isTrueText(const _mapColumnPCell& row, std::string_view tag)
{
    return row.getText(tag) == "true";
}

// The columns of a serial line's physical level: a master mirroring a serial slave takes them from the slave's line.
constexpr const char* kPhysicalLevelColumns[] = {"#interface_type", "#interface_channel", "#line_speed",
                                                 "#line_bytesize", "#line_parity"};

} // namespace

void qorConfiguration::buildIecDiagnosticsLink(const std::string& directionId, const _mapColumnPCell& deviceRow,
                                               qorController* controller)
{
    qorController* node = addDiagnosticsNode(*this, directionId, deviceRow);
    if (!node)
        return;
    const _mapColumnPCell& nodeRow = node->nodeRow();

    // The slave device and its line: the mirror speaks the slave's field lengths, and on a serial line (IEC
    // 60870-5-101) it is a serial master on the same port with the slave line's physical level; the capture line
    // stays a network line whatever the slave's line is.
    const auto* slave =
        dynamic_cast<const devIEC*>(getRowTypePointer(deviceRow, "qorConfiguration::buildRetranslation", false));
    const qorInterface* slaveLine = slave ? slave->m_line : nullptr;
    const bool serial = slaveLine && !slaveLine->isVirtualPort(true);

    _mapColumnPCell& masterRow = node->m_generatedRows.emplace_back(deviceRow.deepCopy());
    for (const char* tag : {"#retranslate_id", "#m_reserv", "#transport_vlan", "#ip_transport"})
        masterRow.erase(tag);
    masterRow.setValue("#protocol", std::string("МЭК"));
    masterRow.setValue("#role", std::string("Мастер"));
    _mapColumnPCell& captureRow = node->m_generatedRows.emplace_back(masterRow.deepCopy());
    if (serial) {
        for (const char* tag : kPhysicalLevelColumns)
            copyCellWithSource(masterRow, slaveLine->row(), tag);
    }
    qorInterface* master = node->addInterface(masterRow, std::string());
    if (!master)
        return;

    // The base device: the module address, or with the base address ignored the first other common address.
    const std::map<int, std::list<_mapColumnPCell>>& rowsByCa = m_retranslationRowsByCa[directionId];
    int address = deviceRow.getInt32("#module_addr");
    if (isTrueText(deviceRow, special::MekSlave_IgnoreBaseASDU->name)) {
        for (const auto& [commonAddress, rows] : rowsByCa) {
            if (commonAddress != 0 && commonAddress != address) {
                address = commonAddress;
                break;
            }
        }
    }
    _mapColumnPCell& baseRow = node->m_generatedRows.emplace_back();
    copyCellWithSource(baseRow, nodeRow, "#node_id");
    copyCellWithSource(baseRow, deviceRow, "#controller_port");
    baseRow.setValue("#module_num", address);
    baseRow.setValue("#module_addr", address);
    copyCellWithSource(baseRow, deviceRow, "#port_transport");
    // The address the mirror reaches the controller at: a serial master has none, only its capture line needs it.
    Variant controllerAddress;
    if (const auto raw = deviceRow.find(makeSourceName("#ip_transport")); raw != deviceRow.end() && raw->second) {
        controllerAddress = deviceRow.getText(makeSourceName("#ip_transport"));
    } else if (controller) {
        const _mapColumnPCell& controllerRow = controller->nodeRow();
        if (const auto ip = controllerRow.find("#general_ip"); ip != controllerRow.end() && ip->second)
            controllerAddress = *ip->second;
    }
    if (!serial && !controllerAddress.isEmpty())
        baseRow.setValue("#ip_transport", controllerAddress);
    baseRow.setValue("#module_type", std::string("IEC"));
    copyCellWithSource(baseRow, deviceRow, special::MekSlave_IgnoreBaseASDU->name);
    for (const stTagData* length : {special::mek_Len_ASDU, special::mek_Len_CAUSE, special::mek_Len_IEC})
        copyCellWithSource(baseRow, deviceRow, length->name);
    qorDevice* baseDevice = master->processDeviceRow(baseRow);
    if (!baseDevice)
        return;

    for (const auto& [commonAddress, rows] : rowsByCa) {
        const bool own = commonAddress != 0 && commonAddress != address;
        // What the slave's own line cannot carry it never sends; the mirror asks for none of it either.
        if (own && slave && commonAddress > slave->maxCommonAddress())
            continue;
        qorDevice* device = baseDevice;
        if (own) {
            _mapColumnPCell& ownRow = node->m_generatedRows.emplace_back(baseRow.deepCopy());
            ownRow.erase(special::link_index->name);
            ownRow.setValue("#module_addr", commonAddress);
            ownRow.setValue("#module_num", commonAddress);
            device = master->processDeviceRow(ownRow);
        }
        // A device the line refused has reported itself; its rows have nowhere to go.
        if (!device)
            continue;
        for (const _mapColumnPCell& directionRow : rows) {
            if (slave && directionRow.getInteger("#module_channel") > slave->maxObjectAddress())
                continue;
            _mapColumnPCell row = directionRow.deepCopy();
            qorInterface* line = master;
            qorDevice* target = device;
            if (row.count(special::Retr_Direction_TU->name)) {
                const int port = node->getFreeVirtualPort();
                captureRow.setValue("#controller_port", "V" + std::to_string(port));
                captureRow.setValue(makeSourceName("#controller_port"), "E" + std::to_string(port));
                line = node->addInterface(captureRow, std::string());
                if (!line)
                    continue;
                _mapColumnPCell& captureDevice = node->m_generatedRows.emplace_back(baseRow.deepCopy());
                copyCellWithSource(captureDevice, captureRow, "#controller_port");
                captureDevice.setValue("#port_transport", deviceRow.getNumber("#port_tu_transport"));
                if (serial && !controllerAddress.isEmpty())
                    captureDevice.setValue("#ip_transport", controllerAddress);
                for (const stTagData* length : {special::mek_Len_ASDU, special::mek_Len_CAUSE, special::mek_Len_IEC})
                    captureDevice.erase(length->name);
                captureDevice.setValue("#module_num", captureDevice.getNumber("#module_num") + 1);
                captureDevice.erase(special::link_index->name);
                if (own)
                    captureDevice.setValue("#module_addr", commonAddress);
                target = line->processDeviceRow(captureDevice);
                if (!target)
                    continue;
            }
            row.setValue("#magistral", getInterfacePort(line));
            copyCellWithSource(row, target->row(), special::device_number_by_IEC->name);
            row.setValue("#module_num", own ? commonAddress : address);
            if (isTrueText(row, special::Retr_TU_Mark->name)) {
                _mapColumnPCell command = row.deepCopy();
                copyCellWithSource(command, nodeRow, "#node_id");
                target->addRetranslatedCommand(command);
                continue;
            }
            row.setValue("#signal_globalnum", static_cast<int>(row.getNumber("#signalglobalnum_base")) - 40);
            row.setValue("#signal_name", row.getText(makeSourceName("#signal_name")));
            row.setValue(special::Retr_OpovTU_Mark->name, std::string());
            node->addSignalRow(row, true);
        }
    }
}

void qorConfiguration::buildBusDiagnosticsLink(const std::string& directionId, const _mapColumnPCell& deviceRow,
                                               qorController*)
{
    qorController* node = addDiagnosticsNode(*this, directionId, deviceRow);
    qorController* source = getControllerById(deviceRow.getText("#node_id"));
    if (!node || !source)
        return;
    // Every node has its link line on the virtual port already: the link to the source is a device of that line,
    // which the catalogue entries below make. A second line on the port would only be refused.
    _mapColumnPCell* linkRow = makeAdjacentControllerRow(node, source->nodeRow(), 0);
    if (!node->findInterface(linkRow->getText("#controller_port"))) {
        _mapColumnPCell& lineRow = node->m_generatedRows.emplace_back(*linkRow);
        if (!node->addInterface(lineRow, std::string()))
            return;
    }

    const auto list = [source](const char* listType) {
        _mapColumnPCell row = source->nodeRow().deepCopy();
        row.setValue(special::base_master_listtype->name, std::string(listType));
        return row;
    };
    _mapColumnPCell discretes = list("517");
    _mapColumnPCell analogs = list("774");
    _mapColumnPCell commands = list("521");
    for (const auto& [commonAddress, rows] : m_retranslationRowsByCa[directionId]) {
        for (const _mapColumnPCell& directionRow : rows) {
            _mapColumnPCell row = directionRow.deepCopy();
            if (isTrueText(row, special::Retr_TU_Mark->name)) {
                node->addToBaseClientCatalog(commands, row, 0);
                continue;
            }
            row.setValue("#signal_name", row.getText(makeSourceName("#signal_name")));
            node->addToBaseClientCatalog(getSignalClass(row, false) == sigclass::kAnalog ? analogs : discretes, row, 0);
        }
    }
}

} // namespace pellimor
