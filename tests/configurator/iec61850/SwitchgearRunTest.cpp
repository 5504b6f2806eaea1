// The switching devices of an IEC 61850 server in a workbook built through Pellimor's console face
// (tests/fixtures/run_workbooks.py, "switchgear"): the logical nodes each device's group makes in the file
// "61850.scfg" of the controller's folder, read back as parsed XML, and the duplicate switch controller refused.
#include "../app/WorkbookRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace switchgearrun {

constexpr char kSwitchgear[] = "switchgear";
using SwitchgearRun = runtest::WorkbookSuite<kSwitchgear>;

runtest::XmlFile serverModel(const runtest::WorkbookRun& run)
{
    return runtest::XmlFile(run.project() / "КП3" / "CfgFiles" / "61850.scfg");
}

// Each switching device gives an interlocking node, a switch controller and the device node, in this order, all
// from the first signal of its group (the second signal of Q1XSWI1 appears nowhere); groups are taken by name.
TEST_F(SwitchgearRun, EachSwitchingDeviceGivesItsThreeLogicalNodes)
{
    const runtest::XmlFile model = serverModel(run());
    ASSERT_TRUE(model.parsed());
    EXPECT_EQ(
        model.attributes("//LNode"),
        (std::vector<std::string>{
            "name=Q0CILO1 type=CILO desc=Vikluchatel' Q0.  [1]", "name=Q0CSWI1 type=CSWI desc=Vikluchatel' Q0.  [1]",
            "name=Q0XCBR1 type=XCBR desc=Vikluchatel' Q0.  [1]", "name=Q1CILO1 type=CILO desc=Vikluchatel' Q1.  [4]",
            "name=Q1CSWI1 type=CSWI desc=Vikluchatel' Q1.  [4]", "name=Q1XCBR1 type=XCBR desc=Vikluchatel' Q1.  [4]",
            "name=Q1CILO1 type=CILO desc=Raz'edinitel' Q1.  [2]", "name=Q1CSWI1 type=CSWI desc=Raz'edinitel' Q1.  [2]",
            "name=Q1XSWI1 type=XSWI desc=Raz'edinitel' Q1.  [2] SwTyp=2"}));
    EXPECT_TRUE(model.attributes("//*[@glb='3']").empty());
}

// The data objects: the interlocking permissions on the position signal, the local/remote state at base − 36, the
// controllable and the reported position, of the single-point classes for a single input and the double-point ones
// for a double-point signal.
TEST_F(SwitchgearRun, DataObjectsFollowThePositionSignal)
{
    const runtest::XmlFile model = serverModel(run());
    const std::map<std::string, std::vector<std::string>> expected = {
        {"//LNode[@name='Q0CILO1']/BI",
         {"name=EnaOpn glb=1 extras=NORIK_LOCK_OFF desc=OperBLK. Razresheno--OFF",
          "name=EnaCls glb=1 extras=NORIK_LOCK_ON desc=OperBLK. Razresheno--ON"}},
        {"//LNode[@name='Q0CSWI1']/BI", {"name=Loc num=100005 desc=Distantsiya(0)/Mestniy(1)"}},
        {"//LNode[@name='Q0CSWI1']/BO", {"name=Pos glb=1 cdc=SPC ctlModel=4 timeout=3000"}},
        {"//LNode[@name='Q0XCBR1']/BI",
         {"name=Loc num=100005 desc=Distantsiya(0)/Mestniy(1)", "name=Pos glb=1 cdc=SPS"}},
        {"//LNode[@name='Q1CSWI1' and @desc=\"Raz'edinitel' Q1.  [2]\"]/BO",
         {"name=Pos glb=2 cdc=DPC ctlModel=4 timeout=3000"}},
        {"//LNode[@name='Q1XSWI1']/BI",
         {"name=Loc num=100055 desc=Distantsiya(0)/Mestniy(1)", "name=Pos glb=2 cdc=DPS"}},
    };
    for (const auto& [path, objects] : expected)
        EXPECT_EQ(model.attributes(path), objects) << path;
}

// Q1XCBR1 and Q1XSWI1 both name the switch controller Q1CSWI1: the group built second reports it on its first
// signal's row, naming the row that described it first.
TEST_F(SwitchgearRun, ASwitchControllerNamedTwiceIsReported)
{
    EXPECT_EQ(run().rowErrors("Signals", 7),
              (std::map<int, std::string>{{8, "\"61850\":  такой элемент  <Q1CSWI1>  уже описан в строке  <10>."}}));
}

} // namespace switchgearrun
