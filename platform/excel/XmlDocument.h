// The small parts of a workbook (workbook, styles, relationships, content types) as libxml2 documents: parsed
// without network, DTD or entity expansion, edited in place and written back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace platform::excel {

class XmlDocument {
public:
    // Throws XmlError naming `what` when the text is not well-formed or carries a document type declaration.
    static XmlDocument parse(std::string_view bytes, const std::string& what);

    XmlDocument() = default;
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    explicit operator bool() const { return m_doc != nullptr; }
    xmlNode* root() const;
    // UTF-8 with the XML declaration (standalone="yes" kept when the source had it).
    std::string serialize() const;

private:
    xmlDoc* m_doc = nullptr;
};

// Element children of `parent` with this local name (any namespace), in document order.
std::vector<xmlNode*> childElements(xmlNode* parent, std::string_view localName);
xmlNode* firstChild(xmlNode* parent, std::string_view localName);
std::string_view localNameOf(const xmlNode* node);
// An attribute without namespace.
std::optional<std::string> attribute(const xmlNode* node, const char* name);
// An attribute in a namespace, by local name (r:id of the relationships namespace).
std::optional<std::string> attribute(const xmlNode* node, const char* localName, const char* namespaceHref);
void setAttribute(xmlNode* node, const char* name, const std::string& value);
void removeAttribute(xmlNode* node, const char* name);
// The text content of an element.
std::string textOf(const xmlNode* node);
void setText(xmlNode* node, const std::string& text);
// A new element in the namespace of `parent`, appended as its last child (or before `before` when given).
xmlNode* addElement(xmlNode* parent, const char* localName, xmlNode* before = nullptr);

inline constexpr char kRelationshipsNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

} // namespace platform::excel
