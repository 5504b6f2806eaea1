/*
 * Checks path functions that must treat slash and backslash alike. The first tests run pure text
 * functions over tables and print the failing input, so a broken row is easy to find. The last
 * test builds real folders and a symbolic link, because whether a joined path stays under its base
 * also depends on what is on disk.
 */
#include "platform/win/Paths.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace platform::win;
namespace fs = std::filesystem;

TEST(Paths, JoinAcceptsBothSeparatorsAndCollapsesTheSeam)
{
    struct Case {
        std::string base, rest, joined;
    };
    // An empty side adds no separator: "" with "a\b" stays relative, and "/base" with "" gains no
    // trailing slash. A separator that ends the second part is kept, so "BIN\" ends as "BIN/".
    const std::vector<Case> cases = {
        {"/work/project", "CfgFiles", "/work/project/CfgFiles"},
        {"/work/project\\", "\\CfgFiles", "/work/project/CfgFiles"},
        {"/work/project/", "Dorvik1\\signals.xml", "/work/project/Dorvik1/signals.xml"},
        {"C:\\Program Files\\QOR", "BIN\\", "C:/Program Files/QOR/BIN/"},
        {"/", "etc", "/etc"},
        {"", "a\\b", "a/b"},
        {"/base", "", "/base"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinPath(c.base, c.rest), fs::path(c.joined)) << c.base << " + " << c.rest;
}

TEST(Paths, FileNameAndFolderOfEitherSeparatorOrDrive)
{
    struct Case {
        std::string text, name, folder;
    };
    // The last separator of either kind splits the text, so "/work/sub\book.xlsm" splits at the
    // backslash. A drive colon also splits but stays with the folder, and the root keeps its slash
    // while "/work/" loses it.
    const std::vector<Case> cases = {
        {"C:\\work\\book.xlsx", "book.xlsx", "C:\\work"},
        {"/work/sub\\book.xlsm", "book.xlsm", "/work/sub"},
        {"C:book.xlsx", "book.xlsx", "C:"},
        {"book.xlsx", "book.xlsx", ""},
        {"/book.xlsx", "book.xlsx", "/"},
        {"/work/", "", "/work"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNameOf(c.text), c.name) << c.text;
        EXPECT_EQ(folderOf(c.text), c.folder) << c.text;
    }
}

TEST(Paths, OutsideInputMustBeOneComponent)
{
    struct Case {
        std::string name;
        bool single;
    };
    // Three dots are an ordinary name. The row with the NUL passes its length of 3, since a plain
    // literal would end at the NUL and test the valid name "a".
    const std::vector<Case> cases = {
        {"KVR", true},   {"Узел 1", true},
        {"a.b", true},   {"...", true},
        {"", false},     {".", false},
        {"..", false},   {"a/b", false},
        {"a\\b", false}, {"/etc", false},
        {"\\x", false},  {"C:", false},
        {"c:x", false},  {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSingleComponent(c.name), c.single) << c.name;
}

static std::string repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST(Paths, PortableNamesAreUsableOnBothSystems)
{
    struct Case {
        std::string name;
        bool portable;
    };
    // The limit is 255 bytes: 127 two-byte letters plus "x" make 255 and pass, 128 letters make
    // 256 and fail. Device names match in either case and with an extension, even with a blank
    // before the dot.
    const std::vector<Case> cases = {
        {"KVR  SCADA = КП1", true},
        {"Терминал РЗА Т1.dpc", true},
        {"CONSOLE", true}, // only the device names themselves are reserved
        {"COM10", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {repeated("Ж", 127) + "x", true}, // bytes count, not characters
        {repeated("Ж", 128), false},
        {"..", false},
        {"a\\b", false},
        {"C:x", false},
        {"con", false},
        {"Aux.xml", false},
        {"LPT9 .txt", false},
        {"nul", false},
        {"a:b", false},
        {"a*b", false},
        {"a?b", false},
        {"a|b", false},
        {"a\"b", false},
        {"a<b>", false},
        {"tab\there", false},
        {"ends with dot.", false},
        {"ends with blank ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPortableName(c.name), c.portable) << c.name;
}

TEST(Paths, JoinedOutsideInputStaysUnderItsBase)
{
    testsupport::TempDir dir;
    const fs::path base = dir / "project";
    fs::create_directories(base / "sub");
    fs::create_directories(dir / "outside");
    fs::create_directory_symlink(dir / "outside", base / "escape");

    EXPECT_EQ(joinComponent(base, "KVR"), base / "KVR");
    // "escape" is a valid single name, but it is a link to a folder outside the base, so checking
    // the text alone would let it through.
    for (const char* bad : {"..", "../x", "a\\..\\..", "/etc/passwd", "C:x", "escape"})
        EXPECT_EQ(joinComponent(base, bad), std::nullopt) << bad;

    EXPECT_EQ(joinRelative(base, "KVR\\CfgFiles/file.xml"), base / "KVR" / "CfgFiles" / "file.xml");
    EXPECT_EQ(joinRelative(base, "sub\\\\file.xml"), base / "sub" / "file.xml");
    // Dot components are refused even where the result would stay inside, as with "sub/./x".
    for (const char* bad : {"", "..\\x", "sub/../../x", "\\abs", "/abs", "C:\\x", "escape/file", "sub/./x"})
        EXPECT_EQ(joinRelative(base, bad), std::nullopt) << bad;

    EXPECT_TRUE(staysUnder(base, base / "a" / ".." / "b"));
    // "project2" begins with the text "project", so a plain prefix comparison would wrongly accept
    // it.
    EXPECT_FALSE(staysUnder(base, base / ".." / "project2"));
    EXPECT_FALSE(staysUnder(base, dir.path()));
}
