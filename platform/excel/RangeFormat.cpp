// Range formats: a cell's fill, border and alignment, each a new format derived from the cell's own.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/WorkbookData.h"

#include <algorithm>

namespace platform::excel {

namespace {

// Bounds the work of one restyle call, which creates a cell at each position of the range, empty
// ones included.
constexpr long long kMaxCellsPerCall = 1'000'000;

// The file format's name for one of Excel's constants, or nullptr.
struct Named {
    int constant;
    const char* name;
};
// The first match wins and an unknown constant gives nullptr, which each caller turns into its own
// error. The tables hold string literals, so the returned pointer outlives the temporary table.
const char* nameOf(std::initializer_list<Named> table, int constant)
{
    for (const auto& entry : table)
        if (entry.constant == constant)
            return entry.name;
    return nullptr;
}

} // namespace

// The common path of the format setters. `derive` maps a cell's present format number to the
// number of the changed format, so properties the setter does not name carry over from each cell's
// own format.
void Range::restyle(const char* member, const std::function<std::uint32_t(std::uint32_t)>& derive) const
{
    application().call(member);
    Sheet& s = writableSheet();
    // The row count is widened before the multiplication: a full sheet of 1048576 by 16384 cells
    // is about 17 billion, too much for an int.
    const long long cells = static_cast<long long>(m_bottom - m_top + 1) * (m_right - m_left + 1);
    if (cells > kMaxCellsPerCall)
        raise(hresult::NotImplemented, std::string(member) + " для диапазона " + Address() + " из " +
                                           std::to_string(cells) + " ячеек не поддерживается.");
    if (cells == 1) {
        // One cell, the error write-back's every call: its format alone is derived.
        const Cell* existing = s.findCell(m_top, m_left);
        // The format is derived before the cell is created, so a throw from `derive` leaves no new
        // cell behind. A cell that does not exist counts as format 0.
        const std::uint32_t style = derive(existing ? existing->style : 0);
        s.ensureCell(m_top, m_left).style = style;
        // A cell created here is marked Replaced, as it is new as a whole; one already there only
        // changed its format. `existing` is compared with null and not dereferenced, since
        // ensureCell may have moved the cells.
        s.markCell(m_top, m_left, existing ? CellChange::Restyled : CellChange::Replaced);
        m_book->modified = true;
        return;
    }
    // Remembers old format to new format for this call, so `derive` runs once per distinct format:
    // 10000 cells sharing 3 formats cost 3 derivations.
    std::map<std::uint32_t, std::uint32_t> derived;
    for (int r = m_top; r <= m_bottom; ++r)
        for (int c = m_left; c <= m_right; ++c) {
            const Cell* existing = s.findCell(r, c);
            // The old number is copied out before ensureCell below, which may move the cell that
            // `existing` points to.
            const std::uint32_t old = existing ? existing->style : 0;
            auto it = derived.find(old);
            if (it == derived.end())
                it = derived.emplace(old, derive(old)).first;
            Cell& cell = s.ensureCell(r, c);
            cell.style = it->second;
            s.markCell(r, c, existing ? CellChange::Restyled : CellChange::Replaced);
        }
    m_book->modified = true;
}

void Interior::setColorIndex(int colorIndex)
{
    // The lambda is used only while restyle runs, and `m_range` holds the workbook for that time,
    // so a raw pointer is enough.
    WorkbookData* book = m_range.m_book.get();
    m_range.restyle("ColorIndex", [&](std::uint32_t xf) { return book->styles.withFill(xf, colorIndex); });
}

excel::Interior Range::Interior() const
{
    application().call("Interior");
    // The result is dropped: the sheet is looked up here so that this happens when the object is
    // obtained and not first when a property is set.
    sheet();
    return excel::Interior(*this);
}

// Returns a handle and changes nothing; the format changes when setWeight is called on it. The
// Edge constants and the plain side constants lead to the same four names.
excel::Border Range::Borders(int index) const
{
    application().call("Borders");
    sheet();
    const char* edge = nameOf({{xl::EdgeLeft, "left"},
                               {xl::Left, "left"},
                               {xl::EdgeTop, "top"},
                               {xl::Top, "top"},
                               {xl::EdgeBottom, "bottom"},
                               {xl::Bottom, "bottom"},
                               {xl::EdgeRight, "right"},
                               {xl::Right, "right"}},
                              index);
    if (!edge)
        raise(hresult::BadIndex, "Borders(" + std::to_string(index) + "): такой границы нет.");
    // `edge` points to a string literal, so the Border may hold it for as long as it lives.
    return excel::Border(*this, edge);
}

void Border::setWeight(int weight)
{
    const char* style =
        nameOf({{xl::Hairline, "hair"}, {xl::Thin, "thin"}, {xl::Medium, "medium"}, {xl::Thick, "thick"}}, weight);
    // An unknown weight is refused before restyle, so no cell is changed by a bad call. The same
    // order is kept in the alignment setters.
    if (!style)
        raise(hresult::ExcelError, "Weight " + std::to_string(weight) + ": такой толщины линии нет.");
    WorkbookData* book = m_range.m_book.get();
    // `style` is captured by reference, which is sound because restyle has finished calling the
    // lambda before it returns.
    m_range.restyle("Weight", [&](std::uint32_t xf) { return book->styles.withBorder(xf, m_edge, style); });
}

// Translates the constant to the name stored in the format, then changes only the "horizontal"
// attribute; a vertical alignment already set stays.
void Range::setHorizontalAlignment(int alignment) const
{
    const char* value = nameOf({{xl::Center, "center"},
                                {xl::Left, "left"},
                                {xl::Right, "right"},
                                {1, "general"},
                                {-4130, "justify"},
                                {-4117, "distributed"},
                                {5, "fill"},
                                {7, "centerContinuous"}},
                               alignment);
    if (!value)
        raise(hresult::ExcelError, "HorizontalAlignment " + std::to_string(alignment) + ": такого выравнивания нет.");
    restyle("HorizontalAlignment",
            [&](std::uint32_t xf) { return m_book->styles.withAlignment(xf, "horizontal", value); });
}

void Range::setVerticalAlignment(int alignment) const
{
    // A table of its own, because vertical alignment accepts other constants than horizontal: top
    // and bottom are valid here, left and right are not.
    const char* value = nameOf(
        {{xl::Center, "center"}, {xl::Top, "top"}, {xl::Bottom, "bottom"}, {-4130, "justify"}, {-4117, "distributed"}},
        alignment);
    if (!value)
        raise(hresult::ExcelError, "VerticalAlignment " + std::to_string(alignment) + ": такого выравнивания нет.");
    restyle("VerticalAlignment", [&](std::uint32_t xf) { return m_book->styles.withAlignment(xf, "vertical", value); });
}

} // namespace platform::excel
