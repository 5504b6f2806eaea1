/*
 * Gives binding objects their access to one DOM element: attributes, text, child elements and
 * typed numbers, plus collections of the children that share a tag. Typed reads fetch the
 * attribute as text, settle the absent or empty case and then convert with a range check; writes
 * turn the value into text and set the attribute. A collection keeps an index of its items and
 * trusts it only while the element's change count is the one it was built at. Code that alters a
 * list of children must therefore raise that count, as the methods here do.
 */
#include "xml/XMLNode.h"

#include "xml/XMLValue.h"

#include <libxml/tree.h>

#include <cstring>
#include <limits>

namespace {

// The type test matters because libxml2 names text nodes "text" too, so a name alone could match
// something that is not an element.
bool isElementNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Every element keeps a count of the changes to its list of children in its application slot, so that a
// collection knows when the items it has indexed are still those of the element.
std::uintptr_t childrenStamp(const xmlNode* node)
{
    // The pointer slot serves as a plain number and is never dereferenced. libxml2 clears it in a
    // new node, so counting starts at 0.
    return reinterpret_cast<std::uintptr_t>(node->_private);
}
// The count belongs to the element, not to a tag: a change made through one collection also makes
// other collections on the same element rebuild their index.
void markChildrenChanged(xmlNode* node)
{
    node->_private = reinterpret_cast<void*>(childrenStamp(node) + 1);
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

// ---- TXMLNode ---------------------------------------------------------------------------------------------------

TXMLNode::TXMLNode(std::shared_ptr<TXMLDocument> document, xmlNode* node)
    : m_document(std::move(document)), m_node(node)
{
}

std::string TXMLNode::nodeName() const
{
    return reinterpret_cast<const char*>(m_node->name);
}

bool TXMLNode::hasChildNodes() const
{
    return m_node->children != nullptr;
}

bool TXMLNode::hasChildElement(const char* name) const
{
    // Looks at direct children only and, unlike childNode(), creates nothing.
    for (xmlNode* child = m_node->children; child; child = child->next) {
        if (isElementNamed(child, name))
            return true;
    }
    return false;
}

// Attributes in a namespace are passed over: xml:lang is not found as "lang".
xmlAttr* TXMLNode::findAttribute(const char* name) const
{
    for (xmlAttr* attribute = m_node->properties; attribute; attribute = attribute->next) {
        if (attribute->ns == nullptr && std::strcmp(reinterpret_cast<const char*>(attribute->name), name) == 0)
            return attribute;
    }
    return nullptr;
}

std::string TXMLNode::attributeValue(xmlAttr* attribute) const
{
    const xmlNode* first = attribute->children;
    if (!first)
        return {};
    // The usual value is a single text node and is copied directly. A value holding entity
    // references has several nodes, because the loader leaves entities unsubstituted;
    // xmlNodeListGetString joins them with the entities replaced, and its result has to be freed
    // here.
    if (first->type == XML_TEXT_NODE && !first->next)
        return first->content ? reinterpret_cast<const char*>(first->content) : "";
    xmlChar* value = xmlNodeListGetString(m_node->doc, attribute->children, 1);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// An attribute that is present but empty counts as present here, while the typed reads treat it as
// absent.
bool TXMLNode::hasAttribute(std::string_view name) const
{
    return findAttribute(std::string(name).c_str()) != nullptr;
}

std::string TXMLNode::attribute(const char* name) const
{
    if (xmlAttr* found = findAttribute(name))
        return attributeValue(found);
    return {};
}

void TXMLNode::setAttribute(const char* name, std::string_view value)
{
    const std::string text = xmlvalue::safeText(value);
    // Replaces the attribute without a namespace, the same one findAttribute() looks for, or adds
    // it. The value is given raw; markup characters are escaped when the document is saved.
    xmlSetNsProp(m_node, nullptr, BAD_CAST name, BAD_CAST text.c_str());
}

std::string TXMLNode::text() const
{
    // Collects the text of all descendants: <a>x<b>y</b></a> gives "xy". The buffer belongs to the
    // caller.
    xmlChar* content = xmlNodeGetContent(m_node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// Replaces the whole content, child elements included. The old children go to the document rather
// than being freed, because bindings may still point at them. An empty value still adds a text
// node, so hasChildNodes() is true afterwards.
void TXMLNode::setText(std::string_view value)
{
    while (xmlNode* child = m_node->children) {
        xmlUnlinkNode(child);
        m_document->keepDetached(child);
    }
    const std::string text = xmlvalue::safeText(value);
    xmlAddChild(m_node, xmlNewDocText(m_node->doc, BAD_CAST text.c_str()));
    markChildrenChanged(m_node);
}

std::string TXMLNode::childText(const char* name)
{
    return childNode(name)->text();
}

void TXMLNode::setChildText(const char* name, std::string_view value)
{
    childNode(name)->setText(value);
}

// Reading through this method, or through childText(), adds the child when it is absent, so a mere
// read can change the document and make collection indexes stale.
std::shared_ptr<TXMLNode> TXMLNode::childNode(const char* name)
{
    return bind<TXMLNode>(findOrAppendChild(name));
}

xmlNode* TXMLNode::findOrAppendChild(const char* name)
{
    for (xmlNode* child = m_node->children; child; child = child->next) {
        if (isElementNamed(child, name))
            return child;
    }
    return newChildElement(name);
}

// A negative index appends. Otherwise the index counts child nodes of every kind, and the new
// element goes before the node at that place. With three children, 1 inserts before the second, 3
// appends, and 5 stops at position 3 and raises EListError before anything is created.
xmlNode* TXMLNode::newChildElement(const char* name, int index)
{
    xmlNode* before = nullptr;
    if (index >= 0) {
        int position = 0;
        for (before = m_node->children; before && position < index; before = before->next)
            ++position;
        if (position < index)
            throw EListError(index);
    }
    xmlNode* element = xmlNewDocNode(m_node->doc, nullptr, BAD_CAST name, nullptr);
    if (before)
        xmlAddPrevSibling(before, element);
    else
        xmlAddChild(m_node, element);
    markChildrenChanged(m_node);
    return element;
}

// ---- typed attribute reads ----------------------------------------------------------------------------------------

std::optional<std::string> TXMLNode::numberText(const char* name) const
{
    // Absent and empty are the same to the typed reads. A text of blanks is not empty and goes on
    // to the conversion.
    std::string text = attribute(name);
    if (text.empty())
        return std::nullopt;
    return text;
}

// Never returns: the callers use the optional's value right after it without another check.
void TXMLNode::throwMissing(const char* name) const
{
    throw EConvertError("Не задано значение атрибута " + quoted(name) + " элемента <" + nodeName() + ">");
}

// Works in 64 bits so that one routine covers signed and unsigned 32-bit limits, and the narrowing
// casts in the callers lose nothing. For the 8-bit read, "255" passes and "256" raises the range
// error, which names both limits.
std::int64_t TXMLNode::convertInteger(const char* name, const std::string& text, std::int64_t min, std::int64_t max,
                                      const char* kind) const
{
    const auto value = xmlvalue::toInteger(text);
    if (!value)
        throw EConvertError("Значение " + quoted(text) + " атрибута " + quoted(name) + " элемента <" + nodeName() +
                            "> не является " + kind);
    if (*value < min || *value > max)
        throw EConvertError("Значение " + quoted(text) + " атрибута " + quoted(name) + " элемента <" + nodeName() +
                            "> вне допустимых пределов (" + std::to_string(min) + ".." + std::to_string(max) + ")");
    return *value;
}

std::string TXMLNode::readText(const char* name)
{
    return attribute(name);
}

// The default stands in only for an absent or empty attribute; text that is not a boolean raises
// EConvertError.
bool TXMLNode::readBoolean(const char* name, bool defaultValue)
{
    const auto text = numberText(name);
    if (!text)
        return defaultValue;
    const auto value = xmlvalue::toBoolean(*text);
    if (!value)
        throw EConvertError("Значение " + quoted(*text) + " атрибута " + quoted(name) + " элемента <" + nodeName() +
                            "> не является логическим значением");
    return *value;
}

// Absent or empty reads as 0, but 4294967296, one above the maximum, raises an error instead of
// wrapping round to 0.
std::uint32_t TXMLNode::readUInt32(const char* name)
{
    const auto text = numberText(name);
    if (!text)
        return 0;
    return static_cast<std::uint32_t>(
        convertInteger(name, *text, 0, std::numeric_limits<std::uint32_t>::max(), "целым числом без знака"));
}

std::int32_t TXMLNode::readInt32(const char* name, std::int32_t defaultValue)
{
    const auto text = numberText(name);
    if (!text)
        return defaultValue;
    return static_cast<std::int32_t>(convertInteger(name, *text, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max(), "целым числом"));
}

std::int32_t TXMLNode::readInt32NoDefault(const char* name)
{
    const auto text = numberText(name);
    if (!text)
        throwMissing(name);
    return static_cast<std::int32_t>(convertInteger(name, *text, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max(), "целым числом"));
}

std::uint32_t TXMLNode::readUInt32NoDefault(const char* name)
{
    const auto text = numberText(name);
    if (!text)
        throwMissing(name);
    return static_cast<std::uint32_t>(
        convertInteger(name, *text, 0, std::numeric_limits<std::uint32_t>::max(), "целым числом без знака"));
}

std::uint8_t TXMLNode::readUInt8Checked(const char* name)
{
    const auto text = numberText(name);
    if (!text)
        throwMissing(name);
    return static_cast<std::uint8_t>(convertInteger(name, *text, 0, 255, "целым числом без знака"));
}

// The 64-bit parameter takes signed and unsigned 32-bit values unchanged, 4294967295 included.
void TXMLNode::writeNumber(const char* name, std::int64_t value)
{
    setAttribute(name, xmlvalue::fromInteger(value));
}

void TXMLNode::writeBoolean(const char* name, bool value)
{
    setAttribute(name, xmlvalue::fromBoolean(value));
}

// ---- TXMLNodeCollection -----------------------------------------------------------------------------------------

TXMLNodeCollection::TXMLNodeCollection(std::shared_ptr<TXMLDocument> document, xmlNode* node, const char* itemTag)
    : TXMLNode(std::move(document), node), m_itemTag(itemTag)
{
}

// Holds the matching children in document order, so a loop over indexes does not walk the child
// list again for each item. The reference is good only until the children change and the index is
// updated.
const std::vector<xmlNode*>& TXMLNodeCollection::items()
{
    const std::uintptr_t stamp = childrenStamp(domNode());
    // The flag is needed beside the count: an element never changed has count 0, which could not
    // be told from an index never built.
    if (m_itemsKnown && m_itemsStamp == stamp)
        return m_items;
    m_items.clear();
    for (xmlNode* child = domNode()->children; child; child = child->next) {
        if (isElementNamed(child, m_itemTag))
            m_items.push_back(child);
    }
    m_itemsStamp = stamp;
    m_itemsKnown = true;
    return m_items;
}

int TXMLNodeCollection::count()
{
    return static_cast<int>(items().size());
}

xmlNode* TXMLNodeCollection::itemNode(int index)
{
    const auto& list = items();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw EListError(index);
    return list[static_cast<std::size_t>(index)];
}

// The index must be tested before the element is added, since adding raises the count. If it was
// built at count 4, the addition makes the count 5, and the item is appended and 5 recorded. A
// stale index is left alone for items() to rebuild.
xmlNode* TXMLNodeCollection::addItemNode()
{
    // Writers only append: keep the index instead of rebuilding it on the next read.
    const bool indexed = m_itemsKnown && m_itemsStamp == childrenStamp(domNode());
    xmlNode* item = newChildElement(m_itemTag);
    if (indexed) {
        m_items.push_back(item);
        m_itemsStamp = childrenStamp(domNode());
    }
    return item;
}

// The index is not patched here; the raised count makes the next read rebuild it.
xmlNode* TXMLNodeCollection::insertItemNode(int index)
{
    return newChildElement(m_itemTag, index);
}

// The element leaves the tree but stays allocated with the document, so bindings held on it remain
// usable.
void TXMLNodeCollection::remove(int index)
{
    xmlNode* item = itemNode(index);
    xmlUnlinkNode(item);
    ownerDocument()->keepDetached(item);
    markChildrenChanged(domNode());
}

// Frees the element at once, unlike remove(), so no binding to it or to anything inside it may be
// used afterwards. Unlinking comes first, or its parent and siblings would keep pointers to freed
// memory.
void TXMLNodeCollection::discard(int index)
{
    xmlNode* item = itemNode(index);
    xmlUnlinkNode(item);
    xmlFreeNode(item);
    markChildrenChanged(domNode());
}
