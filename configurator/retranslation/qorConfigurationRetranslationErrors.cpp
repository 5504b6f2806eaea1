// The deferred retranslation errors shown at the end of the system-signal build: for every line kind a direction
// reaches, the errors filed under that kind become row errors of their rows; the others are never shown.
#include "model/qorConfiguration.h"

#include "kernel/Cfgbuginspector.h"
#include "retranslation/RetranslationErrors.h"

namespace pellimor {

namespace {

void reportList(const std::list<errStruct>& errors, bool onlyAnyIecLine)
{
    for (const errStruct& error : errors) {
        if (!error.text.empty() && (!onlyAnyIecLine || error.anyIecLine))
            addRowError(error.text, error.row);
    }
}

} // namespace

void qorConfiguration::reportRetranslationErrors()
{
    for (auto& [key, d] : m_retranslations) {
        for (const std::int32_t kind : d.m_setLineKinds) {
            if (const auto errors = d.m_mapErrors.find(kind); errors != d.m_mapErrors.end())
                reportList(errors->second, false);
            // A common address or a duplicate is wrong on two-byte IEC lines as well: shown there too when no
            // three-byte line shows it.
            if (kind == linekind::kIecTwoByte && !d.m_setLineKinds.count(linekind::kIec)) {
                if (const auto errors = d.m_mapErrors.find(linekind::kIec); errors != d.m_mapErrors.end())
                    reportList(errors->second, true);
            }
        }
    }
}

} // namespace pellimor
