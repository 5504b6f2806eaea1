#include "controller/ControllerFiles.h"

#include "controller/qorController.h"
#include "kernel/ModelState.h"

namespace pellimor {

bool addControllerFile(const std::string& name, const qorController& controller, std::string contents)
{
    return generatedFiles[getNodeIdText(controller)].emplace(name, std::move(contents)).second;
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
