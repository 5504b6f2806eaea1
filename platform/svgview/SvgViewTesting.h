// What tests need beyond the library's interface: raising the callbacks as a user's mouse would, and the number
// by which the call log names a view.
#pragma once

#include <cstdint>
#include <string>

namespace platform::svgview::testing {

// The selection callback with these ids (lines); gives the goNextNode the receiver left.
bool fireSelect(void* view, const std::string& ids);
void fireClick(void* view, const std::string& ids, std::int32_t typeEvent);
void fireMove(void* view, const std::string& ids, std::int32_t typeEvent);
// The view's number in the call log (1 for the first view made in the process); 0 for no view.
int viewNumber(const void* view);

} // namespace platform::svgview::testing
