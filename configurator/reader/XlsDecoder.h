// The workbook decoder: one object per run, made on the worker thread and destroyed when the run ends. Making it
// loads (or reloads) the description files the run needs; its readers open each sheet by the name system.xml
// gives it, match the header row against the sheet's tag set, read each row into a row record and hand it to the
// handler of its sheet; its reset at the end of the run forgets everything the run read.
//
// The run pipeline drives it: it gives the decoder the model of the run, opens the workbook, calls readSheets,
// then the write-back and reset.
#pragma once

#include "catalogue/EncoderHelpers.h"
#include "kernel/BreakFlag.h"
#include "kernel/mapColumnPCell.h"
#include "kernel/stRetranslation.h"
#include "reader/ICellsRange.h"
#include "reader/RowHandlers.h"
#include "vocabulary/TagSets.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

class qorConfiguration;
struct intf_Port_information;

// The rows read from one sheet, by sheet row number.
using _mapRowRecords = std::map<std::int32_t, _mapColumnPCell>;
// Sheet name -> its rows read in the run.
using _mapSheetRows = std::map<std::string, _mapRowRecords, std::less<>>;

// Every sheet opened in the run: its workbook name -> its tag set as matched. The error write-back finds each
// sheet's "#error" column here; the end-of-run reset empties it.
extern _mapSheetCodes g_mapSheetCodes;

// Deletes its file when it goes (a file that is not there is no error).
class QScopedFileDeleter {
public:
    explicit QScopedFileDeleter(std::string path) : m_path(std::move(path)) {}
    ~QScopedFileDeleter();
    QScopedFileDeleter(const QScopedFileDeleter&) = delete;
    QScopedFileDeleter& operator=(const QScopedFileDeleter&) = delete;

private:
    std::string m_path;
};

class XlsDecoder {
public:
    // Loads what the run needs; `breakByte` is the run's break byte (may be null: never broken).
    explicit XlsDecoder(const BreakFlag* breakByte);
    ~XlsDecoder();
    XlsDecoder(const XlsDecoder&) = delete;
    XlsDecoder& operator=(const XlsDecoder&) = delete;

    // ---- construction, initialisation, reset ----
    bool initialize();
    // The end of a run, on every way out of it: rows, tag-set columns, retranslation codes, the range (its hidden
    // columns hidden again), the cell store and the model are gone afterwards. Callable more than once.
    void reset();
    void removeRetranslationCodes();

    // Takes the model of the run (owned; deleted by reset).
    void setConfiguration(qorConfiguration* configuration);
    qorConfiguration* configuration() const { return m_pConfiguration; }
    // Where the readers hand rows (tests pass a recorder); nullptr gives back the model's handlers.
    void setRowHandlers(RowHandlers* handlers);

    // ---- sheets (opening, header matching, rows) ----
    bool openSheet(std::string_view sheetKey, _mapCodeTag* tagSet);
    bool enterSheet(const std::string& sheetName, std::string_view sheetKey);
    void readHeader();
    void resetTagSet(_mapCodeTag& tagSet);
    // Reads a sheet row of the current sheet: its record in the sheet's row map, g_rowNotUsed for a row marked not
    // used (when asked to test that), or the empty row.
    const _mapColumnPCell* readRow(std::int32_t row, bool notUsedTest);

    // ---- the sheet readers, in the order the run reads them ----
    void readSheets();
    void readDescription();
    void readUnits();
    void readDevices();
    void readClient61850();
    void readInterfaces();
    void readConfigRoutes();
    void readEquipments();
    void readAlarms();
    void readOscillograms();
    void readDicts();
    void readSensors();
    void readEmailNotify();
    void readServer61850();
    void readSignals();

    // ---- fields of component tables bound to workbook tags ----
    void bindTaskTableFields();

    // ---- retranslation columns of the Signals sheet ----
    void readRetranslationColumns();
    void bindRetranslationColumn(stTagData& tag, const std::string& code, std::int32_t column);
    void checkRetranslationColumn(const stRetranslation& record, const stTagData& tag);

    // ---- state of the run ----
    bool m_bInitialized = false;
    std::string m_strWorkFolder;
    std::int32_t m_nImportWaitMs = 0;
    const BreakFlag* m_pBreak;
    std::string m_strSheet;
    std::int32_t m_nCurrentRow = 0;
    _mapCodeTag* m_pTagSet = nullptr;
    _mapRowRecords* m_pSheetRows = nullptr;
    ICellsRange m_range;
    std::set<_mapCodeTag*> m_setTagSets;
    bool m_bOnlyCheckForErrors = false;
    bool m_bGenerate61850 = false;
    qorConfiguration* m_pConfiguration = nullptr;
    _mapSheetRows m_mapSheetRows;
    _mapSheetCodes m_sheetCodes;
    // The codes this run entered into the Signals tag set for its retranslation columns; the reset takes out
    // exactly these.
    std::vector<std::string> m_retranslationCodes;

private:
    bool broken() const { return m_pBreak && m_pBreak->load() != 0; }
    // The common loop of a reader from `firstRow` to the last row of the used range.
    enum class EmptyLimit { InARow, OverSheet };
    struct Loop {
        std::int32_t firstRow;
        bool notUsedTest;
        int limit;
        EmptyLimit limitKind;
        bool percentage;
    };
    // False when the reading was broken off (closing steps are skipped then).
    template <class Handle> bool readRows(const Loop& loop, Handle&& handle);

    // How readRow takes the columns of the open tag set, worked out once for the rows of a loop: while a sheet's
    // rows are read, its tag set, the columns bound to it and the sheet's translations stay as they are.
    struct ColumnRead {
        const stTagData* tag;
        RowTag name;
        std::int32_t column;                  // the column its cell is read from (-1: none)
        const _mapStringString* translations; // the table that translates its cells, or nullptr
        RowTag sourceName;                    // a tag with source: the name of the untranslated copy
    };
    struct RowPlan {
        const _mapCodeTag* tagSet = nullptr;
        const _mapCodeTag* rangeTagSet = nullptr;
        std::uint64_t translations = 0; // the translations' generation the plan was made with
        std::int32_t notUseColumn = -1;
        std::vector<ColumnRead> columns;
    };
    RowPlan makeRowPlan() const;
    const _mapColumnPCell* readRowBy(const RowPlan& plan, std::int32_t row, bool notUsedTest);
    // The plan of the loop under way, if any.
    std::optional<RowPlan> m_rowPlan;
    template <class Handle> void readSheet(std::string_view sheetKey, _mapCodeTag* tagSet, Handle&& handle);

    ModelRowHandlers m_modelHandlers{m_pConfiguration};
    RowHandlers* m_handlers = &m_modelHandlers;
};

// Reads the install folder from the registry ("installDir" of HKLM "SOFTWARE\QOR\Pellimor"; a folder that is not
// absolute is taken relative to the registry file's folder), or takes the default folder.
void readInstallFolder();

// The four interface texts of a Unit-sheet row, appended to the model's port list.
void appendPortInformation(const _mapColumnPCell& row, std::vector<intf_Port_information>& list);
// True when the text begins with "PRP" or "HSR" (capitals only).
bool isPrpOrHsr(std::string_view text);
// The spreadsheet letters of a 1-based column: 1 "A", 27 "AA", 703 "AAA".
std::string columnLetters(unsigned column);
// Gives the column to the code of a header cell, or reports a code that stands in an earlier column.
void bindColumnCode(_mapCodeTag& tagSet, std::string_view headerText, std::int16_t column);
// The tag set's entry of exactly that code, or the shared blank entry (no name, column -1).
const stTagData& findTag(const _mapCodeTag& tagSet, std::string_view code);

// What the decoder keeps from run to run in the process.
struct DecoderProcessState {
    // The first successful initialisation has read the install folder and filled the controller tag sets.
    bool firstRunDone = false;
    // Every description file has been loaded completely at least once.
    bool descriptionsLoaded = false;
    // A change was seen and its reload has not succeeded yet: the next run loads again rather than forgetting it.
    bool reloadPending = false;
    // The program's install folder, read from the registry at the first successful initialisation.
    std::string installFolder;
};
DecoderProcessState& decoderProcessState();
// Forgets it all, as at program start (tests begin from there).
void forgetDecoderProcessState();

} // namespace pellimor
