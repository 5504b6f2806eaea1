// pellimor: the program entry. One instance per user; a second start hands its command line to the first and ends.
#include "app/Application.h"
#include "app/CommandPath.h"
#include "app/DirsFile.h"
#include "app/ShellMessages.h"
#include "app/SingleInstance.h"
#include "app/TAboutForm.h"
#include "app/TMainForm.h"
#include "app/WorkbookDecoder.h"
#include "model/qorConfiguration.h"
#include "svgpanel/qorSvg.h"

#include "platform/memory/Allocator.h"
#include "platform/win/Folders.h"
#include "platform/win/NamedMutex.h"
#include "platform/win/RegionalSettings.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace {

// The base software's version as the registry holds it (a value that does not fit 32 bytes counts as missing).
std::optional<std::string> baseSoftwareVersion()
{
    return platform::win::Registry().readString(platform::win::Hive::LocalMachine, "SOFTWARE\\QOR\\Велирон", "Version",
                                                32);
}

void showException(const QString& message)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(pellimor::msg::kApplicationTitle.data(),
                                         static_cast<qsizetype>(pellimor::msg::kApplicationTitle.size())));
    box.setText(message);
    box.exec();
}

} // namespace

int main(int argc, char** argv)
{
    platform::memory::tuneAllocator(argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The SVG unit starts before anything else (its "-sync-svg" pass included) and ends after everything; the
    // command line keeps the switch and processCommandPath removes it.
    const pellimor::svgpanel::TqorSvgUnit svgUnit(arguments, platform::win::programFolder());

    // Held until the process ends: a later start sees it for the whole life of this one.
    static platform::win::NamedMutex instanceMutex(pellimor::kInstanceMutexName);
    const bool secondInstance = instanceMutex.alreadyExists();

    pellimor::s_commandPath.assign(
        pellimor::withAbsolutePath(pellimor::commandLineFromArguments(arguments), platform::win::currentFolder()));

    if (secondInstance) {
        pellimor::handOffToFirstInstance(pellimor::s_commandPath);
        return 0;
    }

    QApplication app(argc, argv);
    pellimor::setUpApplication();
    try {
        pellimor::MainFormSetup setup;
        if (const auto folder = platform::win::privateTempFolder())
            setup.dirsFile = (*folder / pellimor::kDirsFileName).string();
        setup.programFolder = platform::win::programFolder().string();
        pellimor::useInstallFolderForSettings();
        platform::win::applyRegionalSettings();
        setup.run.makeDecoder = pellimor::makeWorkbookDecoder;
        setup.openInShell = [](const std::string& path) { return platform::win::shellOpen(path).ok(); };
        setup.archiveFolder = [](const std::string& folder) {
            return pellimor::qorConfiguration::findModelArchive(folder);
        };
        pellimor::TMainForm window(std::move(setup));
        pellimor::TAboutForm about(baseSoftwareVersion());
        window.setAboutForm(&about);
        window.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        showException(QString::fromStdString(e.what()));
    } catch (...) {
        showException(QString());
    }
    return 0;
}
