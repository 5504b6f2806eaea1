// Watches one file's last-write date once a second and raises a change event when the date moves; the panel
// reloads its picture (or asks to) on that event.
#pragma once

#include "svgpanel/TTimer.h"

#include <functional>
#include <optional>
#include <string>

namespace pellimor::svgpanel {

class TqorCheckModifiedFile : public TTimer {
public:
    using TNotifyEvent = std::function<void(TqorCheckModifiedFile* sender)>;

    // The date is not read here: the first tick on an existing file raises the event.
    TqorCheckModifiedFile(std::string fileName, TNotifyEvent onChange);

    const std::string& FileName() const { return m_fileName; }
    void SetFileName(const std::string& value);

    // The file's last-write time as a local date-time in days (to the millisecond); none for a missing file or a
    // directory.
    static std::optional<double> FileDate(const std::string& fileName);

private:
    void Tick();

    TNotifyEvent m_OnChange;
    double m_fileDate = 0.0;
    std::string m_fileName;
};

} // namespace pellimor::svgpanel
