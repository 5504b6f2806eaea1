// A small installation to run the installer on, built in a scratch folder: the registry file, the runtime's folders
// (task folder with its catalogue, library folders, the engine tree, the two scheme folders) and Pellimor's
// components folder. Every path given to a test is under root().
#pragma once

#include "TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace installertest {

namespace fs = std::filesystem;

// A module file of `size` bytes (at least enough for the stamp) with the stamp words LibID, version, kind at the
// offset a file of that kind carries them (54 for "*.dll" in any case, 10 otherwise); the rest is `fill`.
void writeModuleFile(const fs::path& path, std::uint16_t libId, std::uint16_t version, std::uint16_t kind,
                     std::size_t size = 64, char fill = 'm');

// The files under `folder`, relative to it with '/', sorted: what `find folder -type f | sort` lists.
std::vector<std::string> filesUnder(const fs::path& folder);

// A test name made of a case's description: every character that is not a Latin letter or a digit becomes '_'.
std::string caseName(const std::string& description);

// The ModulName attributes of tasks.xml in file order, as xmllint (libxml2, which decodes the declared encoding on
// its own) reads them: an independent reader of the file.
std::vector<std::string> modulNames(const fs::path& tasksXml);

// The log's entries (the text after each "\r\n[date time]   "); fails the test when an entry is not of that form.
std::vector<std::string> logEntries(const std::string& log);

class InstallationFixture {
public:
    InstallationFixture();

    const fs::path& root() const { return m_dir.path(); }
    fs::path registryFile() const { return root() / "registry.reg"; }
    fs::path taskDir() const { return root() / "runtime/TASKS"; }
    fs::path libDir() const { return root() / "runtime/LIB"; }
    fs::path engines() const { return root() / "runtime/Engines"; }
    fs::path components() const { return root() / "Pellimor/Компоненты"; }
    fs::path logFile() const { return root() / "tmp/morvane_log.txt"; }

    // Registry values (HKEY_LOCAL_MACHINE). The constructor sets every one the installer reads: TaskDir, LibDir,
    // TMDir, the RootDir of the engine "00020026" and installDir. writeRegistry writes them again without those
    // named in `omit` ("RootDir25" adds the engine "00020025" with its RootDir in Engines/00020025/bin).
    void setValue(const std::string& key, const std::string& name, const std::string& value);
    void writeRegistry(const std::vector<std::string>& omit, bool olderEngine = false);

    // taskmoduleQOR.xml with these hardware entries (ID -> DirLib) in its hardware list.
    void writeHardwareList(const std::vector<std::pair<int, std::string>>& hardware);
    // A component folder with its descriptor "<name>.xml" declaring one task.
    fs::path addComponent(const std::string& name);

    // Environment for a run: the registry file and the log's folder.
    void applyEnvironment(testsupport::EnvOverrides& env) const;

private:
    testsupport::TempDir m_dir;
};

} // namespace installertest
