// The binding mechanics every typed XML binding shares.
//
// A binding object names one element of a document and converts its attribute texts; it keeps no data of its
// own, so any number of binding objects for one element see the same values. Each element of a schema has a
// class TXML<name> (the interface name IXML<name> is the same class) held by std::shared_ptr; the pointer keeps
// the whole document alive.
//
// A binding class is written as:
//     class TXMLfoo_bar : public TXMLNode {                    // or TXMLCollectionOf<Item> for a list
//     public:
//         static constexpr const char* Tag = "bar";            // the element's name
//         using TXMLNode::TXMLNode;
//         std::uint16_t get_ID() { return readUInt16("ID"); }  // one getter per attribute, in the schema's shape
//         void set_ID(std::uint16_t v) { writeNumber("ID", v); }
//         std::shared_ptr<IXMLfoo_bar_baz> get_baz() { return child<TXMLfoo_bar_baz>(); }
//     };
//     using IXMLfoo_bar = TXMLfoo_bar;
//
// Reading an attribute never changes the element: an absent attribute reads as an empty text and stays absent, so
// that a document holds only the attributes that were set. A child getter appends a missing child element. The four
// getter shapes: text (absent or empty gives ""),
// number or boolean with a default (absent or empty gives the default), number without a default (absent or
// empty raises EConvertError); a present text that does not convert raises EConvertError in every number shape.
#pragma once

#include "xml/XMLDocument.h"
#include "xml/XMLErrors.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlAttr;

class TXMLNode {
public:
    TXMLNode(std::shared_ptr<TXMLDocument> document, _xmlNode* node);
    virtual ~TXMLNode() = default;

    std::string nodeName() const;
    const std::shared_ptr<TXMLDocument>& ownerDocument() const { return m_document; }
    _xmlNode* domNode() const { return m_node; }
    bool hasChildNodes() const;
    // True when the element has a child element of that name; unlike a child getter, it creates nothing.
    bool hasChildElement(const char* name) const;

    // Attribute access by name. attribute() reads an absent attribute as an empty text, without adding it;
    // hasAttribute() tells absent from empty. setAttribute() replaces a value in place or appends the attribute.
    bool hasAttribute(std::string_view name) const;
    std::string attribute(const char* name) const;
    void setAttribute(const char* name, std::string_view value);

    // The element's own text, and the text of its first child element of a name (created when absent).
    std::string text() const;
    void setText(std::string_view value);
    std::string childText(const char* name);
    void setChildText(const char* name, std::string_view value);

    // The first child element of that name, appended empty when there is none, bound as the plain node class.
    std::shared_ptr<TXMLNode> childNode(const char* name);

protected:
    // Getter shapes (see the file comment). The unsigned and 16-bit reads go through a 32-bit conversion and
    // keep the low bits of the declared width: 70000 read as 16 bits is 4464.
    std::string readText(const char* name);
    bool readBoolean(const char* name, bool defaultValue = false);
    std::uint8_t readUInt8(const char* name) { return static_cast<std::uint8_t>(readUInt32(name)); }
    std::uint16_t readUInt16(const char* name) { return static_cast<std::uint16_t>(readUInt32(name)); }
    std::uint32_t readUInt32(const char* name);
    std::int16_t readInt16(const char* name) { return static_cast<std::int16_t>(readInt32(name)); }
    std::int32_t readInt32(const char* name, std::int32_t defaultValue = 0);
    std::int32_t readInt32NoDefault(const char* name);
    std::uint32_t readUInt32NoDefault(const char* name);
    // An 8-bit conversion without a default that fails above 255.
    std::uint8_t readUInt8Checked(const char* name);

    // Setters: the text as it is, numbers in decimal, booleans "true"/"false".
    void writeText(const char* name, std::string_view value) { setAttribute(name, value); }
    void writeNumber(const char* name, std::int64_t value);
    void writeBoolean(const char* name, bool value);

    template <class T> std::shared_ptr<T> bind(_xmlNode* node) const { return std::make_shared<T>(m_document, node); }
    // The single child element T::Tag, appended empty when absent.
    template <class T> std::shared_ptr<T> child() { return bind<T>(findOrAppendChild(T::Tag)); }

    _xmlNode* findOrAppendChild(const char* name);
    // Appends (index -1 or the number of children) or inserts before child number index, counting every child
    // node; marks the element's children as changed.
    _xmlNode* newChildElement(const char* name, int index = -1);

private:
    // The value of an attribute as the getters see it: absent when neither present nor created.
    _xmlAttr* findAttribute(const char* name) const;
    std::string attributeValue(_xmlAttr* attribute) const;
    // Text of the attribute for a number read; nullopt when it is absent or empty.
    std::optional<std::string> numberText(const char* name) const;
    std::int64_t convertInteger(const char* name, const std::string& text, std::int64_t min, std::int64_t max,
                                const char* kind) const;
    [[noreturn]] void throwMissing(const char* name) const;

    std::shared_ptr<TXMLDocument> m_document;
    _xmlNode* m_node;
};
using IXMLNode = TXMLNode;

// An element whose children of one name (the item tag) are its items, in document order; other children are
// not items. Also a view over an element's own repeated children when the element has other children too.
class TXMLNodeCollection : public TXMLNode {
public:
    TXMLNodeCollection(std::shared_ptr<TXMLDocument> document, _xmlNode* node, const char* itemTag);

    const char* itemTag() const { return m_itemTag; }
    int count();
    // Removes item index from the document; bindings still held on it stay valid (detached).
    void remove(int index);
    // Removes item index from the document and frees it at once: only for an item no binding is held on any more.
    void discard(int index);

protected:
    _xmlNode* itemNode(int index);
    _xmlNode* addItemNode();
    // Creates the item at position index among all child nodes of the element; -1 appends.
    _xmlNode* insertItemNode(int index);

private:
    const std::vector<_xmlNode*>& items();

    const char* m_itemTag;
    std::vector<_xmlNode*> m_items;
    std::uintptr_t m_itemsStamp = 0;
    bool m_itemsKnown = false;
};
using IXMLNodeCollection = TXMLNodeCollection;

// A collection whose items are bound as Item (named Item::Tag).
template <class Item> class TXMLCollectionOf : public TXMLNodeCollection {
public:
    TXMLCollectionOf(std::shared_ptr<TXMLDocument> document, _xmlNode* node)
        : TXMLNodeCollection(std::move(document), node, Item::Tag)
    {
    }

    // Raises EListError for an index outside 0 .. count() - 1.
    std::shared_ptr<Item> item(int index) { return this->template bind<Item>(itemNode(index)); }
    // Appends a new, empty item as the last child.
    std::shared_ptr<Item> add() { return this->template bind<Item>(addItemNode()); }
    // A new, empty item at position index among all child nodes; -1 appends.
    std::shared_ptr<Item> insert(int index) { return this->template bind<Item>(insertItemNode(index)); }
};

// Loader: parses the file and binds its document element as Root; an empty pointer when the document element
// has another name. Raises EXMLParseError for a file that cannot be read or parsed.
template <class Root> std::shared_ptr<Root> loadXMLBinding(const std::filesystem::path& path)
{
    return TXMLDocument::loadFromFile(path)->bindRoot<Root>();
}

// Creator: a new document of XML version "1.0", no encoding, with the root element Root::Tag.
template <class Root> std::shared_ptr<Root> newXMLBinding()
{
    return TXMLDocument::create("1.0")->bindRoot<Root>();
}
