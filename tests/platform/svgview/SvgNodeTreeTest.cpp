// The node tree a view hands over (getSvgStructure): which elements become nodes and of which kind, their order,
// parents, visibility and links, and the task memory its receiver frees.
#include "SvgViewFixture.h"

#include "platform/svgview/SvgDocument.h"
#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <utility>

namespace {

using platform::svgview::kNoNodeKind;
using platform::svgview::nodeKindOfElement;

// A node tree the library handed over, freed as its receiver must free it: every record and its four texts.
class NodeTree {
public:
    explicit NodeTree(TqorSvgNode* root) { collect(root); }
    ~NodeTree()
    {
        for (TqorSvgNode* node : m_nodes) {
            for (char16_t* text : {node->id, node->nodeIdUseLink, node->linkExtFile, node->nodeIdExtLink})
                platform::win::CoTaskMemFree(text);
            platform::win::CoTaskMemFree(node);
        }
    }
    NodeTree(const NodeTree&) = delete;
    NodeTree& operator=(const NodeTree&) = delete;

    // In document order: a node, the nodes below it, then its following siblings.
    const std::vector<TqorSvgNode*>& nodes() const { return m_nodes; }
    TqorSvgNode* root() const { return m_nodes.empty() ? nullptr : m_nodes.front(); }
    const TqorSvgNode* find(const std::string& id) const
    {
        for (const TqorSvgNode* node : m_nodes)
            if (svgtest::utf8(node->id) == id)
                return node;
        return nullptr;
    }

private:
    void collect(TqorSvgNode* first)
    {
        for (TqorSvgNode* node = first; node; node = node->nextNode) {
            m_nodes.push_back(node);
            collect(node->nextChildNode);
        }
    }

    std::vector<TqorSvgNode*> m_nodes;
};

// A sentinel in the out-parameter shows that the call wrote it.
TqorSvgNode* structureOf(void* view)
{
    static TqorSvgNode sentinel{};
    TqorSvgNode* root = &sentinel;
    getSvgStructure(view, &root);
    EXPECT_NE(root, &sentinel);
    return root == &sentinel ? nullptr : root;
}

using IdKind = std::pair<std::string, int>;

// What an outside parser sees: every element with an id and its kind, for the elements of a kind the view knows
// (xmllint lists the ids; each element's local name is asked for by its position).
std::set<IdKind> idsByXmllint(const std::filesystem::path& file)
{
    const auto ids = testsupport::runCommand({"/usr/bin/xmllint", "--xpath", "//*[@id]/@id", file.string()});
    std::set<IdKind> result;
    const std::regex attribute(R"re(id="([^"]*)")re");
    int position = 0;
    for (auto it = std::sregex_iterator(ids.output.begin(), ids.output.end(), attribute); it != std::sregex_iterator();
         ++it) {
        ++position;
        const auto name = testsupport::runCommand(
            {"/usr/bin/xmllint", "--xpath", "local-name((//*[@id])[" + std::to_string(position) + "])", file.string()});
        std::string local = name.output;
        while (!local.empty() && (local.back() == '\n' || local.back() == ' '))
            local.pop_back();
        const std::uint8_t kind = nodeKindOfElement(local);
        if (kind != kNoNodeKind)
            result.emplace((*it)[1], kind);
    }
    return result;
}

std::set<IdKind> idsOfTree(const NodeTree& tree)
{
    std::set<IdKind> result;
    for (const TqorSvgNode* node : tree.nodes())
        if (const std::string id = svgtest::utf8(node->id); !id.empty())
            result.emplace(id, node->type_);
    return result;
}

class SvgNodeTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        svgtest::writeSvgFixtures(dir.path(), {"nested.svg", "order.svg", "links.svg", "kinds.svg", "visibility.svg"});
    }

    NodeTree load(const std::string& name) const
    {
        view.load(dir / name);
        return NodeTree(structureOf(view.handle()));
    }

    testsupport::TempDir dir;
    svgtest::View view;
};

TEST_F(SvgNodeTree, TreeHasTheIdsAndKindsAnOutsideParserSees)
{
    for (const char* name : {"nested.svg", "order.svg", "links.svg", "kinds.svg", "visibility.svg"}) {
        const std::set<IdKind> expected = idsByXmllint(dir / name);
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(idsOfTree(load(name)), expected) << name;
    }
}

// The kind numbers are the interface's; elements of other names (title, linearGradient, stop) are no nodes.
TEST_F(SvgNodeTree, KindsAreTheInterfacesNumbersInDocumentOrder)
{
    const std::vector<IdKind> expected = {
        {"root", 0},      {"defs", 2},        {"switch", 3},    {"group", 1},    {"arc", 5},       {"animation", 4},
        {"circle", 6},    {"ellipse", 7},     {"image", 8},     {"line", 9},     {"path", 10},     {"polygon", 11},
        {"polyline", 12}, {"rect", 13},       {"text", 14},     {"tspan", 16},   {"textArea", 15}, {"video", 18},
        {"flowRoot", 19}, {"flowRegion", 20}, {"flowPara", 21}, {"flowSpan", 22}};
    const NodeTree kinds = load("kinds.svg");
    std::vector<IdKind> seen;
    for (const TqorSvgNode* node : kinds.nodes())
        seen.emplace_back(svgtest::utf8(node->id), node->type_);
    EXPECT_EQ(seen, expected);
    const NodeTree links = load("links.svg");
    ASSERT_NE(links.find("clone"), nullptr);
    EXPECT_EQ(links.find("clone")->type_, 17); // use
}

TEST_F(SvgNodeTree, TreeKeepsDocumentOrderParentsAndVisibility)
{
    const NodeTree tree = load("nested.svg");
    // Each node with its parent's id, in document order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"root", ""},      {"station", "root"}, {"bay1", "station"},  {"breaker1", "bay1"},
        {"lamp1", "bay1"}, {"bay2", "station"}, {"breaker2", "bay2"}, {"caption", "station"}};
    std::vector<std::pair<std::string, std::string>> seen;
    for (const TqorSvgNode* node : tree.nodes())
        seen.emplace_back(svgtest::utf8(node->id), node->parent ? svgtest::utf8(node->parent->id) : "");
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tree.root()->parent, nullptr);
    EXPECT_EQ(tree.root()->nextNode, nullptr);
    EXPECT_EQ(tree.root()->type_, 0); // the document
    const TqorSvgNode* breaker2 = tree.find("breaker2");
    ASSERT_NE(breaker2, nullptr);
    EXPECT_FALSE(breaker2->parent->isVisible);
    EXPECT_TRUE(breaker2->isVisible);
    // The ancestors with an id, from the root down.
    EXPECT_EQ(svgtest::takeText(getParentNames(view.handle(), u"breaker2")), "root\nstation\nbay2");
    EXPECT_EQ(svgtest::takeText(getParentNames(view.handle(), u"root")), "");
    EXPECT_EQ(svgtest::takeText(getParentNames(view.handle(), u"nothing")), "");
}

// The flag is the element's own (an element in a hidden group is not hidden itself), whichever way it is hidden.
TEST_F(SvgNodeTree, VisibilityFollowsDisplayVisibilityAndStyle)
{
    const NodeTree tree = load("visibility.svg");
    const std::pair<const char*, bool> cases[] = {{"plain", true},
                                                  {"display-none", false},
                                                  {"visibility-hidden", false},
                                                  {"visibility-collapse", false},
                                                  {"style-display", false},
                                                  {"style-visibility", false},
                                                  {"visibility-visible", true},
                                                  {"display-inline", true},
                                                  {"hidden-group", false},
                                                  {"in-hidden-group", true}};
    for (const auto& [id, visible] : cases) {
        const TqorSvgNode* node = tree.find(id);
        ASSERT_NE(node, nullptr) << id;
        EXPECT_EQ(node->isVisible, visible) << id;
    }
}

TEST_F(SvgNodeTree, ClonesAndExternalLinks)
{
    const NodeTree tree = load("links.svg");
    struct Links {
        const char* id;
        std::optional<std::string> useLink, extFile, extNode;
    };
    const Links cases[] = {{"clone", "x", std::nullopt, std::nullopt},
                           {"outside", std::nullopt, "other.svg", "n"},
                           {"whole", std::nullopt, "other.svg", std::nullopt},
                           {"x-body", std::nullopt, std::nullopt, std::nullopt}};
    const auto text = [](const char16_t* t) { return t ? std::optional(svgtest::utf8(t)) : std::nullopt; };
    for (const Links& c : cases) {
        const TqorSvgNode* node = tree.find(c.id);
        ASSERT_NE(node, nullptr) << c.id;
        EXPECT_EQ(text(node->nodeIdUseLink), c.useLink) << c.id;
        EXPECT_EQ(text(node->linkExtFile), c.extFile) << c.id;
        EXPECT_EQ(text(node->nodeIdExtLink), c.extNode) << c.id;
    }
}

// Each call hands over a tree of its own, every record and every text a block of task memory; freeing them all
// leaves nothing of the library's behind.
TEST_F(SvgNodeTree, EachTreeIsTaskMemoryThatItsReceiverFrees)
{
    view.load(dir / "links.svg");
    const long before = platform::win::CoTaskMemLiveBlocks();
    {
        const NodeTree first(structureOf(view.handle()));
        const NodeTree second(structureOf(view.handle()));
        ASSERT_NE(first.root(), nullptr);
        EXPECT_NE(first.root(), second.root());
        long blocks = 0;
        for (const TqorSvgNode* node : first.nodes())
            for (const void* block :
                 {static_cast<const void*>(node), static_cast<const void*>(node->id),
                  static_cast<const void*>(node->nodeIdUseLink), static_cast<const void*>(node->linkExtFile),
                  static_cast<const void*>(node->nodeIdExtLink)})
                blocks += block != nullptr;
        EXPECT_EQ(platform::win::CoTaskMemLiveBlocks() - before, 2 * blocks);
    }
    EXPECT_EQ(platform::win::CoTaskMemLiveBlocks(), before);
}

// No document, no tree: a fresh view, an empty name, a missing file (which the caller, not the view, reports), a
// handle that is no view.
TEST_F(SvgNodeTree, NoDocumentHandsOverNoTree)
{
    platform::win::RecordingNotifier notices;
    const platform::win::ScopedNotifier scoped(notices);
    EXPECT_EQ(structureOf(view.handle()), nullptr);
    view.load(dir / "nested.svg");
    setSvgFileName(view.handle(), u"");
    EXPECT_EQ(structureOf(view.handle()), nullptr);
    view.load(dir / "nested.svg");
    view.load(dir / "missing.svg");
    EXPECT_EQ(structureOf(view.handle()), nullptr);
    EXPECT_TRUE(notices.boxes().empty());
    int notAView = 0;
    EXPECT_EQ(structureOf(&notAView), nullptr);
    getSvgStructure(view.handle(), nullptr);
}

} // namespace
