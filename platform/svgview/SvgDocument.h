// One SVG document of the view: read from a file or a text without DTD, entities or network and within size and
// depth limits; its elements by id; the node tree and the pattern tree it hands over in task memory; element
// properties written into the document (so that the picture shows them) and read back.
#pragma once

#include "platform/svgview/SvgViewTypes.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace platform::svgview {

enum TqorTypeSvgNodeValue : std::uint8_t {
#define SVG_NODE_KIND(member, number, name, element) member = number,
#include "platform/svgview/SvgNodeKinds.def"
};
inline constexpr std::uint8_t kNoNodeKind = 255;

enum SvgProperty : std::uint8_t {
#define SVG_PROPERTY(member, number, name, kind) member = number,
#include "platform/svgview/SvgProperties.def"
};

// The node kind of an SVG element by its local name; kNoNodeKind for an element of another name.
std::uint8_t nodeKindOfElement(std::string_view localName);

// Files larger than this are refused before they are read; deeper nesting than the XML reader's limit (256
// levels) is refused by the reader.
inline constexpr std::size_t kMaxSvgBytes = 64u * 1024u * 1024u;

class SvgDocument {
public:
    // The document of a file or of a UTF-8 text; nullptr with the reason in `error` (naming `what`) when it cannot
    // be read, is not well-formed, declares entities or has no svg root element.
    static std::unique_ptr<SvgDocument> loadFile(const std::filesystem::path& path, std::string& error);
    static std::unique_ptr<SvgDocument> parse(std::string_view utf8, const std::string& what, std::string& error);

    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // UTF-8 text of the document as it stands (with the properties written into it).
    std::string serialize() const;

    // The node tree in task memory (built without recursion, however wide or deep), or nullptr when the document
    // has no node.
    TqorSvgNode* nodeTree() const;
    // Every element as a pattern tree in task memory, from the root element.
    TqorSvgXmlNode* xmlTree() const;

    bool hasElement(std::string_view id) const { return m_ids.count(std::string(id)) != 0; }
    // Ids of the element's ancestors that have one, from the root down to its parent.
    std::vector<std::string> parentIds(std::string_view id) const;
    // Every element id, in document order.
    const std::vector<std::string>& ids() const { return m_order; }

    // Writes an element property (SvgProperties.def) into the document; with `subElements` into every element
    // below it too. False for an unknown element or property.
    bool setProperty(std::uint8_t property, std::string_view id, const std::string& value, bool subElements);
    // The property's value as text; nullopt for an unknown element or property.
    std::optional<std::string> property(std::uint8_t property, std::string_view id) const;

private:
    explicit SvgDocument(xmlDoc* doc);
    void index();
    void applyProperty(xmlNode* element, std::uint8_t property, const std::string& value);

    xmlDoc* m_doc = nullptr;
    std::unordered_map<std::string, xmlNode*> m_ids; // the first element of each id
    std::vector<std::string> m_order;
    std::map<std::pair<std::string, std::uint8_t>, std::string> m_values; // values set, by element and property
    std::unordered_map<xmlNode*, std::string> m_baseTransforms;           // transforms before any offset was set
};

// Frees a tree of xmlTree() (every node, attribute and text), without recursion. (A node tree is freed by its
// receiver.)
void freeXmlTree(TqorSvgXmlNode* root);
// The SVG text of a pattern tree (elements, attributes; no text content).
std::string xmlTreeText(const TqorSvgXmlNode* root);

// A colour text of SVG ("#rrggbb", "#rgb", a colour name) as unsigned ARGB; nullopt for "none" or an unknown text.
std::optional<std::uint32_t> parseColor(std::string_view text);

} // namespace platform::svgview
