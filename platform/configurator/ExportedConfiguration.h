// The check that the configurator program stand-in makes of the document it is asked to import: a well-formed
// exported configuration ("qor_project" with its controllers, settings, dictionaries, tasks, tables and fields, every
// value in an attribute of the expected type). With the installed components' field types it also reads every
// floating field's value as a number written with the user's decimal separator. The first problem found is
// reported with its line.
#pragma once

#include "platform/configurator/ComponentFields.h"

#include <string>

namespace platform::configurator {

struct DocumentCheck {
    bool ok = false;
    std::string problem; // empty when ok
};

// How the values of fields are read: the field types (none: values are not checked) and the decimal separator.
struct FieldReading {
    const ComponentFields* fields = nullptr;
    char decimalSeparator = ',';
};

DocumentCheck checkExportedConfiguration(const std::string& path, const FieldReading& reading = {});
DocumentCheck checkExportedConfigurationText(const std::string& xml, const FieldReading& reading = {});

} // namespace platform::configurator
