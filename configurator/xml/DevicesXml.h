// Binding of devices.xml (root DevParams): the device types the base software can connect, each with its
// presets, extra parameters and signals, and the recalculation tables. Read only: getters, no setters.
// Every attribute but EV and PV is a text; those two are read through an 8-bit conversion without a default,
// so an absent value, a non-number or a number above 255 raises EConvertError.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of DevicesXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/DevicesXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// checkValues(element): every typed value the element and what it holds carry, read once (XMLValueCheckBegin.inc).
#include "xml/XMLValueCheckBegin.inc"
// (the list again)
#include "xml/DevicesXml.def"
// (the forms end with the list)
#include "xml/XMLValueCheckEnd.inc"

// The root of devices.xml, or an empty pointer when the document element is not DevParams; raises
// EXMLParseError for a file that cannot be read or parsed.
inline std::shared_ptr<IXMLDevParams> loadDevParamsDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLDevParams>(path);
}
