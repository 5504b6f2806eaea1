#include "devices/devIEC.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/LineTypes.h"
#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace pellimor {

namespace {

constexpr const char* kMasterComponent = "IEC101_104_Master";
constexpr int kMaxTwoOctets = 65535;

// A field length of the device row, when it is one a field of these protocols has.
int octetsOr(int octets, int defaultOctets)
{
    return octets >= 1 && octets <= 3 ? octets : defaultOctets;
}

// The highest value a field of that many octets holds.
int maxOfOctets(int octets)
{
    return static_cast<int>((1u << (8 * octets)) - 1);
}

// The value of the row's cell, if it has one.
std::optional<Variant> cellOf(const _mapColumnPCell& row, const std::string& tag)
{
    const auto cell = row.find(tag);
    if (cell == row.end() || !cell->second)
        return std::nullopt;
    return *cell->second;
}

} // namespace

devIEC::devIEC(qorController* owner, qorInterface* line, _mapColumnPCell& deviceRow)
    : qorDevice(owner, line, deviceRow, false)
{
    deviceRow.setValue(special::CustomMBUS_Task->name, std::string(kMasterComponent));
    copyCellWithSource(deviceRow, m_typeSettings, special::MEK_Interrogate->name);
}

devIEC::~devIEC() = default;

bool devIEC::isOnMasterLine() const
{
    return lineTypeCode(m_line) == linetype::kIecMaster;
}

int devIEC::commonAddressOctets() const
{
    if (!m_line || lineIsVirtualPort(m_line, true))
        return 2;
    return octetsOr(row().getInteger(special::mek_Len_ASDU->name), 1);
}

int devIEC::objectAddressOctets() const
{
    if (!m_line || lineIsVirtualPort(m_line, true))
        return 3;
    return octetsOr(row().getInteger(special::mek_Len_IEC->name), 2);
}

int devIEC::maxCommonAddress() const
{
    return std::min(maxOfOctets(commonAddressOctets()), kMaxTwoOctets);
}

int devIEC::maxObjectAddress() const
{
    return maxOfOctets(objectAddressOctets());
}

// ---- signals ----

void devIEC::processSignal(_mapColumnPCell& signal, bool)
{
    if (!isOnMasterLine())
        return;
    const int direction = hasAttribute(kIecCommandBit) ? 0x200 : 0x100;
    const bool bound = bindCommandChannel(*this, signal, g_tsOnDescr, " ", direction);

    if (isDoublePointSignal(signal) && !hasSecondChannel(signal)) {
        if (getSignalClass(signal, false) == sigclass::kDiscrete) {
            signal.setValue(special::Discret_01_Values->name, std::string("1/2"));
            signal.setValue("#add_signal_type", std::string("(03) Двухэлементная ТС"));
            signal.setValue(special::SignalFlag_ReRetrDP->name, std::string("-"));
        } else {
            addRowError(msg::kIecAnalogDoublePoint, signal);
        }
    }

    // An address the protocol cannot carry gets no number and no parameter row. A channel the binding refused, or
    // one that is no number, has been reported already.
    if (!bound)
        return;
    bool isNumber = true;
    const double channel = signal.getNumber("#module_channel", &isNumber);
    if (!isNumber)
        return;
    if (channel < 1 || channel > maxObjectAddress()) {
        addRowError(msg::ERROR_IEC_BAD_IOA_P2, {signal.getText("#module_channel"), maxObjectAddress()}, signal);
        refuseChannel(signal, "#module_channel");
        return;
    }
    const int ioa = static_cast<int>(std::trunc(channel));
    const bool output = hasAttribute(kIecOutputBit);
    std::map<int, int>& numbers =
        output && hasAttribute(kIecRetranslatedBit) ? m_retranslatedCommandNumbers : m_ioaNumbers;
    int& number = numbers.try_emplace(ioa, 0).first->second;
    if (number != 0) {
        // The row takes the number the address already has; a second signal on one address is a fault of the
        // workbook, so it is recorded against the row and not only logged.
        addRowError(msg::kIecDuplicateIoa, {"devIEC::processSignal", ioa, number}, signal);
        signal.setValue("#module_channel", number);
        return;
    }

    const char* processing = nullptr;
    const TaskTable* rangeTable = nullptr;
    int base = 0;
    switch (getSignalClass(signal, false)) {
    case sigclass::kDiscrete:
        processing = "Обработка ДИСКРЕТОВ";
        rangeTable = output ? &tables::RangeReserve_DTU : &tables::RangeReserve_DRange;
        base = signal.getInteger("#signalglobalnum_base");
        number = output ? ++m_commandCount : ++m_discreteCount;
        break;
    case sigclass::kAnalog:
        processing = "Обработка АНАЛОГОВ";
        rangeTable = &tables::RangeReserve_ARange;
        base = signal.getInteger("#signalglobalnum_base_a");
        number = output ? ++m_commandCount : ++m_analogCount;
        break;
    default:
        return;
    }

    signal.setValue(special::rw_data_type->name, std::string(processing));
    signal.setValue(special::retr_IEC->name, ioa);
    signal.setValue("#module_channel", number);
    copyCellWithSource(signal, row(), special::device_number_by_IEC->name);

    if (!m_controller)
        return;
    _mapColumnPCell parameter = signal.deepCopy();
    m_controller->appendTableRecord(
        output ? tables::IEC101_104_Master_ParamCONFIG_WRITE : tables::IEC101_104_Master_ParamCONFIG_READ, parameter,
        signal.getInteger(special::device_number_by_IEC->name), lineInstanceNumber(m_line));
    m_bHasTableRows = true;

    if (!m_reserveDevice || !row().count(special::mekmaster_reserveindex->name))
        return;
    m_reserveDevice->m_bHasTableRows = true;
    _mapColumnPCell range = signal.deepCopy();
    range.setValue(special::BufferValue1->name, output ? base + 4 : base + 2);
    range.setValue(special::BufferValue2->name, output ? base + 5 : base + 3);
    m_controller->appendTableRecord(*rangeTable, range, 1, row().getInteger(special::mekmaster_reserveindex->name));
    if (!output)
        signal.setValue(special::mekmaster_reservnum->name, m_reserveDevice->row().getInteger("#module_num"));
}

void devIEC::addCommand(_mapColumnPCell& command, const stCommandData& descriptor)
{
    if (hasAttribute(kIecOutputBit))
        return;
    const DLifeTimeFlag commandBit(m_attributes, kIecCommandBit);
    const std::string& channelTag = descriptor.tags[4].name;

    // The output's channel column stands in "#module_channel" while the output is numbered, and takes the number
    // back afterwards. The value is read before the cell goes, so a descriptor whose channel column is
    // "#module_channel" itself keeps it.
    const std::optional<Variant> ioa = cellOf(command, channelTag);
    command.erase("#module_channel");
    if (ioa)
        command.setValue("#module_channel", *ioa);

    addCommandFeedback(command);

    const std::optional<Variant> number = cellOf(command, "#module_channel");
    command.erase(channelTag);
    if (number)
        command.setValue(channelTag, *number);

    if (!m_reserveDevice)
        return;
    if (m_controller)
        m_controller->registerSignal(command.deepCopy());
    command.setValue(special::mekmaster_reservnum->name, m_reserveDevice->row().getInteger("#module_num"));
    command.setValue("#signal_globalnum", command.getNumber("#signalglobalnum_base") + 45 - 41);
    command.setValue("#signal_name", command.getText(makeSourceName("#signal_name")) + "\\ТУ. 1");
}

void devIEC::addCommandFeedback(_mapColumnPCell& command)
{
    if (!isOnMasterLine())
        return;
    const DLifeTimeFlag outputBit(m_attributes, kIecOutputBit);
    command.setValue(special::mekmaster_writedatatype->name, 45);
    processSignal(command, false);
    command.setValue(g_masterResultDescr.tags[0].name, 1);
}

void devIEC::addRetranslatedCommand(_mapColumnPCell& command)
{
    if (!isOnMasterLine())
        return;
    // While a command of the device is being added, the row is only an input of the device.
    const bool addingCommand = hasAttribute(kIecCommandBit);
    if (!addingCommand) {
        const std::string source = makeSourceName("#signal_name");
        if (command.count(source))
            command.setValue("#signal_name", command.getText(source));
    }
    command.setValue(special::mekmaster_writedatatype->name, 45);
    // The input numbers the row in the place of its object address; the command goes to that address all the same,
    // the one the upper level commands (the number would name another object of the station).
    const std::optional<Variant> ioa = cellOf(command, "#module_channel");
    processSignal(command, false);
    if (addingCommand || !m_controller)
        return;
    if (ioa)
        command.setValue("#module_channel", *ioa);
    const DLifeTimeFlag retranslated(m_attributes, kIecRetranslatedBit);
    m_controller->processSignalCommand(command, g_masterCommandDescr);
}

// ---- identity and checks ----

bool devIEC::isReserveDevice() const
{
    return row().count(special::mekmaster_reservnum->name) != 0;
}

std::uint32_t devIEC::getKindCode() const
{
    return lineProtocolKey(m_line) == "МЭК Мастер" ? devkind::kIecMaster : devkind::kIecSlave;
}

void devIEC::checkAddress(int mode)
{
    if (mode != 2) {
        qorDevice::checkAddress(mode);
        return;
    }
    if (m_controller && m_controller->m_origin == kOriginGenerated)
        return;
    // The widest common address of any IEC line. A negative one is left to the line, which holds a station to its
    // own field length and names it.
    if (row().isNumber("#module_addr", false) && row().getNumber("#module_addr") < 0)
        return;
    refuseAddressBeyond(kMaxTwoOctets);
    qorDevice::checkAddress(1);
}

std::string devIEC::getLinkSignalList(const std::string& channel) const
{
    // In 64 bits: a module number far out of range gives a number far out of range, never a wrapped one.
    const std::int64_t net = m_controller ? m_controller->nodeRow().getInteger("#net_address") : 0;
    const std::int64_t base = net * 1050 + std::int64_t{row().getInteger("#module_num")} * 10 - 1010;
    const bool secondChannel =
        row().count("#rsrv_ip_transport") && platform::text::toLower(channel).find("канал 2") != std::string::npos;
    return std::to_string(secondChannel ? base + 2 : base + 1);
}

void devIEC::writeConfig()
{
    if (!isOnMasterLine() || m_bHasTableRows || !m_controller)
        return;
    _mapColumnPCell parameter = makeDiscretProcessingRow(linetype::kIecMaster);
    m_controller->appendTableRecord(tables::IEC101_104_Master_ParamCONFIG_READ, parameter,
                                    row().getInteger(special::device_number_by_IEC->name), lineInstanceNumber(m_line));
}

_mapColumnPCell makeDiscretProcessingRow(std::uint32_t lineTypeCode)
{
    _mapColumnPCell row;
    if (lineTypeCode == linetype::kIecSlave) {
        row.setValue("#signal_globalnum", 1);
        row.setValue(special::retr_IEC->name, 1);
        row.setValue(special::mekslave_datatype->name, std::string("(01) Одноэлементная TC"));
        row.setValue(special::mekslave_sporadic_datatype->name, std::string("(30) Одноэлементная TC + время 7 байт"));
    } else if (lineTypeCode == linetype::kIecMaster) {
        row.setValue("#signal_globalnum", 1);
        row.setValue(special::retr_IEC->name, 1);
        row.setValue("#module_channel", 1);
        row.setValue(special::rw_data_type->name, std::string("Обработка ДИСКРЕТОВ"));
    }
    return row;
}

} // namespace pellimor
