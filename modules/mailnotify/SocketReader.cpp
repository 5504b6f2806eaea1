/*
 * Receives length-prefixed messages from a socket, and on top of them whole files, and also opens,
 * closes and writes sockets. A SocketReader holds the progress of one message, so a read that
 * stopped halfway can go on in a later call without reset; once the body is complete, the take
 * methods consume it from readPos onwards. A file arrives as a header message followed by data
 * messages and gets its final name only when all its bytes are stored.
 */
#include "modules/mailnotify/SocketReader.h"

#include "modules/mailnotify/MailUtils.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mailnotify {

namespace {

int breakOn(int line)
{
    logPrintf("%s, %s:  break on (%s, %d)", kComponent, "readFromSocket", "SocketReader.cpp", line);
    return -1;
}

} // namespace

void SocketReader::reset()
{
    body.clear();
    // Clearing alone would keep the capacity, so one large message would hold its memory for the
    // life of the reader.
    body.shrink_to_fit();
    bodyLength = received = readPos = 0;
    state = 0;
}

bool SocketReader::take(void* out, uint32_t count)
{
    // readPos never passes bodyLength here, so the unsigned subtraction cannot wrap. On failure
    // nothing is consumed.
    if (bodyLength - readPos < count)
        return false;
    std::memcpy(out, body.data() + readPos, count);
    readPos += count;
    return true;
}

bool SocketReader::takeText(std::string& text, bool& beyondBody)
{
    beyondBody = false;
    uint32_t n = 0;
    if (!takeU32(n)) {
        beyondBody = true;
        return false;
    }
    // These two lengths stand for no text at all: the result is false with beyondBody still false,
    // which tells this case from a body that is too short.
    if (n == 0xFFFFFFFFu || n == 0xFFFFFFFEu)
        return false;
    // The length leaves out one closing byte, which must be present too: a text of 3 needs 4
    // bytes. The 64-bit sum keeps a huge length from wrapping to a small one.
    if (static_cast<uint64_t>(bodyLength - readPos) < static_cast<uint64_t>(n) + 1) {
        beyondBody = true;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(body.data() + readPos), n);
    readPos += n + 1;
    return true;
}

int readAllFromSocket(int socket, SocketReader& reader, int timeoutSec, bool reset, uint32_t maxBody)
{
    if (reset)
        reader.reset();
    // State 4 is a completed message, so the next read starts with a new length; states 1 and 3
    // carry on with a partial length or body.
    if (reader.state == 4)
        reader.state = 0;
    // The time-out bounds the whole message, not each receive: a peer that sends a byte now and then must not hold
    // its connection (and one of the few receivers) for ever.
    using Clock = std::chrono::steady_clock;
    const uint32_t limitMs = timeoutSec < 0 ? 0 : scaledMs(static_cast<uint32_t>(timeoutSec) * 1000u);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int waitMs = -1;
        if (timeoutSec >= 0) {
            // Rounding up keeps a remainder below one millisecond from becoming a zero wait. A
            // negative time-out leaves waitMs at -1, without a deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = static_cast<int>(std::max<long long>(left, 0));
        }
        int ready = waitSocket(socket, false, waitMs);
        if (ready <= 0)
            return breakOn(__LINE__);
        if (reader.state == 0 || reader.state == 1) {
            uint32_t have = reader.state == 0 ? 0 : reader.received;
            // Only the missing length bytes are requested, so none of the body is swallowed.
            // MSG_DONTWAIT makes a wake-up without data end the read instead of blocking past the
            // deadline.
            ssize_t n = ::recv(socket, reader.lengthBytes + have, 4 - have, MSG_DONTWAIT);
            if (n <= 0) {
                if (reader.state == 0)
                    logPrintf("%s, %s:  readNone: recv(%d)", kComponent, "readFromSocket", static_cast<int>(n));
                return breakOn(__LINE__);
            }
            reader.received = have + static_cast<uint32_t>(n);
            if (reader.received < 4) {
                reader.state = 1;
                continue;
            }
            uint32_t length = uint32_t{reader.lengthBytes[0]} | (uint32_t{reader.lengthBytes[1]} << 8) |
                              (uint32_t{reader.lengthBytes[2]} << 16) | (uint32_t{reader.lengthBytes[3]} << 24);
            // The length is little-endian and counts its own 4 bytes: 0A 00 00 00 announces a body
            // of 6. The check precedes the resize, so a peer cannot demand more memory than
            // maxBody.
            if (length < 4 || length - 4 > maxBody)
                return breakOn(__LINE__);
            reader.bodyLength = length - 4;
            reader.body.resize(reader.bodyLength);
            reader.received = 0;
            reader.readPos = 0;
            // An empty body must finish here, as a receive of 0 bytes would return 0 and look like
            // a closed connection.
            if (reader.bodyLength == 0) {
                reader.state = 4;
                return 0;
            }
            reader.state = 3; // the next readiness wait above stands for the zero time-out probe of state 2
            continue;
        }
        ssize_t n =
            ::recv(socket, reader.body.data() + reader.received, reader.bodyLength - reader.received, MSG_DONTWAIT);
        if (n <= 0)
            return breakOn(__LINE__);
        reader.received += static_cast<uint32_t>(n);
        if (reader.received == reader.bodyLength) {
            reader.state = 4;
            return 0;
        }
    }
}

bool readFileFromSocket2(int socket, SocketReader& reader, const std::string& targetPath)
{
    const char* op = "readFileFromSocket2";
    // Unread bytes of a message the caller has already received are taken as the header; otherwise
    // the header is read as a new message.
    if (reader.readPos >= reader.bodyLength && readAllFromSocket(socket, reader, 15, true) != 0)
        return false;
    uint32_t fileSize = 0;
    uint32_t nameLength = 0;
    if (!reader.takeU32(fileSize) || !reader.takeU32(nameLength)) {
        logPrintf("%s, %s:  readData: Invalid size pack", kComponent, "readData");
        return false;
    }
    if (static_cast<int32_t>(nameLength) < 0)
        return false;
    // The sender's file name is skipped: the stored name is the caller's alone.
    if (static_cast<uint64_t>(reader.bodyLength - reader.readPos) < static_cast<uint64_t>(nameLength) + 1) {
        logPrintf("%s, %s:  readData: Invalid size pack", kComponent, "readData");
        return false;
    }
    reader.readPos += nameLength + 1;
    if (fileSize > kMaxReceivedFile) {
        logPrintf("%s, %s:  file too big (%u > %u)", kComponent, op, fileSize, kMaxReceivedFile);
        return false;
    }
    const std::string tmp = targetPath + ".tmp";
    // O_EXCL refuses an existing temporary file, so two transfers to the same target cannot write
    // into one another.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        logPrintf("%s, %s:  fopen ERR(%d, %s) = %s", kComponent, op, errno, std::strerror(errno), tmp.c_str());
        return false;
    }
    auto fail = [&] {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    uint64_t stored = 0;
    // An announced size of 100 is met by bodies of 60 and 40, for example. A size of 0 expects no
    // data message and leaves an empty file.
    while (stored < fileSize) {
        if (readAllFromSocket(socket, reader, 15, true) != 0)
            return fail();
        // Data beyond the announced size fails the whole transfer; it is not cut to fit.
        if (stored + reader.bodyLength > fileSize) {
            logPrintf("%s, %s:  more data than announced (%u)", kComponent, op, fileSize);
            return fail();
        }
        const uint8_t* p = reader.body.data();
        std::size_t left = reader.bodyLength;
        while (left > 0) {
            // write may take fewer bytes than offered, so the loop continues from where it
            // stopped.
            ssize_t n = ::write(fd, p, left);
            if (n <= 0) {
                logPrintf("%s, %s:  fwrite ERR(%d, %s)", kComponent, op, errno, std::strerror(errno));
                return fail();
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        stored += reader.bodyLength;
        // Marking the body as consumed makes the next call read a fresh header instead of taking
        // file data for one.
        reader.readPos = reader.bodyLength;
    }
    // The data must reach the disk before the rename, or a power failure could leave the final
    // name on an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        logPrintf("%s, %s:  fwrite ERR(%d, %s)", kComponent, op, errno, std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Both names lie in the same folder, so the rename replaces an existing target in one step and
    // a reader sees either the old file or the whole new one.
    if (::rename(tmp.c_str(), targetPath.c_str()) != 0) {
        logPrintf("%s, %s:  rename ERR(%d, %s)", kComponent, op, errno, std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

int connectTo(int* socketVar, const char* host, uint16_t port)
{
    logPrintf("%s, %s:  socket(%d), host(%s), port(%d)", kComponent, "connect", *socketVar, host, port);
    // The old connection is closed first and the variable becomes -1; it receives the new
    // descriptor only once connected.
    closeSocketVar(socketVar);
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        // A lack of descriptors is passing: the caller's job fails and is tried again later.
        logPrintf("%s, %s:  socket()", kComponent, "connect");
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // The host must be a numeric IPv4 address, as inet_pton resolves no names.
    if (::inet_pton(AF_INET, host, &address.sin_addr) != 1 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        logPrintf("%s, %s:  can't connect(%d, %s)", kComponent, "connect", errno, std::strerror(errno));
        ::close(s);
        *socketVar = -1;
        return -1;
    }
    *socketVar = s;
    return 0;
}

void closeSocket(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

void closeSocketVar(int* socketVar)
{
    // The -1 stored after closing makes a repeated call harmless and keeps it from closing a
    // descriptor number reused elsewhere.
    if (*socketVar >= 0) {
        closeSocket(*socketVar);
        *socketVar = -1;
    }
}

bool sendAll(int socket, const void* data, std::size_t size, int timeoutSec)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // The time-out applies to each wait, not to the whole transfer, unlike in
        // readAllFromSocket. A false result may leave part of the data sent.
        if (waitSocket(socket, true, static_cast<int>(scaledMs(timeoutSec * 1000u))) <= 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the process.
        ssize_t n = ::send(socket, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace mailnotify
