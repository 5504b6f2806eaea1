#include "controller/ControllerTagSets.h"

#include "kernel/mapColumnPCell.h"
#include "model/RowTags.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"
#include "vocabulary/TagVocabulary.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellimor {
namespace {

std::vector<std::string> names(const TagList& list)
{
    std::vector<std::string> result;
    for (const stTagData& tag : list)
        result.push_back(tag.name);
    return result;
}

class ControllerTagSetsTest : public ::testing::Test {
protected:
    void SetUp() override { controllerTagSetsExit(); }
    void TearDown() override
    {
        tagVocabularyInit();
        controllerTagSetsExit();
    }
};

// A row read from a sheet of set: a cell under every code, holding the code itself, and under the source tag of every
// column that keeps its raw text beside the translation, "raw " and the code.
_mapColumnPCell rowOfEveryCode(const _mapCodeTag& set, const char* sheet)
{
    _mapColumnPCell row(10, sheet);
    for (const auto& [code, tag] : set) {
        row.setValue(code, Variant(code));
        if (tag.kind == tagkind::withSource)
            row.setValue(makeSourceTag(tag).name, Variant("raw " + code));
    }
    return row;
}

std::set<std::string> cellNames(const _mapColumnPCell& row)
{
    std::set<std::string> result;
    for (const auto& [name, value] : row)
        result.insert(name);
    return result;
}

// The node's own list and its detail list split a Unit row as the model files it: the node keeps its own columns
// when the details are taken off, and the details are exactly the four parts, each carrying the node id it is filed
// under and no column of another part.
TEST_F(ControllerTagSetsTest, TheNodeListsSplitAUnitRowIntoTheNodeAndItsFourParts)
{
    initControllerTagSets();
    const _mapColumnPCell row = rowOfEveryCode(*codes::unit::tagSet, "Unit");
    const std::set<std::string> node = cellNames(copyRowTags(row, g_nodeTags));
    const std::set<std::string> detail = cellNames(copyRowTags(row, g_nodeDetailTags));
    for (const char* own : {"#node_id", "#net_address", "#controller_type"})
        EXPECT_TRUE(node.count(own)) << own;

    _mapColumnPCell trimmed = row.deepCopy();
    removeRowTags(trimmed, g_nodeDetailTags);
    EXPECT_EQ(cellNames(copyRowTags(trimmed, g_nodeTags)), node);
    for (const std::string& name : detail)
        EXPECT_FALSE(trimmed.count(name)) << name;

    struct Part {
        const TagList& tags;
        const char* nodeId;
    };
    const Part parts[] = {{g_nodeParamTags, "#param_node_id"},
                          {g_nodeInterfaceTags, "#intf_node_id"},
                          {g_nodeIPv4Tags, "#ipv4_node_id"},
                          {g_nodeMtuTags, "#mtu_node_id"}};
    std::set<std::string> together;
    for (const Part& part : parts) {
        SCOPED_TRACE(part.nodeId);
        const std::set<std::string> names = cellNames(copyRowTags(row, part.tags));
        EXPECT_TRUE(names.count(part.nodeId));
        EXPECT_GT(names.size(), 2u);
        for (const std::string& name : names)
            EXPECT_TRUE(together.insert(name).second) << name << " is in two parts";
    }
    EXPECT_EQ(together, detail);

    // The not-use marks and the error column are read on their own, never copied with a part.
    const std::string marks[] = {"#not_use",      "#param_not_use", "#intf_not_use",
                                 "#ipv4_not_use", "#mtu_not_use",   special::error->name};
    for (const std::string& mark : marks) {
        EXPECT_FALSE(node.count(mark)) << mark;
        EXPECT_FALSE(detail.count(mark)) << mark;
    }
}

// Where a list holds a column's source element, a copied row carries the raw text the user wrote, not the
// translation; the other columns carry their values as read.
TEST_F(ControllerTagSetsTest, ListsTakeRawTextOnlyWhereTheyHoldTheSourceElement)
{
    initControllerTagSets();
    const _mapColumnPCell interfaceRow = rowOfEveryCode(*codes::interface::tagSet, "Interface");
    const _mapColumnPCell line = copyRowTags(interfaceRow, g_interfaceLineTags);
    EXPECT_EQ(line.getText("src_#interface_type"), "raw #interface_type");
    EXPECT_EQ(line.getText("src_#line_speed"), "raw #line_speed");
    EXPECT_EQ(line.getText("#interface_channel"), "#interface_channel");
    EXPECT_FALSE(line.count("#interface_type"));
    EXPECT_FALSE(line.count("#protocol_transport")); // the network level is the transport list's

    const _mapColumnPCell transport = copyRowTags(interfaceRow, g_interfaceTransportTags);
    EXPECT_EQ(transport.getText("src_#ip_transport"), "raw #ip_transport");
    EXPECT_EQ(transport.getText("src_#port_transport"), "raw #port_transport");
    EXPECT_EQ(transport.getText("#transport_vlan"), "#transport_vlan");
    EXPECT_FALSE(transport.count("#ip_transport"));
    EXPECT_FALSE(transport.count("src_#interface_type"));

    // A derived signal row starts with the key columns as translated, never their raw texts.
    const _mapColumnPCell signalRow = rowOfEveryCode(*codes::signals::tagSet, "Signals");
    const _mapColumnPCell key = copyRowTags(signalRow, g_signalKeyTags);
    EXPECT_EQ(key.getText("#signal_type"), "#signal_type");
    EXPECT_EQ(key.getText("#signal_globalnum"), "#signal_globalnum");
    EXPECT_EQ(key.getText("#node_id"), "#node_id");
    for (const std::string& name : cellNames(key))
        EXPECT_FALSE(name.starts_with("src_")) << name;
    EXPECT_FALSE(key.count("#not_use"));
    EXPECT_FALSE(key.count("#module_channel")); // where the signal is wired is not part of its key
}

// Copies keep what the entry had when the fill ran (no header read yet: column -1); a source element is the raw-text
// tag of a kind-2 column (kind 0), a copy keeps the column's kind.
TEST_F(ControllerTagSetsTest, CopiesKeepTheEntryAsTheFillFoundIt)
{
    initControllerTagSets();
    ASSERT_TRUE(controllerTagSetsFilled());
    for (const stTagData& tag : g_interfaceLineTags) {
        const bool source = tag.name.starts_with("src_");
        EXPECT_EQ(tag.kind, source ? tagkind::ordinary : codes::interface::tagSet->at(tag.name).kind) << tag.name;
    }
    for (const stTagData& tag : g_signalKeyTags)
        EXPECT_EQ(tag.kind, codes::signals::tagSet->at(tag.name).kind) << tag.name;
    for (const stTagData& tag : g_nodeDetailTags)
        EXPECT_EQ(tag.column, -1) << tag.name;
}

TEST_F(ControllerTagSetsTest, LaterCallsChangeNothingAndHeaderColumnsDoNotLeakIn)
{
    initControllerTagSets();
    // A header matched after the fill writes the vocabulary entry, never the copies.
    codes::unit::node_id->column = 7;
    initControllerTagSets();
    codes::unit::node_id->column = -1;
    EXPECT_EQ(g_nodeTags.size(), 6u);
    EXPECT_EQ(g_nodeDetailTags.size(), 20u);
    EXPECT_EQ(g_nodeTags[1].column, -1);
    // Readers walk the suffix tables by offset: auxiliary signals at 1, 3 and 4 only.
    for (std::size_t i = 0; i < g_discretAuxSuffixes.size(); ++i)
        EXPECT_EQ(!g_discretAuxSuffixes[i].empty(), i == 1 || i == 3 || i == 4) << i;
    EXPECT_EQ(g_analogAuxSuffixes, g_discretAuxSuffixes);
    EXPECT_EQ(g_tuCommandDescr.name, "команда ТУ (АИСТ, MЭК, KVR)");
    EXPECT_TRUE(g_moduleChannelDescr.name.empty());
}

TEST_F(ControllerTagSetsTest, FailedFillLeavesNothingAndIsRetriedWholly)
{
    tagVocabularyExit();
    EXPECT_THROW(initControllerTagSets(), std::logic_error);
    EXPECT_FALSE(controllerTagSetsFilled());
    EXPECT_TRUE(g_interfaceLineTags.empty()); // nothing half-filled that a retry would append to again
    EXPECT_TRUE(g_smtpSlot2.tags[1].name.empty());
    EXPECT_TRUE(g_onDescr.tags[4].name.empty());
    EXPECT_EQ(g_onDescr.numberOffset, 0);
    EXPECT_TRUE(g_outputChannelTags.empty());

    tagVocabularyInit();
    initControllerTagSets();
    EXPECT_TRUE(controllerTagSetsFilled());
    EXPECT_EQ(g_interfaceLineTags.size(), 4u);
    EXPECT_EQ(g_signalKeyTags.size(), 9u);
    EXPECT_EQ(g_smtpServer3Tags.size(), 6u);
    EXPECT_EQ(g_outputChannelTags.size(), 11u);
}

// One table of the 25 command descriptors: name, number offset, the position the offset gives in a row's block of
// 50 numbers (41 + offset; 0 where no position is stated), name suffix, and the eight slots (a column code, or a
// special tag with its fixed id; none: left empty).
TEST_F(ControllerTagSetsTest, CommandDescriptorsMatchTheirTable)
{
    struct Slot {
        std::string name;
        int column = -1;
    };
    struct Expected {
        const stCommandData& descriptor;
        const char* name;
        int offset;
        int position;
        const char* suffix;
        std::array<Slot, 8> slots;
    };
    const Slot none;
    // clang-format off
    const Expected expected[] = {
        // Its offset is the row's own position in the block: the base number itself.
        {g_tsOnDescr, "ТС 'Включение'", 41, 0, "\\ТС Вкл",
         {none, Slot{"#magistral"}, Slot{"#module_type"}, Slot{"#module_num"}, Slot{"#module_channel"}, none,
          Slot{special::Retr_SP_SignalNum->name, -96}, Slot{special::Retr_SP_SignalNAME->name, -97}}},
        {g_tsOffDescr, "ТС 'Отключение'", 1, 42, "\\ТС Откл",
         {none, Slot{"#dp_magistral"}, Slot{"#dp_module_type"}, Slot{"#dp_module_num"}, Slot{"#dp_module_channel"},
          none, Slot{special::Retr_DP_SignalNum->name, -98}, Slot{special::Retr_DP_SignalNAME->name, -99}}},
        {g_completionDescr, "дискрет Завершение", -15, 26, "\\Дискрет завершения для МЭК-Слейв (алг)",
         {none, none, none, none, none, none, Slot{special::signal_comleted_num->name, -181}, Slot{special::Signal_Comleted_NAME->name, -182}}},
        {g_completionMrk2Descr, "дискрет Завершение от MRK2/K-PX4N8", -28, 13, "\\Дискрет завершения", {}},
        {g_tuNotifyDescr, "дискрет 'Оповещение ТУ'", -14, 27, "\\Опов. ТУ", {}},
        {g_lampsDescr, "'Лампочки'", -38, 3, "\\Лампочка",
         {none, Slot{"#led_magistral"}, Slot{"#led_module_type"}, Slot{"#led_module_num"}, Slot{"#led_channel"},
          Slot{"#led_inversion"}, none, none}},
        {g_tuCommandDescr, "команда ТУ (АИСТ, MЭК, KVR)", -29, 12, "\\Команда",
         {none, none, none, none, none, none, Slot{special::Signal_CommandTU_Num->name, -147},
          Slot{special::Signal_CommandTU_Name->name, -148}}},
        {g_tuLocalCommandDescr, "команда ТУ (местн.)", -26, 15, "\\Команда (местн.)",
         {none, none, none, none, none, none, Slot{special::signal_local_commandtu_num->name, -147},
          Slot{special::signal_local_commandtu_name->name, -148}}},
        {g_masterCommandDescr, "Команда (от мастера)", -29, 12, "\\Команда",
         {Slot{"#node_id"}, Slot{"#magistral"}, Slot{"#module_type"}, Slot{"#module_num"}, Slot{"#module_channel"},
          none, none, none}},
        {g_masterResultDescr, "Результат команды (от мастера)", -27, 14, "\\Дискрет завершения от МЭК-Мастера (диаг)",
         {Slot{special::Retr_MasterTU_Completed_Mark->name, -93}, none, none, none, Slot{"#module_channel"}, none, none, none}},
        {g_onDescr, "Включить", -20, 21, "\\ТУ Включить",
         {none, Slot{"#on_magistral"}, Slot{"#on_module_type"}, Slot{"#on_module_num"}, Slot{"#on_channel"}, none,
          Slot{special::signal_on_num->name, -145}, Slot{special::signal_on_NAME->name, -146}}},
        {g_offDescr, "Отключить", -19, 22, "\\ТУ Отключить",
         {none, Slot{"#off_magistral"}, Slot{"#off_module_type"}, Slot{"#off_module_num"}, Slot{"#off_channel"}, none,
          Slot{special::signal_off_num->name, -150}, Slot{special::signal_off_NAME->name, -160}}},
        {g_testDescr, "Контроль цепей", -18, 23, "\\ТУ Тест (контроль цепей)",
         {none, Slot{"#test_magistral"}, Slot{"#test_module_type"}, Slot{"#test_module_num"}, Slot{"#test_channel"},
          none, Slot{special::signal_test_num->name, -170}, Slot{special::signal_test_NAME->name, -180}}},
        {g_choiceOnDescr, "Выбор включить", -17, 24, "\\ТУ Выбор включить",
         {none, Slot{"#choice_on_magistral"}, Slot{"#choice_on_module_type"}, Slot{"#choice_on_module_num"},
          Slot{"#choice_on_channel"}, none, none, none}},
        {g_choiceOffDescr, "Выбор отключить", -16, 25, "\\ТУ Выбор отключить",
         {none, Slot{"#choice_off_magistral"}, Slot{"#choice_off_module_type"}, Slot{"#choice_off_module_num"},
          Slot{"#choice_off_channel"}, none, none, none}},
        {g_retrMekDescr, "Ретрансляция-МЭК", -1, 40, "\\Ретрансляция-МЭК", {}},
        {g_retrMekSpDescr, "Ретрансляция-МЭК (SP)", -2, 39, "\\Ретрансляция-МЭК (SP)", {}},
        {g_moduleChannelDescr, "", 0, 0, "",
         {Slot{"#node_id"}, Slot{"#magistral"}, Slot{"#module_type"}, Slot{"#module_num"}, Slot{"#module_channel"},
          none, none, none}},
        {g_kpKaOnDescr, "Ключ КА- 'ВКЛ'", -10, 31, "\\Ключ 'ВКЛ'",
         {none, Slot{"#kp_ka_on_magistral"}, Slot{"#kp_ka_on_module_type"}, Slot{"#kp_ka_on_module_num"},
          Slot{"#kp_ka_on_channel"}, none, none, none}},
        {g_kpKaOffDescr, "Ключ КА- 'ОТКЛ'", -9, 32, "\\Ключ 'ОТКЛ'",
         {none, Slot{"#kp_ka_off_magistral"}, Slot{"#kp_ka_off_module_type"}, Slot{"#kp_ka_off_module_num"},
          Slot{"#kp_ka_off_channel"}, none, none, none}},
        {g_kpKaLedDescr, "Ключ КА- Диод", -8, 33, "\\Авария ключа",
         {none, Slot{"#kp_ka_led_magistral"}, Slot{"#kp_ka_led_module_type"}, Slot{"#kp_ka_led_module_num"},
          Slot{"#kp_ka_led_channel"}, none, none, none}},
        {g_kpIndOnDescr, "Индикация 'ВКЛ'", -38, 3, "\\Лампочка",
         {none, Slot{"#kp_ind_on_magistral"}, Slot{"#kp_ind_on_module_type"}, Slot{"#kp_ind_on_module_num"},
          Slot{"#kp_ind_on_channel"}, none, none, none}},
        {g_kpIndOffDescr, "Индикация 'ОТКЛ'", -38, 3, "\\Лампочка",
         {none, Slot{"#kp_ind_off_magistral"}, Slot{"#kp_ind_off_module_type"}, Slot{"#kp_ind_off_module_num"},
          Slot{"#kp_ind_off_channel"}, none, none, none}},
        {g_kpIndBlkDescr, "Индикация 'Блок'", -35, 6, "\\Блокировка ТУ",
         {none, Slot{"#kp_ind_blk_magistral"}, Slot{"#kp_ind_blk_module_type"}, Slot{"#kp_ind_blk_module_num"},
          Slot{"#kp_ind_blk_channel"}, none, none, none}},
        {g_dlockDescr, "DLock - Ключ считан", 1, 42, "\\Ключ считан",
         {none, Slot{"#magistral"}, Slot{"#module_type"}, Slot{"#module_num"}, Slot{"#module_channel"}, none, none,
          none}},
    };
    // clang-format on

    initControllerTagSets();
    // 25 distinct descriptors: handlers tell some of them apart by identity.
    std::set<const stCommandData*> distinct;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.descriptor.name.empty() ? std::string("(module channel)") : e.descriptor.name);
        distinct.insert(&e.descriptor);
        EXPECT_EQ(e.descriptor.name, e.name);
        EXPECT_EQ(e.descriptor.numberOffset, e.offset);
        if (e.position != 0) {
            EXPECT_EQ(41 + e.descriptor.numberOffset, e.position);
        }
        EXPECT_EQ(e.descriptor.nameSuffix, e.suffix);
        for (std::size_t slot = 0; slot < 8; ++slot) {
            const stTagData& tag = e.descriptor.tags[slot];
            EXPECT_EQ(tag.name, platform::text::toLower(e.slots[slot].name)) << "slot " << slot;
            EXPECT_EQ(tag.column, e.slots[slot].column) << "slot " << slot;
            EXPECT_EQ(tag.kind, e.slots[slot].name[0] == '#' ? codes::signals::tagSet->at(tag.name).kind : 0)
                << "slot " << slot;
        }
    }
    EXPECT_EQ(distinct.size(), 25u);
}

TEST_F(ControllerTagSetsTest, OutputTagsAreTheOutputChannelColumnsByExactName)
{
    initControllerTagSets();
    EXPECT_EQ(
        g_outputChannelTags,
        (std::set<std::string>{special::signal_command_channel->name, "#led_channel", "#on_channel", "#off_channel",
                               "#test_channel", "#choice_on_channel", "#choice_off_channel", "#kp_ka_led_channel",
                               "#kp_ind_on_channel", "#kp_ind_off_channel", "#kp_ind_blk_channel"}));

    struct Case {
        stTagData tag;
        bool output;
    };
    stTagData ledElsewhere = stTagData::withKind("#led_channel", tagkind::valueList);
    ledElsewhere.column = 12;
    stTagData capitals;
    capitals.name = "#ON_CHANNEL";
    const Case cases[] = {
        {*codes::signals::on_channel, true},
        {*codes::signals::kp_ind_blk_channel, true},
        {*special::signal_command_channel, true},
        {ledElsewhere, true}, // only the name counts
        {*codes::signals::module_channel, false},
        {*codes::signals::dp_module_channel, false},
        {*codes::signals::kp_ka_on_channel, false},
        {*codes::signals::kp_ka_off_channel, false},
        {stTagData(), false},
        {capitals, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOutputTag(c.tag), c.output) << c.tag.name;
}

TEST_F(ControllerTagSetsTest, MailServerSlotsNameTheirServersCodes)
{
    const std::array<const char*, 6> codes = {"#smtp_dns", "#smtp_address", "#smtp_port",
                                              "#smtp_lgn", "#smtp_pwd",     "#smtp_ssl"};
    const auto withSuffix = [&](const std::string& suffix) {
        std::vector<std::string> names;
        for (const char* code : codes)
            names.push_back(code + suffix);
        return names;
    };
    const auto slotNames = [](const stSMTPData& slot) {
        std::vector<std::string> names;
        for (const stTagData& tag : slot.tags)
            names.push_back(tag.name);
        return names;
    };

    for (const stSMTPData* slot : {&g_smtpSlot1, &g_smtpSlot2, &g_smtpSlot3})
        EXPECT_EQ(slotNames(*slot), std::vector<std::string>(6)) << slot->name;
    initControllerTagSets();
    initControllerTagSets();

    EXPECT_EQ(g_smtpSlot1.name, "SMTP #1");
    EXPECT_EQ(g_smtpSlot2.name, "SMTP #2");
    EXPECT_EQ(g_smtpSlot3.name, "SMTP #3");
    EXPECT_EQ(slotNames(g_smtpSlot1), withSuffix(""));
    EXPECT_EQ(slotNames(g_smtpSlot2), withSuffix("_2"));
    EXPECT_EQ(slotNames(g_smtpSlot3), withSuffix("_3"));
    EXPECT_EQ(names(g_smtpServer2Tags), withSuffix("_2"));
    EXPECT_EQ(names(g_smtpServer3Tags), withSuffix("_3"));
    // Whole copies of the EmailNotify entries: the sheet may lack them without a warning.
    for (const stSMTPData* slot : {&g_smtpSlot1, &g_smtpSlot2, &g_smtpSlot3}) {
        for (const stTagData& tag : slot->tags) {
            EXPECT_EQ(tag.kind, tagkind::ownHandler) << tag.name;
            EXPECT_EQ(tag.column, -1) << tag.name;
        }
    }
}

} // namespace
} // namespace pellimor
