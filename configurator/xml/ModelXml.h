// Binding of the module configuration document (root SSNorik) written into the OPC-model folder as model.xml
// (the substation) and model_<node id>.xml (one controller's share): units with their devices, feeders,
// signals, user dictionaries and equipment signals. Created only (newModuleCfgDocument). Every getter reads an
// absent value as "", 0 or false (and adds it, empty, to the element).
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of ModelXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/ModelXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// A new document (XML version "1.0", no encoding) with the root SSNorik, without attributes or children.
inline std::shared_ptr<IXMLSSNorik> newModuleCfgDocument()
{
    return newXMLBinding<TXMLSSNorik>();
}
