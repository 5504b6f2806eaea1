#include "output/CfgFiles.h"

#include "catalogue/Globals.h"
#include "controller/ControllerFiles.h"
#include "controller/Messages.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"

#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include <filesystem>
#include <optional>

namespace pellimor {

namespace fs = std::filesystem;

namespace {

// Folders and files go to the run's staged output files, which keep the first that cannot be written; after it,
// nothing more is staged.
bool forceFolder(const fs::path& folder)
{
    return outputFiles.createFolders(folder);
}

// project \ node folder \ CfgFiles, created (unless the staged files failed); nullopt for a node folder that is no
// portable name or that leads outside the project folder (through a symbolic link planted there).
std::optional<fs::path> cfgFilesFolder(const std::string& nodeFolder)
{
    const fs::path project = platform::win::toPath(projectPath);
    if (!isControllerFolderName(nodeFolder))
        return std::nullopt;
    const auto node = platform::win::joinComponent(project, nodeFolder);
    const fs::path folder = node ? *node / "CfgFiles" : fs::path();
    if (!node || !platform::win::staysUnder(project, folder))
        return std::nullopt;
    forceFolder(folder);
    return folder;
}

void logRefused(const std::string& folder, const std::string& name)
{
    logError(kStatusProblem,
             "Файл  <" + folder + "\\CfgFiles\\" + name + ">  не записан: путь выходит за папку проекта.");
}

} // namespace

std::string cfgFilesHostFolder(const qorController* host)
{
    if (!host)
        return std::string();
    const std::string nodeId = getNodeIdText(*host);
    if (isControllerFolderName(nodeId))
        return nodeId;
    if (refusedFolderKeys.insert(nodeId).second)
        addRowError(msg::ERROR_NODE_ID_NOT_FOLDER_NAME_P1, {nodeId}, host->nodeRow());
    return std::string();
}

bool writeCfgFiles(const std::string& nodeFolder, const std::string& dictsPath)
{
    if (nodeFolder.empty() || projectPath.empty() || !platform::win::fileExists(platform::win::toPath(dictsPath)))
        return false;
    const std::optional<fs::path> folder = cfgFilesFolder(nodeFolder);
    if (!folder) {
        logRefused(nodeFolder, "dicts.xml");
        return false;
    }
    Globals::saveResultsDic((*folder / "errorCodes.xml").string());
    outputFiles.stageCopy(platform::win::toPath(dictsPath), *folder / "dicts.xml");
    return true;
}

void saveControllerFiles()
{
    if (projectPath.empty())
        return;
    const fs::path project = platform::win::toPath(projectPath);
    if (!forceFolder(project))
        return;
    for (auto folder = generatedFiles.begin(); folder != generatedFiles.end(); folder = generatedFiles.erase(folder)) {
        auto& files = folder->second;
        const std::optional<fs::path> base = files.empty() ? std::nullopt : cfgFilesFolder(folder->first);
        for (auto file = files.begin(); file != files.end(); file = files.erase(file)) {
            const std::optional<fs::path> path = base && isControllerFileName(file->first)
                                                     ? platform::win::joinRelative(*base, file->first)
                                                     : std::nullopt;
            if (!path) {
                logRefused(folder->first, file->first);
                continue;
            }
            if (!forceFolder(path->parent_path()))
                return;
            // A sub-folder may be a symbolic link planted in the project: nothing is written through it.
            if (!platform::win::staysUnder(project, *path)) {
                logRefused(folder->first, file->first);
                continue;
            }
            if (!outputFiles.stage(*path, file->second))
                return;
        }
    }
}

} // namespace pellimor
