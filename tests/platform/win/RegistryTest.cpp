/*
 * Checks a registry kept as a text file in the Windows export format: lookup, enumeration,
 * writing, encodings and sharing between processes. Most tests start from kFixture or a small file
 * of their own, act through a Registry object, then look at the result through a second object or
 * the raw text, so that what counts is the content on disk. The file is the only shared state, and
 * a Registry must notice when others change it. Tests of the default location steer it through
 * environment variables.
 */
#include "platform/win/Registry.h"

#include "TestSupport.h"
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace platform::win;
namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Some keys appear only as parents of deeper sections, such as TolvaneCfg and modelb, and must
// still count as keys. The dword, the default value "@" and the comment cover what is not a plain
// named text.
const char* const kFixture = R"(Windows Registry Editor Version 5.00

; the bundled installation
[HKEY_LOCAL_MACHINE\SOFTWARE\QOR]
"RootDir"="C:\\Program Files\\QOR"
"Empty"=""
"Count"=dword:00000010
@="default"

[HKEY_LOCAL_MACHINE\SOFTWARE\QOR\Велирон]
"Version"="1.2.34.567"

[HKEY_LOCAL_MACHINE\SOFTWARE\QOR\TolvaneCfg\Root]
"TaskDir"="/opt/qor/TASKS"
"Quoted"="say \"hi\""

[HKEY_CURRENT_USER\Software\QOR\Wintolvane\Models\ModelA]
"RootDir"="/models/a/"

[HKEY_CURRENT_USER\Software\QOR\Wintolvane\Models\modelb\Deeper]
"ArchName"="arch"
)";

// Members are built in declaration order, so the folder exists before the path is formed. The
// registry object is made before SetUp writes the file, so it has to pick up the content when it
// is used, not when it is constructed.
struct RegistryFixture : ::testing::Test {
    TempDir dir;
    fs::path file = dir / "registry.reg";
    Registry registry{file};
    void SetUp() override { writeFile(file, kFixture); }
};

} // namespace

TEST_F(RegistryFixture, ReadsTextValuesIgnoringTheCaseOfKeysAndNames)
{
    struct Case {
        Hive hive;
        std::string key, name;
        std::optional<std::string> value;
    };
    // Backslashes around a key are ignored, and case folding covers Cyrillic as well as Latin
    // letters. The empty name reads the "@" value. An empty stored text is returned as "", which
    // differs from nullopt for a missing one.
    const std::vector<Case> cases = {
        {Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir", "C:\\Program Files\\QOR"},
        {Hive::LocalMachine, "Software\\qor", "rootdir", "C:\\Program Files\\QOR"},
        {Hive::LocalMachine, "\\SOFTWARE\\QOR\\", "RootDir", "C:\\Program Files\\QOR"},
        {Hive::LocalMachine, "SOFTWARE\\QOR\\ВЕЛИРОН", "Version", "1.2.34.567"},
        {Hive::LocalMachine, "SOFTWARE\\QOR\\TolvaneCfg\\Root", "Quoted", "say \"hi\""},
        {Hive::LocalMachine, "SOFTWARE\\QOR", "Empty", ""},
        {Hive::LocalMachine, "SOFTWARE\\QOR", "", "default"},
        {Hive::LocalMachine, "SOFTWARE\\QOR", "Count", std::nullopt}, // not text
        {Hive::LocalMachine, "SOFTWARE\\QOR", "Missing", std::nullopt},
        {Hive::LocalMachine, "SOFTWARE\\Other", "RootDir", std::nullopt},
        {Hive::CurrentUser, "SOFTWARE\\QOR", "RootDir", std::nullopt}, // the other hive
        {Hive::CurrentUser, "software\\qor\\wintolvane\\models\\modela", "RootDir", "/models/a/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry.readString(c.hive, c.key, c.name), c.value) << c.key << " " << c.name;
    // ModelB has no section of its own; it exists only through modelb\Deeper, found here in
    // another case.
    EXPECT_TRUE(registry.keyExists(Hive::CurrentUser, "Software\\QOR\\Wintolvane\\Models\\ModelB"));
    EXPECT_FALSE(registry.keyExists(Hive::CurrentUser, "Software\\QOR\\Wintolvane\\Models\\ModelC"));
}

TEST_F(RegistryFixture, AValueThatDoesNotFitTheCallersBufferIsUnreadable)
{
    // The size passed to readString includes the terminating zero: 255 characters fit in 256,
    // while 256 characters need 257.
    const std::string latin255(255, 'x');
    const std::string cyrillic255 = [] {
        std::string s;
        for (int i = 0; i < 255; ++i)
            s += "ж"; // two bytes in UTF-8, one in the ANSI code page
        return s;
    }();
    ASSERT_TRUE(registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR", "v255", latin255));
    ASSERT_TRUE(registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR", "v256", latin255 + "y"));
    // This text takes 510 bytes in UTF-8 and still has to fit a buffer of 256, because the size is
    // counted in code page characters.
    ASSERT_TRUE(registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR", "c255", cyrillic255));
    ASSERT_TRUE(registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR", "c256", cyrillic255 + "ж"));

    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "v255", 256), latin255);
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "v256", 256), std::nullopt);
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "v256", 257), latin255 + "y");
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "c255", 256), cyrillic255);
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "c256", 256), std::nullopt);
    // Even an empty text needs room for its terminating zero.
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "Empty", 1), "");
}

TEST_F(RegistryFixture, EnumeratesSubkeysOnceInFileOrder)
{
    // Only direct children are listed, so Deeper is absent, and names keep the spelling of the
    // file.
    EXPECT_EQ(registry.subkeys(Hive::CurrentUser, "Software\\QOR\\Wintolvane\\Models"),
              (std::vector<std::string>{"ModelA", "modelb"}));
    EXPECT_EQ(registry.subkeys(Hive::LocalMachine, "software\\qor"),
              (std::vector<std::string>{"Велирон", "TolvaneCfg"}));
    EXPECT_TRUE(registry.subkeys(Hive::LocalMachine, "SOFTWARE\\QOR\\Велирон").empty());
    EXPECT_TRUE(registry.subkeys(Hive::LocalMachine, "SOFTWARE\\Nothing").empty());
}

TEST_F(RegistryFixture, WrittenFileReadsBackAndKeepsWhatItDoesNotChange)
{
    // The key and name differ in case from the stored ones, so this must replace the existing
    // value instead of adding a second one.
    ASSERT_TRUE(registry.writeString(Hive::LocalMachine, "software\\qor", "ROOTDIR", "D:\\QOR \"new\""));
    ASSERT_TRUE(registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR\\Pellimor", "installDir", "/opt/Пеллимор"));
    ASSERT_TRUE(
        registry.writeString(Hive::CurrentUser, "Software\\QOR\\Halvorn\\Aliases\\arch", "DatabaseNamePath", "/db/"));

    // A fresh object has to read the file, so these results cannot come from the memory of the
    // first one.
    Registry again(file);
    EXPECT_EQ(again.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir"), "D:\\QOR \"new\"");
    EXPECT_EQ(again.readString(Hive::LocalMachine, "SOFTWARE\\QOR\\PELLIMOR", "installdir"), "/opt/Пеллимор");
    EXPECT_EQ(again.readString(Hive::CurrentUser, "Software\\QOR\\Halvorn\\Aliases\\ARCH", "DatabaseNamePath"), "/db/");
    EXPECT_EQ(again.readString(Hive::LocalMachine, "SOFTWARE\\QOR\\Велирон", "Version"), "1.2.34.567");

    // The text is the export format: the header, the sections, escaped texts; typed values as they were written.
    const std::string text = readFile(file);
    // The section keeps its first spelling, although the write above named it in lower case.
    EXPECT_TRUE(text.starts_with("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR]\n"))
        << text;
    // Backslashes and quotes inside a text are each escaped with a backslash, and the name keeps
    // the spelling "RootDir".
    EXPECT_NE(text.find("\"RootDir\"=\"D:\\\\QOR \\\"new\\\"\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Count\"=dword:00000010\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Pellimor]\n\"installDir\"=\"/opt/Пеллимор\"\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("the bundled installation"), std::string::npos); // comments are not kept
}

TEST(Registry, ANewFileIsPrivateAndItsFolderIsCreated)
{
    TempDir dir;
    const fs::path file = dir / "config" / "QOR" / "registry.reg";
    // QOR_REGISTRY takes precedence over the configuration folder, as the end of this test shows,
    // so it must be unset first.
    testsupport::ScopedEnv registryEnv("QOR_REGISTRY", std::nullopt);
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    EXPECT_EQ(registryFile(), file);
    Registry registry;
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir"), std::nullopt); // no file yet
    // Neither "config" nor "QOR" exists yet, so the write has to create both folders along with
    // the file.
    ASSERT_TRUE(registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir", "/opt/qor"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask leaves only the permission bits: read and write for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir"), "/opt/qor");

    testsupport::ScopedEnv named("QOR_REGISTRY", (dir / "elsewhere.reg").string());
    EXPECT_EQ(Registry().file(), dir / "elsewhere.reg");
}

TEST(Registry, ReadsSeeAChangeMadeOnDiskByAnotherProcess)
{
    TempDir dir;
    const fs::path file = dir / "registry.reg";
    writeFile(file, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR]\n\"RootDir\"=\"/opt/aaaa\"\n");
    Registry registry(file);
    // This first read matters: it lets the object take in the old content, so that a stale copy
    // would be noticed below.
    ASSERT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir"), "/opt/aaaa");
    // Rewritten in place with the same size, within the same clock tick as likely as not.
    const auto result = testsupport::runCommand(
        {testsupport::kPython, "-c",
         "import sys\nf=open(sys.argv[1],'r+b')\nd=f.read().replace(b'aaaa',b'bbbb')\nf.seek(0)\nf.write(d)\n",
         file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir"), "/opt/bbbb");
}

TEST(Registry, ExportsOfOtherEncodingsAreRead)
{
    TempDir dir;
    // Version 5.00 exports are UTF-16LE with a byte-order mark and CR LF line ends.
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Велирон]"
        u"\r\n\"Version\"=\"5.5\"\r\n";
    // These two bytes are the byte-order mark with the low byte first.
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        // Each unit is written low byte first to match the mark, whatever the byte order of the
        // machine: U+0412 becomes 12 04.
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    writeFile(dir / "utf16.reg", bytes);
    EXPECT_EQ(Registry(dir / "utf16.reg").readString(Hive::LocalMachine, "SOFTWARE\\QOR\\ВЕЛИРОН", "Version"), "5.5");

    // REGEDIT4 files are in the ANSI code page: "Велирон" in Windows-1251.
    writeFile(dir / "ansi.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\\xC2\xE5\xEB\xE8\xF0\xEE\xED]\r\n"
                                "\"Version\"=\"4.0\"\r\n");
    // The bytes carry no encoding mark, so the REGEDIT4 header has to select the code page.
    EXPECT_EQ(Registry(dir / "ansi.reg").readString(Hive::LocalMachine, "SOFTWARE\\QOR\\Велирон", "Version"), "4.0");
}

TEST(Registry, AFileWithUnreadableLinesIsReadButNotRewritten)
{
    TempDir dir;
    const fs::path file = dir / "registry.reg";
    // The fifth line has no quotes around its name and cannot be parsed. A valid value follows it,
    // to show that reading goes on past the bad line.
    const std::string content = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR]\n"
                                "\"RootDir\"=\"/opt/qor\"\n"
                                "RootDir=/typed/by/hand\n"
                                "\"TaskDir\"=\"/opt/qor/TASKS\"\n";
    writeFile(file, content);
    Registry registry(file);
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "SOFTWARE\\QOR", "TaskDir"), "/opt/qor/TASKS");
    // Writing produces the whole file anew from what was parsed, so the unreadable line would be
    // lost. The write is refused instead, names the line and leaves every byte as it was.
    const Status status = registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR", "LibDir", "/opt/qor/LIB");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.text.find("line 5"), std::string::npos) << status.text;
    EXPECT_EQ(readFile(file), content);

    // Values that the format cannot hold are refused, not mangled.
    writeFile(file, kFixture);
    // The file is well formed again, so a refusal can only come from the line break in the value
    // or, below, from the empty key.
    EXPECT_FALSE(registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR", "Bad", "two\nlines").ok());
    EXPECT_FALSE(registry.writeString(Hive::LocalMachine, "", "Bad", "x").ok());
    EXPECT_EQ(readFile(file), kFixture);
}

TEST(Registry, AWriteThroughALinkedFileKeepsTheLink)
{
    TempDir dir;
    writeFile(dir / "real.reg", kFixture);
    fs::create_symlink(dir / "real.reg", dir / "registry.reg");
    Registry registry(dir / "registry.reg");
    // Renaming a new file over this path would replace the link with a regular file, so the write
    // has to reach the link's target.
    ASSERT_TRUE(registry.writeString(Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir", "/new"));
    EXPECT_TRUE(fs::is_symlink(dir / "registry.reg"));
    EXPECT_EQ(Registry(dir / "real.reg").readString(Hive::LocalMachine, "SOFTWARE\\QOR", "RootDir"), "/new");
}

#ifdef WIN_PEER_PROGRAM
// Each write reads, changes and rewrites the whole file, so two overlapping writers without a lock
// would drop each other's values.
TEST(Registry, WritersInSeveralProcessesLoseNothing)
{
    TempDir dir;
    const fs::path file = dir / "registry.reg";
    constexpr int kWriters = 3;
    constexpr int kValues = 40;
    std::vector<std::unique_ptr<wintest::PipedChild>> writers;
    // All the helpers are started before the first is waited for, so that their writes can
    // overlap.
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(std::make_unique<wintest::PipedChild>(std::vector<std::string>{
            WIN_PEER_PROGRAM, "registry-writes", file.string(), "w" + std::to_string(w), std::to_string(kValues)}));
    for (auto& w : writers) {
        EXPECT_EQ(w->readLine(std::chrono::seconds(60)), "done");
        EXPECT_EQ(w->wait(std::chrono::seconds(10)), 0);
    }
    Registry registry(file);
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i) {
            const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
            // Each value equals its own name, such as "w2_39", so a lost or mixed-up entry among
            // the 120 is identified at once.
            EXPECT_EQ(registry.readString(Hive::CurrentUser, "Software\\QOR\\Test", name), name) << name;
        }
}
#endif

TEST(Registry, AFolderValueThatIsNotAbsoluteLiesBesideTheRegistryFile)
{
    TempDir dir;
    // registryFolder takes only the value, so the registry's location has to reach it through the
    // environment.
    testsupport::ScopedEnv named("QOR_REGISTRY", (dir / "registry.reg").string());
    struct Case {
        std::string value;
        fs::path folder;
    };
    // A relative value is joined to the folder that holds the registry file. Backslashes act as
    // separators, and ".." stays in the result unresolved.
    const std::vector<Case> cases = {
        {"/opt/qor/TASKS", "/opt/qor/TASKS"},
        {"TASKS", dir / "TASKS"},
        {"..\\QOR\\TASKS", dir.path() / ".." / "QOR" / "TASKS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registryFolder(c.value), c.folder) << c.value;
}
