// Pellimor's console face as a program, on the sample workbook with the sample installation, the configurator
// stand-in in the installation's BIN folder.
#include "SampleInstallation.h"

#include "TestSupport.h"

#include "platform/win/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

// The exit status of a run that completed: 1 when it reported row errors, 0 when it found nothing.
int completedStatus(const std::string& output)
{
    return hasLine(output, "ОШИБКА!!!") ? 1 : 0;
}

// The sample's copy rewritten with its Description and Unit sheets alone.
void keepOnlyTheUnits(const SampleInstallation& sample)
{
    const auto made = testsupport::runCommand(
        {testsupport::kPython, (testsupport::sourceDir() / "samples/workbooks/make_substation.py").string(),
         "--units-only", sample.workbook().string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

} // namespace

TEST(SampleRun, ACheckReadsEverySheetOfTheSampleWorkbook)
{
    SampleInstallation sample;
    const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(result.exitCode, completedStatus(result.output)) << result.output;
    for (const char* sheet : {"Description", "Unit", "Devices", "Interface", "Signals"})
        EXPECT_TRUE(hasLine(result.output, std::string("Страница <") + sheet + "> открыта. Чтение...")) << sheet;
    EXPECT_TRUE(hasLine(result.output, "Проверка файла завершена.")) << result.output;
    EXPECT_FALSE(fs::exists(sample.root() / "configurator.log")); // a check starts no configurator

    // The sample is a correct description: no row errors, and every line of it is of a protocol this version builds.
    EXPECT_FALSE(hasLine(result.output, "ОШИБКА")) << result.output;
    EXPECT_FALSE(hasLine(result.output, "> в этой версии")) << result.output;
}

// The Description and Unit sheets alone: a build writes out.xml with every controller, the configurator stand-in
// imports it and the run ends without a problem; a check writes no file.
TEST(SampleRun, TheUnitsOfTheSampleBuildIntoAnImportedConfiguration)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    ASSERT_NO_FATAL_FAILURE(keepOnlyTheUnits(sample));
    const fs::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";

    const auto check = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(sample.project()));
    EXPECT_TRUE(hasLine(check.output, "Проверка конфигурации завершена.")) << check.output;

    const auto build = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    EXPECT_EQ(build.exitCode, 0) << build.output;
    EXPECT_TRUE(hasLine(build.output, "Конфигурация записана в xml.")) << build.output;
    EXPECT_TRUE(hasLine(build.output, "НАСТРОЙКА:  Тип резервирования Ethernet:  PRP")) << build.output;
    EXPECT_FALSE(hasLine(build.output, "ОШИБКА")) << build.output;
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const std::string xml = testsupport::readFile(out);
    // Every controller in ascending address, the switch row none, the default node last.
    std::vector<std::string> controllers;
    for (std::size_t at = xml.find("<Contr "); at != std::string::npos; at = xml.find("<Contr ", at + 1))
        controllers.push_back(xml.substr(at, xml.find('>', at) - at));
    EXPECT_EQ(controllers, (std::vector<std::string>{
                               "<Contr Name=\"КП1\" LA=\"1\" Hdw=\"RV7\"",
                               "<Contr Name=\"КП2\" LA=\"2\" Hdw=\"RV7\"",
                               "<Contr Name=\"КП9\" LA=\"9\" Hdw=\"RV9\"",
                               "<Contr Name=\"АРХ\" LA=\"20\" Hdw=\"RV9\"",
                               "<Contr Name=\"СРВ\" LA=\"30\" Hdw=\"KVR_СЕРВЕР\"",
                               "<Contr Name=\"ШЛЮЗ\" LA=\"40\" Hdw=\"KVR\"",
                               "<Contr Name=\"АРМ\" LA=\"80\" Hdw=\"RV9\"",
                               "<Contr Name=\"KVR\" LA=\"30000\" Hdw=\"KVR\"",
                           }));
    EXPECT_TRUE(hasLine(testsupport::readFile(sample.root() / "configurator.log"), "| -importout.xml\n"));
}

// A check builds the configuration only to find its errors: the out.xml that the last build left in the work folder
// stays as that build wrote it, for the configurator to import it again.
TEST(SampleRun, ACheckLeavesTheOutXmlOfTheLastBuild)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    ASSERT_NO_FATAL_FAILURE(keepOnlyTheUnits(sample));
    const fs::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";

    const auto build = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    ASSERT_EQ(build.exitCode, 0) << build.output;
    ASSERT_TRUE(fs::exists(out));
    const std::string built = testsupport::readFile(out);
    ASSERT_NE(built.find("<Contr Name=\"КП1\""), std::string::npos);

    const auto check = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(hasLine(check.output, "Проверка конфигурации завершена.")) << check.output;
    ASSERT_TRUE(fs::exists(out)) << check.output;
    EXPECT_EQ(testsupport::readFile(out), built);
}

struct ForcedImport {
    const char* outcome;
    const char* line;
    bool completed;
};

class SampleImport : public ::testing::TestWithParam<ForcedImport> {};

INSTANTIATE_TEST_SUITE_P(
    SampleRun, SampleImport,
    ::testing::Values(ForcedImport{"success", "Проект в папке <%s> построен.", true},
                      ForcedImport{
                          "errors",
                          "Программа \"QOR Конфигуратор\" сообщила об ошибках при импорте конфигурации из xml.", false},
                      ForcedImport{"silent", "Программа \"QOR Конфигуратор\" завершилась некорретно.", false}),
    [](const ::testing::TestParamInfo<ForcedImport>& info) { return std::string(info.param.outcome); });

// Each outcome the configurator can be made to report ends the build with its message and exit status.
TEST_P(SampleImport, EndsTheBuildWithItsMessage)
{
    const ForcedImport& c = GetParam();
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", c.outcome);
    const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    std::string line = c.line;
    if (const auto at = line.find("%s"); at != std::string::npos)
        line.replace(at, 2, sample.project().string());
    EXPECT_TRUE(hasLine(result.output, line)) << result.output;
    EXPECT_TRUE(hasLine(result.output, "Импорт Конфигурации.  Ждите ..."));
    EXPECT_EQ(result.exitCode, c.completed ? completedStatus(result.output) : 2) << result.output;
    // The configurator was started from the installation's BIN folder with the import switch.
    EXPECT_TRUE(hasLine(testsupport::readFile(sample.root() / "configurator.log"), "| -importout.xml\n"));
}

TEST(SampleRun, TheBreakEndsABuildWaitingForTheImport)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "no-answer");
    const fs::path output = sample.dir.path() / "output.txt";
    auto cli = platform::win::Process::start({"/bin/sh", "-c", "exec \"$0\" \"$1\" >\"$2\" 2>&1", PELLIMOR_CLI_PROGRAM,
                                              sample.workbook().string(), output.string()});
    ASSERT_TRUE(cli.has_value());
    // The configurator has started: the build waits for its result.
    for (int i = 0; i < 1000 && !fs::exists(sample.root() / "configurator.log"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(sample.root() / "configurator.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(cli->pid(), SIGINT);
    const auto status = cli->wait(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "the build did not end after the break";
    EXPECT_EQ(*status, 2);
    const std::string text = testsupport::readFile(output);
    EXPECT_TRUE(hasLine(text, "Обработка файла оставновлена.")) << text;
    EXPECT_TRUE(hasLine(text, "Обработка файла оставновлена: Процесс прерван")) << text;
    EXPECT_FALSE(hasLine(text, "не отвечает")) << text;
}

TEST(SampleRun, ABuildNeverDamagesTheWorkbook)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const fs::path before = sample.dir.path() / "before.xlsx";
    fs::copy_file(sample.workbook(), before);
    const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    ASSERT_EQ(result.exitCode, completedStatus(result.output)) << result.output;
    // An independent reader compares the packages: every part that the write-back has no business with is the same
    // byte for byte, and every cell of every sheet is where it was (the errors column inserted at B moves the
    // columns after it by one).
    const auto compare =
        testsupport::runFixtureScript("compare_written_workbook.py", {before.string(), sample.workbook().string()});
    EXPECT_EQ(compare.exitCode, 0) << compare.output;
}
