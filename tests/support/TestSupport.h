// Helpers shared by every test program: where the sources and the build are, scratch folders that clean up
// after themselves, environment variables set for one scope, and running a helper program (openpyxl scripts,
// xmllint, our own tools) by argument vector.
#pragma once

#include <filesystem>
#include <functional>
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

// A user of no rights of its own ("nobody"), for a test that runs as root: a program run as that user meets the
// file permissions that a user meets, which root passes by.
struct UnprivilegedUser {
    unsigned uid = 0;
    unsigned gid = 0;

    // argv run as the user, with its group and no other: through setpriv, the environment kept.
    std::vector<std::string> command(const std::vector<std::string>& argv) const;
    // Gives `folder` and everything in it to the user (symbolic links themselves, not what they name).
    void own(const std::filesystem::path& folder) const;
};

// The user; nullopt, with the reason in `why` (for GTEST_SKIP), when the test does not run as root, the system lacks
// the user or setpriv, or the build or the source folder is closed to the user.
std::optional<UnprivilegedUser> unprivilegedUser(std::string& why);

// A file that a program run is to replace, by who runs the program and whose the file is: the run leaves the file as
// it was when its user may not write it (a read-only file of its own, another user's file that it may only read, a
// read-only file that root runs on, which an administrator leaves alone too), and replaces one that it may write.
struct FileOwnerCase {
    const char* what;
    bool runAsUser; // run as the unprivileged user, else as root
    bool usersOwn;  // the file belongs to that user, else to root
    unsigned mode;
    bool replaced; // the run may replace the file
};
inline constexpr FileOwnerCase kFileOwnerCases[] = {
    {"its own, read-only", true, true, 0444, false},
    {"another user's, readable only", true, false, 0644, false},
    {"read-only, run as root", false, false, 0444, false},
    {"its own, writable by its group too", true, true, 0660, true},
};
// Runs `check` on every case, under the case's trace; skips the test, with the reason, when no program can be run as
// the user.
void forEachFileOwnerCase(const std::function<void(const FileOwnerCase&, const UnprivilegedUser&)>& check);
// Gives `file` to the case's owner with the case's mode; the owner's user id.
unsigned arrangeOwner(const FileOwnerCase& c, const UnprivilegedUser& user, const std::filesystem::path& file);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

} // namespace testsupport
