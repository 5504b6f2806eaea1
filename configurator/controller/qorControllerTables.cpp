// The controller's component tables: filing a row under a component, instance, table and table number, the
// attributes that change one append, and the extra-parameter rows of a signal.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include <array>
#include <optional>

namespace pellimor {

// Returns the stored copy when the row was filed, and the caller's own row when it was refused,
// stopped by an attribute or skipped. A result equal to the address of the argument therefore
// means that nothing was appended, and changing it changes the caller's row, not the table.
_mapColumnPCell* qorController::appendTableRecord(const TaskTable& table, _mapColumnPCell& row, int tableNumber,
                                                  int instance)
{
    // The three checks come before the lookups below, so a refused row leaves no component or
    // table entry behind. Table numbers count from 1: 1 is accepted, 0 is reported.
    if (tableNumber < 1) {
        addRowError(msg::SYSERR_ATR_NR_TABLE_NUM_MUST_BE_MORE_THAN_1_P2, {formatTaskTable(table), tableNumber}, row);
        return &row;
    }
    if (table.component.empty()) {
        addRowError(msg::SYSERR_ATR_EMPTY_COMPONENT_NAME_P2, {table.table, row.m_nRow}, row);
        return &row;
    }
    if (table.table.empty()) {
        addRowError(msg::SYSERR_ATR_EMPTY_TABLE_NAME_P2, {table.component, row.m_nRow}, row);
        return &row;
    }

    // The lookup creates a missing component or instance. declareComponent relies on this: with
    // caStopAtInstance the entry stays although no table is touched.
    _mapTables& tables = (*this)[table.component][instance];
    if (hasAttribute(caStopAtInstance))
        return &row;
    // Here the table and its number come into being, so declareTable leaves an empty row list that
    // writeXmlConfigData can still turn into a table element.
    TableRows& rows = tables[table.table][tableNumber];
    if (hasAttribute(caStopAtTable))
        return &row;
    if (hasAttribute(caSkipEqualRow)) {
        // Rows stored from one row (the same node's lists, say) mostly differ at the same cell: the one that told
        // the last two apart is looked at first.
        std::optional<RowTag> differing;
        for (const _mapColumnPCell& stored : rows) {
            // A difference at the remembered tag already proves the rows unequal and saves the
            // full walk. No difference there proves nothing, so rowsDiffer still decides.
            if (differing && textsDifferAt(stored, row, *differing))
                continue;
            if (!rowsDiffer(stored, row, &differing))
                return &row;
        }
    }
    if (hasAttribute(caFirstRowOnly) && !rows.empty())
        return &row;

    // Placed after the early returns, so a skipped row does not reach it, and before the row is
    // stored, so the stored copy includes whatever it changes in the row.
    appendDeviceModuleNumber(table, row);

    if (hasAttribute(caPrepend))
        return &rows.emplace_front(row);
    return &rows.emplace_back(row);
}

// Files the extra-parameter rows first and then the signal itself, under table number 1 of
// instance 0. The attributes in force on the controller apply to both.
_mapColumnPCell* qorController::appendSignalRecord(const TaskTable& table, _mapColumnPCell& row)
{
    prepareSignalRecord(this, row);
    return appendTableRecord(table, row, 1, 0);
}

// Puts the row in front of the rows already in its table for this one call; the flag object limits
// caPrepend to the function's scope.
void qorController::appendTableRecordLimited(const TaskTable& table, _mapColumnPCell& row, int tableNumber,
                                             int instance)
{
    const DLifeTimeFlag flag(m_attributes, caPrepend);
    appendTableRecord(table, row, tableNumber, instance);
}

// Makes the table exist without a row. The row argument serves the error reports.
void qorController::declareTable(const TaskTable& table, _mapColumnPCell& row, int tableNumber)
{
    const DLifeTimeFlag flag(m_attributes, caStopAtTable);
    appendTableRecord(table, row, tableNumber, 0);
}

// The table name must be filled in here too, because it is checked before caStopAtInstance ends
// the call, even though no table is created.
void qorController::declareComponent(const TaskTable& table, _mapColumnPCell& row)
{
    const DLifeTimeFlag flag(m_attributes, caStopAtInstance);
    appendTableRecord(table, row, 1, 0);
}

// Files the row if its table is still empty. The copy is needed because appendTableRecord takes a
// row it may change, while the caller's row is const.
void qorController::appendTableRecordPlain(const TaskTable& table, const _mapColumnPCell& row, int tableNumber)
{
    const DLifeTimeFlag flag(m_attributes, caFirstRowOnly);
    _mapColumnPCell copy = row;
    appendTableRecord(table, copy, tableNumber, 0);
}

std::string qorController::formatTaskTable(const TaskTable& table)
{
    return table.component + "::" + table.table;
}

namespace {

// The texts of two cells as the rows compare them: a missing or empty cell reads as an empty text, a value without a
// text (Null, an error) as none. A value both rows share is alike without its text being made.
bool textsDiffer(const Variant* value, const Variant* otherValue)
{
    if (value && value == otherValue)
        return false;
    const std::optional<std::string> text = value ? value->toText() : std::optional<std::string>(std::string());
    const std::optional<std::string> otherText =
        otherValue ? otherValue->toText() : std::optional<std::string>(std::string());
    // Optionals are compared, so a value without a text equals another such value but differs from
    // an empty or missing cell.
    return text != otherText;
}

} // namespace

// A tag missing from the first row gives false, in keeping with rowsDiffer, which walks the first
// row's tags alone. The two must agree, or the shortcut in appendTableRecord would part rows that
// the full comparison calls equal.
bool textsDifferAt(const _mapColumnPCell& first, const _mapColumnPCell& second, const RowTag& tag)
{
    const auto cell = first.find(tag);
    if (cell == first.end())
        return false;
    const auto other = second.find(tag);
    return textsDiffer(cell->second.get(), other == second.end() ? nullptr : other->second.get());
}

// The comparison is one-sided: a first row with a=1 equals a second with a=1 and b=2, but with the
// rows swapped they differ at b. Rows from different sheets or row numbers differ at once, and
// then the differing tag is left as it was.
bool rowsDiffer(const _mapColumnPCell& first, const _mapColumnPCell& second, std::optional<RowTag>* differing)
{
    if (first.m_nRow != second.m_nRow || first.m_strSheet != second.m_strSheet)
        return true;
    // Both rows are walked in tag order side by side.
    auto other = second.begin();
    const auto otherEnd = second.end();
    for (const auto& [tag, value] : first) {
        while (other != otherEnd && other->first < tag)
            ++other;
        const Variant* otherValue = other != otherEnd && other->first == tag ? other->second.get() : nullptr;
        if (textsDiffer(value.get(), otherValue)) {
            if (differing)
                *differing = tag;
            return true;
        }
    }
    return false;
}

// ---- extra parameters of a signal ----

void qorController::prepareSignalRecord(qorController* controller, const _mapColumnPCell& signalRow)
{
    if (!controller)
        return;
    // The tag is held by reference, so each text named in the array must outlive it; the static
    // strings below and the names of the special tags do.
    struct Parameter {
        const std::string& tag;
        int code;
    };
    static const std::string kKvitValue = "#ds_mbus_kvit_value";
    static const std::string kCommandDuration = "#cmd_duration";
    static const std::string kDp00Time = "#dp_00_time";
    static const std::string kDp11Time = "#dp_11_time";
    const std::array<Parameter, 14> parameters = {{
        {special::SignalFlag_KvitVal->name, 1},
        {kKvitValue, 2},
        {kCommandDuration, 5},
        {special::SignalFlag_ReRetrDP->name, 20},
        {special::SignalFlag_AutoCMD->name, 40},
        {special::SignalFlag_TU_Priority->name, 60},
        {kDp00Time, 21},
        {kDp11Time, 22},
        {special::SignalFlag_Cmd_BRP_AIST->name, 101},
        {special::SignalFlag_Cmd_RTU->name, 102},
        {special::SignalFlag_Cmd_IEC103->name, 103},
        {special::SignalFlag_Cmd_IEC104->name, 104},
        {special::SignalFlag_Cmd_RPN61850->name, 105},
        {special::SignalFlag_Cmd_IEC104SATEC->name, 106},
    }};
    static const std::string globalNumberSource = makeSourceName("#signal_globalnum");
    for (const Parameter& parameter : parameters) {
        // The presence of the cell decides, not its content: an empty cell still yields a
        // parameter row with an empty value. A "#cmd_duration" cell reading 500 yields the pair 5
        // and "500".
        const auto cell = signalRow.find(parameter.tag);
        if (cell == signalRow.end())
            continue;
        _mapColumnPCell extra = signalRow.emptyCopy();
        // The number is read from the source cell but stored under the plain tag.
        if (const auto number = signalRow.find(globalNumberSource); number != signalRow.end() && number->second)
            extra.setValue("#signal_globalnum", *number->second);
        extra.setValue(special::BufferValue1->name, parameter.code);
        extra.setValue(special::BufferValue2->name, cell->second ? cell->second->toText().value_or(std::string()) : "");
        // Goes straight to appendTableRecord, not through appendSignalRecord, so a parameter row
        // does not produce parameter rows of its own.
        controller->appendTableRecord(tables::NORIK_SignalsExtraParams, extra, 1, 0);
    }
}

} // namespace pellimor
