/*
 * Holds the lines in one vector guarded by a mutex, which also covers the file append, so lines
 * from several threads reach memory and file in the same order. Readers get a copy.
 */
#include "platform/svgview/SvgCallLog.h"

#include "platform/win/Folders.h"

#include <cstdlib>
#include <mutex>

namespace platform::svgview {

namespace {

std::mutex g_mutex;
std::vector<std::string> g_lines;

} // namespace

void logCall(const std::string& line)
{
    const std::lock_guard lock(g_mutex);
    g_lines.push_back(line);
    if (const char* file = std::getenv("QOR_SVGVIEW_CALL_LOG"); file && *file)
        platform::win::appendToFile(file, line + "\n");
}

std::vector<std::string> callLog()
{
    const std::lock_guard lock(g_mutex);
    return g_lines;
}

void clearCallLog()
{
    const std::lock_guard lock(g_mutex);
    g_lines.clear();
}

} // namespace platform::svgview
