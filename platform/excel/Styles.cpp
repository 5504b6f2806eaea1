/*
 * Reads the styles part into an XML tree, tells which number format a cell format shows, and grows
 * the tree as new formats are asked for. A derivation first looks for an earlier answer; otherwise
 * it edits a copy of the starting format and hands it to addUnique, which returns the index of an
 * equal node or appends the copy. Format nodes already in the tree stay unchanged, so indices held
 * by cells keep their meaning. m_xfs, m_fills and m_borders point into the tree, and m_formats
 * runs parallel to m_xfs once a part with formats is loaded.
 */
#include "platform/excel/Styles.h"

#include "platform/excel/AutomationError.h"
#include "platform/text/Numbers.h"

#include <libxml/tree.h>

namespace platform::excel {

namespace {

// What makes two format nodes equal: names, attributes in order and texts, of the node and all inside it.
void appendNodeKey(std::string& key, const xmlNode* node)
{
    // The bytes 1, 2 and 3 cannot occur in XML 1.0 text, so as markers they never clash with
    // content.
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        key += '\x01';
        if (node->content)
            key += reinterpret_cast<const char*>(node->content);
        return;
    }
    // Comments and processing instructions add nothing: nodes that differ only there count as
    // equal.
    if (node->type != XML_ELEMENT_NODE)
        return;
    key += '<';
    key += reinterpret_cast<const char*>(node->name);
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        key += '\x02';
        key += reinterpret_cast<const char*>(a->name);
        key += '=';
        // libxml2 keeps an attribute's value as child nodes, so the pieces are joined.
        for (const xmlNode* v = a->children; v; v = v->next)
            if (v->content)
                key += reinterpret_cast<const char*>(v->content);
    }
    key += '>';
    for (const xmlNode* child = node->children; child; child = child->next)
        appendNodeKey(key, child);
    key += '\x03';
}

std::string nodeKey(const xmlNode* node)
{
    std::string key;
    appendNodeKey(key, node);
    return key;
}

// Takes only the document and namespace from `like`. The new node hangs nowhere until the caller
// links it.
xmlNode* newElement(xmlNode* like, const char* name)
{
    return xmlNewDocNode(like->doc, like->ns, reinterpret_cast<const xmlChar*>(name), nullptr);
}

// The order of a border's edges in the file format.
int edgeOrder(std::string_view name)
{
    static const char* const order[] = {"left",   "start",    "right",    "end",       "top",
                                        "bottom", "diagonal", "vertical", "horizontal"};
    for (int i = 0; i < 9; ++i)
        if (name == order[i])
            return i;
    // An unknown name sorts behind the known edges.
    return 99;
}

// Puts `child` under `parent` before the first element child for which `comesAfter` holds, or last.
template <class ComesAfter> void insertElement(xmlNode* parent, xmlNode* child, ComesAfter comesAfter)
{
    for (xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && comesAfter(n)) {
            xmlAddPrevSibling(n, child);
            return;
        }
    xmlAddChild(parent, child);
}

} // namespace

Styles::Styles()
{
    // Index 0 can be answered before load.
    m_formats.push_back(&NumberFormat::general());
}

void Styles::load(std::string_view xml, const std::string& partName)
{
    m_partName = partName;
    m_numberFormats.clear();
    m_formats.clear();
    // These lists point into the old tree, and the indexes and remembered derivations below hold
    // its numbers, so all are dropped before the tree is replaced.
    m_xfs.clear();
    m_fills.clear();
    m_borders.clear();
    m_xfIndex.clear();
    m_fillIndex.clear();
    m_borderIndex.clear();
    m_derived.clear();
    m_recent = {};
    if (xml.empty()) {
        m_formats.push_back(&NumberFormat::general());
        return;
    }
    m_document = XmlDocument::parse(xml, partName);
    xmlNode* root = m_document.root();
    // Custom codes are read first so that the lookup below prefers them to built-in ones. An entry
    // without a readable id or a code is skipped; a repeated id keeps the last code.
    for (xmlNode* f : childElements(firstChild(root, "numFmts"), "numFmt")) {
        const auto id = platform::text::parseInt32(attribute(f, "numFmtId").value_or(""));
        const auto code = attribute(f, "formatCode");
        if (id && code)
            m_numberFormats[*id] = std::make_unique<NumberFormat>(*code);
    }
    m_xfs = childElements(firstChild(root, "cellXfs"), "xf");
    m_fills = childElements(firstChild(root, "fills"), "fill");
    m_borders = childElements(firstChild(root, "borders"), "border");
    m_formats.assign(m_xfs.size(), nullptr);
    for (std::size_t i = 0; i < m_xfs.size(); ++i) {
        const int id = platform::text::parseInt32(attribute(m_xfs[i], "numFmtId").value_or("0")).value_or(0);
        auto it = m_numberFormats.find(id);
        // An id the part does not define gets its built-in code once and is then shared: ids 0,
        // 14, 14 make two objects. They are held by unique_ptr, so the pointers in m_formats
        // survive later insertions.
        if (it == m_numberFormats.end())
            it = m_numberFormats.emplace(id, std::make_unique<NumberFormat>(NumberFormat::builtinCode(id))).first;
        m_formats[i] = it->second.get();
    }
    // General still stands at index 0, but m_xfs stays empty and requireEditable refuses
    // derivations.
    if (m_formats.empty())
        m_formats.push_back(&NumberFormat::general());
}

void Styles::requireEditable() const
{
    // addUnique uses the lists under the root without checking them, and derive falls back on
    // m_xfs[0]; both rely on this check.
    if (!m_document || m_xfs.empty() || !firstChild(m_document.root(), "fills") ||
        !firstChild(m_document.root(), "borders"))
        throw AutomationError(hresult::ExcelError,
                              "В книге нет таблицы стилей, которую можно дополнить: формат ячейки не изменить.");
}

std::uint32_t Styles::remembered(std::string key, const std::function<std::uint32_t()>& derivation)
{
    if (const auto it = m_derived.find(key); it != m_derived.end())
        return it->second;
    // A derivation that throws leaves no entry, so the next call tries again.
    const std::uint32_t id = derivation();
    m_derived.emplace(std::move(key), id);
    return id;
}

const Styles::Recent* Styles::recent(int kind, std::uint32_t xf, int number, std::string_view edge,
                                     std::string_view style) const
{
    // Unused entries have kind -1 and match neither fills (0) nor borders (1). The pointer holds
    // only until remember overwrites that slot.
    for (const Recent& r : m_recent)
        if (r.kind == kind && r.xf == xf && r.number == number && r.edge == edge && r.style == style)
            return &r;
    return nullptr;
}

void Styles::remember(Recent given)
{
    // The four slots are used in turn, so the fifth derivation replaces the first.
    m_recent[m_nextRecent] = std::move(given);
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
}

// Takes over `node`: it is either freed as a duplicate or linked into the tree, so the caller must
// not use it afterwards.
std::uint32_t Styles::addUnique(const char* listName, std::vector<xmlNode*>& nodes, Index& index, xmlNode* node)
{
    // Keys are built at first need. emplace keeps the first of equal nodes, so duplicates in the
    // part resolve to the lowest index.
    if (index.empty())
        for (std::size_t i = 0; i < nodes.size(); ++i)
            index.emplace(nodeKey(nodes[i]), static_cast<std::uint32_t>(i));
    const std::string key = nodeKey(node);
    if (const auto it = index.find(key); it != index.end()) {
        xmlFreeNode(node);
        return it->second;
    }
    xmlNode* list = firstChild(m_document.root(), listName);
    // Appending leaves existing indices alone: with 5 nodes the new one gets index 5 and count
    // becomes 6.
    xmlAddChild(list, node);
    nodes.push_back(node);
    setAttribute(list, "count", std::to_string(nodes.size()));
    const auto id = static_cast<std::uint32_t>(nodes.size() - 1);
    index.emplace(key, id);
    m_modified = true;
    return id;
}

std::uint32_t Styles::derive(std::uint32_t xf, const std::function<void(xmlNode*)>& edit)
{
    requireEditable();
    if (xf >= m_xfs.size())
        xf = 0;
    // Other cells may use this format, so a detached deep copy is edited, and fully so before
    // addUnique makes its key.
    xmlNode* copy = xmlDocCopyNode(m_xfs[xf], m_xfs[xf]->doc, 1);
    edit(copy);
    const NumberFormat* format = m_formats[xf];
    const std::uint32_t id = addUnique("cellXfs", m_xfs, m_xfIndex, copy);
    // A new format needs its entry here to keep m_formats parallel to m_xfs. The edits leave
    // numFmtId alone, so the source's number format still fits.
    if (id >= m_formats.size())
        m_formats.push_back(format);
    return id;
}

std::uint32_t Styles::withFill(std::uint32_t xf, int colorIndex)
{
    if (const Recent* r = recent(0, xf, colorIndex, {}, {}))
        return r->id;
    const std::uint32_t derived =
        remembered("fill\x01" + std::to_string(xf) + "\x01" + std::to_string(colorIndex), [&]() -> std::uint32_t {
            requireEditable();
            // Stays 0 for the two negative values accepted below: the format then points at the
            // first fill and no fill is added.
            std::uint32_t fillId = 0;
            // ColorIndex 3 becomes indexed 10 and 56 becomes 63, while 0 and 57 raise before a
            // node is made.
            if (colorIndex >= 1 && colorIndex <= 56) {
                xmlNode* like = m_fills.empty() ? m_xfs[0] : m_fills[0];
                xmlNode* fill = newElement(like, "fill");
                xmlNode* pattern = xmlAddChild(fill, newElement(like, "patternFill"));
                setAttribute(pattern, "patternType", "solid");
                // ColorIndex n of the object model is indexed colour n + 7 of the file format (the first eight entries
                // of the palette are fixed and have no ColorIndex).
                setAttribute(xmlAddChild(pattern, newElement(like, "fgColor")), "indexed",
                             std::to_string(colorIndex + 7));
                setAttribute(xmlAddChild(pattern, newElement(like, "bgColor")), "indexed", "64");
                fillId = addUnique("fills", m_fills, m_fillIndex, fill);
            } else if (colorIndex != -4142 && colorIndex != -4105) {
                throw AutomationError(hresult::ExcelError,
                                      "ColorIndex " + std::to_string(colorIndex) + " вне палитры 1..56.");
            }
            return derive(xf, [&](xmlNode* node) {
                setAttribute(node, "fillId", std::to_string(fillId));
                setAttribute(node, "applyFill", "1");
            });
        });
    remember({0, xf, colorIndex, {}, {}, derived});
    return derived;
}

std::uint32_t Styles::withBorder(std::uint32_t xf, const std::string& edge, const std::string& style)
{
    if (const Recent* r = recent(1, xf, 0, edge, style))
        return r->id;
    const std::uint32_t derived =
        remembered("border\x01" + std::to_string(xf) + "\x01" + edge + "\x01" + style, [&]() -> std::uint32_t {
            requireEditable();
            // The same fallback as in derive, so the border comes from the format that gets
            // copied.
            const std::uint32_t base = xf < m_xfs.size() ? xf : 0;
            // A missing or unreadable borderId counts as 0. A negative one turns huge as size_t
            // and leads to a new, empty border.
            const auto borderId = static_cast<std::size_t>(
                platform::text::parseInt32(attribute(m_xfs[base], "borderId").value_or("0")).value_or(0));
            // Copied into the style sheet's own document, like the edges added to it below: names of one document come
            // from its dictionary, and a node must never mix them with names it owns.
            xmlNode* border = borderId < m_borders.size() ? xmlDocCopyNode(m_borders[borderId], m_xfs[0]->doc, 1)
                                                          : newElement(m_xfs[0], "border");
            xmlNode* target = firstChild(border, edge);
            // The edges must keep their order: "top" (4) added to left, right and bottom goes
            // before bottom (5).
            if (!target) {
                target = newElement(m_xfs[0], edge.c_str());
                insertElement(border, target,
                              [&](const xmlNode* n) { return edgeOrder(localNameOf(n)) > edgeOrder(edge); });
            }
            // The edge's old colour goes before the new one is added. Unlinking comes first
            // because xmlFreeNode does not detach a node from its parent.
            while (target->children) {
                xmlNode* child = target->children;
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            }
            // Without a style the edge element stays, but empty. The other edges remain as copied,
            // so calls add up when each starts from the format the last one gave.
            if (style.empty()) {
                removeAttribute(target, "style");
            } else {
                setAttribute(target, "style", style);
                setAttribute(xmlAddChild(target, newElement(m_xfs[0], "color")), "indexed", "64");
            }
            const std::uint32_t id = addUnique("borders", m_borders, m_borderIndex, border);
            return derive(xf, [&](xmlNode* node) {
                setAttribute(node, "borderId", std::to_string(id));
                setAttribute(node, "applyBorder", "1");
            });
        });
    remember({1, xf, 0, edge, style, derived});
    return derived;
}

std::uint32_t Styles::withAlignment(std::uint32_t xf, const std::string& attributeName, const std::string& value)
{
    // Looks straight into m_derived; the prefix keeps these keys apart from those of fills and
    // borders.
    return remembered("alignment\x01" + std::to_string(xf) + "\x01" + attributeName + "\x01" + value,
                      [&]() -> std::uint32_t {
                          return derive(xf, [&](xmlNode* node) {
                              xmlNode* alignment = firstChild(node, "alignment");
                              if (!alignment) {
                                  alignment = newElement(node, "alignment");
                                  // True for the first element found, so alignment goes ahead of
                                  // the other children, as the file format's order requires.
                                  insertElement(node, alignment, [](const xmlNode*) { return true; });
                              }
                              // Only the named attribute is set, so a vertical setting survives a
                              // horizontal one.
                              setAttribute(alignment, attributeName.c_str(), value);
                              setAttribute(node, "applyAlignment", "1");
                          });
                      });
}

} // namespace platform::excel
