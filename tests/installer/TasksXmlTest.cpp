// tasks.xml: written in Windows-1251 with Cyrillic paths and read back; what reading keeps of duplicates, a
// malformed tail and elements in odd places.
#include "InstallationFixture.h"

#include "installer/InstallerFiles.h"
#include "installer/TasksXml.h"

#include <gtest/gtest.h>

namespace {

using namespace installertest;
using installer::TaskMap;

// Goes through the whole cycle: tasksXmlBytes builds the bytes, two outside programs check them,
// and decodeXml with parseTasksXml must give back an equal map.
TEST(TasksXml, RoundTripInWindows1251)
{
    testsupport::TempDir dir;
    // Each entry strains the writer differently: Zeta's path needs its ampersand and quotes
    // escaped, and 日本 has no byte in Windows-1251, so it survives the round trip only as character
    // references.
    const TaskMap tasks = {{"alpha", "/opt/Pellimor/Компоненты/alpha"},
                           {"Zeta", "/opt/Pellimor/Компоненты/Zeta & \"co\""},
                           {"NORIK", "/opt/Pellimor/Компоненты/NORIK"},
                           {"Ёлка", "/opt/Pellimor/Компоненты/Ёлка/日本"}};
    const QByteArray bytes = installer::tasksXmlBytes(tasks);
    testsupport::writeFile(dir / "tasks.xml", bytes.toStdString());

    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    EXPECT_TRUE(bytes.contains("\xCA\xEE\xEC\xEF\xEE\xED\xE5\xED\xF2\xFB")); // "Компоненты" in Windows-1251
    EXPECT_FALSE(bytes.contains(QByteArray("Компоненты")));                  // not in UTF-8

    // iconv decodes the bytes independently of the installer's own reader, so a mistake shared by
    // writer and reader would still show here.
    const auto converted =
        testsupport::runCommand({"/usr/bin/iconv", "-f", "WINDOWS-1251", "-t", "UTF-8", (dir / "tasks.xml").string()});
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    EXPECT_NE(converted.output.find("ModulSrcDir=\"/opt/Pellimor/Компоненты/NORIK\""), std::string::npos)
        << converted.output;

    // Code-unit order: capitals before small letters, Latin before Cyrillic.
    EXPECT_EQ(modulNames(dir / "tasks.xml"), (std::vector<std::string>{"NORIK", "Zeta", "alpha", "Ёлка"}));
    const auto lint = testsupport::runCommand({"/usr/bin/xmllint", "--noout", (dir / "tasks.xml").string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.output;

    // parseTasksXml adds to the map it is given, so this one starts empty and equality proves that
    // each entry came from the bytes.
    TaskMap read;
    installer::parseTasksXml(installer::decodeXml(bytes), read);
    EXPECT_EQ(read, tasks);
}

TEST(TasksXml, OneElementPerLineWithTheNameFirst)
{
    // B is given before A, yet A is expected first: the order in the file follows the key, not the
    // order of insertion.
    const QByteArray bytes = installer::tasksXmlBytes({{"B", "/b"}, {"A", "/a"}});
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    // Seven lines are the declaration, two opening tags, two entries and two closing tags. The
    // count is asserted because the indexing below relies on it.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1].trimmed(), "<tasks version=\"1\">");
    EXPECT_EQ(lines[3].trimmed(), "<taskmodule ModulName=\"A\" ModulSrcDir=\"/a\"/>");
    EXPECT_EQ(lines[4].trimmed(), "<taskmodule ModulName=\"B\" ModulSrcDir=\"/b\"/>");
    const QList<QByteArray> empty = installer::tasksXmlBytes({}).trimmed().split('\n');
    ASSERT_EQ(empty.size(), 4);
    EXPECT_EQ(empty[2].trimmed(), "<taskmoduleList/>");
}

struct ReadCase {
    const char* what;
    const char* body;
    TaskMap expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.what;
}

class TasksXmlReading : public testing::TestWithParam<ReadCase> {};

TEST_P(TasksXmlReading, KeepsWhatItCanRead)
{
    // The entry present beforehand shows that parsing merges into the map and does not clear it,
    // even when the text yields nothing.
    TaskMap tasks = {{"Existing", "/kept"}};
    installer::parseTasksXml(QString::fromUtf8(GetParam().body), tasks);
    EXPECT_EQ(tasks, GetParam().expected) << GetParam().what;
}

// Position in the text decides, not the parent: Late counts inside another element because the
// list came earlier, while Early precedes it. In the cut text C never becomes a complete element,
// so A and B remain. In the last case A is complete, so only the root's name keeps it out.
INSTANTIATE_TEST_SUITE_P(
    Cases, TasksXmlReading,
    testing::Values(ReadCase{"a later duplicate wins",
                             "<tasks><taskmoduleList><taskmodule ModulName=\"A\" ModulSrcDir=\"/1\"/>"
                             "<taskmodule ModulName=\"A\" ModulSrcDir=\"/2\"/></taskmoduleList></tasks>",
                             {{"A", "/2"}, {"Existing", "/kept"}}},
                    ReadCase{"a malformed tail keeps what came before",
                             "<tasks><taskmoduleList><taskmodule ModulName=\"A\" ModulSrcDir=\"/1\"/>"
                             "<taskmodule ModulName=\"B\" ModulSrcDir=\"/2\"/><taskmodule ModulName=\"C",
                             {{"A", "/1"}, {"B", "/2"}, {"Existing", "/kept"}}},
                    ReadCase{"elements after the list count, those before it do not",
                             "<tasks><taskmodule ModulName=\"Early\"/><taskmoduleList/>"
                             "<other><taskmodule ModulName=\"Late\" ModulSrcDir=\"/l\"/></other></tasks>",
                             {{"Existing", "/kept"}, {"Late", "/l"}}},
                    ReadCase{
                        "a missing attribute reads as empty text",
                        "<tasks version=\"7\"><taskmoduleList><taskmodule ModulName=\"A\"/></taskmoduleList></tasks>",
                        {{"A", ""}, {"Existing", "/kept"}}},
                    ReadCase{"another root gives nothing",
                             "<tasklist><taskmoduleList><taskmodule ModulName=\"A\"/>",
                             {{"Existing", "/kept"}}}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(TasksXml, DeclaredEncodingDecidesTheDecoding)
{
    // The bytes CA EE are "Ко" in Windows-1251 but malformed as UTF-8, so the check passes only if
    // the declaration is obeyed; its capital W also shows that case is ignored.
    const QByteArray cp1251 = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><a b=\"\xCA\xEE\"/>";
    EXPECT_TRUE(installer::decodeXml(cp1251).contains(QStringLiteral("Ко")));
    const QByteArray utf8 = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"Ко\"/>";
    // The text must begin with the declaration itself, so the byte order mark has to be dropped
    // and not kept as a leading U+FEFF.
    EXPECT_TRUE(installer::decodeXml(utf8).startsWith(u"<?xml"));
    EXPECT_TRUE(installer::decodeXml(utf8).contains(QStringLiteral("Ко")));
}

} // namespace
