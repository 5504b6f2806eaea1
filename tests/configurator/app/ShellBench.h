// A scratch installation for the shell's run tests: a private runtime folder of its own (so that windows, the
// instance mutex and "Dirs.txt" never meet those of another test or of the user), a BIN folder holding the
// configurator stand-in, a work folder, and a run helper that drives the worker thread while the test's thread
// handles the window messages, as the console face does.
#pragma once

#include "RecordingLogSink.h"
#include "app/RunTray.h"
#include "app/SingleInstance.h"
#include "app/WorkerThread.h"

#include "ScriptedDecoder.h"
#include "TestSupport.h"

#include "platform/win/Notifier.h"
#include "platform/win/Process.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace shelltest {

inline std::filesystem::path standInProgram()
{
    return PELLIMOR_CONFIGURATOR_STANDIN;
}

struct RunResult {
    pellimor::RunOutcome outcome;
    std::vector<std::string> log; // texts, without date and time
    std::vector<platform::win::RecordingNotifier::Balloon> balloons;
    std::vector<platform::win::RecordingNotifier::Box> boxes;

    bool logged(const std::string& text) const { return std::find(log.begin(), log.end(), text) != log.end(); }
    const platform::win::RecordingNotifier::Balloon* balloon(const std::string& title) const
    {
        for (const auto& b : balloons) {
            if (b.title == title)
                return &b;
        }
        return nullptr;
    }
};

class ShellBench {
public:
    ShellBench()
    {
        m_env.set("XDG_RUNTIME_DIR", m_dir.path().string());
        m_env.set("QOR_CONFIGURATOR_OUTCOME", std::nullopt);
        m_env.set("QOR_CONFIGURATOR_DELAY_MS", std::nullopt);
        std::filesystem::create_directories(bin());
        std::filesystem::create_directories(work());
        std::filesystem::copy_file(standInProgram(), bin() / "Configurator.exe");
        m_env.set("QOR_CONFIGURATOR_RECORD", record().string());
        maker.script.binFolder = bin().string();
        maker.script.workFolder = work().string();
        maker.script.installFolder = (m_dir.path() / "install").string();
        timing.closeAttempts = 30;
        timing.closeStep = std::chrono::milliseconds(200);
        timing.firstImportWait = std::chrono::milliseconds(100);
        timing.importPoll = std::chrono::milliseconds(100);
        timing.importLimit = std::chrono::milliseconds(20000);
        timing.lateResult = std::chrono::milliseconds(500);
        timing.breakSlice = std::chrono::milliseconds(10);
    }
    ~ShellBench()
    {
        // Stand-ins that a test left open.
        for (const auto& program : {bin() / "Configurator.exe", m_dir.path() / "other" / "Configurator.exe"}) {
            for (pid_t pid : platform::win::findProcessesByExecutable(program))
                ::kill(pid, SIGKILL);
        }
    }

    std::filesystem::path root() const { return m_dir.path(); }
    std::filesystem::path bin() const { return m_dir.path() / "BIN"; }
    std::filesystem::path work() const { return m_dir.path() / "Pellimor"; }
    std::filesystem::path record() const { return m_dir.path() / "configurator.log"; }

    void outcome(const char* outcome) { m_env.set("QOR_CONFIGURATOR_OUTCOME", outcome); }

    // A configurator started before the run (no import request: it stays until asked to close).
    platform::win::Process startConfigurator(const std::filesystem::path& program, const char* outcome)
    {
        auto process = platform::win::Process::start(
            {"/usr/bin/env", std::string("QOR_CONFIGURATOR_OUTCOME=") + outcome, program.string()});
        EXPECT_TRUE(process.has_value());
        // Wait until its window exists.
        for (int i = 0; i < 500; ++i) {
            for (const auto& w : platform::win::listWindows()) {
                if (w.pid == process->pid())
                    return std::move(*process);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the configurator's window did not appear";
        return std::move(*process);
    }

    // One run on the worker thread, the test's thread handling the window messages meanwhile.
    RunResult run(int mode, const std::string& workbook = "/data/ПС.xlsx", std::string projectFolder = "",
                  std::string modelFolder = "", const std::function<void(pellimor::stThreadData&)>& during = nullptr)
    // `during` is called again and again while the run goes on.
    {
        if (projectFolder.empty())
            projectFolder = (m_dir.path() / "Проект").string();
        pellimor::RecordingLogSink log;
        platform::win::RecordingNotifier notes;
        pellimor::ScopedLogSink scopedLog(log);
        platform::win::ScopedNotifier scopedNotes(notes);

        pellimor::MainWindowMessages messages({}, false);
        messages.registerImportFinished();
        struct Tray final : pellimor::RunTrayIcon {
            void startAnimation() override {}
            void stopAnimation() override {}
        } tray;
        pellimor::stThreadData record;
        record.trayIcon = &tray;
        record.workbook = workbook;
        record.projectFolder = projectFolder;
        record.modelFolder = modelFolder;
        record.checkOnly = mode == 2;
        record.generate = mode == 1;

        pellimor::RunServices services;
        services.makeDecoder = maker.factory();
        services.timing = timing;
        pellimor::WorkerThread worker;
        EXPECT_TRUE(worker.start(record, services));
        while (worker.stillActive()) {
            messages.waitAndProcess(std::chrono::milliseconds(10));
            if (during)
                during(record);
        }
        worker.join();

        RunResult result;
        result.outcome = worker.lastOutcome();
        result.log = log.texts();
        result.balloons = notes.balloons();
        result.boxes = notes.boxes();
        return result;
    }

    DecoderMaker maker;
    pellimor::ConfiguratorProgram::Timing timing;

private:
    testsupport::TempDir m_dir;
    testsupport::EnvOverrides m_env;
};

} // namespace shelltest
