#include "reader/IFilesRange.h"

#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "reader/AutoHelpers.h"
#include "reader/Base64Convertor.h"
#include "reader/IExcel.h"
#include "reader/Messages.h"

#include "platform/excel/Sheet.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/Notifier.h"
#include "platform/win/Paths.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>

namespace pellimor {

namespace IExcel {
IFilesRange s_filesRange;
} // namespace IExcel

namespace {

using platform::text::Variant;

constexpr std::string_view kFilesSheet = "FILES";
// Tags are looked for in these rows of the first column only.
constexpr std::int32_t kLastTagRow = 19;
constexpr std::size_t kChunkCharacters = 1024;
constexpr std::string_view kTimePattern = "dd.mm.yyyy  hh:mm:ss";
// Larger files are not read: the workbook (at most 1 GiB) could not carry them anyway.
constexpr std::size_t kMaxFileSize = 256u << 20;

std::string textOf(const Variant& value)
{
    return value.toText().value_or(std::string());
}

// The extension with its point (".xml"); empty when the name has none.
std::string extensionOf(const std::string& name)
{
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The file's last-modification time as local time; 30.12.1899 midnight (the time value 0) when it cannot be read.
std::string modificationTimeText(const std::filesystem::path& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    platform::text::DateTimeParts parts;
    if (!error)
        parts = platform::text::toLocalParts(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written)));
    return platform::text::formatDateTime(std::string(kTimePattern), parts);
}

// The zlib stream (RFC 1950) of the bytes at the best compression, with the default window and memory.
std::optional<std::string> compress(const std::string& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return std::nullopt;
    out.resize(size);
    return out;
}

// Inflates a zlib stream that must give exactly `size` bytes; nullopt for a damaged or truncated stream and for
// one that gives more or fewer bytes than that. Output never grows past `size`.
std::optional<std::string> decompress(const std::string& packed, std::uint64_t size)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char buffer[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof buffer - stream.avail_out;
        if (out.size() + produced > size) {
            result = Z_DATA_ERROR;
            break;
        }
        out.append(buffer, produced);
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || out.size() != size)
        return std::nullopt;
    return out;
}

// The most Base64 characters (of the alphabet) a zlib stream of a file of `size` bytes can take.
std::uint64_t maxStoredText(std::uint64_t size)
{
    // compressBound of zlib, without its uLong limits: deflate's stored blocks plus the stream's header and trailer.
    const std::uint64_t packed = size + (size >> 12) + (size >> 14) + (size >> 25) + 13 + 6;
    return (packed + 2) / 3 * 4;
}

void errorBox(std::string_view caption, const platform::text::Message& message, const std::string& name)
{
    const auto formatted = platform::text::formatMessage(message, {name});
    if (!formatted.formatted) {
        logError(kStatusProblem, formatted.text);
        return;
    }
    platform::win::notifier().messageBox(formatted.text, std::string(caption), platform::win::BoxIcon::Error,
                                         platform::win::BoxButtons::Ok);
}

} // namespace

IFilesRange::IFilesRange(platform::excel::Worksheet sheet, platform::excel::Range usedRange)
    : ICellsRange(std::move(sheet), std::move(usedRange))
{
    readHeader();
}

void IFilesRange::readHeader()
{
    // A tag standing in several rows counts in the last of them.
    for (std::int32_t row = 1; row <= kLastTagRow; ++row) {
        const std::string tag = textOf(readCell(row, 1));
        if (tag == "#name")
            m_nameRow = row;
        else if (tag == "#type")
            m_typeRow = row;
        else if (tag == "#data")
            m_dataRow = row;
        else if (tag == "#time")
            m_timeRow = row;
        else if (tag == "#size")
            m_sizeRow = row;
    }
    const std::int32_t columns = columnCount();
    for (std::int32_t column = 1; column <= columns; ++column) {
        std::string name = platform::text::trim(textOf(readCell(m_nameRow, column)));
        std::string type = platform::text::trim(textOf(readCell(m_typeRow, column)));
        m_files[std::move(name)] = sFileInfo{std::move(type), column};
        m_nextColumn = column + 1;
    }
}

bool IFilesRange::importFile(const std::string& path, std::iostream* stream)
{
    const std::string name = platform::win::fileNameOf(path);
    if (!stream || !platform::win::isSingleComponent(name))
        return false;
    const std::optional<std::string> bytes = platform::win::readFile(platform::win::toPath(path), kMaxFileSize);
    if (!bytes)
        return false;
    stream->write(bytes->data(), static_cast<std::streamsize>(bytes->size()));

    // The caller has the file now, the current copy from disk, whether or not the sheet can store it.
    const auto entry = m_files.find(name);
    const std::int32_t column = entry != m_files.end() ? entry->second.column : m_nextColumn;
    if (writeFile(column, path, *bytes) && column == m_nextColumn) {
        m_files[name] = sFileInfo{extensionOf(name), column};
        ++m_nextColumn;
    }
    return true;
}

std::string IFilesRange::layoutProblem(std::int32_t column) const
{
    const struct {
        std::int32_t row;
        std::string_view tag;
    } tags[] = {
        {m_nameRow, "#name"}, {m_typeRow, "#type"}, {m_timeRow, "#time"}, {m_sizeRow, "#size"}, {m_dataRow, "#data"}};
    for (const auto& t : tags) {
        if (t.row == 0)
            return std::string(msg::kFilesTagMissing) + "\"" + std::string(t.tag) + "\"";
    }
    // The name, type, time and size are written after the chunks and would replace one of them.
    if (m_dataRow <= std::max({m_nameRow, m_typeRow, m_timeRow, m_sizeRow}))
        return std::string(msg::kFilesDataNotLast);
    if (column <= 1)
        return std::string(msg::kFilesTagColumn);
    return std::string();
}

bool IFilesRange::writeFile(std::int32_t column, const std::string& path, const std::string& bytes)
{
    // Whether the sheet can take the file is decided before a cell is touched, so that a sheet that cannot keeps
    // what it holds.
    const std::string name = platform::win::fileNameOf(path);
    std::string problem = layoutProblem(column);
    std::string text;
    if (problem.empty()) {
        const std::optional<std::string> packed = compress(bytes);
        std::stringstream in(packed.value_or(std::string())), out;
        Base64Convertor convertor;
        if (!packed || convertor.convertTo64(&in, &out) != Base64Convertor::kConverted)
            problem = msg::kFilesNotCompressed;
        text = out.str();
    }
    const auto chunks = static_cast<std::int64_t>((text.size() + kChunkCharacters - 1) / kChunkCharacters);
    if (problem.empty() && std::int64_t(m_vRange.Row()) + m_dataRow - 1 + chunks - 1 > platform::excel::kMaxRows)
        problem = msg::kFilesTooLarge;
    if (!problem.empty()) {
        logMessage(msg::WARNING_FILES_NOT_STORED_P2, {name, problem});
        return false;
    }

    // The whole sheet column is cleared, not only its part inside the used range read with the header: a longer
    // copy stored earlier in this run reaches below that.
    m_vSheet.Columns(m_vRange.Column() + column - 1).ClearContents();
    for (std::int64_t i = 0; i < chunks; ++i)
        setCellText(*this, m_dataRow + static_cast<std::int32_t>(i), column,
                    AnsiText{text.substr(static_cast<std::size_t>(i) * kChunkCharacters, kChunkCharacters)});
    const std::filesystem::path file = platform::win::toPath(path);
    setCellText(*this, m_nameRow, column, toAnsiText(name));
    setCellText(*this, m_typeRow, column, toAnsiText(extensionOf(name)));
    setCellText(*this, m_timeRow, column, toAnsiText(modificationTimeText(file)));
    setCellText(*this, m_sizeRow, column,
                toAnsiText(platform::text::formatInt(static_cast<std::int64_t>(bytes.size()))));
    return true;
}

bool IFilesRange::extractFile(const std::string& name, std::iostream* stream)
{
    // Only a plain file name is ever stored; anything else would become a path when the caller writes the file.
    if (!platform::win::isSingleComponent(name))
        return false;
    const auto entry = m_files.find(name);
    // The tag column holds no file.
    if (entry == m_files.end() || entry->second.column <= 1)
        return false;
    return readColumn(entry->second.column, stream);
}

bool IFilesRange::readColumn(std::int32_t column, std::iostream* stream)
{
    if (column < 1 || !stream)
        return false;
    const std::string name = platform::text::trim(textOf(readCell(m_nameRow, column)));
    if (m_dataRow < 1) {
        errorBox(msg::kFilesConvertCaption, msg::ERROR_FILES_CONVERT_P1, name);
        return false;
    }

    // The declared size bounds everything decoded and unpacked: a stored file cannot hold more than it declares.
    // Only the characters the decoder takes are kept and counted; the line breaks, blanks and "=" that other
    // writers put between them (a text in lines of 76 characters, as mail programs write it) are skipped anyway.
    const std::optional<std::int64_t> size =
        platform::text::parseInt64(platform::text::trim(textOf(readCell(m_sizeRow, column))));
    const std::uint64_t limit = size && *size >= 0 ? maxStoredText(static_cast<std::uint64_t>(*size)) : 0;
    std::string text;
    for (std::int32_t row = m_dataRow;; ++row) {
        const std::string chunk = textOf(readCell(row, column));
        if (chunk.empty())
            break;
        const auto taken =
            static_cast<std::size_t>(std::count_if(chunk.begin(), chunk.end(), &Base64Convertor::decodes));
        if (text.size() + taken > limit) {
            errorBox(msg::kFilesUnpackCaption, msg::ERROR_FILES_UNPACK_P1, name);
            return false;
        }
        std::copy_if(chunk.begin(), chunk.end(), std::back_inserter(text), &Base64Convertor::decodes);
    }

    std::stringstream in(text), packed;
    Base64Convertor convertor;
    if (text.empty() || convertor.convertFrom64(&in, &packed) != Base64Convertor::kConverted || packed.str().empty()) {
        errorBox(msg::kFilesConvertCaption, msg::ERROR_FILES_CONVERT_P1, name);
        return false;
    }
    const std::optional<std::string> bytes = decompress(packed.str(), static_cast<std::uint64_t>(*size));
    if (!bytes) {
        errorBox(msg::kFilesUnpackCaption, msg::ERROR_FILES_UNPACK_P1, name);
        return false;
    }
    stream->write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    stream->seekg(0);
    stream->seekp(0);
    return true;
}

IFilesRange* getFilesRange()
{
    const platform::excel::Worksheet sheet = IExcel::findSheet(kFilesSheet, false);
    if (sheet && !IExcel::s_filesRange.hasRange())
        IExcel::s_filesRange = IFilesRange(sheet, IExcel::usedFromFirstCell(sheet));
    return IExcel::s_filesRange.hasRange() ? &IExcel::s_filesRange : nullptr;
}

std::optional<std::string> readEmbeddedFile(const std::string& name)
{
    IFilesRange* files = getFilesRange();
    if (!files)
        return std::nullopt;
    // The file next to the workbook is the current copy: it wins over the stored one and replaces it in the sheet.
    if (!workbookFolder.empty()) {
        const auto path = platform::win::joinComponent(platform::win::toPath(workbookFolder), name);
        std::stringstream fromDisk;
        if (path && files->importFile(path->string(), &fromDisk))
            return fromDisk.str();
    }
    std::stringstream contents;
    if (!files->extractFile(name, &contents))
        return std::nullopt;
    return contents.str();
}

} // namespace pellimor
