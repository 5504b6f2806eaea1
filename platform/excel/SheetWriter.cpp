#include "platform/excel/SheetWriter.h"

#include "platform/excel/AutomationError.h"
#include "platform/excel/ReferenceShift.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>

namespace platform::excel {

void PartOutput::flush()
{
    if (!m_file) {
        m_buffer.clear();
        return;
    }
    if (!m_deflater) {
        put(m_buffer);
        m_buffer.clear();
        return;
    }
    std::size_t done = 0;
    for (; m_buffer.size() - done >= PartDeflater::kPiece; done += PartDeflater::kPiece)
        if (!m_deflater->deflate(m_buffer.data() + done, PartDeflater::kPiece, false, m_compressed))
            throw AutomationError(hresult::Fail, "не удалось сжать часть книги.");
    m_buffer.erase(0, done);
    put(m_compressed);
    m_compressed.clear();
}

void PartOutput::finish()
{
    flush();
    if (!m_deflater || !m_file)
        return;
    if (!m_deflater->deflate(m_buffer.data(), m_buffer.size(), true, m_compressed))
        throw AutomationError(hresult::Fail, "не удалось сжать часть книги.");
    m_buffer.clear();
    put(m_compressed);
    m_compressed.clear();
}

void PartOutput::put(std::string_view bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size() &&
                         std::fflush(m_file) == 0 && !std::ferror(m_file);
    m_written += bytes.size();
    if (!written) {
        const int error = errno;
        throw AutomationError(hresult::Fail, "не удалось записать временный файл в папке <" + m_place + "> (" +
                                                 std::strerror(error) + ").");
    }
}

namespace {

using Token = XmlScanner::Token;

std::size_t levelOf(const XmlScanner& x, Token t)
{
    return t == Token::StartTag ? x.depth() : x.depth() + 1;
}

// The next token inside the element opened at `depth`; false (standing on its end tag) when the element ends.
bool nextInside(XmlScanner& x, std::size_t depth, Token& n)
{
    n = x.next();
    if (n == Token::End)
        throw XmlError("текст обрывается внутри элемента");
    return !(n == Token::EndTag && x.depth() < depth);
}

// Passes over the current element (the scanner stands on its start tag) and everything in it, copying it into
// `out` when one is given.
void passSubtree(XmlScanner& x, Token t, PartOutput* out)
{
    if (out)
        out->write(x.raw());
    if (t != Token::StartTag)
        return;
    const std::size_t depth = x.depth();
    Token n;
    bool inside = true;
    while (inside) {
        inside = nextInside(x, depth, n);
        if (out)
            out->write(x.raw());
    }
}

void copySubtree(XmlScanner& x, Token t, PartOutput& out)
{
    passSubtree(x, t, &out);
}
void skipSubtree(XmlScanner& x, Token t)
{
    passSubtree(x, t, nullptr);
}

// Attributes of a tag written anew: a value for each (nullptr drops the attribute), by name.
using TagOverrides = std::map<std::string, const std::string*, std::less<>>;

std::string startTag(const XmlScanner& x, const TagOverrides& overrides, bool selfClosing)
{
    std::string tag;
    tag.reserve(x.raw().size() + 16);
    appendStartTag(tag, x, overrides, selfClosing);
    return tag;
}

void appendNumber(std::string& out, double value)
{
    char buffer[40];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

std::string columnsElement(const Sheet& sheet, const MainNames& ns)
{
    if (sheet.columns.empty())
        return {};
    std::string out = "<" + ns.qualified("cols") + ">";
    for (const auto& span : sheet.columns) {
        out += "<" + ns.qualified("col") + " min=\"" + std::to_string(span.min) + "\" max=\"" +
               std::to_string(span.max) + "\"";
        for (const auto& [name, value] : span.attributes) {
            out += " " + name + "=\"";
            appendEscaped(out, value, true);
            out += "\"";
        }
        out += "/>";
    }
    out += "</" + ns.qualified("cols") + ">";
    return out;
}

std::string selectionElement(const Sheet& sheet, const MainNames& ns, const std::string& pane)
{
    std::string out = "<" + ns.qualified("selection");
    if (!pane.empty())
        out += " pane=\"" + pane + "\"";
    out += " activeCell=\"" + sheet.activeCell + "\" sqref=\"" + sheet.activeCell + "\"/>";
    return out;
}

// A view for a part that has none: the sheet's selected flag and active cell.
std::string newSheetViews(const Sheet& sheet, const MainNames& ns)
{
    std::string views = "<" + ns.qualified("sheetViews") + "><" + ns.qualified("sheetView") +
                        (sheet.tabSelected ? " tabSelected=\"1\"" : "") + " workbookViewId=\"0\">";
    if (!sheet.activeCell.empty())
        views += selectionElement(sheet, ns, "");
    views += "</" + ns.qualified("sheetView") + "></" + ns.qualified("sheetViews") + ">";
    return views;
}

class Rewriter {
public:
    Rewriter(XmlScanner& x, const MainNames& ns, const Sheet& sheet, const StringTable& strings,
             const std::vector<ColumnInsert>& inserts, PartOutput& out)
        : x(x), ns(ns), sheet(sheet), strings(strings), inserts(inserts), out(out), m_shifting(!inserts.empty()),
          m_hostShifted(affects(inserts, sheet.info.name)), m_plainNames(ns.qualified("c") == "c")
    {
    }

    void run();

private:
    void sheetViews(Token t);
    void sheetData(Token t);
    void rowsBefore(long long limit);
    void newRow(const Row& row);
    void changedRow(Token t, const Row& row, const std::map<int, CellChange>* changes);
    void modelCell(const Row& row, int column);

    // Moving references for inserted columns.
    enum class Moving { Nothing, References, Location, FilterColumn, FrozenColumns, Hint };
    Moving movingIn(std::string_view element, std::string_view attribute) const;
    std::string shiftedTag(Token t, TagOverrides overrides = {});
    bool writeMovedCell(Token t, std::string_view reference);
    void copyPlainCellContent();
    struct PlainCell;
    bool plainCellAhead(PlainCell& cell);
    void passPlainCell(const PlainCell& cell);
    void write(Token t);
    void pass(Token t);
    void formulaElement(Token t);
    void extensionList(Token t);
    // The text of the current element (its start tag written already) moved as a formula or a reference list.
    void movedText(bool referenceList);
    // A column of this sheet after the inserts, worked out once for each column.
    int finalColumn(int column)
    {
        if (!m_hostShifted)
            return column;
        if (column < 1 || column > kMaxColumns)
            return shiftedColumn(column, sheet.info.name, inserts);
        if (m_finalColumns.empty())
            m_finalColumns.assign(kMaxColumns + 1, 0);
        int& known = m_finalColumns[static_cast<std::size_t>(column)];
        if (known == 0)
            known = shiftedColumn(column, sheet.info.name, inserts);
        return known;
    }

    XmlScanner& x;
    const MainNames& ns;
    const Sheet& sheet;
    const StringTable& strings;
    const std::vector<ColumnInsert>& inserts;
    PartOutput& out;
    bool m_shifting;
    bool m_hostShifted;
    bool m_plainNames;     // the main namespace is the default one: cells are written "<c"
    int m_filterFirst = 0; // first column of the auto-filter, as the part has it
    std::size_t m_nextRow = 0;
    std::string m_tag, m_reference;  // a cell's tag written anew, and its moved reference
    std::vector<int> m_finalColumns; // by column: where it moves, 0 while not yet known
};

bool isFormulaElement(std::string_view name)
{
    return name == "f" || name == "formula" || name == "formula1" || name == "formula2";
}

// What an attribute of an element in the main namespace (`element` empty for any other) holds that moves.
Rewriter::Moving Rewriter::movingIn(std::string_view element, std::string_view attribute) const
{
    if (element.empty())
        return Moving::Nothing;
    if (attribute == "spans" && element == "row" && m_hostShifted)
        return Moving::Hint;
    if ((attribute == "r" && element == "c") || attribute == "ref" || attribute == "sqref" ||
        attribute == "activeCell" || attribute == "topLeftCell" || attribute == "r1" || attribute == "r2")
        return Moving::References;
    if (attribute == "location" && element == "hyperlink")
        return Moving::Location;
    if (attribute == "colId" && element == "filterColumn" && m_hostShifted && m_filterFirst > 0)
        return Moving::FilterColumn;
    if (attribute == "xSplit" && element == "pane" && m_hostShifted)
        return Moving::FrozenColumns;
    return Moving::Nothing;
}

std::string Rewriter::shiftedTag(Token t, TagOverrides overrides)
{
    std::map<std::string, std::string, std::less<>> moved;
    if (m_shifting) {
        const std::string_view name = ns.local(x);
        for (const auto& a : x.attributes()) {
            const std::string_view key = a.name;
            if (overrides.count(key))
                continue;
            const Moving moving = movingIn(name, key);
            if (moving == Moving::Nothing)
                continue;
            if (moving == Moving::Hint) {
                overrides.insert_or_assign(std::string(key), nullptr); // a hint only; dropped rather than kept wrong
                continue;
            }
            const std::string original = xmlText(a.value, true);
            std::string value;
            if (moving == Moving::References) {
                value = shiftReferenceList(original, sheet.info.name, inserts);
            } else if (moving == Moving::Location) {
                value = shiftFormula(original, sheet.info.name, inserts);
            } else if (moving == Moving::FrozenColumns) {
                // Frozen columns keep every column they held, those inserted among them too; a split pane's
                // position is a width, which stays.
                const auto* state = x.attribute("state");
                const std::string kind = state ? xmlText(*state, true) : std::string();
                const auto columns = platform::text::parseInt32(original);
                value = (kind == "frozen" || kind == "frozenSplit") && columns && *columns >= 1
                            ? std::to_string(finalColumn(*columns))
                            : original;
            } else {
                const int first = m_filterFirst + std::stoi(original);
                value = std::to_string(finalColumn(first) - finalColumn(m_filterFirst));
            }
            if (value != original) {
                const std::string& kept = moved.insert_or_assign(std::string(key), std::move(value)).first->second;
                overrides.insert_or_assign(std::string(key), &kept);
            }
        }
    }
    if (overrides.empty())
        return std::string(x.raw());
    return startTag(x, overrides, t == Token::EmptyTag);
}

// A cell's own reference in its plain form, capitals and then the row's digits, as nearly every cell has it: its
// column (0 for any other form) and where its row begins.
struct PlainReference {
    int column = 0;
    std::size_t letters = 0;
};

PlainReference plainReference(std::string_view reference)
{
    PlainReference plain;
    int column = 0;
    std::size_t& letters = plain.letters;
    for (; letters < 3 && letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z';
         ++letters)
        column = column * 26 + (reference[letters] - 'A' + 1);
    const std::string_view row = reference.substr(letters);
    if (letters == 0 || column > kMaxColumns || row.empty() || row.size() > 7 || row[0] == '0' ||
        !std::all_of(row.begin(), row.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    plain.column = column;
    return plain;
}

// The letters of a column ("A" .. "XFD").
std::string_view columnLettersInto(char (&buffer)[4], int column)
{
    std::size_t count = 0;
    for (; column > 0 && count < 3; column = (column - 1) / 26)
        buffer[count++] = static_cast<char>('A' + (column - 1) % 26);
    std::reverse(buffer, buffer + count);
    return std::string_view(buffer, count);
}

// A cell's own reference in its plain form, by far the most of what moves in a sheet, moved as shiftedTag moves it
// but without the general reference parser. False, writing nothing, for any other form.
bool Rewriter::writeMovedCell(Token t, std::string_view reference)
{
    const PlainReference plain = plainReference(reference);
    if (plain.column == 0)
        return false;
    const int moved = finalColumn(plain.column);
    if (moved == plain.column) {
        out.write(x.raw());
        return true;
    }
    char letters[4];
    m_reference = columnLettersInto(letters, moved);
    m_reference += reference.substr(plain.letters);
    const std::array<std::pair<std::string_view, const std::string*>, 1> overrides{{{"r", &m_reference}}};
    m_tag.clear();
    appendStartTag(m_tag, x, overrides, t == Token::EmptyTag);
    out.write(m_tag);
    return true;
}

// Bytes a cell's content takes at the start of `ahead` in the plain forms nearly every cell has, <v>..</v> or
// <is><t>..</t></is> with the text in one piece, followed by the cell's end tag ("</c>", not counted); npos for any
// other content (a formula, rich text, a comment, a text longer than what is ahead). Nothing in them moves.
std::size_t plainContentSize(std::string_view ahead)
{
    static constexpr std::string_view kForms[][2] = {
        {"<v>", "</v></c>"}, {"<is><t>", "</t></is></c>"}, {"<is><t xml:space=\"preserve\">", "</t></is></c>"}};
    constexpr std::size_t kCellEnd = 4;
    for (const auto& [open, close] : kForms) {
        if (!ahead.starts_with(open))
            continue;
        const std::size_t textEnd = ahead.find('<', open.size());
        if (textEnd == std::string_view::npos || ahead.substr(textEnd, close.size()) != close)
            return std::string_view::npos;
        return textEnd + close.size() - kCellEnd;
    }
    return std::string_view::npos;
}

// Bytes looked at ahead for plain cells and their contents.
constexpr std::size_t kPlainWindow = 4096;

// After a cell's start tag: a plain content (see plainContentSize) copied straight from the scanner's buffer, as
// the tokens would copy it; the scanner then stands before the cell's end tag. Any other content is left to the
// tokens.
void Rewriter::copyPlainCellContent()
{
    const std::string_view ahead = x.lookahead(kPlainWindow);
    const std::size_t content = plainContentSize(ahead);
    if (content == std::string_view::npos)
        return;
    out.write(ahead.substr(0, content));
    x.skip(content);
}

// A whole cell in the plainest form, as nearly every cell of a large sheet stands: "<c", attributes each after one
// blank in double quotes with nothing to replace in their values and nothing but the reference r moving, then
// "/>", or ">", a plain content and "</c>".
struct Rewriter::PlainCell {
    std::string_view bytes;                           // the whole cell
    std::string_view reference;                       // the value of r
    int column = 0;                                   // of the reference
    std::size_t rowDigits = 0;                        // where the reference's row begins
    std::size_t referenceStart = 0, referenceEnd = 0; // ` r="..."` within the start tag
    std::size_t tagClose = 0;                         // where the start tag's ">" or "/>" stands
};

// Whether such a cell stands at the scanner's position.
bool Rewriter::plainCellAhead(PlainCell& cell)
{
    if (!m_plainNames)
        return false;
    const std::string_view ahead = x.lookahead(kPlainWindow);
    if (ahead.size() < 3 || ahead[0] != '<' || ahead[1] != 'c' || ahead[2] != ' ')
        return false;
    // The characters of an attribute's name here, and those that end a plain value (its quote) or make it not plain
    // (an entity, markup, a line end).
    enum : unsigned char { kOther, kName, kValueEnd };
    static constexpr auto kClass = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0; c < 256; ++c)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_')
                table[c] = kName;
        for (const unsigned char c : {'"', '<', '&', '\t', '\n', '\r'})
            table[c] = kValueEnd;
        return table;
    }();
    auto classOf = [&](std::size_t at) { return kClass[static_cast<unsigned char>(ahead[at])]; };
    const std::size_t size = ahead.size();
    std::size_t i = 2;
    bool hasReference = false;
    while (i < size && ahead[i] == ' ') {
        const std::size_t start = i++;
        std::size_t equals = i;
        while (equals < size && classOf(equals) == kName)
            ++equals;
        if (equals == i || equals + 1 >= size || ahead[equals] != '=' || ahead[equals + 1] != '"')
            return false;
        std::size_t quote = equals + 2;
        while (quote < size && classOf(quote) != kValueEnd)
            ++quote;
        if (quote == size || ahead[quote] != '"')
            return false;
        const std::string_view name(ahead.data() + i, equals - i);
        const std::string_view value(ahead.data() + equals + 2, quote - equals - 2);
        if (name.size() == 1 && name[0] == 'r') {
            if (hasReference)
                return false;
            const PlainReference plain = plainReference(value);
            if (plain.column == 0)
                return false;
            hasReference = true;
            cell.column = plain.column;
            cell.rowDigits = plain.letters;
            cell.reference = value;
            cell.referenceStart = start;
            cell.referenceEnd = quote + 1;
        } else if (name.size() > 1 && movingIn("c", name) != Moving::Nothing) {
            return false;
        }
        i = quote + 1;
    }
    if (!hasReference || i + 1 >= size)
        return false;
    cell.tagClose = i;
    std::size_t cellSize = 0;
    if (ahead[i] == '/' && ahead[i + 1] == '>') {
        cellSize = i + 2;
    } else if (ahead[i] == '>') {
        const std::size_t content = plainContentSize(ahead.substr(i + 1));
        if (content == std::string_view::npos)
            return false;
        cellSize = i + 1 + content + 4; // "</c>"
    } else {
        return false;
    }
    cell.bytes = ahead.substr(0, cellSize);
    return true;
}

// Writes the cell found by plainCellAhead as the tokens would write it (its start tag as writeMovedCell writes it,
// the rest as it stands) and passes over it.
void Rewriter::passPlainCell(const PlainCell& cell)
{
    const int moved = finalColumn(cell.column);
    if (moved == cell.column) {
        out.write(cell.bytes);
    } else {
        // The tag's other attributes as they stand, then the reference moved, then the rest as it stands.
        char letters[4];
        const std::string_view column = columnLettersInto(letters, moved);
        const std::string_view row = cell.reference.substr(cell.rowDigits);
        char reference[24];
        std::size_t size = 0;
        for (const std::string_view piece : {std::string_view(" r=\""), column, row, std::string_view("\"")}) {
            std::memcpy(reference + size, piece.data(), piece.size());
            size += piece.size();
        }
        out.write(cell.bytes.substr(0, cell.referenceStart));
        out.write(cell.bytes.substr(cell.referenceEnd, cell.tagClose - cell.referenceEnd));
        out.write(std::string_view(reference, size));
        out.write(cell.bytes.substr(cell.tagClose));
    }
    x.skip(cell.bytes.size());
}

void Rewriter::write(Token t)
{
    if (!m_shifting || (t != Token::StartTag && t != Token::EmptyTag)) {
        out.write(x.raw());
        return;
    }
    const std::string_view element = ns.local(x);
    const XmlAttribute* moving = nullptr;
    int count = 0;
    for (const auto& a : x.attributes()) {
        if (movingIn(element, a.name) != Moving::Nothing) {
            moving = &a;
            ++count;
        }
    }
    // Most tags hold nothing that moves: they stand as written.
    if (count == 0) {
        out.write(x.raw());
        return;
    }
    if (count == 1 && element == "c" && moving->name == "r" && writeMovedCell(t, moving->value))
        return;
    out.write(shiftedTag(t));
}

void Rewriter::formulaElement(Token t)
{
    out.write(shiftedTag(t));
    if (t == Token::EmptyTag)
        return;
    movedText(false);
}

void Rewriter::movedText(bool referenceList)
{
    const std::size_t depth = x.depth();
    std::string text;
    Token n;
    while (nextInside(x, depth, n)) {
        if (n == Token::Text)
            appendXmlText(text, x.text());
        else if (n == Token::CData)
            text += x.text();
        else if (n == Token::StartTag || n == Token::EmptyTag)
            throw UnmovableReference("элемент внутри формулы");
    }
    std::string escaped;
    appendEscaped(escaped, referenceList ? shiftReferenceList(text, sheet.info.name, inserts)
                                         : shiftFormula(text, sheet.info.name, inserts));
    out.write(escaped);
    out.write(x.raw());
}

// The sheet's extensions: in those whose cell positions can move, every formula (xm:f) and list of cells
// (xm:sqref); the others as they stand (an insert into this sheet refuses them when reading).
void Rewriter::extensionList(Token t)
{
    out.write(x.raw());
    if (t != Token::StartTag)
        return;
    const std::size_t depth = x.depth();
    bool movable = false;
    Token n;
    while (nextInside(x, depth, n)) {
        if ((n == Token::StartTag || n == Token::EmptyTag) && levelOf(x, n) == depth + 1 && x.localName() == "ext") {
            const auto* uri = x.attribute("uri");
            movable = uri && isMovableSheetExtension(xmlText(*uri, true));
        } else if (movable && n == Token::StartTag && (x.localName() == "f" || x.localName() == "sqref")) {
            out.write(x.raw());
            movedText(x.localName() == "sqref");
            continue;
        }
        out.write(x.raw());
    }
    out.write(x.raw()); // the end tag
}

// The current element and everything in it, references moved when columns were inserted.
void Rewriter::pass(Token t)
{
    if (!m_shifting) {
        copySubtree(x, t, out);
        return;
    }
    auto one = [&](Token n) {
        const std::string_view name = ns.local(x);
        if (isFormulaElement(name)) {
            formulaElement(n);
            return;
        }
        if (name == "autoFilter") {
            m_filterFirst = 0;
            if (const auto* ref = x.attribute("ref")) {
                int row = 0, column = 0;
                const std::string text = xmlText(*ref, true);
                if (parseCellReference(text.substr(0, text.find(':')), row, column))
                    m_filterFirst = column;
            }
        }
        const bool cell = n == Token::StartTag && name == "c";
        write(n);
        if (cell)
            copyPlainCellContent();
    };
    const bool formula = isFormulaElement(ns.local(x));
    one(t);
    if (t != Token::StartTag || formula)
        return;
    const std::size_t depth = x.depth();
    Token n;
    for (;;) {
        if (PlainCell cell; plainCellAhead(cell)) {
            passPlainCell(cell);
            continue;
        }
        if (!nextInside(x, depth, n))
            break;
        if (n == Token::StartTag || n == Token::EmptyTag)
            one(n);
        else
            out.write(x.raw());
    }
    out.write(x.raw()); // the end tag
}

void Rewriter::sheetViews(Token t)
{
    const bool selectionChanged = sheet.activeCell != sheet.partActiveCell && !sheet.activeCell.empty();
    if (t == Token::EmptyTag) {
        // <sheetViews/> holds no view: give it one
        out.write(newSheetViews(sheet, ns));
        return;
    }
    out.write(x.raw());
    const std::size_t viewsDepth = x.depth();
    int views = 0;
    bool inFirst = false, selectionWritten = false;
    std::string activePane;
    const std::string one = "1";
    for (;;) {
        const Token n = x.next();
        if (n == Token::End)
            throw XmlError("текст обрывается внутри <sheetViews>");
        if (n == Token::EndTag && x.depth() < viewsDepth) {
            out.write(x.raw());
            return;
        }
        const std::string_view name =
            (n == Token::StartTag || n == Token::EmptyTag || n == Token::EndTag) ? ns.local(x) : std::string_view();
        if ((n == Token::StartTag || n == Token::EmptyTag) && levelOf(x, n) == viewsDepth + 1 && name == "sheetView") {
            ++views;
            if (views == 1) {
                TagOverrides overrides{{"tabSelected", sheet.tabSelected ? &one : nullptr}};
                if (n == Token::EmptyTag && selectionChanged) {
                    out.write(shiftedTag(Token::StartTag, overrides));
                    out.write(selectionElement(sheet, ns, ""));
                    out.write("</" + std::string(x.name()) + ">");
                } else {
                    out.write(shiftedTag(n, overrides));
                    inFirst = n == Token::StartTag;
                }
                continue;
            }
        } else if (inFirst && selectionChanged && levelOf(x, n) == viewsDepth + 2 &&
                   (n == Token::StartTag || n == Token::EmptyTag)) {
            if (name == "pane") {
                const auto* pane = x.attribute("activePane");
                activePane = pane ? xmlText(*pane, true) : std::string("topLeft");
                pass(n);
                continue;
            }
            if (name == "selection") {
                skipSubtree(x, n);
                continue;
            }
            if (!selectionWritten) {
                out.write(selectionElement(sheet, ns, activePane == "topLeft" ? "" : activePane));
                selectionWritten = true;
            }
        } else if (inFirst && n == Token::EndTag && x.depth() == viewsDepth) {
            if (selectionChanged && !selectionWritten)
                out.write(selectionElement(sheet, ns, activePane == "topLeft" ? "" : activePane));
            inFirst = false;
        }
        write(n);
    }
}

void Rewriter::modelCell(const Row& row, int column)
{
    const auto it = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                                     [](const Cell& c, int col) { return c.column < col; });
    if (it == row.cells.end() || it->column != column || !it->used())
        return;
    std::string text;
    appendCellElement(text, ns.qualified("c"), static_cast<int>(row.number), *it, strings);
    out.write(text);
}

void Rewriter::newRow(const Row& row)
{
    const auto changes = sheet.changedCells.find(static_cast<int>(row.number));
    bool hasCells = false;
    for (const Cell& c : row.cells)
        hasCells = hasCells || c.used();
    if (!hasCells && !row.hidden)
        return;
    std::string tag =
        "<" + ns.qualified("row") + " r=\"" + std::to_string(row.number) + "\"" + (row.hidden ? " hidden=\"1\"" : "");
    if (!hasCells) {
        out.write(tag + "/>");
        return;
    }
    out.write(tag + ">");
    (void)changes;
    for (const Cell& c : row.cells)
        if (c.used())
            modelCell(row, c.column);
    out.write("</" + ns.qualified("row") + ">");
}

// Rows the part does not have, numbered below `limit`.
void Rewriter::rowsBefore(long long limit)
{
    while (m_nextRow < sheet.rows.size() && sheet.rows[m_nextRow].number < limit) {
        const Row& row = sheet.rows[m_nextRow++];
        if (!row.inPart)
            newRow(row);
    }
}

void Rewriter::changedRow(Token t, const Row& row, const std::map<int, CellChange>* changes)
{
    const std::string one = "1";
    TagOverrides overrides{{"hidden", row.hidden ? &one : nullptr}, {"spans", nullptr}};
    out.write(shiftedTag(Token::StartTag, overrides));
    auto pending = changes ? changes->begin() : std::map<int, CellChange>::const_iterator();
    auto emitReplacedBefore = [&](long long column) {
        while (changes && pending != changes->end() && pending->first < column) {
            if (pending->second == CellChange::Replaced)
                modelCell(row, pending->first);
            ++pending;
        }
    };
    if (t == Token::StartTag) {
        const std::size_t rowDepth = x.depth();
        int previousColumn = 0;
        Token n;
        for (;;) {
            // A plain cell of the row that did not change, at once.
            if (PlainCell cell; x.depth() == rowDepth && plainCellAhead(cell)) {
                int column = previousColumn + 1;
                int r = 0;
                parseCellReference(cell.reference, r, column);
                const int finalAt = finalColumn(column);
                emitReplacedBefore(finalAt);
                if (!changes || changes->find(finalAt) == changes->end()) {
                    previousColumn = column;
                    passPlainCell(cell);
                    continue;
                }
            }
            if (!nextInside(x, rowDepth, n))
                break;
            if ((n == Token::StartTag || n == Token::EmptyTag) && levelOf(x, n) == rowDepth + 1 && ns.local(x) == "c") {
                int column = previousColumn + 1;
                if (const auto* ref = x.attribute("r")) {
                    int r = 0;
                    parseCellReference(*ref, r, column);
                }
                previousColumn = column;
                column = finalColumn(column);
                emitReplacedBefore(column);
                const auto change = changes ? changes->find(column) : std::map<int, CellChange>::const_iterator();
                if (changes && change != changes->end()) {
                    pending = std::next(change);
                    if (change->second == CellChange::Replaced) {
                        skipSubtree(x, n);
                        modelCell(row, column);
                        continue;
                    }
                    // Restyled: the part's cell with the format the layer holds for it.
                    const auto cell = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                                                       [](const Cell& c, int col) { return c.column < col; });
                    const std::string style =
                        std::to_string(cell != row.cells.end() && cell->column == column ? cell->style : 0);
                    out.write(shiftedTag(n, {{"s", &style}}));
                    continue;
                }
                pass(n);
                continue;
            }
            if (m_shifting && (n == Token::StartTag || n == Token::EmptyTag) && isFormulaElement(ns.local(x)))
                formulaElement(n);
            else
                write(n);
        }
    }
    emitReplacedBefore(LLONG_MAX);
    out.write("</" + ns.qualified("row") + ">");
}

void Rewriter::sheetData(Token t)
{
    if (t == Token::EmptyTag) {
        out.write("<" + ns.qualified("sheetData") + ">");
        rowsBefore(LLONG_MAX);
        out.write("</" + ns.qualified("sheetData") + ">");
        return;
    }
    out.write(x.raw());
    const std::size_t dataDepth = x.depth();
    long long previousRow = 0;
    for (;;) {
        const Token n = x.next();
        if (n == Token::End)
            throw XmlError("текст обрывается внутри <sheetData>");
        if (n == Token::EndTag && x.depth() < dataDepth) {
            rowsBefore(LLONG_MAX);
            out.write(x.raw());
            return;
        }
        if ((n == Token::StartTag || n == Token::EmptyTag) && levelOf(x, n) == dataDepth + 1 && ns.local(x) == "row") {
            long long number = previousRow + 1;
            if (const auto* r = x.attribute("r"))
                number = std::stoll(std::string(*r));
            previousRow = number;
            rowsBefore(number);
            const Row* row = nullptr;
            if (m_nextRow < sheet.rows.size() && sheet.rows[m_nextRow].number == number)
                row = &sheet.rows[m_nextRow++];
            const auto changes = sheet.changedCells.find(static_cast<int>(number));
            const bool cellsChanged = changes != sheet.changedCells.end();
            if (!row || (!cellsChanged && row->hidden == row->partHidden)) {
                pass(n);
                continue;
            }
            changedRow(n, *row, cellsChanged ? &changes->second : nullptr);
            continue;
        }
        write(n);
    }
}

void Rewriter::run()
{
    bool columnsWritten = !sheet.columnsChanged;
    bool viewsWritten = !sheet.viewChanged();
    const bool newDimension = !sheet.changedCells.empty() || m_hostShifted;
    for (;;) {
        const Token t = x.next();
        if (t == Token::End)
            return;
        if ((t != Token::StartTag && t != Token::EmptyTag) || levelOf(x, t) != 2) {
            out.write(x.raw());
            continue;
        }
        const std::string_view name = ns.local(x);
        if (!viewsWritten && (name == "sheetFormatPr" || name == "cols" || name == "sheetData")) {
            out.write(newSheetViews(sheet, ns)); // the part had no view
            viewsWritten = true;
        }
        if (name == "sheetViews" && !viewsWritten) {
            sheetViews(t);
            viewsWritten = true;
        } else if (name == "cols" && !columnsWritten) {
            skipSubtree(x, t);
            out.write(columnsElement(sheet, ns));
            columnsWritten = true;
        } else if (name == "sheetData") {
            if (!columnsWritten) {
                out.write(columnsElement(sheet, ns));
                columnsWritten = true;
            }
            sheetData(t);
        } else if (name == "extLst" && m_shifting) {
            extensionList(t);
        } else if (name == "dimension" && newDimension) {
            skipSubtree(x, t);
            const CellRect r = sheet.usedRange();
            std::string ref = cellReference(r.top, r.left);
            if (r.top != r.bottom || r.left != r.right)
                ref += ":" + cellReference(r.bottom, r.right);
            out.write("<" + ns.qualified("dimension") + " ref=\"" + ref + "\"/>");
        } else {
            pass(t);
        }
    }
}
} // namespace

namespace {

// Appends a cell's text as an element of the part holds it: Excel's own escapes ("_xHHHH_") first, then XML's. Most
// texts need none of Excel's and only a few of XML's: they are copied in one pass, a run of bytes at a time.
void appendCellText(std::string& out, std::string_view text)
{
    enum : unsigned char { kCopy, kEntity, kExcelEscape };
    static constexpr auto kClass = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0; c < 0x20; ++c)
            table[c] = c == '\t' || c == '\n' ? kCopy : kExcelEscape;
        table[0x7F] = kExcelEscape;
        table['_'] = kExcelEscape;
        for (const unsigned char c : {'<', '>', '&'})
            table[c] = kEntity;
        return table;
    }();
    const std::size_t start = out.size();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t run = i;
        while (i < text.size() && kClass[static_cast<unsigned char>(text[i])] == kCopy)
            ++i;
        out.append(text.data() + run, i - run);
        if (i == text.size())
            return;
        const char c = text[i++];
        if (kClass[static_cast<unsigned char>(c)] == kExcelEscape) {
            // The text may need Excel's escapes: it is written in the two steps after all.
            out.resize(start);
            std::string encoded;
            appendCellTextEscaped(encoded, text);
            appendEscaped(out, encoded);
            return;
        }
        out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;";
    }
}

} // namespace

void appendCellElement(std::string& out, const std::string& cellName, int row, const Cell& cell,
                       const StringTable& strings)
{
    out += '<';
    out += cellName;
    out += " r=\"";
    out += cellReference(row, cell.column);
    out += '"';
    if (cell.style != 0) {
        out += " s=\"";
        out += std::to_string(cell.style);
        out += '"';
    }
    switch (cell.kind) {
    case CellKind::Blank:
        out += "/>";
        return;
    case CellKind::Number:
        out += "><v>";
        appendNumber(out, cell.value.number);
        out += "</v>";
        break;
    case CellKind::Boolean:
        out += " t=\"b\"><v>";
        out += cell.value.number != 0 ? "1" : "0";
        out += "</v>";
        break;
    case CellKind::Error:
        out += " t=\"e\"><v>";
        appendEscaped(out, strings[cell.value.text]);
        out += "</v>";
        break;
    case CellKind::String:
        out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        appendCellText(out, strings[cell.value.text]);
        out += "</t></is>";
        break;
    }
    out += "</";
    out += cellName;
    out += '>';
}

void rewriteWorksheet(ByteSource& original, const Sheet& sheet, const StringTable& strings,
                      const std::vector<ColumnInsert>& inserts, PartOutput& out)
{
    XmlScanner x(original);
    Token t;
    for (;;) {
        t = x.next();
        if (t == Token::End)
            throw XmlError("часть листа пуста");
        if (t == Token::StartTag || t == Token::EmptyTag)
            break;
        out.write(x.raw());
    }
    const MainNames ns(x, "worksheet");
    out.write(x.raw());
    if (t == Token::EmptyTag)
        throw XmlError("в части листа нет данных листа (<sheetData>)");
    Rewriter(x, ns, sheet, strings, inserts, out).run();
}

} // namespace platform::excel
