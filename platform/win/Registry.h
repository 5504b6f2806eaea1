// The registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER kept together in one text file of the registry export
// format (RegFile.h). The file is $QOR_REGISTRY, else $XDG_CONFIG_HOME/QOR/registry.reg (XDG_CONFIG_HOME
// defaulting to ~/.config). Every read reads the file again, so that a change made on disk by another process (the
// installer, an administrator's editor) is seen at once. Writes replace the file atomically under a lock, so that
// two writing processes never lose each other's values and a reader never sees half a file.
#pragma once

#include "platform/win/Status.h"

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

enum class Hive { LocalMachine, CurrentUser };

// Where the registry file is, from the environment at the time of the call.
std::filesystem::path registryFile();
// A folder named by a registry value. One that is not absolute lies relative to the registry file's folder, so
// that an installation described by a registry file beside it works wherever it lies.
std::filesystem::path registryFolder(std::string_view value);

class Registry {
public:
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
    // A registry file larger than this is refused: it cannot be one that the installer or an editor made.
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    Registry();
    explicit Registry(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }

    bool keyExists(Hive hive, std::string_view keyPath) const;

    // The text value `name` ("" for the key's default value) of the key, like a narrow read into a caller's buffer
    // of `bufferBytes` bytes: the value must fit with its terminating zero, counting one byte per character as in
    // the ANSI code page. nullopt when the key or the value is missing, the value is not text, or it does not fit.
    // An empty text is a value like any other.
    std::optional<std::string> readString(Hive hive, std::string_view keyPath, std::string_view name,
                                          std::size_t bufferBytes = kNoLimit) const;

    // The names of the key's direct subkeys, in the file's order.
    std::vector<std::string> subkeys(Hive hive, std::string_view keyPath) const;

    // Sets a text value, creating the key, the file and its folder when missing. A new file is made 0600 (values
    // may hold passwords); an existing file keeps its permissions. A file with lines this layer cannot
    // understand is not rewritten (it would lose them): the write fails and says which lines. A value or name with
    // a line break or a zero byte cannot be written in this format and is refused.
    Status writeString(Hive hive, std::string_view keyPath, std::string_view name, std::string_view value);

private:
    std::filesystem::path m_file;
};

} // namespace platform::win
