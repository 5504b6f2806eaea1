// Writing a worksheet part again after the automation calls changed the sheet: the original part is streamed
// through and copied byte for byte, except the cells, rows, columns and view that changed, which are written from
// what the layer holds. Whatever the layer does not understand in the part passes through untouched.
#pragma once

#include "platform/excel/PartDeflater.h"
#include "platform/excel/ReferenceShift.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/SheetReader.h"
#include "platform/excel/XmlScanner.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform::excel {

// Buffered output into a file, or into a text; without either the output is dropped (a dry run that only checks).
// What is still buffered reaches the file only through flush(), which raises AutomationError (naming `place`, where
// the file lies) when the file cannot take it; the destructor never writes, so an output left by an exception
// raises nothing more. Given a deflater, the file gets the output deflated, a piece at a time as it fills, and
// finish() deflates the rest and ends the stream.
class PartOutput {
public:
    explicit PartOutput(std::FILE* file, std::string place = {}) : m_file(file), m_place(std::move(place)) {}
    PartOutput(std::FILE* file, std::string place, PartDeflater& deflater)
        : m_file(file), m_place(std::move(place)), m_deflater(&deflater)
    {
    }
    explicit PartOutput(std::string& text) : m_text(&text) {}
    void write(std::string_view bytes)
    {
        if (m_text) {
            m_text->append(bytes);
            return;
        }
        m_buffer.append(bytes);
        if (m_buffer.size() >= PartDeflater::kPiece)
            flush();
    }
    // Writes what is buffered and makes the file take it (the system's buffers included); with a deflater, the
    // whole pieces buffered.
    void flush();
    // With a deflater: deflates the rest, ends the stream and makes the file take it.
    void finish();
    // The bytes the file has taken.
    std::uint64_t bytesWritten() const { return m_written; }

private:
    // Writes the bytes into the file and makes it take them.
    void put(std::string_view bytes);

    std::FILE* m_file = nullptr;
    std::string* m_text = nullptr;
    std::string m_place;
    std::string m_buffer;
    PartDeflater* m_deflater = nullptr;
    std::string m_compressed;
    std::uint64_t m_written = 0;
};

// Writes `sheet`'s part, read again from `original`, with its changes and with references moved for the columns
// inserted into any sheet. Throws XmlError when the part cannot be read, UnmovableReference when a reference
// cannot be moved faithfully.
void rewriteWorksheet(ByteSource& original, const Sheet& sheet, const StringTable& strings,
                      const std::vector<ColumnInsert>& inserts, PartOutput& out);

// A cell as the part would hold it: <c r=".." s=".." t=".."><v>..</v></c> (texts inline), under `cellName`.
void appendCellElement(std::string& out, const std::string& cellName, int row, const Cell& cell,
                       const StringTable& strings);

} // namespace platform::excel
