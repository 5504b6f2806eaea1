/*
 * Holds the workbook and the sheet the reader is working on, as process-wide state: a selection
 * made by one caller stands for the next. openWorkbook comes first, taking over a workbook already
 * open under the same full path or opening it, and selectSheet refuses to work until there is one.
 * selectSheet sets the current sheet together with its cells, and usedRange and allCells build
 * their ranges from that sheet. findSheet looks a sheet up without changing the selection, and
 * release empties everything.
 */
#include "reader/IExcel.h"

#include "controller/ControllerFiles.h"
#include "kernel/Cfgbuginspector.h"
#include "reader/IFilesRange.h"
#include "reader/Messages.h"

#include "platform/win/Notifier.h"
#include "platform/win/Paths.h"

#include <filesystem>

namespace pellimor::IExcel {

namespace {

// The state outlives runs and is never torn down: at program exit the workbook layer's own statics may be gone
// already, and nothing needs to be released by then.
struct State {
    platform::excel::Workbook workbook;
    platform::excel::Worksheet startSheet;
    platform::excel::Worksheet sheet;
    platform::excel::Range sheetCells;
};

// Built on the first call, so the references below can bind to its fields whatever order the
// program's static objects are initialised in.
State& state()
{
    static State* const held = new State();
    return *held;
}

} // namespace

platform::excel::Application* s_application = nullptr;
// These references name the fields of the one State object: assigning through them changes it, and
// they stay valid for as long as that object is only assigned to, not replaced.
platform::excel::Workbook& s_workbook = state().workbook;
platform::excel::Worksheet& s_startSheet = state().startSheet;
platform::excel::Worksheet& s_sheet = state().sheet;
platform::excel::Range& s_sheetCells = state().sheetCells;

namespace {

void messageBox(const std::string& text)
{
    platform::win::notifier().messageBox(text, std::string(), platform::win::BoxIcon::Error,
                                         platform::win::BoxButtons::Ok);
}

// The workbook's full path as the application names an open workbook: absolute, with '/' between folders.
std::string fullPathOf(const std::string& path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(platform::win::toPath(path), error);
    if (error)
        return path;
    // Folds "." and ".." parts, so that "a/./b/../x.xls" and "a/x.xls" give the same text;
    // openWorkbook compares paths as plain strings.
    return full.lexically_normal().string();
}

} // namespace

void release()
{
    // Empties the handles in place, which keeps the references bound, and does so before the
    // application they came from is reset.
    state() = State();
    s_filesRange = IFilesRange();
    platform::excel::application().reset();
}

void connect()
{
    // The application belongs to this process and is always at hand, so there is no failure to report here.
    s_application = &platform::excel::application();
}

bool openWorkbook(const std::string& path, bool visible)
{
    connect();
    // The embedded files of a previous workbook are never used for this one.
    s_filesRange = IFilesRange();
    setEmbeddedFileSource(&readEmbeddedFile);
    if (!s_application) {
        messageBox(std::string(msg::kExcelNotStarted));
        return false;
    }
    try {
        const std::string name = fileNameOf(path);
        const std::string fullPath = fullPathOf(path);
        platform::excel::Workbooks workbooks = s_application->Workbooks();
        const int count = workbooks.Count();
        s_workbook = {};
        s_startSheet = {};
        // The first open workbook that matches decides. When /a/x.xls is wanted, an open /a/x.xls
        // is taken over, while an open /b/x.xls ends the call, because Excel cannot hold two
        // workbooks of one name. The path must be tested before the name, since the wanted
        // workbook matches both.
        for (int i = 1; i <= count; ++i) {
            platform::excel::Workbook w = workbooks.Item(i);
            if (w.FullName() == fullPath) {
                w.Activate();
                s_workbook = w;
                s_startSheet = w.ActiveSheet();
                break;
            }
            if (w.Name() == name) {
                std::string text(msg::kSameNameOpenPrefix);
                text += name;
                text += msg::kSameNameOpenSuffix;
                logMessage(text);
                return false;
            }
        }
        // Still empty only when no open workbook matched. The start sheet then stays empty too, so
        // afterParse activates nothing for a workbook opened here.
        if (!s_workbook) {
            s_application->setVisible(visible);
            workbooks.Open(fullPath, 0);
            s_workbook = s_application->ActiveWorkbook();
        }
    } catch (const platform::excel::AutomationError& error) {
        // The reason the workbook layer found comes first, then the line Excel's refusal has always given.
        logMessage(error.what());
        std::string text(msg::kOpenFailedPrefix);
        text += path;
        text += ">.  (OLE = ";
        text += error.hresultText();
        text += ")";
        logMessage(text);
        return false;
    } catch (const std::exception&) {
        std::string text(msg::kOpenFailedPrefix);
        text += path;
        text += ">.";
        logMessage(text);
        return false;
    }
    return true;
}

bool selectSheet(std::string_view name, bool activate)
{
    if (!s_workbook || !s_application) {
        messageBox(std::string(msg::kWorkbookNotOpen));
        return false;
    }
    try {
        const platform::excel::Sheets sheets = s_application->Sheets();
        const int count = sheets.Count();
        for (int i = 1; i <= count; ++i) {
            platform::excel::Worksheet sheet = sheets.Item(i);
            if (sheet.Name() != name)
                continue;
            if (activate)
                sheet.Activate();
            // The sheet and its cells change as a pair; findSheet saves and restores both for the
            // same reason.
            s_sheet = sheet;
            s_sheetCells = sheet.Cells();
            return true;
        }
    } catch (const std::exception&) {
        // Only a failing call brings up the box; a name that no sheet bears gives a quiet false.
        std::string text(msg::kSheetSearchFailedPrefix);
        text += name;
        text += '>';
        messageBox(text);
    }
    return false;
}

platform::excel::Worksheet findSheet(std::string_view name, bool activate)
{
    // selectSheet overwrites the current selection, so it is kept here and put back whether or not
    // the name is found. An activation asked for is not undone.
    const platform::excel::Worksheet sheet = s_sheet;
    const platform::excel::Range cells = s_sheetCells;
    platform::excel::Worksheet found;
    if (selectSheet(name, activate))
        found = s_sheet;
    s_sheet = sheet;
    s_sheetCells = cells;
    return found;
}

ICellsRange usedRange()
{
    if (!s_sheet)
        return ICellsRange();
    return ICellsRange(s_sheet, usedFromFirstCell(s_sheet));
}

platform::excel::Range usedFromFirstCell(const platform::excel::Worksheet& sheet)
{
    const platform::excel::Range used = sheet.UsedRange();
    // The used area may begin below or to the right of A1. For C5:F14 the last row is 5 + 10 - 1 =
    // 14 and the last column 3 + 4 - 1 = 6, which gives A1:F14, so range and sheet coordinates
    // agree.
    const int lastRow = used.Row() + used.Rows().Count() - 1;
    const int lastColumn = used.Column() + used.Columns().Count() - 1;
    return sheet.Range(sheet.Cells(1, 1), sheet.Cells(lastRow, lastColumn));
}

ICellsRange allCells()
{
    if (!s_sheet)
        return ICellsRange();
    return ICellsRange(s_sheet, s_sheet.Cells());
}

void hide()
{
    if (!s_application)
        return;
    s_application->setEnableEvents(false);
    s_application->setVisible(false);
}

void show()
{
    if (!s_application)
        return;
    s_application->setEnableEvents(true);
    s_application->setVisible(true);
}

void afterParse()
{
    if (s_startSheet)
        s_startSheet.Activate();
}

std::string fileNameOf(std::string_view path)
{
    return platform::win::fileNameOf(path);
}

} // namespace pellimor::IExcel
