// The real peers of the mail module's end-to-end tests: programs started in the background (aiosmtpd servers,
// kelmar-host) and stopped when the test ends, free loopback ports, and scenario templates filled in.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace mailtest {

namespace fs = std::filesystem;

// A program running beside the test, its output going to a file; killed (if still running) at the end.
class Background {
public:
    Background(const std::vector<std::string>& argv, const fs::path& output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (::posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background() { stop(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Waits for the program to end by itself; its exit code, or -1.
    int wait()
    {
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

inline uint16_t freePort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// An aiosmtpd server storing what it accepts under `out`.
class SmtpServer {
public:
    SmtpServer(const fs::path& folder, std::vector<std::string> extra = {})
        : m_out(folder / "mails"), m_portFile(folder / "port")
    {
        fs::create_directories(folder);
        std::vector<std::string> argv{testsupport::kPython,
                                      testsupport::fixturePath("mailnotify/smtp_server.py").string(),
                                      "--out",
                                      m_out.string(),
                                      "--port-file",
                                      m_portFile.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        m_process = std::make_unique<Background>(argv, folder / "server.log");
        for (int i = 0; i < 200 && !fs::exists(m_portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fs::exists(m_portFile))
            m_port = static_cast<uint16_t>(std::stoi(testsupport::readFile(m_portFile)));
    }

    uint16_t port() const { return m_port; }
    // The stored mails (NNNN.eml), in the order received.
    std::vector<fs::path> mails() const
    {
        std::vector<fs::path> result;
        if (fs::exists(m_out))
            for (const auto& e : fs::directory_iterator(m_out))
                if (e.path().extension() == ".eml")
                    result.push_back(e.path());
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    fs::path m_out;
    fs::path m_portFile;
    std::unique_ptr<Background> m_process;
    uint16_t m_port = 0;
};

inline std::string fill(std::string text, const std::map<std::string, std::string>& values)
{
    for (const auto& [key, value] : values) {
        const std::string mark = "@" + key + "@";
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), value);
    }
    return text;
}

// A controller's folders as the module expects them, with the two program files it checks at start.
inline void makeControllerRoot(const fs::path& root)
{
    fs::create_directories(root / "mnt/mtd/bin");
    fs::create_directories(root / "mnt/mtd/lib");
    fs::create_directories(root / "mnt/user");
    fs::create_directories(root / "tmp");
    testsupport::writeFile(root / "mnt/mtd/bin/7za", "");
    testsupport::writeFile(root / "mnt/mtd/lib/libcurl.so", "");
}

} // namespace mailtest
