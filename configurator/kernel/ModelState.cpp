/*
 * Defines the run's shared globals with their starting values, and the reset that brings the same
 * values back. The two lists must agree: a default changed above, such as the 4 of maxIpCount, has
 * to change in resetModelState() too.
 */
#include "kernel/ModelState.h"

namespace pellimor {

qorConfiguration* currentConfiguration = nullptr;
std::uint32_t settingsWord = 0;
bool operatorStationPresent = false;
std::int32_t maxIpCount = 4;
std::string projectPath;
std::string templatePath;
std::string modelPath;
std::string workstationProjectPath;
std::string workbookFolder;
std::string norikPath;
std::map<std::string, std::map<std::string, std::string>> generatedFiles;
platform::win::FileStaging outputFiles;
std::set<std::string> refusedFolderKeys;
std::set<std::string> unbuiltLineKinds;
std::set<std::string> defaultedSettings;

std::string getMainInterfaceName()
{
    return (settingsWord & kSettingPrp) ? "prp0" : "eth0";
}

void resetModelState()
{
    currentConfiguration = nullptr;
    settingsWord = 0;
    operatorStationPresent = false;
    maxIpCount = 4;
    // A folder string added to the globals must join this list, or one run's path would still
    // stand in the next.
    for (std::string* folder :
         {&projectPath, &templatePath, &modelPath, &workstationProjectPath, &workbookFolder, &norikPath})
        folder->clear();
    generatedFiles.clear();
    outputFiles.discard();
    refusedFolderKeys.clear();
    unbuiltLineKinds.clear();
    defaultedSettings.clear();
}

} // namespace pellimor
