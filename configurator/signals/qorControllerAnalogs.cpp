// A controller's analog inputs: an AI row read from a device channel becomes the runtime signal (NORIK/Analogs), its
// status and auxiliary signals, its entries in the main node's base-client catalogue, its scale, primary value
// and limits, and its input configuration row(s) of the analog processing component.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/DeviceData.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "signals/AnalogMessages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pellimor {

namespace {

// Within the block of 50 numbers of a row, with b at slot 41: the status row at slot 1 and the reserve copies at
// slots 43 and 44. Discrete copies of analog numbers are 100000 above them.
constexpr int kFirstReserveSlot = 43;
constexpr int kSecondReserveSlot = 44;
constexpr int kMainSlot = 41;
constexpr double kDiscreteNumberShift = 100000;
// The default aperture is half a percent of the maximum primary value.
constexpr double kDefaultApertureShare = 0.005;

// A copy of the controller's node row that names the list type it publishes a signal under.
_mapColumnPCell catalogueEntry(const _mapColumnPCell& templateRow, const char* listType)
{
    _mapColumnPCell entry = templateRow.deepCopy();
    entry.setValue(special::base_master_listtype->name, std::string(listType));
    return entry;
}

} // namespace

void qorController::addAnalog(_mapColumnPCell& row)
{
    // 1. Columns of discretes are refused and dropped.
    for (const auto& [tag, message] :
         {std::pair{"#command_type", &msg::kAnalogWithPurpose}, std::pair{"#sound", &msg::kAnalogWithSound},
          std::pair{"#alarmclass", &msg::kAnalogWithAlarmClass}}) {
        if (row.count(tag)) {
            addRowError(*message, row);
            row.erase(tag);
        }
    }

    // 2. Without a channel nothing is made of the row.
    if (!row.count("#module_channel")) {
        addRowError(msg::kAnalogWithoutChannel, row);
        return;
    }

    // 3.-4. The analog's own number b, or its status number for a row retranslated onto a KVR node.
    numberAnalogRow(row);

    // 5.-7. Scale, primary value, device channel, e-mail reports.
    addAnalogScale(row);
    processAnalogPrimary(row);
    if (qorDevice* device = getDeviceByRow(row, "#magistral", "#module_num", "qorController::addAnalog"))
        device->processSignal(row, false);
    m_configuration->addEmailReportSignal(*this, row);

    const std::string sourceName = row.getText(makeSourceName("#signal_name"));

    // 8. The runtime signal and its publications, on a node of the workbook's own network.
    publishAnalogSignal(row, nullptr, true);

    // 9.-10. The input configuration row(s), unless the channel can only be written or the device refused it (the
    // binding has reported that).
    if (const auto writeMark = row.find(kWriteMarkTag); writeMark != row.end()) {
        const std::string mark = row.getText(kWriteMarkTag);
        addRowError(msg::ERROR_SIGNAL_CHANNEL_WRITE_ONLY_P2,
                    {mark == "true" ? row.getText("#module_channel") : mark, row.getText("#module_type")}, row);
    } else if (acceptsChannel(row, "#module_channel")) {
        const int reserveDevice = row.getInteger(special::mekmaster_reservnum->name);
        const TaskTable& table =
            row.count(kReadWriteMarkTag) ? tables::AnalogProc_OutAnalogConfigRead : tables::AnalogProc_InAnalogConfig;
        const double baseValue = row.getNumber("#signalglobalnum_base_a");
        const auto reserveCopy = [&](int slot, const char* suffix) {
            _mapColumnPCell copy = row.deepCopy();
            copy.setValue("#signal_globalnum", baseValue + slot - kMainSlot);
            copy.setValue("#signal_name", sourceName + suffix);
            return copy;
        };

        _mapColumnPCell input = reserveDevice != 0 ? reserveCopy(kFirstReserveSlot, "\\рез. 1") : row.deepCopy();
        if (reserveDevice != 0)
            registerSignal(row.deepCopy());
        appendTableRecord(table, input, 1, 0);
        if (reserveDevice != 0) {
            _mapColumnPCell second = reserveCopy(kSecondReserveSlot, "\\рез. 2");
            appendTableRecord(table, second, 1, 0)->setValue(special::Device_ModuleNum->name, reserveDevice);
        }
        if (!m_bAnalogParmsAdded) {
            m_bAnalogParmsAdded = true;
            _mapColumnPCell parameters = row.emptyCopy();
            parameters.setValue(special::BufferValue1->name, 1);
            parameters.setValue(special::BufferValue2->name, 1);
            appendTableRecord(tables::AnalogProc_Parms, parameters, 1, 0);
        }
    }

    // 11. Lamps and the analog count.
    processLights(row, false, g_lampsDescr);
    m_analogCountLimit = std::max(m_analogCountLimit, row.getInteger("#signal_globalnum") + kCountMargin);
}

int qorController::numberAnalogRow(_mapColumnPCell& row)
{
    if (const auto base = row.find("#signalglobalnum_base_a"); base != row.end())
        row.setValue("#signal_globalnum", _mapColumnPCell::cellValue(base->second));
    const int b = row.getInteger("#signalglobalnum_base_a");
    if (getControllerKind(*this, false) == 2 && row.count(special::Retr_OpovTU_Mark->name))
        row.setValue("#signal_globalnum", b + kStatusOffset);
    return b;
}

_mapColumnPCell* qorController::publishAnalogSignal(_mapColumnPCell& row, const std::string* handle,
                                                    bool readFromDevice)
{
    const int b = row.getInteger("#signalglobalnum_base_a");
    const std::string sourceName = row.getText(makeSourceName("#signal_name"));
    _mapColumnPCell* stored = nullptr;
    if (isLocalNode()) {
        _mapColumnPCell tableCopy = row.deepCopy();
        if (const auto source = row.find(makeSourceName("#signal_globalnum")); source != row.end())
            tableCopy.setValue("#signal_globalnum", _mapColumnPCell::cellValue(source->second));
        if (handle)
            tableCopy.setValue(special::Is_CustomHandleSignal->name, *handle);
        stored = appendSignalRecord(tables::NORIK_Analogs, tableCopy);
        // The writer hands back the given row when it stored nothing; that row does not outlive this call.
        if (stored == &tableCopy)
            stored = nullptr;

        _mapColumnPCell status = tableCopy.deepCopy();
        status.setValue("#signal_globalnum", b + kStatusOffset);
        status.setValue("#signal_name", row.getText("#signal_name"));
        registerSignal(status.deepCopy());
        addCommandStatusSignals(status);

        _mapColumnPCell entry = catalogueEntry(nodeRow(), "774");
        if (qorController* mainKvr = m_configuration->m_defaultController) {
            _mapColumnPCell statusEntry = entry.deepCopy();
            _mapColumnPCell published = status.deepCopy();
            mainKvr->addToBaseClientCatalog(statusEntry, published, 0);

            _mapColumnPCell discreteCopy = status.deepCopy();
            discreteCopy.setValue("#signal_type", std::string("BI"));
            discreteCopy.setValue("#signal_globalnum", status.getNumber("#signal_globalnum") + kDiscreteNumberShift);
            registerSignal(discreteCopy.deepCopy());
            _mapColumnPCell discreteEntry = catalogueEntry(entry, "517");
            mainKvr->addToBaseClientCatalog(discreteEntry, discreteCopy, 0);

            if (readFromDevice) {
                _mapColumnPCell valueEntry = catalogueEntry(entry, "778");
                valueEntry.setValue(special::basemaster_typeextrasuffix->name, std::string("_wtest"));
                valueEntry.setValue(special::basemaster_blockperiod->name, std::string("0"));
                valueEntry.setValue(special::basemaster_blockdiscret->name, std::string("50"));
                mainKvr->addToBaseClientCatalog(valueEntry, row, 0);
            }

            addAnalogLimitSignals(row, entry, mainKvr);

            if (readFromDevice && !m_bTestSignalsAdded) {
                _mapColumnPCell testEntry = catalogueEntry(entry, "9");
                _mapColumnPCell test;
                test.setValue("#signal_type", std::string("BI"));
                test.setValue("#signal_globalnum", std::string("99999"));
                test.setValue("#signal_name", std::string("Команда на тестирование"));
                _mapColumnPCell testCommand = test.deepCopy();
                mainKvr->addToBaseClientCatalog(testEntry, testCommand, 1);
                test.setValue("#signal_globalnum", std::string("100000"));
                test.setValue("#signal_name", std::string("Сердцебиение"));
                mainKvr->addToBaseClientCatalog(testEntry, test, 1);
                m_bTestSignalsAdded = true;
            }

            entry.setValue(special::base_master_listtype->name, std::string("517"));
            const int statusBase = status.getInteger("#signal_globalnum") + 100000;
            m_discretCountLimit = std::max(m_discretCountLimit, statusBase + kCountMargin);
            _mapColumnPCell auxiliary = status.deepCopy();
            auxiliary.setValue("#signal_type", std::string("BI"));
            for (int i = 1; i < static_cast<int>(g_analogAuxSuffixes.size()); ++i) {
                if (g_analogAuxSuffixes[i].empty())
                    continue;
                auxiliary.setValue("#signal_globalnum", statusBase + i);
                auxiliary.setValue("#signal_name", sourceName + g_analogAuxSuffixes[i]);
                registerSignal(auxiliary.deepCopy());
                _mapColumnPCell published = auxiliary.deepCopy();
                mainKvr->addToBaseClientCatalog(entry, published, 0);
            }
        }
        // An analog without a channel is retranslated as its status row; the dispatch retranslates the others.
        if (!readFromDevice)
            m_configuration->addSignalRetranslation(*this, status);
    }
    return stored;
}

void qorController::processAnalogPrimary(_mapColumnPCell& row)
{
    if (!row.count("#tr_primary")) {
        addRowError(msg::kAnalogWithoutPrimary, row);
        return;
    }
    if (!row.count("#aperture"))
        row.setValue("#aperture", row.getNumber("#tr_primary") * kDefaultApertureShare);
    if (!row.count("#tr_secondary"))
        return;
    const long double secondary = row.getNumber("#tr_secondary");
    const long double ratio = static_cast<long double>(row.getNumber("#tr_primary")) / secondary;
    // A secondary value of 0 (or one that gives no finite ratio) is no ratio at all.
    if (secondary == 0 || !std::isfinite(ratio)) {
        addRowError(msg::kAnalogBadPrimarySecondary, row);
        return;
    }
    row.setValue("#tr_primary", static_cast<double>(ratio));
}

} // namespace pellimor
