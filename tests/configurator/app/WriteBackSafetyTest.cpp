// The write-back's safety through Pellimor's console face as a program: the right file is written or none, all of
// the errors or nothing, through a link into its target, an exact reason for a refused workbook, exit status 3 for
// errors that could not be saved, a same-size edit on disk noticed, no temporary files left after a killed save,
// an untouched sheet that the layer cannot rewrite copied as stored, the places looked at named, no leak at exit,
// no relative "C:/temp" folder, and a not-saved line that says its prefix once; full disks (the system's temporary
// folder, the workbook's folder, the work folder, each a small file system in a mount namespace of the run's own),
// a sheet in Windows-1251, paths as the system gives them, errors that cannot go into the workbook (exit status
// 3), a message longer than a cell, the owner, group and mode of a shared workbook, the program's own folder left
// alone, and a workbook its user may not write left as it was. Workbooks come from tests/fixtures/safety_workbooks.py;
// interrupts and kills are sent by the test.
#include "SampleInstallation.h"

#include "app/DirsFile.h"

#include "TestSupport.h"

#include "platform/text/Text.h"
#include "platform/win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::lastLine;
using sampletest::SampleInstallation;
using sampletest::tail;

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

std::vector<std::string> saveFilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(kSaveFilePrefix))
            names.push_back(entry.path().filename().string());
    return names;
}

// pellimor-cli started with its output going into a file that the test watches line by line; given a user, run as
// that user.
class CliRun {
public:
    CliRun(const SampleInstallation& sample, const std::vector<std::string>& arguments, const fs::path& folder = {},
           const fs::path& program = PELLIMOR_CLI_PROGRAM, const testsupport::UnprivilegedUser* user = nullptr)
        : m_output(sample.dir.path() / ("output" + std::to_string(++s_runs) + ".txt"))
    {
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >\"$OUTPUT_FILE\" 2>&1",
                                         program.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        if (user)
            argv = user->command(argv);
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
                const fs::path& folder = {}, const testsupport::UnprivilegedUser* user = nullptr)
{
    CliRun run(sample, arguments, folder, PELLIMOR_CLI_PROGRAM, user);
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

// Coordinate -> text of every text cell of a sheet, as openpyxl reads the workbook.
std::map<std::string, std::string> cellTexts(const fs::path& workbook, const std::string& sheet)
{
    std::map<std::string, std::string> texts;
    std::istringstream lines(
        testsupport::runFixtureScript("safety_workbooks.py", {"cell_texts", workbook.string(), sheet}).output);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find('\t');
        const auto second = line.find('\t', first + 1);
        if (second != std::string::npos)
            texts[line.substr(0, first)] = line.substr(second + 1);
    }
    return texts;
}

// The line that gives the reason a workbook was refused: the one before Excel's own refusal line.
std::string refusalReason(const std::string& output)
{
    std::string previous;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (hasLine(line, "Не удалось открыть файл или файл не существует"))
            return previous;
        previous = line;
    }
    return {};
}

// pellimor-cli run with `arguments` in a mount namespace of its own, as root, after the shell commands `setup`;
// `after` runs once it has ended (the namespace's mounts go with it: what the test reads later is copied out
// there). nullopt when this system lets no test make mounts.
std::optional<Finished> runInMountNamespace(const SampleInstallation& sample, const std::string& setup,
                                            const std::string& after, const std::vector<std::string>& arguments)
{
    if (!sampletest::mountsAllowed())
        return std::nullopt;
    const fs::path output = sample.dir.path() / "namespace-output.txt";
    const std::string script =
        "set -e\n" + setup + "\nset +e\n\"$CLI\" \"$@\" >\"$OUTPUT_FILE\" 2>&1\ncode=$?\n" + after + "\nexit $code\n";
    std::vector<std::string> argv = {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script, "sh"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testsupport::ScopedEnv cli("CLI", std::string(PELLIMOR_CLI_PROGRAM));
    testsupport::ScopedEnv out("OUTPUT_FILE", output.string());
    auto process = platform::win::Process::start(argv, {});
    if (!process)
        return Finished{-1, "unshare did not start"};
    const int code = process->wait(std::chrono::minutes(2)).value_or(-1);
    return Finished{code, testsupport::readFile(output)};
}

// Shell commands that mount a small file system at `folder` and fill it up, leaving it without room for a byte.
std::string fullFileSystemAt(const fs::path& folder, const std::string& options = "size=2m")
{
    return "mkdir -p '" + folder.string() + "'\nmount -t tmpfs -o " + options + " tmpfs '" + folder.string() + "'\n";
}
std::string fillUp(const fs::path& folder)
{
    return "dd if=/dev/zero of='" + (folder / "filler").string() + "' bs=4k >/dev/null 2>&1 || true\n";
}

// A check that found row errors and saved them: exit status 1, its final notice as the last line, and the errors in
// the workbook as openpyxl reads it.
void expectErrorsSaved(const Finished& result, const fs::path& workbook, const std::string& context)
{
    EXPECT_EQ(result.exitCode, 1) << context << "\n" << tail(result.output);
    EXPECT_TRUE(hasLine(lastLine(result.output), "Обнаружены ошибки в XLS-файле.")) << context << "\n"
                                                                                    << tail(result.output);
    EXPECT_GT(errorCounts(workbook)["Interface"], 0) << context << "\n" << tail(result.output);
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

// 2. An interrupt at any moment of a run saves all of its errors or nothing, and says so truly.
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

    // An interrupt that lands while the file is saved: the save either had not begun (nothing saved, and the last
    // line says the run was interrupted) or goes on to a new, whole file, and then nothing says it was interrupted.
    for (const int delayMs : {0, 2, 6, 12, 25}) {
        fs::copy_file(made("many_errors"), sample.workbook(), fs::copy_options::overwrite_existing);
        const std::string before = testsupport::readFile(sample.workbook());
        CliRun run(sample, {sample.workbook().string(), "-errors_only"});
        ASSERT_TRUE(run.waitFor("Проверка файла завершена.")) << run.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(run.pid(), SIGINT);
        const int code = run.end();
        const std::string output = run.output();
        const std::string trial = "interrupt +" + std::to_string(delayMs) + " ms";
        if (testsupport::readFile(sample.workbook()) == before) {
            EXPECT_EQ(code, 3) << trial << "\n" << output;
            EXPECT_TRUE(hasLine(lastLine(output), "прервана")) << trial << "\n" << output;
        } else {
            EXPECT_EQ(code, 1) << trial << "\n" << output;
            EXPECT_EQ(errorCounts(sample.workbook()), fullCounts) << trial;
            EXPECT_FALSE(hasLine(output, "оставновлена")) << trial << "\n" << output;
            EXPECT_FALSE(hasLine(output, "Процесс прерван")) << trial << "\n" << output;
        }
    }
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

// 4. A refused workbook: a line gives the reason the layer found, in Russian and naming the part, before Excel's own
// refusal line; the file is left as it was.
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
        {"duplicate_entry", {"повреждён", "xl/worksheets/sheet1.xml", "дважды"}},
        {"rels_doctype", {"часть xl/_rels/workbook.xml.rels:", "объявление типа документа"}},
        {"not_worksheet", {"xl/worksheets/sheet1.xml", "SpreadsheetML", "<worksheet>"}},
    };
    // Words that would show a reason left in English.
    const char* english[] = {" the ", " is ", " not ", " than ", " only ", " a ", " of ", "File ", "error"};
    SampleInstallation sample;
    for (const Refused& c : cases) {
        fs::copy_file(made(c.kind), sample.workbook(), fs::copy_options::overwrite_existing);
        const std::string before = testsupport::readFile(sample.workbook());
        const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
        EXPECT_EQ(result.exitCode, 2) << c.kind << "\n" << result.output;
        const std::string reason = refusalReason(result.output);
        ASSERT_FALSE(reason.empty()) << c.kind << "\n" << result.output;
        EXPECT_TRUE(hasLine(reason, "<" + sample.workbook().string() + ">")) << reason;
        EXPECT_FALSE(hasLine(reason, "Не удалось открыть файл или файл не существует")) << reason;
        for (const char* part : c.reason)
            EXPECT_TRUE(hasLine(reason, part)) << c.kind << ": " << part << " missing in\n" << reason;
        for (const char* word : english)
            EXPECT_FALSE(hasLine(reason, word)) << c.kind << ": \"" << word << "\" in\n" << reason;
        EXPECT_TRUE(hasLine(lastLine(result.output), "Невозможно открыть XLS-файл")) << c.kind;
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
// its prefix once. Here the user saved another workbook over the file while the build waited for the import, and
// in a check the errors could not be written into a sheet whose rows are out of order.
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

    // A sheet the errors cannot be written into (its rows out of order): nothing saved, and the last line says why.
    fs::copy_file(made("unordered_errors"), sample.workbook(), fs::copy_options::overwrite_existing);
    const std::string before = testsupport::readFile(sample.workbook());
    const auto unordered = runCli(sample, {sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(unordered.exitCode, 3) << unordered.output;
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

// 12. Full disks. The system's temporary folder full: nothing of a save goes there, and the errors are saved. The
// workbook's own folder full: the save ends with exit status 3 and the reason, the file as it was and no temporary
// file left. The work folder full in a build: out.xml cannot be written, which the log says, and the row errors
// found are still saved.
void fullDisks()
{
    {
        SampleInstallation sample;
        fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
        // /tmp is a full file system of its own; the test's folder, the installation's files it links to and the
        // program's folder, where they lie under it, are bound back in first.
        const fs::path tmp = "/tmp";
        std::string setup = "mount -t tmpfs tmpfs /mnt\nmkdir /mnt/old\nmount --bind /tmp /mnt/old\n" +
                            fullFileSystemAt(tmp, "size=1m");
        for (const fs::path& folder :
             {sample.dir.path(), testsupport::sourceDir() / "samples", fs::path(PELLIMOR_CLI_PROGRAM).parent_path()}) {
            const std::string relative = fs::relative(folder, tmp).string();
            if (!relative.empty() && !relative.starts_with(".."))
                setup += "mkdir -p '/tmp/" + relative + "'\nmount --bind '/mnt/old/" + relative + "' '/tmp/" +
                         relative + "'\n";
        }
        setup += fillUp(tmp);
        const auto result = runInMountNamespace(sample, setup, "", {sample.workbook().string(), "-errors_only"});
        if (!result)
            GTEST_SKIP() << "this system lets no test mount a file system";
        expectErrorsSaved(*result, sample.workbook(), "/tmp full");
    }
    {
        SampleInstallation sample;
        const fs::path full = sample.dir.path() / "full";
        const fs::path workbook = full / "Подстанция.xlsx";
        const fs::path after = sample.dir.path() / "after.xlsx";
        const std::string before = testsupport::readFile(made("sample"));
        const std::string setup = fullFileSystemAt(full) + "cp '" + made("sample").string() + "' '" +
                                  workbook.string() + "'\n" + fillUp(full);
        const std::string copyOut = "cp '" + workbook.string() + "' '" + after.string() + "'\nls -a '" + full.string() +
                                    "' >'" + (sample.dir.path() / "listing.txt").string() + "'";
        const auto result = runInMountNamespace(sample, setup, copyOut, {workbook.string(), "-errors_only"});
        if (!result)
            GTEST_SKIP() << "this system lets no test mount a file system";
        EXPECT_EQ(result->exitCode, 3) << result->output;
        const std::string last = lastLine(result->output);
        EXPECT_TRUE(hasLine(last, "Книга <" + workbook.string() + "> не сохранена:")) << result->output;
        EXPECT_TRUE(hasLine(last, std::strerror(ENOSPC))) << last;
        EXPECT_TRUE(testsupport::readFile(after) == before) << "the workbook was changed";
        EXPECT_FALSE(hasLine(testsupport::readFile(sample.dir.path() / "listing.txt"), kSaveFilePrefix));
    }
    {
        SampleInstallation sample;
        fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
        sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        const fs::path work = sample.runtime() / "qor" / "Pellimor";
        const std::string setup = fullFileSystemAt(work, "size=64k,mode=0700") + fillUp(work);
        const auto result = runInMountNamespace(sample, setup, "", {sample.workbook().string()});
        if (!result)
            GTEST_SKIP() << "this system lets no test mount a file system";
        EXPECT_EQ(result->exitCode, 2) << result->output;
        EXPECT_TRUE(hasLine(result->output, (work / "out.xml").string())) << result->output;
        EXPECT_TRUE(hasLine(result->output, std::strerror(ENOSPC))) << result->output;
        EXPECT_FALSE(hasLine(result->output, "критическая ошибка")) << result->output;
        EXPECT_TRUE(hasLine(lastLine(result->output), "Импорт конфигурации не выполнен")) << result->output;
        EXPECT_GT(errorCounts(sample.workbook())["Interface"], 0) << result->output;
    }
}

// 13. A sheet part in Windows-1251, as its declaration says: read in that encoding and written back valid, every
// text kept.
void codePageSheet()
{
    // The errors column's texts as a run over the same sheet in UTF-8 writes them.
    const auto errorTexts = [](const fs::path& workbook) {
        std::map<std::string, std::string> texts;
        for (const auto& [cell, text] : cellTexts(workbook, "Interface"))
            if (cell.starts_with("B"))
                texts[cell] = text;
        return texts;
    };
    SampleInstallation sample;
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(runCli(sample, {sample.workbook().string(), "-errors_only"}).exitCode, 1);
    const auto expectedErrors = errorTexts(sample.workbook());
    ASSERT_GT(expectedErrors.size(), 2u);

    fs::copy_file(made("cp1251_sheet"), sample.workbook(), fs::copy_options::overwrite_existing);
    const auto before = cellTexts(made("cp1251_sheet"), "Interface");
    const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
    expectErrorsSaved(result, sample.workbook(), "Windows-1251");
    EXPECT_EQ(errorTexts(sample.workbook()), expectedErrors) << result.output;
    // Every text of the sheet is there as it was (moved right of the inserted errors column), the note included.
    std::multiset<std::string> after;
    for (const auto& [cell, text] : cellTexts(sample.workbook(), "Interface"))
        after.insert(text);
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const auto& cell) {
        return cell.second.starts_with("Примечание: ячейка в кодировке Windows-1251");
    }));
    for (const auto& [cell, text] : before) {
        const auto it = after.find(text);
        EXPECT_TRUE(it != after.end()) << cell << ": " << text;
        if (it != after.end())
            after.erase(it);
    }
}

// 14. Errors found that cannot go into the workbook: its errors column cannot be inserted (a cell in its last column,
// no styles part, rows out of order). Exit status 3, the last line says why,
// and the file is as it was.
void errorsColumnCannotGoIn()
{
    SampleInstallation sample;
    for (const char* kind : {"last_column", "no_styles", "unordered_errors"}) {
        fs::copy_file(made(kind), sample.workbook(), fs::copy_options::overwrite_existing);
        const std::string before = testsupport::readFile(sample.workbook());
        const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
        EXPECT_EQ(result.exitCode, 3) << kind << "\n" << result.output;
        EXPECT_TRUE(hasLine(lastLine(result.output), "Книга <" + sample.workbook().string() + "> не сохранена:"))
            << kind << "\n"
            << result.output;
        EXPECT_TRUE(testsupport::readFile(sample.workbook()) == before) << kind << ": the workbook was written";
    }
}

// 15. A row error longer than a cell holds is cut to the cell; every other row's errors are saved with it.
void messageLongerThanACell()
{
    SampleInstallation sample;
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(runCli(sample, {sample.workbook().string(), "-errors_only"}).exitCode, 1);
    const int others = errorCounts(sample.workbook())["Interface"];

    fs::copy_file(made("long_node_id"), sample.workbook(), fs::copy_options::overwrite_existing);
    const auto result = runCli(sample, {sample.workbook().string(), "-errors_only"});
    expectErrorsSaved(result, sample.workbook(), "a node id of 33 000 characters");
    EXPECT_EQ(errorCounts(sample.workbook())["Interface"], others + 1);
    std::size_t longest = 0;
    for (const auto& [cell, text] : cellTexts(sample.workbook(), "Interface"))
        if (cell.starts_with("B"))
            longest = std::max(longest, platform::text::length(text));
    EXPECT_EQ(longest, 32767u);
}

// 16. Paths as the system gives them: characters beyond any single-byte code page, the text of a switch inside a
// file name, and a path longer than 259 characters name the file they name, in the run and in "Dirs.txt".
void pathsAsTheSystemGivesThem()
{
    SampleInstallation sample;
    std::string deep = "Очень длинная папка проекта подстанции";
    while (deep.size() < 300)
        deep += "/Очень длинная папка проекта подстанции";
    for (const fs::path& relative : {fs::path("Zürich-łódź.xlsx"), fs::path("a.xlsx -errors_only.xlsx"),
                                     fs::path("ПС -open_cfg.xlsx"), fs::path(deep) / "Подстанция.xlsx"}) {
        const fs::path workbook = sample.dir.path() / relative;
        ASSERT_GT(workbook.string().size(), 0u);
        fs::create_directories(workbook.parent_path());
        fs::copy_file(made("sample"), workbook, fs::copy_options::overwrite_existing);
        expectErrorsSaved(runCli(sample, {workbook.string(), "-errors_only"}), workbook, workbook.string());
        // "Dirs.txt" keeps it as it was given, for the next start.
        const auto kept = pellimor::readDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string());
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->front(), workbook.string());
    }
}

// 17. A workbook shared through its group keeps its owner, group and mode when the errors are saved into it.
void ownerGroupAndModeKept()
{
    SampleInstallation sample;
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged test can give the workbook to another user";
    ASSERT_EQ(::chown(sample.workbook().c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(sample.workbook().c_str(), 0640), 0);
    expectErrorsSaved(runCli(sample, {sample.workbook().string(), "-errors_only"}), sample.workbook(), "0640");
    struct stat st {};
    ASSERT_EQ(::stat(sample.workbook().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// 18. The program's own folder: a workbook path with a line break is not kept in "Dirs.txt" (the next build takes
// no part of it for a folder), a relative folder lies where the program was started, and a run whose work folder or
// template folder cannot be made stops, naming the folder and the reason. Nothing is ever written beside the program.
void programFolderLeftAlone()
{
    SampleInstallation sample;
    const fs::path program = sample.dir.path() / "program";
    fs::create_directories(program);
    fs::copy_file(PELLIMOR_CLI_PROGRAM, program / "pellimor-cli");
    const auto run = [&](const std::vector<std::string>& arguments) {
        CliRun cli(sample, arguments, sample.dir.path(), program / "pellimor-cli");
        const int code = cli.started() ? cli.end() : -1;
        return Finished{code, cli.output()};
    };

    const fs::path broken = sample.dir.path() / "Подстанция\nПроект.xlsx";
    fs::copy_file(made("sample"), broken);
    auto result = run({broken.string(), "-errors_only"});
    expectErrorsSaved(result, broken, "a line break in the path");
    const auto kept = pellimor::readDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, (std::vector<std::string>{"", sample.project().string(), "", ""}));

    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    result = run({sample.workbook().string()});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(fs::is_directory(sample.project())) << result.output;

    // A relative project folder lies in the folder the program was started from.
    pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                            {sample.workbook().string(), "Проект рядом", "", ""});
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    result = run({sample.workbook().string()});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(fs::is_directory(sample.dir.path() / "Проект рядом")) << result.output;

    // A build whose template folder cannot be made stops as well, before it makes the project folder.
    const fs::path project = sample.dir.path() / "Проект без шаблона";
    pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                            {sample.workbook().string(), project.string(), "", ""});
    const fs::path templates = sample.runtime() / "qor" / "cfgProjectTemplate";
    fs::remove_all(templates);
    testsupport::writeFile(templates, "a file where the template folder goes");
    fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
    const std::string unbuilt = testsupport::readFile(sample.workbook());
    result = run({sample.workbook().string()});
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_TRUE(hasLine(lastLine(result.output),
                        "Невозможно создать путь к Шаблону = <" + templates.string() + ">:  " + std::strerror(ENOTDIR)))
        << result.output;
    EXPECT_FALSE(fs::exists(project)) << result.output;
    EXPECT_TRUE(testsupport::readFile(sample.workbook()) == unbuilt) << "the workbook was written";
    fs::remove(templates);

    const fs::path work = sample.runtime() / "qor" / "Pellimor";
    fs::remove_all(work);
    testsupport::writeFile(work, "a file where the work folder goes");
    const std::string before = testsupport::readFile(sample.workbook());
    result = run({sample.workbook().string()});
    EXPECT_EQ(result.exitCode, 2) << result.output;
    const std::string last = lastLine(result.output);
    EXPECT_TRUE(hasLine(last, "Невозможно создать рабочую папку = <" + work.string() + ">")) << result.output;
    EXPECT_TRUE(hasLine(last, std::strerror(ENOTDIR))) << last;
    EXPECT_TRUE(testsupport::readFile(sample.workbook()) == before) << "the workbook was written";

    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(program))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"pellimor-cli"});
}

// 19. A workbook its user may not write keeps its bytes and its mode, although its folder would let a rename replace
// it: the run found errors that it could not save (exit status 3, the last line says why). Run as a user of no
// rights of its own, on a read-only workbook of its own and on another user's that it may only read; run as root, on
// a read-only one, which an administrator leaves alone too. A workbook of its own that it may write gets its errors.
void readOnlyWorkbook()
{
    testsupport::forEachFileOwnerCase(
        [](const testsupport::FileOwnerCase& c, const testsupport::UnprivilegedUser& user) {
            SampleInstallation sample;
            fs::copy_file(made("sample"), sample.workbook(), fs::copy_options::overwrite_existing);
            if (c.runAsUser) {
                user.own(sample.dir.path());
                sample.env.set("HOME", sample.dir.path().string());
            }
            const unsigned owner = testsupport::arrangeOwner(c, user, sample.workbook());
            const std::string before = testsupport::readFile(sample.workbook());
            const auto result =
                runCli(sample, {sample.workbook().string(), "-errors_only"}, {}, c.runAsUser ? &user : nullptr);
            struct stat st {};
            ASSERT_EQ(::stat(sample.workbook().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(st.st_uid, owner);
            EXPECT_TRUE(saveFilesIn(sample.dir.path()).empty());
            if (c.replaced) {
                expectErrorsSaved(result, sample.workbook(), c.what);
                return;
            }
            EXPECT_EQ(result.exitCode, 3) << tail(result.output);
            EXPECT_TRUE(testsupport::readFile(sample.workbook()) == before) << "the workbook was written";
            // The line as the log shows it, after its time.
            const std::string notSaved = "  Внимание!!!  Книга <" + sample.workbook().string() +
                                         "> не сохранена:  файл защищён от записи (" + std::strerror(EACCES) +
                                         "). Изменения, сделанные этим запуском (столбец ошибок, файлы), не записаны; "
                                         "файл на диске не изменён.";
            EXPECT_TRUE(lastLine(result.output).ends_with(notSaved)) << tail(result.output);
        });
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
    {"FullDisks", fullDisks},
    {"CodePageSheet", codePageSheet},
    {"ErrorsColumnCannotGoIn", errorsColumnCannotGoIn},
    {"MessageLongerThanACell", messageLongerThanACell},
    {"PathsAsTheSystemGivesThem", pathsAsTheSystemGivesThem},
    {"OwnerGroupAndModeKept", ownerGroupAndModeKept},
    {"ProgramFolderLeftAlone", programFolderLeftAlone},
    {"ReadOnlyWorkbook", readOnlyWorkbook},
};

class WriteBackSafety : public testing::TestWithParam<SafetyCase> {};

} // namespace

TEST_P(WriteBackSafety, ThroughTheConsoleFace)
{
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteBackSafety, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SafetyCase>& info) { return info.param.name; });
