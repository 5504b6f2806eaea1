#include "platform/excel/SheetReader.h"

#include "platform/text/DateTime.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

namespace platform::excel {

namespace {

using Token = XmlScanner::Token;

bool isOn(std::string_view v)
{
    return v == "1" || v == "true";
}

// Exact as doubles.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

std::string_view trimSpaces(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool parseUnsigned(std::string_view s, std::uint64_t& out)
{
    s = trimSpaces(s);
    if (s.empty() || s.size() > 18)
        return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    out = v;
    return true;
}

// A number in the plain form most cells hold: an optional '-', then digits with at most one '.' between them, 16
// characters at most, from `p` on (`limit` bounds the look). Up to 15 digits are exact as a double, and so is a
// power of ten up to 10^22: their correctly rounded quotient is the very double the general conversion gives.
// Returns the end of the number, nullptr when `p` does not start one in that form.
const char* parsePlainNumber(const char* p, const char* limit, double& out)
{
    const char* const start = p;
    const bool negative = p < limit && *p == '-';
    if (negative)
        ++p;
    const char* const stop = std::min(limit, start + 16);
    auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    std::uint64_t digits = 0;
    const char* const integer = p;
    for (; p < stop && isDigit(*p); ++p)
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    std::ptrdiff_t count = p - integer;
    const char* point = nullptr;
    if (p < stop && *p == '.' && count > 0) {
        point = p++;
        const char* const fraction = p;
        for (; p < stop && isDigit(*p); ++p)
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        if (p == fraction)
            return nullptr;
        count += p - fraction;
    }
    if (count == 0 || count > 15 || (p < limit && isDigit(*p)))
        return nullptr;
    if (!point) {
        if (p - start > 15)
            return nullptr;
        // Through a signed integer, so that "-0" gives 0 as it always has.
        const auto v = static_cast<std::int64_t>(digits);
        out = static_cast<double>(negative ? -v : v);
        return p;
    }
    const double v = static_cast<double>(digits) / kPowersOfTen[p - point - 1];
    out = negative ? -v : v;
    return p;
}

constexpr std::uint64_t kIntegerPowersOfTen[] = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};

// The decimal digits that start the eight bytes at `p`: how many (`count`) and the number they make, all eight
// looked at together.
std::uint64_t leadingDigits(const char* p, int& count)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    // A byte is a digit when its high half is 3 and stays 3 with 6 added; a carry out of a byte that is no digit
    // only reaches bytes after it.
    const std::uint64_t other = ((w & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
                                (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull);
    count = other ? std::countr_zero(other) / 8 : 8;
    if (count == 0)
        return 0;
    // The digits moved to the end of the word behind zeros, then combined in pairs, fours and eights.
    std::uint64_t d = (w & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - count));
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    return d;
}

// A digit run of up to 16 bytes from `p`; false when it is longer.
bool digitRun(const char* p, std::uint64_t& value, int& count)
{
    value = leadingDigits(p, count);
    if (count < 8)
        return true;
    int more = 0;
    const std::uint64_t rest = leadingDigits(p + 8, more);
    value = value * kIntegerPowersOfTen[more] + rest;
    count += more;
    return more < 8;
}

// parsePlainNumber for a number with at least 40 readable bytes from `p` on, eight digits at a time. It gives up
// on some long forms that parsePlainNumber takes; the general conversion gives the same double for those.
const char* parsePlainNumberAhead(const char* p, const char* limit, double& out)
{
    const char* const start = p;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    int count = 0;
    if (!digitRun(p, digits, count) || count == 0)
        return nullptr;
    p += count;
    int decimals = 0;
    if (*p == '.') {
        std::uint64_t fraction = 0;
        if (!digitRun(p + 1, fraction, decimals) || decimals == 0 || count + decimals > 15)
            return nullptr;
        digits = digits * kIntegerPowersOfTen[decimals] + fraction;
        p += 1 + decimals;
    }
    if (count + decimals > 15 || p - start > 16 || p > limit)
        return nullptr;
    if (decimals == 0) {
        // Through a signed integer, so that "-0" gives 0 as it always has.
        const auto v = static_cast<std::int64_t>(digits);
        out = static_cast<double>(negative ? -v : v);
        return p;
    }
    const double v = static_cast<double>(digits) / kPowersOfTen[decimals];
    out = negative ? -v : v;
    return p;
}

bool parseNumber(std::string_view s, double& out)
{
    const char* const end = s.data() + s.size();
    if (parsePlainNumber(s.data(), end, out) == end && !s.empty())
        return true;
    s = trimSpaces(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

[[noreturn]] void corrupt(const std::string& what)
{
    throw XmlError(what);
}

// The text of an <si> or <is> item, the scanner standing just after its start tag: the <t> texts of the item and
// of its rich-text runs, without the phonetic runs (<rPh>), which are not part of the value.
void readStringItem(XmlScanner& x, const MainNames& ns, std::string& out)
{
    const std::size_t itemDepth = x.depth();
    int phonetic = 0;
    int inText = 0;
    for (;;) {
        const Token t = x.next();
        switch (t) {
        case Token::StartTag: {
            const auto name = ns.local(x);
            if (name == "rPh")
                ++phonetic;
            else if (name == "t")
                ++inText;
            break;
        }
        case Token::EndTag: {
            if (x.depth() < itemDepth) {
                decodeCellTextEscapes(out);
                return;
            }
            const auto name = ns.local(x);
            if (name == "rPh")
                --phonetic;
            else if (name == "t")
                --inText;
            break;
        }
        case Token::Text:
            if (inText > 0 && phonetic == 0)
                appendXmlText(out, x.text());
            break;
        case Token::CData:
            if (inText > 0 && phonetic == 0)
                out += x.text();
            break;
        case Token::End:
            corrupt("текст обрывается внутри строки таблицы общих строк");
        default:
            break;
        }
    }
}

void readColumns(XmlScanner& x, const MainNames& ns, Sheet& sheet)
{
    const std::size_t colsDepth = x.depth();
    for (;;) {
        const Token t = x.next();
        if (t == Token::End)
            corrupt("текст обрывается внутри <cols>");
        if (t == Token::EndTag && x.depth() < colsDepth)
            break;
        if ((t == Token::StartTag || t == Token::EmptyTag) && ns.local(x) == "col" && x.depth() <= colsDepth + 1) {
            ColumnSpan span;
            for (const auto& a : x.attributes())
                span.attributes.emplace_back(std::string(a.name), xmlText(a.value, true));
            std::uint64_t lo = 0, hi = 0;
            const auto* min = span.get("min");
            const auto* max = span.get("max");
            if (!min || !max || !parseUnsigned(*min, lo) || !parseUnsigned(*max, hi) || lo < 1 || hi < lo ||
                hi > kMaxColumns)
                corrupt("описание столбцов <col> без правильных границ");
            span.min = static_cast<int>(lo);
            span.max = static_cast<int>(hi);
            span.erase("min");
            span.erase("max");
            sheet.columns.push_back(std::move(span));
        }
    }
    std::sort(sheet.columns.begin(), sheet.columns.end(),
              [](const ColumnSpan& a, const ColumnSpan& b) { return a.min < b.min; });
    for (std::size_t i = 1; i < sheet.columns.size(); ++i)
        if (sheet.columns[i].min <= sheet.columns[i - 1].max)
            corrupt("описания столбцов <col> перекрываются");
}

// The rightmost column of a list of cell references and ranges ("A1 B2:C5"); every column for a form not understood.
int rightmostColumn(std::string_view list)
{
    int rightmost = 0;
    std::size_t from = 0;
    while (from < list.size()) {
        std::size_t end = list.find_first_of(" :", from);
        if (end == std::string_view::npos)
            end = list.size();
        if (end > from) {
            int row = 0, column = 0;
            if (!parseCellReference(list.substr(from, end - from), row, column))
                return kMaxColumns;
            rightmost = std::max(rightmost, column);
        }
        from = end + 1;
    }
    return rightmost;
}

void readViews(XmlScanner& x, const MainNames& ns, Sheet& sheet)
{
    const std::size_t viewsDepth = x.depth();
    int views = 0;
    std::string activePane;
    bool haveSelection = false;
    for (;;) {
        const Token t = x.next();
        if (t == Token::End)
            corrupt("текст обрывается внутри <sheetViews>");
        if (t == Token::EndTag && x.depth() < viewsDepth)
            return;
        if (t != Token::StartTag && t != Token::EmptyTag)
            continue;
        for (const char* key : {"topLeftCell", "activeCell", "sqref"})
            if (const auto* v = x.attribute(key))
                sheet.viewLastColumn = std::max(sheet.viewLastColumn, rightmostColumn(xmlText(*v, true)));
        const auto name = ns.local(x);
        if (name == "sheetView") {
            ++views;
            if (views == 1)
                if (const auto* v = x.attribute("tabSelected"))
                    sheet.tabSelected = isOn(*v);
        } else if (views == 1 && name == "pane") {
            if (const auto* v = x.attribute("activePane"))
                activePane = xmlText(*v, true);
            else
                activePane = "bottomRight";
        } else if (views == 1 && name == "selection") {
            const auto* pane = x.attribute("pane");
            const std::string paneName = pane ? xmlText(*pane, true) : std::string();
            const bool matches =
                activePane.empty() ? paneName.empty() || paneName == "topLeft" : paneName == activePane;
            if (const auto* cell = x.attribute("activeCell"); cell && (matches || !haveSelection)) {
                sheet.activeCell = xmlText(*cell, true);
                haveSelection = matches;
            }
        }
    }
}

struct CellParse {
    std::string value;
    std::string inlineText;
    bool hasValue = false;
    bool hasInline = false;
    bool formula = false;
};

void placeCellOutOfOrder(Row& row, const Cell& cell);

// Cells nearly always come in ascending columns into a row with room for them.
inline void placeCell(Row& row, const Cell& cell)
{
    if ((row.cells.empty() || row.cells.back().column < cell.column) && row.cells.size() < row.cells.capacity())
        [[likely]]
        row.cells.push_back(cell);
    else
        placeCellOutOfOrder(row, cell);
}

void placeCellOutOfOrder(Row& row, const Cell& cell)
{
    if (!row.cells.empty() && row.cells.back().column >= cell.column) {
        // Out of order or repeated: keep the row sorted, the later cell wins.
        auto it = std::lower_bound(row.cells.begin(), row.cells.end(), cell.column,
                                   [](const Cell& c, int col) { return c.column < col; });
        if (it != row.cells.end() && it->column == cell.column)
            *it = cell;
        else
            row.cells.insert(it, cell);
        return;
    }
    row.cells.push_back(cell);
}

void finishCell(Row& row, Cell cell, std::string_view type, CellParse& p, StringTable& strings, std::size_t sharedCount)
{
    if (p.formula)
        cell.flags |= Cell::kFormula;
    if (type.empty() || type == "n") {
        if (p.hasValue && !trimSpaces(p.value).empty()) {
            double number;
            if (!parseNumber(p.value, number))
                corrupt("ячейка " + cellReference(static_cast<int>(row.number), cell.column) + ": \"" + p.value +
                        "\" не число");
            cell.kind = CellKind::Number;
            cell.value.number = number;
        }
    } else if (type == "s") {
        if (p.hasValue) {
            std::uint64_t index = 0;
            if (!parseUnsigned(p.value, index) || index >= sharedCount)
                corrupt("ячейка " + cellReference(static_cast<int>(row.number), cell.column) +
                        ": нет общей строки с номером \"" + p.value + "\"");
            cell.kind = CellKind::String;
            cell.value.text = static_cast<std::uint32_t>(index);
        }
    } else if (type == "inlineStr") {
        if (p.hasInline || p.hasValue) {
            cell.kind = CellKind::String;
            cell.value.text = static_cast<std::uint32_t>(strings.size());
            strings.push_back(p.hasInline ? std::string_view(p.inlineText) : std::string_view(p.value));
        }
    } else if (type == "str") {
        if (p.hasValue) {
            decodeCellTextEscapes(p.value);
            cell.kind = CellKind::String;
            cell.value.text = static_cast<std::uint32_t>(strings.size());
            strings.push_back(p.value);
        }
    } else if (type == "b") {
        if (p.hasValue) {
            const auto v = trimSpaces(p.value);
            cell.kind = CellKind::Boolean;
            cell.value.number = (v == "1" || v == "true") ? 1.0 : 0.0;
        }
    } else if (type == "e") {
        if (p.hasValue) {
            cell.kind = CellKind::Error;
            cell.value.text = static_cast<std::uint32_t>(strings.size());
            strings.emplace_back(trimSpaces(p.value));
        }
    } else if (type == "d") {
        if (p.hasValue) {
            double serial;
            if (!parseIsoDate(trimSpaces(p.value), serial))
                corrupt("ячейка " + cellReference(static_cast<int>(row.number), cell.column) + ": \"" + p.value +
                        "\" не дата");
            cell.kind = CellKind::Number;
            cell.value.number = serial;
        }
    } else {
        corrupt("ячейка " + cellReference(static_cast<int>(row.number), cell.column) + ": неизвестный тип \"" +
                std::string(type) + "\"");
    }
    placeCell(row, cell);
}

// A cell in the plainest form, the one nearly every cell of a large sheet has, read straight from the scanner's
// buffer: <c> with at most an r, an s and a t attribute, each once, in double quotes after one blank, and then
// "/>", "></c>" or "><v>...</v></c>", in the default namespace. The reference is in capitals and on this row, the
// format a number of plain digits, the type "n" (or none) with a number, "s" with the number of a shared string,
// or "b" with 0 or 1. Values go through the same conversions as on the general path. Anything else (other
// attributes, types or spacing, entities, formulas, inline strings, comments, a value that does not convert, a cell
// too near the end of the window) is left to the general path, which also says what is wrong with it.
// Returns the bytes the cell takes, or 0.
constexpr std::ptrdiff_t kQuickCellRoom = 128; // more than the longest cell read here, white space before it apart
constexpr std::ptrdiff_t kQuickValue = 24;     // the longest value read here

// Plain digits (at most `most`) standing for a number up to `limit`, from `p` on; advances `p`. False otherwise.
[[gnu::always_inline]] inline bool plainDigits(const char*& p, int most, std::uint64_t limit, std::uint64_t& value)
{
    std::uint64_t v = 0;
    int n = 0;
    for (; n < most && *p >= '0' && *p <= '9'; ++n, ++p)
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
    value = v;
    return n > 0 && v <= limit;
}

// A row's number as the references of its cells end: its digits and the closing quote, eight bytes at most, so
// that a reference's row is checked in one comparison.
struct RowSuffix {
    std::uint64_t bytes = 0, mask = 0;
    std::size_t length = 0;

    explicit RowSuffix(std::uint32_t number)
    {
        char text[8] = {};
        char* end = std::to_chars(text, text + 7, number).ptr;
        *end++ = '"';
        length = static_cast<std::size_t>(end - text);
        unsigned char ones[8] = {};
        std::memset(ones, 0xFF, length);
        std::memcpy(&bytes, text, 8);
        std::memcpy(&mask, ones, 8);
    }
    // Whether the eight bytes at `p` start with it.
    bool ends(const char* p) const
    {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        return (word & mask) == bytes;
    }
};

// Words of bytes read at once below are in the machine's order, least significant byte first.
static_assert(std::endian::native == std::endian::little);

// The four bytes at `p` as one number, and (wordOf) four characters as the same number.
inline std::uint32_t fourBytes(const char* p)
{
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}
constexpr std::uint32_t wordOf(const char (&text)[5])
{
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | static_cast<unsigned char>(text[i]);
    return word;
}

[[gnu::always_inline]] inline std::size_t quickCell(const char* const begin, const char* const end,
                                                    const RowSuffix& row, std::size_t sharedCount, Cell& cell,
                                                    int& column)
{
    if (end - begin < kQuickCellRoom)
        return 0;
    const char* p = begin;
    if (*p != '<')
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r'))
            ++p;
    // Enough bytes ahead for every read below, which stop at a fixed number of characters.
    if (end - p < kQuickCellRoom || p[0] != '<' || p[1] != 'c')
        return 0;
    p += 2;
    char type = 'n';
    unsigned seen = 0;
    constexpr std::uint32_t kR = wordOf(" r=\""), kS = wordOf(" s=\""), kT = wordOf(" t=\"");
    for (;;) {
        const std::uint32_t word = fourBytes(p);
        const unsigned bit = word == kR ? 1u : word == kS ? 2u : word == kT ? 4u : 0u;
        if (bit == 0)
            break; // the attributes end here, or one that is not read here follows (and nothing below matches)
        const char name = p[1];
        if ((seen & bit) != 0)
            return 0;
        seen |= bit;
        p += 4;
        if (name == 'r') {
            int letters = 0, c = 0;
            for (; letters < 3 && *p >= 'A' && *p <= 'Z'; ++letters, ++p)
                c = c * 26 + (*p - 'A' + 1);
            if (letters == 0 || c > kMaxColumns || !row.ends(p))
                return 0;
            p += row.length; // the closing quote too
            column = c;
            continue;
        }
        if (name == 's') {
            std::uint64_t style = 0;
            if (!plainDigits(p, 10, 0xFFFFFFFFu, style))
                return 0;
            cell.style = static_cast<std::uint32_t>(style);
        } else {
            type = *p++;
            if (type != 'n' && type != 's' && type != 'b')
                return 0;
        }
        if (*p++ != '"')
            return 0;
    }
    if (p[0] == '/' && p[1] == '>')
        return static_cast<std::size_t>(p + 2 - begin);
    const std::uint32_t after = fourBytes(p);
    if (after == wordOf("></c") && p[4] == '>')
        return static_cast<std::size_t>(p + 5 - begin);
    if (after != wordOf("><v>"))
        return 0;
    p += 4;
    const char* const value = p;
    if (type == 's') {
        std::uint64_t index = 0;
        if (sharedCount == 0 || !plainDigits(p, 10, sharedCount - 1, index))
            return 0;
        cell.kind = CellKind::String;
        cell.value.text = static_cast<std::uint32_t>(index);
    } else if (type == 'b') {
        if (*p != '0' && *p != '1')
            return 0;
        cell.kind = CellKind::Boolean;
        cell.value.number = *p++ == '1' ? 1.0 : 0.0;
    } else {
        // A plain number at once; another text as the general path converts it (an empty one is no value there).
        const char* const limit = value + kQuickValue;
        if (const char* after = parsePlainNumberAhead(p, limit, cell.value.number); after && *after == '<') {
            p = after;
        } else {
            while (p < limit && *p != '<')
                ++p;
            if (*p != '<' ||
                !parseNumber(std::string_view(value, static_cast<std::size_t>(p - value)), cell.value.number))
                return 0;
        }
        cell.kind = CellKind::Number;
    }
    if (fourBytes(p) != wordOf("</v>") || fourBytes(p + 4) != wordOf("</c>"))
        return 0;
    return static_cast<std::size_t>(p + 8 - begin);
}

// As many plain cells as follow one another from `begin` on, placed into `cells` in order (see quickCell); returns
// the bytes they take. A cell right of the last column or beyond the budget is left to the general path, which
// refuses it.
std::size_t quickCells(const char* const begin, const char* const end, const RowSuffix& row, std::size_t sharedCount,
                       Row& cells, int& previousColumn, std::size_t& budget)
{
    // Gathered here and added to the row a batch at a time; a cell that is not right of the row's last one is
    // left to the general path too, which keeps the row sorted.
    constexpr int kBatch = 64;
    Cell batch[kBatch];
    int gathered = 0;
    int last = cells.cells.empty() ? 0 : cells.cells.back().column;
    const char* p = begin;
    for (;;) {
        Cell& cell = batch[gathered];
        cell = Cell();
        int column = previousColumn + 1;
        const std::size_t used = quickCell(p, end, row, sharedCount, cell, column);
        if (used == 0 || column > kMaxColumns || column <= last || budget == 0)
            break;
        p += used;
        --budget;
        previousColumn = last = column;
        cell.column = static_cast<std::uint16_t>(column);
        if (++gathered == kBatch) {
            cells.cells.insert(cells.cells.end(), batch, batch + gathered);
            gathered = 0;
        }
    }
    cells.cells.insert(cells.cells.end(), batch, batch + gathered);
    return static_cast<std::size_t>(p - begin);
}

// Bytes looked at ahead for plain cells: many cells, few refills.
constexpr std::size_t kFastWindow = 16 * 1024;

void readSheetData(XmlScanner& x, const MainNames& ns, Sheet& sheet, StringTable& strings, std::size_t sharedCount,
                   std::size_t& budget)
{
    const std::size_t dataDepth = x.depth(); // sheetData open
    const bool fastLane = ns.qualified("c") == "c";
    std::uint32_t previousRow = 0;
    Row* row = nullptr;
    bool sorted = true;
    CellParse p;
    for (;;) {
        Token t = x.next();
        if (t == Token::End)
            corrupt("текст обрывается внутри <sheetData>");
        if (t == Token::EndTag) {
            if (x.depth() < dataDepth)
                break;
            continue;
        }
        if (t != Token::StartTag && t != Token::EmptyTag)
            continue;
        const std::size_t rowLevel = t == Token::StartTag ? x.depth() : x.depth() + 1;
        if (rowLevel != dataDepth + 1 || ns.local(x) != "row")
            continue;
        std::uint32_t number = previousRow + 1;
        Row fresh(sheet.cellMemory());
        for (const auto& a : x.attributes()) {
            if (a.name == "r") {
                std::uint64_t r = 0;
                if (!parseUnsigned(a.value, r) || r < 1 || r > kMaxRows)
                    corrupt("строка с номером \"" + std::string(a.value) + "\"");
                number = static_cast<std::uint32_t>(r);
            } else if (a.name == "hidden") {
                fresh.hidden = isOn(a.value);
            }
        }
        if (number > kMaxRows)
            corrupt("строк больше, чем может быть на листе");
        if (number <= previousRow)
            sorted = false;
        previousRow = number;
        fresh.number = number;
        fresh.inPart = true;
        fresh.partHidden = fresh.hidden;
        // Rows of a sheet tend to have as many cells as the row before: one allocation instead of several. Room is
        // left for one more, the cell a write into the row adds (an error beside it): the row's cells live in memory
        // that is never given back while the sheet is held, so a row that grew would keep its old cells' room too.
        if (row)
            fresh.cells.reserve(row->cells.size() + 1);
        sheet.rows.push_back(std::move(fresh));
        row = &sheet.rows.back();
        if (t == Token::EmptyTag)
            continue;

        // The row's cells.
        const std::size_t rowDepth = x.depth();
        int previousColumn = 0;
        std::string typeCopy;
        auto cellAttribute = [&](std::string_view name, std::string_view value, Cell& cell, int& column,
                                 std::string& type) {
            if (name == "r") {
                int r = 0, c = 0;
                if (!parseCellReference(value, r, c) || r != static_cast<int>(number))
                    corrupt("ячейка \"" + std::string(value) + "\" в строке " + std::to_string(number));
                column = c;
            } else if (name == "s") {
                std::uint64_t s = 0;
                if (!parseUnsigned(value, s) || s > 0xFFFFFFFFu)
                    corrupt("формат ячейки \"" + std::string(value) + "\"");
                cell.style = static_cast<std::uint32_t>(s);
            } else if (name == "t") {
                type.assign(value.data(), value.size());
            }
        };
        auto beginCell = [&](Cell& cell, int column) {
            if (column > kMaxColumns)
                corrupt("ячейка правее последнего столбца листа");
            previousColumn = column;
            cell.column = static_cast<std::uint16_t>(column);
            if (budget == 0)
                throw XmlLimitError("в книге больше ячеек, чем программа принимает");
            --budget;
        };
        const RowSuffix rowSuffix(number);
        for (;;) {
            if (fastLane) {
                // As many plain cells as the buffer holds, straight from it.
                const std::string_view window = x.lookahead(kFastWindow);
                const std::size_t at = quickCells(window.data(), window.data() + window.size(), rowSuffix, sharedCount,
                                                  *row, previousColumn, budget);
                x.skip(at);
                if (at > 0)
                    continue; // the row may go on past the window
            }
            t = x.next();
            if (t == Token::End)
                corrupt("текст обрывается внутри <row>");
            if (t == Token::EndTag) {
                if (x.depth() < rowDepth)
                    break;
                continue;
            }
            if (t != Token::StartTag && t != Token::EmptyTag)
                continue;
            const std::size_t cellLevel = t == Token::StartTag ? x.depth() : x.depth() + 1;
            if (cellLevel != rowDepth + 1 || ns.local(x) != "c")
                continue;
            Cell cell;
            int column = previousColumn + 1;
            typeCopy.clear();
            for (const auto& a : x.attributes())
                cellAttribute(a.name, a.value, cell, column, typeCopy);
            beginCell(cell, column);
            p.value.clear();
            p.inlineText.clear();
            p.hasValue = p.hasInline = p.formula = false;
            if (t == Token::StartTag) {
                const std::size_t cellDepth = x.depth();
                int inValue = 0;
                for (;;) {
                    t = x.next();
                    if (t == Token::End)
                        corrupt("текст обрывается внутри <c>");
                    if (t == Token::EndTag) {
                        if (x.depth() < cellDepth)
                            break;
                        if (inValue && x.depth() == cellDepth)
                            inValue = 0;
                        continue;
                    }
                    if (t == Token::Text) {
                        if (inValue)
                            appendXmlText(p.value, x.text());
                        continue;
                    }
                    if (t == Token::CData) {
                        if (inValue)
                            p.value += x.text();
                        continue;
                    }
                    if (t != Token::StartTag && t != Token::EmptyTag)
                        continue;
                    const auto name = ns.local(x);
                    const bool direct = t == Token::StartTag ? x.depth() == cellDepth + 1 : x.depth() == cellDepth;
                    if (!direct)
                        continue;
                    if (name == "v") {
                        p.hasValue = true;
                        if (t == Token::StartTag)
                            inValue = 1;
                    } else if (name == "f") {
                        p.formula = true;
                    } else if (name == "is") {
                        p.hasInline = true;
                        if (t == Token::StartTag)
                            readStringItem(x, ns, p.inlineText);
                    }
                }
            }
            sheet.formulas = sheet.formulas || p.formula;
            finishCell(*row, cell, typeCopy, p, strings, sharedCount);
        }
    }
    if (!sorted) {
        sheet.rowsOutOfOrder = true;
        std::stable_sort(sheet.rows.begin(), sheet.rows.end(),
                         [](const Row& a, const Row& b) { return a.number < b.number; });
        std::pmr::vector<Row> merged(sheet.rows.get_allocator());
        for (auto& r : sheet.rows) {
            if (!merged.empty() && merged.back().number == r.number) {
                for (const Cell& c : r.cells) {
                    auto& cells = merged.back().cells;
                    auto it = std::lower_bound(cells.begin(), cells.end(), c.column,
                                               [](const Cell& a, int col) { return a.column < col; });
                    if (it != cells.end() && it->column == c.column)
                        *it = c;
                    else
                        cells.insert(it, c);
                }
                merged.back().hidden = merged.back().partHidden = r.hidden;
            } else {
                merged.push_back(std::move(r));
            }
        }
        sheet.rows = std::move(merged);
    }
}

} // namespace

MainNames::MainNames(const XmlScanner& root, std::string_view rootName)
{
    bool found = false;
    for (const auto& a : root.attributes()) {
        if (a.name != "xmlns" && a.name.substr(0, 6) != "xmlns:")
            continue;
        const std::string uri = xmlText(a.value, true);
        if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
            uri == "http://purl.oclc.org/ooxml/spreadsheetml/main") {
            m_prefix = a.name == "xmlns" ? std::string() : std::string(a.name.substr(6));
            found = true;
            break;
        }
    }
    if (!found || local(root) != rootName)
        throw XmlError("это не часть SpreadsheetML с корневым элементом <" + std::string(rootName) + ">");
}

std::string_view MainNames::local(const XmlScanner& x) const
{
    const std::string_view name = x.name();
    const auto colon = name.find(':');
    if (m_prefix.empty())
        return colon == std::string_view::npos ? name : std::string_view();
    if (colon != m_prefix.size() || name.compare(0, colon, m_prefix) != 0)
        return {};
    return name.substr(colon + 1);
}

std::string MainNames::qualified(std::string_view localName) const
{
    return m_prefix.empty() ? std::string(localName) : m_prefix + ":" + std::string(localName);
}

namespace {

// The root element's start tag (after the XML declaration and comments).
XmlScanner::Token nextElement(XmlScanner& x)
{
    for (;;) {
        const Token t = x.next();
        if (t == Token::StartTag || t == Token::EmptyTag || t == Token::End)
            return t;
    }
}

} // namespace

std::size_t readSharedStrings(ByteSource& source, StringTable& strings, std::size_t chunkSize)
{
    XmlScanner x(source, chunkSize);
    if (nextElement(x) != Token::StartTag) {
        if (x.name().empty())
            corrupt("часть общих строк пуста");
        MainNames check(x, "sst");
        return 0;
    }
    const MainNames ns(x, "sst");
    std::size_t count = 0;
    std::string text; // one buffer for every item: the table keeps its own copy
    for (;;) {
        const Token t = x.next();
        if (t == Token::End)
            break;
        if (x.depth() == 2 && t == Token::StartTag && ns.local(x) == "si") {
            text.clear();
            readStringItem(x, ns, text);
            strings.push_back(text);
            ++count;
        } else if (x.depth() == 1 && t == Token::EmptyTag && ns.local(x) == "si") {
            strings.emplace_back();
            ++count;
        }
    }
    return count;
}

bool isMovableSheetExtension(std::string_view uri)
{
    static constexpr std::string_view kMovable[] = {
        "{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}", // x14:dataValidations
        "{78C0D931-6437-407d-A8EE-F0AAD7539E65}", // x14:conditionalFormattings
        "{05C60535-1F16-4fd2-B633-F4F36F0B64E0}", // x14:sparklineGroups
    };
    return std::any_of(std::begin(kMovable), std::end(kMovable),
                       [&](std::string_view known) { return platform::text::equalsIgnoreCase(known, uri); });
}

namespace {

// The sheet's extension list: an extension whose cell positions a column insert moves may hold formulas that refer
// to any sheet; any other one that holds something is what an insert cannot move, named by its first element.
void readExtensions(XmlScanner& x, Sheet& sheet)
{
    const std::size_t listDepth = x.depth();
    std::string uri;
    bool named = false;
    for (;;) {
        const Token t = x.next();
        if (t == Token::End)
            corrupt("текст обрывается внутри <extLst>");
        if (t == Token::EndTag && x.depth() < listDepth)
            return;
        if (t != Token::StartTag && t != Token::EmptyTag)
            continue;
        const std::size_t level = t == Token::StartTag ? x.depth() : x.depth() + 1;
        if (level == listDepth + 1 && x.localName() == "ext") {
            const auto* value = x.attribute("uri");
            uri = value ? xmlText(*value, true) : std::string();
            named = false;
        } else if (level == listDepth + 2 && !named) {
            named = true;
            if (isMovableSheetExtension(uri))
                sheet.formulas = true;
            else
                sheet.unmovable.push_back("расширение листа " + std::string(x.name()) + " " + uri);
        }
    }
}

} // namespace

void readWorksheet(ByteSource& source, Sheet& sheet, StringTable& strings, std::size_t sharedCount,
                   std::size_t& cellBudget, std::size_t chunkSize)
{
    XmlScanner x(source, chunkSize);
    const Token root = nextElement(x);
    if (root == Token::End)
        corrupt("часть листа пуста");
    const MainNames ns(x, "worksheet");
    if (root == Token::EmptyTag)
        return;
    for (;;) {
        const Token t = x.next();
        if (t == Token::End)
            break;
        if (t != Token::StartTag && t != Token::EmptyTag)
            continue;
        const std::size_t level = t == Token::StartTag ? x.depth() : x.depth() + 1;
        if (level != 2)
            continue;
        const auto name = ns.local(x);
        if (name == "sheetData") {
            if (t == Token::StartTag)
                readSheetData(x, ns, sheet, strings, sharedCount, cellBudget);
        } else if (name == "cols") {
            if (t == Token::StartTag)
                readColumns(x, ns, sheet);
            sheet.partColumns = sheet.columns;
        } else if (name == "sheetViews") {
            if (t == Token::StartTag)
                readViews(x, ns, sheet);
            sheet.partTabSelected = sheet.tabSelected;
            sheet.partActiveCell = sheet.activeCell;
        } else if (name == "oleObjects" || name == "controls" || name == "customSheetViews" || name == "scenarios" ||
                   name == "dataConsolidate" || name == "smartTags" || name == "cellWatches" ||
                   name == "webPublishItems" || x.localName() == "AlternateContent") {
            sheet.unmovable.emplace_back(x.localName());
        } else if (name == "extLst") {
            if (t == Token::StartTag)
                readExtensions(x, sheet);
        } else if (name == "drawing" || name == "legacyDrawing" || name == "tableParts") {
            // Notes, drawings and tables are parts of their own, which move with the sheet's cells.
        } else if (name == "mergeCells" || name == "autoFilter" || name == "sortState" || name == "protectedRanges" ||
                   name == "ignoredErrors") {
            sheet.ownRanges = true;
        } else if (name != "sheetPr" && name != "dimension" && name != "sheetFormatPr" && name != "sheetCalcPr" &&
                   name != "sheetProtection" && name != "printOptions" && name != "pageMargins" &&
                   name != "pageSetup" && name != "headerFooter" && name != "rowBreaks" && name != "colBreaks" &&
                   name != "phoneticPr" && name != "picture" && name != "legacyDrawingHF") {
            // Conditional formats, data validations, hyperlinks and whatever else may hold a formula.
            sheet.formulas = true;
        }
    }
}

void decodeCellTextEscapes(std::string& text)
{
    auto at = text.find("_x");
    if (at == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    while (at != std::string::npos) {
        if (at + 7 <= text.size() && text[at + 6] == '_') {
            char32_t cp = 0;
            bool ok = true;
            for (std::size_t k = at + 2; k < at + 6; ++k) {
                const char c = text[k];
                int v;
                if (c >= '0' && c <= '9')
                    v = c - '0';
                else if (c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                else {
                    ok = false;
                    break;
                }
                cp = cp * 16 + static_cast<char32_t>(v);
            }
            if (ok) {
                out.append(text, from, at - from);
                platform::text::appendUtf8(out, cp);
                from = at + 7;
                at = text.find("_x", from);
                continue;
            }
        }
        at = text.find("_x", at + 1);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

void appendCellTextEscaped(std::string& out, std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    auto escape = [&](unsigned v) {
        out += "_x";
        out.push_back(hex[(v >> 12) & 15]);
        out.push_back(hex[(v >> 8) & 15]);
        out.push_back(hex[(v >> 4) & 15]);
        out.push_back(hex[v & 15]);
        out.push_back('_');
    };
    // Bytes that may need escaping: control characters but TAB and LF, DEL, and the '_' that may begin what
    // reads as an escape. Every other byte is copied as it stands, a run of them at a time.
    static constexpr auto kMayNeedEscape = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 0x20; ++c)
            table[c] = c != '\t' && c != '\n';
        table[0x7F] = true;
        table['_'] = true;
        return table;
    }();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t runStart = i;
        while (i < text.size() && !kMayNeedEscape[static_cast<unsigned char>(text[i])])
            ++i;
        out.append(text.data() + runStart, i - runStart);
        if (i == text.size())
            return;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            escape(c);
        } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
                   std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                               text.begin() + static_cast<std::ptrdiff_t>(i) + 6,
                               [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; })) {
            escape('_');
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

bool parseIsoDate(std::string_view text, double& serial)
{
    platform::text::DateTimeParts parts;
    int fields[6] = {0, 0, 0, 0, 0, 0};
    double fraction = 0;
    std::size_t i = 0;
    auto number = [&](int digits, int& out) {
        if (i + static_cast<std::size_t>(digits) > text.size())
            return false;
        int v = 0;
        for (int k = 0; k < digits; ++k) {
            const char c = text[i++];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return true;
    };
    if (!number(4, fields[0]) || i >= text.size() || text[i++] != '-' || !number(2, fields[1]) || i >= text.size() ||
        text[i++] != '-' || !number(2, fields[2]))
        return false;
    if (i < text.size() && text[i] == 'T') {
        ++i;
        if (!number(2, fields[3]) || i >= text.size() || text[i++] != ':' || !number(2, fields[4]))
            return false;
        if (i < text.size() && text[i] == ':') {
            ++i;
            if (!number(2, fields[5]))
                return false;
            if (i < text.size() && text[i] == '.') {
                double scale = 0.1;
                ++i;
                while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                    fraction += (text[i++] - '0') * scale;
                    scale /= 10;
                }
            }
        }
    }
    if (i < text.size() && text[i] == 'Z')
        ++i;
    if (i != text.size() || fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31 || fields[3] > 23 ||
        fields[4] > 59 || fields[5] > 59)
        return false;
    parts.year = fields[0], parts.month = fields[1], parts.day = fields[2];
    parts.hour = fields[3], parts.minute = fields[4], parts.second = fields[5];
    serial = platform::text::toSerial(parts) + fraction / 86400.0;
    return true;
}

} // namespace platform::excel
