// One XML document in memory (a libxml2 DOM): created empty or loaded from a file, bound to its root binding
// class, and saved to a file, a stream or a string. Every binding object holds its document, so a document lives
// as long as any reference into it.
//
// Loading honours the declared encoding (Windows-1251 description files exist) and never loads a DTD, never
// reaches the network and never expands external entities. Saving a document that names no encoding writes
// UTF-8 with the declaration <?xml version="1.0"?> and non-ASCII text as characters; a document given an
// encoding (the panel list: "windows-1251") is written in it, with that encoding in the declaration.
#pragma once

#include "platform/win/Folders.h"
#include "xml/XMLErrors.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
struct _xmlOutputBuffer;

class TXMLDocument : public std::enable_shared_from_this<TXMLDocument> {
public:
    // Files larger than this are refused before anything is read into memory.
    static constexpr std::uintmax_t kMaxFileSize = 512u * 1024u * 1024u;

    // A new, empty document of the given XML version, no encoding, no indentation.
    static std::shared_ptr<TXMLDocument> create(std::string_view version = "1.0");
    // Parses a file; a file that cannot be read or is not well-formed raises EXMLParseError. Backslashes in the
    // path separate folders, as forward slashes do.
    static std::shared_ptr<TXMLDocument> loadFromFile(const std::filesystem::path& path);
    // Parses a document held in memory; sourceName only labels it in errors.
    static std::shared_ptr<TXMLDocument> loadFromString(std::string_view xml, std::string_view sourceName = {});

    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    // The binding of the document element as the root class Root (named Root::Tag). A document without an
    // element gets one; a document element of another name gives an empty pointer, not an error.
    template <class Root> std::shared_ptr<Root> bindRoot()
    {
        _xmlNode* node = documentElementNamed(Root::Tag);
        return node ? std::make_shared<Root>(shared_from_this(), node) : nullptr;
    }

    // Indentation of nested elements (two blanks a level) when saved; off by default.
    bool autoIndent() const { return m_autoIndent; }
    void setAutoIndent(bool on) { m_autoIndent = on; }

    // The encoding named in the declaration and used for the bytes; empty means UTF-8 with no encoding named.
    std::string encoding() const;
    void setEncoding(std::string_view encoding);
    std::string version() const;

    // Elements of this name are written with a separate closing tag even when they have no children (a reader
    // of ours passes over the empty-element form).
    void writeWithClosingTag(std::string elementName);

    // The whole document, declaration included, as it would be written to a file.
    std::string saveToString();
    // Replaces the file atomically (a temporary file beside it, then a rename); raises EXMLSaveError. A document
    // that holds a secret (out.xml with an FTP password) is saved with FileAccess::Private.
    void saveToFile(const std::filesystem::path& path,
                    platform::win::FileAccess access = platform::win::FileAccess::Shared);
    // One node of this document (an element with everything in it, a text), as saveToString writes it where it is:
    // `depth` elements below the document element and, when `indented`, on lines of its own, each indented for its
    // depth. The node's first line is written without its indentation and without the line break after its last:
    // those belong to the element around it.
    std::string saveElementToString(_xmlNode* node, int depth = 0, bool indented = false);

    _xmlDoc* domDocument() const { return m_doc; }
    _xmlNode* documentElement() const;

    // An element taken out of the tree stays allocated until the document goes, so that bindings still held
    // on it stay valid.
    void keepDetached(_xmlNode* node);

private:
    explicit TXMLDocument(_xmlDoc* doc);
    _xmlNode* documentElementNamed(const char* tag);

    _xmlDoc* m_doc;
    bool m_autoIndent = false;
    std::vector<std::string> m_closingTagElements;
    std::vector<_xmlNode*> m_detached;

    // The output that saveElementToString writes through, kept from one call to the next for the encoding it was
    // made for: making one costs more than writing a small element. Its bytes go to *m_elementText.
    void closeElementOutput();
    _xmlOutputBuffer* m_elementOutput = nullptr;
    std::string m_elementOutputEncoding;
    std::string* m_elementText = nullptr;
};
