/*
 * Writes a user.xml into a temporary settings folder, loads it and checks the resulting tables,
 * the translation of cells read from a workbook, and what a broken file leaves behind. The loaded
 * tables and the chosen sheet live outside the fixture, so they are cleared both before and after
 * a test. Each test calls userFileChanged and then loadUserTranslations; translateSheet afterwards
 * picks the sheet whose codes sheetTranslations looks up.
 */
#include "reader/Cfgtranslator.h"

#include "../catalogue/CatalogueTestSupport.h"
#include "ReaderWorkbooks.h"

#include "reader/IExcel.h"

#include <gtest/gtest.h>

namespace pellimor {
namespace {

using platform::text::Variant;

// Holds keys that collide once lower-cased: "#STATE" and "#state", "YesNo" and "yesno", "Да" and
// "да". Sheet names keep their case, so "translate" is a sheet of its own, while the second
// "Translate" is a duplicate and its "#other" is not added to the first.
const char* const kUserXml = R"xml(<?xml version="1.0" encoding="utf-8"?>
<ROOT>
  <SheetCodes>
    <Sheet name="Translate">
      <Translate code="#STATE" by_table="YesNo"/>
      <Translate code="#empty" by_table="blank"/>
      <Translate code="#null" by_table="blank"/>
      <Translate code="#state" by_table="other"/>
    </Sheet>
    <Sheet name="translate">
      <Translate code="#other" by_table="yesno"/>
    </Sheet>
    <Sheet name="Translate">
      <Translate code="#other" by_table="yesno"/>
    </Sheet>
  </SheetCodes>
  <TranslateTables>
    <Table id="YesNo">
      <Translate value="Да" to="True"/>
      <Translate value="НЕТ" to="False"/>
      <Translate value="да" to="(second)"/>
    </Table>
    <Table id="yesno">
      <Translate value="да" to="(table of the same id)"/>
    </Table>
    <Table id="blank">
      <Translate value="" to="(empty)"/>
    </Table>
  </TranslateTables>
  <ComponentsList>
    <Component Name="NORIK" version="3"/>
    <Component Name="NORIK" version="4"/>
  </ComponentsList>
</ROOT>
)xml";

class CfgtranslatorTest : public readertest::WorkbookTest {
protected:
    void SetUp() override
    {
        WorkbookTest::SetUp();
        cattest::resetUnits();
        userTranslationsExit();
        std::filesystem::create_directories(m_dir / "Настройки");
        testsupport::writeFile(m_dir / "Настройки" / "user.xml", kUserXml);
        // The settings folder written above lies under this one; userFilePath() then leads to the
        // test's user.xml.
        Globals::setProgramFolder(m_dir.path());
    }
    void TearDown() override
    {
        userTranslationsExit();
        cattest::resetUnits();
        WorkbookTest::TearDown();
    }

    // Reads row, column through the translations of the "Translate" sheet.
    Variant translated(const std::string& code, int row)
    {
        // The workbook is opened on the first call only. Later calls reuse the range and tags, so
        // a test can switch sheets with translateSheet between calls and still read the same
        // cells.
        if (!m_range.hasRange()) {
            const auto path = readertest::makeWorkbook("cells", m_dir, "cells.xlsx");
            EXPECT_TRUE(IExcel::openWorkbook(path.string(), false));
            EXPECT_TRUE(IExcel::selectSheet("Translate", false));
            m_range = IExcel::usedRange();
            for (int c = 1; c <= 4; ++c)
                m_tags[m_range.readCell(1, c).text()].column = static_cast<std::int16_t>(c);
        }
        Variant value = readCellRetried(m_range, row, columnOfTag(&m_tags, code));
        // Null means that the chosen sheet does not list the code; the cell then goes back as
        // read.
        const _mapStringString* translations = sheetTranslations(code);
        return translations ? translatedCell(std::move(value), *translations) : value;
    }

    testsupport::TempDir m_dir;
    ICellsRange m_range;
    _mapCodeTag m_tags;
    platform::win::RecordingNotifier m_notifier;
    // Declared after m_notifier, so it is destroyed first and never outlives the notifier it
    // refers to.
    platform::win::ScopedNotifier m_notifierScope{m_notifier};
};

TEST_F(CfgtranslatorTest, TablesKeepTheFirstOfEveryKeyWithKeysInLowerCase)
{
    EXPECT_TRUE(userFileChanged());
    ASSERT_TRUE(loadUserTranslations());
    // Loading settles the change: with the file untouched, a second check reports nothing new.
    EXPECT_FALSE(userFileChanged());

    const auto& tables = translateTables();
    ASSERT_EQ(tables.size(), 2u);
    // "Да" and "да" share the key "да", and the first entry, "True", stays. Neither "(second)" nor
    // the entry of the later "yesno" table replaces it.
    EXPECT_EQ(tables.at("yesno"), (_mapStringString{{"да", "True"}, {"нет", "False"}}));
    EXPECT_EQ(tables.at("blank"), (_mapStringString{{"", "(empty)"}}));
    ASSERT_EQ(sheetCodes().size(), 2u);
    // Table names are lower-cased here as well, so by_table="YesNo" still finds the table stored
    // under "yesno".
    EXPECT_EQ(sheetCodes().at("Translate"),
              (_mapStringString{{"#state", "yesno"}, {"#empty", "blank"}, {"#null", "blank"}}));

    std::map<std::string, int, std::less<>> versions;
    componentVersions(versions);
    EXPECT_EQ(versions, (std::map<std::string, int, std::less<>>{{"NORIK", 3}}));
}

TEST_F(CfgtranslatorTest, CellsOfTheSheetsColumnsAreTranslated)
{
    userFileChanged();
    ASSERT_TRUE(loadUserTranslations());
    translateSheet("Translate");
    struct Case {
        const char* code;
        int row;
        Variant expected;
    };
    const Case cases[] = {
        {"#state", 2, Variant("True")}, // " ДА " trimmed and lower-cased finds "да"
        {"#state", 3, Variant("False")},  {"#empty", 2, Variant("(empty)")}, // an empty cell has the empty text...
        {"#null", 2, Variant("(empty)")},                                    // ..."NULL" too
        {"#null", 3, Variant("null")}, // "null" is a text like any other, not in the table
        {"#empty", 3, Variant("x")},   // not in the table: the cell as read
        {"#other", 2, Variant("ДА")},  // a column the sheet does not list
        {"#absent", 2, Variant("")},   // a code the tag set lacks reads no column
    };
    for (const Case& c : cases)
        EXPECT_EQ(translated(c.code, c.row), c.expected) << c.code << " row " << c.row;

    // Only the exact name selects a sheet's translations.
    translateSheet("TRANSLATE");
    EXPECT_TRUE(currentSheetCodes().empty());
    EXPECT_EQ(translated("#state", 2), Variant("ДА")); // the cell as read: trimmed, case kept
    translateSheet("translate");
    // The sheet "translate" lists only "#other": its cell "ДА" becomes the key "да" and gives
    // "True", while "#state" now stays untranslated.
    EXPECT_EQ(translated("#other", 2), Variant("True"));
    EXPECT_EQ(translated("#state", 2), Variant("ДА"));
}

TEST_F(CfgtranslatorTest, ABrokenFileIsReportedAndThePreviousTablesStay)
{
    userFileChanged();
    ASSERT_TRUE(loadUserTranslations());
    testsupport::writeFile(m_dir / "Настройки" / "user.xml", "<ROOT><SheetCodes>");
    EXPECT_TRUE(userFileChanged());
    EXPECT_FALSE(loadUserTranslations());
    ASSERT_EQ(m_notifier.boxes().size(), 1u);
    const auto box = m_notifier.boxes()[0];
    EXPECT_EQ(box.title, "Ошибка загрузки");
    // Only the start is compared; the text after the blank line is left open.
    EXPECT_TRUE(box.text.starts_with("Некорректный файл:  \"" + userFilePath() + "\"\n\n")) << box.text;
    // The broken file contains no tables, so "yesno" can only come from the first load.
    EXPECT_TRUE(translateTables().contains("yesno"));
}

} // namespace
} // namespace pellimor
