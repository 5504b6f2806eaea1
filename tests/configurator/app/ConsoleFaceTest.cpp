#include "app/ConsoleFace.h"
#include "app/DirsFile.h"
#include "kernel/mapColumnPCell.h"

#include "ShellBench.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The console's stream as a pipe, and its other end as a reader that follows it: what has reached the reader so
// far, taken without waiting.
class FollowingReader {
public:
    FollowingReader()
    {
        // Room for all that a test writes before it reads: a writer never waits for this reader.
        if (::pipe(m_ends) == 0 && ::fcntl(m_ends[1], F_SETPIPE_SZ, 1 << 20) >= (1 << 20)) {
            ::fcntl(m_ends[0], F_SETFL, O_NONBLOCK);
            m_stream = ::fdopen(m_ends[1], "w");
        }
    }
    ~FollowingReader()
    {
        if (m_stream)
            std::fclose(m_stream);
        else
            ::close(m_ends[1]);
        ::close(m_ends[0]);
    }
    FollowingReader(const FollowingReader&) = delete;
    FollowingReader& operator=(const FollowingReader&) = delete;

    std::FILE* stream() const { return m_stream; }
    // What arrived since the last call.
    std::string arrived()
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_ends[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int m_ends[2] = {-1, -1};
    std::FILE* m_stream = nullptr;
};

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

// Each line is in the stream when the call that issued it returns; the lines of a group, when the outermost group
// ends, or as soon as a notice comes or they fill kHeldBytes; nothing is lost or reordered on the way.
TEST(ConsoleOutput, AReaderGetsEachLineAtOnceAndAGroupsLinesWhenItEnds)
{
    FollowingReader reader;
    ASSERT_NE(reader.stream(), nullptr);
    pellimor::ConsoleOutput output(reader.stream());
    output.appendLine("первая");
    EXPECT_EQ(reader.arrived(), "первая\n");

    output.beginLineGroup();
    output.appendLine("строка 1");
    output.beginLineGroup();
    output.appendLine("строка 2");
    output.endLineGroup();
    EXPECT_EQ(reader.arrived(), "");
    output.balloon("Обработка листа", "Signals =  1%", platform::win::BalloonKind::Info, 0);
    EXPECT_EQ(reader.arrived(), "строка 1\nстрока 2\nОбработка листа: Signals =  1%\n");
    output.appendLine("строка 3");
    output.endLineGroup();
    EXPECT_EQ(reader.arrived(), "строка 3\n");

    output.beginLineGroup();
    const std::string line(999, 'x');
    std::string held;
    while (held.size() + line.size() + 1 < pellimor::ConsoleOutput::kHeldBytes) {
        output.appendLine(line);
        held += line + "\n";
    }
    EXPECT_EQ(reader.arrived().size(), 0u);
    output.appendLine(line);
    const std::string full = reader.arrived();
    EXPECT_EQ(full.size(), held.size() + line.size() + 1);
    EXPECT_TRUE(full == held + line + "\n");
    output.appendLine(std::string("до\0после", 15));
    output.endLineGroup();
    EXPECT_EQ(reader.arrived(), "до\n"); // a line ends at a NUL, as it always did
    output.messageBox("Готово", "", platform::win::BoxIcon::Information, platform::win::BoxButtons::Ok);
    EXPECT_EQ(reader.arrived(), "[info] Готово\n");
}

// Through a whole run: a reader following the output sees each line while the run goes on, the lines about a row
// once the row is done.
TEST(ConsoleFace, AReaderFollowingTheOutputSeesEachLineWhileTheRunGoesOn)
{
    shelltest::ShellBench bench;
    FollowingReader reader;
    ASSERT_NE(reader.stream(), nullptr);
    std::string seen;
    std::vector<std::string> missing;
    auto expectArrived = [&](const std::string& text) {
        seen += reader.arrived();
        if (seen.find(text) == std::string::npos)
            missing.push_back(text);
    };
    bench.maker.script.readSheets = [&](const pellimor::BreakFlag&, int&) {
        pellimor::logMessage("Страница <Signals> открыта. Чтение...");
        expectArrived("Страница <Signals> открыта. Чтение...");
        {
            const pellimor::ScopedLineGroup row;
            pellimor::addRowError("Не задан тип сигнала.", pellimor::_mapColumnPCell(9, "Signals"));
            pellimor::addRowError("Не задан номер.", pellimor::_mapColumnPCell(9, "Signals"));
        }
        expectArrived("ОШИБКА!!!   Не задан тип сигнала.  (9)\n");
        expectArrived("ОШИБКА!!!   Не задан номер.  (9)\n");
        pellimor::logMessage("Сигналы прочитаны.");
        expectArrived("Сигналы прочитаны.");
    };
    pellimor::ConsoleSetup setup;
    setup.dirsFile = (bench.root() / "Dirs.txt").string();
    setup.run.makeDecoder = bench.maker.factory();
    setup.run.timing = bench.timing;
    setup.output = reader.stream();
    EXPECT_EQ(pellimor::runConsoleFace({"/data/ПС.xlsx", "-errors_only"}, setup), 1);
    seen += reader.arrived();
    EXPECT_TRUE(missing.empty()) << "not there while the run went on: " << missing.front() << "\n" << seen;
    EXPECT_NE(seen.find("Проверка завершена: Обнаружены ошибки в XLS-файле."), std::string::npos) << seen;
}
