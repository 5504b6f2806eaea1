/*
 * Wraps a libxml2 tree in an object that owns it, and gives the rest of the program small helpers
 * to read and edit its nodes. A document comes from parse, is edited in place through the node
 * pointers that root and the child searches return, and goes back to text through serialize. The
 * helpers turn libxml2 strings into standard ones and free them at once. Node pointers belong to
 * the tree, so they die with the XmlDocument that holds it; moving the object keeps them valid.
 */
#include "platform/excel/XmlDocument.h"

#include "platform/excel/XmlScanner.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace platform::excel {

namespace {

// What the parser found wrong, as the user reads it.
std::string parseErrorText(int code)
{
    // Codes with no wording of their own still reach the user as a number, through the default.
    switch (code) {
    case XML_ERR_DOCUMENT_EMPTY:
        return "текст пуст";
    case XML_ERR_DOCUMENT_END:
        return "лишний текст после корневого элемента";
    case XML_ERR_TAG_NAME_MISMATCH:
        return "закрывающий тег не совпадает с открывающим";
    case XML_ERR_TAG_NOT_FINISHED:
        return "элемент не закрыт";
    case XML_ERR_GT_REQUIRED:
        return "ожидается знак '>'";
    case XML_ERR_LT_IN_ATTRIBUTE:
        return "знак '<' в значении атрибута";
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
        return "атрибут без значения в кавычках";
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return "атрибут повторяется";
    case XML_ERR_NAME_REQUIRED:
        return "ожидается имя";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF:
        return "недопустимый символ";
    case XML_ERR_UNDECLARED_ENTITY:
        return "неизвестная сущность";
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
        return "текст не в своей кодировке или кодировка не поддерживается";
    case XML_ERR_RESERVED_XML_NAME:
        return "объявление XML не в начале текста";
    default:
        return "ошибка разбора XML (код " + std::to_string(code) + ")";
    }
}

} // namespace

XmlDocument XmlDocument::parse(std::string_view bytes, const std::string& what)
{
    // NOERROR and NOWARNING only stop printing; the last error stays readable below. NOCDATA turns
    // CDATA sections into plain text nodes, so text reads the same either way.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    // The last error is kept by the library between calls; without the reset a failure could be
    // reported with the place of an earlier one.
    xmlResetLastError();
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    if (!doc) {
        std::string where;
        if (const xmlError* error = xmlGetLastError(); error && error->line > 0)
            where = " (строка " + std::to_string(error->line) + ", столбец " + std::to_string(error->int2) + ": " +
                    parseErrorText(error->code) + ")";
        throw XmlError("не является правильным XML" + where, what);
    }
    // From here until `result` takes the tree, nothing owns it, so each refusal frees it before
    // throwing.
    if (doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        throw XmlError("содержит объявление типа документа (DTD), такие части не принимаются", what);
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        throw XmlError("пуста", what);
    }
    XmlDocument result;
    result.m_doc = doc;
    return result;
}

XmlDocument::XmlDocument(XmlDocument&& other) noexcept : m_doc(other.m_doc)
{
    other.m_doc = nullptr;
}

// Frees the tree held so far and leaves the other object empty, so each tree is freed once. The
// self check matters: without it the object would free its own tree and then lose it.
XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept
{
    if (this != &other) {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = other.m_doc;
        other.m_doc = nullptr;
    }
    return *this;
}

XmlDocument::~XmlDocument()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

xmlNode* XmlDocument::root() const
{
    return m_doc ? xmlDocGetRootElement(m_doc) : nullptr;
}

// The buffer is allocated by libxml2 and must go back through xmlFree, after its bytes were
// copied. Needs a document: an empty object has nothing to write.
std::string XmlDocument::serialize() const
{
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(m_doc, &out, &size, "UTF-8");
    std::string text(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
    xmlFree(out);
    return text;
}

// The view points at the name stored in the node, so it lasts only as long as the node keeps that
// name. The prefix is not part of it.
std::string_view localNameOf(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

std::vector<xmlNode*> childElements(xmlNode* parent, std::string_view localName)
{
    std::vector<xmlNode*> out;
    if (!parent)
        return out;
    for (xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && localNameOf(n) == localName)
            out.push_back(n);
    return out;
}

xmlNode* firstChild(xmlNode* parent, std::string_view localName)
{
    if (!parent)
        return nullptr;
    for (xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && localNameOf(n) == localName)
            return n;
    return nullptr;
}

// An absent attribute gives nullopt and an empty one an empty string, so callers can tell them
// apart.
std::optional<std::string> attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::optional<std::string> attribute(const xmlNode* node, const char* localName, const char* namespaceHref)
{
    xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(localName),
                                  reinterpret_cast<const xmlChar*>(namespaceHref));
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Replaces the value if the attribute exists and adds it otherwise. The value is given as plain
// text; escaping happens when the document is written.
void setAttribute(xmlNode* node, const char* name, const std::string& value)
{
    xmlSetProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

void removeAttribute(xmlNode* node, const char* name)
{
    if (xmlAttr* a = xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)))
        xmlRemoveProp(a);
}

// Joins the text of all descendants, not just direct children, so a string split into several runs
// comes out whole.
std::string textOf(const xmlNode* node)
{
    xmlChar* value = xmlNodeGetContent(node);
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// xmlNodeSetContent reads its argument as XML content with entity references, so plain text is
// escaped first: "A&B" goes in as "A&amp;B" and is held as "A&B". Existing children are replaced.
void setText(xmlNode* node, const std::string& text)
{
    xmlChar* escaped = xmlEncodeSpecialChars(node->doc, reinterpret_cast<const xmlChar*>(text.c_str()));
    xmlNodeSetContent(node, escaped);
    xmlFree(escaped);
}

// The tree owns the new node once it is linked. `before` must be a child of `parent`, since the
// node is placed beside it without looking at `parent` again.
xmlNode* addElement(xmlNode* parent, const char* localName, xmlNode* before)
{
    xmlNode* node = xmlNewDocNode(parent->doc, parent->ns, reinterpret_cast<const xmlChar*>(localName), nullptr);
    if (before)
        xmlAddPrevSibling(before, node);
    else
        xmlAddChild(parent, node);
    return node;
}

} // namespace platform::excel
