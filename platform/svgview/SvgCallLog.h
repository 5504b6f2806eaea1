// The library's call log: every call, one line "name(arguments)", kept in memory for the tests of this process and
// appended to the file that QOR_SVGVIEW_CALL_LOG names (when set), for tests that watch a whole program.
#pragma once

#include <string>
#include <vector>

namespace platform::svgview {

void logCall(const std::string& line);
std::vector<std::string> callLog();
void clearCallLog();

} // namespace platform::svgview
