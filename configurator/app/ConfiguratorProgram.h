// The maker's configurator program as a build uses it: making sure it is not running (asking its window to close
// and waiting), starting it with "-import" and the configuration document in the work folder, and waiting for the
// import result it reports to the main window. The program is recognised by its executable's full path, and only
// a window of that program is asked to close.
#pragma once

#include "app/ImportStatus.h"
#include "app/RunDecoder.h"

#include "platform/win/Process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pellimor {

class ConfiguratorProgram {
public:
    // The waits the build makes; tests shorten them.
    struct Timing {
        int closeAttempts = 31;
        std::chrono::milliseconds closeStep{1000};
        std::chrono::milliseconds firstImportWait{3000};
        std::chrono::milliseconds importPoll{1000};
        std::chrono::milliseconds importLimit{600000};
        // After the program has ended, how long a result it sent before ending may still take to arrive.
        std::chrono::milliseconds lateResult{1000};
        // How often a wait looks at the break byte.
        std::chrono::milliseconds breakSlice{50};
    };

    static constexpr const char* kProgramName = "Configurator.exe";

    // `binFolder`: the base software's BIN folder, where the program lies.
    ConfiguratorProgram(const std::string& binFolder, ImportStatus& status, Timing timing);
    ConfiguratorProgram(const std::string& binFolder, ImportStatus& status);
    ~ConfiguratorProgram();

    // True when the program is not running (any more); false when it could not be closed or the run was broken.
    bool checkClosed(const BreakFlag& breakByte);
    // Starts the program with "-import" joined to "out.xml", the work folder as its current folder. The import
    // status is cleared and armed for that process before it starts. False, with the reason, when it could not start.
    bool start(const std::string& workFolder, std::string& error);
    // Waits for the import result: the status once it is known or the wait has run out (1, 2, -1 or 0); nullopt when
    // the run was broken. The status takes no further results afterwards.
    std::optional<std::int32_t> waitForImport(const BreakFlag& breakByte);

    // True when a process runs whose executable is the program's (full path, links resolved).
    bool isRunning() const;
    // Asks the first window that carries the configurator's title and belongs to a process of the program to close.
    void closeWindow() const;

    // What the configurator's main window title contains.
    static constexpr const char* kWindowTitlePart = "QOR Конфигуратор, Дистрибутив \"Велирон\" версии";

    const std::filesystem::path& executable() const { return m_executable; }

private:
    // Sleeps `total`, looking at the break byte every slice (and ending early once `done` holds); false when the
    // break byte was set.
    bool sleep(std::chrono::milliseconds total, const BreakFlag& breakByte,
               const std::function<bool()>& done = nullptr) const;

    std::filesystem::path m_executable;
    ImportStatus& m_status;
    Timing m_timing;
    std::optional<platform::win::Process> m_process;
};

} // namespace pellimor
