// The row errors of a run, held compactly: every distinct message text once (a wrong installation repeats the same
// few messages on row after row), and every error as the numbers of its sheet, its row and its text, in the order
// the errors were recorded. A row's text, its messages in that order joined by line feeds, is put together only
// when it is read: nothing is copied per row while a run records hundreds of thousands of errors.
//
// A row's text follows the collector's rule for adding a message to a row: a message added while the row's text is
// still empty becomes the text (and counts the row once more), a later one follows a line feed.
//
// Invariants (checked by verify()):
// - every entry names a sheet and a text the store holds, and the entries count as many as were added;
// - the index finds every text under its own number, and each text is held once;
// - every sheet is named once, and only sheets with an entry are named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pellimor {

// Row number -> the row's messages joined by line feeds. Row numbers are kept whole (32 bits), so rows past
// 32767 keep their own entries.
using _mapRowErrors = std::map<std::int32_t, std::string>;
// Sheet name as the workbook names it (exact comparison) -> its rows' errors.
using _mapSheetErrors = std::map<std::string, _mapRowErrors, std::less<>>;

class RowErrors {
public:
    RowErrors();
    RowErrors(RowErrors&&) noexcept;
    RowErrors& operator=(RowErrors&&) noexcept;
    ~RowErrors();
    RowErrors(const RowErrors&) = delete;
    RowErrors& operator=(const RowErrors&) = delete;

    // Records a message of a row of a sheet.
    void add(std::string_view sheet, std::int32_t row, std::string_view text);
    // Records the errors of `later` after this store's own, in their order.
    void append(const RowErrors& later);

    bool empty() const { return m_count == 0; }
    // How many errors were recorded.
    std::size_t size() const { return m_count; }
    // True when an error was recorded for the sheet (exact comparison).
    bool hasSheet(std::string_view sheet) const;
    // How many times a message went into a row whose text was still empty.
    int countedRows() const;
    // Every row's text, by sheet and row.
    _mapSheetErrors toMap() const;

    // The rows of one sheet with errors, in ascending row order, each with its text.
    class SheetRows {
    public:
        // The next row and its text (valid until the next call); false after the last row.
        bool next(std::int32_t& row, std::string_view& text);
        // The same with each message of the text as `change` makes it, worked out once for each distinct message.
        // `change` works character by character and keeps line feeds (as a code page's conversion does), so that
        // the text is what `change` makes of the whole text.
        using Change = std::string (*)(std::string_view);
        bool next(std::int32_t& row, std::string_view& text, Change change);

    private:
        friend class RowErrors;
        SheetRows(const RowErrors& errors, std::uint32_t sheet);
        // How many of the sheet's messages went into a row whose text was still empty.
        int countRows() const;

        struct Place {
            std::int32_t row;
            std::uint32_t entry;
        };
        const RowErrors* m_errors = nullptr;
        std::vector<Place> m_order; // the sheet's entries, by row and then as recorded
        std::size_t m_next = 0;
        std::string m_text;
        std::vector<std::optional<std::string>> m_changed; // by the store's number of the message
    };
    SheetRows rowsOf(std::string_view sheet) const;

    // Checks the invariants above (for tests).
    void verify() const;

private:
    struct Entry {
        std::int32_t row;
        std::uint32_t sheet;
        std::uint32_t text;
    };
    static_assert(sizeof(Entry) == 12, "an error costs twelve bytes besides its text");
    static constexpr std::size_t kEntriesPerChunk = 4096;
    static constexpr std::size_t kTextBlock = 64 * 1024;

    const Entry& entry(std::size_t index) const
    {
        return m_entries[index / kEntriesPerChunk][index % kEntriesPerChunk];
    }
    std::uint32_t sheetNumber(std::string_view sheet);
    std::uint32_t textNumber(std::string_view text);
    std::uint32_t findSheet(std::string_view sheet) const;

    // The entries in chunks that never move: a long run grows without copying what it holds.
    std::vector<std::unique_ptr<Entry[]>> m_entries;
    std::size_t m_count = 0;
    // The texts, each once, in blocks that never move; m_index finds a text's number by its bytes.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_blockUsed = 0, m_blockSize = 0;
    std::vector<std::string_view> m_texts;
    std::unordered_map<std::string_view, std::uint32_t> m_index;
    // The sheets by number; the last one asked for, which the next error most often names again.
    std::vector<std::string> m_sheets;
    std::uint32_t m_lastSheet = 0;
    // countedRows() as last worked out, or -1 when an error was recorded since.
    mutable int m_countedRows = -1;
};

} // namespace pellimor
