// Binding of a Dorvik panel's signal list "Dorvik%d\signals.xml" (root params: param elements with enum items).
// The classes are named after the schema's types. Created only (newParamsDocument); the panel writer sets the
// document's encoding to "windows-1251" and saves it to a stream. The integers are read without a default.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of PanelParamsXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/PanelParamsXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// A new document (XML version "1.0", no encoding yet) with the root params.
inline std::shared_ptr<IXMLparamsType> newParamsDocument()
{
    return newXMLBinding<TXMLparamsType>();
}
