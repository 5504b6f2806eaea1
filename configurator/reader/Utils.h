// Small shared values of the program.
#pragma once

#include <string_view>

namespace pellimor::utils {

// What the configuration model's address routines return when an address cannot be worked out; callers compare
// results with it.
inline constexpr std::string_view Err = "Err";

} // namespace pellimor::utils
