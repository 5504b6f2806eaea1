// The installation walk over a fixture installation: registry failures and what they leave, the platform
// subfolders chosen, the engine folder found by climbing, and tasks.xml after install and remove.
#include "InstallationFixture.h"

#include "installer/ComponentInstallation.h"
#include "installer/InstallerFiles.h"
#include "installer/InstallerLog.h"
#include "installer/TaskModuleInstaller.h"
#include "installer/TasksXml.h"

#include <gtest/gtest.h>

namespace {

using namespace installertest;
using installer::fromFsPath;
using installer::TaskMap;

// Ends in a backslash so that a value name can be appended, while the two engine constants below
// already include their value name RootDir. Log expectations compare whole entries, so kMissing +
// kRootKey + "LibDir" has to match the logged text character for character.
const std::string kRootKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TolvaneCfg\\Root\\";
const std::string kEngine25 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\WinKELMAR\\Engines\\WinKELMAR.00020025\\RootDir";
const std::string kEngine26 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\WinKELMAR\\Engines\\WinKELMAR.00020026\\RootDir";
const std::string kMissing = "Не найден ключ Реестра = ";

// Runs the whole installer in-process against a scratch installation and reads the outcome back
// from disk. fixture is declared before env, so env is destroyed first, while the folder its
// variables point into still exists.
class ComponentInstallation : public testing::Test {
protected:
    // Both members are built by now, so the registry path and the log folder are known. This has
    // to happen before run(), or the installer would look at the machine's own settings instead of
    // the fixture's.
    ComponentInstallation() { fixture.applyEnvironment(env); }

    // One run of the program's work with these switches, the closing question answered No.
    void run(std::vector<std::string> args = {})
    {
        // args takes the shape of a command line: run({"-remove"}) ends up as "morvane",
        // "-remove", "-unattended", with argc 3.
        args.insert(args.begin(), "morvane");
        args.push_back("-unattended");
        // The pointers go into the strings' own buffers, so they are collected only once args has
        // stopped growing. An insertion after this point could move the strings and leave argv
        // dangling.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // Each run gets a fresh installer, so a second run in the same test knows about the first
        // only through what is on disk: tasks.xml, the installed files, the registry file and the
        // log.
        TaskModuleInstaller installer;
        installer.run(static_cast<int>(argv.size()), argv.data());
    }

    std::vector<std::string> log() const
    {
        // A log that was never created counts as one without entries, so a test expecting silence
        // need not care whether the file exists.
        return fs::exists(fixture.logFile()) ? logEntries(testsupport::readFile(fixture.logFile()))
                                             : std::vector<std::string>{};
    }

    // Reads the list back through the installer's own decoder and parser, so tests compare names
    // and paths rather than XML text.
    TaskMap tasksXml() const
    {
        TaskMap tasks;
        const auto bytes = testsupport::readFile(fixture.taskDir() / "tasks.xml");
        installer::parseTasksXml(installer::decodeXml(QByteArray::fromStdString(bytes)), tasks);
        return tasks;
    }

    // Uses the installer's own serializer, so a test starts from a list in the form an earlier run
    // would have left.
    void writeTasksXml(const TaskMap& tasks) const
    {
        testsupport::writeFile(fixture.taskDir() / "tasks.xml", installer::tasksXmlBytes(tasks).toStdString());
    }

    // The value tasks.xml is expected to hold for an installed component: its folder among the
    // shipped components, not a place in the runtime.
    QString componentPath(const std::string& name) const { return fromFsPath(fixture.components() / name); }

    InstallationFixture fixture;
    testsupport::EnvOverrides env;
};

// omit lists the registry value names left out, and log the exact entries in order.
// tasksXmlWritten separates a stop before the task list is written from one after it.
struct RegistryCase {
    const char* what;
    std::vector<std::string> omit;
    bool silent;
    std::vector<std::string> log;
    bool tasksXmlWritten;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as a dump of the struct's bytes.
void PrintTo(const RegistryCase& c, std::ostream* os)
{
    *os << c.what;
}

class RegistryFailure : public ComponentInstallation, public testing::WithParamInterface<RegistryCase> {};

// Whatever value is missing, no library may be installed and the shipped module must survive, even
// with -silent_clean. Only the log and the presence of tasks.xml differ between the cases.
TEST_P(RegistryFailure, StopsTheInstallationAndLogs)
{
    const RegistryCase& c = GetParam();
    fixture.writeRegistry(c.omit);
    const fs::path module = fixture.addComponent("Mail") / "Controller/RV7/mail.so";
    // LibID 0x8531, version 7 and kind 1 would be installed as 853100010007.so, with the kind
    // ahead of the version. That is the file checked for absence below.
    writeModuleFile(module, 0x8531, 7, 1);
    run(c.silent ? std::vector<std::string>{"-silent_clean"} : std::vector<std::string>{});
    EXPECT_EQ(log(), c.log) << c.what;
    EXPECT_EQ(fs::exists(fixture.taskDir() / "tasks.xml"), c.tasksXmlWritten) << c.what;
    EXPECT_FALSE(fs::exists(fixture.libDir() / "Controller/LnxKelmar/853100010007.so")) << c.what;
    EXPECT_TRUE(fs::exists(module)) << c.what;
}

// A missing TaskDir or LibDir stops the run before tasks.xml exists, and both are reported when
// both are missing. A missing engine or installDir stops it later, with tasks.xml already written.
// The "no installDir" case also logs engine 00020025, because writeRegistry leaves that engine out
// by default. With -silent_clean nothing is logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryFailure,
    testing::Values(
        RegistryCase{"empty registry",
                     {"TaskDir", "LibDir", "TMDir", "RootDir", "installDir"},
                     false,
                     {kMissing + kRootKey + "TaskDir", kMissing + kRootKey + "LibDir"},
                     false},
        RegistryCase{
            "empty registry, silent", {"TaskDir", "LibDir", "TMDir", "RootDir", "installDir"}, true, {}, false},
        RegistryCase{"no LibDir", {"LibDir"}, false, {kMissing + kRootKey + "LibDir"}, false},
        RegistryCase{"no engine",
                     {"RootDir"},
                     false,
                     {kMissing + kEngine25, kMissing + kEngine26, "Не найдена ни одна директория для WinKELMAR."},
                     true},
        RegistryCase{"no installDir",
                     {"installDir"},
                     false,
                     {kMissing + kEngine25, kMissing + "HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Pellimor\\installDir"},
                     true},
        RegistryCase{"no installDir, silent", {"installDir"}, true, {}, true}),
    [](const auto& info) { return caseName(info.param.what); });

// The counterpart of the "no installDir" case with a list already in place: Other must survive the
// early stop, and Mail must not be added because its folder was never reached.
TEST_F(ComponentInstallation, AStopAfterReadingKeepsTheTaskList)
{
    writeTasksXml({{"Other", "/elsewhere/Other"}});
    fixture.writeRegistry({"installDir"});
    fixture.addComponent("Mail");
    run();
    EXPECT_EQ(tasksXml(), (TaskMap{{"Other", "/elsewhere/Other"}}));
}

TEST_F(ComponentInstallation, InstallsEveryPlatformThenRemovesIt)
{
    // Three kinds of earlier entry: Other has no folder among the components, Bare has a folder
    // but no descriptor, and Mail is a real component whose path is out of date. Only Mail's path
    // may change.
    writeTasksXml({{"Other", "/elsewhere/Other"}, {"Bare", "/old/Bare"}, {"Mail", "/old/Mail"}});
    // Includes an ID with no matching module folder and a repeated entry. Neither may cause a log
    // entry or an extra file.
    fixture.writeHardwareList({{9, "LnxKelmar"}, {10, "LnxKelmar_RV9"}, {5, "Ignored"}, {10, "LnxKelmar_RV9"}});
    const fs::path mail = fixture.addComponent("Mail");
    // RV7 and LnxKelmar both feed LIB/Controller/LnxKelmar, and both files carry LibID 0x8531.
    // Just one may remain there: version 7 from RV7, not version 6.
    writeModuleFile(mail / "Controller/RV7/mail.so", 0x8531, 7, 1);
    writeModuleFile(mail / "Controller/LnxKelmar/mail-old.so", 0x8531, 6, 1);
    writeModuleFile(mail / "Controller/LnxKelmar_RV9/mail.so", 0x8531, 9, 1);
    // The upper-case extension still means a DLL, whose stamp sits at its own offset. The file
    // goes to the engine's WinKELMAR folder as 853100030007.dll, with a lower-case extension.
    writeModuleFile(mail / "00020026/KVR/mail.DLL", 0x8531, 7, 3);
    // Unknown is not a platform folder, so nothing may be installed from it even though its
    // subfolder has a familiar name.
    writeModuleFile(mail / "Unknown/RV7/stray.so", 0x1111, 1, 1);
    writeModuleFile(mail / "SCHEMES/mail.zcs", 0, 0, 0);
    const fs::path archive = fixture.addComponent("Archive");
    // The Cyrillic folder name leads to the same target as RV7. Version 0x1B is written as 001b,
    // giving 84960003001b.so.
    writeModuleFile(archive / "Controller/РВ7/archive.so", 0x8496, 0x1B, 3);
    // A folder without a descriptor and one whose descriptor declares no task are not components.
    writeModuleFile(fixture.components() / "Bare/Controller/RV7/bare.so", 0x2222, 1, 1);
    fs::create_directories(fixture.components() / "Empty");
    testsupport::writeFile(fixture.components() / "Empty/Empty.xml", "<taskmodule><tasklist/></taskmodule>");
    writeModuleFile(fixture.components() / "Empty/Controller/RV7/empty.so", 0x3333, 1, 1);
    // Taken after tasks.xml and the hardware catalogue were written, so both belong to the
    // baseline. The registry file and the log lie outside runtime and never show up here.
    const std::vector<std::string> before = filesUnder(fixture.root() / "runtime");

    run();
    EXPECT_EQ(log(), (std::vector<std::string>{kMissing + kEngine25}));
    std::vector<std::string> installed = before;
    // Besides the libraries, each component's descriptor is copied into the task folder, and the
    // scheme goes into both scheme folders.
    for (const char* file : {"LIB/Controller/LnxKelmar/853100010007.so", "LIB/Controller/LnxKelmar_RV9/853100010009.so",
                             "LIB/Controller/LnxKelmar/84960003001b.so", "Engines/00020026/WinKELMAR/853100030007.dll",
                             "TASKS/Mail.xml", "TASKS/Archive.xml", "TASKS/SCHEMES/mail.zcs", "TM/SCHEMES/mail.zcs"})
        installed.push_back(file);
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(filesUnder(fixture.root() / "runtime"), installed);
    EXPECT_EQ(tasksXml(), (TaskMap{{"Archive", componentPath("Archive")},
                                   {"Bare", "/old/Bare"},
                                   {"Mail", componentPath("Mail")},
                                   {"Other", "/elsewhere/Other"}}));

    // The second run finds the engine "00020025" as well: nothing to log.
    fixture.writeRegistry({}, true);
    // With the old log gone, anything log() returns can only come from the second run.
    fs::remove(fixture.logFile());
    run({"-remove"});
    EXPECT_EQ(log(), std::vector<std::string>{});
    // Removal must bring the runtime back to exactly the files it had before installing, with
    // tasks.xml still present.
    EXPECT_EQ(filesUnder(fixture.root() / "runtime"), before);
    // Mail disappears altogether; its earlier path /old/Mail is not restored.
    EXPECT_EQ(tasksXml(), (TaskMap{{"Bare", "/old/Bare"}, {"Other", "/elsewhere/Other"}}));
    EXPECT_TRUE(fs::exists(mail / "Controller/RV7/mail.so"));
}

TEST_F(ComponentInstallation, WithoutTheWindowsHardwareEntryNorTMDir)
{
    // Without the entry for hardware 10, the LnxKelmar_RV9 module has no target and is skipped
    // without a log entry, although its library folder exists.
    fixture.writeHardwareList({{9, "LnxKelmar"}});
    // Passing true registers engine 00020025 too, which keeps its "missing key" entry out of the
    // log. The empty log below therefore also shows that a missing TMDir is not reported.
    fixture.writeRegistry({"TMDir"}, true);
    const fs::path mail = fixture.addComponent("Mail");
    writeModuleFile(mail / "Controller/LnxKelmar_RV9/mail.so", 0x8531, 9, 1);
    writeModuleFile(mail / "00020026/WINKELMAR/mail.dll", 0x8531, 7, 3);
    writeModuleFile(mail / "SCHEMES/mail.zcs", 0, 0, 0);
    // Guards against a missing TMDir being treated as an empty path: schemes must not end up in a
    // SCHEMES folder directly under the root.
    fs::create_directories(fixture.root() / "SCHEMES");
    run();
    EXPECT_EQ(log(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(fixture.engines() / "00020026/WinKELMAR/853100030007.dll"));
    EXPECT_TRUE(filesUnder(fixture.libDir() / "Controller/LnxKelmar_RV9").empty());
    EXPECT_TRUE(fs::exists(fixture.taskDir() / "SCHEMES/mail.zcs"));
    EXPECT_FALSE(fs::exists(fixture.root() / "runtime/TM/SCHEMES/mail.zcs"));
    EXPECT_TRUE(filesUnder(fixture.root() / "SCHEMES").empty());
}

// A run that finds nothing still writes a list with an empty root element, and that list must
// parse back to an empty map.
TEST_F(ComponentInstallation, NoTaskListAndNoComponentsGiveAnEmptyList)
{
    run();
    const std::string written = testsupport::readFile(fixture.taskDir() / "tasks.xml");
    EXPECT_NE(written.find("<taskmoduleList/>"), std::string::npos) << written;
    EXPECT_TRUE(tasksXml().empty());
}

TEST_F(ComponentInstallation, AnUnreadableTaskListIsNotReplaced)
{
    // A folder under the list's name makes reading it fail. The run must report that path and
    // leave the folder alone instead of starting a new list.
    fs::create_directories(fixture.taskDir() / "tasks.xml");
    fixture.writeRegistry({}, true);
    fixture.addComponent("Mail");
    run();
    EXPECT_TRUE(fs::is_directory(fixture.taskDir() / "tasks.xml"));
    const auto entries = log();
    // ASSERT rather than EXPECT, because entries[0] below would be out of range if nothing had
    // been logged.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].ends_with(" = " + (fixture.taskDir() / "tasks.xml").string())) << entries[0];
}

TEST_F(ComponentInstallation, ADescriptorNamedLikeTheTaskListIsRefused)
{
    writeTasksXml({{"Other", "/elsewhere/Other"}});
    fixture.writeRegistry({}, true);
    fs::create_directories(fixture.components() / "Bad");
    // Descriptors are copied into the task folder under their own file names, so this one would
    // land on top of the task list itself.
    testsupport::writeFile(fixture.components() / "Bad/tasks.xml",
                           "<taskmodule><tasklist><task Name=\"x\"/></tasklist></taskmodule>");
    run();
    EXPECT_EQ(tasksXml(), (TaskMap{{"Other", "/elsewhere/Other"}}));
    EXPECT_EQ(log().size(), 1u);
}

// RootDir is Engines/00020025/bin, so the search climbs from bin to the folder named after the
// version and returns its parent, Engines.
TEST_F(ComponentInstallation, TheEngineFolderIsFoundByClimbingToTheVersion)
{
    fixture.writeRegistry({}, true);
    installer::InstallerLog log;
    installer::ComponentInstallation installation(log, {});
    EXPECT_EQ(installation.findRuntimeEngines("00020025"), fromFsPath(fixture.engines()));
    // Replaces RootDir with a path that has no 00020025 folder in it. The new folder is created as
    // well, so the empty result comes from the failed climb and not from a missing folder. Such a
    // failure is not logged here.
    fixture.setValue("SOFTWARE\\QOR\\WinKELMAR\\Engines\\WinKELMAR.00020025", "RootDir", "runtime\\Engines\\elsewhere");
    fs::create_directories(fixture.engines() / "elsewhere");
    EXPECT_FALSE(installation.findRuntimeEngines("00020025"));
    EXPECT_FALSE(log.errorsLogged());
}

// Each scheme goes into both scheme folders before -silent_clean deletes the shipped one; a scheme one of whose
// copies failed is kept. Removing deletes both copies.
TEST_F(ComponentInstallation, SilentCleanDeletesASchemeOnlyOnceBothCopiesAreInPlace)
{
    fixture.writeRegistry({}, true);
    const fs::path mail = fixture.addComponent("Mail");
    fs::create_directories(mail / "SCHEMES");
    testsupport::writeFile(mail / "SCHEMES/mail.zcs", "mail scheme");
    testsupport::writeFile(mail / "SCHEMES/panel.zcs", "panel scheme");
    fs::create_directories(fixture.root() / "runtime/TM/SCHEMES/panel.zcs"); // the second copy of this one fails
    run({"-silent_clean"});
    for (const char* folder : {"runtime/TASKS/SCHEMES", "runtime/TM/SCHEMES"})
        EXPECT_EQ(testsupport::readFile(fixture.root() / folder / "mail.zcs"), "mail scheme") << folder;
    EXPECT_EQ(testsupport::readFile(fixture.taskDir() / "SCHEMES/panel.zcs"), "panel scheme");
    // mail.zcs reached both folders and was deleted from the component. panel.zcs reached only the
    // task folder, so its shipped file has to stay.
    EXPECT_EQ(filesUnder(mail / "SCHEMES"), std::vector<std::string>{"panel.zcs"});
    const auto entries = log();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].ends_with(" = " + (fixture.root() / "runtime/TM/SCHEMES/panel.zcs").string())) << entries[0];

    // Removes the blocking folder, which is empty, so the next run can put panel.zcs in place.
    fs::remove(fixture.root() / "runtime/TM/SCHEMES/panel.zcs");
    const fs::path archive = fixture.addComponent("Archive");
    fs::create_directories(archive / "SCHEMES");
    testsupport::writeFile(archive / "SCHEMES/archive.zcs", "archive scheme");
    // Runs without -silent_clean so that the shipped archive.zcs is still there for the removal,
    // which has to delete it along with both copies.
    run();
    ASSERT_TRUE(fs::exists(fixture.root() / "runtime/TM/SCHEMES/archive.zcs"));
    run({"-remove", "-silent_clean"});
    for (const char* folder : {"runtime/TASKS/SCHEMES", "runtime/TM/SCHEMES"})
        EXPECT_FALSE(fs::exists(fixture.root() / folder / "archive.zcs")) << folder;
    EXPECT_TRUE(filesUnder(archive / "SCHEMES").empty());
}

} // namespace
