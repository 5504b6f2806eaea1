// The files the model generates for a controller (parameter files of its panels and devices), kept by controller
// folder until the run writes them into the controller's "CfgFiles" folder.
#pragma once

#include <string>

namespace pellimor {

class qorController;

// Files the contents under the controller's folder; the name may hold a sub-folder before a backslash. False, and
// nothing filed, when the controller already has a file of that name.
bool addControllerFile(const std::string& name, const qorController& controller, std::string contents);
// The contents filed under the controller and name, or null.
const std::string* findControllerFile(const std::string& name, const qorController& controller);

} // namespace pellimor
