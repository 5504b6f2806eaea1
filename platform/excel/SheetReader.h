// Reading the large parts of a workbook with the streaming scanner: the shared strings and the worksheets.
#pragma once

#include "platform/excel/Sheet.h"
#include "platform/excel/StringTable.h"
#include "platform/excel/XmlScanner.h"

#include <string>
#include <vector>

namespace platform::excel {

// Elements count only in SpreadsheetML's main namespace: the prefix the root binds to it (usually none) is the one
// element names must carry.
class MainNames {
public:
    // From the root element's start tag; throws XmlError for a root that is not `rootName` in that namespace.
    MainNames(const XmlScanner& root, std::string_view rootName);
    // The local name of the current element when it is in the main namespace, else empty.
    std::string_view local(const XmlScanner& x) const;
    // A name for a new element in the main namespace.
    std::string qualified(std::string_view localName) const;

private:
    std::string m_prefix;
};

// Appends every <si> item of the shared-string part to `strings`; returns how many there were.
std::size_t readSharedStrings(ByteSource& source, StringTable& strings,
                              std::size_t chunkSize = XmlScanner::kDefaultChunk);

// Reads a worksheet part into `sheet` (rows, cells, columns, view). String cells refer to `strings`, which holds
// `sharedCount` shared strings at its front; other texts are appended to it. `cellBudget` is decreased by the cells
// read and the read fails when it would go below zero. Throws XmlError for a part that cannot be read.
void readWorksheet(ByteSource& source, Sheet& sheet, StringTable& strings, std::size_t sharedCount,
                   std::size_t& cellBudget, std::size_t chunkSize = XmlScanner::kDefaultChunk);

// Whether an extension of a worksheet (<ext uri="...">) keeps cell positions only where a column insert moves them
// (xm:sqref and xm:f): Excel 2010's data validations, conditional formats and sparklines.
bool isMovableSheetExtension(std::string_view uri);

// Excel writes characters that XML cannot carry as "_xHHHH_" (and a literal "_x" sequence with its underscore as
// "_x005F_"); these turn such text back into characters, and characters into such text.
void decodeCellTextEscapes(std::string& text);
void appendCellTextEscaped(std::string& out, std::string_view text);

// "2024-03-05T10:20:30" (the "d" cell type) as a serial date; false when it is not such a text.
bool parseIsoDate(std::string_view text, double& serial);

} // namespace platform::excel
