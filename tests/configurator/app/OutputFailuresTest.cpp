// A build that cannot write a file of the model folder or of the project folder, through Pellimor's console face as
// a program: every file a build writes made read-only in turn, every folder it writes into made read-only, another
// user's file or folder for a run as a user of no rights of its own, a disk that fills up on the way, and a broken
// value in an installed description file. The run ends with exit status 2 and a last line that names the file (or
// the folder) and why, never with the report of a program defect or "Проект построен"; both folders keep every byte
// and mode, and the row errors are saved in the workbook. Workbooks come from tests/fixtures/safety_workbooks.py.
#include "SampleInstallation.h"

#include "TestSupport.h"

#include "platform/win/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::lastLine;
using sampletest::SampleInstallation;
using sampletest::tail;

namespace {

// The sample workbook and three Interface rows that give row errors, written once for the test program.
const fs::path& workbookWithErrors()
{
    static testsupport::TempDir* folder = new testsupport::TempDir();
    static const fs::path made = [] {
        const fs::path path = folder->path() / "sample.xlsx";
        testsupport::runFixtureScript("safety_workbooks.py", {"sample", path.string()});
        return path;
    }();
    return made;
}

// The Interface sheet's count of row errors in each workbook, as openpyxl reads it: one reading for them all.
std::map<std::string, int> interfaceErrors(const std::vector<fs::path>& workbooks)
{
    std::vector<std::string> args = {"errors"};
    for (const fs::path& workbook : workbooks)
        args.push_back(workbook.string());
    if (workbooks.size() == 1)
        args.push_back(workbooks.front().string()); // the same workbook twice: its lines carry its path too
    std::map<std::string, int> counts;
    std::istringstream lines(testsupport::runFixtureScript("safety_workbooks.py", args).output);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find('\t');
        const auto second = line.find('\t', first + 1);
        if (second != std::string::npos && line.substr(first + 1, second - first - 1) == "Interface")
            counts[line.substr(0, first)] = std::stoi(line.substr(second + 1));
    }
    return counts;
}

// Every entry below `folder`: its mode, its owner and, for a file, its bytes.
std::map<std::string, std::string> treeOf(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    if (!fs::exists(folder))
        return tree;
    const auto describe = [](const fs::path& path) {
        struct stat st {};
        ::lstat(path.c_str(), &st);
        const std::string head = std::to_string(st.st_mode & 07777) + " " + std::to_string(st.st_uid) + " ";
        return head + (S_ISDIR(st.st_mode) ? std::string("<folder>") : testsupport::readFile(path));
    };
    tree["."] = describe(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        tree[fs::relative(entry.path(), folder).string()] = describe(entry.path());
    return tree;
}

// A sample installation that builds into a project folder and a model folder of its own.
struct Build {
    SampleInstallation sample;

    Build()
    {
        fs::copy_file(workbookWithErrors(), sample.workbook(), fs::copy_options::overwrite_existing);
        pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                                {sample.workbook().string(), project().string(), model().string(), ""});
        fs::create_directories(project() / "KVR");
    }
    fs::path project() const { return sample.dir.path() / "Проект"; }
    fs::path model() const { return sample.dir.path() / "Модель"; }
    fs::path output() const { return sample.dir.path() / "output.txt"; }
    std::map<std::string, std::string> folders() const
    {
        std::map<std::string, std::string> both;
        for (const auto& [name, entry] : treeOf(project()))
            both["project/" + name] = entry;
        for (const auto& [name, entry] : treeOf(model()))
            both["model/" + name] = entry;
        return both;
    }

    // pellimor-cli building the workbook in this installation's own environment, so that builds of several
    // installations go on side by side; given a user, as that user.
    std::optional<platform::win::Process> start(const testsupport::UnprivilegedUser* user = nullptr) const
    {
        std::vector<std::string> argv = {"/usr/bin/env",
                                         "QOR_REGISTRY=" + (sample.root() / "registry.reg").string(),
                                         "XDG_RUNTIME_DIR=" + sample.runtime().string(),
                                         "QOR_CONFIGURATOR_RECORD=" + (sample.root() / "configurator.log").string(),
                                         "QOR_CONFIGURATOR_OUTCOME=success",
                                         "HOME=" + sample.dir.path().string(),
                                         "OUTPUT_FILE=" + output().string(),
                                         "/bin/sh",
                                         "-c",
                                         "exec \"$0\" \"$@\" >\"$OUTPUT_FILE\" 2>&1",
                                         PELLIMOR_CLI_PROGRAM,
                                         sample.workbook().string()};
        return platform::win::Process::start(user ? user->command(argv) : argv);
    }
};

// The last line of a build that could not write `place`, after its time.
std::string notBuiltLine(const Build& build, const fs::path& place, bool folder)
{
    const std::string what = folder ? "запись в папку <" + place.string() + "> невозможна: папка защищена от записи ("
                                    : "файл <" + place.string() + "> не записан: файл защищён от записи (";
    return "Проект в папке <" + build.project().string() + "> не построен: " + what + std::strerror(EACCES) +
           "). Папки проекта и модели оставлены как были.";
}

void give(const fs::path& path, unsigned owner, unsigned mode)
{
    if (::lchown(path.c_str(), owner, owner == 0 ? 0 : owner) != 0 || ::chmod(path.c_str(), mode) != 0)
        ADD_FAILURE() << "chown/chmod " << path << ": " << std::strerror(errno);
}

// One build of a case: how its folders are arranged, and what its run must say.
struct Case {
    std::string what;
    std::function<void(Build&)> arrange;
    fs::path (*place)(const Build&, const std::string&); // the file or folder the last line names
    std::string relative;                                // its path under the sample's folder
    bool folder;
    const testsupport::UnprivilegedUser* user;
};

fs::path under(const Build& build, const std::string& relative)
{
    return build.sample.dir.path() / relative;
}

// Runs every case's build at once, each in an installation that holds the project and the model of `seed`, and
// checks each: exit status 2, the last line, no report of a program defect, both folders as they were, the errors
// saved.
void expectEachLeavesBothFolders(const Build& seed, const std::vector<Case>& cases)
{
    std::vector<std::unique_ptr<Build>> builds;
    std::vector<std::map<std::string, std::string>> before;
    std::vector<std::optional<platform::win::Process>> runs;
    for (const Case& c : cases) {
        builds.push_back(std::make_unique<Build>());
        Build& build = *builds.back();
        fs::remove_all(build.project());
        fs::copy(seed.project(), build.project(), fs::copy_options::recursive);
        fs::copy(seed.model(), build.model(), fs::copy_options::recursive);
        if (c.user)
            c.user->own(build.sample.dir.path());
        c.arrange(build);
        before.push_back(build.folders());
        runs.push_back(build.start(c.user));
    }
    std::vector<fs::path> workbooks;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Build& build = *builds[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runs[i].has_value());
        const int code = runs[i]->wait(std::chrono::minutes(2)).value_or(-1);
        const std::string output = testsupport::readFile(build.output());
        EXPECT_EQ(code, 2) << tail(output);
        const std::string expected = notBuiltLine(build, c.place(build, c.relative), c.folder);
        EXPECT_TRUE(lastLine(output).ends_with("  " + expected)) << expected << "\n" << tail(output);
        EXPECT_FALSE(hasLine(output, "критическая ошибка")) << tail(output);
        EXPECT_FALSE(hasLine(output, "Системная Ошибка")) << tail(output);
        EXPECT_FALSE(hasLine(output, "Проект построен")) << tail(output);
        EXPECT_TRUE(build.folders() == before[i]) << "the project or the model folder changed";
        workbooks.push_back(build.sample.workbook());
    }
    const auto counts = interfaceErrors(workbooks);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_GT(counts.count(workbooks[i].string()) ? counts.at(workbooks[i].string()) : 0, 0)
            << cases[i].what << ": the row errors were not saved";
    // Each installation's environment is put back in the order it was changed.
    while (!builds.empty())
        builds.pop_back();
}

// A first build that writes every file: the files and folders the cases take in turn.
struct Seed {
    Build build;
    std::vector<std::string> files;   // under the sample's folder, Model.dll aside
    std::vector<std::string> folders; // those that hold a file

    Seed()
    {
        auto run = build.start();
        EXPECT_TRUE(run.has_value());
        const int code = run ? run->wait(std::chrono::minutes(2)).value_or(-1) : -1;
        EXPECT_EQ(code, 1) << tail(testsupport::readFile(build.output()));
        for (const fs::path& top : {build.project(), build.model()}) {
            for (const auto& entry : fs::recursive_directory_iterator(top)) {
                const std::string relative = fs::relative(entry.path(), build.sample.dir.path()).string();
                if (entry.is_regular_file() && entry.path().filename() != "Model.dll") {
                    files.push_back(relative);
                    const std::string folder = fs::relative(entry.path().parent_path(), build.sample.dir.path());
                    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                        folders.push_back(folder);
                }
            }
        }
    }
};

} // namespace

// Every file a build writes, and every folder it writes a file into, made read-only in turn (root leaves them alone
// too); a folder it must make under a read-only one; a new model folder that a failed build takes away again. Model.dll
// goes on as it always did: a copy that fails is logged with its reason in words, and the build puts the other files
// in place.
TEST(OutputFailures, AFileOrFolderMadeReadOnlyLeavesBothFoldersAsTheyWere)
{
    Build library;
    fs::create_directories(library.model());
    testsupport::writeFile(library.model() / "Model.dll", "the old library");
    give(library.model() / "Model.dll", 0, 0444);
    auto libraryRun = library.start();

    const Seed seed;
    ASSERT_GE(seed.files.size(), 8u);
    ASSERT_GE(seed.folders.size(), 5u);
    std::vector<Case> cases;
    for (const std::string& file : seed.files)
        cases.push_back({file, [file](Build& b) { give(under(b, file), 0, 0444); }, under, file, false, nullptr});
    for (const std::string& folder : seed.folders)
        cases.push_back(
            {folder + "/", [folder](Build& b) { give(under(b, folder), 0, 0555); }, under, folder, true, nullptr});
    const std::string node = fs::relative(seed.build.project() / "КП1", seed.build.sample.dir.path()).string();
    const std::string project = fs::relative(seed.build.project(), seed.build.sample.dir.path()).string();
    cases.push_back({"a node folder to make in a read-only project folder",
                     [node, project](Build& b) {
                         fs::remove_all(under(b, node));
                         give(under(b, project), 0, 0555);
                     },
                     under, project, true, nullptr});
    const std::string scfg = node + "/CfgFiles/61850.scfg";
    cases.push_back({"a new model folder and a read-only file of the project",
                     [scfg](Build& b) {
                         fs::remove_all(b.model());
                         give(under(b, scfg), 0, 0444);
                     },
                     under, scfg, false, nullptr});
    expectEachLeavesBothFolders(seed.build, cases);

    ASSERT_TRUE(libraryRun.has_value());
    const int code = libraryRun->wait(std::chrono::minutes(2)).value_or(-1);
    const std::string output = testsupport::readFile(library.output());
    EXPECT_EQ(code, 1) << tail(output);
    EXPECT_TRUE(hasLine(output, "Не удалось скопировать 'model.dll' в папку = " + library.model().string() +
                                    "  ==  файл защищён от записи (" + std::strerror(EACCES) + ")"))
        << tail(output);
    EXPECT_EQ(testsupport::readFile(library.model() / "Model.dll"), "the old library");
    EXPECT_TRUE(fs::exists(library.model() / "model.xml"));
    EXPECT_TRUE(hasLine(output, "Проект в папке <" + library.project().string() + "> построен.")) << tail(output);
}

// Run as a user of no rights of its own: a read-only file of its own, another user's file it may only read, and
// another user's folders, the model folder among them.
TEST(OutputFailures, FilesAndFoldersOutOfAUsersReachLeaveBothFoldersAsTheyWere)
{
    std::string why;
    const auto user = testsupport::unprivilegedUser(why);
    if (!user)
        GTEST_SKIP() << why;
    const Seed seed;
    const std::string model = fs::relative(seed.build.model(), seed.build.sample.dir.path()).string();
    const std::string cfg = fs::relative(seed.build.project() / "АРМ" / "CfgFiles", seed.build.sample.dir.path());
    const std::string scfg =
        fs::relative(seed.build.project() / "КП1" / "CfgFiles" / "61850.scfg", seed.build.sample.dir.path());
    const std::vector<Case> cases = {
        {"its own file, read-only", [&](Build& b) { give(under(b, model) / "model.xml", user->uid, 0444); },
         [](const Build& b, const std::string& m) { return under(b, m) / "model.xml"; }, model, false, &*user},
        {"another user's file, readable only", [&](Build& b) { give(under(b, scfg), 0, 0644); }, under, scfg, false,
         &*user},
        {"another user's folder", [&](Build& b) { give(under(b, cfg), 0, 0755); }, under, cfg, true, &*user},
        {"another user's model folder", [&](Build& b) { give(under(b, model), 0, 0755); }, under, model, true, &*user},
    };
    expectEachLeavesBothFolders(seed.build, cases);
}

// The project and the model folder on a small disk that fills up halfway through the files of the second build: the
// first file that finds no room is named, and neither folder has changed. Where this system lets no test mount a file
// system in a mount namespace of its own, the test is skipped.
TEST(OutputFailures, ADiskThatFillsUpHalfwayLeavesBothFoldersAsTheyWere)
{
    if (!sampletest::mountsAllowed())
        GTEST_SKIP() << "this system lets no test mount a file system in a mount namespace of its own";

    Build build;
    const fs::path disk = build.sample.dir.path() / "Диск";
    fs::create_directories(disk);
    pellimor::writeDirsFile(
        (build.sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
        {build.sample.workbook().string(), (disk / "Проект").string(), (disk / "Модель").string(), ""});
    build.sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const fs::path dir = build.sample.dir.path();
    // The first build fills the folders; the disk is then filled up but for half of what they hold, and the workbook
    // is put back as it was, so that the second build saves its errors afresh.
    const std::string snapshot = "(cd \"$DISK\" && find Проект Модель -printf '%p %m %U %s\\n' | sort && "
                                 "find Проект Модель -type f -exec sha256sum {} + | sort)";
    const std::string script =
        "set -e\nmount -t tmpfs -o size=2m tmpfs \"$DISK\"\nmkdir -p \"$DISK/Проект/KVR\"\nset +e\n"
        "\"$CLI\" \"$WORKBOOK\" >\"$DIR/first.txt\" 2>&1\necho $? >\"$DIR/first.status\"\n" +
        snapshot + " >\"$DIR/before.txt\"\n" +
        "held=$(du -sk \"$DISK/Проект\" \"$DISK/Модель\" | awk '{s += $1} END {print s}')\n"
        "room=$(df -k --output=avail \"$DISK\" | tail -n 1)\n"
        "dd if=/dev/zero of=\"$DISK/filler\" bs=1k count=$((room - held / 2)) >/dev/null 2>&1\n"
        "cp \"$ORIGINAL\" \"$WORKBOOK\"\n\"$CLI\" \"$WORKBOOK\" >\"$DIR/second.txt\" 2>&1\ncode=$?\n" +
        snapshot + " >\"$DIR/after.txt\"\nexit $code\n";
    testsupport::ScopedEnv cli("CLI", std::string(PELLIMOR_CLI_PROGRAM));
    testsupport::ScopedEnv diskEnv("DISK", disk.string());
    testsupport::ScopedEnv dirEnv("DIR", dir.string());
    testsupport::ScopedEnv workbook("WORKBOOK", build.sample.workbook().string());
    testsupport::ScopedEnv original("ORIGINAL", workbookWithErrors().string());
    auto run =
        platform::win::Process::start({"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script});
    ASSERT_TRUE(run.has_value());
    const int code = run->wait(std::chrono::minutes(3)).value_or(-1);
    const std::string output = testsupport::readFile(dir / "second.txt");
    ASSERT_EQ(testsupport::readFile(dir / "first.status"), "1\n") << tail(testsupport::readFile(dir / "first.txt"));
    EXPECT_EQ(code, 2) << tail(output);
    const std::string last = lastLine(output);
    const std::string start =
        "  Проект в папке <" + (disk / "Проект").string() + "> не построен: файл <" + disk.string() + "/";
    const std::string end = "> не записан: на диске нет места (" + std::string(std::strerror(ENOSPC)) +
                            "). Папки проекта и модели оставлены как были.";
    EXPECT_TRUE(hasLine(last, start) && last.ends_with(end)) << tail(output);
    EXPECT_FALSE(hasLine(last, "model_КП1.xml")) << "the first file found room: the disk filled up on the way";
    EXPECT_FALSE(hasLine(output, "критическая ошибка")) << tail(output);
    EXPECT_FALSE(hasLine(output, "Проект построен")) << tail(output);
    const std::string before = testsupport::readFile(dir / "before.txt");
    EXPECT_TRUE(hasLine(before, "Модель/model.xml")) << before;
    EXPECT_TRUE(testsupport::readFile(dir / "after.txt") == before) << "the project or the model folder changed";
    auto counts = interfaceErrors({build.sample.workbook()});
    EXPECT_GT(counts[build.sample.workbook().string()], 0) << "the row errors were not saved";
}

// A value of the wrong kind in an installed description file, or one that the reading needs and the file lacks, is
// found when the file is loaded, before a sheet is read: the run ends with exit status 2, the file and the element
// named, the workbook as it was and nothing written. Also for a value that a run would read only once under way.
TEST(OutputFailures, ABrokenValueInAnInstalledDescriptionNamesItsFileAndElement)
{
    const struct {
        const char* file; // under the installation
        const char* from;
        const char* to;
        std::vector<std::string> lines; // every one of them in the output
    } cases[] = {
        {"Pellimor/Настройки/user.xml",
         "version=\"2\"",
         "version=\"neun\"",
         {"Значение \"neun\" атрибута \"version\" элемента <Component> не является целым числом"}},
        {"Pellimor/Настройки/system.xml",
         "<Version num=\"1\">",
         "<Version>",
         {"Не задано значение атрибута \"num\" элемента <Version>"}},
        {"Pellimor/Настройки/system.xml",
         "use_dictionary=\"false\"",
         "use_dictionary=\"no\"",
         {"Значение \"no\" атрибута \"use_dictionary\" элемента <Field> не является логическим значением"}},
        {"QOR/TASKS/taskmoduleQOR.xml",
         "Code=\"1\"",
         "Code=\"drei\"",
         {"Значение \"drei\" атрибута \"Code\" элемента <item> не является целым числом без знака"}},
        {"QOR/TASKS/taskmoduleQOR.xml",
         "<taskversion Num=\"1\"",
         "<taskversion Num=\"x\"",
         {"Значение \"x\" атрибута \"Num\" элемента <taskversion> не является целым числом без знака"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.to);
        Build build;
        build.sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        const fs::path file = build.sample.root() / c.file;
        std::string text = testsupport::readFile(file);
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        fs::remove(file); // a link into the sample installation
        testsupport::writeFile(file, text);
        const std::string before = testsupport::readFile(build.sample.workbook());
        const auto project = build.folders();

        auto run = build.start();
        ASSERT_TRUE(run.has_value());
        const int code = run->wait(std::chrono::minutes(2)).value_or(-1);
        const std::string output = testsupport::readFile(build.output());
        EXPECT_EQ(code, 2) << output;
        const std::string named =
            std::string(c.file).starts_with("QOR")
                ? "Ошибка открытия библиотеки параметров 'QOR Конфигуратора' = <" + file.string() + ">."
                : "Ошибка загрузки: Некорректный файл:  \"" + file.string() + "\"";
        EXPECT_TRUE(hasLine(output, named)) << output;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(hasLine(output, line)) << output;
        for (const char* never : {"Системная Ошибка", "критическая ошибка", "BuildConfiguration_Thread", "Чтение..."})
            EXPECT_FALSE(hasLine(output, never)) << output;
        EXPECT_TRUE(testsupport::readFile(build.sample.workbook()) == before) << "the workbook was written";
        EXPECT_TRUE(build.folders() == project) << "a folder of the build was written";
    }
}
