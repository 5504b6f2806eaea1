// Writes its working folder and every argument it received, each as "<length> <bytes>\n", into the file named by
// the environment variable WIN_ARGS_OUT (under a temporary name, then renamed, so that the file appears whole).
// With WIN_ARGS_NOTIFY (a window handle) it then sends "TEST_ARGS_WRITTEN" to that window, so that a test that
// cannot wait for this process (it was started detached) learns that the file is there.
#include "platform/win/WindowMessages.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* out = std::getenv("WIN_ARGS_OUT");
    if (!out)
        return 2;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return 3;
    std::string text;
    auto add = [&](const std::string& s) { text += std::to_string(s.size()) + " " + s + "\n"; };
    add(cwd);
    for (int i = 1; i < argc; ++i)
        add(argv[i]);
    const std::string temp = std::string(out) + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return 4;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (std::rename(temp.c_str(), out) != 0)
        return 5;
    if (const char* notify = std::getenv("WIN_ARGS_NOTIFY")) {
        using namespace platform::win;
        sendMessage(std::strtoull(notify, nullptr, 10), Message(registerMessage("TEST_ARGS_WRITTEN")));
    }
    return 0;
}
