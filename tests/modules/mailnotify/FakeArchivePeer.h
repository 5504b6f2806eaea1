// A small archive peer of our own on loopback, speaking what the archive client expects of it: a connection answer
// on connect, then, for every request it receives, the answer frames of its script. Requests are kept byte for byte.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace archivetest {

inline std::string le16(uint16_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
}

inline std::string le32(uint32_t v)
{
    return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16));
}

inline std::string frame(const std::string& body)
{
    return le32(static_cast<uint32_t>(body.size() + 4)) + body;
}

inline std::string text(const std::string& s)
{
    return le32(static_cast<uint32_t>(s.size())) + s + std::string(1, '\0');
}

// A DArcEventRecord.
inline std::string record(uint32_t seconds, uint32_t microseconds, uint16_t previous, uint16_t next, uint32_t user)
{
    return std::string(8, 'x') + le16(previous) + le32(seconds) + le32(microseconds) + le16(next) + le32(user);
}

// The first answer frame's body start: command, kind, five unread bytes, period, parameter count.
inline std::string answerHeader(uint32_t count, uint8_t command = 3, uint8_t kind = 3)
{
    return std::string{static_cast<char>(command), static_cast<char>(kind)} + std::string(5, '\0') + le32(1) + le32(2) +
           le32(count);
}

struct Script {
    std::string greeting = frame(std::string("\x01\x01", 2));
    std::vector<std::string> answer; // the bytes sent after each request, in pieces sent one by one
    bool closeAfterAnswer = false;
    bool hangUpAtOnce = false; // close each connection as soon as it is accepted
};

class FakeArchivePeer {
public:
    explicit FakeArchivePeer(Script script) : m_script(std::move(script))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t n = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeArchivePeer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    FakeArchivePeer(const FakeArchivePeer&) = delete;
    FakeArchivePeer& operator=(const FakeArchivePeer&) = delete;

    uint16_t port() const { return m_port; }
    std::vector<std::string> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    int connections() const { return m_connections; }

private:
    void serve()
    {
        std::vector<int> open;
        while (!m_stop) {
            int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                break;
            ++m_connections;
            if (m_script.hangUpAtOnce) {
                ::close(c);
                continue;
            }
            open.push_back(c);
            sendAll(c, m_script.greeting);
            // One request: a 23-byte frame (read whole, whatever its length says, to show what the client sent).
            std::string request;
            char buffer[64];
            while (request.size() < 23) {
                timeval tv{5, 0};
                ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                ssize_t n = ::recv(c, buffer, 23 - request.size(), 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            if (request.empty())
                continue;
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            for (const auto& piece : m_script.answer) {
                sendAll(c, piece);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (m_script.closeAfterAnswer) {
                ::close(c);
                open.pop_back();
            }
        }
        for (int c : open)
            ::close(c);
    }
    static void sendAll(int c, const std::string& bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = ::send(c, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }

    Script m_script;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

} // namespace archivetest
