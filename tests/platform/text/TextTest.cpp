#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

using namespace platform::text;

TEST(Text, CaseMappingCoversLatinAndCyrillic)
{
    struct Case {
        std::string in, upper, lower;
    };
    const std::vector<Case> cases = {
        {"кЛн_вс", "КЛН_ВС", "клн_вс"},
        {"ёЁ", "ЁЁ", "ёё"},
        {"Abc-Z09", "ABC-Z09", "abc-z09"},
        {"їЇєЄіІўЎґҐђЂџЏ", "ЇЇЄЄІІЎЎҐҐЂЂЏЏ", "їїєєііўўґґђђџџ"},
        {"Éé×÷ÿ", "ÉÉ×÷Ÿ", "éé×÷ÿ"},
        {"字№", "字№", "字№"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUpper(c.in), c.upper) << c.in;
        EXPECT_EQ(toLower(c.in), c.lower) << c.in;
    }
}

TEST(Text, CompareIgnoringCase)
{
    EXPECT_TRUE(equalsIgnoreCase("SOFTWARE\\QOR", "Software\\qor"));
    EXPECT_TRUE(equalsIgnoreCase("Сигналы", "сИГНАЛЫ"));
    EXPECT_FALSE(equalsIgnoreCase("Сигнал", "Сигналы"));
    EXPECT_LT(compareIgnoreCase("a", "B"), 0);
    EXPECT_GT(compareIgnoreCase("b", "A"), 0);
    EXPECT_EQ(findIgnoreCase("Построить ПРОЕКТ", "проект"), std::string("Построить ").size());
    EXPECT_EQ(findIgnoreCase("abc", "x"), std::string::npos);
    EXPECT_TRUE(startsWithIgnoreCase("#RETR_ADDR", "#retr_"));
    EXPECT_FALSE(startsWithIgnoreCase("#re", "#retr_"));
}

TEST(Text, Cp1251RoundTripAndUnknownCharacters)
{
    EXPECT_EQ(fromCp1251(toCp1251("Ё字x")), "Ё?x");
    EXPECT_EQ(toCp1251("АЯая"), std::string("\xC0\xDF\xE0\xFF"));
    EXPECT_EQ(toCp1251("Ёё№€"), std::string("\xA8\xB8\xB9\x88"));
    EXPECT_FALSE(fitsCp1251("Ё字"));
    EXPECT_TRUE(fitsCp1251("Привет, world?"));
    // Every byte maps to a code point and back to itself.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(toCp1251(fromCp1251(one)), one) << b;
    }
}

TEST(Text, Cp1251TableAgreesWithPython)
{
    // The independent table of Python's codec for every assigned byte of the upper half.
    const std::string expected = "ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ\u00a0ЎўЈ¤Ґ¦§Ё©Є«¬\u00ad®Ї°±Ііґµ¶·ё№є»јЅѕї"
                                 "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя";
    std::string bytes;
    for (int b = 0x80; b < 0x100; ++b)
        if (b != 0x98)
            bytes.push_back(static_cast<char>(b));
    EXPECT_EQ(fromCp1251(bytes), expected);
}

// Texts long enough to be taken eight bytes at a time, with every kind of character and of damage at and across
// the edges of those words: each damaged byte is one character, and becomes "?" in the code page.
TEST(Text, LengthAndCodePageOfLongTextsWithAnyDamage)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t length;
        std::string ansi;
    };
    const std::vector<Case> cases = {
        {"ASCII, two words", "abcdefghijklmnop", 16, "abcdefghijklmnop"},
        {"Cyrillic and blanks", "Архив:  Период архива", 21,
         "\xC0\xF0\xF5\xE8\xE2:  \xCF\xE5\xF0\xE8\xEE\xE4 \xE0\xF0\xF5\xE8\xE2\xE0"},
        {"a word of Cyrillic and one more", "абвгж", 5, "\xE0\xE1\xE2\xE3\xE6"},
        {"a character across two words", "abcdefgЖhij", 11, "abcdefg\xC6hij"},
        {"a lone continuation byte",
         "abc\x80"
         "defghijkl",
         13, "abc?defghijkl"},
        {"a word ending in a lead byte", "abcdefg\xD0", 8, "abcdefg?"},
        {"an overlong form", "abcdefgh\xC1\xBFxyz", 13, "abcdefgh??xyz"},
        {"three and four bytes", "abcdefgh€ijklmnop😀", 18, "abcdefgh\x88ijklmnop?"},
        {"a lead byte before a lead byte", "abcdefgh\xD0\xD0\x90xyz", 13, "abcdefgh?\xC0xyz"},
        {"a surrogate",
         "ab\xED\xA0\x80"
         "cdefghij",
         13, "ab???cdefghij"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(length(c.text), c.length) << c.what;
        EXPECT_EQ(toUtf32(c.text).size(), c.length) << c.what;
        EXPECT_EQ(toCp1251(c.text), c.ansi) << c.what;
    }
}

// What the code page keeps of a text, made in one pass, is what the two conversions make: for every code point, in
// the middle and as the last character, and for damaged texts of every length up to a few words.
TEST(Text, ThroughCp1251IsTheRoundTripOfTheCodePage)
{
    const auto twoSteps = [](std::string_view text) { return fromCp1251(toCp1251(text)); };
    // Every code point the code page has lies below U+3000; past it, a sample of the code points of each length.
    for (char32_t cp = 0; cp <= 0x10FFFF; cp += cp < 0x3000 ? 1 : 97) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const std::string one = fromUtf32(std::u32string(1, cp));
        for (const std::string& text : {"abcdefgh" + one + "Жx", "ж" + one})
            ASSERT_EQ(throughCp1251(text), twoSteps(text)) << static_cast<std::uint32_t>(cp);
    }
    std::mt19937 random(1251);
    const std::string pieces[] = {
        "a", "Ж", "€", "😀", "\x80", "\xD0", "\xE2\x82", "\xF0\x9F\x98", "\xC1\xBF", "\xFF", std::string(1, '\0')};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = static_cast<int>(random() % 20); n > 0; --n)
            text += pieces[random() % std::size(pieces)];
        ASSERT_EQ(throughCp1251(text), twoSteps(text)) << testing::PrintToString(text);
    }
}

TEST(Text, Utf8AndUtf16Conversions)
{
    EXPECT_EQ(length("Ёж字😀"), 4u);
    EXPECT_EQ(fromUtf16(toUtf16("Ёж字😀")), "Ёж字😀");
    EXPECT_EQ(toUtf16("😀").size(), 2u);
    EXPECT_EQ(fromUtf32(toUtf32("aЁ")), "aЁ");
    EXPECT_TRUE(isValidUtf8("Привет"));
    EXPECT_FALSE(isValidUtf8(std::string("\xC0\x80", 2))); // overlong
    EXPECT_FALSE(isValidUtf8(std::string("\xD0", 1)));     // truncated
    EXPECT_EQ(toUtf32(std::string("a\xFF"
                                  "b")),
              U"a\uFFFDb"); // nothing is dropped silently
}

TEST(Text, TrimRemovesBlanksAndControlCharacters)
{
    EXPECT_EQ(trim(" \t\r\n abc \x01\x1f "), "abc");
    EXPECT_EQ(trim("  я  ю "), "я  ю");
    EXPECT_EQ(trimLeft("  a "), "a ");
    EXPECT_EQ(trimRight("  a "), "  a");
    EXPECT_EQ(trim("\u00a0x"), "\u00a0x"); // a no-break space is not a blank here
    EXPECT_EQ(trim("   "), "");
}

TEST(Text, ReplaceAll)
{
    EXPECT_EQ(replaceAll("a\\b\\c", "\\", "/"), "a/b/c");
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
}
