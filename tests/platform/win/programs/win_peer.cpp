// The other process of the platform/win tests. It reports to the test on its standard output, one line per step,
// so that the test can hand-shake with it instead of sleeping. Modes:
//   registry-writes <file> <prefix> <count>  writes HKCU\Software\QOR\Test\<prefix>_<i> = same; prints "done"
//   mutex <name>                             prints "exists <0|1> owned <0|1>"; holds it until stdin closes
//   register <name>...                       prints the number of each registered message, one per line
//   window <title> [--foreign-uid] [--no-stdin] [--notify <handle>]
//       the first instance of the hand-off: answers "WM_GIVE_ME_HANDLE" by sending "WM_TAKE_MY_HANDLE" back,
//       takes the path of WM_COPYDATA and prints it ("path <text>") from the posted "WM_DELAY_FOR_PROCESS_XLS_FILE";
//       answers "TEST_ECHO" with lParam * 2; ends on WM_CLOSE ("closing") or when stdin closes (unless
//       --no-stdin). Prints "ready <handle>", or with --notify sends "TEST_READY" (wParam = its handle) there.
//       --foreign-uid: its credential check sees every peer as another user.
//   handoff <path>                           the second instance: broadcasts "WM_GIVE_ME_HANDLE", sends its path
//                                            in a 260-byte WM_COPYDATA when asked; prints "copied <answer>" and
//                                            "answered <n>"
//   send <handle> <message> <lParam> [<bytes>]  sends (with a WM_COPYDATA of <bytes> zero bytes when given);
//                                            prints "reply <answer>" or "reply none"
//   post <handle> <message> <lParam>         prints "posted <0|1>"
#include "platform/win/NamedMutex.h"
#include "platform/win/Registry.h"
#include "platform/win/WindowMessages.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::win;

namespace {

void say(const std::string& line)
{
    std::cout << line << std::endl;
}

std::string answerText(const std::optional<std::int64_t>& answer)
{
    return answer ? std::to_string(*answer) : std::string("none");
}

int registryWrites(const std::string& file, const std::string& prefix, int count)
{
    Registry registry(file);
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + "_" + std::to_string(i);
        if (Status s = registry.writeString(Hive::CurrentUser, "Software\\QOR\\Test", name, name); !s) {
            say("failed " + s.text);
            return 1;
        }
    }
    say("done");
    return 0;
}

int holdMutex(const std::string& name)
{
    NamedMutex mutex(name);
    say("exists " + std::to_string(mutex.alreadyExists()) + " owned " + std::to_string(mutex.owned()));
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

int firstInstance(int argc, char** argv)
{
    const std::string title = argv[2];
    bool foreign = false;
    bool useStdin = true;
    WindowHandle notify = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--foreign-uid") == 0)
            foreign = true;
        else if (std::strcmp(argv[i], "--no-stdin") == 0)
            useStdin = false;
        else if (std::strcmp(argv[i], "--notify") == 0 && i + 1 < argc)
            notify = std::strtoull(argv[++i], nullptr, 10);
    }
    const MessageId give = registerMessage("WM_GIVE_ME_HANDLE");
    const MessageId take = registerMessage("WM_TAKE_MY_HANDLE");
    const MessageId delay = registerMessage("WM_DELAY_FOR_PROCESS_XLS_FILE");
    const MessageId echo = registerMessage("TEST_ECHO");
    std::string commandPath;
    bool quit = false;

    CredentialsReader credentials = socketPeerCredentials;
    if (foreign)
        credentials = [](int fd) {
            auto peer = socketPeerCredentials(fd);
            if (peer)
                peer->uid += 1;
            return peer;
        };
    Window window(
        title,
        [&](Window& self, const Message& m) -> std::int64_t {
            if (m.id == give) {
                say("took " + answerText(sendMessage(m.wParam, Message(take, self.handle()))));
                return 1;
            }
            if (m.id == WM_COPYDATA) {
                if (!m.copyData)
                    return 0;
                // Up to the first zero byte, at most 259 characters, never beyond the byte count.
                const std::string& bytes = m.copyData->bytes;
                commandPath = bytes.substr(0, std::min<std::size_t>(bytes.find('\0'), 259));
                postMessage(self.handle(), Message(delay));
                return static_cast<std::int64_t>(commandPath.size());
            }
            if (m.id == delay) {
                say("path " + commandPath);
                return 0;
            }
            if (m.id == echo)
                return m.lParam * 2;
            if (m.id == WM_CLOSE) {
                say("closing");
                quit = true;
            }
            return 0;
        },
        credentials);
    if (!window.valid()) {
        say("failed " + window.status().text);
        return 1;
    }
    if (notify)
        sendMessage(notify, Message(registerMessage("TEST_READY"), window.handle()));
    else
        say("ready " + std::to_string(window.handle()));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60); // never outlive a test
    while (!quit && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{window.pollFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, useStdin ? 2 : 1, 1000) <= 0)
            continue;
        if (fds[0].revents & POLLIN)
            window.processPending();
        if (useStdin && (fds[1].revents & (POLLIN | POLLHUP))) {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0)
                break;
        }
    }
    return 0;
}

int secondInstance(const std::string& path)
{
    const MessageId give = registerMessage("WM_GIVE_ME_HANDLE");
    const MessageId take = registerMessage("WM_TAKE_MY_HANDLE");
    Window window("", [&](Window&, const Message& m) -> std::int64_t {
        if (m.id != take)
            return 0;
        std::string buffer(260, '\0');
        buffer.replace(0, std::min<std::size_t>(path.size(), 259), path.substr(0, 259));
        say("copied " + answerText(sendMessage(m.wParam, Message::copy(0, CopyData{0, buffer}))));
        return 0;
    });
    if (!window.valid()) {
        say("failed " + window.status().text);
        return 1;
    }
    say("answered " + std::to_string(broadcastMessage(Message(give, window.handle()))));
    return 0;
}

int sendOne(int argc, char** argv)
{
    const WindowHandle target = std::strtoull(argv[2], nullptr, 10);
    Message message(registerMessage(argv[3]), 0, std::atoll(argv[4]));
    if (argc > 5) {
        message = Message::copy(0, CopyData{7, std::string(std::strtoull(argv[5], nullptr, 10), '\0')});
        message.lParam = std::atoll(argv[4]);
    }
    say("reply " + answerText(sendMessage(target, message, std::chrono::seconds(10))));
    return 0;
}

int postOne(char** argv)
{
    const WindowHandle target = std::strtoull(argv[2], nullptr, 10);
    say("posted " + std::to_string(postMessage(target, Message(registerMessage(argv[3]), 0, std::atoll(argv[4])))));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "registry-writes" && argc == 5)
        return registryWrites(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "mutex" && argc == 3)
        return holdMutex(argv[2]);
    if (mode == "register") {
        for (int i = 2; i < argc; ++i)
            say(std::to_string(registerMessage(argv[i])));
        return 0;
    }
    if (mode == "window" && argc >= 3)
        return firstInstance(argc, argv);
    if (mode == "handoff" && argc == 3)
        return secondInstance(argv[2]);
    if (mode == "send" && argc >= 5)
        return sendOne(argc, argv);
    if (mode == "post" && argc == 5)
        return postOne(argv);
    std::cerr << "win_peer: unknown mode\n";
    return 2;
}
