/*
 * Gets, sets and calls members of spreadsheet objects by name, mapping each name to a typed call.
 * An overload first asks which kind of object the variant holds, then compares the name and
 * returns on a match; whatever is left falls through to one function that throws. The overload is
 * picked by the type and number of the arguments, so an integer and the two text forms reach
 * different members under one function name. setCellText chains a get and a put to write one cell.
 * Nothing is kept between calls.
 */
#include "reader/AutoHelpers.h"

#include "reader/ICellsRange.h"

#include "platform/excel/AutomationError.h"
#include "platform/text/Text.h"

namespace pellimor {

namespace {

using platform::excel::AutomationError;
using platform::excel::Border;
using platform::excel::Interior;
using platform::excel::Range;
using platform::excel::Worksheet;

// The application's answer to a member that the object does not have.
constexpr std::uint32_t kUnknownName = 0x80020006;

// Ends a call that matched nothing. It never returns, so the getters below need no return value
// after it.
[[noreturn]] void unknownMember(const AutoObject& object, std::string_view name)
{
    // An empty variant gets the general failure code, which lets a caller tell a missing object
    // from an object that lacks the member.
    if (std::holds_alternative<std::monostate>(object))
        throw AutomationError(platform::excel::hresult::Fail,
                              "Вызов " + std::string(name) + ": переменная не ссылается на объект.");
    throw AutomationError(kUnknownName, "Неизвестное имя: " + std::string(name) + ".");
}

} // namespace

AutoObject getAutoProperty(const AutoObject& object, std::string_view name, std::int32_t index)
{
    // Names are compared exactly, letter case included: "rows" ends in the unknown-name error.
    if (const auto* sheet = std::get_if<Worksheet>(&object)) {
        if (name == "Rows")
            return sheet->Rows(index);
        if (name == "Columns")
            return sheet->Columns(index);
    } else if (const auto* range = std::get_if<Range>(&object)) {
        if (name == "Rows")
            return range->Rows(index);
        if (name == "Columns")
            return range->Columns(index);
        if (name == "Item")
            return range->Item(index);
        if (name == "Borders")
            return range->Borders(index);
    }
    unknownMember(object, name);
}

AutoObject getAutoProperty(const AutoObject& object, std::string_view name, std::int32_t row, std::int32_t column)
{
    // A sheet answers to Cells alone here; Item asked of a sheet ends in the error below.
    if (const auto* sheet = std::get_if<Worksheet>(&object)) {
        if (name == "Cells")
            return sheet->Cells(row, column);
    } else if (const auto* range = std::get_if<Range>(&object)) {
        // A range's Cells(row, column) is its Item(row, column), counted from its first cell.
        if (name == "Item" || name == "Cells")
            return range->Item(row, column);
    }
    unknownMember(object, name);
}

void setAutoProperty(const AutoObject& object, std::string_view name, std::int32_t value)
{
    if (const auto* range = std::get_if<Range>(&object)) {
        if (name == "ColumnWidth")
            return range->setColumnWidth(value);
        // Any non-zero value hides, so 1 and -1 act alike; 0 shows the range again.
        if (name == "Hidden")
            return range->setHidden(value != 0);
        if (name == "HorizontalAlignment")
            return range->setHorizontalAlignment(value);
        if (name == "VerticalAlignment")
            return range->setVerticalAlignment(value);
    } else if (const auto* interior = std::get_if<Interior>(&object)) {
        if (name == "ColorIndex")
            return Interior(*interior).setColorIndex(value);
    } else if (const auto* border = std::get_if<Border>(&object)) {
        if (name == "Weight")
            return Border(*border).setWeight(value);
    }
    unknownMember(object, name);
}

void setAutoProperty(const AutoObject& object, std::string_view name, const AnsiText& text)
{
    // The Variant is built from UTF-8, so the code page bytes are converted back first.
    if (const auto* range = std::get_if<Range>(&object)) {
        if (name == "Value")
            return range->setValue(platform::text::Variant(platform::text::fromCp1251(text.bytes)));
    }
    unknownMember(object, name);
}

void setAutoProperty(const AutoObject& object, std::string_view name, AnsiFitText text)
{
    if (const auto* range = std::get_if<Range>(&object)) {
        if (name == "Value")
            return range->setValue(platform::text::Variant(text.utf8));
    }
    unknownMember(object, name);
}

void callAutoMethod(const AutoObject& object, std::string_view name, std::int32_t argument)
{
    if (const auto* range = std::get_if<Range>(&object)) {
        if (name == "Insert")
            return range->Insert(argument);
    }
    unknownMember(object, name);
}

// Both positions count from 1. Row 5 with column 0 returns before any object is touched, so it
// raises no error; with the default argument an empty text is written.
void setCellText(const ICellsRange& range, std::int32_t row, std::int32_t column, const AnsiText& text)
{
    if (row > 0 && column > 0)
        setAutoProperty(getAutoProperty(range.m_vRange, "Item", row, column), "Value", text);
}

// Characters are lost here, not at the write: a "?" made by this conversion stays "?" when
// setAutoProperty turns the bytes back into UTF-8.
AnsiText toAnsiText(std::string_view text)
{
    return AnsiText{platform::text::toCp1251(text)};
}

} // namespace pellimor
