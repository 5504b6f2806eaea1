// Binding of system.xml (root SYS_ROOT): the workbook's sheet names (Define list) and, per component and
// version, the component tables with the sheet and row tag that feed each field. Read only: getters, no setters.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of SystemXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/SystemXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// checkValues(element): every typed value the element and what it holds carry, read once (XMLValueCheckBegin.inc).
#include "xml/XMLValueCheckBegin.inc"
// (the list again)
#include "xml/SystemXml.def"
// (the forms end with the list)
#include "xml/XMLValueCheckEnd.inc"

// The root of system.xml, or an empty pointer when the document element is not SYS_ROOT; raises EXMLParseError
// for a file that cannot be read or parsed.
inline std::shared_ptr<IXMLSYS_ROOT> loadSystemDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLSYS_ROOT>(path);
}
