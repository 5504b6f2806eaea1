// The other process of the platform/win tests. It talks to the test over its standard input and output, one line
// at a time, so that every step is a hand-shake. Modes:
//   registry-writes <file> <prefix> <count>: writes <count> values HKCU\Software\QOR\Test\<prefix>_<i>, prints "done"
#include "platform/win/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace platform::win;

namespace {

void say(const std::string& line)
{
    std::cout << line << std::endl;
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

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "registry-writes" && argc == 5)
        return registryWrites(argv[2], argv[3], std::atoi(argv[4]));
    std::cerr << "win_peer: unknown mode\n";
    return 2;
}
