#include "controller/ControllerTagSets.h"

#include "vocabulary/TagSets.h"

#include <stdexcept>

namespace pellimor {

stCommandData g_tsOnDescr("ТС 'Включение'");
stCommandData g_tsOffDescr("ТС 'Отключение'");
stCommandData g_completionDescr("дискрет Завершение");
stCommandData g_completionMrk2Descr("дискрет Завершение от MRK2/K-PX4N8");
stCommandData g_tuNotifyDescr("дискрет 'Оповещение ТУ'");
stCommandData g_lampsDescr("'Лампочки'");
stCommandData g_tuCommandDescr("команда ТУ (АИСТ, MЭК, KVR)"); // the "M" of "MЭК" is the Latin letter
stCommandData g_tuLocalCommandDescr("команда ТУ (местн.)");
stCommandData g_masterCommandDescr("Команда (от мастера)");
stCommandData g_masterResultDescr("Результат команды (от мастера)");
stCommandData g_onDescr("Включить");
stCommandData g_offDescr("Отключить");
stCommandData g_testDescr("Контроль цепей");
stCommandData g_choiceOnDescr("Выбор включить");
stCommandData g_choiceOffDescr("Выбор отключить");
stCommandData g_retrMekDescr("Ретрансляция-МЭК");
stCommandData g_retrMekSpDescr("Ретрансляция-МЭК (SP)");
stCommandData g_moduleChannelDescr("");
stCommandData g_kpKaOnDescr("Ключ КА- 'ВКЛ'");
stCommandData g_kpKaOffDescr("Ключ КА- 'ОТКЛ'");
stCommandData g_kpKaLedDescr("Ключ КА- Диод");
stCommandData g_kpIndOnDescr("Индикация 'ВКЛ'");
stCommandData g_kpIndOffDescr("Индикация 'ОТКЛ'");
stCommandData g_kpIndBlkDescr("Индикация 'Блок'");
stCommandData g_dlockDescr("DLock - Ключ считан");

stSMTPData g_smtpSlot1("SMTP #1");
stSMTPData g_smtpSlot2("SMTP #2");
stSMTPData g_smtpSlot3("SMTP #3");
TagList g_smtpServer2Tags;
TagList g_smtpServer3Tags;

TagList g_interfaceLineTags;
TagList g_interfaceTransportTags;
TagList g_signalKeyTags;
std::set<std::string> g_outputChannelTags;

TagList g_nodeTags;
TagList g_nodeDetailTags;
TagList g_nodeParamTags;
TagList g_nodeInterfaceTags;
TagList g_nodeIPv4Tags;
TagList g_nodeMtuTags;

const std::array<std::string, 10> g_discretAuxSuffixes = {
    "", "\\Тип причины блокировки", "", "\\Авария", "\\Режим работы", "", "", "", "", ""};
const std::array<std::string, 10> g_analogAuxSuffixes = g_discretAuxSuffixes;

const std::list<_mapColumnPCell> g_emptyRowList;

namespace {

bool s_filled = false;

// The vocabulary entry behind a named reference; the references are null while the vocabulary is not built.
const stTagData& entry(const stTagData* tag)
{
    if (!tag)
        throw std::logic_error("initControllerTagSets: the tag vocabulary is not built");
    return *tag;
}

// An element that is the entry itself, or (for a column whose raw text is kept beside its translation) the
// entry's source tag, under which rows hold that raw text.
enum class Element { Entry, Source };

void append(TagList& list, const stTagData* tag, Element element = Element::Entry)
{
    list.push_back(element == Element::Source ? makeSourceTag(entry(tag)) : entry(tag));
}

// Everything the fill produces, built aside and put in place only when all of it is made, so that a fill that
// fails leaves nothing half-filled for the next attempt to append to.
struct Filled {
    TagList interfaceLine, interfaceTransport, node, nodeParam, nodeInterface, nodeIPv4, nodeMtu, nodeDetail, signalKey;
};

void fillInterfaceSets(Filled& f)
{
    namespace c = codes::interface;
    append(f.interfaceLine, c::interface_type, Element::Source);
    append(f.interfaceLine, c::interface_channel);
    append(f.interfaceLine, c::line_speed, Element::Source);
    append(f.interfaceLine, c::line_bytesize, Element::Source);

    append(f.interfaceTransport, c::protocol_transport);
    append(f.interfaceTransport, c::transport_vlan);
    append(f.interfaceTransport, c::ip_transport, Element::Source);
    append(f.interfaceTransport, c::mask_transport);
    append(f.interfaceTransport, c::gateway_transport);
    append(f.interfaceTransport, c::port_transport, Element::Source);
}

void fillNodeSets(Filled& f)
{
    namespace c = codes::unit;
    for (const stTagData* tag :
         {c::descr, c::node_id, c::controller_type, c::net_address, c::node_reserv, c::node_reserve_rs485})
        append(f.node, tag);
    for (const stTagData* tag :
         {c::param_node_id, c::node_param, c::node_arg1, c::node_arg2, c::node_arg3, c::node_arg4})
        append(f.nodeParam, tag);
    for (const stTagData* tag : {c::intf_node_id, c::intf_name, c::intf_type, c::intf_num1, c::intf_2or_vlan})
        append(f.nodeInterface, tag);
    for (const stTagData* tag :
         {c::ipv4_node_id, c::ipv4_name, c::ipv4_ip, c::ipv4_mask, c::ipv4_gate, c::ipv4_ipfilter})
        append(f.nodeIPv4, tag);
    for (const stTagData* tag : {c::mtu_node_id, c::mtu_name, c::mtu_value})
        append(f.nodeMtu, tag);

    // Each detail group goes in front of the groups placed before it, so the list runs MTU, IPv4, interface,
    // parameter.
    for (const TagList* group : {&f.nodeParam, &f.nodeInterface, &f.nodeIPv4, &f.nodeMtu})
        f.nodeDetail.insert(f.nodeDetail.begin(), group->begin(), group->end());
}

void fillSignalKeySet(Filled& f)
{
    namespace c = codes::signals;
    for (const stTagData* tag : {c::subst, c::signal_disp_name, c::module_short_name, c::signal_name, c::signal_type,
                                 c::signal_globalnum, c::signalglobalnum_base, c::signalglobalnum_base_a, c::node_id})
        append(f.signalKey, tag);
}

} // namespace

void initControllerTagSets()
{
    if (s_filled)
        return;

    Filled f;
    fillInterfaceSets(f);
    fillNodeSets(f);
    fillSignalKeySet(f);
    // The mail-server slots with g_smtpServer2Tags and g_smtpServer3Tags, and the command descriptors with
    // g_outputChannelTags, are filled here by the controller module's own work (its mail servers and command
    // descriptors); until that is built they keep the names they were made with and nothing else.

    g_interfaceLineTags = std::move(f.interfaceLine);
    g_interfaceTransportTags = std::move(f.interfaceTransport);
    g_nodeTags = std::move(f.node);
    g_nodeParamTags = std::move(f.nodeParam);
    g_nodeInterfaceTags = std::move(f.nodeInterface);
    g_nodeIPv4Tags = std::move(f.nodeIPv4);
    g_nodeMtuTags = std::move(f.nodeMtu);
    g_nodeDetailTags = std::move(f.nodeDetail);
    g_signalKeyTags = std::move(f.signalKey);
    s_filled = true;
}

bool controllerTagSetsFilled()
{
    return s_filled;
}

void controllerTagSetsExit()
{
    for (TagList* list :
         {&g_smtpServer2Tags, &g_smtpServer3Tags, &g_interfaceLineTags, &g_interfaceTransportTags, &g_signalKeyTags,
          &g_nodeTags, &g_nodeDetailTags, &g_nodeParamTags, &g_nodeInterfaceTags, &g_nodeIPv4Tags, &g_nodeMtuTags})
        list->clear();
    g_outputChannelTags.clear();
    for (stSMTPData* slot : {&g_smtpSlot1, &g_smtpSlot2, &g_smtpSlot3})
        slot->tags = {};
    for (stCommandData* d :
         {&g_tsOnDescr,    &g_tsOffDescr,     &g_completionDescr,     &g_completionMrk2Descr, &g_tuNotifyDescr,
          &g_lampsDescr,   &g_tuCommandDescr, &g_tuLocalCommandDescr, &g_masterCommandDescr,  &g_masterResultDescr,
          &g_onDescr,      &g_offDescr,       &g_testDescr,           &g_choiceOnDescr,       &g_choiceOffDescr,
          &g_retrMekDescr, &g_retrMekSpDescr, &g_moduleChannelDescr,  &g_kpKaOnDescr,         &g_kpKaOffDescr,
          &g_kpKaLedDescr, &g_kpIndOnDescr,   &g_kpIndOffDescr,       &g_kpIndBlkDescr,       &g_dlockDescr}) {
        d->tags = {};
        d->numberOffset = 0;
        d->nameSuffix.clear();
    }
    s_filled = false;
}

} // namespace pellimor
