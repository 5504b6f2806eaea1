// Binding of the result-code dictionary errorCodes.xml (root ResultsDic, itself the list of item elements with
// Code and Comment). Created only (newResultsDicDocument); Code is read without a default.
#pragma once

#include "xml/XMLNode.h"

class TXMLResultsDic_item : public TXMLNode {
public:
    static constexpr const char* Tag = "item";
    using TXMLNode::TXMLNode;

    std::uint32_t get_Code() { return readUInt32NoDefault("Code"); }
    std::string get_Comment() { return readText("Comment"); }
    void set_Code(std::uint32_t value) { writeNumber("Code", value); }
    void set_Comment(std::string_view value) { writeText("Comment", value); }
};
using IXMLResultsDic_item = TXMLResultsDic_item;

class TXMLResultsDic : public TXMLCollectionOf<TXMLResultsDic_item> {
public:
    static constexpr const char* Tag = "ResultsDic";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLResultsDic = TXMLResultsDic;

// A new document (XML version "1.0", no encoding) with the root ResultsDic.
inline std::shared_ptr<IXMLResultsDic> newResultsDicDocument()
{
    return newXMLBinding<TXMLResultsDic>();
}
