// Writing a worksheet part again after the automation calls changed the sheet: the original part is streamed
// through and copied byte for byte, except the cells, rows, columns and view that changed, which are written from
// what the layer holds. Whatever the layer does not understand in the part passes through untouched.
#pragma once

#include "platform/excel/ReferenceShift.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/SheetReader.h"
#include "platform/excel/XmlScanner.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform::excel {

// Buffered output into a file; without a file the output is dropped (a dry run that only checks).
class PartOutput {
public:
    explicit PartOutput(std::FILE* file) : m_file(file) {}
    ~PartOutput() { flush(); }
    void write(std::string_view bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= (1u << 20))
            flush();
    }
    void flush();

private:
    std::FILE* m_file;
    std::string m_buffer;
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
