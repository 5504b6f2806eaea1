// One open workbook as the layer holds it: the package it was read from, its sheets, strings and formats, where it
// came from on disk (to notice a newer file) and whether this process changed it. Values and displayed texts of
// cells are computed here, as Excel gives them with Russian regional settings.
#pragma once

#include "platform/excel/Package.h"
#include "platform/excel/ReferenceShift.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/SheetReader.h"
#include "platform/excel/Styles.h"
#include "platform/excel/XmlDocument.h"
#include "platform/text/Variant.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::excel {

struct PartContent;
class SheetObjects;

// What identifies the content of a file on disk: a save by anyone changes at least one of these.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

struct Relationship {
    std::string id, type, target; // target resolved to a part name (external targets kept as written)
    bool external = false;
};
std::vector<Relationship> readRelationships(const Package& package, const std::string& sourcePart);
// True when a relationship type ends with this name ("worksheet", "styles"), in either OOXML namespace.
bool isRelationshipType(const std::string& type, std::string_view name);

class WorkbookData {
public:
    // Reads the workbook file. Throws AutomationError with a message naming the file when it cannot be read.
    static std::shared_ptr<WorkbookData> load(const std::filesystem::path& fullName, const PackageLimits& limits = {});

    std::string fullName; // absolute path
    std::string name;     // file name
    FileIdentity identity;
    std::shared_ptr<Package> package;
    std::string workbookPart;
    XmlDocument workbookXml;
    std::string stylesPart;
    StringTable strings;
    std::size_t sharedCount = 0;
    Styles styles;
    bool date1904 = false;
    std::vector<std::unique_ptr<Sheet>> sheets;
    int activeTab = 0;
    int partActiveTab = 0; // as the workbook part has it

    // Columns inserted since the workbook was read, in order: every reference to them moves when it is saved.
    std::vector<ColumnInsert> columnInserts;

    // Set when the workbook was closed or replaced by a newer load: its objects raise on use.
    bool detached = false;
    // Unsaved changes made through the automation calls (hidden rows and columns apart: see hasChanges).
    bool modified = false;
    // The file on disk is still the one that was read: the same identity and the same bytes (an edit of the same
    // size with its old time put back changes nothing else).
    bool onDiskAsRead() const;
    // Something to save: the changes above, or rows and columns hidden or shown unlike the file.
    bool hasChanges() const;

    // The cell's value as Excel's Value gives it: Empty, text, number (a date for date formats), boolean, error.
    platform::text::Variant value(const Cell* cell) const;
    // Appends what the cell shows (number format applied; booleans and error values as Russian Excel names them).
    // Returns whether that text holds a TAB, a line break or a quote, which a row copy encloses in quotes.
    bool appendDisplayText(std::string& out, const Cell& cell) const;
    std::string displayText(const Cell* cell) const;
    // The index in `strings` of a text the program writes into a cell. A text is added once and every cell written
    // with it shares it: a run writes the same error texts into row after row.
    std::uint32_t writtenText(std::string_view text);
    // Appends what a row copy gives for the cells of a row (null: an empty row) from column `first` to `last`: their
    // displayed texts joined by TAB, a text holding a TAB, a line break or a quote enclosed in quotes, inner quotes
    // doubled.
    void appendRowText(std::string& out, const Row* row, int first, int last) const;

    // Inserts `count` empty columns before column `at` of a sheet: cells, column properties, the view and, when
    // saved, every reference to them (formulas of all sheets, defined names, merged ranges, conditional formats,
    // data validations, the auto-filter, hyperlinks, frozen columns) and every object over them (notes, tables,
    // drawings, the charts of any sheet) move right. Raises AutomationError, changing nothing, when the workbook
    // could not be written again faithfully afterwards (pivot tables, query tables, controls and OLE objects on the
    // sheet, an extension of the sheet the program does not know, a reference form it cannot move) or when cells
    // would leave the sheet.
    void insertColumns(Sheet& sheet, int at, int count);

    // Raises AutomationError when the sheet's part could not be written again faithfully.
    void requireWritable(const Sheet& sheet) const;
    // Writes the workbook into its file (changed parts rewritten, the others copied as stored), atomically; what is
    // held is then what the file holds, and the next save starts from it. Raises AutomationError and leaves the file
    // untouched when the file changed on disk since it was read, or when it cannot be written.
    void save();

private:
    std::vector<SheetInfo> sheetInfos() const;
    Sheet* findSheet(const std::string& name) const;
    // Gives each table column that the inserts added, or whose header cell the program changed, the name its
    // header cell shows (made unique in the table; "Столбец1" and on for an empty cell, which then shows it):
    // the new names by table part, for the tables that get any.
    std::map<std::string, std::vector<std::string>> nameTableColumns(const SheetObjects& objects);
    bool textHoldsTabBreakOrQuote(std::uint32_t index) const
    {
        if (index < m_textHolds.size() && m_textHolds[index] != Holds::Unknown)
            return m_textHolds[index] == Holds::Yes;
        return findOutTextHolds(index);
    }
    bool findOutTextHolds(std::uint32_t index) const;
    // True when writing the sheet's part again would change its bytes (its own changes, or references moved for
    // the inserted columns).
    bool rewriteChanges(const Sheet& sheet) const;
    // Whether column inserts change the sheet's part: the sheet that got the columns, or one whose formulas may
    // refer to it. Decided from what reading the part found, without writing it.
    static bool touchedByInserts(const Sheet& sheet, const std::vector<ColumnInsert>& inserts);
    // Whether the sheet's part must be written in a dry run to learn that every reference in it can move.
    static bool needsTrialRewrite(const Sheet& sheet, const std::vector<ColumnInsert>& inserts);
    // Moves the references of the defined names; true when one changed.
    static bool shiftDefinedNames(XmlDocument& document, const std::vector<ColumnInsert>& inserts, bool apply);
    void removeCalculationChain(std::set<std::string>& removed, std::map<std::string, PartContent>& replaced) const;

    // Whether each text of `strings` holds a TAB, a line break or a quote, found out once per text: row copies ask
    // it of nearly every cell. Texts are only ever added to the table, so what was found out stays true.
    enum class Holds : std::uint8_t { Unknown, No, Yes };
    mutable std::vector<Holds> m_textHolds;
    // The texts written through writtenText, by their bytes in `strings`.
    std::unordered_map<std::string_view, std::uint32_t> m_writtenTexts;
};

} // namespace platform::excel
