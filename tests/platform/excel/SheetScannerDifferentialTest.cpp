// The purpose-built worksheet scanner against libxml2's reader: both read the same worksheet and shared-string
// parts into rows and cells, on the fixture workbooks, on a hand-written sheet with every cell form, and on
// randomly mutated copies of them (rewritten in equivalent XML, or damaged). Where libxml2 accepts a part, the
// scanner must give the same cells, whatever chunk size it reads with; where libxml2 refuses it, the scanner may
// refuse it too but must not crash.
#include "ExcelFixtures.h"

#include "platform/excel/Package.h"
#include "platform/excel/SheetReader.h"

#include <gtest/gtest.h>
#include <libxml/xmlreader.h>

#include <cstdio>
#include <optional>
#include <random>
#include <regex>

using namespace platform::excel;

namespace {

// The reference reading skips elements outside this namespace, whatever prefix they carry, so a
// sheet rewritten with a prefix still gives the same cells.
constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Seventeen significant digits keep different doubles different as text, so comparing lines also
// compares the numbers to the last bit. Both readings must use this function, or equal values
// could be spelled differently.
std::string number(double v)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// ---- the reference: libxml2's reader ------------------------------------------------------------------------------

class Reader {
public:
    // Malformed input is expected here, so the parser's own messages are switched off and an error
    // shows up as -1 from read(). Network access is off as well, so a damaged sheet cannot make
    // the test fetch something.
    explicit Reader(const std::string& xml)
        : m_reader(xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING))
    {
    }
    ~Reader() { xmlFreeTextReader(m_reader); }
    // 1 next node, 0 end, -1 error
    int read() { return xmlTextReaderRead(m_reader); }
    int type() const { return xmlTextReaderNodeType(m_reader); }
    int depth() const { return xmlTextReaderDepth(m_reader); }
    bool empty() const { return xmlTextReaderIsEmptyElement(m_reader) == 1; }
    // The Const calls return strings that libxml2 keeps and the caller must not free; str copies
    // them, so the result outlives the next read().
    std::string local() const { return str(xmlTextReaderConstLocalName(m_reader)); }
    std::string ns() const { return str(xmlTextReaderConstNamespaceUri(m_reader)); }
    bool main() const { return ns() == kMain; }
    std::string value() const { return str(xmlTextReaderConstValue(m_reader)); }
    std::optional<std::string> attribute(const char* name) const
    {
        // Unlike the Const calls above, this one hands over an allocated string, which has to be
        // released with xmlFree once copied. A missing attribute gives nullopt and an empty one
        // gives "", because callers apply their defaults only when the attribute is missing.
        xmlChar* v = xmlTextReaderGetAttribute(m_reader, reinterpret_cast<const xmlChar*>(name));
        if (!v)
            return std::nullopt;
        std::string s(reinterpret_cast<const char*>(v));
        xmlFree(v);
        return s;
    }

private:
    // libxml2 returns null where a node has no such property, for instance no namespace, and
    // building a std::string from null is undefined.
    static std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }
    xmlTextReaderPtr m_reader;
};

bool isText(int type)
{
    // White space counts as text, because a cell or shared string may consist of nothing but
    // spaces and libxml2 reports those under separate node types.
    return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
           type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || type == XML_READER_TYPE_WHITESPACE;
}

// The text of an <si> or <is> element the reader stands on: its own <t> and those of its runs, not of <rPh>.
std::string referenceItem(Reader& r)
{
    std::string out;
    // An element written as <si/> has no end node, so reading on would swallow the item after it.
    if (r.empty())
        return out;
    // The loop stops at the item's own end tag, which has the same depth as its start tag, so the
    // caller's next read() moves on to whatever follows the item.
    const int itemDepth = r.depth();
    std::vector<std::string> stack;
    while (r.read() == 1 && r.depth() > itemDepth) {
        if (r.type() == XML_READER_TYPE_ELEMENT) {
            // Empty elements are not pushed, because no end node would come to pop them and the
            // stack would no longer match the nesting.
            if (!r.empty())
                stack.push_back(r.local());
        } else if (r.type() == XML_READER_TYPE_END_ELEMENT) {
            stack.pop_back();
        } else if (isText(r.type()) && !stack.empty() && stack.back() == "t" &&
                   std::find(stack.begin(), stack.end(), "rPh") == stack.end()) {
            // The text counts only if t is its direct parent and rPh is nowhere above it. In the
            // third item of kSst this joins "rich" and " text" and leaves out PHONETIC.
            out += r.value();
        }
    }
    // Decoded once, after the runs have been joined: _x000D_ becomes a carriage return, while
    // _x005F_x0041_ becomes the plain text _x0041_ and is not decoded again.
    decodeCellTextEscapes(out);
    return out;
}

// Gives the shared strings in document order, because cells refer to them by index; an empty item
// still takes a place. If libxml2 reports an error, the items read before it are dropped and the
// result is nullopt.
std::optional<std::vector<std::string>> referenceStrings(const std::string& xml)
{
    Reader r(xml);
    std::vector<std::string> out;
    int rc;
    while ((rc = r.read()) == 1)
        if (r.type() == XML_READER_TYPE_ELEMENT && r.depth() == 1 && r.local() == "si" && r.main())
            out.push_back(referenceItem(r));
    if (rc < 0)
        return std::nullopt;
    return out;
}

// One line per row and per cell: "row 3 hidden" / "C3 n 1.5 f" ...
std::optional<std::vector<std::string>> referenceSheet(const std::string& xml, const std::vector<std::string>& sst)
{
    Reader r(xml);
    std::vector<std::string> out;
    int rc;
    // Position of the last row and cell seen. A row or cell without an r attribute takes the next
    // number after these, and the column starts again with each row.
    int rowNumber = 0, column = 0;
    while ((rc = r.read()) == 1) {
        if (r.type() != XML_READER_TYPE_ELEMENT || !r.main())
            continue;
        // Depth 2 is a row inside a child of the root. The depth tests here and for cells keep out
        // lookalikes such as the row in the extLst of kSheet, which lies at depth 3 with its cell
        // at depth 4.
        if (r.depth() == 2 && r.local() == "row") {
            const auto rr = r.attribute("r");
            // std::stoi throws when r is not a number or does not fit; compare catches that and
            // treats the sheet as unusable for comparison.
            rowNumber = rr ? std::stoi(*rr) : rowNumber + 1;
            column = 0;
            const auto hidden = r.attribute("hidden");
            out.push_back("row " + std::to_string(rowNumber) + ((hidden == "1" || hidden == "true") ? " hidden" : ""));
        } else if (r.depth() == 3 && r.local() == "c") {
            // Starts from the implied position, which a given reference then overrides. The row in
            // the reference wins over that of the enclosing row; ordered later drops sheets where
            // the two disagree.
            int row = rowNumber, col = column + 1;
            if (const auto ref = r.attribute("r"); ref && !parseCellReference(*ref, row, col))
                return std::nullopt;
            column = col;
            const std::string type = r.attribute("t").value_or("n");
            const std::string style = r.attribute("s").value_or("0");
            // Kept optional to tell a cell without <v> from one with an empty <v>. A boolean cell
            // shows the difference: the first is blank, the second reads as "b 0".
            std::optional<std::string> v;
            std::string inlineText;
            bool hasInline = false, formula = false;
            if (!r.empty()) {
                const int cellDepth = r.depth();
                while ((rc = r.read()) == 1 && r.depth() > cellDepth) {
                    // Takes direct children of the cell only; text inside <is> is consumed by
                    // referenceItem, which leaves the reader on the closing tag.
                    if (r.type() != XML_READER_TYPE_ELEMENT || r.depth() != cellDepth + 1 || !r.main())
                        continue;
                    if (r.local() == "v") {
                        std::string text;
                        if (!r.empty()) {
                            const int d = r.depth();
                            while ((rc = r.read()) == 1 && r.depth() > d)
                                if (isText(r.type()))
                                    text += r.value();
                        }
                        v = text;
                    } else if (r.local() == "f") {
                        formula = true;
                    } else if (r.local() == "is") {
                        hasInline = true;
                        inlineText = referenceItem(r);
                    }
                }
                // The error has to be caught before a line is built, or a cell cut off halfway
                // would be reported with whatever part had been read.
                if (rc < 0)
                    return std::nullopt;
            }
            std::string value;
            if (type == "n") {
                // A value of nothing but white space means no number. Otherwise std::stod skips
                // leading blanks and stops at trailing ones, so "  7 " reads as 7.
                if (!v || v->find_first_not_of(" \t\r\n") == std::string::npos)
                    value = "blank";
                else
                    value = "n " + number(std::stod(*v));
            } else if (type == "s") {
                // Both std::stoul and at() throw on an unusable index, which makes compare give up
                // the reference reading instead of inventing a text.
                value = v ? "s " + sst.at(std::stoul(*v)) : "blank";
            } else if (type == "inlineStr") {
                // The <is> text has priority and <v> is the fallback, for cells that declare an
                // inline string but store it as a plain value.
                value = hasInline ? "s " + inlineText : v ? "s " + *v : "blank";
            } else if (type == "str") {
                std::string text = v.value_or("");
                decodeCellTextEscapes(text);
                value = v ? "s " + text : "blank";
            } else if (type == "b") {
                value = v ? std::string("b ") + ((*v == "1" || *v == "true") ? "1" : "0") : "blank";
            } else if (type == "e") {
                value = v ? "e " + *v : "blank";
            } else if (type == "d") {
                double serial = 0;
                // A date is reported as a number, the form in which the scanner's cells hold it.
                // The word "bad" is one that scan never writes, so a scanner that accepts an
                // unreadable date fails the comparison.
                value = v && parseIsoDate(*v, serial) ? "n " + number(serial) : "bad";
            }
            out.push_back(cellReference(row, col) + " " + value + " s" + style + (formula ? " f" : ""));
        }
    }
    if (rc < 0)
        return std::nullopt;
    return out;
}

// ---- the scanner's reading in the same form -------------------------------------------------------------------------

struct Scanned {
    std::vector<std::string> strings;
    std::vector<std::string> lines;
};

Scanned scan(const std::string& sheetXml, const std::string& sstXml, std::size_t chunk)
{
    Scanned result;
    StringTable strings;
    std::size_t shared = 0;
    if (!sstXml.empty()) {
        MemorySource source(sstXml);
        shared = readSharedStrings(source, strings, chunk);
    }
    // Copied before the worksheet is read, because texts found in the sheet go into the same table
    // and would otherwise appear among the shared strings.
    for (std::size_t i = 0; i < strings.size(); ++i)
        result.strings.emplace_back(strings[i]);
    Sheet sheet;
    MemorySource source(sheetXml);
    std::size_t budget = 1'000'000;
    // Gets the table and the result of readSharedStrings, so the shared strings have to be read
    // first. That result stays 0 when the book has no such part.
    readWorksheet(source, sheet, strings, shared, budget, chunk);
    for (const Row& row : sheet.rows) {
        result.lines.push_back("row " + std::to_string(row.number) + (row.hidden ? " hidden" : ""));
        for (const Cell& c : row.cells) {
            std::string value;
            switch (c.kind) {
            case CellKind::Blank:
                value = "blank";
                break;
            case CellKind::Number:
                value = "n " + number(c.value.number);
                break;
            case CellKind::String:
                // For strings and errors the cell holds an index into the table, not the text
                // itself, so the table must live as long as the cells are used.
                value = "s " + std::string(strings[c.value.text]);
                break;
            case CellKind::Boolean:
                value = std::string("b ") + (c.value.number != 0 ? "1" : "0");
                break;
            case CellKind::Error:
                value = "e " + std::string(strings[c.value.text]);
                break;
            }
            // Has to match the line built in referenceSheet character by character, including the
            // style 0 for a cell without one and the trailing f for a formula.
            result.lines.push_back(cellReference(static_cast<int>(row.number), c.column) + " " + value + " s" +
                                   std::to_string(c.style) + ((c.flags & Cell::kFormula) ? " f" : ""));
        }
    }
    return result;
}

// True when rows ascend and cells ascend within their rows, the order the scanner keeps them in; a damaged sheet
// can repeat rows or cells, which the two readings resolve differently, so such sheets are not compared.
bool ordered(const std::vector<std::string>& lines)
{
    int lastRow = 0, lastColumn = 0;
    for (const auto& line : lines) {
        if (line.rfind("row ", 0) == 0) {
            // std::stoi stops at the first character that is not a digit, so a trailing " hidden"
            // does no harm.
            const int row = std::stoi(line.substr(4));
            if (row <= lastRow)
                return false;
            lastRow = row;
            lastColumn = 0;
        } else {
            int r = 0, c = 0;
            parseCellReference(line.substr(0, line.find(' ')), r, c);
            // Also rejects a cell whose reference names a row other than the one it stands in, for
            // example C4 inside row 3.
            if (r != lastRow || c <= lastColumn)
                return false;
            lastColumn = c;
        }
    }
    return true;
}

// Compares the two readings; `where` names the case in failures. With `mustAccept` the scanner has to read what
// libxml2 reads; without it (damaged input) it may refuse what it finds wrong. False when there was nothing to
// compare (libxml2 refused the input, or it repeats rows or cells).
bool compare(const std::string& sheetXml, const std::string& sstXml, const std::string& where, bool mustAccept = true)
{
    // Begins as an empty list, not as nullopt, so a book without shared strings is compared
    // against zero strings. Nullopt then means that libxml2 refused the part.
    std::optional<std::vector<std::string>> referenceSst = std::vector<std::string>();
    if (!sstXml.empty())
        referenceSst = referenceStrings(sstXml);
    std::optional<std::vector<std::string>> reference;
    if (referenceSst) {
        try {
            reference = referenceSheet(sheetXml, *referenceSst);
        } catch (const std::exception&) {
            reference.reset(); // a shared-string index or number libxml2's reading cannot use either
        }
    }
    if (reference && !ordered(*reference))
        reference.reset();
    // With a chunk of one byte every token is split across reads, while the default chunk takes
    // the path used when no size is given; 7 and 64 put the breaks at different places inside tags
    // and values.
    for (std::size_t chunk :
         {std::size_t(1), std::size_t(7), std::size_t(64), std::size_t(4096), XmlScanner::kDefaultChunk}) {
        // Without a reference the scanner still runs, to show that it neither crashes nor throws
        // anything other than XmlError; another exception would escape and fail the test.
        if (!reference) {
            try {
                scan(sheetXml, sstXml, chunk);
            } catch (const XmlError&) {
            }
            continue;
        }
        Scanned mine;
        try {
            mine = scan(sheetXml, sstXml, chunk);
        } catch (const XmlError& e) {
            if (mustAccept)
                ADD_FAILURE() << where << " chunk " << chunk << ": the scanner refused what libxml2 read: " << e.what();
            // A refusal ends the comparison at this chunk size. It counts as compared when the
            // scanner had to accept the input, the failure being recorded already, and as nothing
            // to compare when it was free to refuse.
            return mustAccept;
        }
        EXPECT_EQ(mine.strings, *referenceSst) << where << " chunk " << chunk;
        EXPECT_EQ(mine.lines, *reference) << where << " chunk " << chunk;
        // One mismatch is enough, since the remaining chunk sizes would mostly repeat the same
        // long lists.
        if (::testing::Test::HasFailure())
            return true;
    }
    return reference.has_value();
}

// ---- inputs
// -----------------------------------------------------------------------------------------------------------

const char kSst[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="6" uniqueCount="6">
<si><t>plain</t></si>
<si><t xml:space="preserve"> spaced &amp; &lt;escaped&gt; </t></si>
<si><r><rPr><b/></rPr><t>rich</t></r><r><t xml:space="preserve"> text</t></r><rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>
<si><t>line&#10;break_x000D_ and _x005F_x0041_ and tab&#9;</t></si>
<si><t><![CDATA[<cdata & raw>]]></t></si>
<si/>
</sst>)";

// Row 2 uses the indices 0 to 5, one for each item of kSst, so the two parts belong together. The
// middle cells of row 7 have no position and must become C7 and D7 by following B7. The row inside
// extLst must not appear among the cells.
const char kSheet[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<dimension ref="B2:H9"/>
<sheetViews><sheetView tabSelected="1" workbookViewId="0"><selection activeCell="C3" sqref="C3"/></sheetView></sheetViews>
<cols><col min="2" max="3" width="12" customWidth="1"/><col min="5" max="5" hidden="1" width="9"/></cols>
<sheetData>
<row r="2" spans="2:8"><c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c><c r="D2" t="s"><v>2</v></c><c r="E2" t="s"><v>3</v></c><c r="F2" t="s"><v>4</v></c><c r="G2" t="s"><v>5</v></c></row>
<row r="3" hidden="1"><c r="B3"><v>1.5</v></c><c r="C3" s="2"><v>-12</v></c><c r="D3"><v>1E+20</v></c><c r="E3" s="3"/><c r="F3"><v></v></c><c r="G3" t="b"><v>1</v></c><c r="H3" t="e"><v>#DIV/0!</v></c></row>
<row r="5"><c r="B5"><f>SUM(B2:B3)</f><v>1.5</v></c><c r="C5" t="str"><f>"a"&amp;"b"</f><v>ab_x0009_</v></c><c r="D5" t="inlineStr"><is><t>inline &quot;quoted&quot;</t></is></c><c r="E5" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c><c r="F5" t="d"><v>2024-03-05T12:00:00</v></c></row>
<row r="7"><c r="B7"><v>  7 </v></c><c><v>8</v></c><c><v>9</v></c><c r="H7" t="b"><v>false</v></c></row>
<row r="9" hidden="true"><c r="B9" t="inlineStr"><is><t>Привет,
мир</t></is></c></row>
</sheetData>
<mergeCells count="1"><mergeCell ref="B9:C9"/></mergeCells>
<extLst><ext uri="{x}"><row><c r="A1"><v>99</v></c></row></ext></extLst>
</worksheet>)";

// A missing part gives an empty string, which compare and scan take to mean that the book has no
// shared strings.
std::string readPart(const std::filesystem::path& book, const std::string& part)
{
    auto package = Package::load(book);
    return package->has(part) ? package->read(part) : std::string();
}

// Equivalent rewritings of the XML: libxml2 reads the same document from them.
std::string mutateEquivalent(const std::string& xml, std::mt19937& rng)
{
    // The order of the steps matters, because later patterns run on text that earlier steps
    // changed. After white space has been added inside the tags, for example, the search for a
    // bare <v> no longer matches.
    std::string s = xml;
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    if (chance(50)) // attribute quotes
        s = std::regex_replace(s, std::regex("=\"([^\"<']*)\""), "='$1'");
    if (chance(50)) // white space before the end of tags
        s = std::regex_replace(s, std::regex("(<[A-Za-z][^<>]*?)(/?>)"), "$1 \n\t$2");
    if (chance(50)) // comments and processing instructions between elements
        s = std::regex_replace(s, std::regex("></"), "><!-- note --></");
    if (chance(30))
        s = std::regex_replace(s, std::regex("<row "), "<?pi data?><row ");
    if (chance(40)) // CDATA around values
        s = std::regex_replace(s, std::regex("<v>([^<]*)</v>"), "<v><![CDATA[$1]]></v>");
    // The digits 0 to 9 are the code points 0x30 to 0x39, so a digit after 3 forms its reference:
    // 7 becomes &#x37;. Digits already wrapped in CDATA follow a bracket and not a tag end, so
    // they are left alone, as references are not resolved there.
    if (chance(50)) // character references for digits in text
        s = std::regex_replace(s, std::regex(">([0-9])"), ">&#x3$1;");
    if (chance(40)) { // a prefix for the main namespace
        // Renaming the tags and changing the declaration go together; either one alone would leave
        // the elements outside the main namespace.
        s = std::regex_replace(s, std::regex("<(/?)([A-Za-z]+)([ />])"), "<$1x:$2$3");
        s = std::regex_replace(s, std::regex("xmlns=([\"'])"), "xmlns:x=$1");
    }
    // Allows for the optional prefix and for both kinds of quotes, since the steps above may have
    // changed them. Cells after a gap then move left: H7 in kSheet becomes E7, for both readings
    // alike.
    if (chance(30)) // no positions: each cell follows the one before
        s = std::regex_replace(s, std::regex("(<(?:x:)?c) r=[\"'][A-Z]+[0-9]+[\"']"), "$1");
    // Comes last so that it also reaches the line breaks added above. An XML parser turns CR LF
    // into a single LF, so the two-line text in B9 has to stay the same.
    if (chance(30)) // CR LF line ends
        s = std::regex_replace(s, std::regex("\n"), "\r\n");
    return s;
}

// Damage: flips, cuts and duplicates bytes. libxml2 decides whether the result is still XML.
std::string mutateDamage(const std::string& xml, std::mt19937& rng)
{
    std::string s = xml;
    const int edits = 1 + static_cast<int>(rng() % 4);
    // An earlier cut may leave nothing, and the remainder by a size of zero would be undefined, so
    // the loop ends when the text is empty.
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 4) {
        case 0:
            // The list has fourteen characters, mostly ones with a meaning in XML; the number
            // after % must follow its length, or the terminating zero could be picked.
            s[at] = static_cast<char>("<>/\"'&=; a1\n#x"[rng() % 14]);
            break;
        case 1:
            s.erase(at, 1 + rng() % 8);
            break;
        case 2:
            // Inserts a copy of up to 30 bytes in front of itself, which can repeat attributes,
            // tags or whole cells.
            s.insert(at, s.substr(at, std::min<std::size_t>(s.size() - at, 1 + rng() % 30)));
            break;
        default:
            s.resize(at);
        }
    }
    return s;
}

} // namespace

TEST(SheetScannerDifferentialTest, AgreesWithLibxml2OnAHandWrittenSheet)
{
    EXPECT_TRUE(compare(kSheet, kSst, "hand-written"));
    // and what it reads is right, not only equal to the reference
    const Scanned mine = scan(kSheet, kSst, 13);
    EXPECT_EQ(mine.strings[2], "rich text");
    // Four rules in one text: &#10; gives a line feed, _x000D_ a carriage return, _x005F_ an
    // underscore whose following x0041_ stays as it is, and &#9; a tab.
    EXPECT_EQ(mine.strings[3], "line\nbreak\r and _x0041_ and tab\t");
    EXPECT_EQ(mine.strings[4], "<cdata & raw>");
    EXPECT_NE(std::find(mine.lines.begin(), mine.lines.end(), "C5 s ab\t s0 f"), mine.lines.end());
    EXPECT_NE(std::find(mine.lines.begin(), mine.lines.end(), "D7 n 9 s0"), mine.lines.end());
    EXPECT_NE(std::find(mine.lines.begin(), mine.lines.end(), "row 9 hidden"), mine.lines.end());
}

TEST(SheetScannerDifferentialTest, AgreesWithLibxml2OnFixtureWorkbooks)
{
    for (const char* kind : {"reading", "formulas", "macro"}) {
        const auto& book = exceltest::fixture(kind);
        const auto package = Package::load(book);
        for (const auto& part : package->partNames()) {
            // A workbook package also holds parts that are not worksheets; the prefix picks out
            // those that readWorksheet can take.
            if (part.rfind("xl/worksheets/sheet", 0) != 0)
                continue;
            const std::string sst = readPart(book, "xl/sharedStrings.xml");
            EXPECT_TRUE(compare(package->read(part), sst, std::string(kind) + " " + part));
        }
    }
}

TEST(SheetScannerDifferentialTest, AgreesWithLibxml2OnMutatedSheets)
{
    // One generator feeds both loops, so each input depends on the draws before it; a new step in
    // a mutation changes the inputs that follow.
    std::mt19937 rng(20240305);
    const std::string fixtureSheet = readPart(exceltest::fixture("reading"), "xl/worksheets/sheet1.xml");
    int accepted = 0;
    for (int i = 0; i < 150 && !::testing::Test::HasFailure(); ++i) {
        const bool fromFixture = i % 3 == 0;
        const std::string sheet = mutateEquivalent(fromFixture ? fixtureSheet : std::string(kSheet), rng);
        // The fixture sheet goes without its shared strings. A shared-string cell in it would make
        // the index lookup throw and leave nothing to compare, so the threshold below also relies
        // on the fixture not needing them.
        const std::string sst = fromFixture ? std::string() : mutateEquivalent(kSst, rng);
        accepted += compare(sheet, sst, "equivalent #" + std::to_string(i)) ? 1 : 0;
    }
    // compare returns false without a failure when there is nothing to compare, so without this
    // count the loop could pass having checked nothing.
    EXPECT_GT(accepted, 140); // equivalent rewritings stay readable
    for (int i = 0; i < 300 && !::testing::Test::HasFailure(); ++i) {
        // Damages one part at a time: the strings in each fourth round, the sheet in the others.
        // The part left intact keeps a failure easy to trace.
        const bool damageSst = i % 4 == 0;
        compare(damageSst ? std::string(kSheet) : mutateDamage(kSheet, rng), damageSst ? mutateDamage(kSst, rng) : kSst,
                "damaged #" + std::to_string(i), false);
    }
}

// Rows of cells in the forms a large sheet is made of, and their near neighbours: numbers of every length and
// spelling, shared strings, booleans, formats, cells without a value, with and without positions, with attributes
// in another order or spaced otherwise, values longer than usual. Big enough that its cells cross the scanner's
// windows and chunks at every place.
std::string plainCellsSheet(std::mt19937& rng, int rows)
{
    auto below = [&](unsigned n) { return static_cast<int>(rng() % n); };
    auto digits = [&](int count) {
        std::string d;
        for (int i = 0; i < count; ++i)
            d.push_back(static_cast<char>('0' + below(10)));
        return d;
    };
    auto numberText = [&]() -> std::string {
        switch (below(8)) {
        case 0: // integers up to 17 digits (a zero is never written with a sign)
            // The fixed leading 1 rules out a negative zero, which the two readings could spell
            // differently, and brings the length to between 1 and 17 digits.
            return (below(3) == 0 ? "-1" : "1") + digits(below(17));
        case 1:
        case 2: // decimals of up to 17 digits, point anywhere
        {
            // The whole part has 1 to 9 digits and the fraction at most 17 less that, so 9 whole
            // digits leave room for up to 8 decimals.
            const int whole = 1 + below(9);
            return (below(3) == 0 ? "-" : "") + digits(whole) + "." + digits(1 + below(17 - whole));
        }
        case 3:
            // At most three digits and a two-digit exponent, for instance 12E-07, so the value
            // stays within the range of a double and std::stod does not throw.
            return digits(1 + below(3)) + "E" + (below(2) ? "-" : "+") + digits(1 + below(2));
        case 4:
            return " " + digits(1 + below(5)) + " ";
        case 5:
            return "0." + digits(1 + below(24)); // longer than a plain value
        case 6:
            return "+" + digits(1 + below(4));
        default:
            return "." + digits(1 + below(3));
        }
    };
    std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const std::string row = std::to_string(r);
        sheet += "<row r=\"" + row + "\">";
        const int cells = 1 + below(12);
        // Tracks the column by the rule both readings follow, starting at 0 in each row, so a cell
        // written without a position continues from the one before it and the references keep
        // ascending.
        for (int c = 1, column = 0; c <= cells; ++c) {
            std::string ref;
            if (below(15) == 0) {
                ++column; // no position: the next column
            } else {
                // Gaps of up to 700 give references of two and three letters. Twelve cells reach
                // column 8400 at most, which is within Excel's 16384 columns.
                column += below(20) == 0 ? 1 + below(700) : 1;
                std::string letters = columnLetters(column);
                if (below(30) == 0)
                    for (char& l : letters)
                        l = static_cast<char>(l - 'A' + 'a');
                ref = " r=\"" + letters + row + "\"";
            }
            const std::string style = below(3) == 0 ? "" : " s=\"" + std::to_string(below(5)) + "\"";
            std::string type, value;
            switch (below(7)) {
            case 0:
                // Draws 0 to 5, the indices of the six items in kSst, which the test passes along
                // with this sheet. An index outside it would make the whole sheet unusable as a
                // reference.
                type = " t=\"s\"", value = std::to_string(below(6));
                break;
            case 1:
                type = " t=\"b\"", value = below(2) ? "1" : "0";
                break;
            case 2:
                type = " t=\"n\"", value = numberText();
                break;
            default:
                value = numberText();
            }
            std::string attributes = ref + style + type;
            if (below(25) == 0)
                attributes = style + type + ref; // another order
            if (below(40) == 0)
                attributes += " ";
            switch (below(12)) {
            case 0:
                sheet += "<c" + attributes + "/>";
                break;
            case 1:
                sheet += "<c" + attributes + "></c>";
                break;
            case 2: // an empty value means none, but not for a shared string
                // An empty shared-string index would make std::stoul throw in referenceSheet, so
                // that type keeps its value. The line break also puts white space between cells.
                sheet += "\n  <c" + attributes + "><v>" + (type == " t=\"s\"" ? value : "") + "</v></c>";
                break;
            default:
                sheet += "<c" + attributes + "><v>" + value + "</v></c>";
            }
        }
        sheet += "</row>";
    }
    return sheet + "</sheetData></worksheet>";
}

TEST(SheetScannerDifferentialTest, AgreesWithLibxml2OnPlainCellsOfEveryForm)
{
    std::mt19937 rng(7);
    // EXPECT_TRUE fails if libxml2's reading could not be used, so the generator has to produce
    // nothing but readable sheets with ascending cells.
    for (int i = 0; i < 3 && !::testing::Test::HasFailure(); ++i)
        EXPECT_TRUE(compare(plainCellsSheet(rng, 400), kSst, "plain cells #" + std::to_string(i)));
}

TEST(SheetScannerDifferentialTest, RefusesDocumentTypesAndUnknownEntities)
{
    const std::string withDoctype = "<!DOCTYPE worksheet [<!ENTITY x \"boom\">]><worksheet/>";
    const std::string withEntity = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is>"
                                   "</c></row></sheetData></worksheet>";
    // Damage the reader must name: where it stands (line and column) or which cell it is.
    const std::string ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // The third line has two spaces and then the eleven characters of the row tag, so the wrong
    // closing tag begins at column 14, as the expected message says.
    const std::string mismatched = "<worksheet" + ns + ">\n<sheetData>\n  <row r=\"1\"></rov></sheetData></worksheet>";
    const std::string badReference = "<worksheet" + ns +
                                     "><sheetData><row r=\"1\"><c r=\"A0\"><v>1</v></c></row>"
                                     "</sheetData></worksheet>";
    // The reason is searched for inside the message, so the scanner may add text around it. For
    // the entity case substr(10) cuts off "<worksheet" so that the tag can be rebuilt with the
    // namespace.
    struct Case {
        std::string xml;
        const char* reason;
    } cases[] = {
        {withDoctype, "объявление типа документа (DTD) не допускается (строка 1, столбец 1)"},
        {"<worksheet" + ns + withEntity.substr(10), "неизвестная сущность &x;"},
        {mismatched, "закрывающий тег </rov> не закрывает <row> (строка 3, столбец 14)"},
        {badReference, "ячейка \"A0\" в строке 1"},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        StringTable strings;
        MemorySource source(c.xml);
        std::size_t budget = 10;
        try {
            readWorksheet(source, sheet, strings, 0, budget);
            // Reached only if the sheet was read without an exception, which is itself the
            // failure; an exception of another type passes the handler and fails the test as well.
            ADD_FAILURE() << "read without an error: " << c.xml;
        } catch (const XmlError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}
