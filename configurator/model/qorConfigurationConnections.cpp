// The Equipments sheet: connections (feeders) registered by id and by dispatcher name, and, when the workbook
// describes an operator station, one generated discrete per connection published to the main node.
#include "model/qorConfiguration.h"

#include "controller/qorController.h"
#include "devices/DeviceNames.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "model/RegisterMessages.h"
#include "model/RowTags.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cmath>

namespace pellimor {

namespace {

constexpr int kMaxConnectionId = 999;
constexpr int kConnectionSignalBase = 98000;
// The archive event group of connection signals.
constexpr int kConnectionArchiveGroup = 4;

} // namespace

void qorConfiguration::addConnection(const _mapColumnPCell& row)
{
    bool refused = false;

    // 1.-3. The id (0 when absent, after its error), the substation part and the dispatcher name.
    const double idValue = row.getNumber("#equipment_id");
    const std::string idText = platform::text::formatDouble(idValue);
    const std::string subst = platform::text::trim(row.getText("#equipment_subst"));
    std::string dispName = platform::text::trim(row.getText("#equipment_disp_name"));
    if (!row.count("#equipment_id"))
        addRowError(msg::kNoEquipmentId, row);
    if (!row.count("#equipment_disp_name"))
        addRowError(msg::kNoEquipmentDispName, row);

    // 4. Characters a dispatcher name may not hold: '#', then the first of the file-name characters.
    if (dispName.find('#') != std::string::npos)
        addRowError(msg::ERROR_RZA_UNIT_ILLEGAL_CONNECTION_NAME_P1, {charToText('#')}, row);
    if (const char invalid = findInvalidNameChar(dispName))
        addRowError(msg::ERROR_RZA_UNIT_ILLEGAL_CONNECTION_NAME_P1, {charToText(invalid)}, row);

    // 5. The id; a repeated id is refused but the name may still register below.
    if (hasRowKey(m_connections, idText)) {
        refused = true;
        addRowError(msg::ERROR_EQUIP_ID_ALREADY_USED_P1, {idText}, row);
    } else {
        m_connections.emplace(idText, row);
    }

    // 6.-7. The dispatcher name, within its substation part in a МЭС project.
    if ((settingsWord & kSettingMesProject) && !subst.empty())
        dispName = subst + "\\" + dispName;
    if (const auto named = m_connectionsByName.find(dispName); named != m_connectionsByName.end()) {
        refused = true;
        addRowError(msg::ERROR_DISP_EQUIP_NAME_ALREADY_IN_USE_P2, {dispName, named->second.getText("#equipment_id")},
                    row);
    } else {
        m_connectionsByName.emplace(dispName, row);
    }

    // 8. The limit of the id, read as a whole number. The dictionaries write it unsigned: the accessor of that
    // field reports a negative id, which they cannot hold, and a fraction, which is no id.
    const double id = std::trunc(idValue);
    if (id > kMaxConnectionId) {
        refused = true;
        addRowError(msg::ERROR_EQUIP_ID_MAX_REACHED_P1, {kMaxConnectionId}, row);
    } else if (id < 0 || id != idValue) {
        refused = true;
        row.getUInt32("#equipment_id");
    }

    if (refused)
        return;
    m_connectionRows.push_back(row);

    // 10. The connection's discrete on a described operator station, published to the main node.
    if (!m_operatorStation || m_operatorStation->m_origin != kOriginWorkbook)
        return;
    const int number = static_cast<int>(id) + kConnectionSignalBase;
    _mapColumnPCell signal;
    signal.setValue("#signal_type", std::string("BI"));
    signal.setValue("#signal_name", dispName);
    signal.setValue("#signal_globalnum", number);
    m_operatorStation->registerSignal(signal);
    m_operatorStation->appendArchiveRecord(signal, kConnectionArchiveGroup);
    addDictionaryObject(static_cast<std::uint32_t>(number), "ConnFeederRename", 0, false, std::string());

    _mapColumnPCell source = m_operatorStation->makeBaseClientSourceRow("521", "_commandWrite");
    if (m_defaultController)
        m_defaultController->addToBaseClientCatalog(source, signal, 0);
}

} // namespace pellimor
