// Discretes without a device channel: a manually entered discrete, whose value is kept by hand, and a generalised
// discrete, which the runtime computes from other signals. Both get what an ordinary discrete input has in the
// runtime (the signal-processing row, the status signals and their catalogue entries, the lamps, the purpose and
// the commands of the row), but no channel binding, input rows, reserve copies or OFF point.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "controller/ControllerTagSets.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "signals/DiscretMessages.h"
#include "signals/PurposeMessages.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace pellimor {

namespace {

const std::string kSingleElement = "(01) Одноэлементная TC";

} // namespace

void qorController::addManualDiscret(_mapColumnPCell& row)
{
    addDiscretWithoutChannel(row, true);
}

void qorController::addGeneralizedDiscret(_mapColumnPCell& row)
{
    addDiscretWithoutChannel(row, false);
}

void qorController::addDiscretWithoutChannel(_mapColumnPCell& row, bool manual)
{
    if (row.count("#add_signal_type"))
        addRowError(manual ? msg::kManualWithExtraType : msg::kGeneralizedWithExtraType, row);
    row.setValue("#add_signal_type", kSingleElement);
    row.setValue(special::mekslave_datatype->name, kSingleElement);
    // A discrete with a purpose is the purpose's signal, not one kept by hand.
    if (manual && row.count("#command_type"))
        row.erase(special::Signal_IsHandleSignal->name);

    processDiscretPurpose(row);
    processCommandRow(row, false);
    m_configuration->addEmailReportSignal(*this, row);
    if (row.count("#sound")) {
        if (!row.count("#alarmclass"))
            addRowError(msg::kSoundWithoutAlarmClass, row);
        if (!row.isNumber("#sound", false)) {
            addRowError(msg::ERROR_SOUND_ILLEGAL_VALUE_P1, {row.getText("#sound")}, row);
            row.erase("#sound");
        }
    }

    _mapColumnPCell table = row.deepCopy();
    if (const auto source = table.find(makeSourceName("#signal_globalnum")); source != table.end())
        table.setValue("#signal_globalnum", _mapColumnPCell::cellValue(source->second));
    if (manual) {
        const bool handle = row.getText(special::Signal_IsHandleSignal->name) == "true";
        table.setValue(special::Is_CustomHandleSignal->name, std::string(handle ? "true" : "false"));
    }
    _mapColumnPCell stored = table.deepCopy();
    _mapColumnPCell* record = appendSignalRecord(tables::NORIK_Discrets, stored);
    if (manual) {
        // The writer hands back the given row when it stored nothing; that row does not outlive this call.
        if (record != &stored)
            row.setValue(special::ClassPtr->name, registerHandleRow(record));
        appendExpressionRecord(table, "#prohibition_on");
        appendExpressionRecord(table, "#prohibition_off");
    }

    _mapColumnPCell& status = table;
    status.setValue("#signal_globalnum", row.getInteger("#signalglobalnum_base") + kStatusOffset);
    status.setValue("#signal_name", row.getText("#signal_name"));
    registerSignal(status.deepCopy());
    addCommandStatusSignals(status);

    _mapColumnPCell catalogueTemplate = nodeRow().deepCopy();
    catalogueTemplate.setValue(special::base_master_listtype->name, std::string("517"));
    if (qorController* main = m_configuration->m_defaultController) {
        _mapColumnPCell entry = catalogueTemplate.deepCopy();
        _mapColumnPCell published = status.deepCopy();
        main->addToBaseClientCatalog(entry, published, 0);
        publishDiscretStatusSuffixes(status, row.getText(makeSourceName("#signal_name")), catalogueTemplate, *main);
    }

    processLights(row, false, g_lampsDescr);
    m_configuration->addSignalRetranslation(*this, status);
    if (!manual)
        row.setValue(special::unitedsignalsisprocessed->name, std::string("true"));
    const long long limit = row.getInteger("#signal_globalnum") + kCountMargin;
    m_discretCountLimit =
        static_cast<int>(std::min<long long>(std::max<long long>(m_discretCountLimit, limit), INT_MAX));
}

std::int64_t qorController::registerHandleRow(_mapColumnPCell* stored)
{
    m_handleRows.push_back(stored);
    return static_cast<std::int64_t>(m_handleRows.size());
}

_mapColumnPCell* qorController::handleRow(const _mapColumnPCell& row) const
{
    const auto cell = row.find(special::ClassPtr->name);
    if (cell == row.end() || !cell->second || cell->second->type() != Variant::Type::Integer)
        return nullptr;
    const std::int64_t handle = cell->second->asInteger();
    if (handle < 1 || handle > static_cast<std::int64_t>(m_handleRows.size()))
        return nullptr;
    return m_handleRows[static_cast<std::size_t>(handle - 1)];
}

} // namespace pellimor
