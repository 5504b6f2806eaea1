/*
 * Checks the list of named task tables and the small text helpers that the catalogue code builds
 * on. Most cases are tables of inputs and expected results run in a loop, with the input printed
 * on failure, so a new rule usually needs just one more line. The helpers that only compute are
 * tested without a fixture. Those that report problems use one that gives access to the log and to
 * the sheet errors.
 */
#include "CatalogueTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "kernel/mapColumnPCell.h"
#include "vocabulary/SpecialTags.h"

#include <set>

using namespace pellimor;
using cattest::CatalogueTest;

TEST(TableNames, AllConstantsInTheirOrderEachPairOnce)
{
    const auto tables = allTaskTables();
    // The total includes the empty table at the front. Adding a constant changes this number, and
    // the component count below if the component is new.
    ASSERT_EQ(tables.size(), 135u);
    EXPECT_TRUE(tables.front()->isEmpty());
    EXPECT_EQ(*tables[1], TaskTable("System", "Main"));
    EXPECT_EQ(*tables[2], TaskTable("System", "Add Parm"));
    EXPECT_EQ(*tables.back(), TaskTable("Merc230_AR_WIN", "NoUse"));
    EXPECT_EQ(tables::LLC_ETHERNET, TaskTable("LLC", "__ETHERNET"));
    EXPECT_EQ(tables::BUS_driver_LusoConfig, TaskTable("BUS-driver", "LusoConfig"));

    std::set<std::pair<std::string, std::string>> pairs;
    std::set<std::string> components;
    for (const TaskTable* t : tables) {
        // emplace gives false for a pair already present, so a constant entered twice is named in
        // the failure.
        EXPECT_TRUE(pairs.emplace(t->component, t->table).second) << t->component << "/" << t->table;
        // The empty table at the front must not count as a component.
        if (!t->isEmpty())
            components.insert(t->component);
    }
    EXPECT_EQ(components.size(), 38u);
    // A table name alone does not name a table: several components share "DeviceCONFIG".
    EXPECT_NE(tables::MODBUS_M_DeviceCONFIG, tables::SPABus_DeviceCONFIG);
}

TEST(EncoderHelpers, DelimitedFields)
{
    struct Case {
        const char* text;
        const char* separator;
        int n;
        const char* field;
    };
    // Fields are numbered from 1. A separator at the very start is skipped, so field 1 of "::A::B"
    // is "A", but an empty piece inside counts, so field 2 of "a;;b" is empty. A number past the
    // end gives an empty text as well, which cannot be told from an empty field.
    const Case cases[] = {
        {"A::B::C", "::", 1, "A"},
        {"A::B::C", "::", 2, "B"},
        {"A::B::C", "::", 3, "C"},
        {"A::B::C", "::", 4, ""},
        {"B::C", "::", 3, ""},
        {"::A::B", "::", 1, "A"},
        {"a;;b", ";", 2, ""},
        {"a;b;", ";", 3, ""},
        {"a;b;", ";", 2, "b"},
        {"", ";", 1, ""},
        {"Таблица::Поле", "::", 2, "Поле"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getDelimitedField(c.text, c.separator, c.n), c.field) << c.text << " #" << c.n;
}

TEST(EncoderHelpers, ValuesOf01)
{
    // An empty result means that the text is accepted. Length is judged first: 3 characters
    // ("0/1") and 11 ("12345/67890") pass, 2 and 12 do not. That is why "1/" is a wrong length
    // while "12/" is an incomplete expression.
    const std::pair<const char*, const char*> cases[] = {
        {"0/1", ""},
        {"10/20", ""},
        {"12345/67890", ""},
        {"1/", "Недопустимая длина (2)"},
        {"123456/78901", "Недопустимая длина (12)"},
        {"12/", "Неполное выражение."},
        {"1234", "Неполное выражение."},
        {"1/2/3", "Некорректное выражение."},
        {"/12", "Недопустимый символ </>"},
        {"1//2", "Недопустимый символ </>"},
        {"1 /2", "Недопустимый символ < >"},
        {"1a/2", "Недопустимый символ <a>"},
        {"1/ж2", "Недопустимый символ <ж>"}, // a Cyrillic letter counts as one character
    };
    for (const auto& [text, problem] : cases)
        EXPECT_EQ(checkValuesOf01(text), problem) << text;
}

TEST(EncoderHelpers, IpAddressTexts)
{
    // The first part becomes the highest byte, and only the low 8 bits of a part are kept: 300 is
    // 0x12C and gives 0x2C, -1 gives 0xFF. An empty part inside is 0 and a dot at the end is
    // ignored. Three or five parts give 0.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"192.168.0.15", 0xC0A8000F},
        {"300.1.1.1", 0x2C010101},
        {"1.2.3.4.", 0x01020304},
        {"1..2.3", 0x01000203},
        {"1.2.3", 0},
        {"1.2.3.4.5", 0},
        {"", 0},
        {"-1.0.0.1", 0xFF000001},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ipAddressFromString(text), value) << text;
    EXPECT_EQ(ipAddressToString(0xC0A8000F), "192.168.0.15");
    EXPECT_EQ(ipAddressToString(0), "0.0.0.0");
    EXPECT_EQ(ipAddressToString(0xFFFFFFFF), "255.255.255.255");
}

TEST(EncoderHelpers, SmallTextHelpers)
{
    // Starts as true so that the failed conversion has to clear it; the next call has to set it
    // again.
    bool ok = true;
    EXPECT_EQ(textToNumber("abc", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(textToNumber("12", &ok), 12);
    EXPECT_TRUE(ok);
    // A comma is accepted as the decimal sign, and the flag may be left out.
    EXPECT_EQ(textToNumber("1,5"), 1.5);

    EXPECT_TRUE(sameTextNoCase(" Abc ", "abc"));
    EXPECT_TRUE(sameTextNoCase("МЭК:  Общий опрос (сек)", " мэк:  общий опрос (СЕК)"));
    // Spaces are dropped at the ends only; those inside count.
    EXPECT_FALSE(sameTextNoCase("a b", "ab"));
    EXPECT_EQ(makeSourceName("Value"), "src_Value");

    _mapStringString map{{"k", "old"}};
    // An empty text neither clears an existing key nor creates a new one.
    setIfNotEmpty(map, "k", "");
    setIfNotEmpty(map, "n", "");
    EXPECT_EQ(map, (_mapStringString{{"k", "old"}}));
    setIfNotEmpty(map, "k", "new");
    EXPECT_EQ(map.at("k"), "new");

    // The finders look at the keys alone, so maps with different value types will do. ConnState is
    // the answer although DinState is there too.
    const std::map<std::string, std::string, std::less<>> fields{{"ConnState", ""}, {"DinState", ""}, {"PAddr", ""}};
    EXPECT_EQ(getConnStateFieldName(fields), "ConnState");
    EXPECT_EQ(getPAddressFieldName(fields), "PAddr");
    const std::map<std::string, int, std::less<>> lowerCase{{"connstate", 1}};
    // The names are matched with their case, and an empty text means that no such field was found.
    EXPECT_EQ(getConnStateFieldName(lowerCase), "");
    EXPECT_EQ(getPAddressFieldName(lowerCase), "");
}

class EncoderHelpersLogging : public CatalogueTest {};

TEST_F(EncoderHelpersLogging, ParameterPairsAndTheMissingSide)
{
    // The first %s takes the name of the absent side and the second the name of the one present,
    // both with the letter added: 'c' gives value_c and firstParam_c.
    const char* format = "пара: нет <%s> для <%s>.";
    std::string list;
    appendParamPair(list, "1", "5", format, 'a');
    appendParamPair(list, "2", "7", format, 'b');
    appendParamPair(list, "3", "", format, 'c');
    appendParamPair(list, "", "4", format, 'd');
    // With both sides empty the pair is simply unused: nothing is added and nothing is logged.
    appendParamPair(list, "", "", format, 'a');
    EXPECT_EQ(list, "1,5;2,7");
    EXPECT_EQ(logged(), (std::vector<std::string>{"пара: нет <value_c> для <firstParam_c>.",
                                                  "пара: нет <firstParam_d> для <value_d>."}));
    clearLog();
    // Three places for two names cannot be filled, so a system error is logged in place of the
    // text. An empty format gives an empty message.
    appendParamPair(list, "3", "", "%s %s %s", 'c');
    appendParamPair(list, "3", "", "", 'c');
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "СИСТЕМНАЯ ОШИБКА!   Некорректное содержание сообщения =  logMsg.w_str()", ""}));
    EXPECT_EQ(errorStatus(), kStatusProblem);
}

TEST_F(EncoderHelpersLogging, RequiredSettingIsARowErrorWhenEmpty)
{
    _mapStringString settings;
    const _mapColumnPCell row(8, "Devices");
    // An empty value adds no key and puts an error on the row, here row 8 of "Devices". The filled
    // value that follows on the same row leaves that text as it is.
    putRequiredSetting(settings, special::MBUS_Register->name, "", row, "Номер параметра");
    putRequiredSetting(settings, special::MBUS_DataType->name, "WORD", row, "MODBUS::Тип данных");
    EXPECT_EQ(settings, (_mapStringString{{special::MBUS_DataType->name, "WORD"}}));
    EXPECT_EQ(sheetErrors().at("Devices").at(8), "Не заполненно поле  'Номер параметра'.");
}
