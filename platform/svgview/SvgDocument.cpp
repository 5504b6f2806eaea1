/*
 * Reads SVG text into a libxml2 tree and keeps that tree as the state that is edited, written out
 * and converted. Parsing refuses unsuitable input before an object exists; then one pass indexes
 * the elements by id, and property access and ancestor lookup start from that index. A property
 * write goes to a table of values and, where the picture can show it, into the tree, while a read
 * prefers the table. The two tree builders copy the elements into task memory, linked by first
 * child and next sibling, so their results outlive the document. Whole-tree passes use loops and
 * explicit stacks, so deep nesting does not use up the call stack.
 */
#include "platform/svgview/SvgDocument.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/TaskMemory.h"

#include <QColor>
#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <utility>

namespace platform::svgview {

namespace {

constexpr char kSvgNamespace[] = "http://www.w3.org/2000/svg";

struct KindName {
    std::uint8_t kind;
    const char* element;
};
// Expands the shared .def list and keeps only the number and the element name, so an entry added
// to that list is found by nodeKindOfElement() with no change here.
constexpr KindName kKinds[] = {
#define SVG_NODE_KIND(member, number, name, element) {number, element},
#include "platform/svgview/SvgNodeKinds.def"
};

// Elements of the SVG namespace, or of none (hand-written fixtures often leave it out).
bool isSvgElement(const xmlNode* node)
{
    if (node->type != XML_ELEMENT_NODE)
        return false;
    return !node->ns || !node->ns->href ||
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), kSvgNamespace) == 0;
}

std::string_view nameOf(const xmlNode* node)
{
    // A view into the tree's own string, valid only while the node lives. libxml2 keeps a declared
    // prefix apart, so an element written svg:rect has the name "rect" here.
    return reinterpret_cast<const char*>(node->name);
}

std::optional<std::string> attributeOf(const xmlNode* node, const char* name)
{
    // Namespace-blind on purpose: href is read as it stands and as xlink:href.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    // Null means the attribute is absent; an attribute that is present but empty yields an empty
    // string, so callers can tell the two apart.
    if (!value)
        return std::nullopt;
    // xmlGetProp hands over an allocated copy, which has to be released with xmlFree once the text
    // is taken.
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

void setAttributeOf(xmlNode* node, const char* name, const std::string& value)
{
    xmlSetProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

void removeAttributeOf(xmlNode* node, const char* name)
{
    xmlUnsetProp(node, reinterpret_cast<const xmlChar*>(name));
}

std::string compact(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            out += c;
    return out;
}

// Judges the element by its own attributes alone; a hidden ancestor does not count.
bool isVisible(const xmlNode* node)
{
    if (attributeOf(node, "display").value_or("") == "none")
        return false;
    const std::string visibility = attributeOf(node, "visibility").value_or("");
    if (visibility == "hidden" || visibility == "collapse")
        return false;
    // Whitespace goes first, so a style written "display : none" is still found by the plain
    // search for "display:none".
    const std::string style = compact(attributeOf(node, "style").value_or(""));
    return style.find("display:none") == std::string::npos && style.find("visibility:hidden") == std::string::npos;
}

// The next element in document order after `node` whose subtree has been done, climbing towards `top`.
xmlNode* nextAfterSubtree(xmlNode* node, const xmlNode* top)
{
    // Takes the next sibling, or climbs until some ancestor has one. In a(b(c), d) the step after
    // c finds no sibling, climbs to b and returns d. Reaching `top` ends the climb, so siblings of
    // `top` stay out of the walk.
    while (node && node != top) {
        if (node->next)
            return node->next;
        node = node->parent;
    }
    return nullptr;
}

// Visits every node below (and including) `top` in document order, without recursion.
template <typename Visit> void walk(xmlNode* top, Visit visit)
{
    // The result of `visit` decides whether the children are entered. They are looked up only
    // after the call, so a visit may change the content of the node it is given.
    xmlNode* node = top;
    while (node) {
        const bool descend = visit(node);
        // Only elements are entered: in libxml2 other nodes can have children too, and those of an
        // entity reference belong to the declaration rather than to this place in the tree.
        if (descend && node->children && node->type == XML_ELEMENT_NODE)
            node = node->children;
        else
            node = nextAfterSubtree(node, top);
    }
}

std::string formatNumber(double value)
{
    // At most 12 significant digits, which hides binary rounding (0.1 + 0.2 gives "0.3"), and a
    // decimal point whatever the locale, as SVG needs.
    return QString::number(value, 'g', 12).toStdString();
}

std::string colorText(std::uint32_t argb)
{
    // Room for "#", six digits and the final zero. The mask drops the alpha byte, which keeps the
    // text at six digits: 0x80FF0000 becomes "#ff0000".
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", argb & 0xFFFFFFu);
    return text;
}

std::string textContent(const xmlNode* node)
{
    // Joins the text of the node and everything below it, so a text element split into tspans
    // reads as one string.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

bool isTrueText(const std::string& value)
{
    // An exact comparison: these four texts mean false, and any other, "FALSE" included, means
    // true.
    return !(value == "0" || value == "false" || value == "False" || value.empty());
}

} // namespace

std::uint8_t nodeKindOfElement(std::string_view localName)
{
    // Matches exactly, case included, as XML names require.
    for (const KindName& k : kKinds)
        if (localName == k.element)
            return k.kind;
    return kNoNodeKind;
}

std::optional<std::uint32_t> parseColor(std::string_view text)
{
    const QColor color(QString::fromUtf8(text.data(), static_cast<int>(text.size())).trimmed());
    if (!color.isValid())
        return std::nullopt;
    // Opaque colours carry alpha 255: "#ff0000" gives 0xFFFF0000, which is 4294901760.
    return static_cast<std::uint32_t>(color.rgba());
}

std::unique_ptr<SvgDocument> SvgDocument::loadFile(const std::filesystem::path& path, std::string& error)
{
    // The size limit goes to the reader as well, so an oversized file fails here with the reader's
    // status text; parse() checks again for texts that come from memory.
    platform::win::Status status;
    const std::optional<std::string> bytes = platform::win::readFile(path, kMaxSvgBytes, &status);
    if (!bytes) {
        error = "Файл SVG \"" + path.string() + "\" не прочитан: " + status.text;
        return nullptr;
    }
    return parse(*bytes, path.string(), error);
}

std::unique_ptr<SvgDocument> SvgDocument::parse(std::string_view utf8, const std::string& what, std::string& error)
{
    // This check must come before the cast of the size to int below; 64 MiB (67108864) fits an
    // int.
    if (utf8.size() > kMaxSvgBytes) {
        error = "Файл SVG \"" + what + "\" слишком велик";
        return nullptr;
    }
    // No DTD loading, no entity substitution, no network: a document is only its own elements.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Clears the error left by an earlier parse, so that the reason given below belongs to this
    // document.
    xmlResetLastError();
    xmlDoc* doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr, options);
    if (!doc) {
        std::string reason = "не является правильным XML";
        if (const xmlError* e = xmlGetLastError(); e && e->message) {
            std::string message = e->message;
            // libxml2 ends its messages with a newline, which would otherwise stand before the
            // closing bracket.
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
            reason += " (строка " + std::to_string(e->line) + ": " + message + ")";
        }
        error = "Файл SVG \"" + what + "\" " + reason;
        return nullptr;
    }
    // Until the SvgDocument below takes over the tree, each refusal has to free it. A DOCTYPE that
    // declares no entities passes this check.
    if (doc->intSubset && doc->intSubset->entities) {
        xmlFreeDoc(doc);
        error = "Файл SVG \"" + what + "\" объявляет сущности, такой файл не читается";
        return nullptr;
    }
    const xmlNode* root = xmlDocGetRootElement(doc);
    // Only the local name and the namespace count, so a root written with a prefix, such as
    // svg:svg, is accepted when the prefix stands for the SVG namespace.
    if (!root || !isSvgElement(root) || nameOf(root) != "svg") {
        xmlFreeDoc(doc);
        error = "Файл SVG \"" + what + "\" не содержит элемента svg";
        return nullptr;
    }
    // The constructor is private, hence the plain new. From here on the object owns the tree, and
    // index() must run before it is handed out, since lookups by id go through m_ids.
    std::unique_ptr<SvgDocument> result(new SvgDocument(doc));
    result->index();
    return result;
}

SvgDocument::SvgDocument(xmlDoc* doc) : m_doc(doc) {}

SvgDocument::~SvgDocument()
{
    // Frees every node at once. The node pointers in m_ids and m_baseTransforms point into this
    // tree and own nothing.
    xmlFreeDoc(m_doc);
}

void SvgDocument::index()
{
    // Returning false for a text or comment node only keeps the walk from entering it; the
    // siblings after it are still visited.
    walk(xmlDocGetRootElement(m_doc), [this](xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE)
            return false;
        if (std::optional<std::string> id = attributeOf(node, "id"); id && !id->empty()) {
            // emplace leaves an existing entry alone, so with a repeated id the first element in
            // document order keeps it, and m_order lists the id once.
            if (m_ids.emplace(*id, node).second)
                m_order.push_back(*id);
        }
        return true;
    });
}

std::string SvgDocument::serialize() const
{
    xmlChar* text = nullptr;
    int size = 0;
    // Written as UTF-8 whatever encoding the source declared. The buffer belongs to libxml2, so it
    // is copied and then released with xmlFree.
    xmlDocDumpMemoryEnc(m_doc, &text, &size, "UTF-8");
    std::string result(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return result;
}

// Elements of unknown kind get no node, and their children move up to the nearest known ancestor.
// If a known A holds an unknown B that holds a known C, B is entered in `owner` with A's node, so
// C becomes a child of A.
TqorSvgNode* SvgDocument::nodeTree() const
{
    using platform::win::CoTaskMemUtf16;
    TqorSvgNode* root = nullptr;
    TqorSvgNode* lastTop = nullptr;
    // The tree node that stands for each element with children (or for its nearest ancestor of a known kind), and
    // the last child given to each tree node, so that siblings keep document order.
    std::unordered_map<const xmlNode*, TqorSvgNode*> owner;
    std::unordered_map<TqorSvgNode*, TqorSvgNode*> lastChild;
    walk(xmlDocGetRootElement(m_doc), [&](xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE)
            return false;
        // A parent is visited before its children, so its entry already exists. The root element's
        // parent is the document itself, which is not in the map and gives nullptr.
        const auto parentOwner = owner.find(node->parent);
        TqorSvgNode* parent = parentOwner == owner.end() ? nullptr : parentOwner->second;
        const std::uint8_t kind = isSvgElement(node) ? nodeKindOfElement(nameOf(node)) : kNoNodeKind;
        if (kind == kNoNodeKind) {
            // With no known ancestor this stores nullptr, and known elements further down become
            // top-level nodes, chained through lastTop.
            owner[node] = parent;
            return true;
        }
        auto* item = static_cast<TqorSvgNode*>(platform::win::CoTaskMemAlloc(sizeof(TqorSvgNode)));
        // Sets every link and text that is not filled in below to null, which is what ends the
        // lists.
        std::memset(item, 0, sizeof *item);
        item->parent = parent;
        item->id = CoTaskMemUtf16(attributeOf(node, "id").value_or(""));
        item->type_ = kind;
        item->isVisible = isVisible(node);
        if (kind == tsnUSE) {
            const std::string href = attributeOf(node, "href").value_or("");
            // Splits the link at its first "#": "#a" is an element of this document, "b.svg#a"
            // gives file "b.svg" and element "a", and "b.svg" gives the file alone, because
            // substr(0, npos) takes the whole text.
            const std::size_t hash = href.find('#');
            if (hash == 0) {
                item->nodeIdUseLink = CoTaskMemUtf16(href.substr(1));
            } else if (!href.empty()) {
                item->linkExtFile = CoTaskMemUtf16(href.substr(0, hash));
                if (hash != std::string::npos)
                    item->nodeIdExtLink = CoTaskMemUtf16(href.substr(hash + 1));
            }
        }
        // A reference into the map, or to lastTop, so the assignment to `last` below updates the
        // stored tail. A parent seen for the first time starts with a null tail.
        TqorSvgNode*& last = parent ? lastChild[parent] : lastTop;
        // A later sibling hangs on the previous one, a first child on its parent, and the very
        // first top-level node becomes the result.
        if (last)
            last->nextNode = item;
        else if (parent)
            parent->nextChildNode = item;
        else
            root = item;
        last = item;
        // An entry is needed only when there are children that will look it up.
        if (node->children)
            owner[node] = item;
        return true;
    });
    return root;
}

// Unlike nodeTree(), this keeps elements of unknown kind, marked kNoNodeKind, so the nesting is
// that of the document; text and comments are left out. The caller owns the result and releases it
// with freeXmlTree().
TqorSvgXmlNode* SvgDocument::xmlTree() const
{
    using platform::win::CoTaskMemUtf16;
    TqorSvgXmlNode* root = nullptr;
    std::unordered_map<const xmlNode*, TqorSvgXmlNode*> made;
    std::unordered_map<TqorSvgXmlNode*, TqorSvgXmlNode*> lastChild;
    walk(xmlDocGetRootElement(m_doc), [&](xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE)
            return false;
        auto* item = static_cast<TqorSvgXmlNode*>(platform::win::CoTaskMemAlloc(sizeof(TqorSvgXmlNode)));
        std::memset(item, 0, sizeof *item);
        item->nodeName = CoTaskMemUtf16(nameOf(node));
        item->_type = 1;
        item->svgType = isSvgElement(node) ? nodeKindOfElement(nameOf(node)) : kNoNodeKind;
        // Points at the link to fill next: first the node's own `attr`, then the nextAttr of the
        // latest attribute. This keeps document order without a special case for the first one.
        TqorSvgXmlAttr** attrTail = &item->attr;
        const auto append = [&](const std::string& name, const std::string& value) {
            auto* attr = static_cast<TqorSvgXmlAttr*>(platform::win::CoTaskMemAlloc(sizeof(TqorSvgXmlAttr)));
            attr->name = CoTaskMemUtf16(name);
            attr->value = CoTaskMemUtf16(value);
            attr->nextAttr = nullptr;
            *attrTail = attr;
            attrTail = &attr->nextAttr;
        };
        // Namespace declarations travel as attributes, so that the tree's text is a document of its own.
        for (const xmlNs* ns = node->nsDef; ns; ns = ns->next) {
            // The default namespace has no prefix and is written "xmlns"; a prefixed one becomes,
            // for example, "xmlns:xlink".
            const std::string prefix = ns->prefix ? reinterpret_cast<const char*>(ns->prefix) : "";
            append(prefix.empty() ? "xmlns" : "xmlns:" + prefix,
                   ns->href ? reinterpret_cast<const char*>(ns->href) : "");
        }
        for (xmlAttr* a = node->properties; a; a = a->next) {
            std::string name = reinterpret_cast<const char*>(a->name);
            // libxml2 stores the local name apart from the prefix, so the two are joined again, as
            // in "xlink:href". The declarations appended above give such a prefix its meaning.
            if (a->ns && a->ns->prefix)
                name = std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + name;
            // An attribute's value is a list of child nodes; this joins them into one string,
            // which must be freed. A null result is taken as an empty value.
            xmlChar* value = xmlNodeListGetString(m_doc, a->children, 1);
            append(name, value ? reinterpret_cast<const char*>(value) : "");
            xmlFree(value);
        }
        const auto parent = made.find(node->parent);
        // Every element is entered in `made` and parents are visited first, so only the root
        // element finds no parent here.
        if (parent == made.end()) {
            root = item;
        } else {
            TqorSvgXmlNode*& last = lastChild[parent->second];
            if (last)
                last->siblingNode = item;
            else
                parent->second->childNode = item;
            last = item;
        }
        made[node] = item;
        return true;
    });
    return root;
}

std::vector<std::string> SvgDocument::parentIds(std::string_view id) const
{
    std::vector<std::string> result;
    const auto found = m_ids.find(std::string(id));
    // An unknown id gives an empty list, the same as an element without named ancestors.
    if (found == m_ids.end())
        return result;
    // Climbs from the parent and inserts each id at the front, so the order turns to root first:
    // for c inside b inside a the result is a, b. The document node above the root is not an
    // element and ends the loop.
    for (const xmlNode* node = found->second->parent; node && node->type == XML_ELEMENT_NODE; node = node->parent)
        if (std::optional<std::string> parentId = attributeOf(node, "id"); parentId && !parentId->empty())
            result.insert(result.begin(), *parentId);
    return result;
}

bool SvgDocument::setProperty(std::uint8_t property, std::string_view id, const std::string& value, bool subElements)
{
    const auto found = m_ids.find(std::string(id));
    // Numbers above tpRy are refused here and in property(), so a new property numbered higher
    // needs both checks changed.
    if (found == m_ids.end() || property > tpRy)
        return false;
    // Only the named element gets an entry in the table. The elements below it are changed in the
    // tree alone.
    m_values[{std::string(id), property}] = value;
    applyProperty(found->second, property, value);
    if (subElements) {
        walk(found->second, [&](xmlNode* node) {
            if (node->type != XML_ELEMENT_NODE)
                return false;
            // The walk starts at the named element, which has already been handled above.
            if (node != found->second)
                applyProperty(node, property, value);
            return true;
        });
    }
    return true;
}

void SvgDocument::applyProperty(xmlNode* element, std::uint8_t property, const std::string& value)
{
    const auto colour = [&](const char* attribute) {
        // Colours arrive as unsigned decimal ARGB text: "4294901760" is written as "#ff0000". A
        // text that is not such a number leaves the attribute as it was.
        bool ok = false;
        const std::uint32_t argb = QString::fromStdString(value).toUInt(&ok);
        if (ok)
            setAttributeOf(element, attribute, colorText(argb));
    };
    switch (property) {
    case tpVisible:
        if (isTrueText(value))
            removeAttributeOf(element, "display");
        else
            setAttributeOf(element, "display", "none");
        break;
    case tpOffsetLeft:
    case tpOffsetTop:
    case tpRotateAngle: {
        // try_emplace stores the transform only on the first change, so later changes start from
        // the original instead of piling up. With "scale(2)" in the file, setting left to 10
        // writes "translate(10,0) rotate(0) scale(2)", and then setting top to 5 writes
        // "translate(10,5) rotate(0) scale(2)".
        const auto base = m_baseTransforms.try_emplace(element, attributeOf(element, "transform").value_or("")).first;
        const std::string key = attributeOf(element, "id").value_or("");
        // The other two parts come from the values set earlier for this element's id; a part that
        // was not set, or is not a number, counts as 0.
        const auto number = [&](std::uint8_t p) {
            const auto v = m_values.find({key, p});
            return v == m_values.end() ? 0.0 : QString::fromStdString(v->second).toDouble();
        };
        // The part being changed is taken from the argument, since for an element below the named
        // one the table has no entry for this change.
        const double left = property == tpOffsetLeft ? QString::fromStdString(value).toDouble() : number(tpOffsetLeft);
        const double top = property == tpOffsetTop ? QString::fromStdString(value).toDouble() : number(tpOffsetTop);
        const double angle =
            property == tpRotateAngle ? QString::fromStdString(value).toDouble() : number(tpRotateAngle);
        // SVG applies a transform list from right to left: the element's own transform first, then
        // the rotation about the origin, then the shift.
        setAttributeOf(element, "transform",
                       "translate(" + formatNumber(left) + "," + formatNumber(top) + ") rotate(" + formatNumber(angle) +
                           ") " + base->second);
        break;
    }
    case tpWidth:
        setAttributeOf(element, "width", value);
        break;
    case tpHeight:
        setAttributeOf(element, "height", value);
        break;
    case tpRx:
        setAttributeOf(element, "rx", value);
        break;
    case tpRy:
        setAttributeOf(element, "ry", value);
        break;
    case tpPenColor:
        colour("stroke");
        break;
    // Brush and font colour share the fill attribute, so the later write decides what is drawn,
    // while the table keeps the two values apart for reading back.
    case tpBrushColor:
    case tpTextFontColor:
        colour("fill");
        break;
    case tpPenWidth:
        setAttributeOf(element, "stroke-width", value);
        break;
    case tpTextCaption:
        // On other elements the caption stays in the table only: it reads back but changes nothing
        // in the picture.
        if (nameOf(element) == "text" || nameOf(element) == "tspan") {
            // The caption is plain text: set as a text node, never parsed for markup or entity references.
            xmlNodeSetContent(element, nullptr);
            xmlNodeAddContent(element, reinterpret_cast<const xmlChar*>(value.c_str()));
        }
        break;
    case tpTextFontName:
        setAttributeOf(element, "font-family", value);
        break;
    case tpTextFontSize:
        setAttributeOf(element, "font-size", value);
        break;
    default:
        // Kept as a value of the element only: the picture does not show it.
        break;
    }
}

std::optional<std::string> SvgDocument::property(std::uint8_t property, std::string_view id) const
{
    const auto found = m_ids.find(std::string(id));
    if (found == m_ids.end() || property > tpRy)
        return std::nullopt;
    // A value set earlier is returned exactly as it was given. Only without one is the answer
    // worked out from the element's attributes.
    if (const auto value = m_values.find({std::string(id), property}); value != m_values.end())
        return value->second;
    const xmlNode* element = found->second;
    const auto colour = [&](const char* attribute) -> std::string {
        // Gives the decimal form that setProperty() reads, so "#ff0000" comes back as
        // "4294901760". A missing attribute, "none" or an unreadable colour gives an empty text.
        const std::optional<std::uint32_t> argb = parseColor(attributeOf(element, attribute).value_or(""));
        return argb ? std::to_string(*argb) : "";
    };
    switch (property) {
    case tpVisible:
        return isVisible(element) ? "1" : "0";
    case tpWidth:
        return attributeOf(element, "width").value_or("");
    case tpHeight:
        return attributeOf(element, "height").value_or("");
    case tpRx:
        return attributeOf(element, "rx").value_or("");
    case tpRy:
        return attributeOf(element, "ry").value_or("");
    case tpPenColor:
        return colour("stroke");
    case tpBrushColor:
    case tpTextFontColor:
        return colour("fill");
    case tpPenWidth:
        return attributeOf(element, "stroke-width").value_or("");
    case tpTextCaption:
        return textContent(element);
    case tpTextFontName:
        return attributeOf(element, "font-family").value_or("");
    case tpTextFontSize:
        return attributeOf(element, "font-size").value_or("");
    default:
        // A known property with nothing to read, such as an offset that was not set, gives an
        // empty text; nullopt is kept for an unknown element or number.
        return std::string();
    }
}

void freeXmlTree(TqorSvgXmlNode* root)
{
    std::vector<TqorSvgXmlNode*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        TqorSvgXmlNode* node = pending.back();
        pending.pop_back();
        // Both links are taken before the node is freed, as they cannot be read afterwards. Each
        // node hangs on a single link, so it enters the stack once and is freed once.
        if (node->siblingNode)
            pending.push_back(node->siblingNode);
        if (node->childNode)
            pending.push_back(node->childNode);
        for (TqorSvgXmlAttr* attr = node->attr; attr;) {
            // Read before the attribute that holds it is freed.
            TqorSvgXmlAttr* next = attr->nextAttr;
            platform::win::CoTaskMemFree(attr->name);
            platform::win::CoTaskMemFree(attr->value);
            platform::win::CoTaskMemFree(attr);
            attr = next;
        }
        platform::win::CoTaskMemFree(node->nodeName);
        platform::win::CoTaskMemFree(node);
    }
}

namespace {

std::string fromTaskText(const char16_t* text)
{
    return text ? platform::text::fromUtf16(text) : std::string();
}

// An attribute value with the characters that markup gives a meaning to written as references.
std::string escaped(const std::string& text)
{
    xmlChar* encoded = xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(text.c_str()));
    std::string result = encoded ? reinterpret_cast<const char*>(encoded) : "";
    xmlFree(encoded);
    return result;
}

} // namespace

std::string xmlTreeText(const TqorSvgXmlNode* root)
{
    // An explicit stack: an element is opened when met and closed after its children (the second visit).
    std::string text;
    // The flag tells the visits apart: false opens the element, true writes its closing tag.
    std::vector<std::pair<const TqorSvgXmlNode*, bool>> pending;
    if (root)
        pending.emplace_back(root, false);
    while (!pending.empty()) {
        auto [node, closing] = pending.back();
        pending.pop_back();
        const std::string name = fromTaskText(node->nodeName);
        if (closing) {
            text += "</" + name + ">";
            continue;
        }
        text += "<" + name;
        for (const TqorSvgXmlAttr* attr = node->attr; attr; attr = attr->nextAttr)
            text += " " + fromTaskText(attr->name) + "=\"" + escaped(fromTaskText(attr->value)) + "\"";
        // Pushed before this element's closing entry and children, so the sibling comes off the
        // stack after them. Siblings of `root` are left out, which lets a subtree be written by
        // itself.
        if (node->siblingNode && node != root)
            pending.emplace_back(node->siblingNode, false);
        if (!node->childNode) {
            text += "/>";
            continue;
        }
        text += ">";
        // The closing entry lies under the first child, so it comes up once that child and its
        // siblings are written. For a with children b and c the text is <a><b/><c/></a>.
        pending.emplace_back(node, true);
        pending.emplace_back(node->childNode, false);
    }
    return text;
}

} // namespace platform::svgview
