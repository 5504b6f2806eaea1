/*
 * Builds the process-wide tag sets, mail-server slots and command descriptors out of the tag
 * vocabulary. The records are constructed with their names alone; initControllerTagSets later runs
 * a chain of fill functions that copy vocabulary entries into a local Filled, and then moves the
 * finished parts into the globals. The vocabulary must therefore be built before that call, and
 * the sets are empty until it has completed. One flag, s_filled, makes repeated calls return at
 * once, and controllerTagSetsExit empties everything and clears the flag, so that a later call
 * fills the sets again.
 */
#include "controller/ControllerTagSets.h"

#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include <stdexcept>

namespace pellimor {

// Only the name is set here. The slots, the offset and the suffix come from the table in
// descriptorFills, so a reader that runs before the fill sees default tags, offset 0 and no
// suffix.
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

// The index is the global-number offset, so a text must keep its position: offset 1 gives the
// lock-reason suffix, 3 the alarm one and 4 the operating-mode one. The empty strings hold the
// places of the offsets without a suffix.
const std::array<std::string, 10> g_discretAuxSuffixes = {
    "", "\\Тип причины блокировки", "", "\\Авария", "\\Режим работы", "", "", "", "", ""};
// A copy made during static initialization. It relies on g_discretAuxSuffixes being defined above
// it in the same source file, because objects there are initialized in order of definition.
const std::array<std::string, 10> g_analogAuxSuffixes = g_discretAuxSuffixes;

const std::list<_mapColumnPCell> g_emptyRowList;

namespace {

// Set as the last step of initControllerTagSets and cleared as the last step of
// controllerTagSetsExit, so true means that every set, slot and descriptor is in place.
bool s_filled = false;

// The vocabulary entry behind a named reference; the references are null while the vocabulary is not built.
const stTagData& entry(const stTagData* tag)
{
    // A missing entry becomes an exception here instead of a null dereference. The globals are
    // untouched at that point, since the fill functions write only to the local Filled.
    if (!tag)
        throw std::logic_error("initControllerTagSets: the tag vocabulary is not built");
    return *tag;
}

// An empty slot of a command descriptor is a null reference too, so the vocabulary is checked once, before anything
// is taken from it.
void requireVocabulary()
{
    // One reference is tested from each of the two groups that descriptorFills draws on,
    // codes::signals and special. Without this test an unbuilt vocabulary would pass for a table
    // of empty slots, because fillCommandDescriptors skips nulls without raising.
    if (!codes::signals::tagSet || !special::signal_command_channel)
        throw std::logic_error("initControllerTagSets: the tag vocabulary is not built");
}

// An element that is the entry itself, or (for a column whose raw text is kept beside its translation) the
// entry's source tag, under which rows hold that raw text.
enum class Element { Entry, Source };

// Adds a copy at the end, so the order of the calls is the order of the list. A null tag raises
// through entry for either kind of element.
void append(TagList& list, const stTagData* tag, Element element = Element::Entry)
{
    list.push_back(element == Element::Source ? makeSourceTag(entry(tag)) : entry(tag));
}

// One command descriptor's fill: its eight slots (null leaves a slot empty), its number offset and name suffix.
struct DescriptorFill {
    // Points at one of the global descriptors and owns nothing; the global is written only when
    // initControllerTagSets puts the results in place.
    stCommandData* descriptor;
    std::array<const stTagData*, 8> slots;
    std::int32_t numberOffset;
    // A view is enough because every suffix in the table is a string literal, which outlives the
    // vector returned by descriptorFills. Filled::Descriptor makes a string of its own from it.
    std::string_view nameSuffix;
};

// Everything the fill produces, built aside and put in place only when all of it is made, so that a fill that
// fails leaves nothing half-filled for the next attempt to append to.
struct Filled {
    // These lists start empty for each fill, which is what lets the fill functions append without
    // clearing anything first.
    TagList interfaceLine, interfaceTransport, node, nodeParam, nodeInterface, nodeIPv4, nodeMtu, nodeDetail, signalKey;
    std::array<stTagData, 6> smtpSlot1, smtpSlot2, smtpSlot3;
    TagList smtpServer2, smtpServer3;
    struct Descriptor {
        stCommandData* descriptor;
        std::array<stTagData, 8> tags;
        std::int32_t numberOffset;
        std::string nameSuffix;
    };
    std::vector<Descriptor> descriptors;
    std::set<std::string> outputChannel;
};

// Interface type, speed, byte size, IP address and port are taken as source tags, the others as
// the entries themselves. Since readers look cells up by the element's name, changing the kind of
// an element changes which cell of a row is read.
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

// The four detail groups must be complete before the last loop, which copies them into nodeDetail.
// Inserting each at the front reverses their order: with 6 parameter, 5 interface, 6 IPv4 and 3
// MTU tags the list has 20 elements, MTU at 0 to 2, IPv4 at 3 to 8, interface at 9 to 13 and
// parameter at 14 to 19.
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
    // The node_id taken here is the entry of codes::signals, not the one of codes::unit that
    // fillNodeSets uses.
    for (const stTagData* tag : {c::subst, c::signal_disp_name, c::module_short_name, c::signal_name, c::signal_type,
                                 c::signal_globalnum, c::signalglobalnum_base, c::signalglobalnum_base_a, c::node_id})
        append(f.signalKey, tag);
}

// The six EmailNotify codes of one mail server, in slot order: DNS, address, port, login, password, SSL.
std::array<const stTagData*, 6> serverCodes(int server)
{
    namespace c = codes::emailnotify;
    switch (server) {
    case 2:
        return {c::smtp_dns_2, c::smtp_address_2, c::smtp_port_2, c::smtp_lgn_2, c::smtp_pwd_2, c::smtp_ssl_2};
    case 3:
        return {c::smtp_dns_3, c::smtp_address_3, c::smtp_port_3, c::smtp_lgn_3, c::smtp_pwd_3, c::smtp_ssl_3};
    // Server 1 has the codes without a number suffix. Any number other than 2 or 3 lands here too,
    // so a further server needs a case of its own or it would silently get the codes of the first.
    default:
        return {c::smtp_dns, c::smtp_address, c::smtp_port, c::smtp_lgn, c::smtp_pwd, c::smtp_ssl};
    }
}

// Copies the six entries position by position, so a slot's tags keep the order of serverCodes.
// Unlike an empty slot of a command descriptor, a null code is an error here and raises through
// entry.
std::array<stTagData, 6> fillSlot(int server)
{
    std::array<stTagData, 6> slot;
    const auto codes = serverCodes(server);
    for (std::size_t i = 0; i < codes.size(); ++i)
        slot[i] = entry(codes[i]);
    return slot;
}

// Servers 2 and 3 are stored twice, as a slot and as a flat list with the same codes in the same
// order; server 1 has a slot only. Both forms come from serverCodes, which keeps them in step.
void fillMailServers(Filled& f)
{
    f.smtpSlot1 = fillSlot(1);
    f.smtpSlot2 = fillSlot(2);
    for (const stTagData* tag : serverCodes(2))
        append(f.smtpServer2, tag);
    f.smtpSlot3 = fillSlot(3);
    for (const stTagData* tag : serverCodes(3))
        append(f.smtpServer3, tag);
}

// Slots: 0 node, 1 line, 2 module type, 3 module number, 4 channel, 5 inversion, 6 number tag, 7 name tag. The
// number offset places the derived signal in its row's block of 50 numbers, at position 41 + offset.
std::vector<DescriptorFill> descriptorFills()
{
    namespace s = codes::signals;
    namespace sp = special;
    // The references are read when the function runs, so it must follow requireVocabulary. An
    // offset of -20 gives position 41 - 20 = 21 (switch on), -19 gives 22 (switch off). Offsets do
    // not identify a descriptor: the lamp and both the 'ВКЛ' and 'ОТКЛ' indications share -38,
    // position 3. An entry written with {} has eight null slots and supplies just an offset and a
    // suffix.
    return {
        {&g_tsOnDescr,
         {nullptr, s::magistral, s::module_type, s::module_num, s::module_channel, nullptr, sp::Retr_SP_SignalNum,
          sp::Retr_SP_SignalNAME},
         41,
         "\\ТС Вкл"},
        {&g_tsOffDescr,
         {nullptr, s::dp_magistral, s::dp_module_type, s::dp_module_num, s::dp_module_channel, nullptr,
          sp::Retr_DP_SignalNum, sp::Retr_DP_SignalNAME},
         1,
         "\\ТС Откл"},
        {&g_completionDescr,
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sp::signal_comleted_num, sp::Signal_Comleted_NAME},
         -15,
         "\\Дискрет завершения для МЭК-Слейв (алг)"},
        {&g_completionMrk2Descr, {}, -28, "\\Дискрет завершения"},
        {&g_tuNotifyDescr, {}, -14, "\\Опов. ТУ"},
        {&g_lampsDescr,
         {nullptr, s::led_magistral, s::led_module_type, s::led_module_num, s::led_channel, s::led_inversion, nullptr,
          nullptr},
         -38,
         "\\Лампочка"},
        {&g_tuCommandDescr,
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sp::Signal_CommandTU_Num, sp::Signal_CommandTU_Name},
         -29,
         "\\Команда"},
        {&g_tuLocalCommandDescr,
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sp::signal_local_commandtu_num,
          sp::signal_local_commandtu_name},
         -26,
         "\\Команда (местн.)"},
        {&g_masterCommandDescr,
         {s::node_id, s::magistral, s::module_type, s::module_num, s::module_channel, nullptr, nullptr, nullptr},
         -29,
         "\\Команда"},
        {&g_masterResultDescr,
         {sp::Retr_MasterTU_Completed_Mark, nullptr, nullptr, nullptr, s::module_channel, nullptr, nullptr, nullptr},
         -27,
         "\\Дискрет завершения от МЭК-Мастера (диаг)"},
        {&g_onDescr,
         {nullptr, s::on_magistral, s::on_module_type, s::on_module_num, s::on_channel, nullptr, sp::signal_on_num,
          sp::signal_on_NAME},
         -20,
         "\\ТУ Включить"},
        {&g_offDescr,
         {nullptr, s::off_magistral, s::off_module_type, s::off_module_num, s::off_channel, nullptr, sp::signal_off_num,
          sp::signal_off_NAME},
         -19,
         "\\ТУ Отключить"},
        {&g_testDescr,
         {nullptr, s::test_magistral, s::test_module_type, s::test_module_num, s::test_channel, nullptr,
          sp::signal_test_num, sp::signal_test_NAME},
         -18,
         "\\ТУ Тест (контроль цепей)"},
        {&g_choiceOnDescr,
         {nullptr, s::choice_on_magistral, s::choice_on_module_type, s::choice_on_module_num, s::choice_on_channel,
          nullptr, nullptr, nullptr},
         -17,
         "\\ТУ Выбор включить"},
        {&g_choiceOffDescr,
         {nullptr, s::choice_off_magistral, s::choice_off_module_type, s::choice_off_module_num, s::choice_off_channel,
          nullptr, nullptr, nullptr},
         -16,
         "\\ТУ Выбор отключить"},
        {&g_retrMekDescr, {}, -1, "\\Ретрансляция-МЭК"},
        {&g_retrMekSpDescr, {}, -2, "\\Ретрансляция-МЭК (SP)"},
        // The row's own channel: no number and no name of its own.
        {&g_moduleChannelDescr,
         {s::node_id, s::magistral, s::module_type, s::module_num, s::module_channel, nullptr, nullptr, nullptr},
         0,
         ""},
        {&g_kpKaOnDescr,
         {nullptr, s::kp_ka_on_magistral, s::kp_ka_on_module_type, s::kp_ka_on_module_num, s::kp_ka_on_channel, nullptr,
          nullptr, nullptr},
         -10,
         "\\Ключ 'ВКЛ'"},
        {&g_kpKaOffDescr,
         {nullptr, s::kp_ka_off_magistral, s::kp_ka_off_module_type, s::kp_ka_off_module_num, s::kp_ka_off_channel,
          nullptr, nullptr, nullptr},
         -9,
         "\\Ключ 'ОТКЛ'"},
        {&g_kpKaLedDescr,
         {nullptr, s::kp_ka_led_magistral, s::kp_ka_led_module_type, s::kp_ka_led_module_num, s::kp_ka_led_channel,
          nullptr, nullptr, nullptr},
         -8,
         "\\Авария ключа"},
        {&g_kpIndOnDescr,
         {nullptr, s::kp_ind_on_magistral, s::kp_ind_on_module_type, s::kp_ind_on_module_num, s::kp_ind_on_channel,
          nullptr, nullptr, nullptr},
         -38,
         "\\Лампочка"},
        {&g_kpIndOffDescr,
         {nullptr, s::kp_ind_off_magistral, s::kp_ind_off_module_type, s::kp_ind_off_module_num, s::kp_ind_off_channel,
          nullptr, nullptr, nullptr},
         -38,
         "\\Лампочка"},
        {&g_kpIndBlkDescr,
         {nullptr, s::kp_ind_blk_magistral, s::kp_ind_blk_module_type, s::kp_ind_blk_module_num, s::kp_ind_blk_channel,
          nullptr, nullptr, nullptr},
         -35,
         "\\Блокировка ТУ"},
        {&g_dlockDescr,
         {nullptr, s::magistral, s::module_type, s::module_num, s::module_channel, nullptr, nullptr, nullptr},
         1,
         "\\Ключ считан"},
    };
}

void fillCommandDescriptors(Filled& f)
{
    // The returned vector lives until the loop ends, so the references and the suffix views taken
    // from it stay valid throughout the body.
    for (const DescriptorFill& fill : descriptorFills()) {
        Filled::Descriptor& d = f.descriptors.emplace_back();
        d.descriptor = fill.descriptor;
        for (std::size_t slot = 0; slot < fill.slots.size(); ++slot) {
            // A null slot leaves the default tag in place and the later slots do not move up. For
            // g_lampsDescr, slot 0 stays default while 1 to 5 receive the LED columns, so readers
            // can rely on the fixed slot meanings.
            if (fill.slots[slot])
                d.tags[slot] = *fill.slots[slot];
        }
        d.numberOffset = fill.numberOffset;
        d.nameSuffix = fill.nameSuffix;
    }

    // The channel columns whose derived signals are outputs, and the column under which a handler records the
    // channel of a generated output row.
    namespace s = codes::signals;
    // Membership is explicit and not derived from the descriptors: the channels of the 'ВКЛ' and
    // 'ОТКЛ' keys and the plain module channel are absent, so isOutputTag is false for them. A new
    // command that drives an output needs its channel column added here as well as a row in
    // descriptorFills.
    const std::array<const stTagData*, 11> outputs = {special::signal_command_channel,
                                                      s::led_channel,
                                                      s::on_channel,
                                                      s::off_channel,
                                                      s::test_channel,
                                                      s::choice_on_channel,
                                                      s::choice_off_channel,
                                                      s::kp_ka_led_channel,
                                                      s::kp_ind_on_channel,
                                                      s::kp_ind_off_channel,
                                                      s::kp_ind_blk_channel};
    // Only the name is kept, because isOutputTag compares nothing else. A missing entry raises
    // instead of being left out of the set.
    for (const stTagData* tag : outputs)
        f.outputChannel.insert(entry(tag).name);
}

} // namespace

void initControllerTagSets()
{
    // Returning here keeps the sets unchanged for readers that already use them; after
    // controllerTagSetsExit the flag is clear and the whole fill runs again.
    if (s_filled)
        return;

    // Must come before the fills, since a null slot in the descriptor table would otherwise be
    // accepted as an empty one.
    requireVocabulary();

    Filled f;
    fillInterfaceSets(f);
    fillNodeSets(f);
    fillSignalKeySet(f);
    fillMailServers(f);
    fillCommandDescriptors(f);

    // Every vocabulary lookup is done by now, so a missing entry can no longer interrupt the work.
    // The sets are assigned and not appended to, which means that a refill replaces their content.
    g_interfaceLineTags = std::move(f.interfaceLine);
    g_interfaceTransportTags = std::move(f.interfaceTransport);
    g_nodeTags = std::move(f.node);
    g_nodeParamTags = std::move(f.nodeParam);
    g_nodeInterfaceTags = std::move(f.nodeInterface);
    g_nodeIPv4Tags = std::move(f.nodeIPv4);
    g_nodeMtuTags = std::move(f.nodeMtu);
    // This list holds its own copies of the four groups, so moving those groups out just before
    // does not affect it.
    g_nodeDetailTags = std::move(f.nodeDetail);
    g_signalKeyTags = std::move(f.signalKey);
    g_smtpSlot1.tags = std::move(f.smtpSlot1);
    g_smtpSlot2.tags = std::move(f.smtpSlot2);
    g_smtpServer2Tags = std::move(f.smtpServer2);
    g_smtpSlot3.tags = std::move(f.smtpSlot3);
    g_smtpServer3Tags = std::move(f.smtpServer3);
    // Each result goes to the global it points at. The name of the descriptor is not touched, as
    // Filled::Descriptor carries none.
    for (Filled::Descriptor& d : f.descriptors) {
        d.descriptor->tags = std::move(d.tags);
        d.descriptor->numberOffset = d.numberOffset;
        d.descriptor->nameSuffix = std::move(d.nameSuffix);
    }
    g_outputChannelTags = std::move(f.outputChannel);
    // Stays last: an exception anywhere above leaves the flag clear, and the next call starts over
    // with a new Filled.
    s_filled = true;
}

// Before the fill and after the exit step the set is empty, so the answer is false for every tag.
// Callers need initControllerTagSets to have completed for a meaningful result.
bool isOutputTag(const stTagData& tag)
{
    return g_outputChannelTags.contains(tag.name);
}

bool controllerTagSetsFilled()
{
    return s_filled;
}

// The auxiliary suffixes and the empty row list are constants and are not part of this step. The
// others return to their state from program start, so calling it without a fill before it, or
// twice, changes nothing.
void controllerTagSetsExit()
{
    for (TagList* list :
         {&g_smtpServer2Tags, &g_smtpServer3Tags, &g_interfaceLineTags, &g_interfaceTransportTags, &g_signalKeyTags,
          &g_nodeTags, &g_nodeDetailTags, &g_nodeParamTags, &g_nodeInterfaceTags, &g_nodeIPv4Tags, &g_nodeMtuTags})
        list->clear();
    g_outputChannelTags.clear();
    // Assigning an empty array resets the six tags to default ones; the slot's name stays, because
    // nothing would set it again.
    for (stSMTPData* slot : {&g_smtpSlot1, &g_smtpSlot2, &g_smtpSlot3})
        slot->tags = {};
    // The list repeats all the descriptors of descriptorFills. One that is added there but not
    // here would keep its tags, offset and suffix after the exit step.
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
    // Without this the next initControllerTagSets would return at once and leave the emptied sets
    // in use.
    s_filled = false;
}

} // namespace pellimor
