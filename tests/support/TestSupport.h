// Helpers shared by every test program: where the sources and the build are, scratch folders that clean up
// after themselves, environment variables set for one scope, and running a helper program (openpyxl scripts,
// xmllint, our own tools) by argument vector.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

std::filesystem::path sourceDir();
std::filesystem::path binaryDir();
// tests/fixtures/<name>
std::filesystem::path fixturePath(const std::string& name);
// samples/<name>
std::filesystem::path samplePath(const std::string& name);

// Debian's interpreter with python3-openpyxl; called by path because another python3 may come first on PATH.
inline constexpr const char* kPython = "/usr/bin/python3";

// A fresh private folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Environment variables set (or, with nullopt, removed) for a while: each one gets back the value it had before the
// first change when the object ends, so that no test leaves a setting (or a folder that no longer exists) behind.
class EnvOverrides {
public:
    EnvOverrides() = default;
    ~EnvOverrides();
    EnvOverrides(const EnvOverrides&) = delete;
    EnvOverrides& operator=(const EnvOverrides&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_previous; // in the order first changed
};

// One variable for the length of a scope.
class ScopedEnv : public EnvOverrides {
public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value) { set(name, value); }
};

struct CommandResult {
    int exitCode = -1;  // -1 when the program could not be started or was killed by a signal
    std::string output; // standard output and standard error, interleaved
};

// Runs argv[0] with the given arguments (no shell), waits for it, and returns its exit code and output.
CommandResult runCommand(const std::vector<std::string>& argv);

// Runs a script of tests/fixtures with /usr/bin/python3; fails the current test when it exits non-zero.
CommandResult runFixtureScript(const std::string& script, const std::vector<std::string>& args);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

} // namespace testsupport
