// The morvane program run as the user runs it: on an empty registry, on a fixture installation with the real NORIK
// module of the build (install, then "-remove"), answering its question, killed in the middle of copying a large
// module, run as a user of no rights of its own on a task list it may not write, and on components whose names
// tasks.xml cannot hold.
#include "InstallationFixture.h"

#include "platform/win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace installertest;

const std::string kEngine25Missing =
    "Не найден ключ Реестра = HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\WinKELMAR\\Engines\\WinKELMAR.00020025\\RootDir";
const std::string kQuestion = "Обнаружены ошибки при установке компонентов. Открыть лог?";

// Runs morvane with its standard input from `input` (a shell word: a file or a pipe's command).
testsupport::CommandResult runMorvane(const std::vector<std::string>& args, const std::string& answer = "")
{
    std::vector<std::string> argv = {"/bin/sh", "-c",
                                     answer.empty() ? "exec \"$0\" \"$@\" </dev/null"
                                                    : "printf '%s\\n' '" + answer + "' | \"$0\" \"$@\"",
                                     MORVANE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runCommand(argv);
}

// Runs morvane without its question, as `user` when one is given; its exit status.
int runMorvaneAs(const testsupport::UnprivilegedUser* user, const std::vector<std::string>& args = {})
{
    std::vector<std::string> argv = {MORVANE_PROGRAM, "-unattended"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runCommand(user ? user->command(argv) : argv).exitCode;
}

std::vector<std::string> findFiles(const fs::path& root, const std::string& folder)
{
    // What `cd root && find folder -type f | sort` prints.
    const auto found = testsupport::runCommand({"/usr/bin/find", (root / folder).string(), "-type", "f"});
    std::vector<std::string> files;
    std::size_t start = 0;
    while (start < found.output.size()) {
        const std::size_t end = found.output.find('\n', start);
        files.push_back(fs::relative(found.output.substr(start, end - start), root).generic_string());
        start = end == std::string::npos ? found.output.size() : end + 1;
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The installed name of a module as the header stamp read by od gives it: LibID, kind, version.
std::string nameFromStampByOd(const fs::path& module)
{
    const auto od =
        testsupport::runCommand({"/usr/bin/od", "-A", "n", "-t", "x2", "-j", "10", "-N", "6", module.string()});
    std::istringstream words(od.output);
    std::string libId, version, kind;
    words >> libId >> version >> kind;
    return libId + kind + version + ".so";
}

TEST(Morvane, AnEmptyRegistryIsLoggedAndAsked)
{
    InstallationFixture fixture;
    fixture.writeRegistry({"TaskDir", "LibDir", "TMDir", "RootDir", "installDir"});
    testsupport::EnvOverrides env;
    fixture.applyEnvironment(env);
    const auto result = runMorvane({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find(kQuestion), std::string::npos) << result.output;
    const std::string log = testsupport::readFile(fixture.logFile());
    EXPECT_EQ(log.substr(0, 3), "\r\n[");
    EXPECT_EQ(logEntries(log),
              (std::vector<std::string>{
                  "Не найден ключ Реестра = HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TolvaneCfg\\Root\\TaskDir",
                  "Не найден ключ Реестра = HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TolvaneCfg\\Root\\LibDir"}));
    EXPECT_FALSE(fs::exists(fixture.taskDir() / "tasks.xml"));
}

TEST(Morvane, InstallsAndRemovesTheNorikModule)
{
    InstallationFixture fixture;
    testsupport::EnvOverrides env;
    fixture.applyEnvironment(env);
    const fs::path norik = fixture.addComponent("NORIK");
    fs::create_directories(norik / "Controller/RV7");
    fs::copy_file(NORIK_MODULE, norik / "Controller/RV7/norik.so");
    fs::create_directories(norik / "SCHEMES");
    testsupport::writeFile(norik / "SCHEMES/norik.zcs", "scheme");
    const std::vector<std::string> before = findFiles(fixture.root(), "runtime");
    const std::string installedName = nameFromStampByOd(norik / "Controller/RV7/norik.so");
    EXPECT_EQ(installedName, "85220002006f.so");

    // Only the engine "00020026" is registered: the run says that the other one is missing, and installs.
    auto result = runMorvane({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find(kQuestion), std::string::npos) << result.output;
    std::vector<std::string> installed = before;
    for (const std::string& file :
         {"runtime/LIB/Controller/LnxKelmar/" + installedName, std::string("runtime/TASKS/NORIK.xml"),
          std::string("runtime/TASKS/SCHEMES/norik.zcs"), std::string("runtime/TASKS/tasks.xml"),
          std::string("runtime/TM/SCHEMES/norik.zcs")})
        installed.push_back(file);
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(findFiles(fixture.root(), "runtime"), installed);
    EXPECT_EQ(testsupport::readFile(fixture.libDir() / "Controller/LnxKelmar" / installedName),
              testsupport::readFile(NORIK_MODULE));
    EXPECT_EQ(modulNames(fixture.taskDir() / "tasks.xml"), std::vector<std::string>{"NORIK"});
    EXPECT_EQ(logEntries(testsupport::readFile(fixture.logFile())), std::vector<std::string>{kEngine25Missing});

    result = runMorvane({"-remove"});
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> removed = before;
    removed.push_back("runtime/TASKS/tasks.xml");
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(findFiles(fixture.root(), "runtime"), removed);
    EXPECT_TRUE(modulNames(fixture.taskDir() / "tasks.xml").empty());
    EXPECT_EQ(logEntries(testsupport::readFile(fixture.logFile())),
              (std::vector<std::string>{kEngine25Missing, kEngine25Missing}));
    EXPECT_TRUE(fs::exists(norik / "Controller/RV7/norik.so"));
}

TEST(Morvane, SwitchesAreExactAndACleanRunWritesNoLog)
{
    InstallationFixture fixture;
    fixture.writeRegistry({}, true);
    testsupport::EnvOverrides env;
    fixture.applyEnvironment(env);
    writeModuleFile(fixture.addComponent("Mail") / "Controller/RV7/mail.so", 0x8531, 7, 1);
    const fs::path installed = fixture.libDir() / "Controller/LnxKelmar/853100010007.so";

    auto result = runMorvane({"-REMOVE", "remove", "-silent_clean "});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(fs::exists(installed));
    EXPECT_FALSE(fs::exists(fixture.logFile()));

    result = runMorvane({"-silent_clean", "-remove", "-remove"});
    EXPECT_FALSE(fs::exists(installed));
    EXPECT_FALSE(fs::exists(fixture.components() / "Mail/Controller/RV7/mail.so"));
    EXPECT_FALSE(fs::exists(fixture.logFile()));
}

TEST(Morvane, TheAnswerYesOpensTheLog)
{
    InstallationFixture fixture;
    fixture.writeRegistry({"TaskDir"});
    testsupport::EnvOverrides env;
    fixture.applyEnvironment(env);
    const fs::path opened = fixture.root() / "opened";
    testsupport::writeFile(fixture.root() / "opener", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.string() + "'\n");
    fs::permissions(fixture.root() / "opener", fs::perms::owner_all);
    env.set("QOR_OPENER", (fixture.root() / "opener").string());

    EXPECT_EQ(runMorvane({}, "n").exitCode, 0);
    EXPECT_EQ(runMorvane({}, "y").exitCode, 0);
    for (int i = 0; i < 500 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(opened));
    EXPECT_EQ(testsupport::readFile(opened), fixture.logFile().string());
    // Two runs, one entry each.
    EXPECT_EQ(logEntries(testsupport::readFile(fixture.logFile())).size(), 2u);
}

// A kill while a module is being copied leaves the runtime with the old file or the new one, never half of one; the
// next run removes what the killed ones left.
TEST(Morvane, AKilledCopyLeavesTheOldOrTheNewModule)
{
    InstallationFixture fixture;
    fixture.writeRegistry({}, true);
    testsupport::EnvOverrides env;
    fixture.applyEnvironment(env);
    const fs::path shipped = fixture.addComponent("Big") / "Controller/RV7/big.so";
    constexpr std::size_t kSize = 48 * 1024 * 1024;
    writeModuleFile(shipped, 0x8531, 8, 1, kSize, 'n');
    const std::string fresh = testsupport::readFile(shipped);
    const fs::path target = fixture.libDir() / "Controller/LnxKelmar";

    int killedDuringCopy = 0;
    // Kill as soon as the copy has begun, at a third, at two thirds, and once it is whole but not yet renamed.
    for (const std::size_t threshold : {std::size_t(1), kSize / 3, 2 * kSize / 3, kSize}) {
        // What the killed runs left beside the modules stays for the run after them.
        fs::create_directories(target);
        writeModuleFile(target / "853100010008.so", 0x8531, 8, 1, 4096, 'o');
        writeModuleFile(target / "853100010007.so", 0x8531, 7, 1, 4096, 'p');
        const std::string old = testsupport::readFile(target / "853100010008.so");

        auto process = platform::win::Process::start({MORVANE_PROGRAM, "-unattended"});
        ASSERT_TRUE(process);
        bool killed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!killed && process->running() && std::chrono::steady_clock::now() < deadline) {
            // Whatever way the copy is written, a file of the folder other than the two put there grows.
            for (const auto& entry : fs::directory_iterator(target)) {
                std::error_code ec;
                const auto size = fs::file_size(entry.path(), ec);
                if (!ec && size != 4096 && size >= threshold) {
                    ::kill(process->pid(), SIGKILL);
                    killed = true;
                    break;
                }
            }
        }
        process->waitForever();
        killedDuringCopy += killed ? 1 : 0;

        std::vector<std::string> modules;
        for (const auto& entry : fs::directory_iterator(target)) {
            if (entry.path().extension() == ".so")
                modules.push_back(entry.path().filename().string());
        }
        std::sort(modules.begin(), modules.end());
        const std::string installed = testsupport::readFile(target / "853100010008.so");
        EXPECT_TRUE(installed == old || installed == fresh) << "threshold " << threshold;
        if (installed == old) {
            EXPECT_EQ(modules, (std::vector<std::string>{"853100010007.so", "853100010008.so"}));
        }
        if (!killed) {
            EXPECT_EQ(installed, fresh);
        }
    }
    EXPECT_GE(killedDuringCopy, 2);

    // The next run completes the installation and leaves nothing else behind: no other module, no temporary file.
    EXPECT_EQ(runMorvane({}).exitCode, 0);
    EXPECT_EQ(testsupport::readFile(target / "853100010008.so"), fresh);
    EXPECT_EQ(filesUnder(target), std::vector<std::string>{"853100010008.so"});
}

// Temporary files of copies that killed runs cut off, of this module's versions, its descriptor and its schemes,
// (any version or kind of the module) are removed by the next run; other files that begin with a dot are not.
TEST(Morvane, ARunRemovesTheTemporariesOfCutCopies)
{
    InstallationFixture fixture;
    fixture.writeRegistry({}, true);
    testsupport::EnvOverrides env;
    fixture.applyEnvironment(env);
    const fs::path mail = fixture.addComponent("Mail");
    writeModuleFile(mail / "Controller/RV7/mail.so", 0x8531, 8, 1);
    writeModuleFile(mail / "SCHEMES/mail.zcs", 0, 0, 0);
    const fs::path lib = fixture.libDir() / "Controller/LnxKelmar";
    fs::create_directories(lib);
    // What a copy cut off by a kill leaves: "." + the target's name + "." + six random characters.
    const std::vector<fs::path> cut{lib / ".853100010008.so.Ab12Cd",
                                    lib / ".853100010008.so.x9Y8z7",
                                    lib / ".853100020007.so.Qq0Ww1",
                                    fixture.taskDir() / ".Mail.xml.Zz9Yy8",
                                    fixture.taskDir() / "SCHEMES/.mail.zcs.aB3cD4",
                                    fixture.root() / "runtime/TM/SCHEMES/.mail.zcs.Ee5Ff6"};
    for (const fs::path& file : cut)
        testsupport::writeFile(file, std::string(1000, 'c'));
    const std::vector<fs::path> kept{lib / ".84960003001b.so.Ab12Cd", lib / ".keep", lib / ".853100010008.so.bak",
                                     fixture.taskDir() / ".Other.xml.Zz9Yy8"};
    for (const fs::path& file : kept)
        testsupport::writeFile(file, "kept");

    EXPECT_EQ(runMorvane({}).exitCode, 0);
    for (const fs::path& file : cut)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(lib / "853100010008.so"));
}

// A task list its user may not write keeps its bytes and its mode, although its folder would let a rename replace it:
// the run logs the file with the system's reason and ends with 0, as every run does. Run as a user of no rights of
// its own on a read-only list of its own and on another user's that it may only read, and as root on a read-only
// one, which an administrator leaves alone too. A list of its own that it may write gets the run's entries and keeps
// its mode.
TEST(Morvane, ATaskListItsUserMayNotWriteStaysAsItWas)
{
    testsupport::forEachFileOwnerCase([](const testsupport::FileOwnerCase& c,
                                         const testsupport::UnprivilegedUser& user) {
        InstallationFixture fixture;
        fixture.writeRegistry({}, true);
        testsupport::EnvOverrides env;
        fixture.applyEnvironment(env);
        fixture.addComponent("Mail");
        const fs::path tasksXml = fixture.taskDir() / "tasks.xml";
        testsupport::writeFile(tasksXml, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<tasks version=\"1\">"
                                         "<taskmoduleList><taskmodule ModulName=\"Other\" ModulSrcDir=\"/elsewhere\"/>"
                                         "</taskmoduleList></tasks>\n");
        if (c.runAsUser) {
            user.own(fixture.root());
            env.set("HOME", fixture.root().string());
        }
        const unsigned owner = testsupport::arrangeOwner(c, user, tasksXml);
        const std::string before = testsupport::readFile(tasksXml);

        EXPECT_EQ(runMorvaneAs(c.runAsUser ? &user : nullptr), 0);
        struct stat st {};
        ASSERT_EQ(::stat(tasksXml.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, owner);
        const std::vector<std::string> log = fs::exists(fixture.logFile())
                                                 ? logEntries(testsupport::readFile(fixture.logFile()))
                                                 : std::vector<std::string>{};
        if (c.replaced) {
            EXPECT_EQ(modulNames(tasksXml), (std::vector<std::string>{"Mail", "Other"}));
            EXPECT_TRUE(log.empty()) << log.front();
        } else {
            EXPECT_TRUE(testsupport::readFile(tasksXml) == before) << "tasks.xml was written";
            EXPECT_EQ(log, std::vector<std::string>{std::string(std::strerror(EACCES)) + " = " + tasksXml.string()});
        }
        // Nothing is left beside it.
        EXPECT_EQ(filesUnder(fixture.taskDir()),
                  (std::vector<std::string>{"Mail.xml", "taskmoduleQOR.xml", "tasks.xml"}));
    });
}

// A component whose folder or descriptor name holds a character that tasks.xml cannot hold (U+0001, and the
// noncharacters U+FFFE and U+FFFF) is refused with a log line and nothing is written for it, neither its files nor its
// entry, in a second run as in the first and after "-remove"; the components beside it, one of them named with a
// character above U+FFFF, which XML holds, are installed and removed as ever.
TEST(Morvane, AComponentNamedWithACharacterXmlCannotHoldIsRefused)
{
    InstallationFixture fixture;
    fixture.writeRegistry({}, true);
    testsupport::EnvOverrides env;
    fixture.applyEnvironment(env);
    writeModuleFile(fixture.addComponent("Mail") / "Controller/RV7/mail.so", 0x8531, 7, 1);
    const std::string star = "Звезда\xF0\x9F\x8C\x9F"; // U+1F31F
    writeModuleFile(fixture.addComponent(star) / "Controller/RV7/star.so", 0x8532, 7, 1);
    // Descriptors that declare a task as Mail's does: in folders whose names hold U+0001 and U+FFFE, and named so
    // and with U+FFFF.
    const std::string bad = std::string("Bad") + '\x01';
    const fs::path badFolder = fixture.components() / (bad + "Folder");
    fs::create_directories(badFolder);
    fs::copy_file(fixture.components() / "Mail/Mail.xml", badFolder / "BadFolder.xml");
    writeModuleFile(badFolder / "Controller/RV7/bad.so", 0x8540, 1, 1);
    fs::create_directories(badFolder / "SCHEMES");
    testsupport::writeFile(badFolder / "SCHEMES/bad.zcs", "scheme");
    const fs::path badFile = fixture.components() / "BadFile";
    fs::create_directories(badFile);
    fs::copy_file(fixture.components() / "Mail/Mail.xml", badFile / (bad + "File.xml"));
    const fs::path reversedFolder = fixture.components() / "Bad\xEF\xBF\xBEMark"; // U+FFFE
    fs::create_directories(reversedFolder);
    fs::copy_file(fixture.components() / "Mail/Mail.xml", reversedFolder / "BadMark.xml");
    writeModuleFile(reversedFolder / "Controller/RV7/mark.so", 0x8541, 1, 1);
    const fs::path lastFile = fixture.components() / "BadLast";
    fs::create_directories(lastFile);
    fs::copy_file(fixture.components() / "Mail/Mail.xml", lastFile / "Bad\xEF\xBF\xBF.xml"); // U+FFFF
    const std::string refusal = "Имя компонента содержит символ, недопустимый в XML = ";
    const std::vector<std::string> refused = {
        refusal + (badFolder / "BadFolder.xml").string(), refusal + (badFile / (bad + "File.xml")).string(),
        refusal + (lastFile / "Bad\xEF\xBF\xBF.xml").string(), refusal + (reversedFolder / "BadMark.xml").string()};
    const std::vector<std::string> empty = findFiles(fixture.root(), "runtime");
    std::vector<std::string> installed = empty;
    for (const std::string& file :
         {std::string("runtime/LIB/Controller/LnxKelmar/853100010007.so"),
          std::string("runtime/LIB/Controller/LnxKelmar/853200010007.so"), std::string("runtime/TASKS/Mail.xml"),
          "runtime/TASKS/" + star + ".xml", std::string("runtime/TASKS/tasks.xml")})
        installed.push_back(file);
    std::sort(installed.begin(), installed.end());

    std::vector<std::string> expectedLog;
    for (const bool install : {true, true, false}) {
        SCOPED_TRACE(install ? "install" : "remove");
        EXPECT_EQ(runMorvaneAs(nullptr, install ? std::vector<std::string>{} : std::vector<std::string>{"-remove"}), 0);
        EXPECT_EQ(modulNames(fixture.taskDir() / "tasks.xml"),
                  install ? (std::vector<std::string>{"Mail", star}) : std::vector<std::string>{});
        std::vector<std::string> expectedFiles = install ? installed : empty;
        if (!install) {
            expectedFiles.push_back("runtime/TASKS/tasks.xml");
            std::sort(expectedFiles.begin(), expectedFiles.end());
        }
        EXPECT_EQ(findFiles(fixture.root(), "runtime"), expectedFiles);
        expectedLog.insert(expectedLog.end(), refused.begin(), refused.end());
        EXPECT_EQ(logEntries(testsupport::readFile(fixture.logFile())), expectedLog);
    }
}

} // namespace
