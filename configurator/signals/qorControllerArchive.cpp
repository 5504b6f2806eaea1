// The archive lists of a controller's signals: which archive list of the node's archive-server component a signal
// goes to (discretes by event group and list load, analogs by period or on change), the list's configuration row
// the first time the list is used, and the signal's row in the list.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "signals/ArchiveMessages.h"
#include "signals/qorDefines.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <string>

namespace pellimor {

namespace {

// A discrete list that carries more than this load sends the next discretes of its group ten lists further on.
constexpr int kDiscretListLoadLimit = 27500;
constexpr int kDiscretListStride = 10;
// The analogs archived periodically are numbered from here, counted down by the on-change lists.
constexpr int kPeriodicListBase = 10;
constexpr int kEventBufferSize = 1000;
constexpr int kStorageDays = 730;
constexpr int kOneSecondStorageDays = 31;

// The list types the archive-server component reads from "@base_master_listtype".
const std::string kDiscretListType = "3";
const std::string kAnalogListType = "4";

// The one-second row that accompanies an analog archived periodically: the signal's identity and a period of
// one second, with values of its own.
_mapColumnPCell makeOneSecondRow(const _mapColumnPCell& row)
{
    _mapColumnPCell companion = row.emptyCopy();
    for (const char* tag : {"#node_id", "#signal_globalnum", "#signal_type"}) {
        for (const std::string& name : {std::string(tag), makeSourceName(tag)}) {
            if (const auto cell = row.find(name); cell != row.end())
                companion.setValue(name, _mapColumnPCell::cellValue(cell->second));
        }
    }
    companion.setValue("#archive_period", 1);
    companion.setValue("#archive_period_type", std::string("Секунды"));
    companion.setValue(special::ArcOneSecondCustomRec->name, std::string("true"));
    return companion;
}

} // namespace

void qorController::appendArchiveRecord(_mapColumnPCell& row, int group)
{
    if (!isLocalNode() || !m_configuration->m_archiveNode || acceptsTimeSync())
        return;
    const int list = assignArchiveList(row, group);
    if (list == -1)
        return;
    switch (getSignalClass(row, false)) {
    case sigclass::kDiscrete:
        appendTableRecord(tables::TessalyTCP_IP_ListDiscret, row, list, 0);
        m_discretArcListLoad[list] += g_groupBufferStep(group);
        break;
    case sigclass::kAnalog:
        appendTableRecord(tables::TessalyTCP_IP_ListAnalog, row, list, 0);
        break;
    default:
        break;
    }
}

int qorController::assignArchiveList(_mapColumnPCell& row, int group)
{
    if (acceptsTimeSync())
        return -1;

    const int signalClass = getSignalClass(row, false);
    const bool discrete = signalClass == sigclass::kDiscrete;
    bool onChange = !row.count("#archive_period") && !row.count("#archive_period_type");

    // Analogs without archive columns are archived every 30 minutes.
    if (!discrete) {
        if (onChange) {
            row.setValue("#archive_period", 30);
            row.setValue("#archive_period_type", std::string("Минуты"));
            onChange = false;
        } else if (row.count("#archive_period")) {
            onChange = row.getNumber("#archive_period") == 0;
        }
        if (row.getText(special::Signal_IsHandleSignal->name) == "true")
            onChange = true;
    }

    bool refused = false;
    const auto refuse = [&](const platform::text::Message& message) {
        addRowError(message, row);
        refused = true;
    };
    if (discrete && row.count("#archive_period"))
        refuse(msg::kArchiveDiscretPeriod);
    if (discrete && row.count("#archive_period_type"))
        refuse(msg::kArchiveDiscretPeriodType);
    if (!discrete && !onChange && row.count("#archive_period") && !row.count("#archive_period_type"))
        refuse(msg::kArchiveNoPeriodType);
    if (!discrete && row.count("#archive_period_type") && !row.count("#archive_period"))
        refuse(msg::kArchiveNoPeriod);
    if (refused)
        return -1;

    const std::string periodType = platform::text::toLower(row.getText("#archive_period_type"));
    std::string key = onChange ? std::string("change") : row.getText("#archive_period") + "_" + periodType;

    int list = 0;
    bool isNew = false;
    if (discrete) {
        list = group;
        while (m_discretArcListLoad[list] > kDiscretListLoadLimit)
            list += kDiscretListStride;
        isNew = m_discretArcListLoad[list] == 0;
        row.setValue(special::base_master_listtype->name, kDiscretListType);
    } else if (signalClass == sigclass::kAnalog) {
        const bool oneSecondRow = row.count(special::ArcOneSecondCustomRec->name) != 0;
        if (!onChange && !oneSecondRow) {
            if (periodType.find("сек") != std::string::npos && row.getInteger("#archive_period") != 0) {
                addRowError(msg::kArchivePeriodBelowMinute, row);
                return -1;
            }
            _mapColumnPCell companion = makeOneSecondRow(row);
            appendArchiveRecord(companion, group);
        }
        m_configuration->obtainArcRecordSize(row);

        const int lastChangeList = m_lastChangeAnalogRow.getInteger(special::signal_ArcID->name);
        if (onChange) {
            list = lastChangeList;
            key += std::to_string(list);
        } else {
            list = static_cast<int>(m_arcListByKey.size()) - lastChangeList + kPeriodicListBase;
            row.setValue(special::ArcPeriodicStorageDuration->name,
                         oneSecondRow ? kOneSecondStorageDays : kStorageDays);
        }
        if (const auto known = m_arcListByKey.find(key); known != m_arcListByKey.end()) {
            list = known->second;
        } else {
            m_arcListByKey.emplace(key, list);
            isNew = true;
        }
        row.setValue(special::base_master_listtype->name, kAnalogListType);
    } else {
        addRowError(msg::ERROR_UNKNOWN_SIGNAL_ARC_TYPE_P1, {row.getText("#signal_type")}, row);
        return -1;
    }

    if (isNew) {
        row.setValue(special::signal_ArcID->name, list);
        row.setValue(special::signal_ArcListNum->name, list);
        if (onChange) {
            row.setValue(special::ArcEventBufferSize->name, kEventBufferSize);
            if (!discrete)
                m_lastChangeAnalogRow = row;
            appendTableRecord(tables::TessalyTCP_IP_cfgEvent, row, 1, 0);
        } else {
            appendTableRecord(tables::TessalyTCP_IP_cfgPeriod, row, 1, 0);
        }
        if (m_bFirstArchiveRecord) {
            m_bFirstArchiveRecord = false;
            m_configuration->addArchivingController(this);
            _mapColumnPCell server;
            appendTableRecord(tables::TessalyTCP_IP_cfgServer, server, 1, 0);
        }
    }
    return list;
}

} // namespace pellimor
