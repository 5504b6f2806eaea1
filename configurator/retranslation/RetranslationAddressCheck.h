// The address check of a signal just added to one of a direction's row lists: the range limits of every protocol
// the direction may use (kept as deferred errors under the line kind they concern), the limit of distinct common
// addresses (reported at once; the row leaves the list), and the duplicate marks of IEC and AIST lines.
#pragma once

#include "kernel/stRetranslation.h"

#include <list>
#include <string_view>

namespace pellimor {

// Signal kind indices of the address index: 0 any kind, 1 discrete, 2 analog, 3 alarm discrete, 4 command and
// notification.
namespace retrkind {
inline constexpr int kAny = 0;
inline constexpr int kDiscrete = 1;
inline constexpr int kAnalog = 2;
inline constexpr int kAlarm = 3;
inline constexpr int kCommand = 4;
} // namespace retrkind

// The most distinct common addresses one direction may use.
inline constexpr int kMaxCommonAddressesPerDirection = 99;

// The kind index and the highest AIST number of a row of a list whose kind text is `kindText` ("Сигнал [ТС]",
// "Сигнал [ТИ]", "ТУ", "Опов.ТУ"); `message` receives the kind text the range messages name.
struct RetranslationKind {
    int index = retrkind::kCommand;
    int aistLimit = 32;
    std::string message;
};
RetranslationKind retranslationKindOf(std::string_view kindText, const _mapColumnPCell& row);

// False, with the row error, when the row gives a common address ("$retr_CA") or a number ("$retr_IEC") below 1,
// which no upper level can read; also false for one that is not a number, reported where it was read, and for a
// number no int holds, reported as such (a common address once for the direction, though the signal, its
// telecontrol and its notification each read it). With `numberRequired`, a row that gives no number is refused
// like one that gives 0.
bool hasReadableAddresses(stRetranslation& direction, const _mapColumnPCell& row, std::string_view kindText,
                          bool numberRequired = false);

// Checks the last row of `rows` (one of the direction's four lists); a row without readable addresses leaves it.
void checkRetranslationAddresses(stRetranslation& direction, std::list<_mapColumnPCell>& rows,
                                 std::string_view kindText, bool allowNonUniqueIec);

} // namespace pellimor
