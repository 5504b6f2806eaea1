// What the debug verify() of a data structure reports: the first invariant it finds broken, named by the structure
// and the invariant's number in the structure's header, with what was seen; empty text when every invariant holds.
// verify() is a debug check: release builds check nothing and report nothing.
#pragma once

#include <string>
#include <string_view>

namespace pellimor {

#ifdef NDEBUG
inline constexpr bool kVerifyInvariants = false;
#else
inline constexpr bool kVerifyInvariants = true;
#endif

inline std::string invariantBroken(std::string_view structure, int number, std::string_view seen)
{
    return std::string(structure) + " invariant " + std::to_string(number) + ": " + std::string(seen);
}

} // namespace pellimor
