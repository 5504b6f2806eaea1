#include "controller/ControllerFiles.h"

#include "controller/qorController.h"
#include "kernel/ModelState.h"

#include "platform/win/Paths.h"

namespace pellimor {

bool addControllerFile(const std::string& name, const qorController& controller, std::string contents)
{
    return generatedFiles[getNodeIdText(controller)].emplace(name, std::move(contents)).second;
}

namespace {

EmbeddedFileSource s_embeddedFiles = nullptr;

} // namespace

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
    const auto file = folder->second.find(name);
    return file == folder->second.end() ? nullptr : &file->second;
}

} // namespace pellimor
