// The module's small streaming XML reader: it walks from tag to tag through a fixed buffer and takes attribute
// values out of the current tag's text, without building a document. One tag must fit into half the buffer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace mailnotify {

struct XmlTag {
    std::string name;
    std::ptrdiff_t start = -1; // the "<" inside the buffer
    std::ptrdiff_t end = -1;   // the ">"
    bool closing = false;      // written "</name>"
    bool empty = false;        // written "<name .../>"
};

class XmlParser {
public:
    static constexpr std::size_t kBufferSize = 102400;
    // A tag whose unfinished part reaches this many bytes at a refill ends the reading of the file.
    static constexpr std::size_t kMaxTail = 51199;

    XmlParser();
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    bool open(const std::string& path);
    void close();
    bool nextChunk(std::ptrdiff_t keep);
    bool nextTag(XmlTag& tag);
    bool findTag(const std::string& name, XmlTag& tag);
    std::string attributeText(const XmlTag& tag, const char* attribute, bool convert) const;
    int attributeInt(const XmlTag& tag, const char* attribute) const;
    bool attributeBool(const XmlTag& tag, const char* attribute) const;
    static void decodeEntities(std::string& text);

private:
    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
    std::ptrdiff_t m_position = -1;
    std::ptrdiff_t m_end = 0;
};

// Logs how a list of elements ended: at the closing tag of its section, or at another tag.
void logListEnd(const char* operation, const std::string& section, const XmlTag& tag, const char* unexpected);

} // namespace mailnotify
