/*
 * Moves what belongs to a sheet besides its cells when columns are inserted: notes, drawings,
 * charts and tables. The constructor walks the package's relationships once and sorts what it
 * finds into parts to move, charts, and reasons to refuse, which unmovable() reports by sheet.
 * moved() reads the parts concerned, runs XML through editPart with a PartEdit for its kind and
 * VML through moveNotes as text, and returns the parts whose bytes changed without writing them to
 * the package. tableHeaders() and moved() both rely on tableLayout, so they must be given the same
 * inserts for names and columns to line up.
 */
#include "platform/excel/SheetObjects.h"

#include "platform/excel/WorkbookData.h"
#include "platform/excel/XmlDocument.h"
#include "platform/excel/XmlScanner.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

namespace platform::excel {

namespace {

using Token = XmlScanner::Token;

// Sheet names and table column names are compared without regard to case.
bool sameName(std::string_view a, std::string_view b)
{
    return platform::text::equalsIgnoreCase(a, b);
}

// The whole text must be one integer, blanks around it aside: " 12 " gives 12, while "3.5", "+3",
// an empty text or a number too large for int gives nullopt.
std::optional<int> parseNumber(std::string_view text)
{
    text = platform::text::trimView(text);
    int value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A 0-based column index of a drawing or a note after the inserts. An object is never pushed off the sheet: at
// the last column it stays there.
int shiftedIndex(int index, const std::string& sheet, const std::vector<ColumnInsert>& inserts)
{
    if (index < 0 || index >= kMaxColumns)
        return index; // no column of the sheet: nothing to move
    // Inserts count columns from 1. They apply in order, each to the position the earlier ones
    // left: index 4 is column 5, an insert of 2 at column 3 makes it 7, and index 6 comes back.
    int column = index + 1;
    for (const auto& insert : inserts)
        if (column >= insert.at && sameName(insert.sheet, sheet))
            column += insert.count;
    return std::min(column, kMaxColumns) - 1;
}

// ---- editing a part token by token ----

// Local names of the open elements, from the root to the current one.
using Path = std::vector<std::string>;
// New values of some attributes of a start tag, by qualified name.
using Changes = std::map<std::string, std::string, std::less<>>;

// Compares the innermost elements, so where the path starts does not matter; a path shorter than
// `names` does not match.
bool endsWith(const Path& path, std::initializer_list<std::string_view> names)
{
    if (path.size() < names.size())
        return false;
    auto at = path.end() - static_cast<std::ptrdiff_t>(names.size());
    for (const std::string_view name : names)
        if (*at++ != name)
            return false;
    return true;
}

// What editPart asks while it copies a part. The defaults change nothing, so a subclass overrides
// just the places it edits. Paths hold local names, which makes the edits independent of the
// prefixes a writer chose.
class PartEdit {
public:
    virtual ~PartEdit() = default;
    // New attribute values of the current start tag, and what to write before it.
    virtual void startTag(const XmlScanner&, const Path&, Changes&, std::string& /*before*/) {}
    // What to write before the end tag of the element `path` ends in.
    virtual void endTag(const Path&, std::string& /*before*/) {}
    // Whether the element `path` ends in holds only text that this edit rewrites, and the new text.
    virtual bool editsText(const Path&) const { return false; }
    // Gets the decoded characters and returns them the same way; editPart escapes them. Returning
    // the text unchanged keeps the original bytes.
    virtual std::string text(const Path&, const std::string& text) { return text; }
};

// The start tag with the given attributes' values replaced where they stand, everything else as written.
std::string withValues(const XmlScanner& x, const Changes& changes)
{
    // Attribute values are normally views into these bytes, so their addresses tell where to cut.
    const std::string_view raw = x.raw();
    std::string out;
    std::size_t from = 0;
    for (const auto& a : x.attributes()) {
        const auto change = changes.find(a.name);
        if (change == changes.end())
            continue;
        // Also catches a value that starts before the end of the last one replaced, which would
        // make the copy below run backwards.
        if (a.value.data() < raw.data() + from || a.value.data() + a.value.size() > raw.data() + raw.size()) {
            // Not where the tag's bytes hold it: the tag is written anew.
            std::map<std::string, const std::string*, std::less<>> overrides;
            for (const auto& [name, value] : changes)
                overrides.emplace(name, &value);
            std::string tag;
            appendStartTag(tag, x, overrides, raw.ends_with("/>"));
            return tag;
        }
        const std::size_t at = static_cast<std::size_t>(a.value.data() - raw.data());
        // Copies what stands between the last replaced value and this one, quotes, blanks and
        // untouched attributes included.
        out.append(raw.substr(from, at - from));
        std::string escaped;
        appendEscaped(escaped, change->second, true);
        // The character before the value is its opening quote. In single quotes an apostrophe
        // would end the value early, so it is written as an entity.
        if (at > 0 && raw[at - 1] == '\'') {
            for (const char c : escaped)
                if (c == '\'')
                    out += "&apos;";
                else
                    out += c;
        } else {
            out += escaped;
        }
        from = at + a.value.size();
    }
    out.append(raw.substr(from));
    return out;
}

// Copies the part token by token in its raw form, so what the edit leaves alone comes out byte for
// byte. That lets moved() tell an unchanged part by comparing texts.
std::string editPart(std::string_view bytes, PartEdit& edit)
{
    MemorySource source(bytes);
    XmlScanner x(source);
    std::string out;
    out.reserve(bytes.size() + 64);
    Path path;
    for (;;) {
        const Token t = x.next();
        if (t == Token::End)
            return out;
        if (t == Token::EndTag) {
            std::string before;
            // An edit may look at the last name of the path, so it is not asked when no element is
            // open.
            if (!path.empty())
                edit.endTag(path, before);
            out += before;
            out += x.raw();
            if (!path.empty())
                path.pop_back();
            continue;
        }
        if (t != Token::StartTag && t != Token::EmptyTag) {
            out += x.raw();
            continue;
        }
        // The element joins its own path before the edit is asked, so `path.back()` is the current
        // element.
        path.emplace_back(localNameOf(x.name()));
        Changes changes;
        std::string before;
        edit.startTag(x, path, changes, before);
        out += before;
        out += changes.empty() ? std::string(x.raw()) : withValues(x, changes);
        // An empty element has no end tag and no text: it leaves the path at once, and neither
        // endTag nor text is called for it.
        if (t == Token::EmptyTag) {
            path.pop_back();
            continue;
        }
        if (!edit.editsText(path))
            continue;
        // The element's text, in pieces as written and as characters.
        const std::size_t depth = x.depth();
        // `written` keeps the raw bytes and `text` the characters they stand for: "A&amp;B" is
        // kept as it is in the first and becomes "A&B" in the second.
        std::string written, text;
        for (;;) {
            const Token n = x.next();
            if (n == Token::End)
                throw XmlError("текст обрывается внутри элемента <" + path.back() + ">");
            // This end tag closes the element itself. It is already consumed, so it is written
            // after the loop and the path is popped there; endTag is not called for such an
            // element.
            if (n == Token::EndTag && x.depth() < depth)
                break;
            // Replacing the text would lose a nested element, so the edit is refused instead.
            if (n == Token::StartTag || n == Token::EmptyTag)
                throw UnmovableReference("элемент внутри <" + path.back() + ">");
            // Comments and the like go into the raw copy but not into the text, so they survive
            // only when the text stays the same.
            written += x.raw();
            if (n == Token::Text)
                appendXmlText(text, x.text());
            else if (n == Token::CData)
                text += x.text();
        }
        const std::string moved = edit.text(path, text);
        // Writing an unchanged text back in its own form keeps CDATA sections and the choice of
        // entities.
        if (moved == text)
            out += written;
        else
            appendEscaped(out, moved);
        out += x.raw();
        path.pop_back();
    }
}

// Reference lists in the named attributes of the named elements.
void shiftAttribute(const XmlScanner& x, const char* attribute, const std::string& sheet,
                    const std::vector<ColumnInsert>& inserts, Changes& changes)
{
    const std::string_view* value = x.attribute(attribute);
    if (!value)
        return;
    // References are shifted on the decoded value, since a sheet name may contain escaped
    // characters. An entry is made just for a real change, as any entry makes editPart rebuild the
    // tag.
    const std::string original = xmlText(*value, true);
    std::string moved = shiftReferenceList(original, sheet, inserts);
    if (moved != original)
        changes.emplace(attribute, std::move(moved));
}

// ---- notes ----

class CommentsEdit : public PartEdit {
public:
    // The edit keeps references and a pointer, so the sheet name, the inserts and the element name
    // must outlive it; moved() uses it within one call.
    CommentsEdit(const char* element, const std::string& sheet, const std::vector<ColumnInsert>& inserts)
        : m_element(element), m_sheet(sheet), m_inserts(inserts)
    {
    }
    void startTag(const XmlScanner& x, const Path& path, Changes& changes, std::string&) override
    {
        // Both kinds of note carry their cell in `ref`; the element name alone tells them apart.
        if (path.back() == m_element)
            shiftAttribute(x, "ref", m_sheet, m_inserts, changes);
    }

private:
    const char* m_element;
    const std::string& m_sheet;
    const std::vector<ColumnInsert>& m_inserts;
};

// The blocks of Excel's shape data in a VML part (<x:ClientData ObjectType="Note">...</x:ClientData>): where each
// begins and ends, the prefix it is written with (each writer binds its own) and its object type.
struct ClientData {
    // Offsets into the whole text, with `end` one past the block. `type` stays empty when the tag
    // has no readable ObjectType.
    std::size_t begin = 0, end = 0;
    std::string prefix, type;
};

std::vector<ClientData> clientData(std::string_view vml)
{
    static constexpr std::string_view kName = ":ClientData";
    std::vector<ClientData> blocks;
    // Looks for the name with its colon and then back to the nearest "<", because the prefix is
    // not known beforehand.
    for (std::size_t at = vml.find(kName); at != std::string_view::npos; at = vml.find(kName, at + 1)) {
        const std::size_t open = vml.rfind('<', at);
        const std::size_t after = at + kName.size();
        // Passes over a name without a prefix, a closing tag, and longer names that merely begin
        // with ClientData.
        if (open == std::string_view::npos || open + 1 == at || vml[open + 1] == '/' || after >= vml.size() ||
            std::string_view(" \t\r\n/>").find(vml[after]) == std::string_view::npos)
            continue;
        ClientData block;
        block.begin = open;
        block.prefix = std::string(vml.substr(open + 1, at - open - 1));
        const std::size_t tagEnd = vml.find('>', after);
        if (tagEnd == std::string_view::npos)
            break;
        const std::string_view tag = vml.substr(open, tagEnd - open);
        // "ObjectType=" has 11 characters, so the quote is at offset 11 and the value starts at
        // 12. The value ends at the same kind of quote, which allows single and double ones.
        if (const std::size_t type = tag.find("ObjectType=");
            type != std::string_view::npos && type + 12 < tag.size()) {
            const char quote = tag[type + 11];
            const std::size_t typeEnd = tag.find(quote, type + 12);
            if (typeEnd != std::string_view::npos)
                block.type = std::string(tag.substr(type + 12, typeEnd - type - 12));
        }
        if (vml[tagEnd - 1] == '/') {
            block.end = tagEnd + 1;
        } else {
            // The closing tag must carry the prefix of the opening one. When there is none, the
            // block runs to the end of the text.
            const std::string close = "</" + block.prefix + std::string(kName) + ">";
            const std::size_t closeAt = vml.find(close, tagEnd);
            block.end = closeAt == std::string_view::npos ? vml.size() : closeAt + close.size();
        }
        // The loop goes on from at + 1, which is the end of this block, so its closing tag is not
        // examined again.
        at = block.end - 1;
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// One replacement in a text: `length` bytes from `at` become `text`.
struct TextEdit {
    // `at` counts in the original text, not in a text already edited.
    std::size_t at = 0, length = 0;
    std::string text;
};

// The comma-separated numbers between `open` and `close` inside [begin, end) of the text, those at `indexes` moved
// as columns; the blanks around each number stay.
std::optional<TextEdit> movedNumbers(std::string_view text, std::size_t begin, std::size_t end, const std::string& open,
                                     const std::string& close, std::initializer_list<int> indexes,
                                     const std::string& sheet, const std::vector<ColumnInsert>& inserts)
{
    // Cutting only the end bounds the search to the block while offsets still count from the start
    // of the text.
    const std::string_view block = text.substr(0, end);
    const std::size_t at = block.find(open, begin);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = at + open.size();
    const std::size_t stop = block.find(close, start);
    if (stop == std::string_view::npos)
        return std::nullopt;
    const std::string_view numbers = text.substr(start, stop - start);
    TextEdit edit{start, stop - start, {}};
    bool changed = false;
    int index = 0;
    // With one column inserted at column 2, "3, 15, 0, 2, 5, 31, 4, 1" and indexes 0 and 4 become
    // "4, 15, 0, 2, 6, 31, 4, 1". The list may have any length; an index past its end is ignored.
    for (std::size_t piece = 0;; ++index) {
        const std::size_t comma = numbers.find(',', piece);
        const std::string_view item =
            numbers.substr(piece, comma == std::string_view::npos ? std::string_view::npos : comma - piece);
        // Numbers at other indexes are not parsed, and a wanted one that is no integer is copied
        // as it stands.
        const auto value =
            std::find(indexes.begin(), indexes.end(), index) != indexes.end() ? parseNumber(item) : std::nullopt;
        const int moved = value ? shiftedIndex(*value, sheet, inserts) : 0;
        if (value && moved != *value) {
            // A parsed number means the item is not blank, so both searches find a character.
            const std::size_t first = item.find_first_not_of(" \t\r\n");
            const std::size_t last = item.find_last_not_of(" \t\r\n");
            edit.text += item.substr(0, first);
            edit.text += std::to_string(moved);
            edit.text += item.substr(last + 1);
            changed = true;
        } else {
            edit.text += item;
        }
        if (comma == std::string_view::npos)
            break;
        edit.text += ',';
        piece = comma + 1;
    }
    // Nothing moved means no edit, which leaves the text of the part unchanged.
    return changed ? std::optional<TextEdit>(std::move(edit)) : std::nullopt;
}

// A VML part's notes moved: the column of each note's cell (x:Column) and the left and right columns of its box
// (the first and fifth number of x:Anchor). The part is worked on as text, as VML is not always well-formed XML.
std::string moveNotes(std::string_view vml, const std::string& sheet, const std::vector<ColumnInsert>& inserts)
{
    std::vector<TextEdit> edits;
    for (const ClientData& block : clientData(vml)) {
        if (block.type != "Note")
            continue;
        // The names end in ">", so only tags without attributes match.
        const std::string tag[] = {block.prefix + ":Column>", block.prefix + ":Anchor>"};
        if (auto edit = movedNumbers(vml, block.begin, block.end, "<" + tag[0], "</" + tag[0], {0}, sheet, inserts))
            edits.push_back(std::move(*edit));
        if (auto edit = movedNumbers(vml, block.begin, block.end, "<" + tag[1], "</" + tag[1], {0, 4}, sheet, inserts))
            edits.push_back(std::move(*edit));
    }
    // The column is looked up before the anchor, whichever comes first in the block. The single
    // pass below needs the edits in text order; they do not overlap, as each replaces the content
    // of its own element.
    std::sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) { return a.at < b.at; });
    std::string out;
    std::size_t from = 0;
    for (const TextEdit& edit : edits) {
        out.append(vml.substr(from, edit.at - from));
        out += edit.text;
        from = edit.at + edit.length;
    }
    // Adds the rest after the last edit, or the whole text when there was none.
    out.append(vml.substr(from));
    return out;
}

// ---- drawings and charts ----

class DrawingEdit : public PartEdit {
public:
    // `own` tells whether the inserts concern the sheet the drawing lies on. Anchors move only
    // then, whereas linked cells are checked for any insert, because a link can name another
    // sheet.
    DrawingEdit(const std::string& sheet, const std::vector<ColumnInsert>& inserts, bool own)
        : m_sheet(sheet), m_inserts(inserts), m_own(own)
    {
    }
    void startTag(const XmlScanner& x, const Path& path, Changes& changes, std::string&) override
    {
        // A shape's text may be linked to a cell.
        if (path.back() == "sp")
            if (const std::string_view* link = x.attribute("textlink")) {
                // The link is a formula, so it goes through shiftFormula, with the drawing's own
                // sheet given for references that name none.
                const std::string original = xmlText(*link, true);
                std::string moved = shiftFormula(original, m_sheet, m_inserts);
                if (moved != original)
                    changes.emplace("textlink", std::move(moved));
            }
    }
    bool editsText(const Path& path) const override
    {
        // Limits the edit to the column of an anchor's corners. The names of the two outer
        // elements are checked as well, since "col" alone could mean something else elsewhere in
        // the drawing.
        return m_own && path.size() >= 3 && path.back() == "col" &&
               (path[path.size() - 2] == "from" || path[path.size() - 2] == "to") &&
               (path[path.size() - 3] == "twoCellAnchor" || path[path.size() - 3] == "oneCellAnchor");
    }
    std::string text(const Path&, const std::string& text) override
    {
        // Text that is no integer is kept, and an index that does not move returns the original
        // text with its blanks.
        const auto index = parseNumber(text);
        if (!index)
            return text;
        const int moved = shiftedIndex(*index, m_sheet, m_inserts);
        return moved == *index ? text : std::to_string(moved);
    }

private:
    const std::string& m_sheet;
    const std::vector<ColumnInsert>& m_inserts;
    bool m_own;
};

// Rewrites the text of formula elements wherever they stand in the chart, so series, names and
// categories need no separate handling.
class ChartEdit : public PartEdit {
public:
    explicit ChartEdit(const std::vector<ColumnInsert>& inserts) : m_inserts(inserts) {}
    // The path cannot be empty here: editPart has just pushed the element.
    bool editsText(const Path& path) const override { return path.back() == "f"; }
    // A chart's formulas name the sheet of every reference.
    std::string text(const Path&, const std::string& text) override { return shiftFormula(text, "", m_inserts); }

private:
    const std::vector<ColumnInsert>& m_inserts;
};

// ---- tables ----

struct TableLayout {
    // The range as the part has it, before the inserts; `left` below is the first column after
    // them.
    CellRect ref;
    // Row of the headers, or 0 when the table has none.
    int headerRow = 0;
    std::vector<std::string> names; // as the part has them
    std::vector<int> ids;
    // By column after the inserts: the column of the part it was (0-based), or -1 for a new one.
    std::vector<int> columns;
    // Together with the length of `columns` this gives the table's extent after the inserts.
    int left = 0;
};

// "B2:D9" fills both corners, and a single cell "B2" serves as both. On failure `rect` may be
// partly written, so it must not be used then.
bool parseRange(const std::string& text, CellRect& rect)
{
    const std::size_t colon = text.find(':');
    if (!parseCellReference(text.substr(0, colon), rect.top, rect.left))
        return false;
    if (colon == std::string::npos) {
        rect.bottom = rect.top;
        rect.right = rect.left;
        return true;
    }
    return parseCellReference(text.substr(colon + 1), rect.bottom, rect.right);
}

// Works out which columns a table has after the inserts. A table in C..E with 2 columns inserted
// at column 4 keeps left 3 and gets the columns 0, -1, -1, 1, 2. Throws XmlError when the range
// cannot be read.
TableLayout tableLayout(const Package& package, const std::string& part, const std::string& sheet,
                        const std::vector<ColumnInsert>& inserts)
{
    TableLayout layout;
    const XmlDocument doc = XmlDocument::parse(package.read(part), part);
    xmlNode* table = doc.root();
    if (!parseRange(attribute(table, "ref").value_or(""), layout.ref))
        throw XmlError("у таблицы нет правильного диапазона (ref)", part);
    // A missing headerRowCount counts as one header row; just an explicit 0 means none.
    if (attribute(table, "headerRowCount").value_or("1") != "0")
        layout.headerRow = layout.ref.top;
    for (xmlNode* column : childElements(firstChild(table, "tableColumns"), "tableColumn")) {
        layout.names.push_back(attribute(column, "name").value_or(""));
        // Kept in step with `names`: a missing or unreadable id becomes 0 rather than being left
        // out.
        layout.ids.push_back(platform::text::parseInt32(attribute(column, "id").value_or("0")).value_or(0));
    }
    for (int i = 0; i < static_cast<int>(layout.names.size()); ++i)
        layout.columns.push_back(i);
    int left = layout.ref.left;
    for (const auto& insert : inserts) {
        if (!sameName(insert.sheet, sheet))
            continue;
        // Counts the columns that earlier inserts added, as later inserts refer to the sheet those
        // left behind.
        const int right = left + static_cast<int>(layout.columns.size()) - 1;
        // An insert at the first column pushes the whole table right and adds nothing to it; one
        // past the last column leaves it alone. Only an insert at an inner column, or at the last,
        // widens it.
        if (insert.at <= left)
            left += insert.count;
        else if (insert.at <= right)
            layout.columns.insert(layout.columns.begin() + (insert.at - left), static_cast<std::size_t>(insert.count),
                                  -1);
    }
    layout.left = left;
    return layout;
}

class TableEdit : public PartEdit {
public:
    // `layout` and `names` must have one entry per column after the inserts. Both are kept by
    // reference, and the edit counts columns as it goes, so one object serves one pass over one
    // part.
    TableEdit(const TableLayout& layout, const std::vector<std::string>& names, const std::string& sheet,
              const std::vector<ColumnInsert>& inserts)
        : m_layout(layout), m_names(names), m_sheet(sheet), m_inserts(inserts)
    {
        // New columns are numbered from one above the largest id in the part, so they cannot
        // repeat an id in use.
        for (const int id : layout.ids)
            m_nextId = std::max(m_nextId, id + 1);
    }
    void startTag(const XmlScanner& x, const Path& path, Changes& changes, std::string& before) override
    {
        const std::string& name = path.back();
        if (name == "table" || name == "autoFilter" || name == "sortState" || name == "sortCondition") {
            shiftAttribute(x, "ref", m_sheet, m_inserts, changes);
        } else if (name == "filterColumn" && endsWith(path, {"autoFilter", "filterColumn"})) {
            // A filter names its column by 0-based position in the table. With the columns 0, -1,
            // -1, 1, 2 the filter on column 1 moves to position 3. An id that is no column of the
            // part is kept.
            if (const std::string_view* id = x.attribute("colId"))
                if (const auto column = parseNumber(xmlText(*id, true))) {
                    const auto at = std::find(m_layout.columns.begin(), m_layout.columns.end(), *column);
                    const int moved = static_cast<int>(at - m_layout.columns.begin());
                    if (at != m_layout.columns.end() && moved != *column)
                        changes.emplace("colId", std::to_string(moved));
                }
        } else if (name == "tableColumns" && path.size() == 2) {
            // What precedes the local name, colon included: "x:tableColumns" gives "x:". New
            // columns need the same prefix to fall into the same namespace.
            m_prefix = std::string(x.name().substr(0, x.name().size() - name.size()));
            // The count is updated where the part gives one; it is not added to a part without it.
            if (m_layout.columns.size() != m_layout.names.size() && x.attribute("count"))
                changes.emplace("count", std::to_string(m_layout.columns.size()));
        } else if (name == "tableColumn" && path.size() == 3) {
            // New columns to the left must be written first. This also advances `m_next` to the
            // entry for the current element, which the name lookup below relies on.
            newColumnsBefore(before);
            if (m_next < m_names.size() && m_layout.columns[m_next] >= 0) {
                const std::string& wanted = m_names[m_next];
                // The name is set when the caller wants another one, also for a column the inserts
                // did not touch.
                if (wanted != m_layout.names[static_cast<std::size_t>(m_layout.columns[m_next])])
                    changes.emplace("name", wanted);
            }
            ++m_next;
        }
    }
    void endTag(const Path& path, std::string& before) override
    {
        if (path.back() == "tableColumns" && path.size() == 2)
            newColumnsBefore(before);
    }
    bool editsText(const Path& path) const override
    {
        // These formulas can refer to any sheet, so they are shifted even when the inserts are in
        // another one.
        return path.back() == "calculatedColumnFormula" || path.back() == "totalsRowFormula";
    }
    std::string text(const Path&, const std::string& text) override { return shiftFormula(text, m_sheet, m_inserts); }

private:
    // The columns the inserts add before the next column of the part.
    void newColumnsBefore(std::string& out)
    {
        // Stops at the next column that comes from the part. A new column gets just an id and a
        // name, with no formula or totals of its neighbours.
        for (; m_next < m_layout.columns.size() && m_layout.columns[m_next] < 0; ++m_next) {
            out += "<" + m_prefix + "tableColumn id=\"" + std::to_string(m_nextId++) + "\" name=\"";
            appendEscaped(out, m_names[m_next], true);
            out += "\"/>";
        }
    }

    const TableLayout& m_layout;
    const std::vector<std::string>& m_names; // by column after the inserts
    const std::string& m_sheet;
    const std::vector<ColumnInsert>& m_inserts;
    std::string m_prefix;
    // Position in the columns after the inserts; it advances once for each column of the part and
    // each new one.
    std::size_t m_next = 0;
    int m_nextId = 1;
};

// The names of a table's columns after the inserts: those given, else the part's own and new unique ones.
std::vector<std::string> columnNamesOf(const TableLayout& layout, const std::vector<std::string>* given)
{
    // A list of another length cannot be matched to columns, so it is ignored as a whole.
    if (given && given->size() == layout.columns.size())
        return *given;
    std::vector<std::string> names;
    for (const int column : layout.columns)
        names.push_back(column >= 0 ? layout.names[static_cast<std::size_t>(column)] : std::string());
    // Each name found goes into `names` at once, so the next search sees it and two new columns
    // get different names. A column of the part with an empty name is filled as well.
    for (auto& name : names)
        if (name.empty())
            name = SheetObjects::uniqueColumnName("", names);
    return names;
}

} // namespace

// Only finds and classifies parts; the XML of notes, drawings, charts and tables is read later.
// The package is kept by reference and must outlive this object. Reading the workbook's own
// relationships is not guarded, so an XmlError there leaves the constructor.
SheetObjects::SheetObjects(const Package& package, const std::string& workbookPart,
                           const std::vector<SheetInfo>& sheets)
    : m_package(package)
{
    auto refuse = [&](const std::string& sheet, const std::string& what, const std::string& part) {
        m_refused.emplace_back(sheet, what + " " + part);
    };
    auto addChart = [&](const std::string& part) {
        // Drawings may share a chart; listing it once means it is shifted once.
        if (std::find(m_charts.begin(), m_charts.end(), part) == m_charts.end())
            m_charts.push_back(part);
    };
    // Relationships that cannot be read leave unknown what points into the sheet.
    auto relationshipsOf = [&](const std::string& sheet, const std::string& part) {
        try {
            return readRelationships(package, part);
        } catch (const XmlError&) {
            refuse(sheet, "связи части", relationshipsPartOf(part));
            // An empty list lets the walk go on, while the recorded refusal keeps the sheet from
            // being treated as free of obstacles.
            return std::vector<Relationship>();
        }
    };
    for (const SheetInfo& sheet : sheets) {
        if (sheet.kind == SheetInfo::Kind::Other || !package.has(sheet.part))
            continue;
        for (const Relationship& r : relationshipsOf(sheet.name, sheet.part)) {
            // External targets are no parts of the package, and a relationship may name a part
            // that is missing; neither has anything to move.
            if (r.external || !package.has(r.target))
                continue;
            const std::string& part = r.target;
            auto own = [&](Kind kind) { m_parts.push_back({sheet.name, part, kind}); };
            if (isRelationshipType(r.type, "comments")) {
                own(Kind::Comments);
            } else if (isRelationshipType(r.type, "threadedComment")) {
                own(Kind::ThreadedComments);
            } else if (isRelationshipType(r.type, "vmlDrawing")) {
                own(Kind::Vml);
            } else if (isRelationshipType(r.type, "drawing")) {
                // The drawing of a chartsheet has no columns to move along, but its charts refer
                // to cells of other sheets and are collected all the same.
                if (sheet.kind == SheetInfo::Kind::Worksheet)
                    own(Kind::Drawing);
                for (const Relationship& c : relationshipsOf(sheet.name, part))
                    if (!c.external && package.has(c.target) &&
                        (isRelationshipType(c.type, "chart") || isRelationshipType(c.type, "chartEx")))
                        addChart(c.target);
            } else if (isRelationshipType(r.type, "table")) {
                own(Kind::Table);
                // A query table may hang on the table instead of the sheet, so the table's own
                // relationships are looked at too.
                for (const Relationship& q : relationshipsOf(sheet.name, part))
                    if (isRelationshipType(q.type, "queryTable"))
                        refuse(sheet.name, "запрос к внешним данным", q.target);
            } else if (isRelationshipType(r.type, "pivotTable")) {
                refuse(sheet.name, "сводная таблица", part);
            } else if (isRelationshipType(r.type, "queryTable")) {
                refuse(sheet.name, "запрос к внешним данным", part);
            } else if (isRelationshipType(r.type, "ctrlProp")) {
                refuse(sheet.name, "элемент управления", part);
            } else if (isRelationshipType(r.type, "namedSheetView")) {
                refuse(sheet.name, "представление листа", part);
            }
        }
    }
    // A pivot table anywhere whose data are cells of a sheet.
    for (const Relationship& r : readRelationships(package, workbookPart)) {
        if (r.external || !isRelationshipType(r.type, "pivotCacheDefinition") || !package.has(r.target))
            continue;
        XmlDocument doc;
        try {
            doc = XmlDocument::parse(package.read(r.target), r.target);
        } catch (const XmlError&) {
            continue; // a cache Excel itself could not read
        }
        xmlNode* source = firstChild(firstChild(doc.root(), "cacheSource"), "worksheetSource");
        const auto sheet = attribute(source, "sheet");
        // A source without a sheet and a range, such as one given by name, is not recorded. The
        // refusal goes to the sheet holding the data, which need not be the one showing the pivot
        // table.
        if (sheet && attribute(source, "ref"))
            refuse(*sheet, "источник сводной таблицы", r.target);
    }
}

std::vector<std::string> SheetObjects::unmovable(const std::string& sheet) const
{
    // Starts with what the constructor recorded; an empty result means nothing was found that
    // stops an insert into this sheet.
    std::vector<std::string> found;
    for (const auto& [owner, what] : m_refused)
        if (sameName(owner, sheet))
            found.push_back(what);
    for (const OwnedPart& p : m_parts) {
        if (p.kind != Kind::Vml || !sameName(p.sheet, sheet))
            continue;
        // VML is read here rather than in the constructor, on each call, as its relationship type
        // does not tell notes from controls.
        const std::string vml = m_package.read(p.part);
        for (const ClientData& block : clientData(vml))
            if (block.type != "Note") {
                found.push_back("элемент управления " + block.type + " " + p.part);
                // One entry per part is enough to refuse the insert.
                break;
            }
    }
    return found;
}

// Tables of all sheets are returned, including those the inserts do not touch; their names then
// stand as in the part.
std::vector<TableHeader> SheetObjects::tableHeaders(const std::vector<ColumnInsert>& inserts) const
{
    std::vector<TableHeader> headers;
    for (const OwnedPart& p : m_parts) {
        if (p.kind != Kind::Table)
            continue;
        // A table that cannot be read has no header to keep: an insert over it is refused by moved().
        TableLayout layout;
        try {
            layout = tableLayout(m_package, p.part, p.sheet, inserts);
        } catch (const XmlError&) {
            continue;
        }
        TableHeader header{p.sheet, p.part, layout.headerRow, layout.left, {}};
        // An empty name marks a new column, for the caller to fill. The completed list can go back
        // to moved() under the table's part name, and it must keep its length to be accepted
        // there.
        for (const int column : layout.columns)
            header.names.push_back(column >= 0 ? layout.names[static_cast<std::size_t>(column)] : std::string());
        headers.push_back(std::move(header));
    }
    return headers;
}

std::map<std::string, std::string>
SheetObjects::moved(const std::vector<ColumnInsert>& inserts,
                    const std::map<std::string, std::vector<std::string>>& columnNames) const
{
    std::map<std::string, std::string> changed;
    // With names but no inserts the work goes on: table columns can be renamed without moving
    // anything.
    if (inserts.empty() && columnNames.empty())
        return changed;
    // Runs one edit on one part and records the result if the bytes differ. Errors are thrown
    // again with the part's name added, since the edits themselves do not know it.
    auto keep = [&](const std::string& part, const std::function<std::string(const std::string&)>& move) {
        const std::string original = m_package.read(part);
        try {
            std::string moved = move(original);
            if (moved != original)
                changed[part] = std::move(moved);
        } catch (const UnmovableReference& e) {
            throw UnmovableReference("часть " + part + ": " + e.what());
        } catch (const XmlError& e) {
            throw XmlError(e.what(), part);
        }
    };
    for (const OwnedPart& p : m_parts) {
        // Whether the inserts concern the sheet that owns the part. Notes hold positions on that
        // sheet alone and are skipped otherwise; drawings and tables also hold formulas, which may
        // name another sheet.
        const bool own = affects(inserts, p.sheet);
        switch (p.kind) {
        case Kind::Comments:
        case Kind::ThreadedComments:
            if (own)
                keep(p.part, [&](const std::string& bytes) {
                    CommentsEdit edit(p.kind == Kind::Comments ? "comment" : "threadedComment", p.sheet, inserts);
                    return editPart(bytes, edit);
                });
            break;
        case Kind::Vml:
            if (own)
                keep(p.part, [&](const std::string& bytes) { return moveNotes(bytes, p.sheet, inserts); });
            break;
        case Kind::Drawing:
            if (!inserts.empty())
                keep(p.part, [&](const std::string& bytes) {
                    DrawingEdit edit(p.sheet, inserts, own);
                    return editPart(bytes, edit);
                });
            break;
        case Kind::Table:
            if (!inserts.empty() || columnNames.count(p.part))
                keep(p.part, [&](const std::string& bytes) {
                    const TableLayout layout = tableLayout(m_package, p.part, p.sheet, inserts);
                    // A table starting at column 16383 with 3 columns would end at 16385, past the
                    // last column 16384. Unlike a drawing it cannot be held at the edge, so the
                    // whole insert is refused.
                    if (layout.left + static_cast<long long>(layout.columns.size()) - 1 > kMaxColumns)
                        throw UnmovableReference("таблица сдвинулась бы за последний столбец листа");
                    // Passes through the handler in `keep`, which puts the name of the part in
                    // front.
                    const auto given = columnNames.find(p.part);
                    const std::vector<std::string> names =
                        columnNamesOf(layout, given == columnNames.end() ? nullptr : &given->second);
                    // `layout` and `names` are locals the edit refers to, so they are declared
                    // before it and live until editPart returns.
                    TableEdit edit(layout, names, p.sheet, inserts);
                    return editPart(bytes, edit);
                });
            break;
        }
    }
    // Charts belong to no single sheet here, so any insert has them all checked; those without a
    // shifted formula are not in the result.
    if (!inserts.empty())
        for (const std::string& chart : m_charts)
            keep(chart, [&](const std::string& bytes) {
                ChartEdit edit(inserts);
                return editPart(bytes, edit);
            });
    return changed;
}

// The result differs from every name in `taken`, ignoring case. The caller has to add it to the
// list before asking for the next one.
std::string SheetObjects::uniqueColumnName(const std::string& wanted, const std::vector<std::string>& taken)
{
    auto free = [&](const std::string& name) {
        return std::none_of(taken.begin(), taken.end(), [&](const std::string& t) { return sameName(t, name); });
    };
    if (!wanted.empty() && free(wanted))
        return wanted;
    const std::string base = wanted.empty() ? "Столбец" : wanted;
    // Numbering starts at 2 for a given name, as the name itself counts as the first: with "Total"
    // and "Total2" taken the result is "Total3". The default name starts at 1. The list is finite,
    // so a free number is found.
    for (int n = wanted.empty() ? 1 : 2;; ++n)
        if (const std::string name = base + std::to_string(n); free(name))
            return name;
}

} // namespace platform::excel
