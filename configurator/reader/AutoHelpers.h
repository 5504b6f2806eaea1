// Late-bound calls on the workbook application's objects: one property or method, named as the application names
// it, with one or two integer arguments or one text. The error write-back and the embedded-files sheet set and
// read Excel's objects through them. A call the object does not offer, or that fails in the application, raises
// platform::excel::AutomationError, as a failed automation call does.
//
// Texts written into cells pass the system's ANSI code page (Windows-1251) on their way, as every narrow text the
// program hands to the application does: a character the code page lacks arrives as "?".
#pragma once

#include "platform/excel/Excel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace pellimor {

class ICellsRange;

// An automation object as the program holds it: none, a sheet, a range (cells, rows or columns), a range's
// interior or one of its borders.
using AutoObject = std::variant<std::monostate, platform::excel::Worksheet, platform::excel::Range,
                                platform::excel::Interior, platform::excel::Border>;

// A text in the ANSI code page (Windows-1251 bytes), as toAnsiText makes it.
struct AnsiText {
    std::string bytes;
};
// A text in UTF-8 that the ANSI code page holds whole, as platform::text::throughCp1251 makes texts: it passes the
// code page unchanged, so it is handed on as it is.
struct AnsiFitText {
    std::string_view utf8;
};

// Property get with one integer: Rows(i), Columns(i) of a sheet or range; Item(i), Borders(i) of a range.
AutoObject getAutoProperty(const AutoObject& object, std::string_view name, std::int32_t index);
// Property get with two integers: Cells(row, column) of a sheet or range, Item(row, column) of a range.
AutoObject getAutoProperty(const AutoObject& object, std::string_view name, std::int32_t row, std::int32_t column);
// Property put with one integer: ColumnWidth, Hidden, HorizontalAlignment, VerticalAlignment of a range; ColorIndex
// of an interior; Weight of a border.
void setAutoProperty(const AutoObject& object, std::string_view name, std::int32_t value);
// Property put with one text: Value of a cell.
void setAutoProperty(const AutoObject& object, std::string_view name, const AnsiText& text);
// Property put with a text the code page holds whole (AnsiFitText): Value of a cell, written as its ANSI form is.
void setAutoProperty(const AutoObject& object, std::string_view name, AnsiFitText text);
// Method call with one integer: Insert(shift) of a range, which moves the cells from the range on.
void callAutoMethod(const AutoObject& object, std::string_view name, std::int32_t argument);

// Sets the Value of Item(row, column) of the range's cells to the text, when row and column are both above 0;
// does nothing otherwise.
void setCellText(const ICellsRange& range, std::int32_t row, std::int32_t column, const AnsiText& text = {});

// The text in the ANSI code page; characters the code page lacks become "?".
AnsiText toAnsiText(std::string_view text);

} // namespace pellimor
