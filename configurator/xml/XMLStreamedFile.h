// A large document written to its file while it is being built: each item of a collection is written once complete
// and let go, so that the whole document is never in memory at once. The file holds the bytes saveToFile would
// write for the whole document, and replaces the old file only when everything was written.
#pragma once

#include "platform/win/Folders.h"
#include "xml/XMLNode.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TXMLStreamedFile {
public:
    // The document is written as saveToFile writes it, indented or not. Given a staging, the file is staged there
    // on commit instead of replaced.
    TXMLStreamedFile(std::shared_ptr<TXMLDocument> document, const std::filesystem::path& path,
                     platform::win::FileAccess access = platform::win::FileAccess::Shared,
                     platform::win::FileStaging* staging = nullptr);

    // Writes the document up to the end of the collection's last item and frees that item (no binding may be held
    // on it any more). Everything before the item in document order is written with it and must be complete by
    // now, the attributes of the elements that hold it included; the elements around it stay open for what comes
    // after it. Raises EXMLSaveError.
    void writeLastItem(TXMLNodeCollection& items);
    // Writes the rest of the document and replaces the file (or stages it); raises EXMLSaveError. A file not
    // committed is left as it was.
    void commit();

private:
    // An element whose start tag is written; its children up to `written` are written too, the others not yet.
    struct Open {
        _xmlNode* element;
        _xmlNode* written;   // the last written child; null when none is (or when it was the first and went)
        bool anyWritten;     // whether a child was written, the next one thus after `between`
        std::string between; // what the element writes between two children (a line break and indentation)
        std::string endTag;  // what it writes after its last child, its end tag included
    };

    // Writes what the document holds before its element and keeps what it holds after it.
    void start();
    void write(const std::string& text);
    // Writes the children of the innermost open element that follow its last written one, up to `stop` (excluded;
    // null for all of them).
    void writeChildrenUpTo(_xmlNode* stop);
    // Writes what comes before a child of the innermost open element: nothing before the first, `between` else.
    void startChild();
    void open(_xmlNode* element);
    void closeInnermost();
    [[noreturn]] void fail(const platform::win::Status& status) const;

    std::shared_ptr<TXMLDocument> m_document;
    std::filesystem::path m_path;
    platform::win::FileReplacement m_file;
    std::vector<Open> m_open; // from the document element inwards
    std::string m_tail;       // what the document holds after its element
    bool m_started = false;
};

// What becomes of a collection's items once a writer has completed them: kept in the document (saved whole later),
// let go (a check, which saves nothing), or streamed to the file and let go.
class TXMLItemOutlet {
public:
    static TXMLItemOutlet keep() { return TXMLItemOutlet(Fate::Keep, nullptr); }
    static TXMLItemOutlet discard() { return TXMLItemOutlet(Fate::Discard, nullptr); }
    static TXMLItemOutlet streamTo(TXMLStreamedFile& file) { return TXMLItemOutlet(Fate::Stream, &file); }

    // The collection's last item is complete.
    void completed(TXMLNodeCollection& items) const;
    // Whether every item is let go unwritten (a check): such items need not be made at all.
    bool discards() const { return m_fate == Fate::Discard; }

private:
    enum class Fate { Keep, Discard, Stream };
    TXMLItemOutlet(Fate fate, TXMLStreamedFile* file) : m_fate(fate), m_file(file) {}

    Fate m_fate;
    TXMLStreamedFile* m_file;
};
