// A log sink for tests and fuzz targets: keeps every line the run logs; safe to use from several threads.
#pragma once

#include "kernel/LogSink.h"

#include <mutex>
#include <string>
#include <vector>

namespace pellimor {

class RecordingLogSink : public LogSink {
public:
    void appendLine(const std::string& line) override;
    void clear() override;

    // The lines as delivered, date and time included.
    std::vector<std::string> lines() const;
    // The texts of the lines, without their date, time and the two blanks after them.
    std::vector<std::string> texts() const;
    // How many times the log was cleared.
    int clearCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_clearCount = 0;
};

} // namespace pellimor
