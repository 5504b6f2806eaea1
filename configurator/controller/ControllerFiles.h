// The files the model generates for a controller (parameter files of its panels and devices), kept by controller
// folder until the run writes them into the controller's "CfgFiles" folder.
#pragma once

#include <optional>
#include <string>

namespace pellimor {

class qorController;

// Files the contents under the controller's folder; the name may hold a sub-folder before a backslash. False, and
// nothing filed, when the controller already has a file of that name.
bool addControllerFile(const std::string& name, const qorController& controller, std::string contents);
// Takes the file of exactly that name from the files embedded in the workbook and files it under the controller;
// false when the workbook holds no such file, when the name is no single plain file name, or when the controller
// already has a file of that name.
bool addControllerFile(const std::string& name, const qorController& controller);
// Where embedded files come from: the reader of the open workbook installs its look-up here (the name is one file
// name, compared exactly; nullopt for a file the workbook does not hold). Without one, no file is found.
using EmbeddedFileSource = std::optional<std::string> (*)(const std::string& name);
EmbeddedFileSource setEmbeddedFileSource(EmbeddedFileSource source);
// The contents filed under the controller and name, or null.
const std::string* findControllerFile(const std::string& name, const qorController& controller);

} // namespace pellimor
