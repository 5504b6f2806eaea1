// The check that the configurator program stand-in makes of the document it is asked to import: a well-formed
// exported configuration ("qor_project" with its controllers, settings, dictionaries, tasks, tables and fields, every
// value in an attribute of the expected type). The first problem found is reported with its line.
#pragma once

#include <string>

namespace platform::configurator {

struct DocumentCheck {
    bool ok = false;
    std::string problem; // empty when ok
};

DocumentCheck checkExportedConfiguration(const std::string& path);
DocumentCheck checkExportedConfigurationText(const std::string& xml);

} // namespace platform::configurator
