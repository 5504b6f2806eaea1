// The base-client catalogue of a controller: the numbered lists through which it receives signals of other nodes,
// each list exchanged with one publishing node. A list is found by a key of the publisher's address, list type,
// suffix and overflow index; a new list to a linked node brings that node's link-state discrete.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "signals/LinkDiscrets.h"
#include "signals/Messages.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace pellimor {

namespace {

// List 199 belongs to the link lists of linked nodes without a list; numbering here skips it.
constexpr int kLinkListNumber = 199;
// List numbers run 1 to 3999.
constexpr int kListNumberLimit = 4000;
// A list is full at this many signals, or when 60 times its size reaches the buffer limit (at 417 signals).
constexpr std::size_t kListSignalLimit = 17000;
constexpr std::size_t kListBufferLimit = 25000;
constexpr std::size_t kBufferWordsPerSignal = 60;

bool isFull(const std::map<int, _mapColumnPCell>& list)
{
    return list.size() >= kListSignalLimit || kBufferWordsPerSignal * list.size() >= kListBufferLimit;
}

// The publisher's address, list type and suffix of a catalogue row: its lists' key without the overflow index.
std::string publisherListKey(const _mapColumnPCell& source, int address)
{
    return std::to_string(address) + "_" + source.getText(special::base_master_listtype->name) + "_" +
           source.getText(special::basemaster_typeextrasuffix->name) + "_";
}

// The first entry not before `number`. Signals mostly come in rising numbers, each past every one held: the last
// entry is looked at before the tree is searched.
template <class Map> typename Map::iterator lowerBoundFromEnd(Map& map, int number)
{
    if (map.empty() || std::prev(map.end())->first < number)
        return map.end();
    return map.lower_bound(number);
}

} // namespace

int qorController::addToBaseClientCatalog(_mapColumnPCell& source, _mapColumnPCell& signal, int mode)
{
    const int listNumber = appendBaseClientCatalogRecord(source, true);
    return appendBaseClientSignal(signal, listNumber, mode);
}

int qorController::appendBaseClientCatalogRecord(_mapColumnPCell& source, bool addAdjacent)
{
    // The same list, link and device rows come from many signals of one publisher: keep each once.
    const DLifeTimeFlag skipEqual(m_attributes, caSkipEqualRow);
    if (addAdjacent)
        appendAdjancedController(source);

    bool created = false;
    int overflowIndex = 0;
    std::string publisher; // the source's publisherListKey, made once it is needed
    int listNumber = getBaseClientListNumber(source, created, overflowIndex, publisher);
    if (!created && isFull(m_baseClientCatalog[listNumber])) {
        // The lists a publisher has filled are passed over at once, not looked at again for each new signal.
        if (publisher.empty())
            publisher = publisherListKey(source, source.getInteger("#net_address"));
        int& open = m_baseClientOpenOverflow[publisher];
        do {
            source.erase(special::Baza_Klient_Spisok_nomerov->name);
            overflowIndex = std::max(overflowIndex + 1, open);
            listNumber = getBaseClientListNumber(source, created, overflowIndex, publisher);
        } while (isFull(m_baseClientCatalog[listNumber]));
        open = overflowIndex;
    }
    if (listNumber <= 0 || listNumber >= kListNumberLimit) {
        logError(kStatusProblem, msg::SYSERR_BASE_CLIENT_LIST_NUMBER_P2, {kListNumberLimit, listNumber});
        return listNumber;
    }
    if (created)
        appendTableRecord(tables::Base_Master_ListCatalog, source, 1, 0);
    return listNumber;
}

int qorController::getBaseClientListNumber(_mapColumnPCell& source, bool& created, int overflowIndex,
                                           std::string& publisher)
{
    const std::string& numberTag = special::Baza_Klient_Spisok_nomerov->name;
    if (source.count(numberTag))
        return source.getInteger(numberTag);

    const int address = source.getInteger("#net_address");
    if (publisher.empty())
        publisher = publisherListKey(source, address);
    const std::string key = publisher + std::to_string(overflowIndex);
    int& number = m_baseClientListNumbers[key];
    if (number == 0) {
        created = true;
        int value = static_cast<int>(m_baseClientListNumbers.size());
        if (value >= kLinkListNumber)
            ++value;
        number = value;
        if (m_linkedNodes.count(address))
            makeFirstListLink(source, address);
    }
    source.setValue(numberTag, number);
    return number;
}

void qorController::makeFirstListLink(const _mapColumnPCell& source, int address)
{
    int linkNumber = linkDiscretNumber(address);
    const _mapColumnPCell& own = nodeRow();
    const bool linkController = own.count(special::LinkController->name) > 0;
    if (linkController || own.count(special::AdjToLinkContr->name)) {
        qorController* peer = m_configuration->getControllerByAddress(address);
        if (peer && (linkController || peer->nodeRow().count(special::LinkController->name) ||
                     isArchiveController(peer->nodeRow()))) {
            peer->nodeRow().setValue(special::ArcOneSecondCustomRec->name, own.getNumber("#net_address"));
            linkNumber = arrangedLinkDiscretNumber(address);
        }
    }

    _mapColumnPCell block = source.deepCopy();
    block.setValue(special::bm_LinkDiscret->name, linkNumber);
    appendTableRecord(tables::Base_Master_Block, block, 1, 0);

    _mapColumnPCell link;
    if (const auto it = source.find("#node_id"); it != source.end() && it->second)
        link.setValue("#node_id", *it->second);
    link.setValue("#signal_type", std::string("BI"));
    link.setValue("#signal_globalnum", linkNumber);
    link.setValue("#signal_name",
                  platform::text::formatMessage(msg::LINK_SIGNAL_NAME_P2, {source.getText("#node_id"), address}).text);
    registerSignal(link);
    m_linkedNodes.erase(address);

    if (getControllerKind(*this, false) != 1)
        return;
    bool allow = !isArchiveController(own);
    if (isStub()) {
        if (const qorController* peer = m_configuration->getControllerByAddress(address);
            peer && isArchiveController(peer->nodeRow()))
            allow = false;
    }
    if (allow)
        appendLinkDevice(source.m_nRow, source.m_strSheet, address, linkNumber);
}

void qorController::appendLinkDevice(int rowNumber, const std::string& sheet, int address, int linkNumber)
{
    _mapColumnPCell device(rowNumber, sheet);
    device.setValue(special::NORIK_DeviceIndex->name, address);
    device.setValue("#protocol", 1);
    device.setValue("#controller_port", std::string("L"));
    device.setValue("#module_addr", address);
    device.setValue(special::NORIK_DeviceType->name, 1);
    device.setValue(special::link_discret->name, linkNumber);
    appendTableRecord(tables::NORIK_Devices, device, 1, 0);
}

int qorController::appendBaseClientSignal(const _mapColumnPCell& signal, int listNumber, int mode)
{
    std::map<int, _mapColumnPCell>& list = m_baseClientCatalog[listNumber];
    const int number = signal.getInteger("#signal_globalnum");
    const std::string type = signal.getText("#signal_type");
    if (type == "BI")
        m_discretCountLimit = std::max(m_discretCountLimit, number + 50);
    else if (type == "AI")
        m_analogCountLimit = std::max(m_analogCountLimit, number + 50);

    const auto place = lowerBoundFromEnd(list, number);
    const bool held = place != list.end() && place->first == number;
    if (mode == 0 && held)
        return 1;
    const auto lists = lowerBoundFromEnd(m_baseClientListsPerSignal, number);
    const bool listed = lists != m_baseClientListsPerSignal.end() && lists->first == number;
    if (mode != 0 && listed)
        mode = 2;
    if (mode != 2)
        registerSignal(signal);
    if (held)
        return 1;
    list.emplace_hint(place, number, signal);
    if (listed)
        ++lists->second;
    else
        m_baseClientListsPerSignal.emplace_hint(lists, number, 1);
    return 0;
}

} // namespace pellimor
