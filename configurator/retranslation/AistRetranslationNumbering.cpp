/*
 * Records which line kinds a direction's devices use and finds the numbers that collide once rows
 * without a common address fall under an AIST device's default one. Registering a device works out
 * its kind, runs the collision check if the kind is AIST, then stores the kind in the direction.
 * The check reads m_mapRows, which checkRetranslationAddresses fills, so it sees just the rows
 * entered there by then.
 */
#include "retranslation/AistRetranslationNumbering.h"

#include "controller/ControllerHelpers.h"
#include "devices/qorDevice.h"
#include "lines/qorInterface.h"
#include "retranslation/Messages.h"
#include "retranslation/RetranslationAddressCheck.h"
#include "retranslation/RetranslationErrors.h"
#include "vocabulary/SpecialTags.h"

#include <array>
#include <string_view>

namespace pellimor {

namespace {

// Indexed by the retrkind value, so the order must follow those constants; the loop in
// checkAistDefaultAddress starts at kDiscrete.
constexpr std::array<std::string_view, 5> kKindNames = {"", "Сигнал [ТС]", "Сигнал [ТИ]", "Сигнал [АПТС]", "ТУ"};

} // namespace

std::int32_t retranslationLineKind(const qorDevice& device)
{
    auto code = static_cast<std::int32_t>(device.isKind(linetype::kFamilyMask));
    if (code == linekind::kIec) {
        // A device without a line counts as two-byte only when its own row gives the length 2.
        const bool twoByte = device.row().getInteger(special::mek_Len_IEC->name) == 2 ||
                             (device.m_line && !device.m_line->isVirtualPort(true));
        if (twoByte)
            code = linekind::kIecTwoByte;
    }
    return code;
}

void registerRetranslationLine(stRetranslation& direction, const qorDevice* device)
{
    if (!device)
        return;
    const std::int32_t code = retranslationLineKind(*device);
    if (code == linekind::kAist)
        checkAistDefaultAddress(direction, device->row().getInteger("#module_addr"));
    direction.m_setLineKinds.insert(code);
}

void checkAistDefaultAddress(stRetranslation& direction, int defaultAddress)
{
    // The set remembers compared addresses, so a second device with the same default repeats no
    // errors. Rows must therefore be in m_mapRows before the first such device is registered.
    if (!direction.m_setAist.insert(defaultAddress).second)
        return;
    // Without a module address the default address is 0, the very set of the rows without a common address:
    // comparing it with itself would report every one of their numbers.
    if (defaultAddress == 0)
        return;
    for (int kind = retrkind::kDiscrete; kind <= retrkind::kCommand; ++kind) {
        // Indexing creates an empty entry for a missing address or kind, which gives an empty
        // intersection. With numbers 5 and 7 here and 7 and 9 under the default address, one error
        // is added, for 7.
        const auto& withoutAddress = direction.m_mapRows[0][kind];
        const auto& withDefault = direction.m_mapRows[defaultAddress][kind];
        for (const auto& [number, row] : intersectByNumber(withoutAddress, withDefault)) {
            addDeferredError(direction, linekind::kAist, row, msg::ERROR_AIST_IEC_ADDRESS_ALREADY_IN_USE_P4,
                             {direction.m_strName, kKindNames[static_cast<std::size_t>(kind)], number, defaultAddress});
        }
    }
}

bool clashesWithDefaultAddress(const stRetranslation& direction, int kind, int number, int defaultAddress)
{
    if (defaultAddress == 0)
        return false;
    // Looked up with find, since the direction is const and a query must not add empty entries.
    const auto byKind = direction.m_mapRows.find(defaultAddress);
    if (byKind == direction.m_mapRows.end())
        return false;
    const auto rows = byKind->second.find(kind);
    return rows != byKind->second.end() && rows->second.count(number) != 0;
}

std::map<std::int32_t, _mapColumnPCell> intersectByNumber(const std::map<std::int32_t, _mapColumnPCell>& rows,
                                                          const std::map<std::int32_t, _mapColumnPCell>& other)
{
    // Copying from `rows` decides whose cells come back: the caller reports the row without an
    // address, not its rival.
    std::map<std::int32_t, _mapColumnPCell> common = rows;
    std::erase_if(common, [&other](const auto& entry) { return !other.count(entry.first); });
    return common;
}

} // namespace pellimor
