// A copy of the sample installation for tests that run Pellimor's console face as a program.
#pragma once

#include "app/DirsFile.h"

#include "TestSupport.h"

#include "platform/win/Process.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace sampletest {

namespace fs = std::filesystem;

// A copy of the sample installation (the files linked, the registry file beside them so that its relative folders
// resolve here), the stand-in as QOR/BIN/Configurator.exe, a private runtime folder whose "Dirs.txt" names the
// project folder, and a copy of the sample workbook: the committed sample is never written.
struct SampleInstallation {
    testsupport::TempDir dir;
    testsupport::EnvOverrides env;

    SampleInstallation()
    {
        const fs::path samples = testsupport::sourceDir() / "samples";
        fs::create_directories(root());
        for (const char* part : {"QOR", "Pellimor"}) {
            for (const auto& entry : fs::recursive_directory_iterator(samples / part)) {
                const fs::path target = root() / fs::relative(entry.path(), samples);
                if (entry.is_directory())
                    fs::create_directories(target);
                else
                    fs::create_symlink(entry.path(), target);
            }
        }
        fs::copy_file(samples / "registry.reg", root() / "registry.reg");
        fs::create_directories(root() / "QOR" / "BIN");
        fs::copy_file(PELLIMOR_CONFIGURATOR_STANDIN, root() / "QOR" / "BIN" / "Configurator.exe");
        fs::copy_file(samples / "workbooks" / "substation.xlsx", workbook());
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(runtime() / "qor");
        fs::permissions(runtime() / "qor", fs::perms::owner_all, fs::perm_options::replace);
        pellimor::writeDirsFile((runtime() / "qor" / pellimor::kDirsFileName).string(),
                                {workbook().string(), project().string(), "", ""});
        env.set("QOR_REGISTRY", (root() / "registry.reg").string());
        env.set("XDG_RUNTIME_DIR", runtime().string());
        env.set("QOR_CONFIGURATOR_RECORD", (root() / "configurator.log").string());
        env.set("QOR_CONFIGURATOR_OUTCOME", std::nullopt);
    }
    ~SampleInstallation()
    {
        for (pid_t pid : platform::win::findProcessesByExecutable(root() / "QOR" / "BIN" / "Configurator.exe"))
            ::kill(pid, SIGKILL);
    }

    fs::path root() const { return dir.path() / "installation"; }
    fs::path runtime() const { return dir.path() / "runtime"; }
    fs::path workbook() const { return dir.path() / "Подстанция.xlsx"; }
    fs::path project() const { return dir.path() / "Проект"; }
};

inline bool hasLine(const std::string& output, const std::string& text)
{
    return output.find(text) != std::string::npos;
}

// Whether this system lets a test mount a small file system in a mount namespace of its own (asked once).
inline bool mountsAllowed()
{
    static const bool allowed = [] {
        testsupport::TempDir probe;
        const std::string command = "unshare --mount --propagation private /bin/sh -c 'mount -t tmpfs -o size=64k "
                                    "tmpfs \"" +
                                    probe.path().string() + "\"' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }();
    return allowed;
}

// The last line of a run's output that is not empty: the one that says how the run ended.
inline std::string lastLine(const std::string& output)
{
    std::string last;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            last = line;
    return last;
}

// What a run printed last, for a failure's message: its whole output may run to megabytes.
inline std::string tail(const std::string& output)
{
    return output.size() > 3000 ? "..." + output.substr(output.size() - 3000) : output;
}

// The "key<TAB>value" lines of a fixture script's output, as a map.
inline std::map<std::string, std::string> tabbedLines(const std::string& output)
{
    std::map<std::string, std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (const auto tab = line.find('\t'); tab != std::string::npos)
            lines[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return lines;
}

} // namespace sampletest
