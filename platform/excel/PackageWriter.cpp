#include "platform/excel/PackageWriter.h"

#include "platform/excel/AutomationError.h"
#include "platform/excel/PartDeflater.h"
#include "platform/excel/SaveFiles.h"
#include "platform/excel/ZipErrors.h"

#include "platform/win/Folders.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::excel {

namespace {

// A part deflated ahead of the archive: libzip copies the compressed bytes as they are, as it does for a part taken
// from the original package.
struct DeflatedPart {
    std::string compressed;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::size_t position = 0;
    zip_error_t error;
};

// Deflates the content (from its file or its bytes) as raw deflate, or takes it deflated already from its file; false
// when its file cannot be read.
bool deflatePart(PartContent& content, DeflatedPart& part)
{
    if (content.file)
        std::rewind(content.file);
    if (content.deflated) {
        part.compressed.resize(static_cast<std::size_t>(content.deflatedBytes));
        if (std::fread(part.compressed.data(), 1, part.compressed.size(), content.file) != part.compressed.size())
            return false;
        part.size = content.size;
        part.crc = content.crc;
        return true;
    }
    PartDeflater deflater;
    std::vector<char> chunk(content.file ? PartDeflater::kPiece : 0);
    std::size_t offset = 0;
    for (;;) {
        const char* input = nullptr;
        std::size_t length = 0;
        if (content.file) {
            length = std::fread(chunk.data(), 1, chunk.size(), content.file);
            if (length < chunk.size() && std::ferror(content.file))
                return false;
            input = chunk.data();
        } else {
            length = std::min(PartDeflater::kPiece, content.bytes.size() - offset);
            input = content.bytes.data() + offset;
            offset += length;
        }
        const bool last = content.file ? std::feof(content.file) != 0 : offset == content.bytes.size();
        if (!deflater.deflate(input, length, last, part.compressed))
            return false;
        if (last) {
            part.size = deflater.size();
            part.crc = deflater.crc();
            return true;
        }
    }
}

zip_int64_t deflatedSource(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* part = static_cast<DeflatedPart*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::size_t n = std::min<std::size_t>(length, part->compressed.size() - part->position);
        std::memcpy(data, part->compressed.data() + part->position, n);
        part->position += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        stat->size = part->size;
        stat->comp_size = part->compressed.size();
        stat->crc = part->crc;
        stat->comp_method = ZIP_CM_DEFLATE;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&part->error);
        delete part;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The part's content deflated, as a source the archive copies; nullptr when the content cannot be read.
zip_source_t* deflatedPartSource(zip_t* archive, PartContent& content)
{
    auto part = std::make_unique<DeflatedPart>();
    zip_error_init(&part->error);
    if (!deflatePart(content, *part)) {
        zip_error_fini(&part->error);
        return nullptr;
    }
    zip_source_t* source = zip_source_function(archive, deflatedSource, part.get());
    if (source)
        part.release(); // freed by the source
    else
        zip_error_fini(&part->error);
    return source;
}

[[noreturn]] void fail(const std::string& message)
{
    throw AutomationError(hresult::ExcelError, message);
}

void syncPath(const std::filesystem::path& path, bool directory)
{
    const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The message when the file may not be written; `reason` is the system's text.
std::string readOnlyMessage(const std::string& fullName, const std::string& reason)
{
    return notSavedPrefix(fullName) + "файл защищён от записи (" + reason +
           "). Изменения, сделанные этим запуском (столбец ошибок, файлы), не записаны; файл на диске не изменён.";
}

} // namespace

std::string notSavedPrefix(const std::string& fullName)
{
    return "Книга <" + fullName + "> не сохранена: ";
}

std::string changedOnDiskMessage(const std::string& fullName)
{
    return notSavedPrefix(fullName) +
           "файл изменён на диске после того, как программа его прочитала. Изменения, сделанные "
           "этим запуском (столбец ошибок, файлы), не записаны; запустите обработку ещё раз.";
}

WrittenPackage writePackage(const Package& original, std::map<std::string, PartContent>& replaced,
                            const std::set<std::string>& removed, const std::filesystem::path& target,
                            const FileIdentity& expected)
{
    const std::string name = target.string();
    // Through a symbolic link the link's target is replaced, beside it, and the link stays as it was.
    const auto file = fileBehind(target);
    if (!file)
        fail(notSavedPrefix(name) + "файла больше нет на диске.");
    struct stat targetStat;
    if (::stat(file->c_str(), &targetStat) != 0)
        fail(notSavedPrefix(name) + "файла больше нет на диске.");

    const std::filesystem::path folder = file->parent_path();
    removeStaleSaveFiles(folder);
    std::string why;
    const std::string temporary = createSaveFile(folder, why).string();
    if (temporary.empty())
        fail(notSavedPrefix(name) + "не удалось создать временный файл в её папке (" + why + ").");
    struct Cleanup {
        std::string path;
        bool keep = false;
        ~Cleanup()
        {
            if (!keep)
                ::unlink(path.c_str());
        }
    } cleanup{temporary};

    int error = 0;
    zip_t* out = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out)
        fail(notSavedPrefix(name) + "не удалось открыть временный файл.");
    zip_t* source = original.archive();
    auto abandon = [&](const std::string& what) {
        const std::string reason = zipErrorReason(zip_get_error(out));
        zip_discard(out);
        for (auto& [part, content] : replaced)
            if (content.file) {
                std::fclose(content.file);
                content.file = nullptr;
            }
        fail(notSavedPrefix(name) + what + " (" + reason + ").");
    };
    const auto& names = original.partNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& part = names[i];
        if (removed.count(part))
            continue;
        const char* storedName = zip_get_name(source, i, ZIP_FL_ENC_RAW);
        zip_source_t* data = nullptr;
        const auto it = replaced.find(part);
        const bool isReplaced = it != replaced.end();
        if (isReplaced)
            data = deflatedPartSource(out, it->second);
        else
            data = zip_source_zip(out, source, i, 0, 0, -1); // the stored bytes, not inflated again
        if (!data)
            abandon("не удалось взять часть " + part);
        const zip_int64_t index = zip_file_add(out, storedName ? storedName : part.c_str(), data, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(data);
            abandon("не удалось записать часть " + part);
        }
        if (isReplaced) // deflated already: the archive copies the bytes
            zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    }
    int commentLength = 0;
    if (const char* comment = zip_get_archive_comment(source, &commentLength, ZIP_FL_ENC_RAW);
        comment && commentLength > 0)
        zip_set_archive_comment(out, comment, static_cast<zip_uint16_t>(commentLength));
    if (zip_close(out) != 0)
        abandon("не удалось дописать архив");
    for (auto& [part, content] : replaced)
        if (content.file) {
            std::fclose(content.file);
            content.file = nullptr;
        }

    keepOwnership(temporary, targetStat);
    syncPath(temporary, false);
    // What was written becomes what the workbook holds: its bytes are read from the temporary file, which no one
    // else writes, and its identity survives the rename.
    WrittenPackage written;
    try {
        written.package = Package::load(temporary, original.limits(), name);
    } catch (const AutomationError& e) {
        fail(notSavedPrefix(name) + "записанный файл не читается (" + e.what() + ").");
    }
    const auto writtenIdentity = identityOf(temporary);
    if (!writtenIdentity)
        fail(notSavedPrefix(name) + "записанный файл не читается.");
    written.identity = *writtenIdentity;
    // The user's newer file always wins: look once more just before replacing it, at its content too (an edit of the
    // same size with its old time put back looks unchanged otherwise).
    const auto now = identityOf(*file);
    if (!now || *now != expected || !fileHolds(*file, original.bytes()))
        fail(changedOnDiskMessage(name));
    // A file its user may not write is the user's word that nothing writes it, although its folder lets a rename
    // replace it.
    if (const platform::win::Status writable = platform::win::mayReplaceFile(*file); !writable)
        fail(readOnlyMessage(name, platform::win::systemErrorText(writable.code)));
    if (std::rename(temporary.c_str(), file->c_str()) != 0)
        fail(notSavedPrefix(name) + "не удалось заменить файл (" + std::strerror(errno) + ").");
    cleanup.keep = true;
    syncPath(folder, true);
    return written;
}

} // namespace platform::excel
