/*
 * Opens workbook files through IExcel and checks which workbook and sheet are current afterwards
 * and what was logged or shown. The workbook, the current sheet and the start sheet are static
 * members, so the tests read them directly after a call. A workbook has to be open before a sheet
 * can be selected. Failures to open a file go to the log, while selecting a sheet with no workbook
 * open shows a message box.
 */
#include "reader/IExcel.h"

#include "ReaderWorkbooks.h"
#include "RecordingLogSink.h"

#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

namespace pellimor {
namespace {

class IExcelTest : public readertest::WorkbookTest {
protected:
    testsupport::TempDir m_dir;
    RecordingLogSink m_log;
    ScopedLogSink m_logScope{m_log};
    platform::win::RecordingNotifier m_notifier;
    platform::win::ScopedNotifier m_notifierScope{m_notifier};
};

TEST_F(IExcelTest, AWorkbookOpenUnderItsPathIsTakenOverAndItsSheetShownAgainAfterwards)
{
    const auto path = readertest::makeWorkbook("cells", m_dir, "station.xlsx");
    ASSERT_TRUE(IExcel::openWorkbook(path.string(), false));
    EXPECT_FALSE(IExcel::s_startSheet); // opened by the program: no sheet to go back to
    EXPECT_FALSE(platform::excel::application().Visible());
    // Leaves "Second" as the active sheet, which the next openWorkbook records in s_startSheet.
    ASSERT_TRUE(IExcel::selectSheet("Second", true));

    // The next run finds it open: it is reused, and the sheet active then is the one shown after the run.
    ASSERT_TRUE(IExcel::openWorkbook(path.string(), true));
    EXPECT_EQ(platform::excel::application().Workbooks().Count(), 1);
    ASSERT_TRUE(IExcel::s_startSheet);
    EXPECT_EQ(IExcel::s_startSheet.Name(), "Second");
    // Moves away from the start sheet; otherwise the check after afterParse would hold even if
    // that call did nothing.
    ASSERT_TRUE(IExcel::selectSheet("Cells", true));
    IExcel::afterParse();
    EXPECT_EQ(IExcel::s_workbook.ActiveSheet().Name(), "Second");
    EXPECT_TRUE(m_log.texts().empty());
}

TEST_F(IExcelTest, AWorkbookOfTheSameNameFromAnotherFolderIsRefused)
{
    const auto first = readertest::makeWorkbook("cells", m_dir, "station.xlsx");
    std::filesystem::create_directory(m_dir / "other");
    // The copy keeps the file name, so the two paths differ in their folder alone.
    std::filesystem::copy_file(first, m_dir / "other" / "station.xlsx");
    ASSERT_TRUE(IExcel::openWorkbook(first.string(), false));
    EXPECT_FALSE(IExcel::openWorkbook((m_dir / "other" / "station.xlsx").string(), false));
    ASSERT_EQ(m_log.texts().size(), 1u);
    EXPECT_EQ(m_log.texts()[0], "Файл с именем <station.xlsx> уже открыт из другой папки. Невозможно открыть два "
                                "файла с одинаковым именем, даже если они находятся в разных папках.");
    // A refusal also drops the workbook that was current before, so code that goes on after a
    // failed open does not work on the earlier file.
    EXPECT_FALSE(IExcel::s_workbook);
}

// The reason the layer found comes first, then Excel's own refusal line with the error code.
TEST_F(IExcelTest, AFileThatCannotBeOpenedIsLoggedWithItsReasonAndTheErrorCode)
{
    const std::string missing = (m_dir / "absent.xlsx").string();
    EXPECT_FALSE(IExcel::openWorkbook(missing, false));
    ASSERT_EQ(m_log.texts().size(), 2u);
    EXPECT_EQ(m_log.texts()[0], "Файл <" + missing + "> не найден.");
    EXPECT_EQ(m_log.texts()[1],
              "MS Excel:  Не удалось открыть файл или файл не существует  <" + missing + ">.  (OLE = 800A03EC)");
}

TEST_F(IExcelTest, SheetsAreFoundByExactNameWithoutMovingTheCurrentOne)
{
    const auto path = readertest::makeWorkbook("cells", m_dir, "station.xlsx");
    ASSERT_TRUE(IExcel::openWorkbook(path.string(), false));
    ASSERT_TRUE(IExcel::selectSheet("Cells", false));
    EXPECT_FALSE(IExcel::selectSheet("cells", false)); // letter case counts; no message
    // The failed selection leaves the current sheet as it was instead of clearing it.
    EXPECT_EQ(IExcel::s_sheet.Name(), "Cells");

    // Unlike selectSheet, findSheet hands the sheet back and leaves s_sheet alone, which the
    // checks below confirm for a hit and a miss.
    const platform::excel::Worksheet second = IExcel::findSheet("Second", false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.Name(), "Second");
    EXPECT_FALSE(IExcel::findSheet("Нет такого", false));
    EXPECT_EQ(IExcel::s_sheet.Name(), "Cells");
    EXPECT_EQ(IExcel::usedRange().rowCount(), 4);
    EXPECT_TRUE(m_notifier.boxes().empty());

    // hide and show work as a pair: events stay switched off in the whole application until show
    // turns them on again.
    IExcel::hide();
    EXPECT_FALSE(platform::excel::application().EnableEvents());
    IExcel::show();
    EXPECT_TRUE(platform::excel::application().EnableEvents());
    EXPECT_TRUE(platform::excel::application().Visible());
}

TEST_F(IExcelTest, WithoutAWorkbookNoSheetCanBeChosen)
{
    // Static members can keep their values from earlier use, so the state without a workbook is
    // set up explicitly.
    IExcel::s_workbook = {};
    IExcel::s_sheet = {};
    EXPECT_FALSE(IExcel::selectSheet("Cells", false));
    ASSERT_EQ(m_notifier.boxes().size(), 1u);
    EXPECT_EQ(m_notifier.boxes()[0].text, "Файл не открыт.");
    // With no sheet the result is an empty range, which callers can recognise through hasRange.
    EXPECT_FALSE(IExcel::usedRange().hasRange());
    // Takes the text after the last backslash, with blanks and Cyrillic letters kept; no open
    // workbook is needed.
    EXPECT_EQ(IExcel::fileNameOf("C:\\Проекты\\ПС 110.xlsx"), "ПС 110.xlsx");
}

} // namespace
} // namespace pellimor
