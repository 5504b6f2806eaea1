// The result of the configurator's import for the current build. The configurator reports it with a window message
// to the main window; the run waits for it. A result is taken only from the configurator process that this run
// started and only from its start until the run stops waiting; it is cleared when that process is started, never in
// the middle of the run, so that a quick result is not lost.
#pragma once

#include "platform/win/Process.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pellimor {

class ImportStatus {
public:
    static constexpr std::int32_t None = 0;      // no result yet
    static constexpr std::int32_t Succeeded = 1; // lParam 1
    static constexpr std::int32_t Failed = 2;    // any other lParam: the import reported errors
    static constexpr std::int32_t Ended = -1;    // the configurator ended without reporting

    // Clears the status and takes results from now on, while the configurator is being started; results that come
    // before its process id is known are kept aside until `expect` names it.
    void prepare();
    // The configurator runs as `pid`: its result, also one that came while it was being started, is taken.
    void expect(pid_t pid);
    // Takes no more results.
    void stop();
    // A result message from `sender`: stored (1 for lParam 1, else 2) when it comes from the expected process while
    // results are taken and none is stored yet. True when it was stored.
    bool offer(pid_t sender, std::int64_t lParam);
    // The configurator ended: -1, but only while no result is stored.
    void markEnded();
    std::int32_t value() const { return m_status.load(); }

private:
    struct Early {
        pid_t sender;
        std::int64_t lParam;
    };
    void store(std::int64_t lParam);

    std::mutex m_mutex;
    std::atomic<std::int32_t> m_status{None};
    pid_t m_expected = 0;
    bool m_taking = false;
    std::vector<Early> m_early;
};

// The import status of the process: written by the main window's message handling, read by the run.
extern ImportStatus s_importStatus;

} // namespace pellimor
