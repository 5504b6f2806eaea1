/*
 * Splits XML into tokens while reading it from a byte source in chunks, so a large part need not
 * be held whole, and converts text between its escaped and plain forms. Each call of next starts a
 * token at the current position; when the buffer ends inside it, refill keeps the bytes from the
 * token's start, reads more, and the token is scanned again from there. Names, attributes and text
 * are views into that buffer, valid only until the scanner moves on. Nesting is checked along the
 * way by a stack of open element names. Values come out raw, and appendXmlText decodes them;
 * appendEscaped is its counterpart for writing.
 */
#include "platform/excel/XmlScanner.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::excel {

// A source may give fewer bytes than asked without being at its end, hence the loop; only 0 means
// the end. A result below `size` therefore tells that the source ran out.
std::size_t readFully(ByteSource& source, char* buffer, std::size_t size)
{
    std::size_t have = 0;
    while (have < size) {
        const std::size_t n = source.read(buffer + have, size - have);
        if (n == 0)
            break;
        have += n;
    }
    return have;
}

std::size_t MemorySource::read(char* buffer, std::size_t size)
{
    // At the end this gives 0, which the callers take as the end of input.
    const std::size_t n = std::min(size, m_bytes.size() - m_pos);
    std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return n;
}

namespace {

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A quote, '<' or '&' does not end a name, so such a character lands inside it and scanTag has to
// refuse it. The colon stays in as well: names are kept with their prefix.
inline bool isNameEnd(char c)
{
    return isSpace(c) || c == '>' || c == '/' || c == '=';
}

bool allSpace(std::string_view text)
{
    for (char c : text)
        if (!isSpace(c))
            return false;
    return true;
}

} // namespace

// "x:row" gives "row", and "row" stays as it is.
std::string_view localNameOf(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// A chunk size of 0 is raised to 1, because a read of zero bytes would look like the end of the
// input.
XmlScanner::XmlScanner(ByteSource& source, std::size_t chunkSize)
    : m_source(source), m_chunk(std::max<std::size_t>(chunkSize, 1))
{
    m_capacity = m_chunk;
    m_buffer.reset(new char[m_capacity]);
}

std::string_view XmlScanner::localName() const
{
    return localNameOf(m_name);
}

// Compares the name as written, prefix included. The value is still raw, with entities undecoded,
// and the pointer holds only until the next token.
const std::string_view* XmlScanner::attribute(std::string_view name) const
{
    for (const auto& a : m_attributes)
        if (a.name == name)
            return &a.value;
    return nullptr;
}

std::string XmlScanner::where() const
{
    // Line and column (in bytes) of the token, as an editor shows them.
    std::uint64_t line = m_linesDropped + 1;
    // Line starts are counted from the beginning of the input, not of the buffer. With 100 bytes
    // dropped, a line break at buffer index 14 and the token at index 20, the line starts at 115,
    // the token stands at 120, and the column is 6.
    std::uint64_t lineStart = m_lineStartDropped;
    for (std::size_t i = 0; i < m_tokenStart && i < m_end; ++i)
        if (m_buffer[i] == '\n') {
            ++line;
            lineStart = m_consumed + i + 1;
        }
    const std::uint64_t at = m_consumed + m_tokenStart;
    return " (строка " + std::to_string(line) + ", столбец " + std::to_string(at - lineStart + 1) + ")";
}

void XmlScanner::fail(const std::string& what) const
{
    throw XmlError(what + where());
}

void XmlScanner::failLimit(const std::string& what) const
{
    throw XmlLimitError(what + where());
}

// Keeps the bytes from m_tokenStart on, drops those before, and reads more behind them. False at the end.
bool XmlScanner::refill()
{
    if (m_eof)
        return false;
    // Line breaks in the dropped bytes are counted before they are overwritten, since where() can
    // no longer see them afterwards.
    if (m_tokenStart > 0) {
        const char* from = m_buffer.get();
        const char* const dropped = m_buffer.get() + m_tokenStart;
        while (const void* found = std::memchr(from, '\n', static_cast<std::size_t>(dropped - from))) {
            const char* eol = static_cast<const char*>(found);
            ++m_linesDropped;
            m_lineStartDropped = m_consumed + static_cast<std::uint64_t>(eol - m_buffer.get()) + 1;
            from = eol + 1;
        }
        std::memmove(m_buffer.get(), m_buffer.get() + m_tokenStart, m_end - m_tokenStart);
        // m_consumed is the input offset of the buffer's first byte, so it grows by exactly what
        // was dropped. The positions shift back by the same amount and go on naming the same
        // bytes.
        m_consumed += m_tokenStart;
        m_end -= m_tokenStart;
        m_pos -= m_tokenStart;
        m_tokenStart = 0;
    }
    // Grows only when less than about half a chunk is free. With a chunk and capacity of 1000 and
    // 600 bytes kept, 400 are free, under the 501 needed, so the capacity becomes 2000. A buffer
    // already at kMaxToken and this full holds a single unfinished token, which is refused rather
    // than let memory grow on.
    if (m_capacity - m_end < m_chunk / 2 + 1) {
        if (m_capacity >= kMaxToken)
            failLimit("одна лексема длиннее " + std::to_string(kMaxToken) + " байт");
        const std::size_t grown = std::min(kMaxToken, std::max(m_capacity * 2, m_end + m_chunk));
        std::unique_ptr<char[]> bigger(new char[grown]);
        std::memcpy(bigger.get(), m_buffer.get(), m_end);
        m_buffer = std::move(bigger);
        m_capacity = grown;
    }
    // The size asked is at least 1 here, so a result of 0 can only mean the end of the source.
    const std::size_t n = m_source.read(m_buffer.get() + m_end, std::min(m_chunk, m_capacity - m_end));
    if (n == 0) {
        m_eof = true;
        return false;
    }
    m_end += n;
    return true;
}

// Shows the bytes ahead without consuming them: more than `want` if they are buffered, fewer only
// at the end of input. It may move or replace the buffer, so views taken from the last token must
// not be used after it.
std::string_view XmlScanner::lookahead(std::size_t want)
{
    while (m_end - m_pos < want && !m_eof) {
        m_tokenStart = m_pos;
        m_pos = m_end;
        refill(); // keeps the bytes from m_tokenStart on, which then start the buffer
        m_pos = m_tokenStart;
    }
    return std::string_view(m_buffer.get() + m_pos, m_end - m_pos);
}

XmlScanner::Token XmlScanner::next()
{
    m_attributes.clear();
    m_name = {};
    m_text = {};
    // Each pass either returns a token, fails, or reads more input and starts over. `data` is
    // taken again in each pass because refill may have moved the bytes.
    for (;;) {
        m_tokenStart = m_pos;
        // Everything buffered is used up, and the token start equals the end, so refill drops the
        // whole buffer. Only here can the input end properly: a root was seen and every element is
        // closed.
        if (m_pos == m_end) {
            if (refill())
                continue;
            if (!m_seenRoot)
                fail("нет корневого элемента");
            if (m_openCount > 0)
                fail("текст обрывается внутри элемента <" + m_openNames[m_openCount - 1] + ">");
            m_raw = {};
            return Token::End;
        }
        const char* data = m_buffer.get();
        if (m_first) {
            m_first = false;
            // A UTF-8 byte order mark is allowed and kept in the raw text; any other encoding mark is refused.
            if (m_end - m_pos >= 3 && std::memcmp(data + m_pos, "\xEF\xBB\xBF", 3) == 0) {
                m_pos += 3;
                m_raw = std::string_view(data + m_tokenStart, 3);
                return Token::Other;
            }
            // Neither byte can occur in UTF-8; they begin the two UTF-16 byte order marks.
            if (m_end - m_pos >= 2 && ((unsigned char)data[m_pos] == 0xFE || (unsigned char)data[m_pos] == 0xFF))
                fail("часть не в кодировке UTF-8");
        }
        if (data[m_pos] != '<') {
            const void* lt = std::memchr(data + m_pos, '<', m_end - m_pos);
            if (!lt && !m_eof) {
                // The text may go on in the next chunk: keep it whole.
                m_pos = m_end;
                // The result can be ignored: at the end of input refill sets m_eof, and the next
                // pass takes the text up to m_end.
                refill();
                m_pos = m_tokenStart;
                continue;
            }
            const std::size_t stop = lt ? static_cast<const char*>(lt) - data : m_end;
            m_text = std::string_view(data + m_pos, stop - m_pos);
            m_raw = m_text;
            m_pos = stop;
            // Line breaks and blanks before and after the root are legal and come out as text
            // tokens; anything else there is refused.
            if (m_openCount == 0 && !allSpace(m_text))
                fail("текст вне корневого элемента");
            return Token::Text;
        }
        const Scan scan = scanMarkup(m_pos);
        if (scan == Scan::Done) {
            m_raw = std::string_view(data + m_tokenStart, m_pos - m_tokenStart);
            return m_lastToken;
        }
        // Incomplete markup at the end of the buffer: read more and scan it again from its start.
        m_pos = m_end;
        // Unlike text, markup cannot end with the input, so running out here is an error.
        if (!refill())
            fail("текст обрывается внутри разметки");
        m_pos = m_tokenStart;
    }
}

// Chooses the scan by the characters after '<'. NeedMore is returned whenever the buffered bytes
// cannot settle the choice, and no state that matters to a new scan has changed by then.
XmlScanner::Scan XmlScanner::scanMarkup(std::size_t start)
{
    const char* data = m_buffer.get();
    const std::size_t avail = m_end - start;
    if (avail < 2)
        return Scan::NeedMore;
    const char c = data[start + 1];
    if (c == '/')
        return scanEndTag(start);
    if (c == '?')
        return scanUntil(start, start + 2, "?>", Token::Other);
    if (c == '!') {
        if (avail < 4)
            return Scan::NeedMore;
        if (data[start + 2] == '-' && data[start + 3] == '-')
            return scanUntil(start, start + 4, "-->", Token::Other);
        // Nine bytes are needed to compare with the CDATA opening. A comment was already
        // recognised from four, so a short one is not held up by this.
        if (avail < 9)
            return Scan::NeedMore;
        if (std::memcmp(data + start, "<![CDATA[", 9) == 0) {
            if (m_openCount == 0)
                fail("раздел CDATA вне корневого элемента");
            return scanUntil(start, start + 9, "]]>", Token::CData);
        }
        fail("объявление типа документа (DTD) не допускается");
    }
    return scanTag(start);
}

// The search starts at `from`, behind the opening characters, so "<!-->" is not taken for a
// finished comment. m_pos moves only when the terminator is found.
XmlScanner::Scan XmlScanner::scanUntil(std::size_t start, std::size_t from, std::string_view terminator, Token token)
{
    const char* data = m_buffer.get();
    std::string_view rest(data + from, m_end - from);
    const auto at = rest.find(terminator);
    if (at == std::string_view::npos)
        return Scan::NeedMore;
    // The content is given without its brackets. Entities mean nothing inside CDATA, so this text
    // must not go through appendXmlText.
    if (token == Token::CData)
        m_text = rest.substr(0, at);
    m_pos = from + at + terminator.size();
    m_lastToken = token;
    (void)start;
    return Scan::Done;
}

// The element name from `i` on; false when the buffer ends inside it.
bool XmlScanner::scanName(std::size_t& i)
{
    const char* data = m_buffer.get();
    const std::size_t nameStart = i;
    while (i < m_end && !isNameEnd(data[i]))
        ++i;
    // A name touching the end of the buffer may go on in the next chunk, so "<ro" must not be
    // taken as an element "ro".
    if (i == m_end)
        return false;
    m_name = std::string_view(data + nameStart, i - nameStart);
    return true;
}

XmlScanner::Scan XmlScanner::scanEndTag(std::size_t start)
{
    const char* data = m_buffer.get();
    std::size_t i = start + 2;
    if (!scanName(i))
        return Scan::NeedMore;
    // Blanks are allowed behind the name, as in "</row >", but not before it: then the name is
    // empty and the tag is refused.
    while (i < m_end && isSpace(data[i]))
        ++i;
    if (i == m_end)
        return Scan::NeedMore;
    if (data[i] != '>' || m_name.empty())
        fail("неправильный закрывающий тег");
    m_pos = i + 1;
    // The stack changes only once the whole tag is in the buffer. A tag scanned twice after a
    // refill is thus closed once.
    closeElement();
    m_lastToken = Token::EndTag;
    return Scan::Done;
}

// Reads the name, then one attribute per pass until '>' or '/>'. For <c r="A1" s="3"/> it collects
// r and s, opens and closes c, and reports EmptyTag with the depth as it was. The stack is touched
// last, so a NeedMore on the way leaves it unchanged.
XmlScanner::Scan XmlScanner::scanTag(std::size_t start)
{
    const char* data = m_buffer.get();
    std::size_t i = start + 1;
    if (!scanName(i))
        return Scan::NeedMore;
    if (m_name.empty() || m_name.find_first_of("<&\"'") != std::string_view::npos)
        fail("неправильный открывающий тег");
    // An earlier scan of the same tag may have collected attributes before the buffer ended; their
    // views are stale and would appear twice.
    m_attributes.clear();
    for (;;) {
        const std::size_t before = i;
        while (i < m_end && isSpace(data[i]))
            ++i;
        if (i == m_end)
            return Scan::NeedMore;
        const char c = data[i];
        if (c == '>') {
            m_pos = i + 1;
            openElement();
            m_lastToken = Token::StartTag;
            return Scan::Done;
        }
        if (c == '/') {
            if (i + 1 == m_end)
                return Scan::NeedMore;
            if (data[i + 1] != '>')
                fail("неправильный пустой тег");
            m_pos = i + 2;
            openElement();
            closeElement();
            m_lastToken = Token::EmptyTag;
            return Scan::Done;
        }
        // No blank was skipped since the name or the last value, as in a="1"b="2". The test
        // follows those for '>' and '/', which need no blank before them.
        if (i == before)
            fail("атрибуты не разделены пробелом");
        const std::size_t attrStart = i;
        while (i < m_end && !isNameEnd(data[i]))
            ++i;
        if (i == m_end)
            return Scan::NeedMore;
        const std::string_view attrName(data + attrStart, i - attrStart);
        while (i < m_end && isSpace(data[i]))
            ++i;
        if (i == m_end)
            return Scan::NeedMore;
        if (data[i] != '=' || attrName.empty())
            fail("неправильный атрибут в <" + std::string(m_name) + ">");
        ++i;
        while (i < m_end && isSpace(data[i]))
            ++i;
        if (i == m_end)
            return Scan::NeedMore;
        const char quote = data[i];
        if (quote != '"' && quote != '\'')
            fail("значение атрибута без кавычек в <" + std::string(m_name) + ">");
        ++i;
        // Looks for the same quote that opened the value, so the other kind may stand inside it,
        // and so may '>'.
        const void* close = std::memchr(data + i, quote, m_end - i);
        if (!close)
            return Scan::NeedMore;
        const std::size_t valueEnd = static_cast<const char*>(close) - data;
        const std::string_view value(data + i, valueEnd - i);
        if (value.find('<') != std::string_view::npos)
            fail("знак '<' в значении атрибута");
        m_attributes.push_back({attrName, value});
        i = valueEnd + 1;
    }
}

// Names are copied because m_name points into a buffer that moves. m_openCount is the depth, and
// closed slots stay in m_openNames for reuse: after root, row and c there are three, and the next
// c overwrites the third, which spares an allocation for nearly every element.
void XmlScanner::openElement()
{
    if (m_openCount == 0) {
        if (m_rootClosed)
            fail("второй корневой элемент");
        m_seenRoot = true;
    }
    if (m_openCount == m_openNames.size())
        m_openNames.emplace_back(m_name);
    else
        m_openNames[m_openCount].assign(m_name.data(), m_name.size());
    ++m_openCount;
}

// Names are compared with their prefixes, as XML requires of a tag pair. Once the depth returns to
// 0 the root is closed, and openElement then refuses another.
void XmlScanner::closeElement()
{
    if (m_openCount == 0)
        fail("закрывающий тег </" + std::string(m_name) + "> без открывающего");
    if (m_openNames[m_openCount - 1] != m_name)
        fail("закрывающий тег </" + std::string(m_name) + "> не закрывает <" + m_openNames[m_openCount - 1] + ">");
    --m_openCount;
    if (m_openCount == 0)
        m_rootClosed = true;
}

// ---- text ---------------------------------------------------------------------------------------------------------

namespace {

// Control characters other than TAB, LF and CR, the surrogate halves, U+FFFE and U+FFFF are not
// allowed in XML, not even as a numeric reference.
bool isXmlChar(char32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

} // namespace

// Decodes entities and normalises line ends as an XML parser must. `raw` has to be a whole text or
// value, since an entity cut at its end would be refused. When it throws, what was decoded before
// the error stays in `out`.
void appendXmlText(std::string& out, std::string_view raw, bool attributeValue)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t j = i;
        while (j < raw.size()) {
            const char c = raw[j];
            if (c == '&' || c == '\r' || (attributeValue && (c == '\t' || c == '\n')))
                break;
            ++j;
        }
        out.append(raw.data() + i, j - i);
        if (j == raw.size())
            return;
        const char c = raw[j];
        // CR LF and a lone CR both count as one line break: LF in text, a single space in an
        // attribute value.
        if (c == '\r') {
            out.push_back(attributeValue ? ' ' : '\n');
            i = j + 1;
            if (i < raw.size() && raw[i] == '\n')
                ++i;
            continue;
        }
        if (c != '&') {
            // A literal TAB or LF in an attribute value becomes a space. One written as a
            // reference, such as &#10;, is decoded further down and survives.
            out.push_back(' ');
            i = j + 1;
            continue;
        }
        const auto semi = raw.find(';', j);
        if (semi == std::string_view::npos)
            throw XmlError("знак '&' без ';'");
        const std::string_view entity = raw.substr(j + 1, semi - j - 1);
        if (entity == "lt")
            out.push_back('<');
        else if (entity == "gt")
            out.push_back('>');
        else if (entity == "amp")
            out.push_back('&');
        else if (entity == "quot")
            out.push_back('"');
        else if (entity == "apos")
            out.push_back('\'');
        else if (entity.size() >= 2 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            // Eight digits, hexadecimal or decimal, fit in 32 bits, so the sum below cannot
            // overflow; values too large for a character are refused afterwards.
            if (digits.empty() || digits.size() > 8)
                throw XmlError("неправильная ссылка на символ");
            char32_t cp = 0;
            for (char d : digits) {
                int v;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                else
                    throw XmlError("неправильная ссылка на символ");
                // For &#x41F; this goes 4, then 4*16+1 = 65, then 65*16+15 = 1055, which is
                // U+041F.
                cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
            }
            if (!isXmlChar(cp))
                throw XmlError("ссылка на символ, недопустимый в XML");
            platform::text::appendUtf8(out, cp);
        } else {
            // Only the five predefined names are known. Others would need a DTD, which the scanner
            // refuses.
            throw XmlError("неизвестная сущность &" + std::string(entity) + ";");
        }
        i = semi + 1;
    }
}

std::string xmlText(std::string_view raw, bool attributeValue)
{
    std::string out;
    appendXmlText(out, raw, attributeValue);
    return out;
}

// Writes text so that appendXmlText with the same flag gives it back unchanged. An attribute value
// must be enclosed in double quotes, because the apostrophe is left as it is. Characters that XML
// does not allow are not filtered out here.
void appendEscaped(std::string& out, std::string_view text, bool attributeValue)
{
    // Bytes that may need an entity; every other byte is copied as it stands, a run of them at a time.
    static constexpr auto kMayNeedEntity = [] {
        std::array<bool, 256> table{};
        for (const unsigned char c : {'<', '>', '&', '"', '\r', '\t', '\n'})
            table[c] = true;
        return table;
    }();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t runStart = i;
        // The cast matters: where char is signed, the bytes of non-ASCII letters are negative and
        // would index before the table.
        while (i < text.size() && !kMayNeedEntity[static_cast<unsigned char>(text[i])])
            ++i;
        out.append(text.data() + runStart, i - runStart);
        if (i == text.size())
            return;
        const char c = text[i++];
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        // Escaped everywhere, so that "]]>", which XML forbids in text, cannot arise.
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            if (attributeValue)
                out += "&quot;";
            else
                out.push_back(c);
            break;
        // Escaped in text as well, because a literal CR would be read back as LF.
        case '\r':
            out += "&#13;";
            break;
        // A literal TAB in an attribute value would be read back as a space, and so would LF
        // below; in text both survive as they are.
        case '\t':
            if (attributeValue)
                out += "&#9;";
            else
                out.push_back(c);
            break;
        case '\n':
            if (attributeValue)
                out += "&#10;";
            else
                out.push_back(c);
            break;
        // The seven characters of the table each have a case; one added to the table alone would
        // be copied unchanged here.
        default:
            out.push_back(c);
        }
    }
}

} // namespace platform::excel
