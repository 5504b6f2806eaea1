// The add-on settings file "addons.xml" of the project's KVR folder: it asks the configurator program to have the
// user enter the network address "LA" of the project's node. Its content is the same for every project.
#pragma once

#include <string>

namespace pellimor {

// The file's bytes: nine lines in Windows-1251, each ended by CR LF.
std::string addonsXmlContent();

// Writes addons.xml into the project folder's "KVR" folder, replacing an older file; nothing (and no folder) when
// that folder does not exist. The file is staged among the run's output files (kernel/ModelState.h), which keep
// what stops it from being written.
void writeAddonsXml();

} // namespace pellimor
