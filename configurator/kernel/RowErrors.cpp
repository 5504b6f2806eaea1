/*
 * Stores row errors compactly: an entry holds a row, a sheet number and a text number, while each
 * distinct sheet name and text is kept once. add() looks up or assigns both numbers and appends
 * the entry to fixed-size chunks. SheetRows picks out one sheet's entries, orders them by row and
 * hands out one joined text per row. Counting and toMap() go through SheetRows as well, so the
 * store itself stays in the order of recording.
 */
#include "kernel/RowErrors.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pellimor {

RowErrors::RowErrors() = default;
RowErrors::RowErrors(RowErrors&&) noexcept = default;
RowErrors& RowErrors::operator=(RowErrors&&) noexcept = default;
RowErrors::~RowErrors() = default;

void RowErrors::add(std::string_view sheet, std::int32_t row, std::string_view text)
{
    const std::uint32_t sheetNo = sheetNumber(sheet);
    const std::uint32_t textNo = textNumber(text);
    // True for the very first entry too. Growing by whole chunks leaves the entries already stored
    // where they are.
    if (m_count % kEntriesPerChunk == 0)
        m_entries.push_back(std::make_unique<Entry[]>(kEntriesPerChunk));
    m_entries.back()[m_count % kEntriesPerChunk] = Entry{row, sheetNo, textNo};
    ++m_count;
    // -1 marks the cached count as stale; countedRows() works it out again when next asked.
    m_countedRows = -1;
}

void RowErrors::append(const RowErrors& later)
{
    // Sheet and text numbers mean something only within their own store, so each entry goes
    // through add() by name and text and gets this store's numbers.
    for (std::size_t i = 0; i < later.m_count; ++i) {
        const Entry& e = later.entry(i);
        add(later.m_sheets[e.sheet], e.row, later.m_texts[e.text]);
    }
}

std::uint32_t RowErrors::findSheet(std::string_view sheet) const
{
    // Errors tend to come sheet by sheet, so the last sheet used is tried before the linear
    // search; the bound check covers a store without sheets.
    if (m_lastSheet < m_sheets.size() && m_sheets[m_lastSheet] == sheet)
        return m_lastSheet;
    for (std::uint32_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i] == sheet)
            return i;
    // The size means "not found", and is also the number the sheet gets when sheetNumber() appends
    // it.
    return static_cast<std::uint32_t>(m_sheets.size());
}

std::uint32_t RowErrors::sheetNumber(std::string_view sheet)
{
    const std::uint32_t found = findSheet(sheet);
    if (found == m_sheets.size())
        m_sheets.emplace_back(sheet);
    m_lastSheet = found;
    return found;
}

std::uint32_t RowErrors::textNumber(std::string_view text)
{
    if (const auto it = m_index.find(text); it != m_index.end())
        return it->second;
    std::string_view kept;
    if (!text.empty()) {
        // A text is kept in one piece: one longer than a block gets a block of its own.
        if (m_blockSize - m_blockUsed < text.size()) {
            // What was left of the previous block stays unused. Blocks are never resized, so views
            // into them stay valid as more texts arrive.
            m_blockSize = std::max(kTextBlock, text.size());
            m_blocks.push_back(std::make_unique<char[]>(m_blockSize));
            m_blockUsed = 0;
        }
        char* at = m_blocks.back().get() + m_blockUsed;
        std::memcpy(at, text.data(), text.size());
        m_blockUsed += text.size();
        kept = std::string_view(at, text.size());
    }
    const auto number = static_cast<std::uint32_t>(m_texts.size());
    m_texts.push_back(kept);
    // The key comes from the kept copy, not from the argument, whose characters may be gone after
    // the call.
    m_index.emplace(m_texts.back(), number);
    return number;
}

bool RowErrors::hasSheet(std::string_view sheet) const
{
    return findSheet(sheet) < m_sheets.size();
}

RowErrors::SheetRows RowErrors::rowsOf(std::string_view sheet) const
{
    // For an unknown sheet the number matches no entry, so the walk is simply empty.
    return SheetRows(*this, findSheet(sheet));
}

// Holds a pointer to the store, which must stay in place while this object is used.
RowErrors::SheetRows::SheetRows(const RowErrors& errors, std::uint32_t sheet) : m_errors(&errors)
{
    for (std::size_t i = 0; i < errors.m_count; ++i) {
        const Entry& e = errors.entry(i);
        if (e.sheet == sheet)
            m_order.push_back({e.row, static_cast<std::uint32_t>(i)});
    }
    // By row, and within a row in the order the messages were recorded. A sheet is read row after row, and a later
    // pass over its rows adds errors in row order again: the errors come in a few runs of ascending rows, which are
    // merged, two neighbours at a time (a merge keeps the earlier run's messages of a row first).
    const auto byRow = [](const Place& a, const Place& b) { return a.row < b.row; };
    // Each element is the start of a run, with the total size as the last. Rows 3, 5, 9, 4, 5 give
    // 0, 3, 5, and one merge makes them 3, 4, 5, 5, 9 with the earlier 5 first.
    std::vector<std::size_t> runs = {0};
    for (std::size_t i = 1; i < m_order.size(); ++i)
        if (m_order[i].row < m_order[i - 1].row)
            runs.push_back(i);
    runs.push_back(m_order.size());
    while (runs.size() > 2) {
        std::vector<std::size_t> merged = {0};
        for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
            // With an odd number of runs the last has no partner: middle and end coincide, the
            // merge does nothing and the run is carried into the next round.
            const std::size_t end = r + 2 < runs.size() ? runs[r + 2] : runs[r + 1];
            std::inplace_merge(m_order.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                               m_order.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                               m_order.begin() + static_cast<std::ptrdiff_t>(end), byRow);
            merged.push_back(end);
        }
        runs = std::move(merged);
    }
}

bool RowErrors::SheetRows::next(std::int32_t& row, std::string_view& text)
{
    return next(row, text, nullptr);
}

// The text handed out is a view of m_text, which the next call overwrites; a caller that needs it
// longer must copy it.
bool RowErrors::SheetRows::next(std::int32_t& row, std::string_view& text, Change change)
{
    if (m_next == m_order.size())
        return false;
    row = m_order[m_next].row;
    m_text.clear();
    bool hasText = false;
    for (; m_next < m_order.size() && m_order[m_next].row == row; ++m_next) {
        const std::uint32_t number = m_errors->entry(m_order[m_next].entry).text;
        std::string_view message = m_errors->m_texts[number];
        // A message added while the row's text is still empty becomes the text; a later one follows a line feed.
        const bool first = !hasText;
        // Judged on the recorded message, before any change: "", "a", "b" join to "a", a line feed
        // and "b".
        hasText = hasText || !message.empty();
        if (change) {
            if (m_changed.size() <= number)
                m_changed.resize(m_errors->m_texts.size());
            // Each distinct text is changed once per walk and the result reused, so the same
            // change must be passed on every call.
            if (!m_changed[number])
                m_changed[number] = change(message);
            message = *m_changed[number];
        }
        if (first)
            m_text.assign(message);
        else
            (m_text += '\n') += message;
    }
    text = m_text;
    return true;
}

int RowErrors::SheetRows::countRows() const
{
    // A message counts its row while the row's text is still empty: every message up to the row's first text.
    int counted = 0;
    bool hasText = false;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (i > 0 && m_order[i].row != m_order[i - 1].row)
            hasText = false;
        // Messages "", "a", "b" of one row count 2: the empty one and the first with text.
        if (!hasText) {
            ++counted;
            hasText = !m_errors->m_texts[m_errors->entry(m_order[i].entry).text].empty();
        }
    }
    return counted;
}

int RowErrors::countedRows() const
{
    if (m_countedRows < 0) {
        m_countedRows = 0;
        for (std::uint32_t sheet = 0; sheet < m_sheets.size(); ++sheet)
            m_countedRows += SheetRows(*this, sheet).countRows();
    }
    return m_countedRows;
}

_mapSheetErrors RowErrors::toMap() const
{
    _mapSheetErrors map;
    for (std::uint32_t sheet = 0; sheet < m_sheets.size(); ++sheet) {
        _mapRowErrors& rows = map[m_sheets[sheet]];
        SheetRows each(*this, sheet);
        std::int32_t row = 0;
        std::string_view text;
        // next() gives each row once, so emplace never meets a row already in the map.
        while (each.next(row, text))
            rows.emplace(row, text);
    }
    return map;
}

void RowErrors::verify() const
{
    const auto fail = [](const char* what) { throw std::logic_error(std::string("RowErrors: ") + what); };
    // The division rounds up, so a partly filled last chunk counts as one and an empty store needs
    // none.
    if (m_entries.size() != (m_count + kEntriesPerChunk - 1) / kEntriesPerChunk)
        fail("the chunks do not hold the entries");
    std::vector<bool> sheetUsed(m_sheets.size());
    for (std::size_t i = 0; i < m_count; ++i) {
        const Entry& e = entry(i);
        if (e.sheet >= m_sheets.size() || e.text >= m_texts.size())
            fail("an entry names a sheet or a text the store does not hold");
        sheetUsed[e.sheet] = true;
    }
    if (std::find(sheetUsed.begin(), sheetUsed.end(), false) != sheetUsed.end())
        fail("a sheet is named without an entry");
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        for (std::size_t j = i + 1; j < m_sheets.size(); ++j)
            if (m_sheets[i] == m_sheets[j])
                fail("a sheet is named twice");
    // Equal texts would share one key and leave the index smaller than the list.
    if (m_index.size() != m_texts.size())
        fail("a text is held twice or not indexed");
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        const auto it = m_index.find(m_texts[i]);
        if (it == m_index.end() || it->second != i)
            fail("the index does not find a text under its number");
    }
}

} // namespace pellimor
