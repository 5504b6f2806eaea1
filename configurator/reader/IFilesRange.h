// The embedded-files store: the workbook's sheet "FILES" keeps files of its own, one per column, each compressed
// (zlib, level 9), Base64-encoded and cut into cells of 1024 characters below its "#data" row, with its name,
// extension, modification time and size in the rows tagged "#name", "#type", "#time" and "#size". The tags stand
// in the first column of the sheet's used range, within its rows 1 to 19; rows and columns are counted from the
// used range's first cell.
//
// Files are stored into the sheet as they are read from disk, and taken back out when they are not on disk.
#pragma once

#include "reader/ICellsRange.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

namespace pellimor {

// One stored file: its extension as the "#type" row holds it, and its column.
struct sFileInfo {
    std::string type;
    std::int32_t column = 0;
};

class IFilesRange : public ICellsRange {
public:
    // The empty state: no store.
    IFilesRange() = default;
    // The store over the sheet and its used range; reads the header.
    IFilesRange(platform::excel::Worksheet sheet, platform::excel::Range usedRange);

    // Reads the file at `path`, writes its bytes into the stream at its position (leaving the position after
    // them) and stores it in the sheet under its file name, in its own column when the name is stored already.
    // False, with the sheet and the stream unchanged, when the file cannot be read or its name is no plain file
    // name. A file that was read but that the sheet cannot take (its layout is wrong, the name is the tag
    // column's, the file is too large) is left out of the sheet after a log line saying why: the result is still
    // true, since the stream holds the file.
    bool importFile(const std::string& path, std::iostream* stream);
    // Writes the bytes of the file stored under exactly that name into the stream at its position, then sets the
    // stream's position to 0. False when no file of that name is stored, and (after a message box naming the
    // file) when its cells do not decode to the file they declare.
    bool extractFile(const std::string& name, std::iostream* stream);

    // Finds the tag rows and reads the name and type of every column into the table.
    void readHeader();
    // Stores the bytes of the file at `path` in the column; false (after a log line saying why) when the sheet
    // cannot take them, with every cell as it was.
    bool writeFile(std::int32_t column, const std::string& path, const std::string& bytes);
    // Decodes the file stored in the column into the stream.
    bool readColumn(std::int32_t column, std::iostream* stream);

    std::int32_t m_nameRow = 0;
    std::int32_t m_typeRow = 0;
    std::int32_t m_dataRow = 0;
    std::int32_t m_timeRow = 0;
    std::int32_t m_sizeRow = 0;
    // The column the next new file takes.
    std::int32_t m_nextColumn = 1;
    // File name (compared letter for letter, case included) -> where it is stored.
    std::map<std::string, sFileInfo> m_files;

private:
    // Why the layout cannot take a file in that column; empty when it can.
    std::string layoutProblem(std::int32_t column) const;
};

// The store of the current workbook, built at the first call after a workbook was opened; null when the
// workbook has no sheet "FILES". Valid until the next IExcel::openWorkbook.
IFilesRange* getFilesRange();
// The bytes of the file of exactly that name: the file next to the workbook (the run's workbook folder) when there
// is one, which is then also stored into the sheet, else the copy stored in the sheet; nullopt when the workbook
// has no store, or neither has the file (or its cells do not decode). The controllers take their files through it.
std::optional<std::string> readEmbeddedFile(const std::string& name);

namespace IExcel {
// The embedded-files store of the current workbook; emptied by every openWorkbook.
extern IFilesRange s_filesRange;
} // namespace IExcel

} // namespace pellimor
