/*
 * Fetches the view's node tree into memory that the structure owns and fills an index with bare
 * pointers into it, sorted by id for look-up. The index owns nothing, so its entries are valid
 * only as long as the tree they came from. Freeing and indexing both use the same stack-based
 * walk.
 */
#include "svgpanel/TqorSvgStructure.h"

#include "platform/text/Text.h"
#include "platform/win/TaskMemory.h"

namespace pellimor::svgpanel {

namespace {

std::u16string_view textOf(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

std::string NodeText(const char16_t* text)
{
    return platform::text::fromUtf16(textOf(text));
}

TqorSvgListNodes::TqorSvgListNodes() : TqorListTemplate4(false, &CompareIds, false) {}

int TqorSvgListNodes::CompareIds(TqorSvgNode* aItem1, TqorSvgNode* aItem2)
{
    // A missing id compares as an empty one. The order is not numeric: "a10" comes before "a9",
    // because '1' is less than '9'.
    const int c = textOf(aItem1->id).compare(textOf(aItem2->id));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TqorSvgNode* TqorSvgListNodes::GetNodeOverNodeId(std::u16string_view aNodeId) const
{
    // The view need not end in a null character, but the comparison reads a node's id up to one,
    // so the id is copied. The copy has to live until Find returns.
    const std::u16string id(aNodeId);
    TqorSvgNode probe{};
    probe.id = const_cast<char16_t*>(id.c_str());
    int index = 0;
    if (!Find(&probe, index))
        return nullptr;
    return Get(index);
}

TqorSvgStructure::TqorSvgStructure(void* aHandleSvgWidget) : fHandleSvgWidget(aHandleSvgWidget) {}

TqorSvgStructure::~TqorSvgStructure()
{
    // Emptied first, so that the index holds no pointers to freed nodes.
    fListNodes.Clear();
    FreeAndNilSvgStructure(fFirstNode);
}

void TqorSvgStructure::Reload()
{
    FreeAndNilSvgStructure(fFirstNode);
    getSvgStructure(fHandleSvgWidget, &fFirstNode);
    fListNodes.Clear();
    // Nodes enter in document order and are sorted once at the end; the binary search relies on
    // that sort.
    WalkSvgNodes(fFirstNode, [this](TqorSvgNode* node) { fListNodes.Add(node); });
    fListNodes.Sort();
}

TqorSvgNode* TqorSvgStructure::GetNodeOverNodeId(const std::string& aNodeId) const
{
    return fListNodes.GetNodeOverNodeId(platform::text::toUtf16(aNodeId));
}

void FreeAndNilSvgStructure(TqorSvgNode*& node)
{
    WalkSvgNodes(node, [](TqorSvgNode* current) {
        platform::win::CoTaskMemFree(current->id);
        platform::win::CoTaskMemFree(current->nodeIdUseLink);
        platform::win::CoTaskMemFree(current->linkExtFile);
        platform::win::CoTaskMemFree(current->nodeIdExtLink);
        // The node goes last, after the texts reached through it.
        platform::win::CoTaskMemFree(current);
    });
    node = nullptr;
}

std::string TqorSvgObj::LinkExtFile() const
{
    return NodeText(fSvgNode->linkExtFile);
}

std::string TqorSvgObj::NodeIdExtLink() const
{
    return NodeText(fSvgNode->nodeIdExtLink);
}

std::string TqorSvgObj::NodeIdUseLink() const
{
    return NodeText(fSvgNode->nodeIdUseLink);
}

} // namespace pellimor::svgpanel
