#include "controller/ControllerTagSets.h"

#include "vocabulary/TagSets.h"
#include "vocabulary/TagVocabulary.h"

#include <gtest/gtest.h>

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

TEST_F(ControllerTagSetsTest, FillGivesEverySetItsColumnsInOrder)
{
    EXPECT_TRUE(g_nodeTags.empty());
    initControllerTagSets();
    ASSERT_TRUE(controllerTagSetsFilled());

    struct Expected {
        const char* set;
        const TagList& list;
        std::vector<std::string> names;
    };
    const Expected expected[] = {
        {"interface line",
         g_interfaceLineTags,
         {"src_#interface_type", "#interface_channel", "src_#line_speed", "src_#line_bytesize"}},
        {"interface transport",
         g_interfaceTransportTags,
         {"#protocol_transport", "#transport_vlan", "src_#ip_transport", "#mask_transport", "#gateway_transport",
          "src_#port_transport"}},
        {"node",
         g_nodeTags,
         {"#descr", "#node_id", "#controller_type", "#net_address", "#node_reserv", "#node_reserve_rs485"}},
        {"node param",
         g_nodeParamTags,
         {"#param_node_id", "#node_param", "#node_arg1", "#node_arg2", "#node_arg3", "#node_arg4"}},
        {"node interface",
         g_nodeInterfaceTags,
         {"#intf_node_id", "#intf_name", "#intf_type", "#intf_num1", "#intf_2or_vlan"}},
        {"node ipv4",
         g_nodeIPv4Tags,
         {"#ipv4_node_id", "#ipv4_name", "#ipv4_ip", "#ipv4_mask", "#ipv4_gate", "#ipv4_ipfilter"}},
        {"node mtu", g_nodeMtuTags, {"#mtu_node_id", "#mtu_name", "#mtu_value"}},
        {"node detail", g_nodeDetailTags, {"#mtu_node_id",   "#mtu_name",      "#mtu_value",     "#ipv4_node_id",
                                           "#ipv4_name",     "#ipv4_ip",       "#ipv4_mask",     "#ipv4_gate",
                                           "#ipv4_ipfilter", "#intf_node_id",  "#intf_name",     "#intf_type",
                                           "#intf_num1",     "#intf_2or_vlan", "#param_node_id", "#node_param",
                                           "#node_arg1",     "#node_arg2",     "#node_arg3",     "#node_arg4"}},
        {"signal key",
         g_signalKeyTags,
         {"#subst", "#signal_disp_name", "#module_short_name", "#signal_name", "#signal_type", "#signal_globalnum",
          "#signalglobalnum_base", "#signalglobalnum_base_a", "#node_id"}},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(names(e.list), e.names) << e.set;

    // Copies keep what the entry had when the fill ran (no header read yet: column -1); a source element is the
    // raw-text tag of a kind-2 column (kind 0), a copy keeps the column's kind.
    EXPECT_EQ(g_interfaceLineTags[0].kind, tagkind::ordinary);
    EXPECT_EQ(g_signalKeyTags[3].kind, tagkind::withSource);
    EXPECT_EQ(g_signalKeyTags[6].kind, tagkind::ownHandler);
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

    tagVocabularyInit();
    initControllerTagSets();
    EXPECT_TRUE(controllerTagSetsFilled());
    EXPECT_EQ(g_interfaceLineTags.size(), 4u);
    EXPECT_EQ(g_signalKeyTags.size(), 9u);
}

} // namespace
} // namespace pellimor
