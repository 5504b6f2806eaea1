/*
 * Runs one configuration run on a separate thread and keeps its outcome for the window. Starting
 * clears the break flag and launches the routine, which switches the controls, makes the decoder
 * and drives the pipeline; the outcome is stored under a mutex before the thread reports itself
 * inactive. The record is shared by reference with the worker and must outlive the run, while the
 * services are copied.
 */
#include "app/WorkerThread.h"

#include "app/ShellMessages.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/LogSink.h"

#include "platform/win/Notifier.h"

namespace pellimor {

namespace {

void showThreadBox(const std::string& text)
{
    platform::win::notifier().messageBox(text, std::string(), platform::win::BoxIcon::None,
                                         platform::win::BoxButtons::Ok);
}

// Steps 3 to 7 of the routine: the decoder exists from its construction to the end of the run.
RunOutcome runDecoder(stThreadData& record, const RunServices& services)
{
    std::unique_ptr<RunDecoder> decoder = services.makeDecoder(record.breakByte);
    RunTrayScope tray(record.trayIcon);
    // The pipeline refers to the decoder, so the decoder is declared first: locals are destroyed
    // in reverse order, and it goes last.
    RunPipeline pipeline(*decoder, record.breakByte, record.checkOnly, record.generate, *services.importStatus,
                         services.timing);
    return pipeline.run({record.workbook, record.projectFolder, record.modelFolder, record.workstationFolder});
}

} // namespace

RunOutcome buildConfigurationThread(stThreadData& record, const RunServices& services)
{
    RunOutcome outcome;
    // Set beforehand, so that a run ended by an exception, which never assigns an outcome, is
    // reported as failed.
    outcome.kind = RunOutcome::Failed;
    try {
        if (record.owner)
            record.owner->setRunControls(false);
        // The inner try keeps a failed run from skipping the step that switches the controls back
        // on.
        try {
            outcome = runDecoder(record, services);
        } catch (const std::exception& e) {
            logMessage(std::string(msg::kThread2Prefix) + e.what());
            showThreadBox(std::string(msg::kThreadBoxPrefix) + e.what());
        } catch (...) {
            logMessage(msg::kThread2Unknown);
        }
        if (record.owner)
            record.owner->setRunControls(true);
    } catch (const std::exception& e) {
        logMessage(std::string(msg::kThread1Prefix) + e.what());
        showThreadBox(std::string(msg::kThreadBoxPrefix) + e.what());
    } catch (...) {
        logMessage(msg::kThread1Unknown);
    }
    return outcome;
}

WorkerThread::~WorkerThread()
{
    join();
}

bool WorkerThread::start(stThreadData& record, const RunServices& services)
{
    // Blocks until an earlier run has ended. Assigning to a std::thread that is still joinable
    // would terminate the process.
    join();
    record.breakByte.store(0);
    if (LogSink* sink = logSink())
        sink->appendLine(std::string());
    try {
        // Set before the thread exists: set afterwards, it could overwrite the false of a very
        // short run and leave the worker active for good.
        m_active.store(true);
        m_thread = std::thread([this, &record, services] {
            const RunOutcome outcome = buildConfigurationThread(record, services);
            {
                std::lock_guard lock(m_mutex);
                m_outcome = outcome;
            }
            // Cleared after the outcome is stored, so whoever sees the worker inactive reads the
            // outcome of this run.
            m_active.store(false);
        });
    } catch (const std::exception& e) {
        m_active.store(false);
        logMessage(std::string(msg::kCreateThreadPrefix) + e.what());
        showThreadBox(std::string(msg::kCreateThreadPrefix) + e.what());
        return false;
    }
    return true;
}

void WorkerThread::waitForEnd(int checks, std::chrono::milliseconds step, const std::function<void()>& pump) const
{
    for (int i = 0; i < checks; ++i) {
        if (!stillActive())
            return;
        // No sleep follows the last look: 3 checks make 3 looks with 2 sleeps between them, and 0
        // checks return at once.
        if (i + 1 == checks)
            return;
        std::this_thread::sleep_for(step);
        if (pump)
            pump();
    }
}

void WorkerThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

RunOutcome WorkerThread::lastOutcome() const
{
    std::lock_guard lock(m_mutex);
    return m_outcome;
}

int exitStatusOf(const RunOutcome& outcome)
{
    if (outcome.kind != RunOutcome::Completed)
        return 2;
    return outcome.status != 0 ? 1 : 0;
}

} // namespace pellimor
