// The equipment signals of the operator-station node: every equipment status signal of the substation listed in
// the model document and, when the station carries an equipment-fault command, published to the station's
// catalogue and gathered into the fault expression (status number = the signals of that status).
#include "controller/qorController.h"

#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "signals/DiagnosticSignalRows.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"

#include <map>
#include <utility>

namespace pellimor {

namespace {

// An equipment signal whose node the model does not know.
constexpr platform::text::Message kEquipOwnerNotFound{
    "L\"contrKLNVS::processEquipSignals =  Не найден Контроллер  <%s>  для сигнала  <%s>\"",
    "contrKLNVS::processEquipSignals =  Не найден Контроллер  <%s>  для сигнала  <%s>"};

} // namespace

// Only the station class lists the substation's equipment.
void qorController::processEquipSignals() {}

void contrKLNVS::processEquipSignals()
{
    const bool haveFault = !m_equipmentFaultRow.empty();
    std::map<std::int32_t, std::string> statusLists;
    static const std::list<_mapColumnPCell> none;
    const std::list<_mapColumnPCell>& signals = m_equipmentSignals ? *m_equipmentSignals : none;

    for (const _mapColumnPCell& listed : signals) {
        _mapColumnPCell signal = listed;
        const std::string number = signal.getText("#signal_globalnum");
        const std::int32_t status = signal.getInteger(special::NORIK_DeviceStatus->name);
        const auto [entry, inserted] = statusLists.try_emplace(status, number);
        if (!inserted)
            entry->second += "," + number;

        qorController* owner = m_configuration->getControllerById(signal.getText("#node_id"));
        if (haveFault) {
            if (!owner) {
                addRowError(kEquipOwnerNotFound, {signal.getText("#node_id"), number}, signal);
            } else if (owner != this) {
                _mapColumnPCell source = owner->makeBaseClientSourceRow("773", "_diagnostics");
                addToBaseClientCatalog(source, signal, 0);
                if (status != 0) {
                    _mapColumnPCell statusSignal = makeDiscreteSignalRow(
                        status, platform::text::formatInt(static_cast<std::uint32_t>(status)) + "\\Статус",
                        _mapColumnPCell());
                    addToBaseClientCatalog(source, statusSignal, 0);
                }
            }
        }

        stModelEquipment equipment{static_cast<std::uint32_t>(signal.getInteger("#signal_globalnum")), {}, {}};
        if (owner)
            equipment.node = static_cast<std::uint32_t>(owner->nodeRow().getInteger("#net_address"));
        equipment.name = getSignalFullName(signal, false);
        m_configuration->addModelEquipment(std::move(equipment));
    }

    if (!haveFault)
        return;
    std::string expression;
    for (const auto& [status, numbers] : statusLists) {
        if (!expression.empty())
            expression += ";";
        expression += platform::text::formatInt(status) + "=" + numbers;
    }
    m_equipmentFaultRow.setValue(special::EquipmentDiagExpr->name, expression);
    appendExpressionRecord(m_equipmentFaultRow, special::EquipmentDiagExpr->name);
}

} // namespace pellimor
