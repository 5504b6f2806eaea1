// The GOOSE control block of a Server61850 row, with its physical address: APPID, multicast MAC address, VLAN and
// VLAN priority. "LA" in the APPID and MAC cells stands for the node's network address byte.
#include "iec61850/Messages.h"
#include "iec61850/ServerModelBuild.h"

#include "controller/ControllerHelpers.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <cstdio>

namespace pellimor {

namespace {

constexpr int kDefaultMinTime = 10;
constexpr int kDefaultMaxTime = 2000;
constexpr int kDefaultVlanPriority = 4;
constexpr std::int64_t kMaxAppId = 0x3FFF;
constexpr std::int64_t kMaxVlan = 4095;
constexpr std::int64_t kMaxVlanPriority = 7;
constexpr std::int64_t kMaxTime = 0xFFFFFFFF;
// The multicast block of the GOOSE addresses this system gives out.
constexpr const char* kMacBlock = "01-0C-CD-01-";

std::string replaceAddressLetters(std::string text, const std::string& addressByte)
{
    for (std::size_t at = text.find("LA"); at != std::string::npos; at = text.find("LA", at + addressByte.size()))
        text.replace(at, 2, addressByte);
    return text;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The MAC address a "#gse_mac" text makes ("HH": its own byte and the address byte; "HH-HH": both bytes), or
// the default after the row error of a wrong form. Only hexadecimal digits make a byte.
std::string replacedMac(const std::string& text, const std::string& addressByte, const std::string& fallback,
                        const _mapColumnPCell& row)
{
    const bool twoBytes = text.size() == 5 && text[2] == '-';
    if (text.size() == 2 || twoBytes) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i != 2 && !isHexDigit(text[i])) {
                addRowError(msg::ERROR_GOOSE_MAC_FORMAT_P1, {text}, row);
                return fallback;
            }
        }
        return twoBytes ? kMacBlock + text : kMacBlock + text + "-" + addressByte;
    }
    if (text.size() == 5)
        addRowError(msg::ERROR_GOOSE_MAC_FORMAT_P1, {text}, row);
    else
        addRowError(msg::ERROR_GOOSE_MAC_REPLACEMENT_P1, {text}, row);
    return fallback;
}

} // namespace

void buildGooseControlBlock(ServerModelBuild& build, _mapColumnPCell& row, IXMLServerConfig_LDevice& holder)
{
    const int netAddress = build.controller.nodeRow().getInteger("#net_address");
    // An address beyond one byte cannot go into the last byte of a MAC address: its low byte is used, as the
    // "LA" letters always do.
    if (netAddress < 0 || netAddress > 255)
        addRowError(msg::ERROR_GOOSE_NET_ADDRESS_ABOVE_BYTE_P1, {netAddress}, row);
    const std::string addressByte = byteToHex(netAddress);

    const auto goose = holder.get_GoCB()->add();
    row.setValue(special::GOOSE_LDev->name, holder.get_name());
    row.setValue("#gse_appid", replaceAddressLetters(platform::text::toUpper(row.getText("#gse_appid")), addressByte));

    goose->set_name(row.getText("#gse_id"));
    goose->set_dataSet(getTrimmedCellText(row, "#dataset_name", row.getText("#ctrl_block_name")));
    goose->set_minTime(rangedCell(row, "#gse_min", kDefaultMinTime, 0, kMaxTime, "minTime"));
    goose->set_maxTime(rangedCell(row, "#gse_max", kDefaultMaxTime, 0, kMaxTime, "maxTime"));
    goose->set_desc(transliterate(row.getText("#gse_desc")));

    const auto physical = goose->get_Phys();
    physical->set_appid(rangedCell(row, "#gse_appid", 0, 0, kMaxAppId, "appid"));
    const std::string defaultMac = std::string(kMacBlock) + "DE-" + addressByte;
    physical->set_mac(defaultMac);
    physical->set_vlan(rangedCell(row, "#gse_vlan", build.controller.getGeneralVlan(), 0, kMaxVlan, "vlan"));
    physical->set_vlan_prior(rangedCell(row, "#gse_vlanpr", kDefaultVlanPriority, 0, kMaxVlanPriority, "vlan_prior"));

    const std::string dataSet = goose->get_dataSet() + "_GS";
    goose->set_dataSet(dataSet);
    row.setValue(special::GOOSE_UNIQUE_DS->name, dataSet);

    if (row.contains("#gse_mac")) {
        const std::string text =
            replaceAddressLetters(platform::text::toUpper(platform::text::trim(row.getText("#gse_mac"))), addressByte);
        physical->set_mac(replacedMac(text, addressByte, defaultMac, row));
    }
}

} // namespace pellimor
