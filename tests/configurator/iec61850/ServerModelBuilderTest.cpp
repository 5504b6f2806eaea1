// The server model of a controller: whether a model comes out at all, the root and its logical devices, what is
// filed and declared, and three whole models against their golden files (compared as parsed XML).
#include "ServerModelFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using iectest::Cells;
using iectest::ServerModelTest;

namespace {

class ServerModelBuilder : public ServerModelTest {};

TEST_F(ServerModelBuilder, WorkedRootModelMatchesItsGoldenFile)
{
    controlBlock(5, "CB1",
                 {{"#rpt_id", "01"},
                  {"#rpt_isbuf", "1"},
                  {"#dataset_name", "DS1"},
                  {"#gse_appid", "1LA"},
                  {"#gse_id", "GO1"},
                  {"#gse_aggr_type", "объект целиком"}});
    _mapColumnPCell& discrete = signal(
        101, "BI",
        {{"#61850_lnode_type", "GGIO"}, {"#61850_obj_inst", "3"}, {"#sound", "1"}, {"#61850_ctrl_block", "CB1"}});
    signal(102, "AI", {{"#61850_lnode_type", "GGIO"}, {"#61850_obj_inst", "1"}, {"#61850_ctrl_block", "CB1"}});
    signal(105, "BO", {{"#command_type", 1}, {"#signalglobalnum_base", 5200}});
    EXPECT_EQ(built(), golden("worked.scfg"));

    // The component is declared once, with one instance and no table rows.
    ASSERT_EQ(controller().count("IEC61850_Server"), 1u);
    EXPECT_TRUE(controller().at("IEC61850_Server").at(0).empty());
    // The derived cells a member's reference is made of stay in its row.
    EXPECT_EQ(discrete.getText(special::IED_LDevice->name), "N1_ROOT");
    EXPECT_EQ(discrete.getText(special::IED_LNode->name), "GGIO1");
    EXPECT_EQ(discrete.getText(special::IED_DO->name), "Alm3");
    EXPECT_EQ(errors(5, "Server61850"), std::vector<std::string>{});
}

TEST_F(ServerModelBuilder, SwitchingDeviceOfOneFeederMatchesItsGoldenFileWithoutRoot)
{
    connection(3, 5, {{"#ldevice_suf", " Feeder5 "}});
    signal(201, "BI",
           {{"#signal_name", "Breaker"},
            {"#equipment_id", 5},
            {"#61850_lnode_pref", "Q0"},
            {"#61850_lnode_type", "XCBR"},
            {"#61850_lnode_inst", "1"},
            {"#61850_xswi_class", 2},
            {"#signalglobalnum_base", 5236}});
    signal(202, "BI", {{"#equipment_id", 5}, {"#61850_lnode_pref", "Q0"}, {"#61850_lnode_type", "XCBR"}});
    EXPECT_EQ(built(), golden("switching.scfg"));
}

TEST_F(ServerModelBuilder, ReportAndGooseBlocksOfTwoFeedersMatchTheirGoldenFile)
{
    controlBlock(
        5, "RU",
        {{"#rpt_id", "U"}, {"#rpt_isbuf", "0"}, {"#rpt_buftime", 100}, {"#rpt_inst_max", 5}, {"#rpt_unique", "1"}});
    controlBlock(6, "RS", {{"#rpt_id", "S"}, {"#dataset_name", "   "}});
    controlBlock(7, "GS",
                 {{"#gse_appid", "1"},
                  {"#gse_id", "GO2"},
                  {"#dataset_name", "GSDS"},
                  {"#gse_min", 4},
                  {"#gse_max", 1000},
                  {"#gse_desc", "Защита"},
                  {"#gse_mac", " la-0F"},
                  {"#gse_vlan", 12},
                  {"#gse_vlanpr", 6},
                  {"#gse_aggr_type", "только \" stVal. q. t\""}});
    signal(301, "BI",
           {{"#equipment_id", 3}, {"#61850_lnode_type", "GGIO"}, {"#61850_obj_inst", 1}, {"#61850_ctrl_block", "RS"}});
    signal(302, "BI",
           {{"#equipment_id", 3}, {"#61850_lnode_type", "GGIO"}, {"#61850_obj_inst", 2}, {"#61850_ctrl_block", "GS"}});
    signal(303, "BI",
           {{"#equipment_id", 3}, {"#61850_lnode_type", "GGIO"}, {"#61850_obj_inst", 3}, {"#61850_ctrl_block", "RU"}});
    signal(701, "AI",
           {{"#equipment_id", 7},
            {"#61850_lnode_type", "MMXU"},
            {"#61850_obj_name", "TotW"},
            {"#61850_obj_attr", "mag"},
            {"#61850_ctrl_block", "RS"}});
    signal(
        702, "AI",
        {{"#equipment_id", 7}, {"#61850_lnode_type", "MMXU"}, {"#61850_obj_name", "Hz"}, {"#61850_ctrl_block", "RU"}});
    signal(
        703, "AI",
        {{"#equipment_id", 7}, {"#61850_lnode_type", "MMXU"}, {"#61850_obj_name", "PPV"}, {"#61850_ctrl_block", "GS"}});
    EXPECT_EQ(built(), golden("blocks.scfg"));
    EXPECT_EQ(errors(5, "Server61850"), std::vector<std::string>{});
    EXPECT_EQ(errors(7, "Server61850"), std::vector<std::string>{});
}

// Whether a controller gets a model at all: only signals with a logical node that the grouping keeps make one.
TEST_F(ServerModelBuilder, OnlyKeptLogicalNodeSignalsMakeAModel)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Cells>> signals;
        bool filed;
    };
    const Case cases[] = {
        {"no logical node columns", {{"BI", {{"#61850_obj_name", "Ind"}}}}, false},
        {"only the LLN0 signal", {{"BI", {{"#command_type", 1}, {"#61850_lnode_type", "GGIO"}}}}, false},
        {"command type 6", {{"BI", {{"#command_type", 6}, {"#61850_lnode_type", "GGIO"}}}}, false},
        {"command type 7", {{"BI", {{"#command_type", 7}, {"#61850_lnode_type", "GGIO"}}}}, false},
        {"command type 10", {{"BI", {{"#command_type", 10}, {"#61850_lnode_type", "GGIO"}}}}, false},
        {"an unknown block", {{"BI", {{"#61850_lnode_type", "GGIO"}, {"#61850_ctrl_block", "NONE"}}}}, false},
        {"a prefix without type", {{"BI", {{"#61850_lnode_pref", "Q0"}}}}, false},
        {"one GGIO signal", {{"BI", {{"#61850_lnode_type", "GGIO"}}}}, true},
        {"command type 2", {{"BI", {{"#command_type", 2}, {"#61850_lnode_type", "GGIO"}}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        int number = 10;
        for (const auto& [type, cells] : c.signals)
            signal(number++, type, cells);
        EXPECT_EQ(build() != nullptr, c.filed);
        EXPECT_EQ(controller().count("IEC61850_Server"), c.filed ? 1u : 0u);
    }
}

TEST_F(ServerModelBuilder, SignalsOfOtherControllersAndWithoutRowsAreLeftOut)
{
    qorController* other = model->addController(node(9, "N2", "RV7", 6), 0);
    signal(20, "BI", {{"#61850_lnode_type", "GGIO"}}, other);
    model->m_signals[21] = {&controller(), nullptr};
    EXPECT_EQ(build(), nullptr);
    signal(22, "BI", {{"#61850_lnode_type", "MMXN"}, {"#61850_obj_name", "Amp"}});
    EXPECT_EQ(built(), (std::vector<std::string>{
                           "ServerConfig desc=Test location=PS1 name=N1_ version=1",
                           "  LDevice name=ROOT",
                           "    LNode name=MMXN1 type=MMXN",
                           "      BI desc=Sig22.  [22] glb=22 name=Amp",
                       }));
}

TEST_F(ServerModelBuilder, UnknownBlockIsARowErrorAndKeepsTheSignalOutEvenAsLln0)
{
    controlBlock(5, "CB1", {{"#rpt_id", "1"}});
    signal(30, "BI", {{"#61850_lnode_type", "GGIO"}, {"#61850_ctrl_block", "cb1"}});
    signal(31, "BI", {{"#61850_lnode_type", "GGIO"}, {"#61850_obj_inst", 1}});
    signal(32, "BO", {{"#command_type", 1}, {"#61850_ctrl_block", "CB2 "}});
    EXPECT_EQ(built(), (std::vector<std::string>{
                           "ServerConfig desc=Test location=PS1 name=N1_ version=1",
                           "  LDevice name=ROOT",
                           "    LNode name=GGIO1 type=GGIO",
                           "      BI desc=Sig31.  [31] glb=31 name=Ind1",
                       }));
    EXPECT_EQ(errors(30), std::vector<std::string>{"Неизвестное \"Имя управляющего блока\" =  <cb1>"});
    EXPECT_EQ(errors(32), std::vector<std::string>{"Неизвестное \"Имя управляющего блока\" =  <CB2>"});
}

// The root's names and the logical devices: ROOT for equipment 0 (also for a missing cell), "C<n>_220Kv", or the
// transliterated feeder suffix; only the later of two LLN0 signals counts.
TEST_F(ServerModelBuilder, RootAndLogicalDeviceNames)
{
    nodeRow.setValue("#node_id", std::string("ПС1"));
    nodeRow.setValue("#descr", std::string("Подстанция"));
    nodeRow.setValue("#allocation", std::string("Юг"));
    connection(3, 3, {{"#ldevice_suf", "Линия3"}});
    connection(4, 4, {{"#ldevice_suf", "  "}});
    signal(40, "BI", {{"#61850_lnode_type", "GGIO"}});
    signal(41, "BI", {{"#equipment_id", 3}, {"#61850_lnode_type", "GGIO"}});
    signal(42, "BI", {{"#equipment_id", 4}, {"#61850_lnode_type", "GGIO"}});
    signal(43, "BI", {{"#equipment_id", 9}, {"#61850_lnode_type", "GGIO"}});
    signal(44, "BO", {{"#command_type", 1}, {"#signalglobalnum_base", 100}});
    signal(45, "BO", {{"#command_type", 1}, {"#signalglobalnum_base", 200}});
    const std::vector<std::string> lines = built();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "ServerConfig desc=Podstantsiya location=Ug name=PS1_ version=1");
    std::vector<std::string> devices;
    for (const std::string& line : lines) {
        if (line.starts_with("  LDevice") || line.starts_with("      BO"))
            devices.push_back(line);
    }
    EXPECT_EQ(devices, (std::vector<std::string>{
                           "  LDevice name=ROOT",
                           "      BO cdc=SPC cmdD=200 desc=Sig45.  [45] extras=NORIK_1 glb=45 name=LEDRs",
                           "  LDevice name=Liniya3",
                           "  LDevice name=C4_220Kv",
                           "  LDevice name=C9_220Kv",
                       }));
}

// Two feeders of one logical device name: the second keeps the default name and its row says why, so that no
// two logical devices of one server share a name.
TEST_F(ServerModelBuilder, SecondFeederOfATakenNameKeepsTheDefaultName)
{
    connection(3, 3, {{"#ldevice_suf", "Bay"}});
    connection(4, 7, {{"#ldevice_suf", "Bay"}});
    signal(50, "BI", {{"#equipment_id", 3}, {"#61850_lnode_type", "GGIO"}});
    signal(51, "BI", {{"#equipment_id", 7}, {"#61850_lnode_type", "GGIO"}});
    std::vector<std::string> devices;
    for (const std::string& line : built()) {
        if (line.starts_with("  LDevice"))
            devices.push_back(line);
    }
    EXPECT_EQ(devices, (std::vector<std::string>{"  LDevice name=Bay", "  LDevice name=C7_220Kv"}));
    EXPECT_EQ(errors(4, "Equipments"), std::vector<std::string>{"\"61850\":  Имя логического устройства  <Bay>  уже "
                                                                "используется, взято имя  <C7_220Kv>."});
}

TEST_F(ServerModelBuilder, TheFileIsUtf8WithABareDeclarationAndNoNamespace)
{
    nodeRow.setValue("#descr", std::string("A & <B> \"C\""));
    signal(60, "BI", {{"#61850_lnode_type", "GGIO"}, {"#signal_name", "Ток\x01фазы"}});
    const std::string* file = build();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->starts_with("<?xml version=\"1.0\"?>\n<ServerConfig ")) << *file;
    EXPECT_EQ(file->find("xmlns"), std::string::npos);
    EXPECT_NE(modeltest::outline(*file)[0].find("desc=A & <B> \"C\""), std::string::npos);
}

} // namespace
