#include "xml/XMLStreamedFile.h"

#include <libxml/tree.h>

#include <stdexcept>

namespace {

// An element name no document of ours uses; its empty form marks where content goes in a text written around it.
constexpr const char* kMarker = "streamed-content-goes-here";
constexpr std::string_view kMarkerTag = "<streamed-content-goes-here/>";

// `text` split around the marker's tag.
std::pair<std::string, std::string> splitAtMarker(const std::string& text)
{
    // Text and attribute values never hold a bare '<', so the tag is found only where the marker is.
    const std::size_t at = text.find(kMarkerTag);
    if (at == std::string::npos)
        throw std::logic_error("the marker of a streamed document was not written");
    return {text.substr(0, at), text.substr(at + kMarkerTag.size())};
}

// A node made for one serialisation, freed when it goes.
struct ScratchNode {
    xmlNodePtr node;
    ~ScratchNode() { xmlFreeNode(node); }
};

} // namespace

TXMLStreamedFile::TXMLStreamedFile(std::shared_ptr<TXMLDocument> document, const std::filesystem::path& path,
                                   platform::win::FileAccess access)
    : m_document(std::move(document)), m_path(path), m_access(access), m_file(path, access)
{
    if (m_document->autoIndent())
        throw std::logic_error("an indented document is saved whole");
}

void TXMLStreamedFile::write(const std::string& text)
{
    if (const platform::win::Status s = m_file.write(text); !s)
        fail(s);
}

void TXMLStreamedFile::writeChildrenUpTo(xmlNodePtr stop)
{
    Open& open = m_open.back();
    for (xmlNodePtr child = open.written ? open.written->next : open.element->children; child != stop;
         child = child->next) {
        if (!child) // `stop` lies before what was written: the document changed behind the writer
            throw std::logic_error("a streamed document changed where it was written already");
        write(m_document->saveElementToString(child));
        open.written = child;
    }
}

void TXMLStreamedFile::open(xmlNodePtr element)
{
    // The tags as the element writes them around a child: a copy with its attributes and the marker inside.
    const ScratchNode shell{xmlDocCopyNode(element, m_document->domDocument(), 2)};
    xmlAddChild(shell.node, xmlNewDocNode(m_document->domDocument(), nullptr, BAD_CAST kMarker, nullptr));
    auto [startTag, endTag] = splitAtMarker(m_document->saveElementToString(shell.node));
    write(startTag);
    m_open.push_back({element, nullptr, std::move(endTag)});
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
    auto [head, tail] = splitAtMarker(m_document->saveToString());
    m_tail = std::move(tail);
    m_started = true;
    write(head);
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
        write(m_document->saveElementToString(item));
    }
    m_open.back().written = item->prev;
    items.discard(count - 1);
}

void TXMLStreamedFile::commit()
{
    // Nothing streamed: the document is written whole, as it stands.
    if (!m_started) {
        m_document->saveToFile(m_path, m_access);
        return;
    }
    while (!m_open.empty())
        closeInnermost();
    write(m_tail);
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
