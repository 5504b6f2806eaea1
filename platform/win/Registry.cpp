/*
 * Stores and looks up registry values in one text file. Each read call parses the whole file
 * afresh, so the path is all that is kept between calls, and a file that fails to load reads as an
 * empty registry. A write finds the real file behind links, locks its folder, loads the file under
 * that lock, changes one value and replaces the file. It gives up before the replacement when
 * loading reports an error or unreadable lines.
 */
#include "platform/win/Registry.h"

#include "platform/text/Text.h"
#include "platform/win/Descriptors.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"
#include "platform/win/RegFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::win {

namespace {

std::string fullKeyPath(Hive hive, std::string_view keyPath)
{
    std::string path = hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
    path.append(keyPath);
    return path;
}

// Gives an empty registry when the file cannot be read. ENOENT leaves `status` at success, so a
// first write starts from nothing, while other errors reach it and stop the write from replacing
// contents it never saw.
RegFile load(const fs::path& file, std::vector<std::string>* problems, Status* status)
{
    Status readStatus;
    const auto content = readFile(file, Registry::kMaxFileBytes, &readStatus);
    if (!content) {
        if (status && readStatus.code != ENOENT)
            *status = readStatus;
        return RegFile();
    }
    return RegFile::parse(*content, problems);
}

bool writable(std::string_view text)
{
    // The length 3 is spelled out because a plain literal would end at its zero byte and leave
    // that byte unsearched.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace

fs::path registryFile()
{
    // An empty QOR_REGISTRY counts as unset, and a relative XDG_CONFIG_HOME is ignored below.
    if (const char* path = std::getenv("QOR_REGISTRY"); path && *path)
        return path;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path base = (config && config[0] == '/') ? fs::path(config) : homeFolder() / ".config";
    return base / "QOR" / "registry.reg";
}

fs::path registryFolder(std::string_view value)
{
    fs::path folder = toPath(value);
    if (folder.is_relative())
        folder = registryFile().parent_path() / folder;
    return folder;
}

Registry::Registry() : m_file(registryFile()) {}

Registry::Registry(fs::path file) : m_file(std::move(file)) {}

bool Registry::keyExists(Hive hive, std::string_view keyPath) const
{
    return load(m_file, nullptr, nullptr).keyExists(fullKeyPath(hive, keyPath));
}

// With `bufferBytes` 4 a text of three characters fits beside its zero, and one of four gives
// nullopt.
std::optional<std::string> Registry::readString(Hive hive, std::string_view keyPath, std::string_view name,
                                                std::size_t bufferBytes) const
{
    const RegFile file = load(m_file, nullptr, nullptr);
    const RegKey* key = file.findKey(fullKeyPath(hive, keyPath));
    if (!key)
        return std::nullopt;
    const RegValue* value = key->findValue(name);
    if (!value || !value->isText)
        return std::nullopt;
    // One byte per character in the ANSI code page, and the terminating zero.
    if (bufferBytes != kNoLimit && text::length(value->data) + 1 > bufferBytes)
        return std::nullopt;
    return value->data;
}

std::vector<std::string> Registry::subkeys(Hive hive, std::string_view keyPath) const
{
    return load(m_file, nullptr, nullptr).subkeys(fullKeyPath(hive, keyPath));
}

Status Registry::writeString(Hive hive, std::string_view keyPath, std::string_view name, std::string_view value)
{
    // A path made of separators alone is empty too; it would put the value on the root itself.
    if (RegFile::normalKeyPath(keyPath).empty())
        return Status::failure("registry write without a key path");
    if (!writable(name) || !writable(value) || !writable(keyPath))
        return Status::failure("a registry value with a line break or a zero byte cannot be stored");

    // A registry file reached through a symbolic link is written where the link points.
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist yet, so a first write
    // resolves as well.
    fs::path target = fs::weakly_canonical(m_file, ec);
    if (ec)
        target = m_file;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!createFolderChain(folder))
        return Status::failure("cannot create the registry folder " + folder.string());

    // Writers lock the folder, not the file, because every write replaces the file by renaming a new one over it.
    const UniqueFd lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lock.valid())
        return Status::systemFailure(errno, "open " + folder.string());
    if (Status s = lockExclusive(lock.get(), std::chrono::seconds(10), "the registry folder " + folder.string()); !s)
        return s;

    // Loaded only once the lock is held: a copy read earlier could miss another writer's value,
    // and replacing the file would then drop it.
    std::vector<std::string> problems;
    Status readStatus;
    RegFile file = load(target, &problems, &readStatus);
    if (!readStatus)
        return readStatus;
    if (!problems.empty()) {
        std::string text =
            "the registry file " + target.string() + " is not rewritten, it has lines that cannot be read:";
        for (const auto& p : problems)
            text += " " + p + ";";
        return Status::failure(text);
    }
    file.setText(fullKeyPath(hive, keyPath), name, value);
    return writeFileAtomically(target, file.text(), FileAccess::Keep);
}

} // namespace platform::win
