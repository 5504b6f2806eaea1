// What the catalogue tests share: a fresh catalogue and encoder for every test, the log and the message boxes
// recorded, the registry file and the program's folder pointed where the test wants them, and small writers of
// installations in a temporary folder.
#pragma once

#include "TestSupport.h"

#include "RecordingLogSink.h"
#include "catalogue/Globals.h"
#include "catalogue/cfgEncoder.h"
#include "kernel/Cfgbuginspector.h"

#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cattest {

// The whole catalogue and encoder as at program start, before and after every test.
inline void resetUnits()
{
    pellimor::Globals::finalizeUnit();
    pellimor::Globals::initializeUnit();
    pellimor::cfgEncoder::finalizeUnitData();
    pellimor::cfgEncoder::initializeUnitData();
    pellimor::resetErrors(false);
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { resetUnits(); }
    void TearDown() override { resetUnits(); }

    // The texts logged so far, without date and time.
    std::vector<std::string> logged() const { return log.texts(); }
    void clearLog() { log.clear(); }

    // Points the registry at a file and the settings search at a program folder.
    void useRegistry(const std::filesystem::path& file) { m_registry.emplace("QOR_REGISTRY", file.string()); }
    void useProgramFolder(const std::filesystem::path& folder) { pellimor::Globals::setProgramFolder(folder); }
    // The bundled sample installation.
    void useSample()
    {
        useRegistry(testsupport::samplePath("registry.reg"));
        useProgramFolder(testsupport::samplePath("Pellimor"));
    }

    pellimor::RecordingLogSink log;
    pellimor::ScopedLogSink scopedLog{log};
    platform::win::RecordingNotifier boxes;
    platform::win::ScopedNotifier scopedBoxes{boxes};

private:
    std::optional<testsupport::ScopedEnv> m_registry;
};

// A registry file with the task folder and the root folder (either left out when empty).
inline void writeRegistry(const std::filesystem::path& file, const std::string& taskDir,
                          const std::string& rootDir = {})
{
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    auto escaped = [](std::string value) {
        std::string out;
        for (char c : value) {
            if (c == '\\' || c == '"')
                out += '\\';
            out += c;
        }
        return out;
    };
    if (!rootDir.empty())
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR]\n\"RootDir\"=\"" + escaped(rootDir) + "\"\n\n";
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TolvaneCfg\\Root]\n";
    if (!taskDir.empty())
        text += "\"TaskDir\"=\"" + escaped(taskDir) + "\"\n";
    testsupport::writeFile(file, text);
}

// A task-module description with the given tasklist content (and further content after it).
inline std::string taskModuleXml(const std::string& tasks, const std::string& rest = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<taskmodule><tasklist>" + tasks + "</tasklist>" + rest +
           "</taskmodule>\n";
}

// A tasks.xml listing (module name, folder) pairs.
inline std::string tasksXml(const std::vector<std::pair<std::string, std::string>>& modules)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tasks version=\"1\"><taskmoduleList>";
    for (const auto& [name, folder] : modules)
        text += "<taskmodule ModulName=\"" + name + "\" ModulSrcDir=\"" + folder + "\"/>";
    return text + "</taskmoduleList></tasks>\n";
}

// A task with one current version that runs on controllers and the server, with the given tables.
inline std::string taskXml(int id, const std::string& name, const std::string& tables, const std::string& caption = {})
{
    return "<task ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\" Caption=\"" +
           (caption.empty() ? name : caption) +
           "\"><taskversion Num=\"1\" Current=\"true\" HdwTRV7=\"true\" HdwKVR=\"true\"><taskconfig><tablelist>" +
           tables + "</tablelist></taskconfig></taskversion></task>";
}

} // namespace cattest
