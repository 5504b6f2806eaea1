// The code-page tables of the mail module against tables generated with Python's codecs, and the UTF-8 converter on
// the sequences it must convert, copy or pass over.
#include "modules/mailnotify/TextConversion.h"

#include "TestSupport.h"
#include "norik/TestRuntime.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using mailnotify::convertUnicodeToWin;

// Compares the module's conversion tables with entries that a Python script writes out, and then
// runs the converters themselves on short inputs. Each entry links a windows-1251 byte with its
// UTF-8 bytes and its DOS byte; the UTF-8 bytes are packed into one number, first byte highest, so
// E2 82 AC is 0xE282AC. The converter tests need the started runtime because malformed input is
// traced; the table tests and the in-place conversion do without it.
struct PythonEntry {
    unsigned byte;
    uint32_t utf8;
    unsigned dos;
};

// The script writes three hexadecimal words per entry. Reading stops at the first incomplete
// triple, so a short file shows up in the caller's count.
std::vector<PythonEntry> pythonTables()
{
    const testsupport::TempDir dir;
    testsupport::runFixtureScript("mailnotify/cp_tables.py", {(dir / "tables.txt").string()});
    std::istringstream in(testsupport::readFile(dir / "tables.txt"));
    std::vector<PythonEntry> entries;
    std::string byte, utf8, dos;
    while (in >> byte >> utf8 >> dos)
        entries.push_back({static_cast<unsigned>(std::stoul(byte, nullptr, 16)),
                           static_cast<uint32_t>(std::stoul(utf8, nullptr, 16)),
                           static_cast<unsigned>(std::stoul(dos, nullptr, 16))});
    return entries;
}

TEST(TextConversion, TablesEqualPythonCodecs)
{
    const auto entries = pythonTables();
    // The upper half of windows-1251 has 128 bytes, and one of them, 0x98, has no character.
    ASSERT_EQ(entries.size(), 127u);
    std::set<unsigned> dosBytes;
    for (const auto& e : entries) {
        EXPECT_EQ(mailnotify::utf8ToWinEntry(e.utf8), e.byte) << std::hex << e.utf8;
        EXPECT_EQ(mailnotify::winToDosEntry(static_cast<uint8_t>(e.byte)), e.dos) << std::hex << e.byte;
    }
    // Nothing else in the three ranges has an entry.
    int filled = 0;
    // The loop above proves that the 127 expected keys are right; counting every filled key in the
    // ranges proves that there are no others.
    for (uint32_t key = 0xD081; key <= 0xD291; ++key)
        filled += mailnotify::utf8ToWinEntry(key) != 0;
    for (uint32_t key = 0xE28093; key <= 0xE284A2; ++key)
        filled += mailnotify::utf8ToWinEntry(key) != 0;
    for (uint32_t key = 0xC2A0; key <= 0xC2BB; ++key)
        filled += mailnotify::utf8ToWinEntry(key) != 0;
    EXPECT_EQ(filled, 127);
    // 0 means no entry. ASCII bytes need none, as they are the same in both code pages.
    for (unsigned b = 0; b < 0x80; ++b)
        EXPECT_EQ(mailnotify::winToDosEntry(static_cast<uint8_t>(b)), 0);
}

struct Conversion {
    const char* name;
    std::string in;
    std::string out;
};

// Malformed input is traced, so these run against the runtime library.
class WithRuntime : public testing::Test {
protected:
    void SetUp() override
    {
        rt::reset();
        rt::start();
    }
    void TearDown() override { rt::reset(); }
};

class UnicodeToWin : public WithRuntime, public testing::WithParamInterface<Conversion> {};

TEST_P(UnicodeToWin, Converts)
{
    const Conversion& c = GetParam();
    std::size_t inLeft = c.in.size();
    char out[64] = {};
    std::size_t outLeft = sizeof out;
    int written = convertUnicodeToWin(c.in.data(), &inLeft, out, &outLeft);
    ASSERT_GE(written, 0);
    // The string is built from the returned count, not up to a zero byte.
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(written)), c.out);
    EXPECT_EQ(outLeft, sizeof out - static_cast<std::size_t>(written));
}

// "\x80" "a" is written as two literals because the compiler would take the "a" as another digit
// of the escape. A lead byte without its continuation is passed on alone and the next byte is read
// afresh; a sequence cut by the end of the input is left out.
INSTANTIATE_TEST_SUITE_P(
    Sequences, UnicodeToWin,
    testing::Values(Conversion{"Ascii", "abc", "abc"}, Conversion{"CapitalYo", "\xD0\x81", "\xA8"},
                    Conversion{"Euro", "\xE2\x82\xAC", "\x88"},
                    Conversion{"ChineseCopied", "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
                    Conversion{"LoneContinuation", "\x80" "a", "\x80" "a"},
                    Conversion{"BrokenSequencePassedByte", "\xD0" "a", "\xD0" "a"},
                    Conversion{"IncompleteAtEnd", "a\xE2\x82", "a"}),
    [](const testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

TEST_F(WithRuntime, OutputNeverOverrun)
{
    // A four-byte sequence that is copied unchanged, with room for only two bytes: nothing past the buffer.
    const std::string in = "\xF0\x9F\x98\x80";
    std::size_t inLeft = in.size();
    // The third byte is a guard: outLeft announces only two, so it must keep its "x".
    char out[3] = {'x', 'x', 'x'};
    std::size_t outLeft = 2;
    // The result is 0, not 2: a sequence that doesn't fit is not written in part.
    EXPECT_EQ(convertUnicodeToWin(in.data(), &inLeft, out, &outLeft), 0);
    EXPECT_EQ(out[2], 'x');
    EXPECT_EQ(convertUnicodeToWin(in.data(), &inLeft, nullptr, &outLeft), -1);
}

TEST(TextConversion, WinToDosInPlace)
{
    char word[] = "\xCE\xF2\xF7\xE5\xF2 ok"; // "Отчет ok" in windows-1251
    char* end = mailnotify::convertWinToDos(word);
    // The distance between the code pages isn't constant: CE becomes 8E (minus 0x40), but F2
    // becomes E2 (minus 0x10).
    EXPECT_EQ(std::string(word), "\x8E\xE2\xE7\xA5\xE2 ok");
    EXPECT_EQ(*end, '\0');
    // The returned pointer is at the terminator: 5 letters, a space and "ok" make 8 bytes.
    EXPECT_EQ(end, word + 8);
    EXPECT_EQ(mailnotify::convertWinToDos(nullptr), nullptr);
}

} // namespace
