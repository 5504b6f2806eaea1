#include "platform/excel/PackageWriter.h"

#include "platform/excel/AutomationError.h"
#include "platform/excel/SaveFiles.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::excel {

namespace {

// Rewritten parts are deflated at level 3. Measured on a worksheet part of 210 MB (100 000 rows of the sample's
// Signals sheet): level 1 takes 1.0 s and gives 26.3 MB, level 3 1.4 s and 22.6 MB, level 6 2.3 s and 19.4 MB.
// Level 3 keeps the file within a fifth of level 6 at three fifths of its time; the save of a large sheet is
// otherwise mostly deflate.
constexpr int kDeflateLevel = 3;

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
        const std::string reason = zip_strerror(out);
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
        if (isReplaced && it->second.file) {
            std::rewind(it->second.file);
            data = zip_source_filep(out, it->second.file, 0, -1);
            if (data)
                it->second.file = nullptr; // owned by the source now
        } else if (isReplaced) {
            data = zip_source_buffer(out, it->second.bytes.data(), it->second.bytes.size(), 0);
        } else {
            data = zip_source_zip(out, source, i, 0, 0, -1); // the stored bytes, not inflated again
        }
        if (!data)
            abandon("не удалось взять часть " + part);
        const zip_int64_t index = zip_file_add(out, storedName ? storedName : part.c_str(), data, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(data);
            abandon("не удалось записать часть " + part);
        }
        if (isReplaced)
            zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel);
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

    ::chmod(temporary.c_str(), targetStat.st_mode & 07777);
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
    if (std::rename(temporary.c_str(), file->c_str()) != 0)
        fail(notSavedPrefix(name) + "не удалось заменить файл (" + std::strerror(errno) + ").");
    cleanup.keep = true;
    syncPath(folder, true);
    return written;
}

} // namespace platform::excel
