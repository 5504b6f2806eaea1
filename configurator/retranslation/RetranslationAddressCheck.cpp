/*
 * Checks the common address and number a signal row gives for one direction, then enters the row
 * in that direction's maps. The row under test is the last of the list: it is dropped if an
 * address is unreadable, or if it would bring in one common address too many. Limits and
 * duplicates that depend on the protocol become deferred errors under a line kind, because they
 * matter only where the direction has such a line. The maps in m_mapRows filled here are later
 * read by the AIST default-address check.
 */
#include "retranslation/RetranslationAddressCheck.h"

#include "controller/ControllerHelpers.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "retranslation/Messages.h"
#include "retranslation/RetranslationErrors.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

// True when an earlier row of the list (every row but the last) carries that object address.
bool earlierRowHasAddress(const std::list<_mapColumnPCell>& rows, int ioa)
{
    const std::string& tag = special::retr_IEC->name;
    // The last row is the one being checked and would match itself, so the loop stops before it.
    // Testing for the tag first keeps a row without a number from being compared at all.
    for (auto it = rows.begin(); it != rows.end() && std::next(it) != rows.end(); ++it) {
        if (it->count(tag) && it->getInteger(tag) == ioa)
            return true;
    }
    return false;
}

// The row's address under the tag (0 when the row gives none), and whether an upper level can read it: a given
// address below 1 cannot be, nor one that is not a number at all (reported where it was read).
struct GivenAddress {
    int value = 0;
    bool number = true;
    bool given = false;
    bool readable() const { return !given || (number && value >= 1); }
};

// An empty cell counts as no address, like a missing one. Passing false for reportUnheld avoids a
// second report of a number too large for an int.
GivenAddress givenAddress(const _mapColumnPCell& row, const std::string& tag, bool reportUnheld = true)
{
    GivenAddress address;
    const auto cell = row.find(tag);
    if (cell == row.end() || _mapColumnPCell::cellValue(cell->second).isEmpty())
        return address;
    address.given = true;
    if (reportUnheld) {
        address.value = row.getInteger(tag, &address.number);
        return address;
    }
    // A text is reported by every reading of it, as it always was; a number no int holds, only by the first.
    row.getNumber(tag, &address.number);
    // A number that does not fit is turned into "not a number" with value 0, so the caller does
    // not also report it as below 1.
    if (address.number) {
        const std::optional<int> held = row.lookupInteger(tag);
        address.number = held.has_value();
        address.value = held.value_or(0);
    }
    return address;
}

} // namespace

// For example, "Сигнал [ТС]" in a row with "#apts" becomes "Сигнала [АПТС]" with the alarm index
// and limit; without "#apts" it becomes "Сигнала [ТС]" and stays discrete.
RetranslationKind retranslationKindOf(std::string_view kindText, const _mapColumnPCell& row)
{
    RetranslationKind kind;
    kind.message = std::string(kindText);
    const bool alarm = row.count("#apts") != 0;
    const std::string signal = "Сигнал";
    if (const auto at = kind.message.find(signal); at != std::string::npos) {
        kind.index = retrkind::kDiscrete;
        kind.message.insert(at + signal.size(), "а");
        if (alarm) {
            kind.index = retrkind::kAlarm;
            if (const auto bracket = kind.message.find('['); bracket != std::string::npos)
                kind.message.insert(bracket + 1, "АП");
        }
    }
    // Tested after the insertion above: "[ТИ]" in an alarm row has become "[АПТИ]" by now, so that
    // row keeps the alarm index and limit.
    const bool analog = kind.message.find("[ТИ]") != std::string::npos;
    kind.aistLimit = analog ? kAistAnalogLimit : (alarm ? kAistAlarmLimit : kAistDiscreteLimit);
    if (analog)
        kind.index = retrkind::kAnalog;
    return kind;
}

bool hasReadableAddresses(stRetranslation& direction, const _mapColumnPCell& row, std::string_view kindText,
                          bool numberRequired)
{
    const std::string& caTag = special::retr_CA->name;
    // The set is keyed by sheet row and lets a row checked again for this direction skip a
    // common-address error it has already had.
    const bool caReported = direction.m_setRefusedCA.count(row.m_nRow) != 0;
    const GivenAddress commonAddress = givenAddress(row, caTag, !caReported);
    // Not held as an int yet still numeric means the value was too large and has just been
    // reported, so the row is remembered. Plain text is not remembered.
    if (commonAddress.given && !commonAddress.number && row.isNumber(caTag, false))
        direction.m_setRefusedCA.insert(row.m_nRow);
    GivenAddress objectAddress = givenAddress(row, special::retr_IEC->name);
    // When a number is required, a missing one is treated as a given 0, which fails the readable
    // test and is reported as below 1.
    objectAddress.given = objectAddress.given || numberRequired;
    if (commonAddress.readable() && objectAddress.readable())
        return true;
    const std::string kind = retranslationKindOf(kindText, row).message;
    if (commonAddress.number && !commonAddress.readable() && !caReported) {
        addRowError(msg::ERROR_RETR_CA_ADDRESS_BELOW_ONE_P3, {direction.m_strName, kind, commonAddress.value}, row);
        direction.m_setRefusedCA.insert(row.m_nRow);
    }
    if (objectAddress.number && !objectAddress.readable())
        addRowError(msg::ERROR_RETR_IOA_ADDRESS_BELOW_ONE_P3, {direction.m_strName, kind, objectAddress.value}, row);
    return false;
}

void checkRetranslationAddresses(stRetranslation& direction, std::list<_mapColumnPCell>& rows,
                                 std::string_view kindText, bool allowNonUniqueIec)
{
    if (rows.empty())
        return;
    _mapColumnPCell& row = rows.back();
    // Below 1 no protocol carries an address: the row is refused at once, and never retranslated over this
    // direction.
    if (!hasReadableAddresses(direction, row, kindText)) {
        // This destroys the element `row` refers to, so nothing may use it afterwards.
        rows.pop_back();
        return;
    }
    const RetranslationKind kind = retranslationKindOf(kindText, row);
    const std::string& name = direction.m_strName;
    // Past the check above, 0 means the row gives no common address. Such rows are kept under key
    // 0, where checkAistDefaultAddress looks for them.
    const int ca = row.getInteger(special::retr_CA->name);
    const int ioa = row.getInteger(special::retr_IEC->name);

    // The range tests are independent and none drops the row, so one row can collect several
    // deferred errors. The common-address limit is the same for both IEC address widths, hence
    // anyIecLine.
    if (ca > kIecMaxCommonAddress) {
        addDeferredError(direction, linekind::kIec, row, msg::ERROR_RETR_CA_ADDRESS_NOT_VALID_P5,
                         {name, "МЭК", kind.message, kIecMaxCommonAddress, ca})
            .anyIecLine = true;
    }
    if (ioa > kIecMaxTwoByteAddress) {
        addDeferredError(direction, linekind::kIecTwoByte, row, msg::ERROR_RETR_IOA_ADDRESS_NOT_VALID_P6,
                         {name, "МЭК-101", kind.message, kIecMaxTwoByteAddress, " (2 байта)", ioa});
    }
    if (ioa > kIecMaxThreeByteAddress) {
        addDeferredError(direction, linekind::kIec, row, msg::ERROR_RETR_IOA_ADDRESS_NOT_VALID_P6,
                         {name, "МЭК-104", kind.message, kIecMaxThreeByteAddress, " (3 байта)", ioa});
    }
    if (ca > kAistMaxCommonAddress) {
        addDeferredError(direction, linekind::kAist, row, msg::ERROR_RETR_CA_ADDRESS_NOT_VALID_P5,
                         {name, "АИСТ", kind.message, kAistMaxCommonAddress, ca});
    }
    if (ioa > kind.aistLimit) {
        addDeferredError(direction, linekind::kAist, row, msg::ERROR_RETR_IOA_ADDRESS_NOT_VALID_P6,
                         {name, "АИСТ", kind.message, kind.aistLimit, "", ioa});
    }

    // Key 0 counts as an address too. One over the limit is taken out again, so the set stays full
    // and later rows with that address are refused as well.
    if (direction.m_setCA.insert(ca).second &&
        direction.m_setCA.size() > static_cast<std::size_t>(kMaxCommonAddressesPerDirection)) {
        direction.m_setCA.erase(ca);
        addRowError(msg::ERROR_MEK_MAX_CA_PER_INTERFACE_REACHED_P3,
                    {name, std::string(kindText), kMaxCommonAddressesPerDirection}, row);
        // A copy is needed, since remove_if destroys the row itself while others are still being
        // compared with it.
        const _mapColumnPCell refused = row;
        rows.remove_if([&refused](const _mapColumnPCell& r) { return !rowsDiffer(r, refused); });
        return;
    }

    // IEC numbers must be unique across kinds, AIST numbers within one. A discrete 10 followed by
    // an analog 10 under the same address is an IEC duplicate, unless repeats are allowed, but no
    // AIST one.
    auto& byKind = direction.m_mapRows[ca];
    auto& all = byKind[retrkind::kAny];
    auto& own = byKind[kind.index];
    bool iecDuplicate = false;
    // The first row to use a number keeps the entry. With allowNonUniqueIec a taken number is a
    // duplicate only if an earlier row of this same list carries it.
    if (!all.count(ioa))
        all.emplace(ioa, row.deepCopy());
    else
        iecDuplicate = !allowNonUniqueIec || earlierRowHasAddress(rows, ioa);
    if (iecDuplicate) {
        // The mark goes on the row in the list, which stays there. It is set before the copy for
        // `own` is made, so that copy carries it.
        row.setValue(special::Retr_MEK_Ingore->name, std::string());
        addDeferredError(direction, linekind::kIec, row, msg::ERROR_MEK_IEC_ADDRESS_ALREADY_IN_USE_P3,
                         {name, "МЭК", ioa})
            .anyIecLine = true;
    }
    if (own.count(ioa)) {
        row.setValue(special::Retr_AIST_Ingore->name, std::string());
        addDeferredError(direction, linekind::kAist, row, msg::ERROR_MEK_IEC_ADDRESS_ALREADY_IN_USE_P3,
                         {name, "АИСТ", ioa});
    } else {
        own.emplace(ioa, row.deepCopy());
    }
}

} // namespace pellimor
