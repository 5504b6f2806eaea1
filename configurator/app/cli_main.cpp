// pellimor-cli: Pellimor's console face.
#include "app/ConsoleFace.h"
#include "app/DirsFile.h"
#include "app/WorkbookDecoder.h"

#include "platform/win/Folders.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        pellimor::ConsoleSetup setup;
        if (const auto folder = platform::win::privateTempFolder())
            setup.dirsFile = (*folder / pellimor::kDirsFileName).string();
        setup.run.makeDecoder = pellimor::makeWorkbookDecoder;
        pellimor::useInstallFolderForSettings();
        return pellimor::runConsoleFace(arguments, setup);
    } catch (const std::exception& e) {
        std::cout << e.what() << std::endl;
    } catch (...) {
        std::cout << "Unknown error." << std::endl;
    }
    return 2;
}
