/*
 * Checks the text helpers of the controller against tables of inputs and expected results. Most
 * cases are UTF-8 strings mixing Cyrillic, Latin and punctuation, so they also show that the
 * helpers work on characters rather than bytes. Each test walks its own table and shares no state
 * with the others, so a new case is one more row. The text or value under test is printed with a
 * failure to identify the row.
 */
#include "controller/ControllerHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pellimor {
namespace {

TEST(ControllerHelpers, TransliterateSpellsEveryRussianLetterInLatin)
{
    // The spelling cannot be reversed: Е, Ё and Э all give E, and Ъ and Ь both give an apostrophe.
    // A capital that needs several Latin letters gets them all in capitals, hence ZHuk.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Feeder 10 kV, #3", "Feeder 10 kV, #3"},
        {"Жук", "ZHuk"},
        {"Щит 5", "SCHit 5"},
        {"№5", "N5"},
        {"объём", "ob'em"},
        {"Їжак", "Їzhak"}, // other Cyrillic alphabets pass unchanged
        {"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "ABVGDEEZHZIYKLMNOPRSTUFKHTSCHSHSCH'I'EUYA"},
        {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "abvgdeezhziyklmnoprstufkhtschshsch'i'euya"},
    };
    for (const auto& [text, latin] : cases)
        EXPECT_EQ(transliterate(text), latin) << text;
}

TEST(ControllerHelpers, WordToHexPutsTheLowByteFirstUnlessAsked)
{
    struct Case {
        std::uint16_t value;
        const char* separator;
        bool highFirst;
        const char* text;
    };
    // 275 is 0x0113, so with the low byte first it reads 13 then 01.
    const Case cases[] = {
        {0x1234, "", false, "3412"},   {0x00AB, "", false, "AB00"},      {0, "", false, "0000"},
        {0xFFFF, "", false, "FFFF"},   {275, "", false, "1301"},         {0x1234, ":", true, "12:34"},
        {0x1234, ":", false, "34:12"}, {0x0A0B, " - ", true, "0A - 0B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordToHex(c.value, c.separator, c.highFirst), c.text) << c.value << " '" << c.separator << "'";
}

TEST(ControllerHelpers, SplitTextKeepsEveryFieldAsTyped)
{
    using Fields = std::vector<std::string>;
    const std::pair<std::string, Fields> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {",a", {"", "a"}},
        {" a , b", {" a ", " b"}},
        {"\"x,y\"", {"x,y"}},
        {"\"say \"\"hi\"\"\",z", {"say \"hi\"", "z"}},
        {"\"\"", {""}},
        {"\"open,end", {"open,end"}},
        {"\"ab\"c,d", {"ab", "c", "d"}}, // what follows the closing quote is a field of its own
        {"a\"b,c", {"a\"b", "c"}},       // a quote inside a field is an ordinary character
        {"Щит,Дорвик 2", {"Щит", "Дорвик 2"}},
    };
    for (const auto& [text, fields] : cases)
        EXPECT_EQ(splitText(text, U','), fields) << text;
    EXPECT_EQ(splitText("1;2,3", U';'), (Fields{"1", "2,3"}));
}

TEST(ControllerHelpers, OnlyTheFirstOneOrTwoIsJudged)
{
    // In "12,2" the first 1 touches another digit, which settles the answer; the separate 2 after
    // the comma is not considered.
    const std::pair<std::string, bool> cases[] = {
        {"", false},   {"1", true},     {"1,2", true}, {"3,4", false}, {"12", false},    {"21,3", false},
        {"a1b", true}, {"12,2", false}, {"31", false}, {"2", true},    {"порт 2", true}, {"5,2", true},
    };
    for (const auto& [text, standalone] : cases)
        EXPECT_EQ(containsStandaloneOneOrTwo(text), standalone) << text;
    for (char32_t c = 0; c < 0x500; ++c)
        EXPECT_EQ(isDigit(c), c >= U'0' && c <= U'9') << static_cast<std::uint32_t>(c);
}

} // namespace
} // namespace pellimor
