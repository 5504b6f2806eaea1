/*
 * Keeps a log of expressions for which the parser could not reach one finished tree. The target
 * path is worked out anew for each record, from the folder set by the caller or, while that is
 * empty, from the per-user folder. Each step that fails ends the append quietly, so logging never
 * disturbs the parse that asked for it.
 */
#include "expr/BadExprFile.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"

#include <fstream>
#include <system_error>

namespace pellimor::expr {

namespace {

std::filesystem::path& folderSetting()
{
    static std::filesystem::path folder;
    return folder;
}

} // namespace

void setBadExpressionFolder(const std::filesystem::path& folder)
{
    folderSetting() = folder;
}

std::filesystem::path badExpressionFile()
{
    if (!folderSetting().empty())
        return folderSetting() / "bad_expr.txt";
    // The run's work folder in the per-user private folder; the program's own folder is not writable for users.
    const auto temp = platform::win::privateTempFolder();
    if (!temp)
        return {};
    return *temp / "Pellimor" / "bad_expr.txt";
}

void appendBadExpression(std::string_view expression)
{
    const std::filesystem::path path = badExpressionFile();
    if (path.empty())
        return;
    std::string record = platform::text::toCp1251(expression);
    // The 2 is the CR LF added below. Windows-1251 has one byte per character, so cutting to
    // 1048574 bytes cannot split one.
    if (record.size() + 2 > kBadExpressionFileLimit)
        record.resize(kBadExpressionFileLimit - 2); // a record alone never takes the file beyond its limit
    record += "\r\n";

    if (!platform::win::createFolderChain(path.parent_path()))
        return;
    std::error_code error;
    if (std::filesystem::is_symlink(path, error))
        return;
    const bool exists = std::filesystem::exists(path, error);
    const std::uintmax_t size = exists ? std::filesystem::file_size(path, error) : 0;
    // A file of 1048570 bytes and a 10-byte record make 1048580, over 1048576, so the file is
    // truncated first; a sum equal to the limit still appends. If the size could not be read, its
    // value means nothing and the record is appended.
    const bool startOver = !error && size + record.size() > kBadExpressionFileLimit;

    std::ofstream file(path, std::ios::binary | (startOver ? std::ios::trunc : std::ios::app));
    if (!file)
        return;
    if (!exists)
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     error);
    file.write(record.data(), static_cast<std::streamsize>(record.size()));
}

} // namespace pellimor::expr
