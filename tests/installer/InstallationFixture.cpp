/*
 * Builds a miniature installation on disk and reads back what an installer run left there. The
 * constructor lays out the runtime folders, then writes a default registry and hardware list,
 * which a test may overwrite before it starts a run. applyEnvironment then points the installer at
 * that registry file and log folder. The free functions make stamped module files and turn
 * folders, tasks.xml and the log into plain lists that tests can compare.
 */
#include "InstallationFixture.h"

#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>

namespace installertest {

void writeModuleFile(const fs::path& path, std::uint16_t libId, std::uint16_t version, std::uint16_t kind,
                     std::size_t size, char fill)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The file is made long enough for the six stamp bytes whatever size was asked for: an .so
    // requested with 8 bytes gets 16. A test that needs a truncated stamp has to shorten the file
    // afterwards.
    const std::size_t offset = ext == ".dll" ? 54 : 10;
    std::string bytes(std::max(size, offset + 6), fill);
    const std::uint16_t words[3] = {libId, version, kind};
    for (int i = 0; i < 3; ++i) {
        // Each word is stored low byte first, so LibID 0x8531 becomes 31 85. In an .so, LibID
        // takes bytes 10-11, the version 12-13 and the kind 14-15.
        bytes[offset + 2 * i] = static_cast<char>(words[i] & 0xFF);
        bytes[offset + 2 * i + 1] = static_cast<char>(words[i] >> 8);
    }
    fs::create_directories(path.parent_path());
    testsupport::writeFile(path, bytes);
}

std::vector<std::string> filesUnder(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    // Directory iteration has no defined order, so sorting is what makes the result comparable
    // with a literal list.
    std::sort(files.begin(), files.end());
    return files;
}

std::string caseName(const std::string& description)
{
    std::string name;
    // The bound on c keeps the result independent of the locale. A Cyrillic letter is two bytes in
    // UTF-8 and so gives two underscores; "no LibDir" becomes "no_LibDir".
    for (const unsigned char c : description)
        name += std::isalnum(c) && c < 0x80 ? static_cast<char>(c) : '_';
    return name;
}

std::vector<std::string> modulNames(const fs::path& tasksXml)
{
    const auto result =
        testsupport::runCommand({"/usr/bin/xmllint", "--xpath", "//taskmodule/@ModulName", tasksXml.string()});
    std::vector<std::string> names;
    for (std::size_t at = 0; (at = result.output.find("ModulName=\"", at)) != std::string::npos;) {
        // Skips the 11 characters of ModulName=" so that at stands on the value, which runs to the
        // next quote. The next search goes on from there.
        at += 11;
        names.push_back(result.output.substr(at, result.output.find('"', at) - at));
    }
    return names;
}

std::vector<std::string> logEntries(const std::string& log)
{
    static const std::regex entry(R"(^\[\d{2}\.\d{2}\.\d{4}  \d{2}:\d{2}:\d{2}\.\d{3}\]   )");
    std::vector<std::string> entries;
    EXPECT_TRUE(log.empty() || log.rfind("\r\n[", 0) == 0) << log;
    // Skips only the leading line break, so each entry still begins with the bracket the pattern
    // expects. An entry ends where a line break is followed by "[", so other line breaks stay part
    // of its text.
    std::size_t start = 2;
    while (start <= log.size() && !log.empty()) {
        const std::size_t next = log.find("\r\n[", start);
        const std::string text = log.substr(start, next == std::string::npos ? std::string::npos : next - start);
        std::smatch match;
        EXPECT_TRUE(std::regex_search(text, match, entry)) << text;
        // A malformed entry has already failed the test; it is kept whole so that later size
        // checks still count it.
        entries.push_back(match.empty() ? text : text.substr(static_cast<std::size_t>(match.length(0))));
        if (next == std::string::npos)
            break;
        start = next + 2;
    }
    return entries;
}

InstallationFixture::InstallationFixture()
{
    for (const char* folder : {"runtime/TASKS/SCHEMES", "runtime/TM/SCHEMES", "runtime/LIB/Controller/LnxKelmar",
                               "runtime/LIB/Controller/LnxKelmar_RV9", "runtime/Engines/00020026/bin",
                               "runtime/Engines/00020026/WinKELMAR", "Pellimor/Компоненты", "tmp"})
        fs::create_directories(root() / folder);
    // Engine 00020025 is left out by default, so an ordinary run that reaches the engines logs one
    // missing key for it.
    writeRegistry({});
    writeHardwareList({{9, "LnxKelmar"}, {10, "LnxKelmar_RV9"}});
}

void InstallationFixture::setValue(const std::string& key, const std::string& name, const std::string& value)
{
    const auto status =
        platform::win::Registry(registryFile()).writeString(platform::win::Hive::LocalMachine, key, name, value);
    // A fatal failure only leaves this function; the caller carries on.
    ASSERT_TRUE(status.ok()) << status.text;
}

void InstallationFixture::writeRegistry(const std::vector<std::string>& omit, bool olderEngine)
{
    // Starts the file over, so values from earlier calls vanish. Omission goes by value name
    // alone, whatever the key.
    testsupport::writeFile(registryFile(), "Windows Registry Editor Version 5.00\r\n");
    const auto set = [&](const std::string& key, const std::string& name, const std::string& value) {
        if (std::find(omit.begin(), omit.end(), name) == omit.end())
            setValue(key, name, value);
    };
    set("SOFTWARE\\QOR\\TolvaneCfg\\Root", "TaskDir", "runtime\\TASKS");
    set("SOFTWARE\\QOR\\TolvaneCfg\\Root", "LibDir", "runtime\\LIB");
    set("SOFTWARE\\QOR\\TolvaneCfg\\Root", "TMDir", "runtime\\TM");
    set("SOFTWARE\\QOR\\WinKELMAR\\Engines\\WinKELMAR.00020026", "RootDir", "runtime\\Engines\\00020026\\bin");
    set("SOFTWARE\\QOR\\Pellimor", "installDir", "Pellimor");
    if (olderEngine) {
        fs::create_directories(engines() / "00020025/bin");
        // Calls setValue directly, so omitting "RootDir" affects only engine 00020026.
        setValue("SOFTWARE\\QOR\\WinKELMAR\\Engines\\WinKELMAR.00020025", "RootDir", "runtime\\Engines\\00020025\\bin");
    }
}

void InstallationFixture::writeHardwareList(const std::vector<std::pair<int, std::string>>& hardware)
{
    // DirLib values are inserted unescaped and should be plain ASCII, whose bytes are the same in
    // windows-1251.
    std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<taskmodule version=\"3\">\n"
                      "  <tasklist><task ID=\"100\" Name=\"System\"/></tasklist>\n  <hardwarelist>\n";
    for (const auto& [id, dirLib] : hardware)
        xml += "    <hardware ID=\"" + std::to_string(id) + "\" DirLib=\"" + dirLib + "\"/>\n";
    xml += "  </hardwarelist>\n</taskmodule>\n";
    testsupport::writeFile(taskDir() / "taskmoduleQOR.xml", xml);
}

fs::path InstallationFixture::addComponent(const std::string& name)
{
    const fs::path folder = components() / name;
    fs::create_directories(folder);
    testsupport::writeFile(folder / (name + ".xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<taskmodule>"
                                                     "<tasklist><task Name=\"" +
                                                         name + "\"/></tasklist></taskmodule>\n");
    return folder;
}

void InstallationFixture::applyEnvironment(testsupport::EnvOverrides& env) const
{
    env.set("QOR_REGISTRY", registryFile().string());
    // Two folders separated by a semicolon; logFile() expects the log in the first. The second is
    // never created here.
    env.set("TMP", (root() / "tmp").string() + ";" + (root() / "elsewhere").string());
}

} // namespace installertest
