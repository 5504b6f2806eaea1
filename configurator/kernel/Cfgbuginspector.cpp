#include "kernel/Cfgbuginspector.h"

#include "kernel/LogSink.h"
#include "kernel/Messages.h"
#include "kernel/SheetKeys.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/DateTime.h"
#include "platform/win/Notifier.h"

#include <array>
#include <cassert>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace pellimor {

namespace {

// The calls come from the worker thread of the run and from the window's own thread; one lock keeps the status
// word, the count and the map consistent between them. Lines are handed to the sink outside the lock.
struct Collector {
    std::mutex mutex;
    int errorStatus = 0;
    RowErrors errors;
    // The rows counted by errors the write-back has taken out.
    int rowsTakenAway = 0;
    // The texts recorded once per row: (sheet, row, text).
    std::set<std::tuple<std::string, std::int32_t, std::string>, std::less<>> onceTexts;
};

Collector& collector()
{
    static Collector instance;
    return instance;
}

// "<date> <time>" of the local time now, as a line begins. A run may log many thousands of lines a second: the
// clock is read for each, the text made again only when the second changes.
const std::string& lineStamp()
{
    thread_local std::int64_t second = -1;
    thread_local std::string stamp;
    const auto now = std::chrono::system_clock::now();
    const std::int64_t nowSecond =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() / 1000;
    if (nowSecond != second || stamp.empty()) {
        const auto parts = platform::text::toLocalParts(now);
        stamp = platform::text::formatDate(parts);
        stamp += ' ';
        stamp += platform::text::formatTime(parts);
        second = nowSecond;
    }
    return stamp;
}

// The most pieces a text is logged in: a row error's prefix, text, row number and the brackets around it.
constexpr std::size_t kMostPieces = 5;

// Hands "<date> <time>  " and the pieces of the text to the sink as one line; without a sink, shows the text in a
// message box.
void logPieces(std::initializer_list<std::string_view> pieces)
{
    assert(pieces.size() <= kMostPieces);
    LogSink* sink = logSink();
    if (!sink) {
        std::string text;
        for (std::string_view piece : pieces)
            text += piece;
        platform::win::notifier().messageBox(text, std::string(), platform::win::BoxIcon::None,
                                             platform::win::BoxButtons::Ok);
        return;
    }
    std::array<std::string_view, kMostPieces + 2> line;
    line[0] = lineStamp();
    line[1] = "  ";
    std::size_t count = 2;
    for (std::string_view piece : pieces)
        line[count++] = piece;
    sink->appendLinePieces(std::span<const std::string_view>(line.data(), count));
}

} // namespace

void logMessage(std::string_view text)
{
    logPieces({text});
}

void logError(int bits, std::string_view text)
{
    {
        Collector& c = collector();
        std::lock_guard lock(c.mutex);
        c.errorStatus |= bits;
    }
    logMessage(text);
}

void addRowError(std::string_view text, const _mapColumnPCell& row)
{
    {
        Collector& c = collector();
        std::lock_guard lock(c.mutex);
        c.errorStatus |= kStatusRowError;
        c.errors.add(row.m_strSheet, row.m_nRow, text);
    }
    char number[16];
    const auto written = std::to_chars(number, number + sizeof number, row.m_nRow);
    logPieces({msg::kRowErrorPrefix, text, "  (", std::string_view(number, written.ptr), ")"});
}

void addRowErrorOnce(std::string_view text, const _mapColumnPCell& row)
{
    {
        Collector& c = collector();
        std::lock_guard lock(c.mutex);
        if (!c.onceTexts.emplace(std::string(row.m_strSheet), row.m_nRow, std::string(text)).second)
            return;
    }
    addRowError(text, row);
}

void logMessage(const platform::text::Message& message, std::initializer_list<platform::text::FormatArg> args)
{
    auto formatted = platform::text::formatMessage(message, args);
    if (formatted.formatted)
        logMessage(formatted.text);
    else
        logError(kStatusProblem, formatted.text);
}

void logError(int bits, const platform::text::Message& message, std::initializer_list<platform::text::FormatArg> args)
{
    auto formatted = platform::text::formatMessage(message, args);
    logError(formatted.formatted ? bits : kStatusProblem, formatted.text);
}

void addRowError(const platform::text::Message& message, std::initializer_list<platform::text::FormatArg> args,
                 const _mapColumnPCell& row)
{
    auto formatted = platform::text::formatMessage(message, args);
    if (formatted.formatted)
        addRowError(formatted.text, row);
    else
        logError(kStatusProblem, formatted.text);
}

void addRowError(const platform::text::Message& message, const _mapColumnPCell& row)
{
    addRowError(message, {}, row);
}

void logFormatFailure(const platform::text::Message& message)
{
    std::string text(platform::text::kFormatFailurePrefix);
    text += message.id;
    logError(kStatusProblem, text);
}

bool hasSheetErrors(std::string_view sheetName)
{
    Collector& c = collector();
    std::lock_guard lock(c.mutex);
    return c.errors.hasSheet(sheetName);
}

void resetErrors(bool clearLog)
{
    {
        Collector& c = collector();
        std::lock_guard lock(c.mutex);
        c.errorStatus = 0;
        c.errors = RowErrors();
        c.rowsTakenAway = 0;
        c.onceTexts.clear();
    }
    if (LogSink* sink = logSink(); clearLog && sink)
        sink->clear();
}

int errorStatus()
{
    Collector& c = collector();
    std::lock_guard lock(c.mutex);
    return c.errorStatus;
}

int rowsWithErrors()
{
    Collector& c = collector();
    std::lock_guard lock(c.mutex);
    return c.rowsTakenAway + c.errors.countedRows();
}

_mapSheetErrors sheetErrors()
{
    Collector& c = collector();
    std::lock_guard lock(c.mutex);
    return c.errors.toMap();
}

RowErrors takeSheetErrors()
{
    Collector& c = collector();
    std::lock_guard lock(c.mutex);
    c.rowsTakenAway += c.errors.countedRows();
    return std::exchange(c.errors, RowErrors());
}

void restoreSheetErrors(RowErrors errors)
{
    Collector& c = collector();
    std::lock_guard lock(c.mutex);
    // The rows are counted over the errors as one again: a row that had errors before those recorded since counts
    // once.
    c.rowsTakenAway -= errors.countedRows();
    errors.append(c.errors);
    c.errors = std::move(errors);
}

int firstDataRow(std::string_view sheetName, const SheetNameOfCode& localName)
{
    struct FirstRow {
        std::string_view code;
        int row;
    };
    static constexpr FirstRow kFirstRows[] = {
        {sheetkey::Description, 4},  {sheetkey::Unit, 4},         {sheetkey::Interface, 5},
        {sheetkey::Signals, 7},      {sheetkey::Alarms, 3},       {sheetkey::Equipments, 3},
        {sheetkey::Oscillograms, 5}, {sheetkey::ConfigRoutes, 3}, {sheetkey::Dicts, 3},
        {sheetkey::Devices, 6},      {sheetkey::Sensors, 3},      {sheetkey::EmailNotify, 4},
        {sheetkey::Client61850, 6},  {sheetkey::Server61850, 5},
    };
    for (const FirstRow& entry : kFirstRows) {
        if (sheetName == entry.code)
            return entry.row;
        // Asking for the workbook's name of a code that system.xml does not define logs a warning and gives an
        // empty name, which names no sheet; the codes are asked one by one, in the table's order, until one matches.
        if (localName) {
            const std::string local = localName(entry.code);
            if (!local.empty() && sheetName == local)
                return entry.row;
        }
    }
    return 0;
}

} // namespace pellimor
