// Base64 of attachments: the module's output for files of many sizes equals Python's base64.b64encode cut into
// lines of 72 characters, across the module's chunk borders.
#include "modules/mailnotify/Base64Convertor.h"

#include "TestSupport.h"
#include "norik/TestRuntime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

// Attachment files are written into a temporary folder, encoded by the module through an open
// stream, and read back for comparison with Python's output or with hand-computed text. The stream
// must be closed before the output is read, because buffered bytes may not be on disk until then.
std::string encodeWithModule(const std::filesystem::path& input, const std::filesystem::path& output)
{
    std::FILE* out = std::fopen(output.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    mailnotify::Base64Convertor convertor;
    EXPECT_EQ(convertor.convertFileToStream(input.c_str(), out), 0);
    std::fclose(out);
    return testsupport::readFile(output);
}

class Base64Sizes : public testing::TestWithParam<std::size_t> {};

TEST_P(Base64Sizes, EqualsPythonInLinesOf72)
{
    const testsupport::TempDir dir;
    // Seeding with the size gives each case the same bytes on every run, so a failure can be
    // repeated.
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    std::string data(GetParam(), '\0');
    for (char& c : data)
        c = static_cast<char>(random() & 0xFF);
    testsupport::writeFile(dir / "in.bin", data);
    testsupport::runFixtureScript("mailnotify/b64_lines.py", {(dir / "in.bin").string(), (dir / "py.txt").string()});
    EXPECT_EQ(encodeWithModule(dir / "in.bin", dir / "module.txt"), testsupport::readFile(dir / "py.txt"));
}

// The sizes cover no input, each padding length (1, 2, 3), a line that is exactly full (54) and
// one byte more (55). Of the larger ones, 4095 and 8190 divide by 3 and need no padding, while
// 4096 and 1048576 leave one byte over.
INSTANTIATE_TEST_SUITE_P(Sizes, Base64Sizes,
                         testing::Values(0, 1, 2, 3, 54, 55, 4095, 4096, 8190, std::size_t{1} << 20));

TEST(Base64Convertor, LineBreakOnlyAfterAFullLine)
{
    const testsupport::TempDir dir;
    testsupport::writeFile(dir / "54.bin", std::string(54, 'a'));
    testsupport::writeFile(dir / "55.bin", std::string(55, 'a'));
    const std::string full = encodeWithModule(dir / "54.bin", dir / "54.txt");
    const std::string more = encodeWithModule(dir / "55.bin", dir / "55.txt");
    // 54 bytes make 54 / 3 * 4 = 72 characters, one full line, and the line break is the 73rd.
    ASSERT_EQ(full.size(), 73u);
    EXPECT_EQ(full.back(), '\n');
    // The 55th byte starts a second line, "YQ==", which is not full and so ends without a break.
    EXPECT_EQ(more.substr(73), "YQ==");
}

TEST(Base64Convertor, RefusesMissingInputs)
{
    rt::reset();
    rt::start(); // failures are traced
    mailnotify::Base64Convertor convertor;
    // The result tells a null path (-1) from a path that can't be opened (-2).
    EXPECT_EQ(convertor.convertFileToStream(nullptr, stdout), -1);
    EXPECT_EQ(convertor.convertFileToStream("/nonexistent/file", stdout), -2);
    rt::reset();
}

} // namespace
