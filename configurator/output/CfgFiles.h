// The controllers' "CfgFiles" folders of the project, written after an import that succeeded: every generated
// file kept for a controller, and the error codes and dictionaries of the node that hosts the e-mail notification.
// Every folder and file name comes from the workbook, so each is checked to be one portable name and the joined
// path to stay under the project folder; the project folder itself is the user's choice.
#pragma once

#include <string>

namespace pellimor {

class qorController;

// The node id of the notification host as the folder writeCfgFiles takes; empty (after a row error of the node's
// row) when it cannot name a folder of the project, and empty for no host.
std::string cfgFilesHostFolder(const qorController* host);

// Writes errorCodes.xml and a copy of the run's dicts.xml into project \ node folder \ CfgFiles. False, writing
// nothing, when the node folder is empty or not a portable name, no project folder is set, or no dicts.xml exists
// at `dictsPath`. The files are staged among the run's output files (kernel/ModelState.h), which keep what stops
// them from being written.
bool writeCfgFiles(const std::string& nodeFolder, const std::string& dictsPath);

// Creates the project folder and writes every kept controller file to project \ node id \ CfgFiles \ its name (the
// backslash-separated parts of the name become folders), in ascending order of folder and name, each file freed
// once written. The files are staged among the run's output files; the first folder or file that cannot be
// written ends the step there, the files not yet written kept until the next run.
void saveControllerFiles();

} // namespace pellimor
