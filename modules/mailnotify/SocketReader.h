// The module's framed TCP messages (a 32-bit little-endian total length that counts itself, then the body), read
// one at a time with bounded bodies, the transfer of a whole file over them, and the TCP connect and close helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mailnotify {

// Bodies larger than this are refused: a length from an unauthenticated peer must not decide an allocation.
inline constexpr uint32_t kMaxFrameBody = 1u << 20;
// Files received over a connection larger than this are refused.
inline constexpr uint32_t kMaxReceivedFile = 50u << 20;

struct SocketReader {
    std::vector<uint8_t> body;
    uint32_t bodyLength = 0;
    uint32_t received = 0;
    uint32_t readPos = 0;
    int state = 0; // 0 wait for the length, 1 length partly received, 2 wait for the body, 3 body partly, 4 complete
    uint8_t lengthBytes[4] = {};

    void reset();
    // Takes the next bytes of the body at the read position; false when the body is too short.
    bool take(void* out, uint32_t count);
    bool takeU32(uint32_t& value) { return take(&value, 4); }
    // A text: 32-bit length N, N bytes, one terminating byte. False when it lies beyond the body or N is -1 or -2.
    bool takeText(std::string& text, bool& beyondBody);
};

// Reads one complete framed message into the reader: 0 when complete, -1 on failure. The whole message must arrive
// within `timeoutSec` (scaled; -1: no limit); `maxBody` bounds the body.
int readAllFromSocket(int socket, SocketReader& reader, int timeoutSec, bool reset, uint32_t maxBody = kMaxFrameBody);
// Receives one transferred file into `targetPath` (through "<targetPath>.tmp"); true when it was stored.
bool readFileFromSocket2(int socket, SocketReader& reader, const std::string& targetPath);

// Connects `*socketVar` to a dotted IPv4 host; 0 on success, -1 on failure (the variable then holds -1).
int connectTo(int* socketVar, const char* host, uint16_t port);
void closeSocket(int socket);
void closeSocketVar(int* socketVar);
// Sends all bytes, waiting up to `timeoutSec` for the socket to take them; false when they did not all go out.
bool sendAll(int socket, const void* data, std::size_t size, int timeoutSec);

} // namespace mailnotify
