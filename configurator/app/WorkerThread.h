// A run on its own thread: the run record that the main window hands over, the worker's routine with its
// exception edges, starting a run and waiting for it to end after a break. At most one run exists at a time; the
// window refuses a second one while `stillActive()`.
#pragma once

#include "app/ConfiguratorProgram.h"
#include "app/ImportStatus.h"
#include "app/RunDecoder.h"
#include "app/RunPipeline.h"
#include "app/RunTray.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pellimor {

// What the worker switches on the main window: every run control off at the start of a run, on at its end.
class RunControls {
public:
    virtual ~RunControls() = default;
    virtual void setRunControls(bool enable) = 0;
};

// The run record: one per main window, alive as long as any worker that uses it.
struct stThreadData {
    RunControls* owner = nullptr;    // the main window, whose controls the run switches
    RunTrayIcon* trayIcon = nullptr; // the icon on which the run's balloons appear
    std::string workbook;
    std::string projectFolder;
    std::string modelFolder;       // the OPC-model folder
    std::string workstationFolder; // the operator-workstation project folder
    bool checkOnly = false;
    bool generate = false;  // never set together with checkOnly; both clear: a build
    BreakFlag breakByte{0}; // set by the user's break, polled by the run
};

// What a run needs besides its record.
struct RunServices {
    DecoderFactory makeDecoder;
    ImportStatus* importStatus = &s_importStatus;
    ConfiguratorProgram::Timing timing;
};

// The worker's routine: the controls off, the decoder made, the run, the decoder gone, the controls on again.
// Exceptions stop here: they are logged and shown, and the controls are switched back on.
RunOutcome buildConfigurationThread(stThreadData& record, const RunServices& services);

class WorkerThread {
public:
    WorkerThread() = default;
    // Waits for a run that is still going on, so that nothing it uses is freed under it.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // A thread of an earlier run exists (ended or not).
    bool exists() const { return m_thread.joinable(); }
    // The thread still runs.
    bool stillActive() const { return m_active.load(); }

    // Starts a run of the record: the old thread is let go, an empty line goes to the log, and the worker starts.
    // A thread that cannot be created is logged and shown ("CreateThread: ..."); false then.
    bool start(stThreadData& record, const RunServices& services);

    // The wait after a break: up to `checks` looks at the thread, `step` apart, `pump` called between them so that
    // the window keeps handling its messages.
    void waitForEnd(int checks, std::chrono::milliseconds step, const std::function<void()>& pump) const;
    // Waits for the thread to end and lets it go.
    void join();

    // How the last ended run went.
    RunOutcome lastOutcome() const;

private:
    std::thread m_thread;
    std::atomic<bool> m_active{false};
    mutable std::mutex m_mutex;
    RunOutcome m_outcome;
};

// The console face's exit status for a run's outcome: 0 without problems, 1 with errors in the workbook or the
// description files, 2 when the run could not complete, 3 when it completed but what it wrote into the workbook
// (its errors, old ones cleared) could not be saved.
int exitStatusOf(const RunOutcome& outcome);

} // namespace pellimor
