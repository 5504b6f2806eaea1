// Binding of the IEC 61850 server model "61850.scfg" (root ServerConfig: logical devices with their logical nodes
// and data objects, report and GOOSE control blocks and data sets). Created only (newServerConfigDocument), filled
// by the server model builder and saved once; every value is an attribute but the text of OptFields.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of ServerConfigXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/ServerConfigXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// A new document (XML version "1.0", no encoding) with the root ServerConfig, without attributes or children.
inline std::shared_ptr<IXMLServerConfig> newServerConfigDocument()
{
    return newXMLBinding<TXMLServerConfig>();
}
