// A streaming XML tokenizer for the large parts of a workbook (worksheets, shared strings). It reads its input in
// chunks, hands out tokens as views into its buffer (valid until the next call) and keeps the raw bytes of every
// token, so that a part can be copied through unchanged except where it is edited. Memory stays at one chunk plus
// the longest single token. It checks what reading needs (balanced tags, one root, known entities) and refuses
// document type declarations outright: no DTD, no entity expansion.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::excel {

// A part that cannot be read: what is wrong (in Russian, as the user reads it) and, when known where it was
// raised, the part's name.
class XmlError : public std::runtime_error {
public:
    explicit XmlError(const std::string& what, std::string part = {})
        : std::runtime_error(what), m_part(std::move(part))
    {
    }
    const std::string& part() const { return m_part; }

private:
    std::string m_part;
};

// A part that may well be sound but goes beyond what the program accepts (a token, a count of cells): the file is
// refused, not called damaged.
class XmlLimitError : public XmlError {
public:
    using XmlError::XmlError;
};

// Where the scanner's bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 at the end. Throws on a read error.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// Reads until `size` bytes are in `buffer` or the source ends; returns how many were read.
std::size_t readFully(ByteSource& source, char* buffer, std::size_t size);

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t read(char* buffer, std::size_t size) override;

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

struct XmlAttribute {
    std::string_view name;  // qualified name as written
    std::string_view value; // raw value between the quotes, entities not yet replaced
};

class XmlScanner {
public:
    enum class Token {
        StartTag, // <a ...>
        EmptyTag, // <a .../>
        EndTag,   // </a>
        Text,     // character data between tags (raw: entities not replaced)
        CData,    // <![CDATA[...]]>: text() is the content, taken literally
        Other,    // XML declaration, processing instruction or comment: only raw() is meaningful
        End
    };

    static constexpr std::size_t kDefaultChunk = 256 * 1024;
    // A single token (a tag with its attributes, one run of text) longer than this is refused.
    static constexpr std::size_t kMaxToken = 64 * 1024 * 1024;

    explicit XmlScanner(ByteSource& source, std::size_t chunkSize = kDefaultChunk);

    Token next();

    // Of the current StartTag, EmptyTag or EndTag.
    std::string_view name() const { return m_name; }
    std::string_view localName() const;
    // Of the current StartTag or EmptyTag.
    const std::vector<XmlAttribute>& attributes() const { return m_attributes; }
    // The raw value of the attribute with exactly this qualified name, or nullptr.
    const std::string_view* attribute(std::string_view name) const;
    // Of the current Text or CData token.
    std::string_view text() const { return m_text; }
    // The token's bytes exactly as they stand in the input.
    std::string_view raw() const { return m_raw; }
    // Depth of open elements after the current token (a StartTag counts itself, an EndTag no longer does).
    std::size_t depth() const { return m_openCount; }
    // For a reader that recognises some elements itself, faster than token by token: the bytes not yet read (at
    // least `want` of them when the input has that many), and consuming a prefix of them, which must hold whole
    // elements and text only.
    std::string_view lookahead(std::size_t want);
    void skip(std::size_t bytes) { m_pos += bytes; }

    // Offset of the current token in the whole input.
    std::uint64_t offset() const { return m_consumed + m_tokenStart; }

private:
    enum class Scan { Done, NeedMore };

    bool refill();
    Scan scanMarkup(std::size_t start);
    Scan scanTag(std::size_t start);
    Scan scanEndTag(std::size_t start);
    bool scanName(std::size_t& i);
    Scan scanUntil(std::size_t start, std::size_t from, std::string_view terminator, Token token);
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failLimit(const std::string& what) const;
    std::string where() const;
    void openElement();
    void closeElement();

    ByteSource& m_source;
    std::size_t m_chunk;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_pos = 0; // next unread byte
    std::size_t m_end = 0; // end of valid bytes
    bool m_eof = false;
    std::uint64_t m_consumed = 0;         // bytes dropped from the front of the buffer so far
    std::uint64_t m_linesDropped = 0;     // line ends among them
    std::uint64_t m_lineStartDropped = 0; // offset of the line that began last among them
    std::size_t m_tokenStart = 0;
    Token m_lastToken = Token::End;

    std::string_view m_name;
    std::string_view m_text;
    std::string_view m_raw;
    std::vector<XmlAttribute> m_attributes;
    std::vector<std::string> m_openNames;
    std::size_t m_openCount = 0;
    bool m_seenRoot = false;
    bool m_rootClosed = false;
    bool m_first = true;
};

// Appends the character data of a raw text or attribute value: the five predefined entities and character
// references replaced, line ends normalised (CR LF and lone CR become LF) and, in attribute values, TAB, CR and
// LF written literally become blanks, as an XML parser gives them. Throws XmlError on an unknown entity.
void appendXmlText(std::string& out, std::string_view raw, bool attributeValue = false);
std::string xmlText(std::string_view raw, bool attributeValue = false);

// Escapes text for element content or an attribute value (quotes included).
void appendEscaped(std::string& out, std::string_view text, bool attributeValue = false);

// A start tag with some attributes replaced (a null value removes one), the rest kept as written: the kept ones in
// their order, then the replaced ones in the order of `overrides` (a map of names to values, or pairs of a name and a
// value sorted by name).
template <typename Overrides>
void appendStartTag(std::string& tag, const XmlScanner& x, const Overrides& overrides, bool selfClosing)
{
    auto overridden = [&](std::string_view name) {
        return std::any_of(std::begin(overrides), std::end(overrides),
                           [&](const auto& entry) { return std::string_view(entry.first) == name; });
    };
    tag += '<';
    tag += x.name();
    for (const auto& a : x.attributes()) {
        if (overridden(a.name))
            continue;
        tag += ' ';
        tag += a.name;
        tag += "=\"";
        // the raw value may be in single quotes and then hold a double quote
        for (std::string_view rest = a.value; !rest.empty();) {
            const std::size_t quote = rest.find('"');
            tag += rest.substr(0, quote);
            if (quote == std::string_view::npos)
                break;
            tag += "&quot;";
            rest.remove_prefix(quote + 1);
        }
        tag += '"';
    }
    for (const auto& [name, value] : overrides) {
        if (!value)
            continue;
        tag += ' ';
        tag += name;
        tag += "=\"";
        appendEscaped(tag, *value, true);
        tag += '"';
    }
    tag += selfClosing ? "/>" : ">";
}

// The part of a qualified name after its prefix.
std::string_view localNameOf(std::string_view qualifiedName);

} // namespace platform::excel
