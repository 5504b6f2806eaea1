#include "reader/ICellsRange.h"

#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"
#include "reader/GuardedCall.h"
#include "reader/IExcel.h"
#include "reader/Messages.h"

#include "platform/text/Text.h"

namespace pellimor {

using platform::text::Variant;

namespace {

Variant emptyText()
{
    return Variant(std::string());
}

// Counts the tabs of a text, stopping once `enough` have been seen.
int countTabs(std::string_view text, int enough)
{
    int tabs = 0;
    for (char c : text) {
        if (tabs >= enough)
            break;
        if (c == '\t')
            ++tabs;
    }
    return tabs;
}

// Hides a row again on the way out when it was hidden and the reading did not get to hide it itself.
class RowHiddenAgain {
public:
    RowHiddenAgain(const platform::excel::Range& row, bool wasHidden) : m_row(row), m_wasHidden(wasHidden) {}
    ~RowHiddenAgain()
    {
        if (!m_wasHidden)
            return;
        try {
            guardedCall([&] { m_row.setHidden(true); });
        } catch (...) {
            // Leaving through an exception already; the first failure is the one to report.
        }
    }
    // Hides the row now, passing a failure on.
    void hideNow()
    {
        if (m_wasHidden)
            guardedCall([&] { m_row.setHidden(true); });
        m_wasHidden = false;
    }
    RowHiddenAgain(const RowHiddenAgain&) = delete;
    RowHiddenAgain& operator=(const RowHiddenAgain&) = delete;

private:
    const platform::excel::Range& m_row;
    bool m_wasHidden;
};

} // namespace

ICellsRange::ICellsRange(platform::excel::Worksheet sheet, platform::excel::Range range)
    : m_vSheet(std::move(sheet)), m_vRange(std::move(range))
{
}

std::int32_t ICellsRange::rowCount()
{
    if (m_rowCount < 0)
        m_rowCount = m_vRange.Rows().Count();
    return m_rowCount;
}

std::int32_t ICellsRange::columnCount()
{
    if (m_columnCount < 0)
        m_columnCount = m_vRange.Columns().Count();
    return m_columnCount;
}

Variant ICellsRange::readCell(std::int32_t row, std::int32_t column)
{
    if (row < 1 || column < 1)
        return emptyText();
    // A value without a text form (an error value) is read again at once; a failing read after a short wait.
    for (int attempt = 1; attempt <= kGuardedAttempts; ++attempt) {
        try {
            Variant value = m_vRange.Item(row, column).Value();
            if (isTextVariant(value))
                return value;
        } catch (const platform::excel::AutomationError&) {
            if (attempt == kGuardedAttempts)
                throw;
            std::this_thread::sleep_for(kGuardedWait);
        }
    }
    return emptyText();
}

Variant ICellsRange::cell(std::int32_t row, std::int32_t column)
{
    if (row <= 0 || column <= 0)
        return emptyText();
    if (row != m_cachedRow)
        loadRow(row);
    const auto index = static_cast<std::size_t>(column - 1);
    return index < m_rowCells.size() ? Variant(m_rowCells[index]) : emptyText();
}

bool ICellsRange::loadRow(std::int32_t row)
{
    // The cells of the previous row stay until the new ones are written over them (their room is reused); they
    // are never read meanwhile: no row is cached.
    m_cachedRow = -1;

    const platform::excel::Range sheetRow = guardedCall([&] { return m_vSheet.Rows(row); });
    const bool hidden = guardedCall([&] { return sheetRow.Hidden(); });
    if (hidden)
        guardedCall([&] { sheetRow.setHidden(false); });
    RowHiddenAgain hiddenAgain(sheetRow, hidden);

    platform::excel::Clipboard& clipboard = platform::excel::application().Clipboard();
    std::string text;
    bool fetched = false;
    for (int left = 20; --left > 0;) {
        guardedCall([&] { sheetRow.Copy(); });
        text = guardedCall([&] { return clipboard.text(); });
        guardedCall([&] { clipboard.setText(std::string()); });
        if (text.empty())
            continue;
        const int half = columnCount() / 2;
        if (countTabs(text, half) < half) {
            logMessage(msg::CLIPBOARD_BAD_DATA_P1, {row});
            continue;
        }
        fetched = true;
        break;
    }
    if (!fetched) {
        m_rowCells.clear();
        logMessage(msg::CLIPBOARD_NO_DATA_P1, {row});
        hiddenAgain.hideNow();
        return false;
    }
    hiddenAgain.hideNow();

    splitCopiedRow(text, m_rowCells);
    if (static_cast<std::size_t>(columnCount()) != m_rowCells.size())
        logMessage(msg::CLIPBOARD_COLUMN_COUNT_P3, {row, m_columnCount, static_cast<std::int64_t>(m_rowCells.size())});
    m_cachedRow = row;
    return true;
}

void ICellsRange::showHiddenColumns()
{
    const std::int32_t columns = columnCount();
    m_hiddenColumns.assign(static_cast<std::size_t>(std::max(columns, 0)), false);
    for (std::int32_t column = 1; column <= columns; ++column) {
        const platform::excel::Range c = guardedCall([&] { return m_vSheet.Columns(column); });
        const bool hidden = guardedCall([&] { return c.Hidden(); });
        m_hiddenColumns[static_cast<std::size_t>(column - 1)] = hidden;
        if (hidden)
            guardedCall([&] { c.setHidden(false); });
    }
}

void ICellsRange::restoreHiddenColumns()
{
    for (std::size_t i = 0; i < m_hiddenColumns.size(); ++i) {
        if (!m_hiddenColumns[i])
            continue;
        const auto column = static_cast<int>(i + 1);
        guardedCall([&] { m_vSheet.Columns(column).setHidden(true); });
    }
    // Forgotten only once every column is hidden again, so that a restore cut short by a failure is completed by
    // the next one.
    m_hiddenColumns.clear();
}

void ICellsRange::markColumn(std::int32_t column, std::int32_t rowEnd, const std::string& text)
{
    if (column > 0) {
        for (std::int32_t row = 2; row < rowEnd; ++row)
            m_vRange.Item(row, column).Interior().setColorIndex(kErrorFillColorIndex);
    }
    // Centred in the cell itself: the named style behind it is shared by most cells of the workbook.
    const platform::excel::Range title = IExcel::s_sheet.Cells(2, column);
    title.setValue(Variant(text));
    title.setHorizontalAlignment(platform::excel::xl::Center);
    title.setVerticalAlignment(platform::excel::xl::Center);
}

std::int32_t columnOfTag(const _mapCodeTag* tagSet, std::string_view tag)
{
    if (!tagSet)
        return -1;
    const auto it = tagSet->find(tag);
    return it == tagSet->end() ? -1 : it->second.column;
}

void splitCopiedRow(std::string_view text, std::vector<std::string>& cells)
{
    // The strings of `cells` are written over in place: a sheet's rows are read one after another into the same
    // vector, and its strings keep their room from row to row.
    std::size_t count = 0;
    const auto nextCell = [&]() -> std::string& {
        if (count == cells.size())
            cells.emplace_back();
        std::string& cell = cells[count++];
        cell.clear();
        return cell;
    };
    const std::size_t n = text.size();
    std::size_t pos = 0;

    // The separator at `at` (TAB, or CR LF): its length, or 0 when none stands there.
    const auto separatorAt = [&](std::size_t at) -> std::size_t {
        if (at >= n)
            return 0;
        if (text[at] == '\t')
            return 1;
        if (text[at] == '\r' && at + 1 < n && text[at + 1] == '\n')
            return 2;
        return 0;
    };
    // The end of an unquoted cell starting at `from`: the next separator, or the end of the text.
    const auto plainEnd = [&](std::size_t from) {
        std::size_t at = from;
        while (at < n && separatorAt(at) == 0)
            ++at;
        return at;
    };

    while (pos < n) {
        std::string& cell = nextCell();
        std::size_t end = std::string_view::npos;
        if (text[pos] == '"') {
            // A quoted cell: up to the quote that is not doubled, then a separator or the end of the text.
            std::size_t at = pos + 1;
            while (at < n) {
                if (text[at] != '"') {
                    const std::size_t quote = std::min(text.find('"', at), n);
                    cell.append(text.substr(at, quote - at));
                    at = quote;
                    continue;
                }
                if (at + 1 < n && text[at + 1] == '"') {
                    cell += '"';
                    at += 2;
                    continue;
                }
                break;
            }
            if (at < n && (at + 1 == n || separatorAt(at + 1) != 0)) {
                const std::string_view trimmed = platform::text::trimView(cell);
                if (trimmed.size() != cell.size())
                    cell = std::string(trimmed);
                end = at + 1;
            }
        }
        if (end == std::string_view::npos) {
            // Not a well-formed quoted cell: the text as it stands, up to the next separator.
            end = plainEnd(pos);
            cell.assign(platform::text::trimView(text.substr(pos, end - pos)));
        }
        const std::size_t separator = separatorAt(end);
        if (separator == 0) {
            --count; // text after the last separator belongs to no cell
            break;
        }
        pos = end + separator;
    }
    cells.resize(count);
}

std::vector<std::string> splitCopiedRow(std::string_view text)
{
    std::vector<std::string> cells;
    splitCopiedRow(text, cells);
    return cells;
}

} // namespace pellimor
