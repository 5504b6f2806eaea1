// The end of a controller's base-client catalogue, after every controller is post-processed: each list written as
// ranges of consecutive signal numbers, the exchange-buffer parameter, and a link list for every linked node that
// got no list of its own. Also the diagnostic signals of the devices a controller serves, which it publishes to
// the configuration's main node.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "devices/DeviceHelpers.h"
#include "model/qorConfiguration.h"
#include "signals/DiagnosticSignalRows.h"
#include "signals/LinkDiscrets.h"
#include "signals/Messages.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>

namespace pellimor {

namespace {

// The list every link list of a linked node without a list of its own gets, and its list type.
constexpr int kLinkListNumber = 199;
constexpr std::string_view kLinkListType = "773";
// Link discretes of KVR nodes seen from a node that is not local: 97201, 97202, ... per controller.
constexpr int kKvrLinkBase = 97200;
// The exchange-buffer parameter of the catalogue: its number, and buffer words per signal of the largest list.
constexpr int kBufferParameter = 5;
constexpr int kBufferWordsPerSignal = 60;

// Offsets of a device's diagnostic signals from its link discrete.
struct DiagnosticOffsets {
    int base;
    int state;
    int command;
    int blocking; // 0: the kind has no blocking discrete
};

DiagnosticOffsets diagnosticOffsets(int kind)
{
    switch (kind) {
    case 3000:
        return {2, 3, 4, 0};
    case 0xA006:
        return {1, 4, 5, 0};
    case 0xC000:
        return {1, 24, 25, 0};
    case 60000:
        return {1, 2, 3, 0};
    default:
        return {1, 4, 5, 6};
    }
}

} // namespace

void qorController::closeBaseClientRange(_mapColumnPCell& head, int listNumber, int count)
{
    head.setValue(special::Baza_Klient_Spisok_nomerov->name, listNumber);
    head.setValue(special::signals_count->name, count);
    const std::string& serverNumber = special::BaseMaster_ServerSignalNum->name;
    if (!head.count(serverNumber)) {
        if (const auto it = head.find("#signal_globalnum"); it != head.end() && it->second)
            head.setValue(serverNumber, *it->second);
    }
    appendTableRecord(tables::Base_Master_Bound, head, 1, 0);
}

void qorController::processControllerLinks()
{
    // Ranges: runs of consecutive numbers of signals without a server number of their own; a signal with its own
    // server number is a range by itself.
    int maxDiscretes = 0;
    for (auto& [listNumber, list] : m_baseClientCatalog) {
        _mapColumnPCell* head = nullptr;
        int count = 1;
        int signals = 0;
        int previous = -1;
        for (auto& [number, row] : list) {
            const int serverNumber = row.getInteger(special::BaseMaster_ServerSignalNum->name);
            if (serverNumber != 0 || number - previous != 1) {
                if (head) {
                    closeBaseClientRange(*head, listNumber, count);
                    count = 1;
                }
                head = &row;
            } else {
                ++count;
            }
            if (serverNumber == 0)
                previous = number;
            ++signals;
        }
        if (head) {
            closeBaseClientRange(*head, listNumber, count);
            if (getSignalClass(*head, false) == sigclass::kDiscrete)
                maxDiscretes = std::max(maxDiscretes, signals);
        }
    }

    if (maxDiscretes > 0) {
        _mapColumnPCell parameter;
        parameter.setValue(special::BufferValue1->name, kBufferParameter);
        parameter.setValue(special::BufferValue2->name, kBufferWordsPerSignal * maxDiscretes);
        appendTableRecord(tables::Base_Master_Parms, parameter, 1, 0);
    }

    appendLinkLists();
}

void qorController::appendLinkLists()
{
    const _mapColumnPCell& own = nodeRow();
    const bool isArchive = isArchiveController(own);
    const bool hasLink = own.count(special::LinkController->name) > 0;
    const bool hasAdjacent = own.count(special::AdjToLinkContr->name) > 0;
    int kvrLinks = 0;
    bool signalListDeclared = false;
    for (const int address : m_linkedNodes) {
        qorController* peer = m_configuration->getControllerByAddress(address);
        if (peer == this || (isArchive && peer && m_configuration->m_archivingControllers.count(peer)))
            continue;
        const std::string name = peer ? getNodeIdText(*peer) : std::string();

        _mapColumnPCell link;
        link.setValue("#net_address", address);
        link.setValue(special::base_master_listtype->name, std::string(kLinkListType));
        link.setValue(special::Baza_Klient_Spisok_nomerov->name, kLinkListNumber);
        link.setValue("#signal_type", std::string("BI"));
        link.setValue("#signal_name", platform::text::formatMessage(msg::LINK_SIGNAL_NAME_P2, {name, address}).text);

        const bool arranged =
            isArchive || hasLink ||
            (hasAdjacent && peer &&
             (peer->nodeRow().count(special::LinkController->name) || isArchiveController(peer->nodeRow())));
        if (arranged) {
            if (isArchive && peer)
                peer->nodeRow().setValue(special::ArcOneSecondCustomRec->name, own.getNumber("#net_address"));
            link.setValue("#signal_globalnum", arrangedLinkDiscretNumber(address));
        } else {
            int number = linkDiscretNumber(address);
            if (!isLocalNode() && peer && getControllerKind(*peer, false) == 2)
                number = kKvrLinkBase + ++kvrLinks;
            link.setValue("#signal_globalnum", number);
            registerSignal(link);
        }

        _mapColumnPCell listRow = link.deepCopy();
        appendTableRecord(tables::Base_Master_ListCatalog, listRow, 1, 0);
        link.setValue(special::bm_LinkDiscret->name, link.getNumber("#signal_globalnum"));
        appendTableRecord(tables::Base_Master_Block, link, 1, 0);

        if (!signalListDeclared) {
            _mapColumnPCell empty;
            declareTable(tables::Base_Master_SignalList, empty, kLinkListNumber);
            signalListDeclared = true;
        }
        if (getControllerKind(*this, false) == 1 && peer && getControllerKind(*peer, false) == 1 && !isStub() &&
            !isArchiveController(peer->nodeRow()))
            appendLinkDevice(link.m_nRow, link.m_strSheet, address, linkDiscretNumber(address));
    }
}

void qorController::addDeviceDiagnostics(int kind, const std::string& name, _mapColumnPCell& deviceRow)
{
    const DiagnosticOffsets offsets = diagnosticOffsets(kind);
    const int first = static_cast<int>(deviceRow.getNumber(special::link_discret->name) - offsets.base);

    _mapColumnPCell state = makeDiagnosticSignalRow(first + offsets.state, name + "\\Статус", "DeviceState");
    registerSignal(state);
    appendArchiveRecord(state, 4);
    addDiagnosticSignal(state, "773", "_diagnostics", 0);

    _mapColumnPCell command = makeDiagnosticSignalRow(first + offsets.command, name + "\\Опер. команда", "OperCommand");
    registerSignal(command);
    appendArchiveRecord(command, 4);
    addDiagnosticSignal(command, "521", "_diagnostics", 0);

    if (offsets.blocking != 0) {
        const int number = first + offsets.blocking;
        registerSignal(makeDiscreteSignalRow(number, name + "\\Дискрет блокировки", _mapColumnPCell()));
        deviceRow.setValue(special::module_blockdiscret->name, number);
    }
}

void qorController::addDiagnosticSignal(_mapColumnPCell& signal, const std::string& listType, const std::string& suffix,
                                        int mode)
{
    if (qorController* main = m_configuration->m_defaultController)
        main->addDiagnosticSignalTo(this, signal, listType, suffix, mode);
}

void qorController::addDiagnosticSignalTo(qorController* source, _mapColumnPCell& signal, const std::string& listType,
                                          const std::string& suffix, int mode)
{
    if (!source)
        return;
    _mapColumnPCell sourceRow = source->makeBaseClientSourceRow(listType, suffix);
    addToBaseClientCatalog(sourceRow, signal, mode);
}

_mapColumnPCell qorController::makeBaseClientSourceRow(const std::string& listType, const std::string& suffix) const
{
    _mapColumnPCell row = nodeRow().deepCopy();
    row.setValue(special::base_master_listtype->name, listType);
    if (!suffix.empty())
        row.setValue(special::basemaster_typeextrasuffix->name, suffix);
    return row;
}

} // namespace pellimor
