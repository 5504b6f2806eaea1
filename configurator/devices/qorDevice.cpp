/*
 * Ties a device row to its object and supplies the behaviour that device classes inherit or
 * override. The constructor stores the object's address in the row and loads the description of
 * the type; getRowTypePointer later gets from such a row back to the device. Signals and commands
 * are then bound to channels, with the kind code deciding how bounce times and archive reading are
 * handled. Address checks only set the refusal flag, and initialisation bytes go to the
 * controller's tables through appendModuleInit.
 */
#include "devices/qorDevice.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "catalogue/cfgEncoder.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"

#include <cmath>
#include <cstdio>

namespace pellimor {

namespace {

const std::string& moduleTypeSource()
{
    static const std::string tag = makeSourceName("#module_type");
    return tag;
}

// The module-type column of the Signals sheet, as the channel binding reads it.
const stTagData& signalModuleTypeTag()
{
    static const stTagData tag = stTagData::withKind("#module_type", tagkind::withSource);
    return tag;
}

} // namespace

const _mapColumnPCell& emptyRow()
{
    static const _mapColumnPCell row;
    return row;
}

qorDevice::qorDevice(qorController* controller, qorInterface* line, _mapColumnPCell& row, bool skipModuleMarks)
    : m_controller(controller), m_line(line), m_row(&row)
{
    // The address is stored as that of the qorDevice part, which is the type getRowTypePointer
    // casts back to; storing a derived pointer could break this for a class with several bases.
    // The destructor leaves the cell as it is, so the row must not be used to find the device
    // after its end.
    row.setValue(special::ClassPtr->name, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(this)));
    row.setValue(special::module_blockdiscret->name, std::string());

    // The type is looked up by its source text, because the displayed text may be replaced by a
    // custom name below. The load comes first in the condition so that it runs for every device;
    // the rest only decides whether a failure is reported. Lines whose protocol key begins with
    // QOR, the type IEC and rows without a type cell stay silent.
    const std::string typeName = row.getText(moduleTypeSource());
    const std::string protocolKey = lineProtocolKey(line);
    if (!cfgEncoder::loadDeviceTypeData(typeName, m_typeSettings, m_signalDescriptions) &&
        row.count(moduleTypeSource()) && protocolKey.rfind("QOR", 0) != 0 && typeName != "IEC")
        addRowError(msg::ERROR_DEVICE_NOT_DEFINED_IN_DEVICES_XML_P1, {typeName}, row);

    // From here on getModuleType(false) returns the custom name, while getModuleType(true) reads
    // the source cell. Code that compares type names must pick the right one of the two.
    if (const auto custom = m_typeSettings.find(special::ConfiguratorCustomName->name);
        custom != m_typeSettings.end() && custom->second)
        row.setValue("#module_type", *custom->second);

    // A description that names no protocol fits any line. A mismatch is only reported;
    // construction goes on and the device is not refused.
    const std::string formatKey = lineFormatKey(line);
    if (const std::string protocol = m_typeSettings.getText("#protocol"); !protocol.empty() && protocol != formatKey)
        addRowError(msg::ERROR_ILLEGAL_DEVICE_USE_P2, {row.getText("#module_type"), formatKey}, row);

    if (!skipModuleMarks) {
        const std::string type = row.getText("#module_type");
        const bool controllerOnBus = type == "RV7" || type == "KVR" || type == "TolVANE";
        row.setValue(special::device_type->name, std::string(controllerOnBus ? "TolVANE" : "Модули"));
        const std::string source = row.getText(moduleTypeSource());
        if (source.find("VEK16") != std::string::npos) {
            // The tests run in rising order and a later match overwrites an earlier one, so a text
            // holding both 24 and 220 ends as 3. Without a match the cell is not written at all.
            int modification = 0;
            if (source.find("24") != std::string::npos)
                modification = 1;
            if (source.find("110") != std::string::npos)
                modification = 2;
            if (source.find("220") != std::string::npos)
                modification = 3;
            if (modification)
                row.setValue(special::Module_Modify->name, modification);
        }
    }
}

qorDevice::~qorDevice() = default;

void qorDevice::applyTypeSettings()
{
    cfgEncoder::applySettingsData(row(), lineRowOf(m_line));
}

void qorDevice::addOscillogramSignal(_mapColumnPCell&) {}

// For net address 1 and module 2 the base is 1050 + 20 = 1070. Without a reserve the answer is 61,
// the first number after getSystemSignalBase. With a reserve it is "62 и 63", or just one of them
// when the row has a reserve IP transport and the text names channel 1 or 2. The text is lowered
// first, so case does not matter.
std::string qorDevice::getLinkSignalList(const std::string& channel) const
{
    const std::string text = platform::text::toLower(channel);
    const int net = m_controller ? m_controller->nodeRow().getInteger("#net_address") : 0;
    const int base = net * 1050 + row().getInteger("#module_num") * 10;
    if (!row().count("#m_reserv"))
        return std::to_string(base - 1009);
    const bool reserveIp = row().count("#rsrv_ip_transport") != 0;
    if (reserveIp && text.find("канал 1") != std::string::npos)
        return std::to_string(base - 1008);
    if (reserveIp && text.find("канал 2") != std::string::npos)
        return std::to_string(base - 1007);
    return std::to_string(base - 1008) + " и " + std::to_string(base - 1007);
}

// Binding comes first because the later steps depend on whether the channel was accepted. An
// accepted channel is needed only for the filter row; the archive mark is set regardless.
void qorDevice::processSignal(_mapColumnPCell& signal, bool)
{
    const std::uint32_t kind = getKindCode();
    if (kind == devkind::kTolVANE)
        return;
    bindModuleChannel(*this, signal, "#module_channel", signalModuleTypeTag(), " ", 0);
    const bool accepted = acceptsChannel(signal, "#module_channel");
    const int channel = signal.getInt32("#module_channel");
    if (signal.count("#bounce")) {
        // These kinds take the filter per channel, six bytes apart: channel 1 gives offset 0,
        // channel 2 gives 6, and channel 44 gives 258, which wraps to 2. A bounce of 0 is valid
        // here, unlike in devVEK16, and only values from 0 to 255 fit the single byte.
        if (kind == devkind::kPx4n8 || kind == devkind::kPx4n8Mrk3m) {
            const int bounce = signal.getInt32("#bounce");
            // The filter of a channel the binding refused is set on no channel. The channel's byte is taken in 64
            // bits: any channel number of a cell gives its byte, none overflows.
            if (bounce >= 256) {
                addRowError(msg::ERROR_VEK16_BAD_TINKL_VALUE_P2, {256, bounce}, signal);
            } else if (bounce < 0) {
                // Its byte would be a wrapped time.
                addRowError(msg::ERROR_VEK16_SUBZERO_TINKL_VALUE_P1, {bounce}, signal);
                dropNegativeBounce(signal);
            } else if (accepted)
                appendModuleInit("01 EB 08 01 06 " +
                                 byteToHex(static_cast<int>((std::int64_t{channel} * 6 - 6) % 256)) + " 00 1E " +
                                 byteToHex(bounce) + " 64 00 E8 03");
        } else if (kind != devkind::kVek16) {
            addRowError(msg::kBounceOnlyVek16, signal);
            dropNegativeBounce(signal);
        }
    }
    // The semicolons around both the list entries and the type make this a whole-name match, so a
    // type that is only part of an entry is not found. The name compared is the displayed one,
    // whereas the kind code comes from the source text.
    if (getSignalClass(signal, false) == sigclass::kDiscrete &&
        std::string(";VEK16C-xx;VEK16F-xx;ExZR8-P24;ExKvt8;MRK3;MRK3-M;BQS-33;K-PX4N8;")
                .find(";" + getModuleType(false) + ";") != std::string::npos) {
        // On these kinds the listed channels keep their discretes out of archive reading, although
        // the type itself is in the list.
        const bool excluded =
            (kind == devkind::kMrk3M && (channel == 16 || channel == 17)) ||
            ((kind == devkind::kPx4n8 || kind == devkind::kPx4n8Mrk3m) && (channel == 9 || channel == 10));
        if (!excluded)
            signal.setValue(special::bm_readFromArc->name, std::string("true"));
    }
}

void qorDevice::addCommand(_mapColumnPCell& command, const stCommandData& descriptor)
{
    const std::string prefix = descriptor.name.empty()
                                   ? std::string(" ")
                                   : platform::text::formatMessage({"", "Команда \"%s\":  "}, {descriptor.name}).text;
    bindCommandChannel(*this, command, descriptor, prefix, 0);
}

// Hooks a device class overrides when it has something to say: the command output of a device that reports
// commands back (an IEC 60870-5 device) and the checks of an input-only module; a plain device has none.
void qorDevice::addCommandFeedback(_mapColumnPCell&) {}
void qorDevice::addRetranslatedCommand(_mapColumnPCell&) {}
void qorDevice::checkInputRow(_mapColumnPCell&, const std::string&) {}
void qorDevice::checkOutputRow(_mapColumnPCell&, const std::string&) {}

// The device type mark outranks the type name, so a controller on the bus is recognised whatever
// its type text says. Otherwise the upper-cased source text must equal a table entry in full; an
// unlisted type counts as a plain module.
std::uint32_t qorDevice::getKindCode() const
{
    if (row().getText(special::device_type->name) == "TolVANE")
        return devkind::kTolVANE;
    const std::string type = platform::text::toUpper(row().getText(moduleTypeSource()));
    static const std::pair<const char*, std::uint32_t> kinds[] = {
        {"K-PX4N8", devkind::kPx4n8},
        {"K-PX4N8 (SIEMENS)", devkind::kPx4n8},
        {"K-PX4N8 (MRK3M)", devkind::kPx4n8Mrk3m},
        {"LNR485-T3", devkind::kRepeater},
        {"MRK3", devkind::kMrk3},
        {"MRK3-M", devkind::kMrk3M},
    };
    for (const auto& [name, kind] : kinds) {
        if (type == name)
            return kind;
    }
    return devkind::kModule;
}

void qorDevice::checkAddress(int mode)
{
    if (mode == 0 || mode == 2)
        refuseAddressBeyond(255);
}

void qorDevice::refuseAddressBeyond(int highest)
{
    // Negative addresses are refused like those above the limit; 0 stays accepted, generated rows use it.
    bool isNumber = true;
    // A text that is no number refuses the device without a further message here.
    const double address = row().getNumber("#module_addr", &isNumber);
    if (!isNumber) {
        m_bRefused = true;
        return;
    }
    if (address >= 0 && address <= highest)
        return;
    addRowError(msg::ERROR_QOR_MODULE_MAX_ADDRESS_P2, {row().getText("#module_addr"), highest}, row());
    m_bRefused = true;
}

void qorDevice::writeConfig()
{
    // The oscillogram files of such a device are fetched from its controller over FTP.
    if (m_controller && deliversOscillograms())
        m_controller->enableFtpServer();
}

std::string qorDevice::getModuleType(bool source) const
{
    return row().getText(source ? moduleTypeSource() : std::string("#module_type"));
}

// Net address 1 and module 2 give 1050 + 20 - 1010 = 60, so the module's own signals start at 61.
// Without a controller the net address counts as 0.
int qorDevice::getSystemSignalBase() const
{
    const int net = m_controller ? m_controller->nodeRow().getInteger("#net_address") : 0;
    return net * 1050 + row().getInteger("#module_num") * 10 - 1010;
}

// The new row carries only the module number and the bytes, not the other cells of the device row.
// Without a controller the call does nothing.
void qorDevice::appendModuleInit(const std::string& bytes)
{
    if (!m_controller)
        return;
    _mapColumnPCell init = row().emptyCopy();
    copyCellWithSource(init, row(), "#module_num");
    init.setValue(special::BD_ModuleInit->name, bytes);
    m_controller->appendTableRecord(tables::BUS_driver_ModuleInit, init, 1, 0);
}

std::intptr_t getRowObjectAddress(const _mapColumnPCell& row, std::string_view context, bool report)
{
    std::intptr_t address = 0;
    const auto cell = row.find(special::ClassPtr->name);
    // Only an integer cell is taken as an address. A missing or empty cell, another type, zero and
    // a negative value all end as 0, so callers need to test for that one value only.
    if (cell != row.end() && cell->second && cell->second->type() == Variant::Type::Integer)
        address = static_cast<std::intptr_t>(cell->second->asInteger());
    if (address <= 0) {
        if (report) {
            char pointer[32];
            std::snprintf(pointer, sizeof pointer, "%p", reinterpret_cast<void*>(address));
            logError(1, msg::SYSERR_BAD_POINTER_VALUE_P3, {std::string(context), std::string(pointer), row.m_nRow});
        }
        return 0;
    }
    return address;
}

qorDevice* getRowTypePointer(const _mapColumnPCell& row, std::string_view context, bool report)
{
    return reinterpret_cast<qorDevice*>(getRowObjectAddress(row, context, report));
}

} // namespace pellimor
