// The files the model generates for a controller (the server model, the parameter files of its panels, the
// configuration files of its devices), kept in memory by controller folder until a build whose import succeeded
// writes them into the controller's "CfgFiles" folder of the project.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellimor {

class qorController;

// Files the contents under the controller's folder; the name may hold sub-folders before backslashes. A file filed
// earlier under the same name is replaced: the later filing is the one written. False, nothing filed and the
// problem reported against the node's row, when the node id cannot name a folder of the project or a part of the
// name cannot name a file or folder there.
bool addControllerFile(const std::string& name, const qorController& controller, std::string contents);
// Takes the file of exactly that name from the workbook and files it under the controller; false when the
// workbook holds no such file, when the name is no single plain file name, or when filing refuses it.
bool addControllerFile(const std::string& name, const qorController& controller);
// Where files come from: the reader of the open workbook installs its look-up here (the name is one file name,
// compared exactly; nullopt for a file the workbook does not have). Without one, no file is found.
using EmbeddedFileSource = std::optional<std::string> (*)(const std::string& name);
EmbeddedFileSource setEmbeddedFileSource(EmbeddedFileSource source);
// The contents filed under the controller and name, or null.
const std::string* findControllerFile(const std::string& name, const qorController& controller);

// True when the node id can name a controller's folder of the project (one portable name).
bool isControllerFolderName(std::string_view nodeId);
// True when every backslash-separated part of the file name is a portable name.
bool isControllerFileName(std::string_view name);

} // namespace pellimor
