/*
 * Streams a file through one fixed buffer and hands out tags as offsets into it rather than as
 * copies. nextTag advances m_position and calls nextChunk when the data runs out, which moves an
 * unfinished tag to the front of the buffer. The attribute methods read the buffer through those
 * offsets, so they must be called before the next nextTag, nextChunk or open. Converted values go
 * from UTF-8 to windows-1251 first and have their entities decoded afterwards.
 */
#include "modules/mailnotify/XmlParser.h"

#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/TextConversion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mailnotify {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool endsName(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>';
}

} // namespace

XmlParser::XmlParser() : m_buffer(kBufferSize) {}

XmlParser::~XmlParser()
{
    close();
}

bool XmlParser::open(const std::string& path)
{
    close();
    // A negative position makes the next nextTag load the first chunk.
    m_position = -1;
    m_end = 0;
    m_file = std::fopen(path.c_str(), "rb");
    return m_file != nullptr;
}

void XmlParser::close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

// Keeps the bytes from `keep` to m_end, moves them to offset 0 and fills the space behind them; -1
// keeps nothing. With m_end 102400 and keep 102000, 400 bytes move and up to 102000 are read.
// Earlier offsets are invalid afterwards. False means no new bytes came, even if a tail was kept.
bool XmlParser::nextChunk(std::ptrdiff_t keep)
{
    if (!m_file)
        return false;
    std::size_t tail = 0;
    if (keep >= 0 && keep < m_end) {
        tail = static_cast<std::size_t>(m_end - keep);
        if (tail >= kMaxTail) {
            logPrintf("%s, %s:  Too long tag (%d).\n", kComponent, "nextChunk", static_cast<int>(tail));
            return false;
        }
        // The two regions overlap when the tail is longer than `keep`, which can happen after a
        // short read, hence memmove.
        std::memmove(m_buffer.data(), m_buffer.data() + keep, tail);
    }
    std::size_t read = std::fread(m_buffer.data() + tail, 1, kBufferSize - tail, m_file);
    m_position = 0;
    m_end = static_cast<std::ptrdiff_t>(tail + read);
    logPrintf("%s, %s:  lessLen(%d) readed(%d).\n", kComponent, "nextChunk", static_cast<int>(tail),
              static_cast<int>(read));
    return read > 0;
}

bool XmlParser::nextTag(XmlTag& tag)
{
    if (m_position < 0 && !nextChunk(-1))
        return false;
    // The next "<" that does not open a comment or a declaration.
    std::ptrdiff_t start = -1;
    for (;;) {
        while (m_position < m_end && m_buffer[m_position] != '<')
            ++m_position;
        if (m_position >= m_end) {
            if (!nextChunk(-1))
                return false;
            continue;
        }
        if (m_position + 1 >= m_end) { // the "<" ends the buffer: keep it and look at what follows
            if (!nextChunk(m_position))
                return false;
            continue;
        }
        if (m_buffer[m_position + 1] == '!') {
            ++m_position;
            continue;
        }
        start = m_position;
        break;
    }
    std::ptrdiff_t close = start + 1;
    for (;;) {
        while (close < m_end && m_buffer[close] != '>')
            ++close;
        if (close < m_end)
            break;
        // The refill moves the tag to offset 0, so the search resumes at the count already
        // scanned: start 102000 and close 102400 become 0 and 400.
        const std::ptrdiff_t scanned = close - start;
        if (!nextChunk(start))
            return false;
        start = 0;
        close = scanned;
    }
    // Skips "/" and "?", so "</Users>" yields "Users". A tag without any letter ends the reading.
    std::ptrdiff_t nameStart = start + 1;
    while (nameStart < close && !isAsciiLetter(m_buffer[nameStart]))
        ++nameStart;
    if (nameStart >= close)
        return false;
    std::ptrdiff_t nameEnd = nameStart;
    // Needs no bound of its own: the ">" at `close` ends a name.
    while (!endsName(m_buffer[nameEnd]))
        ++nameEnd;
    tag.name.assign(m_buffer.data() + nameStart, static_cast<std::size_t>(nameEnd - nameStart));
    tag.start = start;
    tag.end = close;
    tag.closing = m_buffer[start + 1] == '/';
    tag.empty = m_buffer[close - 1] == '/';
    m_position = close;
    return true;
}

// Searches forward only, so tags passed over are gone for later calls. A closing tag of that name
// matches too.
bool XmlParser::findTag(const std::string& name, XmlTag& tag)
{
    while (nextTag(tag))
        if (tag.name == name)
            return tag.start != tag.end;
    return false;
}

// Takes the text between the first two double quotes after the first occurrence of `attribute`.
// This is a plain substring search, so the name must not occur earlier in the tag, not even inside
// another word.
std::string XmlParser::attributeText(const XmlTag& tag, const char* attribute, bool convert) const
{
    if (tag.start < 0 || tag.end <= tag.start)
        return {};
    const char* begin = m_buffer.data() + tag.start;
    const char* end = m_buffer.data() + tag.end;
    const std::size_t nameLength = std::strlen(attribute);
    const char* found = std::search(begin, end, attribute, attribute + nameLength);
    if (found == end)
        return {};
    const char* open = std::find(found + nameLength, end, '"');
    if (open == end)
        return {};
    const char* closing = std::find(open + 1, end, '"');
    if (closing == end)
        return {};
    std::string raw(open + 1, closing);
    if (!convert)
        return raw;
    // Conversion never lengthens the text, since a sequence of k bytes writes at most k, so this
    // size is enough. An empty value skips the converter, which answers -1 for a zero count.
    std::string out(raw.size() + 1, '\0');
    std::size_t inLeft = raw.size();
    std::size_t outLeft = out.size();
    int written = raw.empty() ? 0 : convertUnicodeToWin(raw.data(), &inLeft, out.data(), &outLeft);
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    decodeEntities(out);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A missing attribute and one without leading digits both give 0, the same as a written "0".
int XmlParser::attributeInt(const XmlTag& tag, const char* attribute) const
{
    std::string raw = attributeText(tag, attribute, false);
    return raw.empty() ? 0 : static_cast<int>(std::strtol(raw.c_str(), nullptr, 10));
}

bool XmlParser::attributeBool(const XmlTag& tag, const char* attribute) const
{
    return attributeText(tag, attribute, false) == "true";
}

void XmlParser::decodeEntities(std::string& text)
{
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}};
    // The shortest entity has four characters. Each replacement is stepped over, so "&amp;lt;"
    // becomes "&lt;" and is not decoded a second time.
    for (std::size_t i = 0; i + 3 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        const char next = text[i + 1];
        // An "&" followed by any other character ends the decoding and leaves the rest of the text
        // as it stands.
        if (next != 'a' && next != 'g' && next != 'l' && next != 'q')
            return;
        for (const auto& e : kEntities) {
            const std::size_t length = std::strlen(e.entity);
            if (text.compare(i, length, e.entity) == 0) {
                text.replace(i, length, 1, e.c);
                break;
            }
        }
    }
}

// Expects the tag that stopped the caller's loop. A failed nextTag leaves its argument untouched,
// so at the end of the file this is the last tag read.
void logListEnd(const char* operation, const std::string& section, const XmlTag& tag, const char* unexpected)
{
    const bool closed = tag.closing && tag.name == section;
    logPrintf("%s, %s:  %s:  </%s>.", kComponent, operation, closed ? "tag closed" : unexpected, tag.name.c_str());
}

} // namespace mailnotify
