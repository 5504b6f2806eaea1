/*
 * Builds BI rows in memory from a number and a name; the diagnostic builder ends in the plain one,
 * after an optional dictionary entry.
 */
#include "signals/DiagnosticSignalRows.h"

#include "kernel/ModelState.h"
#include "model/qorConfiguration.h"

namespace pellimor {

_mapColumnPCell makeDiscreteSignalRow(int number, const std::string& name, const _mapColumnPCell& templateRow)
{
    _mapColumnPCell row = templateRow.emptyCopy();
    row.setValue("#signal_type", std::string("BI"));
    row.setValue("#signal_globalnum", number);
    row.setValue("#signal_name", name);
    return row;
}

_mapColumnPCell makeDiagnosticSignalRow(int number, const std::string& name, const std::string& dictionary)
{
    // Without a current configuration the dictionary entry is skipped, yet the row is still built.
    if (!dictionary.empty() && currentConfiguration)
        currentConfiguration->addDictionaryObject(static_cast<std::uint32_t>(number), dictionary, 0, false, {});
    return makeDiscreteSignalRow(number, name, _mapColumnPCell());
}

} // namespace pellimor
