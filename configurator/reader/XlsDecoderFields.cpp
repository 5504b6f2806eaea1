// The fields of component tables that the program fills from computed values, or from column codes of other sheets,
// bound to the tags under which rows carry those values: a fixed table, applied to the descriptions of system.xml
// every time a decoder is made.
#include "reader/XlsDecoder.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/cfgEncoder.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

using platform::text::Variant;

namespace {

// Which of the two alternative entries of TolvaneReserve applies, by the version system.xml records for it.
enum Applies { Always, VersionAbove1, VersionAtMost1 };

struct Binding {
    const TaskTable& table;
    const char* field;
    const stTagData* tag;
    bool useDictionary;
    Variant fixedValue;
    Applies applies;
};

// Binds a field that takes a fixed value: the tag is one no row ever holds, so the fixed value is what is written.
bool appendFixedField(const TaskTable& table, const std::string& field, const Variant& value, bool useDictionary)
{
    return cfgEncoder::appendCustomField(table, field, *special::EmptyTag, useDictionary, value);
}

} // namespace

void XlsDecoder::bindTaskTableFields()
{
    // In the order of TaskTableFields.def.
    const Binding bindings[] = {
#define TASK_TABLE_FIELD(table, field, tag, useDictionary)                                                             \
    {tables::table, field, tag, useDictionary, Variant(), Always},
#define TASK_TABLE_FIXED_FIELD(table, field, value, useDictionary)                                                     \
    {tables::table, field, special::EmptyTag, useDictionary, Variant(value), Always},
#define TASK_TABLE_VERSIONED_FIELD(table, field, tag, useDictionary, applies)                                          \
    {tables::table, field, tag, useDictionary, Variant(), applies},
#include "reader/TaskTableFields.def"
    };

    int tolvaneReserveVersion = -1;
    for (const Binding& b : bindings) {
        if (b.applies != Always) {
            if (tolvaneReserveVersion < 0)
                tolvaneReserveVersion = cfgEncoder::getTaskVersion(tables::TolvaneReserve_ConfigIPv4.component);
            if ((b.applies == VersionAbove1) != (tolvaneReserveVersion > 1))
                continue;
        }
        // A binding that fails leaves its table as system.xml describes it; the others are still applied.
        if (!b.fixedValue.isEmpty())
            appendFixedField(b.table, b.field, b.fixedValue, b.useDictionary);
        else
            cfgEncoder::appendCustomField(b.table, b.field, *b.tag, b.useDictionary, b.fixedValue);
    }
}

} // namespace pellimor
