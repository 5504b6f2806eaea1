// The IEC 61850 server model of a controller of a workbook built through Pellimor's console face
// (tests/fixtures/run_workbooks.py, "server61850" and "server61850_pair"): the file "61850.scfg" in the controller's
// folder of the project, read back as parsed XML, and the server component the controller's configuration declares.
#include "WorkbookRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kServer61850[] = "server61850";
using ServerModelRun = runtest::WorkbookSuite<kServer61850>;

runtest::XmlFile serverModel(const runtest::WorkbookRun& run)
{
    return runtest::XmlFile(run.project() / "КП3" / "CfgFiles" / "61850.scfg");
}

TEST_F(ServerModelRun, TheWorkbookBuildsWithoutRowErrors)
{
    EXPECT_EQ(run().exitCode(), 0) << run().output();
    for (const auto& [sheet, firstRow] : {std::pair{"Server61850", 5}, {"Signals", 7}, {"Equipments", 3}})
        EXPECT_TRUE(run().rowErrors(sheet, firstRow).empty()) << sheet;
}

// The server is the node (its id, description and place transliterated); a logical device per connection of its
// signals, named by the connection's suffix or by its number, and no empty ROOT device; each logical node holds its
// signals' data objects, named by their kind.
TEST_F(ServerModelRun, TheServerHasALogicalDevicePerConnectionWithItsNodesAndDataObjects)
{
    const runtest::XmlFile model = serverModel(run());
    ASSERT_TRUE(model.parsed());
    EXPECT_EQ(model.attributes("/ServerConfig"),
              std::vector<std::string>{"name=KP3_ desc=Uzel KP3 location=OPU version=1"});
    EXPECT_EQ(model.values("/ServerConfig/LDevice/@name"), (std::vector<std::string>{"Vvod1", "C2_220Kv"}));
    EXPECT_EQ(model.attributes("//LDevice[@name='Vvod1']/LNode"), std::vector<std::string>{"name=GGIO1 type=GGIO"});
    EXPECT_EQ(model.attributes("//LDevice[@name='Vvod1']/LNode/BI"),
              std::vector<std::string>{"name=Ind glb=1 desc=Srabativanie.  [1]"});
    EXPECT_EQ(model.attributes("//LDevice[@name='Vvod1']/LNode/AI"),
              std::vector<std::string>{"name=AnIn glb=2 desc=Tok.  [2]"});
    EXPECT_EQ(model.attributes("//LDevice[@name='C2_220Kv']/LNode"), std::vector<std::string>{"name=GGIO2 type=GGIO"});
    EXPECT_EQ(model.attributes("//LDevice[@name='C2_220Kv']/LNode/BI"),
              std::vector<std::string>{"name=Ind glb=3 desc=Dver'.  [3]"});
}

// The buffered report block sits in the logical device of its signals, with its data set of their references; the
// GOOSE block in its own, with the application id and MAC address of the node (address byte 03) and a data set of
// its signal's status, quality and time.
TEST_F(ServerModelRun, ControlBlocksAndTheirDataSetsSitWithTheirSignals)
{
    const runtest::XmlFile model = serverModel(run());
    EXPECT_EQ(model.attributes("//LDevice[@name='Vvod1']/ReportControl"),
              std::vector<std::string>{"name=brcbA desc=Otchet dataSet=dsA buffered=true bufTime=100 "
                                       "rptID=KP3_Vvod1/LLN0$BR$brcbA"});
    EXPECT_EQ(model.attributes("//LDevice[@name='Vvod1']/ReportControl/TrgOps"),
              std::vector<std::string>{"dchg=true qchg=true"});
    EXPECT_EQ(model.attributes("//LDevice[@name='Vvod1']/ReportControl/RptEnabled"), std::vector<std::string>{"max=2"});
    EXPECT_EQ(model.values("//LDevice[@name='Vvod1']/DataSetList/DS/@name"), std::vector<std::string>{"dsA"});
    EXPECT_EQ(model.values("//LDevice[@name='Vvod1']/DataSetList/DS/Item/@path"),
              (std::vector<std::string>{"KP3_Vvod1/GGIO1$ST$Ind", "KP3_Vvod1/GGIO1$MX$AnIn"}));

    EXPECT_EQ(model.attributes("//LDevice[@name='C2_220Kv']/GoCB"),
              std::vector<std::string>{"name=B dataSet=dsB_GS minTime=4 maxTime=1000 desc=Gus'"});
    EXPECT_EQ(model.attributes("//LDevice[@name='C2_220Kv']/GoCB/Phys"),
              std::vector<std::string>{"appid=301 mac=01-0C-CD-01-00-07 vlan=5 vlan_prior=4"});
    EXPECT_EQ(model.values("//LDevice[@name='C2_220Kv']/DataSetList/DS/@name"), std::vector<std::string>{"dsB_GS"});
    EXPECT_EQ(model.values("//LDevice[@name='C2_220Kv']/DataSetList/DS/Item/@path"),
              (std::vector<std::string>{"KP3_C2_220Kv/GGIO2$ST$Ind$stVal", "KP3_C2_220Kv/GGIO2$ST$Ind$q",
                                        "KP3_C2_220Kv/GGIO2$ST$Ind$t"}));
}

// The controller's configuration lists its IEC 61850 server component, without tables.
TEST_F(ServerModelRun, TheControllerDeclaresItsServerComponent)
{
    const runtest::XmlFile out(run().outXml());
    EXPECT_EQ(out.attributes("//Contr[@Name='КП3']/TaskList/Task[@CompClassName='IEC61850_Server']"),
              std::vector<std::string>{"CompClassName=IEC61850_Server InstNo=0 VerID=1"});
    EXPECT_TRUE(out.attributes("//Contr[@Name='КП3']/TaskList/Task[@CompClassName='IEC61850_Server']/*").empty());
}

constexpr char kServer61850Pair[] = "server61850_pair";
using ServerModelPairRun = runtest::WorkbookSuite<kServer61850Pair>;

// Two controllers serve IEC 61850 from one Signals sheet that mixes their rows out of number order: each model
// holds its own controller's signals only, in the order of their global numbers.
TEST_F(ServerModelPairRun, EachControllerServesItsOwnSignalsInNumberOrder)
{
    ASSERT_EQ(run().exitCode(), 0) << run().output();
    EXPECT_TRUE(run().rowErrors("Signals", 7).empty());
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"КП3",
         {"name=Ind2 glb=3 desc=Dim.  [3]", "name=Ind3 glb=9 desc=Vibratsiya.  [9]",
          "name=Ind1 glb=14 desc=Pozhar.  [14]"}},
        {"КП4",
         {"name=Ind2 glb=5 desc=Obogrev.  [5]", "name=Ind3 glb=7 desc=Svet.  [7]",
          "name=Ind1 glb=12 desc=Dver'.  [12]"}},
    };
    for (const auto& [node, objects] : cases) {
        const runtest::XmlFile model(run().project() / node / "CfgFiles" / "61850.scfg");
        ASSERT_TRUE(model.parsed()) << node;
        EXPECT_EQ(model.values("/ServerConfig/LDevice/@name"), std::vector<std::string>{"C1_220Kv"}) << node;
        EXPECT_EQ(model.attributes("/ServerConfig/LDevice/LNode/*"), objects) << node;
    }
}

} // namespace
