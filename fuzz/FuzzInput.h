// What every fuzz target shares: the input as a string, a private scratch file for targets whose code under test
// reads a file by its path, and the input as bytes waiting on a socket for targets whose code reads one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace fuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process under the temporary folder, made once, reused by every input and removed at exit.
inline const std::filesystem::path& scratchFolder()
{
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("pellimor-fuzz-" + std::to_string(getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline void writeScratch(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sends the bytes (as far as the peer takes them), then shuts the sending side, so the reader meets the end after them.
inline void sendAndShut(int socket, const std::uint8_t* data, std::size_t size)
{
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(socket, SHUT_WR);
}

// A connected socket pair whose first end has the bytes to read and then the end of the stream; false when the system
// gives no pair. A pair buffers 64 KiB without a reader, so longer inputs are cut there.
inline bool socketPairHolding(const std::uint8_t* data, std::size_t size, int pair[2])
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return false;
    sendAndShut(pair[1], data, size);
    return true;
}

} // namespace fuzz
