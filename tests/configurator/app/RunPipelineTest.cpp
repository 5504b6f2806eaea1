#include "app/ImportStatus.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"

#include "ShellBench.h"

#include "platform/excel/AutomationError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using pellimor::RunOutcome;
using platform::win::BalloonKind;
using shelltest::ShellBench;

namespace {

// The run modes, passed as the first argument of ShellBench::run: a check only verifies the
// workbook, a generate run writes files without importing, and a build goes on to the
// configurator.
constexpr int kBuild = 0, kGenerate = 1, kCheck = 2;

// A row error of the Signals sheet, as a reader records it.
void rowError(int row)
{
    // The tests call this from the scripted readSheets, so the error is recorded while a run is
    // under way, at the stage where a real reader would record it.
    pellimor::_mapColumnPCell record(row, "Сигналы");
    pellimor::addRowError("Не задан тип сигнала.", record);
}

// Project folder as it appears inside the expected messages; the log lines are compared as whole
// texts, so this must give the same spelling as the path the run uses.
std::string projectOf(const ShellBench& bench)
{
    return (bench.root() / "Проект").string();
}

} // namespace

// ---- checks: no configurator, the result in balloons ---------------------------------------------------------------

TEST(RunPipeline, ACheckWithoutErrorsSaysSoAndEndsQuietly)
{
    ShellBench bench;
    const auto r = bench.run(kCheck);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
    EXPECT_EQ(r.outcome.status, 0);
    EXPECT_TRUE(r.logged("Идет открытие файла, ждите..."));
    EXPECT_TRUE(r.logged("Проверка файла /data/ПС.xlsx запущена."));
    EXPECT_TRUE(r.logged("Завершающая обработка считанных данных..."));
    EXPECT_EQ(r.log.back(), "Проверка файла завершена.");
    // The lookup gives a null pointer when no balloon has this title, so the test has to stop here
    // before the next line dereferences it.
    ASSERT_NE(r.balloon("Проверка завершена"), nullptr);
    EXPECT_EQ(r.balloon("Проверка завершена")->text, "Xls-файл проверен. Ошибок нет.");
    EXPECT_EQ(r.balloons.back().text, "Xls-файл проверен. Ошибок нет."); // no final balloon after it
    for (const auto& b : r.balloons)
        EXPECT_EQ(b.timeoutMs, 30000);
    const auto steps = bench.maker.journal.steps();
    // A check still writes out.xml to the work folder; only the import is left out. The journal
    // entry carries the arguments of the step, so the path is compared too.
    EXPECT_TRUE(bench.maker.journal.has("saveConfigurationXml(" + (bench.work() / "out.xml").string() + ",1)"));
    EXPECT_TRUE(bench.maker.journal.has("afterParse"));
    EXPECT_FALSE(bench.maker.journal.has("processModelXmlFile"));
    // The order at the end matters: the model is reset first, and saving the changed workbooks is
    // the very last step.
    EXPECT_EQ(steps[steps.size() - 2], "reset");
    EXPECT_EQ(steps.back(), "saveChangedWorkbooks");
    // Nothing of the configurator in a check.
    EXPECT_FALSE(std::filesystem::exists(bench.record()));
}

// The status is a set of bits: 1 for problems in the settings files, 2 for row errors, so both
// together give 3. When both are present the row errors decide the balloon, and the settings text
// appears only for status 1.
TEST(RunPipeline, TheFinalBalloonNamesTheKindOfProblem)
{
    struct Case {
        const char* what;
        // Run inside the scripted readSheets, so the problems arise during the reading and not
        // before the run starts.
        std::function<void()> problems;
        int status;
        BalloonKind kind;
        const char* text;
    };
    const Case cases[] = {
        {"row errors", [] { rowError(12); }, 2, BalloonKind::Warning, "Обнаружены ошибки в XLS-файле."},
        {"both",
         [] {
             // The same two problems as in the neighbouring cases, raised together: 2 from the row
             // and 1 from the settings message make 3.
             rowError(12);
             pellimor::logError(1, "Внимание!!!  system.xml:  Не найден Define = Unit.");
         },
         3, BalloonKind::Warning, "Обнаружены ошибки в XLS-файле."},
        {"settings only", [] { pellimor::logError(1, "Внимание!!!  system.xml:  Не найден Define = Unit."); }, 1,
         BalloonKind::Error, "Обнаружены проблемы в файлах настроек\n( users.xml, system.xml )\nсм. лог."},
    };
    for (const Case& c : cases) {
        // A new bench for each case keeps the balloons and journal steps of one case out of the
        // next.
        ShellBench bench;
        bench.maker.script.readSheets = [&](const pellimor::BreakFlag&, int&) { c.problems(); };
        const auto r = bench.run(kCheck);
        EXPECT_EQ(r.outcome.status, c.status) << c.what;
        // The exit status does not tell the kinds apart: statuses 1, 2 and 3 of a completed run
        // all become 1.
        EXPECT_EQ(pellimor::exitStatusOf(r.outcome), 1) << c.what;
        ASSERT_FALSE(r.balloons.empty());
        EXPECT_EQ(r.balloons.back().title, "Проверка завершена") << c.what;
        EXPECT_EQ(r.balloons.back().text, c.text) << c.what;
        EXPECT_EQ(r.balloons.back().kind, c.kind) << c.what;
        // Tests the row-error bit alone: 1 & 2 is 0, so no error-handling balloon is expected,
        // while 2 & 2 and 3 & 2 are both 2, so it is.
        EXPECT_EQ(r.balloon("Обработка ошибок") != nullptr, (c.status & 2) != 0) << c.what;
        EXPECT_EQ(r.logged("Запись ошибок в Excel..."), (c.status & 2) != 0) << c.what;
        // The opposite of the two checks above: afterParse takes place only when there are no row
        // errors, so it is expected for status 1 but not for 2 or 3.
        EXPECT_EQ(bench.maker.journal.has("afterParse"), (c.status & 2) == 0) << c.what;
        // Expected in every case, even with settings problems only, so this step in the journal
        // does not by itself mean that row errors exist.
        EXPECT_TRUE(bench.maker.journal.has("writeErrorsToWorkbook")) << c.what;
    }
}

// Three starts that fail at successively later points: before any step, before the workbook is
// opened, and at the opening itself. A separate bench for each keeps their journals apart.
TEST(RunPipeline, ARunThatCannotStartEndsWithoutTouchingTheWorkbook)
{
    {
        ShellBench bench; // the description files could not be loaded: nothing at all happens
        bench.maker.script.initialized = false;
        const auto r = bench.run(kCheck);
        // NotRun differs from Failed in that nothing was shown or journaled, yet the exit status
        // is 2 all the same.
        EXPECT_EQ(r.outcome.kind, RunOutcome::NotRun);
        EXPECT_TRUE(r.balloons.empty());
        EXPECT_TRUE(bench.maker.journal.steps().empty());
        EXPECT_EQ(pellimor::exitStatusOf(r.outcome), 2);
    }
    {
        ShellBench bench; // the project folder cannot be had and the user does not go on
        bench.maker.script.setProjectPath = false;
        const auto r = bench.run(kBuild);
        EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
        EXPECT_FALSE(bench.maker.journal.has("openWorkbook"));
        // The model is reset even though the run gave up before opening the workbook.
        EXPECT_TRUE(bench.maker.journal.has("reset"));
    }
    {
        ShellBench bench; // the workbook cannot be opened
        bench.maker.script.openWorkbook = false;
        // The refusal comes from the script flag, not from the path; the path is given only so
        // that it can be recognised in the balloon text.
        const auto r = bench.run(kCheck, "/data/нет.xlsx");
        EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
        ASSERT_NE(r.balloon("Невозможно открыть XLS-файл"), nullptr);
        EXPECT_EQ(r.balloon("Невозможно открыть XLS-файл")->text, "/data/нет.xlsx");
        EXPECT_EQ(r.balloon("Невозможно открыть XLS-файл")->kind, BalloonKind::Error);
        EXPECT_FALSE(bench.maker.journal.has("readSheets"));
        EXPECT_FALSE(bench.maker.journal.has("writeErrorsToWorkbook"));
    }
}

// An exception in the reading is reported either as a program error or as an Excel problem. The
// second case is a plain runtime_error like the first and is still expected as an Excel problem,
// so the message text counts as well as the exception type.
TEST(RunPipeline, ExceptionsAreReportedByKindWithTheRow)
{
    struct Case {
        const char* message;
        bool automation; // raised by the workbook layer as an automation error
        const char* logLine;
        const char* balloonTitle;
        // Whether the advice to look at the file and repeat the request is logged; it goes with
        // both Excel cases and not with the division by zero.
        bool excelAdvice;
    };
    const Case cases[] = {
        {"деление на ноль", false, "Системная Ошибка:  деление на ноль", "Ошибка в программе", false},
        {"Could not convert variant of type (Dispatch) into type (OleStr)", false,
         "Ошибка с Excel:  Could not convert variant of type (Dispatch) into type (OleStr)", "MS Excel", true},
        {"Невозможно получить свойство Cells", true, "Ошибка с Excel:  Невозможно получить свойство Cells", "MS Excel",
         true},
    };
    for (const Case& c : cases) {
        ShellBench bench;
        // The row is handed over by reference. Setting it to 12 before throwing is what lets the
        // report name the row, since the exception itself carries only a message.
        bench.maker.script.readSheets = [&](const pellimor::BreakFlag&, int& row) {
            row = 12;
            if (c.automation)
                throw platform::excel::AutomationError(platform::excel::hresult::ExcelError, c.message);
            throw std::runtime_error(c.message);
        };
        const auto r = bench.run(kCheck);
        EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
        EXPECT_TRUE(r.logged(c.logLine)) << c.message;
        EXPECT_TRUE(r.logged("Ошибка при обработке строки: 12")) << c.message;
        EXPECT_EQ(r.logged("Возникли проблемы при работе с MS Excel. Проверьте файл и поробуйте повторить запрос."),
                  c.excelAdvice);
        ASSERT_NE(r.balloon(c.balloonTitle), nullptr) << c.message;
        EXPECT_EQ(r.balloon(c.balloonTitle)->kind, BalloonKind::Error);
        // After a failed reading Excel is still shown and the changed workbooks are still saved as
        // the last step.
        EXPECT_TRUE(bench.maker.journal.has("showExcel")) << c.message;
        EXPECT_EQ(bench.maker.journal.steps().back(), "saveChangedWorkbooks") << c.message;
        EXPECT_EQ(r.outcome.status & 1, 0); // the status word was not taken: the reading never finished
    }
}

// A throw in afterParse is turned into a log line; the outcome stays Completed and the usual
// closing message is still the last one.
TEST(RunPipeline, AFailureToShowExcelOrItsStartSheetIsLoggedAndTheRunGoesOn)
{
    ShellBench bench;
    // Names the step at which the scripted model throws; the message set below must come back
    // inside the log line, after "OLE =".
    bench.maker.script.throwAt = "afterParse";
    bench.maker.script.throwMessage = "лист не найден";
    const auto r = bench.run(kCheck);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
    EXPECT_TRUE(r.logged("MS Excel:  Не удалось выполнить метод IExcel::afterParse()>.  (OLE = лист не найден)"));
    EXPECT_EQ(r.log.back(), "Проверка файла завершена.");
}

TEST(RunPipeline, AWorkbookThatCannotBeSavedIsReported)
{
    ShellBench bench;
    // Each entry pairs a workbook path with the reason it was not saved, and the expected log line
    // is put together from the two.
    bench.maker.script.saveProblems = {{"/data/ПС.xlsx", "файл изменен на диске после чтения"}};
    const auto r = bench.run(kCheck);
    EXPECT_TRUE(r.logged("Внимание!!!  Книга </data/ПС.xlsx> не сохранена:  файл изменен на диске после чтения"));
}

TEST(RunPipeline, AnExceptionOutsideThePipelineStopsAtTheWorkersEdge)
{
    ShellBench bench;
    // Creating the model lies outside the part of the run that reports errors by row, so the
    // exception gets only as far as the worker's outer handler. That handler writes a log line and
    // shows one message box, each with its own prefix before the same text.
    bench.maker.script.throwAt = "createModel";
    bench.maker.script.throwMessage = "нет памяти";
    const auto r = bench.run(kCheck);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
    EXPECT_TRUE(r.logged("BuildConfiguration_Thread_2: нет памяти"));
    // Stops the test unless exactly one box was shown, because the next line indexes the first
    // element.
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, "thread: нет памяти");
    EXPECT_TRUE(bench.maker.journal.has("reset")); // the model is not left behind
}

TEST(RunPipeline, AGenerateRunWritesNoConfigurationAndStartsNoConfigurator)
{
    ShellBench bench;
    const auto r = bench.run(kGenerate);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
    EXPECT_FALSE(bench.maker.journal.has("saveConfigurationXml"));
    EXPECT_TRUE(r.logged("ICD/CFG файлы сгенерированы."));
    ASSERT_NE(r.balloon("Генерация завершена"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(bench.record()));
}

TEST(RunPipeline, TheBreakDuringReadingEndsTheRunWithItsMessages)
{
    ShellBench bench;
    bench.maker.script.readSheets = shelltest::readUntilBreak;
    // Left at the clock's epoch until the callback sets it. If the break were never given, the
    // time measured below would count from the epoch and would normally exceed the one-second
    // limit.
    std::chrono::steady_clock::time_point breakAt{};
    const auto r = bench.run(kCheck, "/data/ПС.xlsx", "", "", [&](pellimor::stThreadData& record) {
        // Waits until the reading has begun, then sets the flag once. Testing breakByte for 0
        // keeps later calls from moving breakAt forward, which would make the measured delay too
        // short.
        if (bench.maker.journal.has("readSheets") && record.breakByte.load() == 0) {
            breakAt = std::chrono::steady_clock::now();
            record.breakByte.store(1);
        }
    });
    // Measured after run has returned, so it covers the whole way from the break to the end of the
    // run, closing messages included.
    EXPECT_LT(std::chrono::steady_clock::now() - breakAt, std::chrono::seconds(1));
    EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
    EXPECT_EQ(r.log.back(), "Обработка файла оставновлена.");
    EXPECT_EQ(r.balloons.back().title, "Обработка файла оставновлена");
    EXPECT_EQ(r.balloons.back().text, "Процесс прерван");
    EXPECT_EQ(r.balloons.back().kind, BalloonKind::Warning);
    // A break skips the processing after the reading, but Excel is still shown to the user.
    EXPECT_FALSE(bench.maker.journal.has("buildSystemSignals"));
    EXPECT_TRUE(bench.maker.journal.has("showExcel"));
}

// ---- builds: the configurator stand-in as a real process ------------------------------------------------------------

struct ImportCase {
    const char* outcome;
    RunOutcome::Kind kind;
    const char* balloonTitle;
    const char* balloonText; // "" : the project message
    const char* lastLine;    // "" : the project message
};

// Carries one ImportCase per test; the body below is shared, so a new outcome of the configurator
// needs only a new row in the list.
class ImportOutcome : public ::testing::TestWithParam<ImportCase> {};

INSTANTIATE_TEST_SUITE_P(
    RunPipeline, ImportOutcome,
    ::testing::Values(ImportCase{"success", RunOutcome::Completed, "Проект построен", "", ""},
                      ImportCase{"errors", RunOutcome::Failed, "Ошибка при импорте Конфигурации",
                                 "Не удалось импортировать конфигурацию проекта.",
                                 "Программа \"QOR Конфигуратор\" сообщила об ошибках при импорте конфигурации из xml."},
                      ImportCase{"silent", RunOutcome::Failed, "Ошибка программы \"QOR Конфигуратор\"",
                                 "Программа \"QOR Конфигуратор\" завершилась некорретно.",
                                 "Программа \"QOR Конфигуратор\" завершилась некорретно."},
                      ImportCase{"no-answer", RunOutcome::Failed, "Ошибка импорта",
                                 "Программы \"QOR Конфигуратор\" не отвечает.",
                                 "Программы \"QOR Конфигуратор\" не отвечает."}),
    [](const ::testing::TestParamInfo<ImportCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "no-answer"
        // has to become "no_answer".
        std::string name;
        for (const char ch : std::string(info.param.outcome))
            name += ch == '-' ? '_' : ch;
        return name;
    });

// Each outcome the configurator can report ends the build with its own messages.
TEST_P(ImportOutcome, EndsTheBuildWithItsMessage)
{
    const ImportCase& c = GetParam();
    ShellBench bench;
    bench.outcome(c.outcome);
    // Long enough for a slow start of the program; only the silent one is waited out.
    bench.timing.importLimit = std::chrono::milliseconds(std::string(c.outcome) == "no-answer" ? 1000 : 20000);
    const auto r = bench.run(kBuild);
    // The two project messages. A success uses the first as both balloon text and last log line; a
    // failure logs the second and then ends with a line of its own.
    const std::string built = "Проект в папке <" + projectOf(bench) + "> построен.";
    const std::string failed = "Ошибка при построении проекта в папке <" + projectOf(bench) + ">.";
    EXPECT_EQ(r.outcome.kind, c.kind);
    EXPECT_TRUE(r.logged("Построение файла /data/ПС.xlsx запущено."));
    EXPECT_TRUE(r.logged("Импорт конфигурации..."));
    EXPECT_TRUE(r.logged("Импорт Конфигурации.  Ждите ..."));
    ASSERT_NE(r.balloon("Импорт Конфигурации"), nullptr);
    EXPECT_EQ(r.balloon("Импорт Конфигурации")->text,
              "\nОбработка XLS-файла завершена.\n\n\nИдет импорт конфигурации.  Ждите ...");
    ASSERT_NE(r.balloon(c.balloonTitle), nullptr);
    EXPECT_EQ(r.balloon(c.balloonTitle)->text, *c.balloonText ? c.balloonText : built);
    EXPECT_EQ(r.log.back(), *c.lastLine ? c.lastLine : built);
    // A failed build logs the project message as well, but not as its last line, so it is looked
    // for anywhere in the log.
    if (*c.lastLine) {
        EXPECT_TRUE(r.logged(failed));
    }
    // The steps that write into the project follow a successful import only; after the other three
    // outcomes none of them may appear in the journal.
    const bool succeeded = c.kind == RunOutcome::Completed;
    EXPECT_EQ(bench.maker.journal.has("writeAddonsXml"), succeeded);
    EXPECT_EQ(bench.maker.journal.has("writeCfgFiles(KP1," + (bench.work() / "dicts.xml").string() + ")"), succeeded);
    EXPECT_EQ(bench.maker.journal.has("saveControllerFiles"), succeeded);
}

TEST(RunPipeline, TheConfiguratorIsStartedWithTheImportSwitchInTheWorkFolder)
{
    ShellBench bench;
    bench.outcome("success");
    const auto r = bench.run(kBuild);
    // Without a completed build the launch record may not exist, so the test ends here before
    // reading it.
    ASSERT_EQ(r.outcome.kind, RunOutcome::Completed);
    // The record lists the arguments separated by " | ". The line break at the end of the expected
    // text shows that nothing follows the import switch. The file name in the switch is relative,
    // so the working directory checked below has to be the folder that holds out.xml.
    const std::string record = testsupport::readFile(bench.record());
    EXPECT_NE(record.find("argv: " + (bench.bin() / "Configurator.exe").string() + " | -importout.xml\n"),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("cwd: " + bench.work().string() + "\n"), std::string::npos) << record;
}

// The parameter says whether the out.xml given to the import is well-formed.
class StandInDocument : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(RunPipeline, StandInDocument, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WellFormed" : "Broken";
                         });

// The stand-in imports the out.xml of the run: a well-formed document builds, a broken one fails the import.
TEST_P(StandInDocument, DecidesTheImport)
{
    const bool wellFormed = GetParam();
    ShellBench bench;
    bench.maker.script.outXml =
        wellFormed ? R"(<?xml version="1.0"?><qor_project version="1" ProjectPath="p" TemplatePath="t"><ContrList>)"
                     R"(<Contr Name="KP1" LA="3" Hdw="ЗНЕВ"/></ContrList></qor_project>)"
                   : R"(<?xml version="1.0"?><qor_project version="1"><ContrList><Contr Name="KP1")";
    const auto r = bench.run(kBuild);
    EXPECT_EQ(r.outcome.kind, wellFormed ? RunOutcome::Completed : RunOutcome::Failed);
    EXPECT_EQ(r.logged("Программа \"QOR Конфигуратор\" сообщила об ошибках при импорте конфигурации из xml."),
              !wellFormed);
}

// A build whose model writes no out.xml never imports one that an earlier run left in the work folder.
TEST(RunPipeline, AnOlderOutXmlIsNeverImported)
{
    ShellBench bench;
    // The same document as the well-formed one in the test above, which imports successfully. If
    // the run took this old file, the build would complete, so the failure expected below shows
    // that it did not.
    testsupport::writeFile(bench.work() / "out.xml",
                           R"(<?xml version="1.0"?><qor_project version="1" ProjectPath="p" TemplatePath="t">)"
                           R"(<ContrList><Contr Name="KP1" LA="3" Hdw="ЗНЕВ"/></ContrList></qor_project>)");
    const auto r = bench.run(kBuild);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
    EXPECT_EQ(pellimor::exitStatusOf(r.outcome), 2);
    // The configurator is started in this case and reports the error itself, unlike in the next
    // test, where it is never launched.
    EXPECT_TRUE(r.logged("Программа \"QOR Конфигуратор\" сообщила об ошибках при импорте конфигурации из xml."));
    EXPECT_FALSE(std::filesystem::exists(bench.work() / "out.xml"));
}

// When the earlier out.xml cannot be removed, the configurator is not started on it.
TEST(RunPipeline, AnOutXmlThatCannotBeRemovedIsNotImported)
{
    ShellBench bench;
    // A directory with something in it stands where out.xml should be. A plain remove refuses a
    // directory that is not empty, so the earlier "file" stays in the way.
    std::filesystem::create_directories(bench.work() / "out.xml" / "in-the-way");
    const auto r = bench.run(kBuild);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
    EXPECT_FALSE(std::filesystem::exists(bench.record())); // the configurator never ran
    EXPECT_FALSE(r.logged("Импорт конфигурации..."));
    // Only the start of the line is compared, since the path and the system's error text follow
    // it. Calling rfind with position 0 tests for a prefix.
    const std::string notStarted = "Не удалось запустить программу \"QOR Конфигуратор\":  delete ";
    EXPECT_TRUE(std::any_of(r.log.begin(), r.log.end(),
                            [&](const std::string& line) { return line.rfind(notStarted, 0) == 0; }));
}

TEST(RunPipeline, AQuickImportResultIsNotLost)
{
    // The configurator reports at once, long before the write-back is done and the wait begins.
    ShellBench bench;
    bench.outcome("success");
    // A row error makes the run write errors back to the workbook and lets the last balloon show
    // both facts at once: its title says the project is built, its text tells of the errors.
    bench.maker.script.readSheets = [](const pellimor::BreakFlag&, int&) { rowError(7); };
    // Holds the write-back for 800 ms, so that the import result arrives before the run starts to
    // wait for it. A result noticed only from the start of the wait would be missed.
    bench.maker.script.onStep = [](const std::string& step) {
        if (step == "writeErrorsToWorkbook")
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
    };
    const auto r = bench.run(kBuild);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
    EXPECT_EQ(pellimor::exitStatusOf(r.outcome), 1); // built, with row errors written back
    ASSERT_FALSE(r.balloons.empty());
    EXPECT_EQ(r.balloons.back().title, "Проект построен");
    EXPECT_EQ(r.balloons.back().text, "Обнаружены ошибки в XLS-файле.");
    EXPECT_EQ(r.balloons.back().kind, BalloonKind::Warning);
}

TEST(RunPipeline, AResultFromAnotherProcessIsNotTaken)
{
    ShellBench bench;
    bench.outcome("no-answer");
    // Long enough for the other program to start, post its message and end before the build gives
    // up waiting.
    bench.timing.importLimit = std::chrono::milliseconds(8000);
    std::filesystem::create_directories(bench.root() / "other");
    std::filesystem::copy_file(shelltest::standInProgram(), bench.root() / "other" / "Configurator.exe");
    testsupport::writeFile(bench.root() / "doc.xml", "<qor_project/>");
    // Started from the callback and not before the run, because its message has to arrive while
    // the build is waiting. The optional also makes sure that it is started only once.
    std::optional<platform::win::Process> forger;
    bool forgerEndedDuringRun = false;
    const auto r = bench.run(kBuild, "/data/ПС.xlsx", "", "", [&](pellimor::stThreadData&) {
        if (!forger && bench.maker.journal.has("reset")) {
            // Another program posts "imported" to every window while the build waits, and ends.
            forger = platform::win::Process::start({"/usr/bin/env", "QOR_CONFIGURATOR_OUTCOME=success",
                                                    (bench.root() / "other" / "Configurator.exe").string(), "-import",
                                                    (bench.root() / "doc.xml").string()});
        }
        // Looked at only while the run lasts and kept once true. It proves that the foreign result
        // was posted in time; without it the test could pass merely because the message came too
        // late.
        if (forger && !forgerEndedDuringRun)
            forgerEndedDuringRun = !forger->running();
    });
    EXPECT_TRUE(forgerEndedDuringRun);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
    EXPECT_TRUE(r.logged("Программы \"QOR Конфигуратор\" не отвечает."));
    EXPECT_FALSE(bench.maker.journal.has("writeAddonsXml"));
}

TEST(RunPipeline, TheBreakDuringTheImportWaitEndsTheRunWithinASecond)
{
    ShellBench bench;
    bench.outcome("no-answer");
    // Both waits are at least as long as the second allowed below. With the break given early in
    // the first wait of 3000 ms, a run that slept it out would miss the limit, so the wait itself
    // has to be interrupted.
    bench.timing.firstImportWait = std::chrono::milliseconds(3000);
    bench.timing.importPoll = std::chrono::milliseconds(1000);
    std::chrono::steady_clock::time_point breakAt{};
    const auto r = bench.run(kBuild, "/data/ПС.xlsx", "", "", [&](pellimor::stThreadData& record) {
        // The record file shows that the configurator has been launched; the 200 ms after that
        // give the run time to enter its wait before the break is set.
        if (record.breakByte.load() == 0 && std::filesystem::exists(bench.record())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            breakAt = std::chrono::steady_clock::now();
            record.breakByte.store(1);
        }
    });
    EXPECT_LT(std::chrono::steady_clock::now() - breakAt, std::chrono::seconds(1));
    EXPECT_EQ(r.log.back(), "Обработка файла оставновлена.");
    // A break must not be mistaken for the time limit running out, so the message about a silent
    // configurator may not appear.
    EXPECT_FALSE(r.logged("Программы \"QOR Конфигуратор\" не отвечает."));
    EXPECT_FALSE(std::filesystem::exists(bench.work() / "dicts.xml"));
}

TEST(RunPipeline, ARunningConfiguratorIsClosedOrTheBuildIsRefused)
{
    {
        ShellBench bench; // it closes when asked: the build goes on
        // Started from the bench's own bin folder, so the run takes it for the configurator it has
        // to close. Its outcome "no-answer" belongs to this process; the "success" set on the next
        // line is for the one the build starts.
        auto running = bench.startConfigurator(bench.bin() / "Configurator.exe", "no-answer");
        bench.outcome("success");
        const auto r = bench.run(kBuild);
        EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
        // A value within five seconds means that the earlier process really ended and was not just
        // left behind.
        EXPECT_TRUE(running.wait(std::chrono::seconds(5)).has_value());
    }
    {
        ShellBench bench; // it refuses to close: the build ends before the workbook is opened
        auto running = bench.startConfigurator(bench.bin() / "Configurator.exe", "stay-open");
        const auto r = bench.run(kBuild);
        EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
        ASSERT_NE(r.balloon("Ожидание закрытия программы"), nullptr);
        EXPECT_EQ(r.balloon("Ожидание закрытия программы")->text, "\"QOR Конфигуратор\"");
        EXPECT_TRUE(r.logged("Ожидание закрытия программы \"QOR Конфигуратор\"..."));
        ASSERT_NE(r.balloon("Невозможно закрыть \"QOR Конфигуратор\""), nullptr);
        EXPECT_EQ(r.balloon("Невозможно закрыть \"QOR Конфигуратор\"")->kind, BalloonKind::Error);
        EXPECT_TRUE(r.logged("Внимание! \"QOR Конфигуратор\" в данный момент запущен. Невозможно импортировать "
                             "конфигурацию, когда приложение уже запущено. Закройте программу и повторите попытку."));
        // The refusal comes before any work on the workbook, and the program that would not close
        // is left running.
        EXPECT_FALSE(bench.maker.journal.has("openWorkbook"));
        EXPECT_TRUE(running.running());
    }
}

TEST(RunPipeline, OnlyTheConfiguratorOfTheBaseSoftwareIsClosedOrWaitedFor)
{
    // The same program and window title from another folder is not the base software's configurator.
    ShellBench bench;
    std::filesystem::create_directories(bench.root() / "other");
    // A copy of the same program under the same file name, so that only the folder tells it from
    // the real configurator.
    std::filesystem::copy_file(shelltest::standInProgram(), bench.root() / "other" / "Configurator.exe");
    auto stranger = bench.startConfigurator(bench.root() / "other" / "Configurator.exe", "no-answer");
    bench.outcome("success");
    const auto r = bench.run(kBuild);
    EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
    EXPECT_FALSE(r.logged("Ожидание закрытия программы \"QOR Конфигуратор\"..."));
    // Still running after a completed build: the run neither closed the foreign program nor waited
    // for it.
    EXPECT_TRUE(stranger.running());
}

TEST(RunPipeline, AConfiguratorThatCannotStartIsNotWaitedFor)
{
    ShellBench bench;
    // With the program file gone the launch itself fails, which is reported as "not started" and
    // not as a program that ended badly.
    std::filesystem::remove(bench.bin() / "Configurator.exe");
    const auto started = std::chrono::steady_clock::now();
    const auto r = bench.run(kBuild);
    // The limit covers the whole run, so waiting for a configurator that never started would show
    // up here as lost time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_EQ(r.outcome.kind, RunOutcome::Failed);
    EXPECT_FALSE(r.logged("Импорт конфигурации..."));
    EXPECT_FALSE(r.logged("Импорт Конфигурации.  Ждите ..."));
    EXPECT_TRUE(r.logged("Программа \"QOR Конфигуратор\" не запущена. Импорт конфигурации не выполнен."));
    EXPECT_TRUE(r.logged("Ошибка при построении проекта в папке <" + projectOf(bench) + ">."));
    EXPECT_FALSE(r.logged("Программа \"QOR Конфигуратор\" завершилась некорретно."));
    ASSERT_NE(r.balloon("Ошибка импорта"), nullptr);
}

TEST(RunPipeline, WithoutAProjectFolderNothingIsWrittenIntoIt)
{
    ShellBench bench;
    bench.outcome("success");
    bench.maker.script.projectPath = ""; // the user went on without a project folder
    const auto r = bench.run(kBuild, "/data/ПС.xlsx", "/root/no/such/folder");
    EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
    EXPECT_TRUE(
        r.logged("Внимание!!!  Папка проекта не задана: addons.xml, CfgFiles и файлы контроллеров не записаны."));
    // The build still counts as completed; only the three steps that write into the project folder
    // are skipped, and the log line above says so.
    EXPECT_FALSE(bench.maker.journal.has("writeAddonsXml"));
    EXPECT_FALSE(bench.maker.journal.has("writeCfgFiles"));
    EXPECT_FALSE(bench.maker.journal.has("saveControllerFiles"));
}

TEST(RunPipeline, TheOpcModelFolderReceivesTheModelFiles)
{
    ShellBench bench;
    bench.outcome("success");
    std::filesystem::create_directories(bench.root() / "install" / "Настройки");
    testsupport::writeFile(bench.root() / "install" / "Настройки" / "Model.dll", "model");
    // The test does not create this folder, so finding Model.dll in it later shows that the run
    // made the folder as well as the copy.
    const auto model = bench.root() / "ОРС" / "модель";
    auto r = bench.run(kBuild, "/data/ПС.xlsx", "", model.string());
    EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
    EXPECT_TRUE(bench.maker.journal.has("processModelXmlFile"));
    // The dictionaries are written to the work folder; they and the model data below belong to a
    // run that was given an OPC-model folder.
    EXPECT_TRUE(bench.maker.journal.has("saveDictionariesXml(" + (bench.work() / "dicts.xml").string() + ")"));
    EXPECT_EQ(testsupport::readFile(model / "Model.dll"), "model");

    // Without Model.dll in the install folder the copy is reported and the build goes on.
    std::filesystem::remove(bench.root() / "install" / "Настройки" / "Model.dll");
    r = bench.run(kBuild, "/data/ПС.xlsx", "", (bench.root() / "ОРС2").string());
    EXPECT_EQ(r.outcome.kind, RunOutcome::Completed);
    // The end of the line holds the system's error text, so every line is tested for the fixed
    // beginning only, and one match is enough.
    bool reported = false;
    for (const std::string& line : r.log)
        reported =
            reported ||
            line.rfind("Не удалось скопировать 'model.dll' в папку = " + (bench.root() / "ОРС2").string() + "  ==  ",
                       0) == 0;
    EXPECT_TRUE(reported);

    // An empty OPC-model folder: no model data, no dictionaries, no copy.
    r = bench.run(kBuild);
    // This is the third run on the same bench and the first one did process the model file, so the
    // check relies on the journal starting anew with each run.
    EXPECT_FALSE(bench.maker.journal.has("processModelXmlFile"));
}

// A round goes prepare, expect with the process id, then offer or markEnded, and value tells the
// result. offer takes the sender's process id and a code: 1 ends as Succeeded, 5 as Failed. Its
// return value says only whether the result was accepted at once; the second offer returns false
// and still counts as soon as expect names the same id.
TEST(ImportStatus, TakesOneResultOnlyFromTheStartedProgramWhileWaiting)
{
    pellimor::ImportStatus status;
    EXPECT_FALSE(status.offer(100, 1)); // nobody waits yet
    status.prepare();
    EXPECT_FALSE(status.offer(100, 1)); // kept aside: the program's id is not known yet
    status.expect(100);
    EXPECT_EQ(status.value(), pellimor::ImportStatus::Succeeded);

    // A new round: the Succeeded of the round before must not carry over. Process 201 is refused
    // because 200 is expected, and the result of 200 then stays, whatever is offered later.
    status.prepare();
    status.expect(200);
    EXPECT_FALSE(status.offer(201, 1));
    EXPECT_TRUE(status.offer(200, 5));
    EXPECT_EQ(status.value(), pellimor::ImportStatus::Failed);
    EXPECT_FALSE(status.offer(200, 1)); // the first result stands
    // The end of the process does not replace a result already taken; only in the next round,
    // where nothing was offered, does it give Ended.
    status.markEnded();
    EXPECT_EQ(status.value(), pellimor::ImportStatus::Failed);

    status.prepare();
    status.expect(300);
    status.markEnded();
    EXPECT_EQ(status.value(), pellimor::ImportStatus::Ended);
    status.stop();
    // Preparing again also clears the Ended of the round before, which is why None is expected at
    // the end, after stop has made the late offer fail.
    status.prepare();
    status.expect(300);
    status.stop();
    EXPECT_FALSE(status.offer(300, 1)); // the run stopped waiting
    EXPECT_EQ(status.value(), pellimor::ImportStatus::None);
}
