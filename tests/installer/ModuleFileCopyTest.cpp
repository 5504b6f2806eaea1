// Module files put in place: names from the header stamps, older versions removed by stem, remove mode, silent
// clean, and which copy failures reach the log.
#include "InstallationFixture.h"

#include "installer/InstallerFiles.h"
#include "installer/InstallerLog.h"
#include "installer/ModuleFileCopy.h"
#include "installer/ModuleFileName.h"

#include <gtest/gtest.h>

namespace {

using namespace installertest;
using installer::fromFsPath;
using installer::InstallerLog;

QString q(const fs::path& path)
{
    return fromFsPath(path);
}

// size is the final length of the file, and values below 64 cut into the stamp. olderInterface
// selects the naming scheme that keeps the shipped base name.
struct NamingCase {
    const char* file;
    std::uint16_t libId, version, kind;
    std::size_t size;
    bool olderInterface;
    const char* name;
    const char* stem;
};

void PrintTo(const NamingCase& c, std::ostream* os)
{
    *os << c.file;
}

class ModuleFileNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(ModuleFileNaming, NameAndStemComeFromTheStamp)
{
    const NamingCase& c = GetParam();
    testsupport::TempDir dir;
    // Written at full length and then cut, because writeModuleFile never makes a file too short
    // for its stamp.
    writeModuleFile(dir / c.file, c.libId, c.version, c.kind);
    if (c.size < 64)
        fs::resize_file(dir / c.file, c.size);
    InstallerLog log;
    const auto result = installer::makeModuleFileName(q(dir / c.file), c.olderInterface, log);
    EXPECT_EQ(result.name.toStdString(), c.name);
    EXPECT_EQ(result.stem.toStdString(), c.stem);
    EXPECT_FALSE(log.errorsLogged());
}

// The normal name is LibID, kind and version as four hex digits each, and the stem is the LibID:
// 0x8522, kind 2, version 0x6F give 85220002006f. The older interface puts the base name in front
// and drops the version, so a.b.dll with kind 3 becomes a.b84960003.dll. Bytes missing from a
// short file count as zero: at 12 bytes only the LibID is left, and at 13 the low version byte 07
// is there too.
INSTANTIATE_TEST_SUITE_P(
    Stamps, ModuleFileNaming,
    testing::Values(NamingCase{"orsalind.so", 0x8531, 7, 1, 64, false, "853100010007.so", "8531"},
                    NamingCase{"norik.so", 0x8522, 0x6F, 2, 64, false, "85220002006f.so", "8522"},
                    NamingCase{"module.DLL", 0x84A8, 1, 1, 64, true, "module84a80001.dll", "module84a8"},
                    NamingCase{"x.Dll", 0x84A8, 1, 1, 64, false, "84a800010001.dll", "84a8"},
                    NamingCase{"a.b.dll", 0x8496, 0x1B, 3, 64, true, "a.b84960003.dll", "a.b8496"},
                    NamingCase{"short.so", 0x8531, 7, 1, 8, false, "000000000000.so", "0000"},
                    NamingCase{"twelve.so", 0x8531, 7, 1, 12, false, "853100000000.so", "8531"},
                    NamingCase{"odd.so", 0x8531, 7, 1, 13, false, "853100000007.so", "8531"}),
    [](const auto& info) {
        return caseName(std::string(info.param.file) + (info.param.olderInterface ? "_older" : ""));
    });

// A dangling link is listed in its folder but cannot be opened. The empty name tells the caller
// there is nothing to install, and the log names the link rather than its target.
TEST(ModuleFileNaming, UnreadableModuleIsLoggedAndSkipped)
{
    testsupport::TempDir dir;
    fs::create_symlink(dir / "gone.so", dir / "dangling.so");
    InstallerLog log(q(dir / "log.txt"));
    EXPECT_TRUE(installer::makeModuleFileName(q(dir / "dangling.so"), false, log).name.isEmpty());
    const auto entries = logEntries(testsupport::readFile(dir / "log.txt"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].ends_with(" = " + (dir / "dangling.so").string())) << entries[0];
}

// Gives each test a source folder inside a components folder, and a separate target. dir is
// declared first because the paths and the log below are initialised from it.
class ModuleLibraries : public testing::Test {
protected:
    ModuleLibraries()
    {
        fs::create_directories(source);
        fs::create_directories(target);
    }

    // The copier of a run with the switches as they stand.
    installer::ModuleFileCopy files()
    {
        // Built anew for each call, so a test can change switches between two copies and the next
        // one works with the new values. The last argument is the folder that sources have to lie
        // in.
        return installer::ModuleFileCopy(installerLog, switches, q(dir / "components"));
    }

    std::vector<std::string> log() const
    {
        return fs::exists(dir / "log.txt") ? logEntries(testsupport::readFile(dir / "log.txt"))
                                           : std::vector<std::string>{};
    }

    testsupport::TempDir dir;
    fs::path source = dir / "components/Mail/Controller/RV7";
    fs::path target = dir / "runtime/Controller/LnxKelmar";
    InstallerLog installerLog{q(dir / "log.txt")};
    installer::Switches switches;
};

TEST_F(ModuleLibraries, OlderVersionsOfTheModuleAreReplacedWhateverTheirKind)
{
    // Size and fill differ from the installed files' defaults, so the byte comparison below can
    // only succeed if this very file was copied.
    writeModuleFile(source / "mail.so", 0x8531, 8, 1, 200, 'n');
    writeModuleFile(target / "853100010007.so", 0x8531, 7, 1);
    writeModuleFile(target / "853100020003.so", 0x8531, 3, 2);
    // Two files that must survive: a module with another LibID, and a text file that merely begins
    // with the same four digits. Replacement goes by stem and extension together, not by prefix
    // alone.
    writeModuleFile(target / "85220002006f.so", 0x8522, 0x6F, 2);
    testsupport::writeFile(target / "8531-notes.txt", "kept");
    files().copyModuleLibraries(q(target), q(source), ".so");
    EXPECT_EQ(filesUnder(target), (std::vector<std::string>{"85220002006f.so", "8531-notes.txt", "853100010008.so"}));
    EXPECT_EQ(testsupport::readFile(target / "853100010008.so"), testsupport::readFile(source / "mail.so"));
    EXPECT_TRUE(fs::exists(source / "mail.so"));
    EXPECT_FALSE(installerLog.errorsLogged());
}

// Removal still needs the shipped file, because its stamp supplies the stem. Both version 8, which
// matches it, and the older version 7 are deleted, while LibID 0x8522 stays.
TEST_F(ModuleLibraries, RemoveModeDeletesEveryVersionAndKeepsTheShippedFile)
{
    writeModuleFile(source / "mail.so", 0x8531, 8, 1);
    writeModuleFile(target / "853100010008.so", 0x8531, 8, 1);
    writeModuleFile(target / "853100010007.so", 0x8531, 7, 1);
    writeModuleFile(target / "85220002006f.so", 0x8522, 0x6F, 2);
    switches.installMode = false;
    files().copyModuleLibraries(q(target), q(source), ".so");
    EXPECT_EQ(filesUnder(target), (std::vector<std::string>{"85220002006f.so"}));
    EXPECT_TRUE(fs::exists(source / "mail.so"));
    EXPECT_FALSE(installerLog.errorsLogged());
}

TEST_F(ModuleLibraries, SilentCleanDeletesTheShippedFileOnlyOnceItsCopyIsInPlace)
{
    writeModuleFile(source / "mail.so", 0x8531, 8, 1);
    switches.silentClean = true;
    files().copyModuleLibraries(q(target), q(source), ".so");
    EXPECT_EQ(filesUnder(target), (std::vector<std::string>{"853100010008.so"}));
    EXPECT_FALSE(fs::exists(source / "mail.so"));

    // Into a folder the copy cannot reach, the shipped file stays.
    writeModuleFile(source / "mail.so", 0x8531, 8, 1);
    // The target folder does not exist, so the copy fails, and with it the condition for deleting
    // the shipped file.
    files().copyModuleLibraries(q(dir / "missing"), q(source), ".so");
    EXPECT_TRUE(fs::exists(source / "mail.so"));

    // In remove mode there is no copy to wait for: the installed file and the shipped one both go.
    switches.installMode = false;
    files().copyModuleLibraries(q(target), q(source), ".so");
    EXPECT_TRUE(filesUnder(target).empty());
    EXPECT_FALSE(fs::exists(source / "mail.so"));
}

// Older versions may be deleted only after the new file is in place. Otherwise a failed copy would
// leave the runtime with no version of the module at all.
TEST_F(ModuleLibraries, AFailedCopyKeepsTheInstalledVersionAndIsLogged)
{
    writeModuleFile(source / "mail.so", 0x8531, 8, 1);
    writeModuleFile(target / "853100010007.so", 0x8531, 7, 1);
    fs::create_directory(target / "853100010008.so"); // the new name is taken by a folder: the copy fails
    files().copyModuleLibraries(q(target), q(source), ".so");
    EXPECT_TRUE(fs::exists(target / "853100010007.so"));
    const auto entries = log();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].ends_with(" = " + (target / "853100010008.so").string())) << entries[0];
}

// logged is the expected outcome: true unless the target folder is missing and reportAlways is
// off.
struct FailureCase {
    bool targetFolderExists;
    bool reportAlways;
    bool logged;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << (c.targetFolderExists ? "folder" : "no folder") << (c.reportAlways ? ", always" : "");
}

// Takes its folders and log from ModuleLibraries and adds only the parameter, so the cases run
// against the same layout as the tests above.
class CopyFailureReport : public ModuleLibraries, public testing::WithParamInterface<FailureCase> {};

TEST_P(CopyFailureReport, ReportedWhenTheFolderExistsOrAlways)
{
    const FailureCase& c = GetParam();
    writeModuleFile(source / "a.zcs", 1, 1, 1);
    // With the folder there, the copy fails because a folder holds the target's name.
    const fs::path folder = c.targetFolderExists ? target : dir / "absent";
    // Blocks the name only in target. When the case uses the absent folder this has no effect, and
    // the copy fails for want of a folder instead.
    fs::create_directories(target / "a.zcs");
    EXPECT_FALSE(files().copyModuleFile(q(source / "a.zcs"), q(folder / "a.zcs"), c.reportAlways));
    const auto entries = log();
    // The return value is false in all four cases, so the log is the only thing that tells a
    // tolerated failure from a reported one.
    ASSERT_EQ(entries.size(), c.logged ? 1u : 0u);
    EXPECT_EQ(installerLog.errorsLogged(), c.logged);
    if (c.logged) {
        EXPECT_TRUE(entries[0].ends_with(" = " + (folder / "a.zcs").string())) << entries[0];
        EXPECT_GT(entries[0].size(), (" = " + (folder / "a.zcs").string()).size()); // the system's text first
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyFailureReport,
                         testing::Values(FailureCase{true, false, true}, FailureCase{true, true, true},
                                         FailureCase{false, false, false}, FailureCase{false, true, true}),
                         [](const auto& info) {
                             // Yields names such as "folder_always", which stay unique across the
                             // four combinations as GoogleTest requires.
                             return caseName(std::string(info.param.targetFolderExists ? "folder" : "nofolder") +
                                             (info.param.reportAlways ? "_always" : ""));
                         });

// Here the stem is the base name plus the LibID, module84a8, so the installed kind 2 file counts
// as an older copy of the kind 1 module and is replaced.
TEST_F(ModuleLibraries, TheOlderInterfaceKeepsTheShippedNameAndReportsAMissingFolder)
{
    const fs::path older = dir / "components/Mail/00020025/KVR";
    writeModuleFile(older / "module.DLL", 0x84A8, 1, 1);
    const fs::path engine = dir / "runtime/Engines/00020025";
    fs::create_directories(engine);
    testsupport::writeFile(engine / "module84a80002.dll", "other kind, same stem");
    files().copyModuleLibraries(q(engine), q(older), ".dll");
    EXPECT_EQ(filesUnder(engine), (std::vector<std::string>{"module84a80001.dll"}));

    // Unlike a scheme's missing folder, this one is reported. The single entry also shows that the
    // successful copy before it logged nothing.
    files().copyModuleLibraries(q(dir / "runtime/Engines/00020025/missing"), q(older), ".dll");
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(ModuleLibraries, ASourceOutsideTheComponentsFolderIsRefused)
{
    writeModuleFile(dir / "outside/secret.so", 0x8531, 8, 1);
    // The link itself sits in the components folder, but the file it leads to does not. Checking
    // the link's own path would let it through, so the resolved location has to decide. The log
    // entry names the link.
    fs::create_symlink(dir / "outside/secret.so", source / "mail.so");
    files().copyModuleLibraries(q(target), q(source), ".so");
    EXPECT_TRUE(filesUnder(target).empty());
    const auto entries = log();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find((source / "mail.so").string()), std::string::npos) << entries[0];
}

TEST_F(ModuleLibraries, SchemesGoOnlyIntoAnExistingFolder)
{
    // Going up twice from Controller/RV7 gives the component's folder, Mail. Only panel.zcs has
    // the scheme extension, so readme.txt must stay behind.
    writeModuleFile(source.parent_path().parent_path() / "SCHEMES/panel.zcs", 1, 1, 1);
    writeModuleFile(source.parent_path().parent_path() / "SCHEMES/readme.txt", 1, 1, 1);
    const QString component = q(source.parent_path().parent_path());
    // The first call finds no target folder and must neither create it nor log anything; the same
    // call succeeds once the folder exists.
    files().copySchemes(component, q(dir / "runtime/SCHEMES"));
    EXPECT_FALSE(fs::exists(dir / "runtime/SCHEMES"));
    fs::create_directories(dir / "runtime/SCHEMES");
    files().copySchemes(component, q(dir / "runtime/SCHEMES"));
    EXPECT_EQ(filesUnder(dir / "runtime/SCHEMES"), (std::vector<std::string>{"panel.zcs"}));
    EXPECT_FALSE(installerLog.errorsLogged());
}

} // namespace
