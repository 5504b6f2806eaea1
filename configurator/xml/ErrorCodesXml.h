// Binding of the result-code dictionary errorCodes.xml (root ResultsDic, itself the list of item elements with
// Code and Comment). Created only (newResultsDicDocument); Code is read without a default.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of ErrorCodesXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/ErrorCodesXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// A new document (XML version "1.0", no encoding) with the root ResultsDic.
inline std::shared_ptr<IXMLResultsDic> newResultsDicDocument()
{
    return newXMLBinding<TXMLResultsDic>();
}
