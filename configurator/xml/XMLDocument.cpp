/*
 * Builds, parses and writes XML trees through libxml2. Loading from a file reads its bytes and
 * goes on through the in-memory parser; that path and create() both end in a TXMLDocument that
 * owns the tree and frees it. Writing the whole document gathers the bytes in a string, which
 * saving to a file then hands to an atomic write. Writing one element goes through an output kept
 * between calls and rebuilt when the document's encoding changes. Both ways of writing alter the
 * tree for a moment and restore it, so a document must not be read or changed from another thread
 * meanwhile.
 */
#include "xml/XMLDocument.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include "platform/win/Paths.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

// Called before the first libxml2 call in create() and loadFromString(); call_once lets threads
// that load their first documents at the same time share one initialisation.
void initLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// libxml2 ends its messages with a line break, which would leave a gap before the line and
// position that EXMLParseError appends. A null message gives an empty text, and loadFromString()
// then puts its general reason in place.
std::string trimmedMessage(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Write callback of libxml2: returning the full length reports all bytes as taken, while a
// negative value would count as a write error.
int collectOutput(void* context, const char* buffer, int length)
{
    static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
    return length;
}

// The same into whichever text the context points at for the moment (none: the bytes go nowhere).
int collectOutputInto(void* context, const char* buffer, int length)
{
    // The output outlives a single call but the text it fills does not, so the context is the
    // address of m_elementText, looked up afresh at each write.
    if (std::string* text = *static_cast<std::string**>(context))
        text->append(buffer, static_cast<std::size_t>(length));
    return length;
}

// Gives the named childless elements (of `top` and below) an empty text child for as long as they are being
// written, so that they are written with a separate closing tag; the text children go again afterwards.
class ClosingTagGuard {
public:
    ClosingTagGuard(xmlDocPtr doc, xmlNodePtr top, const std::vector<std::string>& names)
    {
        if (names.empty())
            return;
        // An explicit stack instead of recursion, so deep nesting does not use up the call stack.
        // The order of the visits does not matter.
        std::vector<xmlNodePtr> pending{top};
        while (!pending.empty()) {
            xmlNodePtr node = pending.back();
            pending.pop_back();
            // A document without a root element arrives here as a null node.
            if (!node)
                continue;
            if (!node->children && matches(node, names)) {
                // With a child present, even an empty text, libxml2 writes <a></a> instead of
                // <a/>. The element had no children, so the new text is not merged into a
                // neighbour and the pointer stays good for removal.
                xmlNodePtr text = xmlNewDocText(doc, BAD_CAST "");
                xmlAddChild(node, text);
                m_added.push_back(text);
                continue;
            }
            for (xmlNodePtr child = node->children; child; child = child->next) {
                if (child->type == XML_ELEMENT_NODE)
                    pending.push_back(child);
            }
        }
    }
    // Also runs when saving throws, so the tree gets its childless elements back in either case.
    ~ClosingTagGuard()
    {
        for (xmlNodePtr text : m_added) {
            xmlUnlinkNode(text);
            xmlFreeNode(text);
        }
    }
    ClosingTagGuard(const ClosingTagGuard&) = delete;
    ClosingTagGuard& operator=(const ClosingTagGuard&) = delete;

private:
    static bool matches(xmlNodePtr node, const std::vector<std::string>& names)
    {
        const char* name = reinterpret_cast<const char*>(node->name);
        for (const std::string& wanted : names) {
            if (wanted == name)
                return true;
        }
        return false;
    }

    std::vector<xmlNodePtr> m_added;
};

} // namespace

EXMLParseError::EXMLParseError(const std::string& reason, int line, int linePos)
    : std::runtime_error(
          line > 0 ? reason + "\nСтрока: " + std::to_string(line) + ", позиция: " + std::to_string(linePos) : reason),
      m_reason(reason), m_line(line), m_linePos(linePos)
{
}

EListError::EListError(int index)
    : std::out_of_range("Индекс списка вне допустимых границ (" + std::to_string(index) + ")")
{
}

TXMLDocument::TXMLDocument(xmlDocPtr doc) : m_doc(doc) {}

TXMLDocument::~TXMLDocument()
{
    closeElementOutput();
    // Detached elements still use the document's name dictionary: they go first.
    for (xmlNodePtr node : m_detached)
        xmlFreeNode(node);
    xmlFreeDoc(m_doc);
}

std::shared_ptr<TXMLDocument> TXMLDocument::create(std::string_view version)
{
    initLibxml();
    // A string_view need not end in a zero byte, which xmlNewDoc requires; libxml2 keeps its own
    // copy of the version.
    const std::string text(version);
    return std::shared_ptr<TXMLDocument>(new TXMLDocument(xmlNewDoc(BAD_CAST text.c_str())));
}

std::shared_ptr<TXMLDocument> TXMLDocument::loadFromFile(const std::filesystem::path& path)
{
    platform::win::Status status;
    const auto content = platform::win::readFile(platform::win::toPath(path.string()), kMaxFileSize, &status);
    if (!content)
        throw EXMLParseError("Не удалось прочитать файл \"" + path.string() + "\": " + status.text, 0, 0);
    return loadFromString(*content, path.string());
}

std::shared_ptr<TXMLDocument> TXMLDocument::loadFromString(std::string_view xml, std::string_view sourceName)
{
    initLibxml();
    // The limit also keeps the cast to int below in range: 512 MiB is 536870912 bytes, under the
    // int maximum of 2147483647.
    if (xml.size() > kMaxFileSize)
        throw EXMLParseError("Документ \"" + std::string(sourceName) + "\" слишком велик", 0, 0);
    // No DTD is loaded and no entity is substituted (external ones are thus never read); libxml2 refuses
    // documents whose internal entities expand out of proportion. Blank text between elements is dropped.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        throw EXMLParseError("Недостаточно памяти для разбора XML", 0, 0);
    // No encoding is passed, so the parser takes it from the byte order mark or the declaration.
    xmlDocPtr doc = xmlCtxtReadMemory(context, xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, options);
    if (!doc) {
        // The error belongs to the parser context: its message, line and column (int2) are copied
        // out before the context is freed.
        const xmlError* error = xmlCtxtGetLastError(context);
        std::string reason = error ? trimmedMessage(error->message) : "";
        if (reason.empty())
            reason = "Документ не является корректным XML";
        const int line = error ? error->line : 0;
        const int column = error ? error->int2 : 0;
        xmlFreeParserCtxt(context);
        throw EXMLParseError(reason, line, column);
    }
    xmlFreeParserCtxt(context);
    return std::shared_ptr<TXMLDocument>(new TXMLDocument(doc));
}

std::string TXMLDocument::encoding() const
{
    return m_doc->encoding ? reinterpret_cast<const char*>(m_doc->encoding) : "";
}

// The document owns its encoding name and xmlFreeDoc releases it, so the name must come from
// libxml2's allocator. An empty argument goes back to naming no encoding.
void TXMLDocument::setEncoding(std::string_view encoding)
{
    if (m_doc->encoding)
        xmlFree(const_cast<xmlChar*>(m_doc->encoding));
    m_doc->encoding =
        encoding.empty() ? nullptr : xmlStrndup(BAD_CAST encoding.data(), static_cast<int>(encoding.size()));
}

std::string TXMLDocument::version() const
{
    return m_doc->version ? reinterpret_cast<const char*>(m_doc->version) : "1.0";
}

void TXMLDocument::writeWithClosingTag(std::string elementName)
{
    m_closingTagElements.push_back(std::move(elementName));
}

std::string TXMLDocument::saveToString()
{
    std::string out;
    const std::string declaredEncoding = encoding();
    int options = m_autoIndent ? XML_SAVE_FORMAT : 0;
    if (declaredEncoding.empty()) {
        // libxml2 would write every non-ASCII character as a character reference when no encoding is named:
        // write UTF-8 and a declaration of our own that names none.
        out = "<?xml version=\"" + version() + "\"?>\n";
        options |= XML_SAVE_NO_DECL;
    }
    ClosingTagGuard closingTags(m_doc, xmlDocGetRootElement(m_doc), m_closingTagElements);
    // The save context comes back null when libxml2 knows no encoder for the name.
    xmlSaveCtxtPtr save = xmlSaveToIO(collectOutput, nullptr, &out,
                                      declaredEncoding.empty() ? "UTF-8" : declaredEncoding.c_str(), options);
    if (!save)
        throw EXMLSaveError("Неизвестная кодировка документа: \"" + declaredEncoding + "\"");
    const long result = xmlSaveDoc(save, m_doc);
    // Closing flushes what is still buffered into the string, so it has to come before the text is
    // returned.
    xmlSaveClose(save);
    if (result < 0)
        throw EXMLSaveError("Не удалось записать документ XML");
    return out;
}

std::string TXMLDocument::saveElementToString(xmlNodePtr node, int depth, bool indented)
{
    const std::string declaredEncoding = encoding();
    const char* bytes = declaredEncoding.empty() ? "UTF-8" : declaredEncoding.c_str();
    // The encoder is fixed when the output is made; after setEncoding() the old output would go on
    // producing bytes of the former encoding.
    if (m_elementOutput && m_elementOutputEncoding != declaredEncoding)
        closeElementOutput();
    if (!m_elementOutput) {
        xmlCharEncodingHandlerPtr encoder = xmlFindCharEncodingHandler(bytes);
        if (!encoder)
            throw EXMLSaveError("Неизвестная кодировка документа: \"" + declaredEncoding + "\"");
        m_elementOutput = xmlOutputBufferCreateIO(collectOutputInto, nullptr, &m_elementText, encoder);
        if (!m_elementOutput)
            throw EXMLSaveError("Не удалось записать документ XML");
        m_elementOutputEncoding = declaredEncoding;
    }

    std::string out;
    // Points at a local string, so it is reset to null below, once the flush has delivered the
    // bytes and before the string goes out of scope.
    m_elementText = &out;
    ClosingTagGuard closingTags(m_doc, node, m_closingTagElements);
    // Saving the whole document names UTF-8 as the document's encoding while it writes, which keeps non-ASCII
    // characters of attribute values as characters; a node alone is written the same way only under that name.
    if (declaredEncoding.empty())
        m_doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    // Unlike a save context, this call starts at a given depth: the node's lines are indented as in the whole.
    xmlNodeDumpOutput(m_elementOutput, m_doc, node, depth, indented ? 1 : 0, bytes);
    // The output stays open, so without a flush the last bytes would stay in its buffer and turn
    // up in the next element's text.
    xmlOutputBufferFlush(m_elementOutput);
    m_elementText = nullptr;
    // Takes the temporary name away again; otherwise encoding() would report UTF-8 and the next
    // whole save would name it in the declaration.
    if (declaredEncoding.empty()) {
        xmlFree(const_cast<xmlChar*>(m_doc->encoding));
        m_doc->encoding = nullptr;
    }
    // An output that has failed keeps its error, so it is dropped and the next call makes a new
    // one.
    if (m_elementOutput->error != 0) {
        closeElementOutput();
        throw EXMLSaveError("Не удалось записать документ XML");
    }
    return out;
}

// May be called with no output open. The remembered encoding is left as it is, since it is
// compared only while an output exists.
void TXMLDocument::closeElementOutput()
{
    if (m_elementOutput)
        xmlOutputBufferClose(m_elementOutput);
    m_elementOutput = nullptr;
}

// The text is complete before the file write starts, so a document that cannot be serialised
// raises its error with the file untouched.
void TXMLDocument::saveToFile(const std::filesystem::path& path, platform::win::FileAccess access)
{
    const auto status =
        platform::win::writeFileAtomically(platform::win::toPath(path.string()), saveToString(), access);
    if (!status)
        throw EXMLSaveError("Не удалось записать файл \"" + path.string() + "\": " + status.text);
}

xmlNodePtr TXMLDocument::documentElement() const
{
    return xmlDocGetRootElement(m_doc);
}

// Takes ownership. The node must already be unlinked from the tree, or the destructor would free
// it twice: here and with the document.
void TXMLDocument::keepDetached(xmlNodePtr node)
{
    m_detached.push_back(node);
}

// The name comparison is exact and case-sensitive, and the namespace is not looked at. The root is
// created only when there is none; an existing one of another name is left unchanged.
xmlNodePtr TXMLDocument::documentElementNamed(const char* tag)
{
    xmlNodePtr root = xmlDocGetRootElement(m_doc);
    if (!root) {
        root = xmlNewDocNode(m_doc, nullptr, BAD_CAST tag, nullptr);
        xmlDocSetRootElement(m_doc, root);
        return root;
    }
    return std::strcmp(reinterpret_cast<const char*>(root->name), tag) == 0 ? root : nullptr;
}
