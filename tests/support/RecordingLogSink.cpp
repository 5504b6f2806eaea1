#include "RecordingLogSink.h"

namespace pellimor {

void RecordingLogSink::appendLine(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    m_lines.push_back(line);
}

void RecordingLogSink::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
    ++m_clearCount;
}

std::vector<std::string> RecordingLogSink::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> RecordingLogSink::texts() const
{
    std::vector<std::string> result;
    for (const std::string& line : lines()) {
        // The date and the time are separated by one blank; the text follows the first two blanks in a row.
        const auto gap = line.find("  ");
        result.push_back(gap == std::string::npos ? line : line.substr(gap + 2));
    }
    return result;
}

int RecordingLogSink::clearCount() const
{
    std::lock_guard lock(m_mutex);
    return m_clearCount;
}

} // namespace pellimor
