// The configurator program stand-in. Started by Pellimor as "Configurator.exe -importout.xml" in the work folder,
// it shows its main window (an endpoint titled as the configurator's window), checks the document, posts
// "WM_QOR_CFG_IMPORT_FINISHED" with 1 (imported) or 2 (errors) to the main windows of the user and ends. Started
// without "-import" it stays open until its window is asked to close. Tests force other outcomes (StandIn.h).
#include "platform/configurator/ExportedConfiguration.h"
#include "platform/configurator/StandIn.h"

#include "platform/win/RegionalSettings.h"
#include "platform/win/Registry.h"
#include "platform/win/WindowMessages.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace cfg = platform::configurator;
namespace win = platform::win;

namespace {

void record(const std::string& file, int argc, char** argv)
{
    if (file.empty())
        return;
    std::ofstream out(file, std::ios::app);
    out << "argv:";
    for (int i = 0; i < argc; ++i)
        out << (i == 0 ? " " : " | ") << argv[i];
    std::error_code ec;
    out << "\ncwd: " << std::filesystem::current_path(ec).string() << "\npid: " << ::getpid() << "\n";
}

// Posts the result to every window of the user but its own; Pellimor takes it only from the program it started.
void report(win::MessageId message, std::int64_t result)
{
    for (const win::WindowInfo& window : win::listWindows()) {
        if (window.pid == ::getpid())
            continue;
        win::Message m;
        m.id = message;
        m.lParam = result;
        win::postMessage(window.handle, m);
    }
}

// The installed components' field types, from the base software's task folder that the registry names.
cfg::ComponentFields installedFields()
{
    const win::Registry registry;
    const auto taskDir = registry.readString(win::Hive::LocalMachine, "SOFTWARE\\QOR\\TolvaneCfg\\Root", "TaskDir");
    if (!taskDir || taskDir->empty())
        return {};
    return cfg::ComponentFields::load(win::registryFolder(*taskDir));
}

cfg::FieldReading fieldReading(const cfg::ComponentFields& fields)
{
    return {&fields, win::readDecimalSeparator(win::Registry())};
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto settings = cfg::settingsFromEnvironment(error);
    if (!settings) {
        std::fprintf(stderr, "Configurator.exe: %s\n", error.c_str());
        return 2;
    }
    record(settings->recordFile, argc, argv);
    if (settings->outcome == cfg::Outcome::Silent)
        return 0;

    bool closeAsked = false;
    win::Window window(std::string(cfg::kWindowTitle), [&](win::Window&, const win::Message& m) -> std::int64_t {
        if (m.id == win::WM_CLOSE && settings->outcome != cfg::Outcome::StayOpen)
            closeAsked = true;
        return 0;
    });
    if (!window.valid()) {
        std::fprintf(stderr, "Configurator.exe: %s\n", window.status().text.c_str());
        return 2;
    }

    const auto document = cfg::importDocument(argc, argv);
    const cfg::ComponentFields fields = document ? installedFields() : cfg::ComponentFields();
    const bool reports =
        document && (settings->outcome == cfg::Outcome::Check || settings->outcome == cfg::Outcome::Success ||
                     settings->outcome == cfg::Outcome::Errors);
    const auto reportAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings->delayMs);
    while (!closeAsked) {
        if (reports && std::chrono::steady_clock::now() >= reportAt) {
            std::int64_t result = settings->outcome == cfg::Outcome::Success ? 1 : 2;
            if (settings->outcome == cfg::Outcome::Check) {
                const cfg::DocumentCheck check = cfg::checkExportedConfiguration(*document, fieldReading(fields));
                if (!check.ok)
                    std::fprintf(stderr, "Configurator.exe: %s: %s\n", document->c_str(), check.problem.c_str());
                result = check.ok ? 1 : 2;
            }
            report(win::registerMessage(cfg::kImportFinishedMessage), result);
            return 0;
        }
        window.waitAndProcess(std::chrono::milliseconds(20));
    }
    return 0;
}
