// Binding of the exported configuration document out.xml (root qor_project): per controller its settings, the
// dictionaries of its signals and, per component instance, the component tables with their rows and fields.
// Created only (Newqor_project). Integers are signed 32-bit and read without a default (an absent one raises
// EConvertError), except Table's Num, which reads 0 when absent.
#pragma once

#include "xml/XMLNode.h"

// The classes: one TXML<name>, also named IXML<name>, per element of OutXml.def.
#include "xml/XMLBindingBegin.inc"
// (the list itself)
#include "xml/OutXml.def"
// (the forms end with the list)
#include "xml/XMLBindingEnd.inc"

// A new document (XML version "1.0", no encoding, no indentation) with the root qor_project.
inline std::shared_ptr<IXMLqor_project> Newqor_project()
{
    return newXMLBinding<TXMLqor_project>();
}
