/*
 * Gives tests their paths, temporary folders, environment changes and child processes.
 * EnvOverrides and TempDir undo their effect in their destructors, so they must live as long as
 * the test needs it. The functions for file owners build on each other: unprivilegedUser finds a
 * second user and probes the folders through runCommand, forEachFileOwnerCase skips when there is
 * none, and arrangeOwner prepares a file for one case.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::filesystem::path sourceDir()
{
    return PELLIMOR_SOURCE_DIR;
}
std::filesystem::path binaryDir()
{
    return PELLIMOR_BINARY_DIR;
}
std::filesystem::path fixturePath(const std::string& name)
{
    return sourceDir() / "tests" / "fixtures" / name;
}
std::filesystem::path samplePath(const std::string& name)
{
    return sourceDir() / "samples" / name;
}

// Sets the variable, or removes it when there is no value. Only the first call for a name records
// the old state: going from "a" to "b" to "c" still restores "a".
void EnvOverrides::set(const std::string& name, const std::optional<std::string>& value)
{
    bool known = false;
    for (const auto& entry : m_previous)
        known = known || entry.first == name;
    if (!known) {
        const char* old = std::getenv(name.c_str());
        // The text is copied before the change below, which may invalidate the pointer from
        // getenv.
        m_previous.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

EnvOverrides::~EnvOverrides()
{
    // An entry without a value stands for a variable that did not exist, so it is removed again
    // rather than set to an empty text.
    for (auto entry = m_previous.rbegin(); entry != m_previous.rend(); ++entry) {
        if (entry->second)
            ::setenv(entry->first.c_str(), entry->second->c_str(), 1);
        else
            ::unsetenv(entry->first.c_str());
    }
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pellimor-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable and afterwards
    // holds the path of the new folder.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

namespace {
// A full path, as execv in runCommand does not search PATH.
constexpr const char* kSetpriv = "/usr/bin/setpriv";
} // namespace

// For user and group 65534, {"/bin/id"} becomes setpriv --reuid=65534 --regid=65534 --clear-groups
// -- /bin/id. Clearing the groups drops root's supplementary ones, and "--" keeps the program's
// own options from being read by setpriv.
std::vector<std::string> UnprivilegedUser::command(const std::vector<std::string>& argv) const
{
    std::vector<std::string> wrapped = {kSetpriv, "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                        "--clear-groups", "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

void UnprivilegedUser::own(const std::filesystem::path& folder) const
{
    const auto give = [&](const std::filesystem::path& path) {
        // lchown changes a symbolic link itself, not the file it points to, which may lie outside
        // the folder.
        if (::lchown(path.c_str(), uid, gid) != 0)
            ADD_FAILURE() << "lchown " << path << ": " << std::strerror(errno);
    };
    // The iterator below yields only what is inside the folder, so the folder is handed over
    // separately.
    give(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        give(entry.path());
}

// Returns a user only if all conditions hold; otherwise `why` tells which one failed, ready for a
// skip message.
std::optional<UnprivilegedUser> unprivilegedUser(std::string& why)
{
    if (::geteuid() != 0) {
        why = "only a test run as root can run a program as another user";
        return std::nullopt;
    }
    if (::access(kSetpriv, X_OK) != 0) {
        why = std::string("no ") + kSetpriv + " to run a program as another user";
        return std::nullopt;
    }
    // The entry lies in storage owned by the C library that later calls may overwrite, so the ids
    // are copied out below.
    const struct passwd* entry = ::getpwnam("nobody");
    if (!entry || entry->pw_uid == 0) {
        why = "this system has no user \"nobody\"";
        return std::nullopt;
    }
    const UnprivilegedUser user{static_cast<unsigned>(entry->pw_uid), static_cast<unsigned>(entry->pw_gid)};
    // The programs and the sample files a test gives the user lie in the build and the source folders: under a home
    // folder closed to others (mode 0700), say, the user cannot run or read them.
    for (const std::filesystem::path& folder : {binaryDir(), sourceDir()}) {
        // The shell receives the folder as $0, so its name needs no quoting. For a folder, -x
        // means permission to enter it, and resolving the path also needs that on every folder
        // above.
        if (runCommand(user.command({"/bin/sh", "-c", "test -x \"$0\"", folder.string()})).exitCode != 0) {
            why = "the user \"nobody\" cannot reach " + folder.string() + ": it or a folder above it is closed to it";
            return std::nullopt;
        }
    }
    return user;
}

void forEachFileOwnerCase(const std::function<void(const FileOwnerCase&, const UnprivilegedUser&)>& check)
{
    std::string why;
    const auto user = unprivilegedUser(why);
    // GTEST_SKIP returns from this function only; statements after the call in the test still run.
    if (!user)
        GTEST_SKIP() << why;
    for (const FileOwnerCase& c : kFileOwnerCases) {
        SCOPED_TRACE(c.what);
        check(c, *user);
    }
}

unsigned arrangeOwner(const FileOwnerCase& c, const UnprivilegedUser& user, const std::filesystem::path& file)
{
    const unsigned owner = c.usersOwn ? user.uid : 0;
    // The owner is set before the mode because a change of owner can clear the set-id bits. If it
    // fails, the mode is left alone.
    if (::lchown(file.c_str(), owner, c.usersOwn ? user.gid : 0) != 0 || ::chmod(file.c_str(), c.mode) != 0)
        ADD_FAILURE() << "chown/chmod " << file << ": " << std::strerror(errno);
    return owner;
}

// Runs a program without a shell and collects its standard output and error, merged in one pipe.
// An empty argv, or a failed pipe or fork, returns the result with its default values.
CommandResult runCommand(const std::vector<std::string>& argv)
{
    CommandResult result;
    if (argv.empty())
        return result;

    int fds[2];
    if (::pipe(fds) != 0)
        return result;

    // The pointers refer to the strings in argv and are prepared before the fork, so the child
    // needs no memory allocation.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    // If execv fails, the child leaves with 127 through _exit, which does not flush the stdio
    // buffers copied from the parent.
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its write end by now; otherwise read would never report the end of the
    // output.
    char buffer[4096];
    // Reads to the end before waiting for the child, which would block forever on a full pipe if
    // the parent waited first.
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code, so the default stays.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

CommandResult runFixtureScript(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{kPython, fixturePath(script).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult result = runCommand(argv);
    // A failing script fails the test with its output but does not stop it; the caller still gets
    // the result.
    EXPECT_EQ(result.exitCode, 0) << script << " failed:\n" << result.output;
    return result;
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty string, just like an
// empty file.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace testsupport
