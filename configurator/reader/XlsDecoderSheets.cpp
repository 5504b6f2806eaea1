// Opening a sheet and matching its header row; reading one row into a row record.
#include "reader/XlsDecoder.h"

#include "catalogue/cfgEncoder.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/SheetKeys.h"
#include "reader/BalloonProgress.h"
#include "reader/Cfgtranslator.h"
#include "reader/IExcel.h"
#include "reader/Messages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/excel/Sheet.h"
#include "platform/text/Text.h"
#include "platform/win/Notifier.h"

namespace pellimor {

using platform::text::Variant;

namespace {

// Whether a cell holds a text the row keeps (heldText has one), told of a text cell, as nearly every cell read from a
// sheet is, without a copy of its text.
bool holdsText(const Variant& value)
{
    if (value.isText())
        return !value.asText().empty() && value.asText() != "NULL";
    return heldText(value).has_value();
}

// The entry a code that a tag set lacks gives: no name, column -1, kind 0.
const stTagData& blankEntry()
{
    static const stTagData blank;
    return blank;
}

// The row that stands for an empty row, and for any row asked for while no sheet is open.
const _mapColumnPCell& rowNoData()
{
    static const _mapColumnPCell row(-1, std::string());
    return row;
}

void showSheetBalloon(std::string_view title, const std::string& sheetName)
{
    platform::win::notifier().balloon(std::string(title), sheetName, platform::win::BalloonKind::Info, kRunBalloonMs);
}

} // namespace

bool XlsDecoder::openSheet(std::string_view sheetKey, _mapCodeTag* tagSet)
{
    m_pTagSet = tagSet;
    const std::string name = cfgEncoder::getDefine(sheetKey);
    if (!enterSheet(name, sheetKey))
        return false;

    if (m_range.hasRange())
        m_range.restoreHiddenColumns();
    m_range = IExcel::usedRange();
    if (!m_range.hasRange())
        return false;

    m_range.m_tagSet = tagSet;
    m_strSheet = name;
    m_pSheetRows = &m_mapSheetRows[name];

    cfgEncoder::addSheetTags(sheetKey, tagSet);
    readHeader();

    m_sheetCodes.insert_or_assign(std::string(sheetKey), *tagSet);
    g_mapSheetCodes.insert_or_assign(name, *tagSet);
    return true;
}

bool XlsDecoder::enterSheet(const std::string& sheetName, std::string_view sheetKey)
{
    if (sheetName.empty())
        return false;
    if (IExcel::selectSheet(sheetName, false)) {
        translateSheet(sheetName);
        showSheetBalloon(msg::kSheetBalloonTitle, sheetName);
        logMessage(msg::INFO_SHEET_OPENED_P1, {sheetName});
        return true;
    }
    if (sheetKey == sheetkey::Client61850)
        return false;
    showSheetBalloon(msg::kSheetMissingBalloonTitle, sheetName);
    logMessage(msg::SYSWARNING_SHEET_NOT_FOUND_P1, {sheetName});
    logMessage(msg::kSheetNotFoundAdvice);
    return false;
}

void XlsDecoder::readHeader()
{
    if (!m_pTagSet || !m_range.hasRange())
        return;
    m_setTagSets.insert(m_pTagSet);

    const std::int32_t columns = m_range.columnCount();
    for (std::int32_t column = 1; column <= columns; ++column) {
        if (const auto text = heldText(m_range.readCell(1, column)))
            bindColumnCode(*m_pTagSet, *text, static_cast<std::int16_t>(column));
    }
    m_range.showHiddenColumns();

    for (const auto& [code, tag] : *m_pTagSet) {
        if (tag.column >= 0 || tag.kind == tagkind::ownHandler || tag.kind == tagkind::optional)
            continue;
        if (tag.name == special::error->name)
            continue;
        logMessage(msg::SYSWARNING_CODE_NOT_FOUND_P1, {tag.name});
    }
}

void bindColumnCode(_mapCodeTag& tagSet, std::string_view headerText, std::int16_t column)
{
    const std::string code = platform::text::toLower(headerText);
    const auto it = tagSet.find(code);
    if (it == tagSet.end())
        return; // a code of no entry; the retranslation columns are found by their own scan
    stTagData& entry = it->second;
    if (entry.column > 0) {
        logError(
            kStatusProblem, msg::SYSERROR_CODE_ALREADY_DEFINED_P3,
            {code, columnLetters(static_cast<unsigned>(entry.column)), columnLetters(static_cast<unsigned>(column))});
        return;
    }
    entry.column = column;
}

std::string columnLetters(unsigned column)
{
    return platform::excel::columnLetters(static_cast<int>(column));
}

void XlsDecoder::resetTagSet(_mapCodeTag& tagSet)
{
    for (auto& [code, tag] : tagSet)
        tag.column = -1;
}

const stTagData& findTag(const _mapCodeTag& tagSet, std::string_view code)
{
    const auto it = tagSet.find(code);
    return it == tagSet.end() ? blankEntry() : it->second;
}

XlsDecoder::RowPlan XlsDecoder::makeRowPlan() const
{
    RowPlan plan;
    plan.tagSet = m_pTagSet;
    plan.rangeTagSet = m_range.m_tagSet;
    plan.translations = translationsGeneration();
    plan.notUseColumn = findTag(*m_pTagSet, "#not_use").column;
    for (const auto& [code, tag] : *m_pTagSet) {
        if (tag.name.empty() || tag.column == -1 || tag.kind == tagkind::ownHandler)
            continue;
        if (tag.name == special::error->name)
            continue;
        // Through the user translations a cell is found under the tag's name in the range's tag set.
        const bool translated = m_range.m_tagSet != nullptr;
        plan.columns.push_back({&tag, RowTag(tag.name),
                                translated ? columnOfTag(m_range.m_tagSet, tag.name) : tag.column,
                                translated ? sheetTranslations(tag.name) : nullptr,
                                tag.kind == tagkind::withSource ? RowTag(makeSourceTag(tag).name) : RowTag()});
    }
    return plan;
}

const _mapColumnPCell* XlsDecoder::readRow(std::int32_t row, bool notUsedTest)
{
    if (!m_pTagSet || !m_range.hasRange() || !m_pSheetRows)
        return &rowNoData();
    if (m_rowPlan && m_rowPlan->tagSet == m_pTagSet && m_rowPlan->rangeTagSet == m_range.m_tagSet &&
        m_rowPlan->translations == translationsGeneration())
        return readRowBy(*m_rowPlan, row, notUsedTest);
    return readRowBy(makeRowPlan(), row, notUsedTest);
}

const _mapColumnPCell* XlsDecoder::readRowBy(const RowPlan& plan, std::int32_t row, bool notUsedTest)
{
    m_nCurrentRow = row;
    if (row <= 0)
        return &rowNoData();

    // Not used: "да" in the row's "#not_use" cell, read as the workbook holds it, in any letter case.
    const std::optional<std::string> notUseText = m_range.cell(row, plan.notUseColumn).toText();
    if (notUsedTest && notUseText && platform::text::trim(platform::text::toLower(*notUseText)) == "да")
        return &g_rowNotUsed;

    // A name the row holds already keeps its cell.
    const auto enter = [](_mapColumnPCell& record, const RowTag& name, Variant&& value) {
        if (!record.contains(name))
            record.emplace(name, g_lstCellValues->append(std::move(value)));
    };
    _mapColumnPCell record(row, m_strSheet);
    for (const ColumnRead& read : plan.columns) {
        Variant value = plan.rangeTagSet ? readCellRetried(m_range, row, read.column) : m_range.cell(row, read.column);
        if (read.translations)
            value = translatedCell(std::move(value), *read.translations);
        if (holdsText(value))
            enter(record, read.name, std::move(value));
        if (read.tag->kind == tagkind::withSource) {
            Variant raw = m_range.cell(row, read.tag->column);
            if (holdsText(raw))
                enter(record, read.sourceName, std::move(raw));
        }
    }
    if (record.empty())
        return &rowNoData();

    // A row read before (the two tables of the Description sheet) keeps its first record.
    const auto [it, inserted] = m_pSheetRows->try_emplace(row, std::move(record));
    return &it->second;
}

} // namespace pellimor
