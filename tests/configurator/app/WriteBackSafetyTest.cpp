// The write-back's safety through Pellimor's console face as a program: the right file is written or none, all of
// the errors or nothing, through a link into its target, an exact reason for a refused workbook, exit status 3 for
// errors that could not be saved, a same-size edit on disk noticed, no temporary files left after a killed save,
// an untouched sheet that the layer cannot rewrite copied as stored, the places looked at named, no leak at exit,
// no relative "C:/temp" folder, and a not-saved line that says its prefix once. Workbooks come from
// tests/fixtures/safety_workbooks.py; interrupts and kills are sent by the test.
#include "SampleInstallation.h"

#include "TestSupport.h"

#include "platform/win/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

constexpr const char* kSaveFilePrefix = ".~pellimor-save-";

// A workbook of tests/fixtures/safety_workbooks.py, written once per kind for the whole test program.
const fs::path& made(const std::string& kind)
{
    static testsupport::TempDir* folder = new testsupport::TempDir();
    static std::map<std::string, fs::path> done;
    auto [it, added] = done.try_emplace(kind, folder->path() / (kind + ".xlsx"));
    if (added)
        testsupport::runFixtureScript("safety_workbooks.py", {kind, it->second.string()});
    return it->second;
}

// Sheet name -> filled cells of its errors column, as openpyxl reads the saved workbook.
std::map<std::string, int> errorCounts(const fs::path& workbook)
{
    std::map<std::string, int> counts;
    std::istringstream lines(
        testsupport::runFixtureScript("safety_workbooks.py", {"errors", workbook.string()}).output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            counts[line.substr(0, tab)] = std::stoi(line.substr(tab + 1));
    }
    return counts;
}

std::string lastLine(const std::string& output)
{
    std::string last;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            last = line;
    return last;
}

std::vector<std::string> saveFilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(kSaveFilePrefix))
            names.push_back(entry.path().filename().string());
    return names;
}

// pellimor-cli started with its output going into a file that the test watches line by line.
class CliRun {
public:
    CliRun(const SampleInstallation& sample, const std::vector<std::string>& arguments, const fs::path& folder = {})
        : m_output(sample.dir.path() / ("output" + std::to_string(++s_runs) + ".txt"))
    {
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >\"$OUTPUT_FILE\" 2>&1",
                                         PELLIMOR_CLI_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        testsupport::ScopedEnv output("OUTPUT_FILE", m_output.string());
        m_process = platform::win::Process::start(argv, folder);
    }

    bool started() const { return m_process.has_value(); }
    pid_t pid() const { return m_process->pid(); }
    std::string output() const { return testsupport::readFile(m_output); }

    // Waits until the output holds `text`; false when the program ended first or after a minute.
    bool waitFor(const std::string& text)
    {
        for (int i = 0; i < 60000; ++i) {
            if (hasLine(output(), text))
                return true;
            if (!m_process->running())
                return hasLine(output(), text);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The exit code (128 + the signal for a killed program); -1 when it did not end within two minutes.
    int end() { return m_process->wait(std::chrono::minutes(2)).value_or(-1); }

private:
    static inline int s_runs = 0;
    fs::path m_output;
    std::optional<platform::win::Process> m_process;
};

struct Finished {
    int exitCode;
    std::string output;
};

Finished runCli(const SampleInstallation& sample, const std::vector<std::string>& arguments,
                const fs::path& folder = {})
{
    CliRun run(sample, arguments, folder);
    if (!run.started())
        return {-1, "pellimor-cli did not start"};
    const int code = run.end();
    return {code, run.output()};
}

// The saved workbook holds every row error of a full run, or the file is the one it was: nothing in between.
void expectAllOrNothing(const fs::path& workbook, const std::string& before, const std::map<std::string, int>& full,
                        const std::string& trial, const std::string& output)
{
    if (testsupport::readFile(workbook) == before)
        return;
    EXPECT_EQ(errorCounts(workbook), full) << trial << ": a part of the errors was saved\n" << output;
}

// ---- the cases ----------------------------------------------------------------------------------------------------

// 1. A relative path names the file in the caller's current folder, not in the program's.
void relativePath()
{
    SampleInstallation sample;
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    const auto result = runCli(sample, {sample.workbook().filename().string(), "-errors_only"}, sample.dir.path());
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_GT(errorCounts(sample.workbook())["Interface"], 0) << result.output;
}

// 2. An interrupt at any moment of a run saves all of its errors or nothing, and says so; a write-back that fails
// half-way (no styles part to format the errors column with) saves nothing.
void interruptAndFailedWriteBack()
{
    SampleInstallation sample;
    fs::copy_file(made("many_errors"), sample.workbook(), fs::copy_options::overwrite_existing);
    const auto full = runCli(sample, {sample.workbook().string(), "-errors_only"});
    ASSERT_EQ(full.exitCode, 1) << full.output;
    const auto fullCounts = errorCounts(sample.workbook());
    ASSERT_GT(fullCounts.at("Interface"), 3000);

    struct Trial {
        const char* at; // the line after which the interrupt comes
        bool stopFirst; // the program is stopped at once, so that the interrupt lands right there
    };
    // The write-back is stopped at its first percent: the rest of it and the save take less than the moment this
    // test needs to see a line, and an interrupt later on may well come after the save.
    for (const Trial trial :
         {Trial{"Страница <Interface> открыта. Чтение...", true}, Trial{"Запись ошибок в XLS-файл. =  1%", true},
          Trial{"Проверка файла завершена.", false}}) {
        fs::copy_file(made("many_errors"), sample.workbook(), fs::copy_options::overwrite_existing);
        const std::string before = testsupport::readFile(sample.workbook());
        CliRun run(sample, {sample.workbook().string(), "-errors_only"});
        ASSERT_TRUE(run.waitFor(trial.at)) << run.output();
        if (trial.stopFirst)
            ::kill(run.pid(), SIGSTOP);
        ::kill(run.pid(), SIGINT);
        if (trial.stopFirst)
            ::kill(run.pid(), SIGCONT);
        const int code = run.end();
        const std::string output = run.output();
        const bool kept = testsupport::readFile(sample.workbook()) == before;
        if (kept) {
            // A run stopped before its check ended could not complete (2); one whose check had ended found errors
            // and could not save them (3), which a loaded machine can let happen in any trial.
            const int expected = hasLine(output, "Проверка файла завершена.") ? 3 : 2;
            EXPECT_EQ(code, expected) << trial.at << "\n" << output;
            // Once the errors were being written, the last line says that they were not saved, and why.
            if (hasLine(output, "Запись ошибок в Excel...")) {
                EXPECT_TRUE(hasLine(lastLine(output), "не сохранена")) << output;
                EXPECT_TRUE(hasLine(lastLine(output), "прервана")) << output;
            }
        }
        expectAllOrNothing(sample.workbook(), before, fullCounts, trial.at, output);
        // The interrupt came before the write-back ended, unless a loaded machine let the program finish writing
        // the errors before it was stopped (the line it waited for can reach this test late): then the save may
        // rightly follow, and only the all-or-nothing rule above holds.
        if (trial.stopFirst && !hasLine(output, "Запись ошибок в XLS-файл. =  100%")) {
            EXPECT_TRUE(kept) << trial.at << ": an interrupted run saved the workbook\n" << output;
        }
    }

    fs::copy_file(made("no_styles"), sample.workbook(), fs::copy_options::overwrite_existing);
    const std::string before = testsupport::readFile(sample.workbook());
    const auto failed = runCli(sample, {sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(failed.exitCode, 2) << failed.output;
    EXPECT_TRUE(testsupport::readFile(sample.workbook()) == before) << failed.output;
    EXPECT_TRUE(hasLine(lastLine(failed.output), "не сохранена")) << failed.output;
}

// 3. A workbook opened through a symbolic link: the link's target gets the errors, the link stays a link.
void symbolicLink()
{
    SampleInstallation sample;
    const fs::path real = sample.dir.path() / "real";
    const fs::path links = sample.dir.path() / "links";
    fs::create_directories(real);
    fs::create_directories(links);
    fs::copy_file(made("sample"), real / "Подстанция.xlsx");
    fs::create_symlink(real / "Подстанция.xlsx", links / "Подстанция.xlsx");
    const auto result = runCli(sample, {(links / "Подстанция.xlsx").string(), "-errors_only"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    ASSERT_TRUE(fs::is_symlink(links / "Подстанция.xlsx")) << result.output;
    EXPECT_EQ(fs::read_symlink(links / "Подстанция.xlsx"), real / "Подстанция.xlsx");
    EXPECT_GT(errorCounts(real / "Подстанция.xlsx")["Interface"], 0) << result.output;
    EXPECT_EQ(std::distance(fs::directory_iterator(links), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(real), fs::directory_iterator()), 1);
}

// 4. A refused workbook: the log line names the reason the layer found, not only that it could not be opened.
void refusalReasons()
{
    struct Refused {
        const char* kind;
        std::vector<const char*> reason;
    };
    const Refused cases[] = {
        {"xls", {"двоичном формате Excel 97-2003 (.xls)"}},
        {"encrypted", {"зашифрован", "паролем"}},
        {"bomb", {"xl/worksheets/sheet1.xml", "архивы-бомбы"}},
        {"truncated", {"повреждён или обрезан"}},
        {"damaged_part", {"повреждён", "xl/worksheets/sheet5.xml"}},
        {"workbook_xml_error", {"xl/workbook.xml", "не является правильным XML", "строка 2, столбец"}},
        {"sheet_xml_error", {"xl/worksheets/sheet1.xml", "</sheetDta>", "строка 3, столбец 12"}},
        {"entity", {"xl/styles.xml", "объявление типа документа"}},
        {"bad_reference", {"xl/worksheets/sheet1.xml", "\"A0\""}},
    };
    SampleInstallation sample;
    for (const Refused& c : cases) {
        fs::copy_file(made(c.kind), sample.workbook(), fs::copy_options::overwrite_existing);
        const std::string before = testsupport::readFile(sample.workbook());
        const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
        EXPECT_EQ(result.exitCode, 2) << c.kind << "\n" << result.output;
        std::string refusal;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);)
            if (hasLine(line, "Не удалось открыть файл"))
                refusal = line;
        ASSERT_FALSE(refusal.empty()) << c.kind << "\n" << result.output;
        EXPECT_TRUE(hasLine(refusal, sample.workbook().string())) << refusal;
        for (const char* part : c.reason)
            EXPECT_TRUE(hasLine(refusal, part)) << c.kind << ": " << part << " missing in\n" << refusal;
        EXPECT_TRUE(testsupport::readFile(sample.workbook()) == before) << c.kind;
    }
}

// A build that holds the configurator still while it waits for the import (the workbook read and its errors
// written, not yet saved), so that the test can change the file on disk right then.
Finished buildWithAnEditDuringTheImport(SampleInstallation& sample, const std::function<void()>& edit)
{
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    sample.env.set("QOR_CONFIGURATOR_DELAY_MS", "1500");
    CliRun run(sample, {sample.workbook().string()});
    if (!run.waitFor("Импорт Конфигурации.  Ждите ..."))
        return {-1, run.output()};
    const auto configurators =
        platform::win::findProcessesByExecutable(sample.root() / "QOR" / "BIN" / "Configurator.exe");
    for (pid_t pid : configurators)
        ::kill(pid, SIGSTOP);
    edit();
    for (pid_t pid : configurators)
        ::kill(pid, SIGCONT);
    const int code = run.end();
    return {code, run.output()};
}

// 5. Errors found but not saved: exit status 3, and the last line says that the workbook was not saved and why,
// its prefix once (12). Here the user saved another workbook over the file while the build waited for the import.
// A sheet the errors cannot be written into (its rows out of order) ends the run unfinished (2): nothing saved,
// and the last line says why.
void errorsNotSaved()
{
    SampleInstallation sample;
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    const std::string users = testsupport::readFile(made("unordered_untouched"));
    const auto result =
        buildWithAnEditDuringTheImport(sample, [&] { testsupport::writeFile(sample.workbook(), users); });
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_TRUE(testsupport::readFile(sample.workbook()) == users) << "the user's workbook was overwritten";
    const std::string last = lastLine(result.output);
    EXPECT_TRUE(hasLine(last, "Книга <" + sample.workbook().string() + "> не сохранена:")) << result.output;
    EXPECT_TRUE(hasLine(last, "изменён на диске")) << last;
    EXPECT_EQ(last.find("не сохранена"), last.rfind("не сохранена")) << last;

    fs::copy_file(made("unordered_errors"), sample.workbook(), fs::copy_options::overwrite_existing);
    const std::string before = testsupport::readFile(sample.workbook());
    const auto unordered = runCli(sample, {sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(unordered.exitCode, 2) << unordered.output;
    EXPECT_TRUE(testsupport::readFile(sample.workbook()) == before) << "the workbook was written";
    EXPECT_TRUE(hasLine(lastLine(unordered.output), "не сохранена")) << unordered.output;
    EXPECT_TRUE(hasLine(lastLine(unordered.output), "не по порядку")) << unordered.output;
}

// 6. An edit of the same size, in place, with the file's old time put back, made while the build waits for the
// import: the save notices it and keeps the user's bytes.
void sameSizeEditOnDisk()
{
    SampleInstallation sample;
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    std::string bytes = testsupport::readFile(sample.workbook());
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    const auto result = buildWithAnEditDuringTheImport(sample, [&] {
        const auto time = fs::last_write_time(sample.workbook());
        std::FILE* file = std::fopen(sample.workbook().c_str(), "r+b"); // in place: the same inode
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        fs::last_write_time(sample.workbook(), time);
    });
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_TRUE(testsupport::readFile(sample.workbook()) == bytes) << "the user's edit was overwritten";
    EXPECT_TRUE(hasLine(lastLine(result.output), "изменён на диске")) << result.output;
}

// 7. Kills during the save leave the old file or the whole new one; the next save removes the temporary files that
// killed saves left, and no other.
void killDuringSave()
{
    SampleInstallation sample;
    fs::copy_file(made("many_errors"), sample.workbook(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(runCli(sample, {sample.workbook().string(), "-errors_only"}).exitCode, 1);
    const auto fullCounts = errorCounts(sample.workbook());

    for (const int delayMs : {0, 3, 15}) {
        fs::copy_file(made("many_errors"), sample.workbook(), fs::copy_options::overwrite_existing);
        const std::string before = testsupport::readFile(sample.workbook());
        CliRun run(sample, {sample.workbook().string(), "-errors_only"});
        ASSERT_TRUE(run.waitFor("Проверка файла завершена.")) << run.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(run.pid(), SIGKILL);
        run.end();
        expectAllOrNothing(sample.workbook(), before, fullCounts, "kill +" + std::to_string(delayMs) + " ms",
                           run.output());
    }

    // What a killed save leaves (its process gone), and the file of a save still running (this test's process).
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    int status = 0;
    ::waitpid(gone, &status, 0);
    const std::string stale = kSaveFilePrefix + std::to_string(gone) + "-a1B2c3";
    const std::string staleOfLibrary = stale + ".x9Y8z7";
    const std::string running = kSaveFilePrefix + std::to_string(::getpid()) + "-q4W5e6";
    for (const auto& name : {stale, staleOfLibrary, running})
        testsupport::writeFile(sample.dir.path() / name, std::string(1000, 'x'));
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_EQ(saveFilesIn(sample.dir.path()), std::vector<std::string>{running});
}

// 8. Rows out of order on a sheet that the run does not change do not keep the errors of other sheets from being
// saved; that sheet is copied as stored.
void unorderedUntouchedSheet()
{
    SampleInstallation sample;
    fs::copy_file(made("unordered_untouched"), sample.workbook(), fs::copy_options::overwrite_existing);
    const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_FALSE(hasLine(result.output, "не сохранена")) << result.output;
    EXPECT_GT(errorCounts(sample.workbook())["Interface"], 0) << result.output;
    const auto digest = [](const fs::path& workbook) {
        return testsupport::runFixtureScript("safety_workbooks.py", {"sheet_digest", workbook.string(), "Заметки"})
            .output;
    };
    EXPECT_EQ(digest(sample.workbook()), digest(made("unordered_untouched")));
}

// 9. Missing description files and registry values: the message names the file or the registry file looked at.
void lookedAtPlacesNamed()
{
    {
        SampleInstallation sample;
        fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
        const fs::path system = sample.root() / "Pellimor" / "Настройки" / "system.xml";
        ASSERT_TRUE(fs::exists(system));
        fs::remove(system);
        const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
        EXPECT_NE(result.exitCode, 0) << result.output;
        EXPECT_TRUE(hasLine(result.output, system.string())) << result.output;
    }
    {
        SampleInstallation sample;
        fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
        testsupport::writeFile(sample.root() / "registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n");
        const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
        EXPECT_NE(result.exitCode, 0) << result.output;
        EXPECT_TRUE(hasLine(result.output, (sample.root() / "registry.reg").string())) << result.output;
    }
}

// 10. A run over a large sheet ends without anything left allocated (the sanitizer build reports leaks at exit).
void nothingLeftAtExit()
{
    SampleInstallation sample;
    fs::copy_file(made("large"), sample.workbook(), fs::copy_options::overwrite_existing);
    const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_FALSE(hasLine(result.output, "LeakSanitizer")) << result.output;
}

// 11. A build with the default paths (no "Dirs.txt") puts its project into the user's data folder and creates no
// folder named "C:" anywhere.
void defaultProjectFolder()
{
    SampleInstallation sample;
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    fs::remove(sample.runtime() / "qor" / "Dirs.txt");
    const fs::path data = sample.dir.path() / "data";
    sample.env.set("XDG_DATA_HOME", data.string());
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const fs::path program = fs::path(PELLIMOR_CLI_PROGRAM).parent_path();
    const bool hadDriveFolder = fs::exists(program / "C:");
    const auto result = runCli(sample, {sample.workbook().string()}, sample.dir.path());
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.output;
    EXPECT_TRUE(fs::is_directory(data / "Pellimor" / "Проект")) << result.output;
    EXPECT_FALSE(fs::exists(sample.dir.path() / "C:"));
    if (!hadDriveFolder) {
        EXPECT_FALSE(fs::exists(program / "C:"));
    }
}

struct SafetyCase {
    const char* name;
    void (*run)();
};

const SafetyCase kCases[] = {
    {"RelativePath", relativePath},
    {"InterruptAndFailedWriteBack", interruptAndFailedWriteBack},
    {"SymbolicLink", symbolicLink},
    {"RefusalReasons", refusalReasons},
    {"ErrorsNotSavedExit3", errorsNotSaved},
    {"SameSizeEditOnDisk", sameSizeEditOnDisk},
    {"KillDuringSave", killDuringSave},
    {"UnorderedUntouchedSheet", unorderedUntouchedSheet},
    {"LookedAtPlacesNamed", lookedAtPlacesNamed},
    {"NothingLeftAtExit", nothingLeftAtExit},
    {"DefaultProjectFolder", defaultProjectFolder},
};

class WriteBackSafety : public testing::TestWithParam<SafetyCase> {};

} // namespace

TEST_P(WriteBackSafety, ThroughTheConsoleFace)
{
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteBackSafety, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SafetyCase>& info) { return info.param.name; });
