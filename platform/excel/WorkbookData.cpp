/*
 * Reads an Excel package into sheets, a string table and styles, gives cells as values or as
 * display text, inserts columns, and writes the changed parts back. load() keeps the package as
 * read and the file's identity, and save() compares that identity with the disk before it writes.
 * insertColumns() moves cells in memory at once but only records the move in columnInserts;
 * formulas, defined names and other parts stay at their old positions until save() rewrites them
 * from the stored package. After a save the new package and identity replace the old ones, so the
 * next save starts from there.
 */
#include "platform/excel/WorkbookData.h"

#include "platform/excel/AutomationError.h"
#include "platform/excel/PackageWriter.h"
#include "platform/excel/PartDeflater.h"
#include "platform/excel/SaveFiles.h"
#include "platform/excel/SheetObjects.h"
#include "platform/excel/SheetWriter.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include <libxml/tree.h>

namespace platform::excel {

namespace {

[[noreturn]] void refuse(const std::string& message)
{
    throw AutomationError(hresult::ExcelError, message);
}

// Why a part of the file cannot be read: the part the error names (else the one being read) and whether the file
// is damaged or only beyond what the program accepts.
std::string partRefusal(const std::string& fullName, const std::string& reading, const XmlError& e)
{
    // The two cases are told apart by the error's dynamic type, so callers need to catch only
    // XmlError to get the right wording for both.
    const bool limit = dynamic_cast<const XmlLimitError*>(&e) != nullptr;
    return "Файл <" + fullName + "> " + (limit ? "отклонён" : "повреждён") + ": часть " +
           (e.part().empty() ? reading : e.part()) + ": " + e.what() + ".";
}

// Gives the Russian spelling of a stored error value, or null for one not listed, which
// appendDisplayText() then shows as it is stored.
const char* russianError(std::string_view text)
{
    if (text == "#N/A")
        return "#Н/Д";
    if (text == "#DIV/0!")
        return "#ДЕЛ/0!";
    if (text == "#VALUE!")
        return "#ЗНАЧ!";
    if (text == "#REF!")
        return "#ССЫЛКА!";
    if (text == "#NAME?")
        return "#ИМЯ?";
    if (text == "#NUM!")
        return "#ЧИСЛО!";
    if (text == "#NULL!")
        return "#ПУСТО!";
    if (text == "#GETTING_DATA")
        return "#ПОЛУЧЕНИЕ_ДАННЫХ";
    return nullptr;
}

// The characters that would break a tab-separated row apart: appendRowText() puts a cell holding
// one of them in quotes.
bool isTabBreakOrQuote(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == '"';
}

// Row copies ask this of nearly every cell, so it looks at sixteen bytes at a time where the processor can.
bool holdsTabBreakOrQuote(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
#if defined(__SSE2__)
    // Shorter texts go to the plain loop below: the last read here starts at end - 16, which would
    // lie before the beginning of the text.
    if (end - p >= 16) {
        auto any = [](const char* at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
            // The mask has one bit for each byte compared, so any match makes it nonzero.
            return _mm_movemask_epi8(hits) != 0;
        };
        // Stops with 1 to 16 bytes left, which the last read covers. For 40 bytes the loop reads
        // at 0 and 16 and stops at 32; the last read starts at 24 and ends exactly at the end of
        // the text.
        for (; end - p > 16; p += 16)
            if (any(p))
                return true;
        return any(end - 16); // the last sixteen bytes, overlapping those already looked at
    }
#endif
    for (; p < end; ++p)
        if (isTabBreakOrQuote(*p))
            return true;
    return false;
}

} // namespace

// Takes device, inode, size and modification time as the mark of one state of the file, cheap
// enough to compare before each save. stat() follows symbolic links, so the mark is that of the
// file behind the link. Nothing is returned if the file cannot be examined.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    // The seconds are widened before the multiplication so that it is done in 64 bits: 2 s and 5
    // ns give 2000000005.
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

// Compares only what follows the last slash of the type's address, because the transitional and
// strict forms of the format differ in what comes before it. A type must be longer than the name:
// with equal lengths the index of the slash would wrap below zero.
bool isRelationshipType(const std::string& type, std::string_view name)
{
    return type.size() > name.size() && type.compare(type.size() - name.size(), name.size(), name) == 0 &&
           type[type.size() - name.size() - 1] == '/';
}

// An empty sourcePart stands for the package itself. A part without a relationships part simply
// has no relationships, so the list is empty and no error is raised. Missing attributes become
// empty strings and are left for the caller to judge.
std::vector<Relationship> readRelationships(const Package& package, const std::string& sourcePart)
{
    std::vector<Relationship> out;
    const std::string relsPart = sourcePart.empty() ? std::string("_rels/.rels") : relationshipsPartOf(sourcePart);
    if (!package.has(relsPart))
        return out;
    const XmlDocument doc = XmlDocument::parse(package.read(relsPart), relsPart);
    for (xmlNode* r : childElements(doc.root(), "Relationship")) {
        Relationship rel;
        rel.id = attribute(r, "Id").value_or("");
        rel.type = attribute(r, "Type").value_or("");
        rel.external = attribute(r, "TargetMode").value_or("") == "External";
        const std::string target = attribute(r, "Target").value_or("");
        // An internal target is written relative to its source part and is turned into a full part
        // name here, so callers can hand it straight to the package. An external one is not a part
        // and stays as written.
        rel.target = rel.external ? target : resolvePartName(sourcePart, target);
        out.push_back(std::move(rel));
    }
    return out;
}

// Builds the whole workbook or throws. The order matters: the workbook part gives the
// relationships, these give strings and styles, and only then are the sheets read, since their
// cells refer to the string table.
std::shared_ptr<WorkbookData> WorkbookData::load(const std::filesystem::path& fullName, const PackageLimits& limits)
{
    auto book = std::make_shared<WorkbookData>();
    book->fullName = fullName.string();
    book->name = fullName.filename().string();
    const auto before = identityOf(fullName);
    book->package = Package::load(fullName, limits);
    const Package& package = *book->package;
    // Serves twice: as the workbook part to try when no relationship names one, and later as the
    // part being read, for an XmlError that does not name its own.
    std::string part = "xl/workbook.xml";
    try {
        for (const auto& rel : readRelationships(package, ""))
            if (isRelationshipType(rel.type, "officeDocument") && !rel.external) {
                part = rel.target;
                break;
            }
        // A binary workbook is recognised by its part name before anything is parsed, so the user
        // is told about the format and not about damaged XML.
        if (part.size() >= 4 && part.compare(part.size() - 4, 4, ".bin") == 0)
            refuse("Файл <" + book->fullName +
                   "> сохранён в двоичном формате Excel (.xlsb): такие книги не поддерживаются; поддерживаются "
                   "книги Excel .xlsx и .xlsm.");
        if (!package.has(part))
            refuse("Файл <" + book->fullName +
                   "> не является книгой Excel: в нём нет части книги; "
                   "поддерживаются книги Excel .xlsx и .xlsm.");
        book->workbookPart = part;
        book->workbookXml = XmlDocument::parse(package.read(part), part);
        xmlNode* root = book->workbookXml.root();
        if (xmlNode* pr = firstChild(root, "workbookPr")) {
            const auto v = attribute(pr, "date1904").value_or("0");
            // An XML boolean may be written either way.
            book->date1904 = v == "1" || v == "true";
        }
        // A tab that is missing or not a number becomes 0. Its range can be checked only when the
        // sheets are counted, further down.
        if (xmlNode* view = firstChild(firstChild(root, "bookViews"), "workbookView"))
            book->activeTab = platform::text::parseInt32(attribute(view, "activeTab").value_or("0")).value_or(0);

        const auto rels = readRelationships(package, part);
        auto target = [&](const std::string& id) -> const Relationship* {
            for (const auto& r : rels)
                if (r.id == id)
                    return &r;
            return nullptr;
        };
        // The whole list is walked before any sheet is read, as the strings may be listed after
        // the sheets that use them. A listed strings or styles part that is not in the package is
        // passed over, while a missing sheet part is refused below.
        for (const auto& r : rels) {
            if (r.external)
                continue;
            if (isRelationshipType(r.type, "sharedStrings") && package.has(r.target)) {
                auto source = package.openInBackground(r.target);
                part = r.target;
                book->sharedCount = readSharedStrings(*source, book->strings);
            } else if (isRelationshipType(r.type, "styles") && package.has(r.target)) {
                part = r.target;
                book->stylesPart = r.target;
                book->styles.load(package.read(r.target), r.target);
            }
        }

        std::size_t budget = static_cast<std::size_t>(limits.cells);
        for (xmlNode* s : childElements(firstChild(root, "sheets"), "sheet")) {
            auto sheet = std::make_unique<Sheet>();
            sheet->info.name = attribute(s, "name").value_or("");
            // This id leads to the sheet's part through the relationships, so it is looked up in
            // their namespace.
            sheet->info.relId = attribute(s, "id", kRelationshipsNs).value_or("");
            const Relationship* rel = target(sheet->info.relId);
            if (!rel || rel->external || !package.has(rel->target))
                refuse("Файл <" + book->fullName + "> повреждён: нет части листа \"" + sheet->info.name + "\".");
            sheet->info.part = rel->target;
            if (isRelationshipType(rel->type, "worksheet")) {
                part = rel->target;
                auto source = package.openInBackground(rel->target);
                readWorksheet(*source, *sheet, book->strings, book->sharedCount, budget);
            } else {
                // Such sheets keep their place in the list without their content being read; left
                // out, they would make activeTab point at a different tab from the one the file
                // means.
                sheet->info.kind =
                    isRelationshipType(rel->type, "chartsheet") ? SheetInfo::Kind::Chartsheet : SheetInfo::Kind::Other;
            }
            book->sheets.push_back(std::move(sheet));
        }
        if (book->sheets.empty())
            refuse("Файл <" + book->fullName + "> повреждён: в книге нет листов.");
        // With three sheets the tabs 0 to 2 are kept, and 3 or -1 falls back to the first sheet.
        if (book->activeTab < 0 || book->activeTab >= static_cast<int>(book->sheets.size()))
            book->activeTab = 0;
        // Remembered after the correction above, so that opening a file with a bad tab does not by
        // itself make save() rewrite the workbook part.
        book->partActiveTab = book->activeTab;
    } catch (const XmlError& e) {
        refuse(partRefusal(book->fullName, part, e));
    }
    // The identity taken before reading: a save that lands while we read makes the file look changed later.
    book->identity = before.value_or(FileIdentity{});
    return book;
}

// A missing cell and a blank one both give an empty value. Texts and errors are held in the cell
// as indexes into the string table, not as characters.
platform::text::Variant WorkbookData::value(const Cell* cell) const
{
    using platform::text::Variant;
    if (!cell)
        return Variant();
    switch (cell->kind) {
    case CellKind::Blank:
        return Variant();
    case CellKind::Number:
        // A workbook on the 1904 date system counts days from 1 January 1904, which is day 1462 in
        // the 1900 system: a stored 10 is returned as 1472. Numbers without a date format are not
        // days and stay as they are.
        if (styles.isDate(cell->style))
            return Variant(Variant::Date{cell->value.number + (date1904 ? 1462 : 0)});
        return Variant(cell->value.number);
    case CellKind::String:
        return Variant(strings[cell->value.text]);
    case CellKind::Boolean:
        return Variant(cell->value.number != 0);
    case CellKind::Error:
        return Variant(Variant::Error{std::string(strings[cell->value.text])});
    }
    return Variant();
}

// Adds the cell's text to what the string already holds and tells whether the added part must be
// quoted in a tab-separated row. The quoting itself is left to appendRowText(), so displayText()
// can use the plain text.
bool WorkbookData::appendDisplayText(std::string& out, const Cell& cell) const
{
    const std::size_t start = out.size();
    // The view is made at each call, after the text was added, because adding may move the
    // string's buffer.
    auto appended = [&] { return std::string_view(out).substr(start); };
    switch (cell.kind) {
    case CellKind::Blank:
        return false;
    case CellKind::Number: {
        const NumberFormat& format = styles.numberFormat(cell.style);
        format.appendNumber(out, cell.value.number + (date1904 && format.isDate() ? 1462 : 0));
        // A bare number holds none, unless the decimal separator were set to one of them.
        return (!format.showsBareNumbers() || isTabBreakOrQuote(platform::text::decimalSeparator())) &&
               holdsTabBreakOrQuote(appended());
    }
    case CellKind::String: {
        const NumberFormat& format = styles.numberFormat(cell.style);
        format.appendText(out, strings[cell.value.text]);
        // Text shown unchanged has the same answer wherever it occurs, so the one kept for its
        // table entry is used. A format that adds or alters characters makes the result worth
        // looking at anew.
        return format.showsTextAsIs() ? textHoldsTabBreakOrQuote(cell.value.text) : holdsTabBreakOrQuote(appended());
    }
    case CellKind::Boolean:
        out += cell.value.number != 0 ? "ИСТИНА" : "ЛОЖЬ";
        return false;
    case CellKind::Error: {
        const std::string_view text = strings[cell.value.text];
        const char* russian = russianError(text);
        if (russian)
            out += russian;
        else
            out += text;
        // The Russian spellings hold no such character, but an error text taken from the file as
        // it stands might.
        return holdsTabBreakOrQuote(appended());
    }
    }
    return false;
}

// Writes the columns from first to last with a tab between them and no line end. A null row or a
// missing cell gives an empty field: columns 2 to 4 with only "a" in column 3 come out as a tab,
// "a" and a tab.
void WorkbookData::appendRowText(std::string& out, const Row* row, int first, int last) const
{
    // Written through a pointer into room made ahead (the string's whole capacity at a time), the string cut to
    // what was written at the end: the common cells cost no bookkeeping of the string's length each.
    std::size_t length = out.size();
    // Here length counts the bytes really written, while the string's own size is only the room
    // available. A call may move the buffer, so a pointer from an earlier call must not be used
    // after a later one.
    auto room = [&](std::size_t bytes) __attribute__((always_inline))
    {
        if (out.size() - length < bytes) [[unlikely]]
            out.resize(std::max(length + bytes, out.capacity()));
        return out.data() + length;
    };
    const bool separatorNeedsQuotes = isTabBreakOrQuote(platform::text::decimalSeparator());
    const Cell* cell = nullptr;
    const Cell* cellsEnd = nullptr;
    if (row) {
        cellsEnd = row->cells.data() + row->cells.size();
        // The search and the walk that follows rely on the row's cells being sorted by column.
        // Cells before the first wanted column are skipped at once.
        cell = std::lower_bound(row->cells.data(), cellsEnd, first,
                                [](const Cell& c, int column) { return c.column < column; });
    }
    for (int c = first; c <= last; ++c) {
        // Room for the tab and a number is asked for together, so the fast path for numbers needs
        // no second check.
        char* at = room(1 + NumberFormat::kFastRoom);
        if (c > first) {
            *at++ = '\t';
            ++length;
        }
        // The cell pointer stays where it is, since that cell belongs to a later column or there
        // are none left.
        if (cell == cellsEnd || cell->column != c)
            continue;
        const Cell& current = *cell++;
        const std::size_t start = length;
        bool quote = false;
        bool done = false;
        if (current.kind == CellKind::Number) {
            const NumberFormat& format = styles.numberFormat(current.style);
            if (format.showsBareNumbers()) {
                // 32 bytes to spare after the text: short texts are copied as 32 bytes, without a call.
                char buffer[NumberFormat::kFastRoom + 32];
                char* const end = buffer + NumberFormat::kFastRoom;
                // The text ends at the end of its room and begins wherever the returned pointer
                // says, so the difference is its length. Null means this number has no fast form
                // and goes the general way below.
                if (const char* text = format.fastText(current.value.number, end)) {
                    const auto size = static_cast<std::size_t>(end - text);
                    if (size <= 32)
                        std::memcpy(at, text, 32);
                    else
                        std::memcpy(at, text, size);
                    length += size;
                    quote = separatorNeedsQuotes && holdsTabBreakOrQuote(std::string_view(at, size));
                    done = true;
                }
            }
        } else if (current.kind == CellKind::String) {
            const NumberFormat& format = styles.numberFormat(current.style);
            if (format.showsTextAsIs()) {
                const std::string_view text = strings[current.value.text];
                // Room is asked for again because a text can be far longer than what was reserved
                // for a number.
                std::memcpy(room(text.size()), text.data(), text.size());
                length += text.size();
                // The answer is kept for each string table entry, so a text repeated down a column
                // is searched only once.
                quote = textHoldsTabBreakOrQuote(current.value.text);
                done = true;
            }
        }
        if (!done) {
            // The general way appends to the string itself. Without this cut its text would land
            // after the unused room, and stray bytes would stand between the fields.
            out.resize(length);
            quote = appendDisplayText(out, current);
            length = out.size();
        }
        if (quote) {
            // Quotes inside are doubled, so a"b becomes "a""b". The result is built apart because
            // it is longer than the text it overwrites.
            std::string quoted = "\"";
            for (char ch : std::string_view(out.data() + start, length - start)) {
                if (ch == '"')
                    quoted.push_back('"');
                quoted.push_back(ch);
            }
            quoted.push_back('"');
            // Going back to the start of the field keeps the tab before it and replaces only the
            // cell's text.
            length = start;
            std::memcpy(room(quoted.size()), quoted.data(), quoted.size());
            length += quoted.size();
        }
    }
    // Removes the room that was never filled, so the caller sees only written text.
    out.resize(length);
}

// Works out the answer on first request and keeps it in a list that runs parallel to the string
// table. The index must be one of the table's. When writtenText() has added strings, the list
// grows with the new entries unknown and the old answers kept.
bool WorkbookData::findOutTextHolds(std::uint32_t index) const
{
    if (m_textHolds.size() <= index)
        m_textHolds.resize(strings.size(), Holds::Unknown);
    Holds& holds = m_textHolds[index];
    if (holds == Holds::Unknown)
        holds = holdsTabBreakOrQuote(strings[index]) ? Holds::Yes : Holds::No;
    return holds == Holds::Yes;
}

// Tells whether any defined name refers to cells the inserts move. With apply false the document
// stays untouched, and the call serves to find a reference that cannot be moved, which is thrown
// as UnmovableReference.
bool WorkbookData::shiftDefinedNames(XmlDocument& document, const std::vector<ColumnInsert>& inserts, bool apply)
{
    bool changed = false;
    for (xmlNode* name : childElements(firstChild(document.root(), "definedNames"), "definedName")) {
        const std::string text = textOf(name);
        const std::string moved = shiftFormula(text, "", inserts);
        if (moved != text) {
            changed = true;
            if (apply)
                setText(name, moved);
        }
    }
    return changed;
}

// Takes the chain out in all three places that mention it: the workbook's relationships, the
// package's parts and the content types. Leaving one behind would make the package refer to a part
// it no longer has. The results go into the caller's collections; the held package is not altered.
void WorkbookData::removeCalculationChain(std::set<std::string>& removed,
                                          std::map<std::string, PartContent>& replaced) const
{
    const std::string relsPart = relationshipsPartOf(workbookPart);
    if (!package->has(relsPart))
        return;
    XmlDocument rels = XmlDocument::parse(package->read(relsPart), relsPart);
    std::string chain;
    for (xmlNode* r : childElements(rels.root(), "Relationship"))
        if (isRelationshipType(attribute(r, "Type").value_or(""), "calcChain")) {
            chain = resolvePartName(workbookPart, attribute(r, "Target").value_or(""));
            // libxml2 does not detach a node when freeing it, so it must be unlinked first or the
            // tree would keep a pointer to freed memory.
            xmlUnlinkNode(r);
            xmlFreeNode(r);
        }
    // No relationship of that type was found, so nothing has been altered and no part needs
    // replacing.
    if (chain.empty())
        return;
    replaced[relsPart].bytes = rels.serialize();
    const auto index = package->find(chain);
    // The name comes from the package's own list, so the part is removed under the spelling it is
    // stored with.
    if (index >= 0)
        removed.insert(package->partNames()[static_cast<std::size_t>(index)]);
    if (package->has("[Content_Types].xml")) {
        XmlDocument types = XmlDocument::parse(package->read("[Content_Types].xml"), "[Content_Types].xml");
        for (xmlNode* o : childElements(types.root(), "Override"))
            if (platform::text::equalsIgnoreCase(attribute(o, "PartName").value_or(""), "/" + chain)) {
                xmlUnlinkNode(o);
                xmlFreeNode(o);
            }
        replaced["[Content_Types].xml"].bytes = types.serialize();
    }
}

std::vector<SheetInfo> WorkbookData::sheetInfos() const
{
    std::vector<SheetInfo> infos;
    for (const auto& s : sheets)
        infos.push_back(s->info);
    return infos;
}

// Excel treats sheet names that differ only in case as the same, and so does this search. The
// pointer stays owned by the workbook; null means there is no such sheet.
Sheet* WorkbookData::findSheet(const std::string& name) const
{
    for (const auto& s : sheets)
        if (platform::text::equalsIgnoreCase(s->info.name, name))
            return s.get();
    return nullptr;
}

// Makes room for count columns in front of column at, counted from 1. Everything that can be
// refused is tried first, on a copy of the list of inserts, so a refusal leaves the workbook as it
// was. The file's stored parts are changed only by save().
void WorkbookData::insertColumns(Sheet& sheet, int at, int count)
{
    const std::string what = "Столбец не вставлен в лист \"" + sheet.info.name + "\" книги <" + fullName + ">: ";
    requireWritable(sheet);
    // Everything that will be written again must take the move: check before changing anything.
    std::vector<ColumnInsert> inserts = columnInserts;
    inserts.push_back({sheet.info.name, at, count});
    std::string reading = workbookPart;
    try {
        const SheetObjects objects(*package, workbookPart, sheetInfos());
        std::vector<std::string> unmovable;
        // Two sources are joined: elements noted in the sheet's own part and objects found in the
        // parts that belong to it. All are named in one message.
        for (const auto& element : sheet.unmovable)
            unmovable.push_back(element + " " + sheet.info.part);
        for (auto& object : objects.unmovable(sheet.info.name))
            unmovable.push_back(std::move(object));
        if (!unmovable.empty()) {
            std::string names;
            for (const auto& n : unmovable)
                names += (names.empty() ? "" : ", ") + n;
            refuse(what + "на листе есть объекты, которые программа не умеет сдвигать (" + names +
                   "); книга не изменена. Вставьте столбец ошибок в Excel вручную (ячейка B1: #error).");
        }
        // As Excel, nothing is pushed off the sheet's last column.
        for (const auto& row : sheet.rows)
            for (auto cell = row.cells.rbegin(); cell != row.cells.rend() && cell->column > kMaxColumns - count; ++cell)
                if (cell->used())
                    refuse(what + "ячейка " + cellReference(static_cast<int>(row.number), cell->column) +
                           " сдвинулась бы за последний столбец листа; книга не изменена.");
        for (const auto& s : sheets) {
            if (!needsTrialRewrite(*s, inserts))
                continue;
            reading = s->info.part;
            auto source = package->open(s->info.part);
            // The output goes nowhere. The rewrite is run for the exceptions it throws when a
            // reference cannot be moved.
            PartOutput discard(nullptr);
            rewriteWorksheet(*source, *s, strings, inserts, discard);
        }
        reading = workbookPart;
        // The moved parts are thrown away here; save() asks for them again, with the new column
        // names.
        objects.moved(inserts);
        shiftDefinedNames(workbookXml, inserts, false);
    } catch (const UnmovableReference& e) {
        refuse(what + "в книге есть ссылка, которую программа не сможет сдвинуть без искажений (" +
               std::string(e.what()) + "); книга не изменена.");
    } catch (const XmlError& e) {
        refuse(what + "часть " + (e.part().empty() ? reading : e.part()) + ": " + e.what() + ".");
    }

    // From here on the workbook is changed. The cells stay sorted, as all from the insertion point
    // on move by the same amount.
    for (auto& row : sheet.rows)
        for (auto& cell : row.cells)
            if (cell.column >= at)
                cell.column = static_cast<std::uint16_t>(cell.column + count);
    // Built as a new map, since a map's keys cannot be altered in place. An insert of one column
    // at 3 carries a change in column 3 to 4 and leaves one in column 2.
    std::map<int, std::map<int, CellChange>> changes;
    for (const auto& [row, columns] : sheet.changedCells)
        for (const auto& [column, change] : columns)
            changes[row][column >= at ? column + count : column] = change;
    sheet.changedCells = std::move(changes);
    std::vector<ColumnSpan> spans;
    for (auto& span : sheet.columns) {
        // For two columns inserted at 4, a span 2 to 5 becomes 2 to 7, while a span 4 to 5 moves
        // whole to 6 to 7. One that ends at 3 is left alone.
        if (span.min >= at) {
            span.min += count;
            span.max += count;
        } else if (span.max >= at) {
            span.max += count; // the new columns take the format of the span they open up
        }
        // A span formatted to the sheet's end stays at its end; one pushed off it is gone.
        if (span.min > kMaxColumns)
            continue;
        span.max = std::min(span.max, kMaxColumns);
        spans.push_back(std::move(span));
    }
    sheet.columns = std::move(spans);
    int row = 0, column = 0;
    // An active cell that cannot be parsed as a reference is kept as it is.
    if (parseCellReference(sheet.activeCell, row, column) && column >= at)
        sheet.activeCell = cellReference(row, column + count);
    sheet.columnsChanged = true;
    sheet.cellsChanged();
    // The list keeps the earlier inserts as well: the stored parts still have their old positions,
    // so save() must apply all moves made since the last one, in order.
    columnInserts = std::move(inserts);
    modified = true;
}

// Gives the full list of column names for each table part where one changed. It may also write
// header cells, so it has to run before save() decides which sheets to rewrite.
std::map<std::string, std::vector<std::string>> WorkbookData::nameTableColumns(const SheetObjects& objects)
{
    std::map<std::string, std::vector<std::string>> renamed;
    for (const TableHeader& header : objects.tableHeaders(columnInserts)) {
        Sheet* sheet = findSheet(header.sheet);
        if (!sheet || header.row == 0)
            continue;
        const auto changes = sheet->changedCells.find(header.row);
        std::vector<std::string> names = header.names;
        bool changed = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int column = header.left + static_cast<int>(i);
            // An empty name marks a column that the inserts added. Other columns are looked at
            // only if their header cell was changed, so untouched names stay as the file has them.
            const bool added = header.names[i].empty();
            if (!added && (changes == sheet->changedCells.end() || !changes->second.count(column)))
                continue;
            const std::string text = displayText(sheet->findCell(header.row, column));
            // Compared with the list as it stands now, including names given earlier in this loop,
            // so two added columns cannot receive the same name.
            std::vector<std::string> others = names;
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
            const std::string name = SheetObjects::uniqueColumnName(text, others);
            // The name had to differ from what the header shows, for example to be unique, so the
            // cell is given the name as text. The two must agree in the saved file.
            if (name != text) {
                Cell& cell = sheet->ensureCell(header.row, column);
                cell.kind = CellKind::String;
                cell.value.text = writtenText(name);
                cell.flags = 0;
                sheet->markCell(header.row, column, CellChange::Replaced);
                sheet->cellsChanged();
            }
            if (name != names[i]) {
                names[i] = name;
                changed = true;
            }
        }
        if (changed)
            renamed[header.part] = std::move(names);
    }
    return renamed;
}

// Returns the table index for a text the program writes, adding it only the first time. Only texts
// added here are searched, so one equal to a string read from the file may get an entry of its
// own.
std::uint32_t WorkbookData::writtenText(std::string_view text)
{
    if (const auto it = m_writtenTexts.find(text); it != m_writtenTexts.end())
        return it->second;
    const auto index = static_cast<std::uint32_t>(strings.size());
    strings.push_back(text);
    // Keyed by the table's own copy, which stays where it is while texts are added.
    m_writtenTexts.emplace(strings[index], index);
    return index;
}

bool WorkbookData::onDiskAsRead() const
{
    const auto now = identityOf(fullName);
    // The bytes are compared only if the identity matches, because that comparison has to go
    // through the whole file. It finds a change of content that left size and time as they were.
    return now && *now == identity && fileHolds(fullName, package->bytes());
}

// The flags are tested first, so the costlier comparison with the original content is made only
// for sheets that were worked on. Content put back as it was does not count as a change.
bool WorkbookData::hasChanges() const
{
    if (modified)
        return true;
    for (const auto& sheet : sheets)
        if ((sheet->rowsChanged && sheet->rowsDiffer()) || (sheet->columnsChanged && sheet->columnsDiffer()))
            return true;
    return false;
}

void WorkbookData::requireWritable(const Sheet& sheet) const
{
    if (sheet.rowsOutOfOrder)
        refuse("Лист \"" + sheet.info.name + "\" книги <" + fullName +
               "> нельзя изменить: строки в файле записаны не по порядку или повторяются, и программа не сможет "
               "сохранить лист без искажений. Пересохраните книгу в Excel.");
}

// A sheet with formulas counts even when the columns went into another sheet, because its formulas
// may refer there. One without formulas is touched only by inserts of its own.
bool WorkbookData::touchedByInserts(const Sheet& sheet, const std::vector<ColumnInsert>& inserts)
{
    return !inserts.empty() && sheet.info.kind == SheetInfo::Kind::Worksheet &&
           (sheet.formulas || affects(inserts, sheet.info.name));
}

// Spares insertColumns() the dry run of sheets where it could find nothing, as a rewrite goes
// through the whole part.
bool WorkbookData::needsTrialRewrite(const Sheet& sheet, const std::vector<ColumnInsert>& inserts)
{
    if (!touchedByInserts(sheet, inserts))
        return false;
    // Formulas are moved by the shifter, which refuses forms it cannot move: only a dry run finds them.
    if (sheet.formulas || sheet.ownRanges)
        return true;
    // Cells and columns were checked by the caller; the view's references fail only by leaving the sheet.
    try {
        // Only the exception matters. Answering true then lets the dry run meet the same reference
        // and raise the error that the user is shown. Columns count from 1, hence the lower bound.
        shiftedColumn(std::max(1, sheet.viewLastColumn), sheet.info.name, inserts);
    } catch (const UnmovableReference&) {
        return true;
    }
    return false;
}

// Rewrites the sheet in memory and compares it byte for byte with the stored part. This costs a
// full rewrite, so save() asks it only of unchanged sheets whose rows are out of order.
bool WorkbookData::rewriteChanges(const Sheet& sheet) const
{
    std::string written;
    auto source = package->open(sheet.info.part);
    PartOutput out(written);
    rewriteWorksheet(*source, sheet, strings, columnInserts, out);
    return written != package->read(sheet.info.part);
}

// Gathers the new content of each changed part first, then has the package written in one step.
// Refusals are thrown as AutomationError with the part concerned named where it is known.
void WorkbookData::save()
{
    const auto now = identityOf(fullName);
    // Checked before any work is done, so that a file someone else has saved since it was read is
    // not overwritten.
    if (!now || *now != identity)
        refuse(changedOnDiskMessage(fullName));
    // Rewritten sheets wait, deflated as they are written, in scratch files beside the workbook, on the disk that must
    // take the saved file anyway.
    const auto file = fileBehind(fullName);
    const std::string scratchFolder = (file ? *file : std::filesystem::path(fullName)).parent_path().string();
    std::map<std::string, PartContent> replaced;
    // Closes the scratch files on every way out, refusals included. It is declared after the map
    // it refers to and is therefore destroyed before it.
    struct CloseFiles {
        std::map<std::string, PartContent>& parts;
        ~CloseFiles()
        {
            for (auto& [name, content] : parts)
                if (content.file)
                    std::fclose(content.file);
        }
    } closeFiles{replaced};
    std::string writing = workbookPart;
    // Built inside the first try block, so its errors get the message for a failed save, yet
    // needed again in the second; hence the optional.
    std::optional<SheetObjects> objects;
    std::map<std::string, std::vector<std::string>> columnNames;
    try {
        // A table's header cells hold its columns' names: a column the inserts added, or a header cell the program
        // changed, names its column anew before the sheets are written.
        objects.emplace(*package, workbookPart, sheetInfos());
        columnNames = nameTableColumns(*objects);
        for (const auto& sheet : sheets) {
            writing = sheet->info.part;
            // A sheet skipped here gets no entry among the replaced parts.
            if (sheet->info.kind != SheetInfo::Kind::Worksheet ||
                (!sheet->changed() && !touchedByInserts(*sheet, columnInserts)))
                continue;
            // A sheet the layer cannot write again faithfully is copied as stored when nothing in it changes, not
            // even a reference to the columns inserted elsewhere.
            if (sheet->rowsOutOfOrder && !sheet->changed() && !rewriteChanges(*sheet))
                continue;
            requireWritable(*sheet);
            std::string why;
            std::FILE* scratch = createScratchFile(scratchFolder, why);
            if (!scratch)
                refuse(notSavedPrefix(fullName) + "не удалось создать временный файл в папке <" + scratchFolder +
                       "> (" + why + ").");
            PartContent& content = replaced[sheet->info.part];
            // Handed to the map before the rewrite starts, so the file is closed even if the
            // rewrite throws.
            content.file = scratch;
            auto source = package->open(sheet->info.part);
            PartDeflater deflater;
            PartOutput out(scratch, scratchFolder, deflater);
            rewriteWorksheet(*source, *sheet, strings, columnInserts, out);
            // Must come before the sizes are read: until the output is finished, some of the data
            // may not have been counted.
            out.finish();
            content.deflated = true;
            content.deflatedBytes = out.bytesWritten();
            // The scratch file holds only deflated bytes, while a zip entry also records the size
            // and checksum of the data before deflating.
            content.size = deflater.size();
            content.crc = deflater.crc();
        }
    } catch (const XmlError& e) {
        refuse(notSavedPrefix(fullName) + "часть " + (e.part().empty() ? writing : e.part()) + ": " + e.what() + ".");
    } catch (const UnmovableReference& e) {
        refuse(notSavedPrefix(fullName) + "часть " + writing + ": " + e.what() + ".");
    }
    try {
        writing = workbookPart;
        // Unlike the sheets, these parts are held in memory whole. The inserts and the new column
        // names are applied together.
        for (auto& [part, bytes] : objects->moved(columnInserts, columnNames))
            replaced[part].bytes = std::move(bytes);
    } catch (const XmlError& e) {
        refuse(notSavedPrefix(fullName) + "часть " + (e.part().empty() ? writing : e.part()) + ": " + e.what() + ".");
    } catch (const UnmovableReference& e) {
        refuse(notSavedPrefix(fullName) + e.what() + ".");
    }
    std::set<std::string> removed;
    bool workbookChanged = false;
    if (!columnInserts.empty()) {
        workbookChanged = shiftDefinedNames(workbookXml, columnInserts, true);
        // The calculation chain lists formula cells by position; without it Excel builds it again.
        try {
            removeCalculationChain(removed, replaced);
        } catch (const XmlError& e) {
            refuse(notSavedPrefix(fullName) + "часть " + e.part() + ": " + e.what() + ".");
        }
    }
    if (styles.modified())
        replaced[styles.partName()].bytes = styles.serialize();
    // Compared with the tab the file holds, so switching away and back writes nothing. A workbook
    // part without a view has no place for the tab and is left alone.
    if (activeTab != partActiveTab) {
        if (xmlNode* view = firstChild(firstChild(workbookXml.root(), "bookViews"), "workbookView")) {
            setAttribute(view, "activeTab", std::to_string(activeTab));
            workbookChanged = true;
        }
    }
    // Serialized once, after both the defined names and the active tab have had their turn.
    if (workbookChanged)
        replaced[workbookPart].bytes = workbookXml.serialize();
    // Sheets, inserts and the modified flag are reset only after this returns, so if the write
    // throws they still count as unsaved.
    auto written = writePackage(*package, replaced, removed, fullName, identity);
    // What is held is now what the file holds: nothing is read again.
    package = std::move(written.package);
    identity = written.identity;
    // The sheets are given the inserts just written, so this has to happen before the list is
    // cleared.
    for (auto& sheet : sheets)
        sheet->markSaved(columnInserts);
    columnInserts.clear();
    styles.markSaved();
    partActiveTab = activeTab;
    modified = false;
}

// Gives an empty text for a missing cell. Nothing is quoted, as this text is used alone and not as
// a field of a row.
std::string WorkbookData::displayText(const Cell* cell) const
{
    std::string out;
    if (cell)
        appendDisplayText(out, *cell);
    return out;
}

} // namespace platform::excel
