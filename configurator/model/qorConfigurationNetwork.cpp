// Network addresses and subnets of the model: the subnet row of the Description sheet, the common check of a row's
// VLAN, IP address, mask and gateway with the register of used addresses, and the address helpers.
#include "model/qorConfiguration.h"

#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"
#include "vocabulary/TagSets.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace pellimor {

namespace {

// The highest VLAN number.
constexpr std::int64_t kMaxVlan = 4094;

// A part of a dotted address: plain decimal digits (leading zeros allowed); nullopt for anything else. Values too
// large for any octet are capped, which keeps them above every maximum.
std::optional<std::uint32_t> addressPart(std::string_view part)
{
    if (part.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'), 100000);
    }
    return value;
}

// The text up to and including its last '.'.
std::string networkPrefix(std::string_view address)
{
    const std::size_t dot = address.rfind('.');
    return std::string(dot == std::string_view::npos ? std::string_view() : address.substr(0, dot + 1));
}

} // namespace

bool isValidIpAddress(std::string_view text, std::uint32_t maximum)
{
    std::string rest = std::string(text) + ".";
    for (int index = 0; index < 4; ++index) {
        const std::size_t dot = rest.find('.');
        const auto part = addressPart(std::string_view(rest).substr(0, dot == std::string::npos ? 0 : dot));
        if (!part || *part > maximum || (index == 0 && *part == 0))
            return false;
        rest.erase(0, dot + 1);
    }
    return rest.empty();
}

std::string shiftIpForVlan(std::string& address, const _mapColumnPCell& row)
{
    const std::size_t dot = address.rfind('.');
    const std::size_t start = dot == std::string::npos ? 0 : dot + 1;
    std::int64_t octet = 0;
    for (std::size_t i = start; i < address.size() && address[i] >= '0' && address[i] <= '9'; ++i)
        octet = std::min<std::int64_t>(octet * 10 + (address[i] - '0'), 1'000'000'000);

    if (octet > 154)
        addRowError(msg::ERROR_VLAN_SHIFT_OCTET_P2, {octet, row.getTagText(*codes::network::general_ip)}, row);

    std::int64_t shifted = (octet + 100) % 256;
    if (shifted == 0 || shifted == 255)
        shifted = 1;
    address = address.substr(0, start) + std::to_string(shifted);
    return address;
}

bool qorConfiguration::checkNetworkSettings(_mapColumnPCell& row, const stTagData& vlan, const stTagData& ip,
                                            const stTagData& mask, const stTagData& gateway,
                                            std::string_view networkName, bool reportDuplicate, bool registerIp)
{
    bool result = true;

    if (row.contains(vlan.name)) {
        bool isNumber = true;
        const int number = row.getInteger(vlan.name, &isNumber);
        if (!isNumber) {
            // Reported by the number read; the cell goes so that nothing downstream reads it as VLAN 0.
            row.erase(vlan.name);
        } else if (number < 0 || number > kMaxVlan) {
            addRowError(msg::ERROR_BAD_VLAN_ID_P2, {networkName, number}, row);
            result = false;
        }
    }

    if (row.contains(ip.name)) {
        const std::string address = row.getTagText(ip);
        if (!isValidIpAddress(address, 254)) {
            addRowError(msg::ERROR_BAD_IP_P2, {networkName, address}, row);
            result = false;
        } else if (registerIp) {
            const auto [it, inserted] = m_usedIpAddresses.try_emplace(address, networkName);
            if (!inserted && reportDuplicate) {
                addRowError(msg::ERROR_NOT_UNIQUE_IP_P3, {networkName, address, it->second}, row);
                result = false;
            }
        }
    }

    // A mask or gateway given must be a dotted address of its kind.
    const auto checkDotted = [&](const stTagData& tag, std::uint32_t maximum, const platform::text::Message& message) {
        if (!row.contains(tag.name))
            return;
        const std::string text = row.getTagText(tag);
        if (!isValidIpAddress(text, maximum)) {
            addRowError(message, {networkName, text}, row);
            result = false;
        }
    };
    checkDotted(mask, 255, msg::ERROR_BAD_MASK_P2);
    checkDotted(gateway, 254, msg::ERROR_BAD_GATE_P2);
    return result;
}

void qorConfiguration::checkSubnets(const _mapColumnPCell& row)
{
    namespace c = codes::network;
    // A copy of its own: the prefixes written below must not reach the reader's row.
    m_subnetRow = row.deepCopy();

    // A subnet refused, or given without its address, leaves nothing of itself that a node's address, mask, gateway
    // or VLAN could be built from.
    const auto refuseSubnet = [this](std::initializer_list<const stTagData*> cells) {
        for (const stTagData* cell : cells)
            m_subnetRow.erase(cell->name);
    };
    if (!m_subnetRow.contains(c::general_ip->name)) {
        addRowError(msg::kNoMainSubnetIp, row);
        refuseSubnet({c::general_vlan, c::general_mask, c::general_gateway});
    } else if (checkNetworkSettings(m_subnetRow, *c::general_vlan, *c::general_ip, *c::general_mask,
                                    *c::general_gateway, msg::kMainSubnetName, false, true)) {
        m_subnetRow.setValue(c::general_ip->name, networkPrefix(m_subnetRow.getTagText(*c::general_ip)));
    } else {
        refuseSubnet({c::general_vlan, c::general_ip, c::general_mask, c::general_gateway});
    }

    if (!m_subnetRow.contains(c::reserve_ip->name)) {
        addRowError(msg::kNoReserveSubnetIp, row);
        refuseSubnet({c::reserve_vlan, c::reserve_mask, c::reserve_gateway});
        return;
    }
    if (!checkNetworkSettings(m_subnetRow, *c::reserve_vlan, *c::reserve_ip, *c::reserve_mask, *c::reserve_gateway,
                              msg::kReserveSubnetName, false, true)) {
        refuseSubnet({c::reserve_vlan, c::reserve_ip, c::reserve_mask, c::reserve_gateway});
        return;
    }
    m_subnetRow.setValue(c::reserve_ip->name, networkPrefix(m_subnetRow.getTagText(*c::reserve_ip)));
    if (m_subnetRow.getTagText(*c::reserve_ip) == m_subnetRow.getTagText(*c::general_ip))
        addRowError(msg::kSubnetsCoincide, row);
}

std::string qorConfiguration::subnetAddress(std::string_view prefixTag, std::int64_t number) const
{
    const auto prefix = m_subnetRow.find(prefixTag);
    if (prefix == m_subnetRow.end() || !prefix->second)
        return {};
    return m_subnetRow.getText(prefixTag) + std::to_string(number);
}

} // namespace pellimor
