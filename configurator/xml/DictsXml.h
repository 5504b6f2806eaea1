// Binding of the dictionaries document dicts.xml (root GDB_Dictionaries), which the controllers' runtime reads:
// dictionaries of states, feeders, the numbering of generated signal numbers, numbers bound to dictionaries,
// units of analog inputs and retranslation clients. Created only (newDictionariesDocument). The reader on the
// controller depends on the order of elements and attributes, which is the order in which the writer creates
// them (children on first access, attributes by setter call). Every getter reads an absent value as "", 0 or
// false.
#pragma once

#include "xml/ModelXml.h"
#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of DictsXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/DictsXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// A new document (XML version "1.0", no encoding) with the root GDB_Dictionaries. Dict elements are written
// with a separate closing tag even without param items: the controller's reader passes over <Dict .../>.
inline std::shared_ptr<IXMLGDB_Dictionaries> newDictionariesDocument()
{
    auto root = newXMLBinding<TXMLGDB_Dictionaries>();
    root->ownerDocument()->writeWithClosingTag(TXMLGDB_Dictionaries_DictsList_Dict::Tag);
    return root;
}
