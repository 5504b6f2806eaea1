#include "xml/XMLStreamedFile.h"

#include <libxml/tree.h>

#include <stdexcept>

namespace {

// An element name no document of ours uses; its empty form marks where content goes in a text written around it.
constexpr const char* kMarker = "streamed-content-goes-here";
constexpr std::string_view kMarkerTag = "<streamed-content-goes-here/>";

// `text` split around the marker's tags: one piece more than there are markers.
std::vector<std::string> splitAtMarkers(const std::string& text, std::size_t markers)
{
    // Text and attribute values never hold a bare '<', so the tag is found only where a marker is.
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t i = 0; i < markers; ++i) {
        const std::size_t at = text.find(kMarkerTag, from);
        if (at == std::string::npos)
            throw std::logic_error("the marker of a streamed document was not written");
        pieces.push_back(text.substr(from, at - from));
        from = at + kMarkerTag.size();
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// Text among an element's children has libxml2 write them all on the element's line, unindented.
bool isText(xmlNodePtr node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE;
}

bool holdsText(xmlNodePtr element)
{
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (isText(child))
            return true;
    }
    return false;
}

// A node made for one serialisation, freed when it goes.
struct ScratchNode {
    xmlNodePtr node;
    ~ScratchNode() { xmlFreeNode(node); }
};

} // namespace

TXMLStreamedFile::TXMLStreamedFile(std::shared_ptr<TXMLDocument> document, const std::filesystem::path& path,
                                   platform::win::FileAccess access, platform::win::FileStaging* staging)
    : m_document(std::move(document)), m_path(path),
      m_file(staging ? platform::win::FileReplacement(*staging, path, access)
                     : platform::win::FileReplacement(path, access))
{
}

void TXMLStreamedFile::write(const std::string& text)
{
    if (const platform::win::Status s = m_file.write(text); !s)
        fail(s);
}

void TXMLStreamedFile::startChild()
{
    Open& open = m_open.back();
    if (open.anyWritten)
        write(open.between);
    open.anyWritten = true;
}

void TXMLStreamedFile::writeChildrenUpTo(xmlNodePtr stop)
{
    Open& open = m_open.back();
    const int depth = static_cast<int>(m_open.size());
    const bool indented = !open.between.empty();
    for (xmlNodePtr child = open.written ? open.written->next : open.element->children; child != stop;
         child = child->next) {
        // `stop` lies before what was written, or text came into an element whose children were put on lines of
        // their own: the document changed behind the writer
        if (!child || (indented && isText(child)))
            throw std::logic_error("a streamed document changed where it was written already");
        startChild();
        write(m_document->saveElementToString(child, depth, indented));
        open.written = child;
    }
}

void TXMLStreamedFile::open(xmlNodePtr element)
{
    // What the element writes around and between its children, as libxml2 writes it at this depth: a copy with its
    // attributes and two markers in place of the children, beside an empty text when the element holds text.
    const int depth = static_cast<int>(m_open.size());
    const bool indented = m_open.empty() ? m_document->autoIndent() : !m_open.back().between.empty();
    xmlDocPtr doc = m_document->domDocument();
    const ScratchNode shell{xmlDocCopyNode(element, doc, 2)};
    if (holdsText(element))
        xmlAddChild(shell.node, xmlNewDocText(doc, BAD_CAST ""));
    for (int i = 0; i < 2; ++i)
        xmlAddChild(shell.node, xmlNewDocNode(doc, nullptr, BAD_CAST kMarker, nullptr));
    std::vector<std::string> pieces = splitAtMarkers(m_document->saveElementToString(shell.node, depth, indented), 2);
    if (!m_open.empty())
        startChild();
    write(pieces[0]);
    m_open.push_back({element, nullptr, false, std::move(pieces[1]), std::move(pieces[2])});
}

void TXMLStreamedFile::closeInnermost()
{
    writeChildrenUpTo(nullptr);
    write(m_open.back().endTag);
    const xmlNodePtr element = m_open.back().element;
    m_open.pop_back();
    if (!m_open.empty())
        m_open.back().written = element;
}

void TXMLStreamedFile::start()
{
    // What the document holds around its element, the declaration above all: the document written with the
    // marker in the element's place.
    xmlDocPtr doc = m_document->domDocument();
    const ScratchNode marker{xmlNewDocNode(doc, nullptr, BAD_CAST kMarker, nullptr)};
    struct PutBack {
        xmlNodePtr root, marker;
        ~PutBack() { xmlReplaceNode(marker, root); }
    } const putBack{xmlDocGetRootElement(doc), marker.node};
    xmlReplaceNode(putBack.root, marker.node);
    std::vector<std::string> pieces = splitAtMarkers(m_document->saveToString(), 1);
    m_tail = std::move(pieces[1]);
    m_started = true;
    write(pieces[0]);
}

void TXMLStreamedFile::writeLastItem(TXMLNodeCollection& items)
{
    const int count = items.count();
    if (count == 0)
        return;
    xmlNodePtr item = items.domNode()->last;
    while (item && !(item->type == XML_ELEMENT_NODE && xmlStrEqual(item->name, BAD_CAST items.itemTag())))
        item = item->prev;

    if (!m_started)
        start();

    // The elements from the document element down to the item's collection.
    std::vector<xmlNodePtr> path;
    for (xmlNodePtr node = item->parent; node && node->type == XML_ELEMENT_NODE; node = node->parent)
        path.insert(path.begin(), node);
    std::size_t common = 0;
    while (common < m_open.size() && common < path.size() && m_open[common].element == path[common])
        ++common;
    if (common == path.size() && m_open.size() > common && m_open[common].element == item) {
        // The item is open already (items of its own were written): the rest of it is written as it closes.
        while (m_open.size() > common)
            closeInnermost();
    } else {
        while (m_open.size() > common)
            closeInnermost();
        for (std::size_t level = common; level < path.size(); ++level) {
            if (!m_open.empty())
                writeChildrenUpTo(path[level]);
            open(path[level]);
        }
        writeChildrenUpTo(item);
        startChild();
        write(m_document->saveElementToString(item, static_cast<int>(m_open.size()), !m_open.back().between.empty()));
    }
    m_open.back().written = item->prev;
    items.discard(count - 1);
}

void TXMLStreamedFile::commit()
{
    // Nothing streamed: the document is written whole, as it stands.
    if (!m_started) {
        write(m_document->saveToString());
    } else {
        while (!m_open.empty())
            closeInnermost();
        write(m_tail);
    }
    if (const platform::win::Status s = m_file.commit(); !s)
        fail(s);
}

void TXMLStreamedFile::fail(const platform::win::Status& status) const
{
    throw EXMLSaveError("Не удалось записать файл \"" + m_path.string() + "\": " + status.text);
}

void TXMLItemOutlet::completed(TXMLNodeCollection& items) const
{
    switch (m_fate) {
    case Fate::Keep:
        return;
    case Fate::Discard:
        items.discard(items.count() - 1);
        return;
    case Fate::Stream:
        m_file->writeLastItem(items);
        return;
    }
}
