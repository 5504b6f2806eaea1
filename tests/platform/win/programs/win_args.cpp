// Writes its working folder and every argument it received, each as "<length> <bytes>\n", into the file named by
// the environment variable WIN_ARGS_OUT (written under a temporary name and renamed, so that the file appears
// whole). Used as a started program and as the desktop's opener in tests.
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
    return std::rename(temp.c_str(), out) == 0 ? 0 : 5;
}
