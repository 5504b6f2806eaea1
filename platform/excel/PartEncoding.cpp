/*
 * Turns the byte stream of an XML part into a UTF-8 stream, deciding from its first 1024 bytes
 * whether conversion is needed. decodedPart reads that head, takes the encoding from a UTF-16 byte
 * order mark or from the XML declaration, and puts the head back in front of the rest with a
 * ReplaySource. A part declared as UTF-8 or ASCII, or naming no encoding, passes through
 * unchanged; another is wrapped in a DecodingSource, which runs iconv as the caller reads. An
 * unknown encoding name therefore throws at once, wrong bytes only while reading.
 */
#include "platform/excel/PartEncoding.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform::excel {

namespace {

// Enough to hold any XML declaration.
constexpr std::size_t kHead = 1024;
constexpr std::size_t kChunk = 256 * 1024;

// The bytes read ahead to find the declaration, then the rest of the source.
class ReplaySource : public ByteSource {
public:
    ReplaySource(std::string head, std::unique_ptr<ByteSource> rest) : m_head(std::move(head)), m_rest(std::move(rest))
    {
    }
    std::size_t read(char* buffer, std::size_t size) override
    {
        // A read never spans the head and the rest: with 1024 bytes of head left, a request for
        // 262144 returns 1024, and the next call goes on to the source. A short read is thus not
        // the end.
        if (m_at < m_head.size()) {
            const std::size_t n = std::min(size, m_head.size() - m_at);
            std::memcpy(buffer, m_head.data() + m_at, n);
            m_at += n;
            return n;
        }
        return m_rest->read(buffer, size);
    }

private:
    std::string m_head;
    std::size_t m_at = 0;
    std::unique_ptr<ByteSource> m_rest;
};

// The value of the encoding pseudo-attribute of an XML declaration at the start of `text`: its offset and length,
// or npos when the text has no declaration or the declaration names no encoding.
std::pair<std::size_t, std::size_t> declaredEncoding(std::string_view text)
{
    constexpr std::pair<std::size_t, std::size_t> none{std::string_view::npos, 0};
    // A UTF-8 byte order mark takes three bytes before the declaration. The offsets stay relative
    // to the whole text, mark included, so the caller can use them directly.
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (text.substr(start, 5) != "<?xml")
        return none;
    const std::size_t end = text.find("?>", start);
    if (end == std::string_view::npos)
        return none;
    // Cutting at "?>" keeps the word "encoding" in the body of the part from being taken for the
    // attribute.
    const std::string_view declaration = text.substr(0, end);
    std::size_t at = declaration.find("encoding", start);
    if (at == std::string_view::npos)
        return none;
    at = declaration.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string_view::npos || declaration[at] != '=')
        return none;
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return none;
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos)
        return none;
    // For <?xml version="1.0" encoding="windows-1251"?> the word starts at 20, the quotes stand at
    // 29 and 42, and the result is {30, 12}.
    return {at + 1, close - at - 1};
}

// ASCII counts as UTF-8 because its bytes mean the same characters there, so no decoder is needed.
bool isUtf8Name(std::string_view name)
{
    for (const char* same : {"utf-8", "utf8", "us-ascii", "ascii"})
        if (platform::text::equalsIgnoreCase(name, same))
            return true;
    return false;
}

// Decodes the source with iconv, a chunk at a time; a character cut by a chunk's end waits for the next chunk.
class DecodingSource : public ByteSource {
public:
    DecodingSource(std::unique_ptr<ByteSource> source, iconv_t decoder, std::string encoding, std::string part)
        : m_source(std::move(source)), m_decoder(decoder), m_encoding(std::move(encoding)), m_part(std::move(part))
    {
    }
    // The source owns the decoder it was given; a copy would close the same handle twice, hence no
    // copying.
    ~DecodingSource() override { iconv_close(m_decoder); }
    DecodingSource(const DecodingSource&) = delete;
    DecodingSource& operator=(const DecodingSource&) = delete;

    std::size_t read(char* buffer, std::size_t size) override
    {
        // One pass may yield no text, for instance when only part of a character has arrived.
        // Returning 0 then would look like the end, so it repeats until there is text or the
        // source is finished.
        while (m_at == m_out.size() && !m_done)
            produce();
        const std::size_t n = std::min(size, m_out.size() - m_at);
        std::memcpy(buffer, m_out.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    [[noreturn]] void fail() const
    {
        throw XmlError("текст части не в кодировке " + m_encoding + ", которую называет её объявление XML", m_part);
    }

    void produce()
    {
        m_out.erase(0, m_at);
        m_at = 0;
        bool sourceDone = false;
        // Input left from the last pass stays in front and new bytes go behind it. With a full
        // chunk still waiting nothing is read, so the buffer stays below two chunks.
        if (m_in.size() < kChunk) {
            const std::size_t had = m_in.size();
            m_in.resize(had + kChunk);
            const std::size_t got = m_source->read(m_in.data() + had, kChunk);
            m_in.resize(had + got);
            sourceDone = got == 0;
        }
        const std::size_t had = m_out.size();
        // Four output bytes per input byte, so 1024 bytes get 4112. The extra 16 leave room for
        // the final flush when no input is left.
        m_out.resize(had + m_in.size() * 4 + 16);
        char* in = m_in.data();
        std::size_t inLeft = m_in.size();
        char* out = m_out.data() + had;
        std::size_t outLeft = m_out.size() - had;
        // EINVAL is a character cut at the end of the input and E2BIG a full output buffer; both
        // leave the undecoded bytes for the next pass. Any other error means the bytes are not in
        // the encoding.
        if (::iconv(m_decoder, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) && errno != EINVAL &&
            errno != E2BIG)
            fail();
        // Only now is a leftover an error, such as the odd last byte of a UTF-16 part. The call
        // with null input then writes out whatever state the decoder still holds.
        if (sourceDone) {
            if (inLeft != 0) // a character cut off by the end of the part
                fail();
            ::iconv(m_decoder, nullptr, nullptr, &out, &outLeft);
            m_done = true;
        }
        m_in.erase(0, m_in.size() - inLeft);
        m_out.resize(m_out.size() - outLeft);
        if (!m_declarationSaid)
            sayUtf8();
    }

    // Once the whole declaration is decoded, its encoding becomes UTF-8, as the bytes now are.
    void sayUtf8()
    {
        const std::string_view text(m_out);
        if (!m_done && text.find("?>") == std::string_view::npos && text.size() < kHead)
            return;
        m_declarationSaid = true;
        const auto [at, length] = declaredEncoding(text);
        if (at != std::string_view::npos)
            m_out.replace(at, length, "UTF-8");
    }

    std::unique_ptr<ByteSource> m_source;
    iconv_t m_decoder;
    std::string m_encoding;
    std::string m_part;
    std::string m_in;
    // Decoded text; the part before m_at has already been handed out.
    std::string m_out;
    std::size_t m_at = 0;
    bool m_done = false;
    bool m_declarationSaid = false;
};

} // namespace

std::unique_ptr<ByteSource> decodedPart(std::unique_ptr<ByteSource> source, const std::string& part)
{
    std::string head(kHead, '\0');
    head.resize(readFully(*source, head.data(), head.size()));

    std::string encoding;
    // Checked first, since UTF-16 bytes would not match "<?xml". The plain name "UTF-16" leaves
    // the byte order to iconv, which takes it from the mark still at the front.
    if (head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE")) {
        encoding = "UTF-16";
    } else {
        const auto [at, length] = declaredEncoding(head);
        if (at != std::string::npos)
            encoding = head.substr(at, length);
    }
    auto replay = std::make_unique<ReplaySource>(std::move(head), std::move(source));
    if (encoding.empty() || isUtf8Name(encoding))
        return replay;
    const iconv_t decoder = ::iconv_open("UTF-8", encoding.c_str());
    if (decoder == reinterpret_cast<iconv_t>(-1))
        throw XmlLimitError("объявление XML называет кодировку " + encoding + ", которую программа не знает", part);
    return std::make_unique<DecodingSource>(std::move(replay), decoder, encoding, part);
}

} // namespace platform::excel
