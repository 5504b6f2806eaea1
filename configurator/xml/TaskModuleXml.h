// Binding of the task-module description files (root taskmodule): the base description taskmoduleQOR.xml in
// the runtime's task folder and one description file per installed component. The root has eleven child lists:
// categories, libraries, tasks (with versions, configuration tables and code libraries), hardware kinds, cores,
// low-level libraries, result codes, system parameters, device classes, the external archive and dictionaries.
// Nothing in the program writes these files; the setters are there as the schema gives them.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of TaskModuleXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/TaskModuleXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// checkValues(element): every typed value the element and what it holds carry, read once (XMLValueCheckBegin.inc).
#include "xml/XMLValueCheckBegin.inc"
// (the list again)
#include "xml/TaskModuleXml.def"
// (the forms end with the list)
#include "xml/XMLValueCheckEnd.inc"

// The root of a task-module description file, or an empty pointer when the document element is not taskmodule;
// raises EXMLParseError for a file that cannot be read or parsed.
inline std::shared_ptr<IXMLtaskmodule> loadTaskModuleDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLtaskmodule>(path);
}
