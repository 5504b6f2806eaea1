#include "svgpanel/TqorSvgStructure.h"
#include "svgpanel/TqorSvgPanel.h"
#include "svgpanel/qorSvg.h"

#include "SvgUnitFixture.h"

#include "platform/win/Notifier.h"
#include "platform/win/TaskMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace pellimor::svgpanel {
namespace {

class SvgStructure : public ::testing::Test {
protected:
    void SetUp() override
    {
        svgtest::startSvgUnit();
        svgtest::writeSvgFixtures(dir.path(), {"nested.svg", "order.svg", "links.svg"});
        panel = std::make_unique<TqorSvgPanel>(nullptr);
        panel->SetFilePath((dir.path() / "").string());
    }

    testsupport::TempDir dir;
    std::unique_ptr<TqorSvgPanel> panel;
};

// The structure walks and indexes the tree the view handed over; which elements are nodes, of which kind and how
// visible is the view's business.
TEST_F(SvgStructure, TreeKeepsDocumentOrderAndParents)
{
    panel->LoadFromFile("nested.svg", false, true);
    std::vector<std::string> order;
    panel->EnumerationSvgNodes([&](TqorSvgNode* node) { order.push_back(NodeText(node->id)); });
    EXPECT_EQ(order, (std::vector<std::string>{"root", "station", "bay1", "breaker1", "lamp1", "bay2", "breaker2",
                                               "caption"}));
    const TqorSvgStructure& structure = *panel->SvgStructure();
    TqorSvgNode* breaker2 = structure.GetNodeOverNodeId("breaker2");
    ASSERT_NE(breaker2, nullptr);
    EXPECT_EQ(NodeText(breaker2->parent->id), "bay2");
    EXPECT_EQ(structure.FirstNode()->type_, 0); // the document
    EXPECT_EQ(panel->GetParentNames("breaker2"), "root\nstation\nbay2");
}

TEST_F(SvgStructure, LookUpIsByCodeUnitsAndCaseSensitive)
{
    panel->LoadFromFile("order.svg", false, true);
    const TqorSvgStructure& structure = *panel->SvgStructure();
    std::vector<std::string> indexed;
    for (int i = 0; i < structure.ListNodes().Count(); ++i)
        indexed.push_back(NodeText(structure.ListNodes()[i]->id));
    // The two elements without an id sort first, then "B" before "a".
    EXPECT_EQ(indexed, (std::vector<std::string>{"", "B", "a", "dup", "dup", "root"}));
    EXPECT_EQ(structure.GetNodeOverNodeId("b"), nullptr);
    ASSERT_NE(structure.GetNodeOverNodeId("a"), nullptr);
    EXPECT_EQ(NodeText(structure.GetNodeOverNodeId("a")->id), "a");
    ASSERT_NE(structure.GetNodeOverNodeId("dup"), nullptr);
    EXPECT_EQ(NodeText(structure.GetNodeOverNodeId("dup")->id), "dup");
}

TEST_F(SvgStructure, ClonesAndExternalLinks)
{
    panel->LoadFromFile("links.svg", false, true);
    const TqorSvgStructure& structure = *panel->SvgStructure();
    const TqorSvgObj clone(panel.get(), structure.GetNodeOverNodeId("clone"));
    EXPECT_TRUE(clone.IsClone());
    EXPECT_EQ(clone.NodeIdUseLink(), "x");
    EXPECT_EQ(clone.LinkExtFile(), "");
    const TqorSvgObj outside(panel.get(), structure.GetNodeOverNodeId("outside"));
    EXPECT_FALSE(outside.IsClone());
    EXPECT_EQ(outside.LinkExtFile(), "other.svg");
    EXPECT_EQ(outside.NodeIdExtLink(), "n");
    EXPECT_EQ(outside.Panel(), panel.get());
}

TEST_F(SvgStructure, NoDocumentGivesNoNodes)
{
    panel->LoadFromFile("", false, true);
    EXPECT_EQ(panel->SvgStructure()->FirstNode(), nullptr);
    EXPECT_EQ(panel->SvgStructure()->ListNodes().Count(), 0);
    EXPECT_EQ(panel->SvgStructure()->GetNodeOverNodeId("root"), nullptr);
    int visited = 0;
    panel->EnumerationSvgNodes([&](TqorSvgNode*) { ++visited; });
    EXPECT_EQ(visited, 0);
}

TEST(SvgNodeKinds, NamesOfTheKinds)
{
    const std::pair<int, const char*> cases[] = {{0, "svg:doc"},       {1, "svg:group"},  {6, "svg:circle"},
                                                 {15, "svg:textarea"}, {16, "svg:tspan"}, {19, "svg:flowRoot"},
                                                 {22, "svg:flowSpan"}, {23, ""},          {255, ""}};
    for (const auto& [kind, name] : cases)
        EXPECT_EQ(TqorSvg::GetNameTypeSvgNode(static_cast<std::uint8_t>(kind)), name) << kind;
}

// A document the view cannot read (which the view reports): the structure drops the tree it had, the panel adds no
// message of its own, and the next document loads.
TEST_F(SvgStructure, UnreadableDocumentEmptiesTheStructure)
{
    svgtest::writeSvgFixtures(dir.path(), {"malformed.svg"});
    platform::win::RecordingNotifier notices;
    const platform::win::ScopedNotifier scoped(notices);
    panel->LoadFromFile("nested.svg", false, true);
    ASSERT_NE(panel->SvgStructure()->GetNodeOverNodeId("lamp1"), nullptr);
    notices.clear();
    panel->LoadFromFile("malformed.svg", false, true);
    EXPECT_EQ(panel->SvgStructure()->FirstNode(), nullptr);
    EXPECT_EQ(panel->SvgStructure()->ListNodes().Count(), 0);
    EXPECT_EQ(panel->SvgStructure()->GetNodeOverNodeId("lamp1"), nullptr);
    const auto boxes = notices.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find((dir / "malformed.svg").string()), std::string::npos) << boxes[0].text;
    panel->LoadFromFile("nested.svg", false, true);
    EXPECT_NE(panel->SvgStructure()->GetNodeOverNodeId("lamp1"), nullptr);
}

// 200 000 siblings: loaded, indexed and released without a stack frame per node; every block of task memory the
// view handed over is freed once, also when a second load replaces the first tree.
TEST_F(SvgStructure, WideDocumentLoadsAndReleasesItsMemory)
{
    svgtest::writeSvgFixtures(dir.path(), {"wide.svg"});
    const long before = platform::win::CoTaskMemLiveBlocks();
    {
        TqorSvgPanel wide(nullptr);
        wide.SetFilePath((dir.path() / "").string());
        wide.LoadFromFile("wide.svg", false, true);
        EXPECT_EQ(wide.SvgStructure()->ListNodes().Count(), 200002);
        ASSERT_NE(wide.SvgStructure()->GetNodeOverNodeId("r199999"), nullptr);
        const long loaded = platform::win::CoTaskMemLiveBlocks();
        EXPECT_GE(loaded - before, 2 * 200002); // a record and an id text per node
        wide.LoadFromFile("nested.svg", false, true);
        wide.LoadFromFile("wide.svg", false, true);
        EXPECT_EQ(platform::win::CoTaskMemLiveBlocks(), loaded);
    }
    EXPECT_EQ(platform::win::CoTaskMemLiveBlocks(), before);
}

} // namespace
} // namespace pellimor::svgpanel
