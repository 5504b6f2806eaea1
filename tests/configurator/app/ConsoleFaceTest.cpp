#include "app/ConsoleFace.h"
#include "app/DirsFile.h"
#include "kernel/mapColumnPCell.h"

#include "ShellBench.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs the console face in this process with a scripted decoder; returns the exit status and the output.
std::pair<int, std::string> console(shelltest::ShellBench& bench, const std::vector<std::string>& arguments)
{
    pellimor::ConsoleSetup setup;
    setup.dirsFile = (bench.root() / "Dirs.txt").string();
    setup.run.makeDecoder = bench.maker.factory();
    setup.run.timing = bench.timing;
    std::FILE* out = std::tmpfile();
    setup.output = out;
    const int status = pellimor::runConsoleFace(arguments, setup);
    std::rewind(out);
    std::string text;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, n);
    std::fclose(out);
    return {status, text};
}

} // namespace

TEST(ConsoleFace, ExitStatusFollowsTheRun)
{
    struct Case {
        const char* what;
        std::function<void(const pellimor::BreakFlag&, int&)> read;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"clean", nullptr, 0, "Проверка завершена: Xls-файл проверен. Ошибок нет."},
        {"row errors",
         [](const pellimor::BreakFlag&, int&) {
             pellimor::addRowError("Не задан тип сигнала.", pellimor::_mapColumnPCell(9, "Сигналы"));
         },
         1, "ОШИБКА!!!   Не задан тип сигнала.  (9)"},
        {"cannot complete", [](const pellimor::BreakFlag&, int&) { throw std::runtime_error("сбой"); }, 2,
         "Системная Ошибка:  сбой"},
    };
    for (const Case& c : cases) {
        shelltest::ShellBench bench;
        bench.maker.script.readSheets = c.read;
        const auto [status, output] = console(bench, {"/data/ПС.xlsx", "-errors_only"});
        EXPECT_EQ(status, c.status) << c.what << "\n" << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << c.what << "\n" << output;
    }
}

TEST(ConsoleFace, KeepsThePathsAsTheWindowDoes)
{
    shelltest::ShellBench bench;
    testsupport::writeFile(bench.root() / "Dirs.txt",
                           platform::text::toCp1251("/old.xlsx\r\n" + (bench.root() / "Проект").string() + "\r\n"));
    // "-open_cfg" only takes the path; nothing runs.
    auto [status, output] = console(bench, {"/data/ПС 2.xlsx", "-open_cfg"});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(bench.maker.journal.steps().empty());
    EXPECT_EQ(pellimor::readDirsFile((bench.root() / "Dirs.txt").string()),
              (std::vector<std::string>{"/data/ПС 2.xlsx", (bench.root() / "Проект").string(), "", ""}));

    // A run uses the project folder from "Dirs.txt".
    std::tie(status, output) = console(bench, {"/data/ПС 2.xlsx", "-errors_only"});
    EXPECT_EQ(status, 0) << output;
    EXPECT_TRUE(bench.maker.journal.has("setProjectPath(" + (bench.root() / "Проект").string() + ")"));

    // Nothing to run.
    std::tie(status, output) = console(bench, {});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "");
}

TEST(ConsoleFace, WithoutAnInstallationTheProgramSaysWhatIsMissingAndRunsNothing)
{
    testsupport::TempDir dir;
    testsupport::EnvOverrides env;
    env.set("XDG_RUNTIME_DIR", dir.path().string());
    env.set("QOR_REGISTRY", (dir.path() / "none.reg").string());
    const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, "/data/ПС.xlsx", "-errors_only"});
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(result.output.find("Ошибка загрузки: Файл  \"system.xml\"  не найден."), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Идет открытие файла"), std::string::npos) << result.output;
    EXPECT_EQ(testsupport::runCommand({PELLIMOR_CLI_PROGRAM}).exitCode, 0);
}
