/*
 * Exercises a second program start while a first instance is running. The bench builds the first
 * form inside the test process, with a scripted decoder whose calls land in a journal, and
 * launches the real program as a child. Each test takes the instance mutex before opening the
 * form, so the child finds the name in use. The handed-over request arrives through this process's
 * message handling, so the tests wait for its effects before reading the journal, path field or
 * log memo.
 */
#include "app/SingleInstance.h"
#include "app/CommandPath.h"
#include "app/TMainForm.h"

#include "QtTestApp.h"
#include "ScriptedDecoder.h"
#include "TestSupport.h"

#include "platform/win/NamedMutex.h"
#include "platform/win/Process.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// The first instance lives in this process (with a scripted decoder); the second is the real program.
struct InstanceBench {
    testsupport::TempDir dir;
    testsupport::EnvOverrides env;
    shelltest::DecoderMaker maker;

    InstanceBench()
    {
        env.set("XDG_RUNTIME_DIR", dir.path().string());
        testsupport::qtApp();
    }

    std::unique_ptr<pellimor::TMainForm> firstInstance()
    {
        // This path is shared by the whole process, so one left by an earlier test would still be
        // set here.
        pellimor::s_commandPath.assign("");
        pellimor::MainFormSetup setup;
        setup.run.makeDecoder = maker.factory();
        return std::make_unique<pellimor::TMainForm>(std::move(setup));
    }

    // Starts the program as a second instance and waits for its end while this instance handles its messages.
    int secondStart(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv{PELLIMOR_GUI_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto process = platform::win::Process::start(argv);
        EXPECT_TRUE(process.has_value());
        std::optional<int> code;
        testsupport::waitUntil([&] {
            // A zero timeout only polls; a blocking wait would stop this instance from handling
            // messages while the child runs.
            code = process->wait(std::chrono::milliseconds(0));
            return code.has_value();
        });
        EXPECT_TRUE(code.has_value()) << "the second instance did not end";
        // After a timeout, -1 also fails the callers' comparison with 0.
        return code.value_or(-1);
    }
};

std::string memo(QWidget& window)
{
    return window.findChild<QPlainTextEdit*>("LogMemo")->toPlainText().toStdString();
}

} // namespace

TEST(SingleInstance, ASecondStartHandsItsWorkbookToTheFirstAndEnds)
{
    InstanceBench bench;
    platform::win::NamedMutex mutex(pellimor::kInstanceMutexName);
    ASSERT_FALSE(mutex.alreadyExists());
    // Keeps the check running until btnBreakClick(), so the later start meets a busy form.
    bench.maker.script.readSheets = shelltest::readUntilBreak;
    auto window = bench.firstInstance();

    EXPECT_EQ(bench.secondStart({"/data/Новая ПС.xlsx", "-errors_only"}), 0);
    // This wait also covers the two journal entries below, which are read without one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bench.maker.journal.has("readSheets"); }));
    EXPECT_TRUE(bench.maker.journal.has("openWorkbook(/data/Новая ПС.xlsx)"));
    EXPECT_TRUE(bench.maker.journal.has("createModel(1,0)")); // a check
    EXPECT_EQ(window->mode(), pellimor::ModeCheck);

    // A further start while the check runs is refused and logged; the edit keeps the running workbook.
    EXPECT_EQ(bench.secondStart({"/data/Другая.xlsx"}), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        window->flushPending();
        return memo(*window).find("Поступил запрос на обработку файла = </data/Другая.xlsx>") != std::string::npos;
    }));
    EXPECT_NE(memo(*window).find("Внимание!!!  Поступил запрос на обработку файла = </data/Другая.xlsx>. Приложение "
                                 "занято, ждите. Запрос отклонен."),
              std::string::npos);
    EXPECT_EQ(window->findChild<QLineEdit*>("editFilePath")->text(), "/data/Новая ПС.xlsx");
    window->btnBreakClick();
    EXPECT_FALSE(window->worker().stillActive());
}

TEST(SingleInstance, TheHandOffCarriesQuotedPathsAndTheOpenSwitch)
{
    InstanceBench bench;
    platform::win::NamedMutex mutex(pellimor::kInstanceMutexName);
    auto window = bench.firstInstance();
    EXPECT_EQ(bench.secondStart({"/data/с пробелом/ПС.xlsx", "-open_cfg"}), 0);
    // The path must arrive whole: cut at its blank, it would end at "/data/с" and the wait would
    // fail.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window->findChild<QLineEdit*>("editFilePath")->text() == "/data/с пробелом/ПС.xlsx"; }));
    EXPECT_FALSE(window->worker().exists()); // no run
}
