// Binding of tasks.xml (root tasks): the task modules installed in the runtime's task folder, each with its
// name and the folder of its description file. Read only: getters, no setters.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of TasksXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/TasksXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// The root of tasks.xml, or an empty pointer when the document element is not tasks; raises EXMLParseError for
// a file that cannot be read or parsed.
inline std::shared_ptr<IXMLtasks> loadTasksDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLtasks>(path);
}
