// The program's single point of contact with the workbook application: the application, the current workbook and
// the current sheet as process-wide state that outlives runs, the opening (or taking over) of a workbook by its
// path, the choice of a sheet by name, the application's visibility and events around a run, and the ranges of
// the current sheet handed to the readers.
#pragma once

#include "reader/ICellsRange.h"

#include "platform/excel/Excel.h"

#include <string>
#include <string_view>

namespace pellimor::IExcel {

// The application; null until connect.
extern platform::excel::Application* s_application;
// The current workbook; absent after a failed openWorkbook.
extern platform::excel::Workbook& s_workbook;
// The sheet that was active in a workbook already open when it was taken over; absent when the program opened it.
extern platform::excel::Worksheet& s_startSheet;
// The current sheet and all of its cells, set by selectSheet.
extern platform::excel::Worksheet& s_sheet;
extern platform::excel::Range& s_sheetCells;

// Obtains the application.
void connect();
// Lets go of every workbook at the end of the program: the handles held here and the application's own, so that
// nothing the workbooks hold is left allocated when the process ends.
void release();
// Makes the workbook at `path` the current one: one open under exactly this full path is activated and reused,
// one of the same file name from another folder is refused (logged), any other is opened with the application's
// visibility set to `visible`. False (after a log line) when it is not the current workbook afterwards.
bool openWorkbook(const std::string& path, bool visible);
// Makes the sheet of exactly that name the current sheet, activating it in the workbook when `activate`. False
// without a message when there is no such sheet.
bool selectSheet(std::string_view name, bool activate);
// The sheet of that name, or an absent sheet; the current sheet stays what it was.
platform::excel::Worksheet findSheet(std::string_view name, bool activate);
// The used range / all cells of the current sheet; the empty range when no sheet is current. The used range is
// taken from cell A1 to the last row and column the sheet uses, so that its cells are addressed as the sheet's own
// rows and columns whatever the sheet leaves empty above and left of its cells.
ICellsRange usedRange();
// That range of a sheet.
platform::excel::Range usedFromFirstCell(const platform::excel::Worksheet& sheet);
ICellsRange allCells();
// Events off, then invisible; events on, then visible.
void hide();
void show();
// Activates again the sheet that was active when the workbook was taken over.
void afterParse();
// The file name part of a path.
std::string fileNameOf(std::string_view path);

} // namespace pellimor::IExcel
