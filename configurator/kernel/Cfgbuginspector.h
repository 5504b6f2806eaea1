// The single reporting channel of Pellimor: time-stamped log lines, the run's status word, and the errors of
// workbook rows collected by sheet and row so that the write-back can put each text beside its row.
//
// Message convention for every caller: format the message with its arguments; when it cannot be formatted, log
// the fallback ("СИСТЕМНАЯ ОШИБКА!   Некорректное содержание сообщения =  " and the identifier) with logError(1)
// instead, also where the message was meant for a row. The overloads that take a platform::text::Message do
// exactly that.
#pragma once

#include "kernel/RowErrors.h"

#include "platform/text/Format.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pellimor {

class _mapColumnPCell;

// Status word bits.
inline constexpr int kStatusProblem = 1;  // a problem not tied to a row was logged
inline constexpr int kStatusRowError = 2; // at least one row error was recorded

// Appends "<date> <time>  <text>" to the log sink; without a sink, shows the text alone in a message box.
void logMessage(std::string_view text);
// ORs `bits` into the status word (callers pass 1), then logs the text.
void logError(int bits, std::string_view text);
// Sets status bit 2, adds the text to the row's entry under its sheet and row number (a further text of the same
// row follows a line feed), and logs "ОШИБКА!!!   <text>  (<row>)".
void addRowError(std::string_view text, const _mapColumnPCell& row);
// The same for a text that says what a cell holds, which every reader of the cell would say again (a number no
// reader can take): a row gets it once, however many readers refuse the cell, in a build and a check alike.
void addRowErrorOnce(std::string_view text, const _mapColumnPCell& row);

// The same three with a message of the catalogue, formatted with its arguments (see the convention above).
void logMessage(const platform::text::Message& message, std::initializer_list<platform::text::FormatArg> args = {});
void logError(int bits, const platform::text::Message& message,
              std::initializer_list<platform::text::FormatArg> args = {});
void addRowError(const platform::text::Message& message, std::initializer_list<platform::text::FormatArg> args,
                 const _mapColumnPCell& row);
void addRowError(const platform::text::Message& message, const _mapColumnPCell& row);
// Logs the fallback text of a message that could not be formatted (for callers whose arguments themselves fail).
void logFormatFailure(const platform::text::Message& message);

// True when errors were collected for that sheet name (exact comparison).
bool hasSheetErrors(std::string_view sheetName);
// Forgets the collected errors, the count and the status word; with `clearLog`, also empties the log.
void resetErrors(bool clearLog);

// The status word (kStatusProblem | kStatusRowError) of the current run.
int errorStatus();
// How many times a text went into a row entry that was still empty: the number of rows with errors.
int rowsWithErrors();
// The collected errors, each row's messages joined.
_mapSheetErrors sheetErrors();
// The collected errors moved out of the collector, for the write-back, which writes them without a copy; the count
// and the status word stay. restoreSheetErrors gives them back to a write-back that could not finish: they come
// first again, before any recorded since they were taken.
RowErrors takeSheetErrors();
void restoreSheetErrors(RowErrors errors);

// The workbook's own name of a sheet, given its code (the system.xml Define of that name).
using SheetNameOfCode = std::function<std::string(std::string_view code)>;
// The first data row of a sheet, found by its code ("Signals" -> 7; exact comparison); 0 for any other name. With
// `localName`, a name that differs from a code is also compared with that code's own name in the workbook.
int firstDataRow(std::string_view sheetName, const SheetNameOfCode& localName = nullptr);

} // namespace pellimor
