// Fixture records as the runtime hands them to modules: packed little-endian fields, texts that may fill their
// field without a terminator, Windows-1251 texts, and clear refusals of values that do not fit.
#include "platform/kelmar/RecordLayout.h"

#include <gtest/gtest.h>

using kelmar::FieldValue;
using kelmar::RecordLayout;

namespace {

// With an error pointer the caller judges the outcome itself: it receives an empty string on
// success, or the message of a refused row. Without one, a refused row fails the test here. A
// layout that does not parse fails the test either way.
std::vector<uint8_t> pack(const std::string& layout, std::vector<FieldValue> values, std::string* error = nullptr)
{
    std::string e;
    auto l = RecordLayout::parse(layout, e);
    EXPECT_TRUE(l) << e;
    std::vector<uint8_t> record;
    // The check of l comes first, so a layout that failed to parse is not dereferenced and e keeps
    // the parser's message.
    bool ok = l && l->pack(values, record, e);
    if (error)
        *error = ok ? "" : e;
    else
        EXPECT_TRUE(ok) << e;
    return record;
}

FieldValue n(const char* text)
{
    return FieldValue{text, false};
}

// The flag marks a text written in double quotes. It decides cases below: "1" is refused for a u16
// when quoted, and "ab" for a char[2] when bare.
FieldValue q(const char* text)
{
    return FieldValue{text, true};
}

TEST(RecordLayout, PacksFieldsLittleEndianWithoutGaps)
{
    struct Case {
        const char* layout;
        std::vector<FieldValue> values;
        std::vector<uint8_t> bytes;
    };
    // The u32 starts at byte 1, straight after the u8, and the i16 value -2 becomes FE FF. A
    // decimal comma is accepted: -2,5 is 0xC0200000. A pad field takes no value, so three fields
    // need only two.
    const Case cases[] = {
        {"u16 key, char[4] text", {n("1"), q("12")}, {0x01, 0x00, '1', '2', 0, 0}},
        {"u8, u32, i16", {n("0xFF"), n("0x12345678"), n("-2")}, {0xFF, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF}},
        {"f32 border", {n("1.5")}, {0x00, 0x00, 0xC0, 0x3F}},
        {"f32 border", {n("-2,5")}, {0x00, 0x00, 0x20, 0xC0}},
        // A text that fills its field keeps no terminator: modules must read it by its width.
        {"char[3] state, u8 end", {q("0/1"), n("7")}, {'0', '/', '1', 7}},
        {"cp1251[4]", {q("Щит")}, {0xD9, 0xE8, 0xF2, 0}},
        {"bytes[4]", {q("01 ff 7")}, {}}, // odd digit count: refused below
        {"u16, pad[2], u16", {n("1"), n("2")}, {1, 0, 0, 0, 2, 0}},
        {"bytes[4]", {q("01 ff")}, {0x01, 0xFF, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string error;
        auto bytes = pack(c.layout, c.values, &error);
        // Empty expected bytes mark a row that must be refused, so a message is required instead
        // of a record.
        if (c.bytes.empty())
            EXPECT_FALSE(error.empty());
        else
            EXPECT_EQ(bytes, c.bytes) << error;
    }
}

TEST(RecordLayout, RefusesValuesThatDoNotFitAndSaysWhichField)
{
    struct Case {
        const char* layout;
        std::vector<FieldValue> values;
        const char* message;
    };
    const Case cases[] = {
        {"u8 flag", {n("256")}, "field \"flag\": 256 does not fit 8 bits"},
        {"u16 key", {n("-1")}, "does not fit 16 bits"},
        {"i8", {n("-129")}, "does not fit 8 bits"},
        {"char[2] text", {q("abc")}, "field \"text\": 3 bytes do not fit 2"},
        {"char[2] text", {n("ab")}, "written in double quotes"},
        {"u16 key", {q("1")}, "is not an integer"},
        {"u16 a, u16 b", {n("1")}, "a row needs 2 values, this one has 1"},
        {"f32", {n("x")}, "is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string error;
        pack(c.layout, c.values, &error);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(RecordLayout, RefusesLayoutsItCannotRead)
{
    for (const char* layout : {"", "u16,", "u24 key", "char key", "char[0] key", "char[x]", "float value"}) {
        std::string error;
        EXPECT_FALSE(RecordLayout::parse(layout, error)) << layout;
        EXPECT_FALSE(error.empty()) << layout;
    }
    std::string error;
    auto layout = RecordLayout::parse("u16 key, char[32] text", error);
    ASSERT_TRUE(layout) << error;
    // 2 bytes of key plus 32 of text, with no padding.
    EXPECT_EQ(layout->size(), 34u);
}

TEST(RecordLayout, ParsesIntegersInDecimalAndHex)
{
    EXPECT_EQ(kelmar::parseInteger("0x8522"), 0x8522);
    EXPECT_EQ(kelmar::parseInteger("-17"), -17);
    EXPECT_EQ(kelmar::parseInteger("4294967295"), 4294967295);
    // The whole text has to be the number: a leading plus or space, a stray letter, a lone sign or
    // prefix are refused, as are twenty nines, which overflow 64 bits.
    for (const char* bad : {"", "-", "0x", "12a", "+5", "--1", " 1", "99999999999999999999"})
        EXPECT_FALSE(kelmar::parseInteger(bad)) << bad;
}

} // namespace
