// Binding of user.xml (root ROOT): the user's column translations per sheet, the translation tables and the
// component versions to use. Read only: getters, no setters.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of UserXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/UserXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// checkValues(element): every typed value the element and what it holds carry, read once (XMLValueCheckBegin.inc).
#include "xml/XMLValueCheckBegin.inc"
// (the list again)
#include "xml/UserXml.def"
// (the forms end with the list)
#include "xml/XMLValueCheckEnd.inc"

// The root of user.xml, or an empty pointer when the document element is not ROOT; raises EXMLParseError for a
// file that cannot be read or parsed.
inline std::shared_ptr<IXMLROOT> loadUserDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLROOT>(path);
}
