// "bad_expr.txt": Windows-1251 records with CR LF, in the work folder, never beyond its size limit.
#include "expr/BadExprFile.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace pellimor;

namespace {

class BadExprFile : public ::testing::Test {
protected:
    void SetUp() override { expr::setBadExpressionFolder(m_temp.path() / "work"); }
    void TearDown() override { expr::setBadExpressionFolder({}); }

    std::filesystem::path file() const { return m_temp.path() / "work" / "bad_expr.txt"; }

    testsupport::TempDir m_temp;
};

TEST_F(BadExprFile, RecordsAreAppendedInTheAnsiCodePageWithCrLf)
{
    expr::appendBadExpression("если d1");
    expr::appendBadExpression("sqrt");
    EXPECT_EQ(testsupport::readFile(file()), platform::text::toCp1251("если d1") + "\r\nsqrt\r\n");
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(BadExprFile, FileStartsOverInsteadOfGrowingPastItsLimit)
{
    std::filesystem::create_directories(file().parent_path());
    testsupport::writeFile(file(), std::string(expr::kBadExpressionFileLimit - 4, 'x'));
    expr::appendBadExpression("if d1");
    EXPECT_EQ(testsupport::readFile(file()), "if d1\r\n");

    // A record longer than the limit is cut so that the file still ends with a line end.
    expr::appendBadExpression(std::string(expr::kBadExpressionFileLimit + 10, 'y'));
    const std::string content = testsupport::readFile(file());
    EXPECT_EQ(content.size(), expr::kBadExpressionFileLimit);
    EXPECT_TRUE(content.ends_with("y\r\n"));
}

TEST_F(BadExprFile, DefaultFolderIsTheWorkFolderInThePrivateFolder)
{
    expr::setBadExpressionFolder({});
    const auto temp = platform::win::privateTempFolder();
    ASSERT_TRUE(temp);
    EXPECT_EQ(expr::badExpressionFile(), *temp / "Pellimor" / "bad_expr.txt");
}

TEST_F(BadExprFile, FileThatCannotBeWrittenIsSkipped)
{
    // The folder's place is taken by a file: nothing is written, nothing is thrown.
    testsupport::writeFile(m_temp.path() / "work", "not a folder");
    expr::appendBadExpression("if d1");
    EXPECT_FALSE(std::filesystem::exists(file()));
}

} // namespace
