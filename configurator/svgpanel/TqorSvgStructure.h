// The node tree of the document a panel's view has loaded: fetched from the view after each load, indexed by id
// for look-up, and released (all of it, without recursion) when it is replaced or the structure goes. TqorSvgObj
// wraps one node of one panel.
#pragma once

#include "svgpanel/TqorListTemplate.h"

#include "platform/svgview/qorsvgproxy.h"

#include <string>
#include <string_view>
#include <vector>

namespace pellimor::svgpanel {

// The node index: unsorted as such, sorted by id (code unit by code unit) after each fill.
class TqorSvgListNodes : public TqorListTemplate4 {
public:
    TqorSvgListNodes();
    static int CompareIds(TqorSvgNode* aItem1, TqorSvgNode* aItem2);
    // Binary search; with duplicate ids any one of them.
    TqorSvgNode* GetNodeOverNodeId(std::u16string_view aNodeId) const;
};

class TqorSvgStructure {
public:
    explicit TqorSvgStructure(void* aHandleSvgWidget);
    ~TqorSvgStructure();
    TqorSvgStructure(const TqorSvgStructure&) = delete;
    TqorSvgStructure& operator=(const TqorSvgStructure&) = delete;

    TqorSvgNode* FirstNode() const { return fFirstNode; }
    const TqorSvgListNodes& ListNodes() const { return fListNodes; }

    // Releases the tree, fetches the view's tree and indexes it.
    void Reload();
    TqorSvgNode* GetNodeOverNodeId(const std::string& aNodeId) const;

private:
    TqorSvgNode* fFirstNode = nullptr;
    void* fHandleSvgWidget;
    TqorSvgListNodes fListNodes;
};

// Visits `first`, its following siblings and everything below them in document order (a node, its children, then
// its following siblings), with an explicit stack however wide or deep the tree. The visitor may free the node it
// is given: its links are read before.
template <typename Visit> void WalkSvgNodes(TqorSvgNode* first, Visit visit)
{
    std::vector<TqorSvgNode*> pending;
    if (first)
        pending.push_back(first);
    while (!pending.empty()) {
        TqorSvgNode* node = pending.back();
        pending.pop_back();
        if (node->nextNode)
            pending.push_back(node->nextNode);
        if (node->nextChildNode)
            pending.push_back(node->nextChildNode);
        visit(node);
    }
}

// Releases the node, its siblings after it and everything below them, and clears the pointer.
void FreeAndNilSvgStructure(TqorSvgNode*& node);

class TqorSvgPanel;

class TqorSvgObj {
public:
    TqorSvgObj(TqorSvgPanel* aPanel, TqorSvgNode* aSvgNode) : fSvgNode(aSvgNode), fPanel(aPanel) {}

    TqorSvgNode* SvgNode() const { return fSvgNode; }
    TqorSvgPanel* Panel() const { return fPanel; }
    bool IsClone() const { return fSvgNode->nodeIdUseLink != nullptr; }
    std::string LinkExtFile() const;
    std::string NodeIdExtLink() const;
    std::string NodeIdUseLink() const;

private:
    TqorSvgNode* fSvgNode;
    TqorSvgPanel* fPanel;
};

// A node's text as UTF-8 (an absent text is empty).
std::string NodeText(const char16_t* text);

} // namespace pellimor::svgpanel
