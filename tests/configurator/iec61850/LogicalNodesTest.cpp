// Logical nodes and data objects: the data object names and classes a signal row gives, the duplicate reference
// check, the LLN0 node, and the three nodes of a switching device.
#include "ServerModelFixture.h"

#include "iec61850/ServerModelBuild.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>

using namespace pellimor;
using iectest::Cells;
using iectest::ServerModelTest;

namespace {

class LogicalNodes : public ServerModelTest {
protected:
    // The lines of the model below the root and its logical device, indented from the logical nodes.
    std::vector<std::string> nodes(bool checkRules = true)
    {
        std::vector<std::string> lines = built(checkRules);
        if (lines.size() >= 2)
            lines.erase(lines.begin(), lines.begin() + 2);
        for (std::string& line : lines)
            line.erase(0, 2); // one level less: the nodes stand at the top
        return lines;
    }
};

struct DataObjectCase {
    const char* what;
    const char* type;
    std::vector<std::pair<std::string_view, platform::text::Variant>> cells;
    std::vector<std::string> lines; // the node and its data object
    std::string reference;          // the signal's object reference
    std::string error;              // the row error, if any
    bool rules = true;              // the model keeps IEC 61850's rules
};

TEST_F(LogicalNodes, DataObjectNamesAndClassesFollowTheSignalRow)
{
    const std::pair<std::string_view, platform::text::Variant> ggio{"#61850_lnode_type", "GGIO"};
    const std::pair<std::string_view, platform::text::Variant> inst2{"#61850_obj_inst", "2"};
    const std::pair<std::string_view, platform::text::Variant> commanded{special::Signal_HaveCommand->name, "true"};
    const std::pair<std::string_view, platform::text::Variant> doublePoint{"#add_signal_type",
                                                                           "(03) Двухэлементная ТС"};
    const std::string node = "  LNode name=GGIO1 type=GGIO";
    const std::string bi = "    BI desc=Sig10.  [10] glb=10 ";
    const DataObjectCase cases[] = {
        {"sound", "BI", {ggio, inst2, {"#sound", "1"}}, {node, bi + "name=Alm2"}, "N1_ROOT/GGIO1$ST$Alm2", ""},
        {"no sound", "BI", {ggio, inst2}, {node, bi + "name=Ind2"}, "N1_ROOT/GGIO1$ST$Ind2", ""},
        {"instance -", "BI", {ggio, {"#61850_obj_inst", " - "}}, {node, bi + "name=Ind"}, "N1_ROOT/GGIO1$ST$Ind", ""},
        {"commanded double point",
         "BI",
         {ggio, inst2, commanded, {special::Discret_01_Values->name, "1/2"}},
         {node, "    BI cdc=DPC ctlModel=4 desc=Sig10.  [10] glb=10 name=DPCSO2"},
         "N1_ROOT/GGIO1$ST$DPCSO2",
         ""},
        {"manual single point",
         "BI",
         {ggio, {special::Signal_IsHandleSignal->name, "true"}},
         {node, "    BI cdc=SPC ctlModel=4 desc=Sig10.  [10] glb=10 name=SPCSO"},
         "N1_ROOT/GGIO1$ST$SPCSO",
         ""},
        {"a manual cell of any text commands",
         "BI",
         {ggio, {special::Signal_IsHandleSignal->name, "false"}, {special::SignalFlag_ReRetrDP->name, "1"}},
         {node, "    BI cdc=DPC ctlModel=4 desc=Sig10.  [10] glb=10 name=DPCSO"},
         "N1_ROOT/GGIO1$ST$DPCSO",
         ""},
        {"commanded with another name",
         "BI",
         {ggio, commanded, {"#61850_obj_name", "Pos"}},
         {node, bi + "name=Pos"},
         "N1_ROOT/GGIO1$ST$Pos",
         "",
         false},
        {"commanded SPCSO name",
         "BI",
         {ggio, commanded, doublePoint, {"#61850_obj_name", "SPCSO"}, {"#61850_obj_inst", 4}},
         {node, "    BI cdc=SPC ctlModel=4 desc=Sig10.  [10] glb=10 name=SPCSO4"},
         "N1_ROOT/GGIO1$ST$SPCSO4",
         ""},
        {"double point status",
         "BI",
         {ggio, doublePoint},
         {node, "    BI cdc=DPS desc=Sig10.  [10] glb=10 name=DPCSO"},
         "N1_ROOT/GGIO1$ST$DPCSO",
         ""},
        {"double point status named",
         "BI",
         {ggio, {special::Discret_01_Values->name, "2/1"}, {"#61850_obj_name", "Ind"}, inst2},
         {node, bi + "name=Ind2"},
         "N1_ROOT/GGIO1$ST$Ind2",
         ""},
        {"analog GGIO",
         "AI",
         {ggio, inst2},
         {node, "    AI desc=Sig10.  [10] glb=10 name=AnIn2"},
         "N1_ROOT/GGIO1$MX$AnIn2",
         ""},
        {"MMXU attribute",
         "AI",
         {{"#61850_lnode_pref", "Q0"},
          {"#61850_lnode_type", "MMXU"},
          {"#61850_obj_name", "TotW"},
          inst2,
          {"#61850_obj_attr", "mag"}},
         {"  LNode name=Q0MMXU1 type=MMXU", "    AI attr=mag desc=Sig10.  [10] glb=10 name=TotW"},
         "N1_ROOT/Q0MMXU1$MX$TotW$mag",
         ""},
        {"MMXU without name",
         "AI",
         {{"#61850_lnode_type", "MMXU"}},
         {"  LNode name=MMXU1 type=MMXU"},
         "N1_ROOT/MMXU1$MX$",
         "\"61850-Сервер\":  Узел 'MMXU'. Не задано \"Имя Объекта\"."},
        {"MMXN instance",
         "AI",
         {{"#61850_lnode_type", "MMXN"},
          {"#61850_lnode_inst", "2"},
          {"#61850_obj_name", "Amp"},
          {"#61850_obj_inst", 3}},
         {"  LNode name=MMXN2 type=MMXN", "    AI desc=Sig10.  [10] glb=10 name=Amp3"},
         "N1_ROOT/MMXN2$MX$Amp3",
         ""},
        {"MMXN without name",
         "AI",
         {{"#61850_lnode_type", "MMXN"}, {"#61850_obj_inst", 3}},
         {"  LNode name=MMXN1 type=MMXN"},
         "N1_ROOT/MMXN1$MX$",
         "\"61850-Сервер\":  Узел 'MMXN'. Не задано \"Имя Объекта\"."},
        {"another class names its object",
         "BI",
         {{"#61850_lnode_type", "PTOC"}, {"#61850_obj_name", "Str"}, {"#61850_obj_inst", 1}},
         {"  LNode name=PTOC1 type=PTOC", bi + "name=Str1"},
         "N1_ROOT/PTOC1$ST$Str1",
         ""},
        {"another class without name",
         "BI",
         {{"#61850_lnode_type", "PTOC"}},
         {"  LNode name=PTOC1 type=PTOC"},
         "N1_ROOT/PTOC1$ST$",
         "\"61850-Сервер\":  Узел 'PTOC'. Не задано \"Имя Объекта\"."},
        {"a type of neither class", "XX", {ggio}, {node}, "N1_ROOT/GGIO1$ST$", ""},
        {"an illegal name",
         "BI",
         {ggio, {"#61850_obj_name", "Ind-A"}},
         {node},
         "N1_ROOT/GGIO1$ST$",
         "\"61850\":  Недопустимое имя  <Ind-A>: допустимы латинские буквы, цифры и \"_\", первой должна быть буква."},
    };
    for (const DataObjectCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        _mapColumnPCell& row = signal(10, c.type, {});
        for (const auto& [tag, value] : c.cells)
            row.setValue(tag, value);
        EXPECT_EQ(nodes(c.rules), c.lines);
        EXPECT_EQ(makeObjectReference(row), c.reference);
        EXPECT_EQ(errors(10), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }
}

TEST_F(LogicalNodes, ASecondDescriptionOfAReferenceIsReportedAndBothStay)
{
    signal(10, "BI", {{"#61850_lnode_type", "GGIO"}, {"#61850_obj_inst", 1}});
    signal(11, "BI", {{"#61850_lnode_type", "GGIO"}, {"#61850_obj_name", "Ind1"}});
    signal(12, "BI", {{"#equipment_id", 3}, {"#61850_lnode_type", "GGIO"}, {"#61850_obj_inst", 1}});
    const std::vector<std::string> lines = built(false);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("name=Ind1"); }),
              3);
    EXPECT_EQ(errors(10), std::vector<std::string>{});
    EXPECT_EQ(errors(11),
              std::vector<std::string>{"\"61850\":  такой элемент  <GGIO1.Ind1>  уже описан в строке  <10>."});
    EXPECT_EQ(errors(12), std::vector<std::string>{}); // another logical device, another reference
}

TEST_F(LogicalNodes, Lln0NodeTakesItsFirstSignalOnly)
{
    signal(10, "BO", {{"#61850_lnode_type", "LLN"}, {"#61850_lnode_inst", "0"}, {"#signalglobalnum_base", 300}});
    signal(11, "BO", {{"#61850_lnode_type", "LLN"}, {"#61850_lnode_inst", "0"}});
    signal(12, "BO", {{"#command_type", 1}});
    EXPECT_EQ(nodes(), (std::vector<std::string>{
                           "  LNode name=LLN0",
                           "    BO cdc=SPC cmdD=300 desc=Sig10.  [10] extras=NORIK_1 glb=10 name=LEDRs",
                       }));
}

TEST_F(LogicalNodes, NodeTypeAttributeKeepsTheCellsBlanksWhileTheNameDoesNot)
{
    signal(10, "BI", {{"#61850_lnode_type", "GGIO "}});
    EXPECT_EQ(nodes(false), (std::vector<std::string>{
                                "  LNode name=GGIO1 type=GGIO ",
                                "    BI desc=Sig10.  [10] glb=10 name=Ind",
                            }));
}

// A switching device's three nodes come from its first signal; the position classes follow double point.
TEST_F(LogicalNodes, SwitchingDeviceNodesFollowTheFirstSignal)
{
    struct Case {
        const char* what;
        bool doublePoint;
        std::vector<std::string> positions; // CSWI BO Pos, XSWI BI Pos
    };
    const Case cases[] = {
        {"single point",
         false,
         {"    BO cdc=SPC ctlModel=4 glb=10 name=Pos timeout=3000", "    BI cdc=SPS glb=10 name=Pos"}},
        {"double point",
         true,
         {"    BO cdc=DPC ctlModel=4 glb=10 name=Pos timeout=3000", "    BI cdc=DPS glb=10 name=Pos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        _mapColumnPCell& first = signal(10, "BI",
                                        {{"#61850_lnode_pref", "Q1"},
                                         {"#61850_lnode_type", "XSWI"},
                                         {"#signalglobalnum_base", 20},
                                         {"#61850_obj_name", "Ignored"}});
        if (c.doublePoint)
            first.setValue(special::Discret_01_Values->name, std::string("1/2"));
        _mapColumnPCell& second = signal(11, "BI", {{"#61850_lnode_pref", "Q1"}, {"#61850_lnode_type", "XSWI"}});
        signal(12, "AI", {{"#61850_lnode_pref", "Q1"}, {"#61850_lnode_type", "XSWI"}});
        const std::vector<std::string> lines = nodes();
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "  LNode desc=Sig10.  [10] name=Q1CILO1 type=CILO",
                             "    BI desc=OperBLK. Razresheno--OFF extras=NORIK_LOCK_OFF glb=10 name=EnaOpn",
                             "    BI desc=OperBLK. Razresheno--ON extras=NORIK_LOCK_ON glb=10 name=EnaCls",
                             "  LNode desc=Sig10.  [10] name=Q1CSWI1 type=CSWI",
                             "    BI desc=Distantsiya(0)/Mestniy(1) name=Loc num=4294967280",
                             c.positions[0],
                             "  LNode desc=Sig10.  [10] name=Q1XSWI1 type=XSWI",
                             "    BI desc=Distantsiya(0)/Mestniy(1) name=Loc num=4294967280",
                             c.positions[1],
                         }));
        EXPECT_EQ(makeObjectReference(first), "N1_ROOT/Q1CSWI1$ST$Pos");
        EXPECT_FALSE(second.contains(special::IED_DO->name));
        EXPECT_FALSE(second.contains(special::IED_LDevice->name));
    }
}

TEST_F(LogicalNodes, BreakerAndSwitchOfOnePrefixShareTheirControllerAndTheSecondIsReported)
{
    signal(10, "BI", {{"#61850_lnode_pref", "Q1"}, {"#61850_lnode_type", "XCBR"}});
    signal(11, "BI", {{"#61850_lnode_pref", "Q1"}, {"#61850_lnode_type", "XSWI"}});
    const std::vector<std::string> lines = nodes();
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        if (line.starts_with("  LNode"))
            names.push_back(line.substr(line.find("name=")));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"name=Q1CILO1 type=CILO", "name=Q1CSWI1 type=CSWI", "name=Q1XCBR1 type=XCBR",
                                        "name=Q1CILO1 type=CILO", "name=Q1CSWI1 type=CSWI", "name=Q1XSWI1 type=XSWI"}));
    EXPECT_EQ(errors(10), std::vector<std::string>{});
    EXPECT_EQ(errors(11), std::vector<std::string>{"\"61850\":  такой элемент  <Q1CSWI1>  уже описан в строке  <10>."});
}

} // namespace
