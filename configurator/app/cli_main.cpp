// pellimor-cli: Pellimor's console face.
#include "app/ConsoleFace.h"
#include "app/DirsFile.h"
#include "app/WorkbookDecoder.h"
#include "kernel/ExitRelease.h"
#include "svgpanel/qorSvg.h"

#include "platform/memory/Allocator.h"
#include "platform/win/Folders.h"
#include "platform/win/RegionalSettings.h"

#include <exception>
#include <iostream>

namespace {

// The pieces are joined into one string, so each output line needs its own \n; without it two
// lines run together.
constexpr const char* kHelp =
    "pellimor-cli <workbook.xlsx> [-errors_only | -open_cfg] [-sync-svg]\n"
    "Pellimor's console face: the window's command line and run, every log line, balloon and message on\n"
    "standard output. A relative workbook path lies in the current folder.\n"
    "  -errors_only  only check the workbook and the description files\n"
    "  -open_cfg     keep the workbook's path for the window and end, without a run\n"
    "  -sync-svg     first synchronise every *.svg file of the program's folder with the patterns (once for\n"
    "                each time the switch is given; anywhere on the command line)\n"
    "Exit status:\n"
    "  0  the run found no problems\n"
    "  1  the workbook or the description files have errors (written into the workbook)\n"
    "  2  the run could not complete (a build whose configuration could not be imported, or that could\n"
    "     not write a file of the model or the project folder, keeps the errors it wrote into the\n"
    "     workbook, and then leaves both folders as they were; otherwise nothing was saved)\n"
    "  3  the run found errors but could not save them into the workbook; its last line says why\n";

} // namespace

int main(int argc, char** argv)
{
    platform::memory::tuneAllocator(argv);
    try {
        // Skips argv[0], so index 0 is the first real argument.
        std::vector<std::string> arguments(argv + 1, argv + argc);
        // The SVG unit starts before the entry proper, as in the window's program ("-sync-svg" included).
        const pellimor::svgpanel::TqorSvgUnit svgUnit(arguments, platform::win::programFolder());
        // Help is given only when it is the sole argument; with a second one in the list, the
        // whole list goes on to the run. This test comes after the SVG unit is constructed, so the
        // unit starts for a help request too.
        if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
            std::cout << kHelp;
            return 0;
        }
        // One run, and the process ends: the run's model is left to the system then.
        pellimor::setProcessEndsWithRun(true);
        pellimor::ConsoleSetup setup;
        // Without a private temporary folder, dirsFile keeps its default and the program goes on.
        if (const auto folder = platform::win::privateTempFolder())
            setup.dirsFile = (*folder / pellimor::kDirsFileName).string();
        setup.run.makeDecoder = pellimor::makeWorkbookDecoder;
        // Done before the run, so that the run already finds its settings under the chosen program
        // folder.
        pellimor::useInstallFolderForSettings();
        platform::win::applyRegionalSettings();
        // The status is held in a variable because the workbooks must stay open until the run is
        // over and be released before main returns.
        const int status = pellimor::runConsoleFace(arguments, setup);
        pellimor::releaseWorkbooks();
        return status;
    } catch (const std::exception& e) {
        // An exception that gets this far is printed to standard output, where the help text
        // promises every message.
        std::cout << e.what() << std::endl;
    } catch (...) {
        std::cout << "Unknown error." << std::endl;
    }
    // Reached only after one of the handlers above; 2 is the documented status of a run that could
    // not complete.
    return 2;
}
