/*
 * Checks and files generated text for a controller in memory, keyed first by the folder made from
 * its node id and then by file name. Both overloads of the filing function end in the same checks;
 * the one without contents first obtains them from an installed look-up function. That look-up
 * must therefore be installed before workbook files are asked for. Reading back uses the same
 * folder key.
 */
#include "controller/ControllerFiles.h"

#include "controller/Messages.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"

#include "platform/win/Paths.h"

namespace pellimor {

bool isControllerFolderName(std::string_view nodeId)
{
    return platform::win::isPortableName(nodeId);
}

bool isControllerFileName(std::string_view name)
{
    // Tests one part per pass: "Panels\main.xml" checks "Panels", then "main.xml". Without a
    // separator, substr takes the whole rest and the loop ends.
    for (;;) {
        const std::size_t separator = name.find('\\');
        if (!platform::win::isPortableName(name.substr(0, separator)))
            return false;
        if (separator == std::string_view::npos)
            return true;
        name.remove_prefix(separator + 1);
    }
}

bool addControllerFile(const std::string& name, const qorController& controller, std::string contents)
{
    // Workbook cells make both the folder and the file name: neither may reach outside the project folder.
    const std::string folder = getNodeIdText(controller);
    if (!isControllerFolderName(folder)) {
        // insert reports whether the folder is new to the set, so a controller with many files
        // gets this message once.
        if (refusedFolderKeys.insert(folder).second)
            addRowError(msg::ERROR_NODE_ID_NOT_FOLDER_NAME_P1, {folder}, controller.nodeRow());
        return false;
    }
    if (!isControllerFileName(name)) {
        addRowError(msg::ERROR_CONTROLLER_FILE_NAME_P1, {name}, controller.nodeRow());
        return false;
    }
    generatedFiles[folder].insert_or_assign(name, std::move(contents));
    return true;
}

namespace {

EmbeddedFileSource s_embeddedFiles = nullptr;

} // namespace

// Returns the source that was in force so that the caller can put it back.
EmbeddedFileSource setEmbeddedFileSource(EmbeddedFileSource source)
{
    const EmbeddedFileSource previous = s_embeddedFiles;
    s_embeddedFiles = source;
    return previous;
}

bool addControllerFile(const std::string& name, const qorController& controller)
{
    // A workbook cell names the file: only a plain file name is ever looked up, never a path.
    if (!s_embeddedFiles || !platform::win::isSingleComponent(name))
        return false;
    std::optional<std::string> contents = s_embeddedFiles(name);
    return contents && addControllerFile(name, controller, std::move(*contents));
}

const std::string* findControllerFile(const std::string& name, const qorController& controller)
{
    const auto folder = generatedFiles.find(getNodeIdText(controller));
    if (folder == generatedFiles.end())
        return nullptr;
    // The name must match as it was filed, sub-folders included. The pointer refers to the stored
    // text, so filing the same name again changes what it points to.
    const auto file = folder->second.find(name);
    return file == folder->second.end() ? nullptr : &file->second;
}

} // namespace pellimor
