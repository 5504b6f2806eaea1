// Binding of a Dorvik panel's signal list "Dorvik%d\signals.xml" (root params: param elements with enum items).
// The classes are named after the schema's types. Created only (newParamsDocument); the panel writer sets the
// document's encoding to "windows-1251" and saves it to a stream. The integers are read without a default.
#pragma once

#include "xml/XMLNode.h"

class TXMLenumType : public TXMLNode {
public:
    static constexpr const char* Tag = "enum";
    using TXMLNode::TXMLNode;

    std::string get_text() { return readText("text"); }
    std::int32_t get_i() { return readInt32NoDefault("i"); }
    void set_text(std::string_view value) { writeText("text", value); }
    void set_i(std::int32_t value) { writeNumber("i", value); }
};
using IXMLenumType = TXMLenumType;

class TXMLparamType : public TXMLCollectionOf<TXMLenumType> {
public:
    static constexpr const char* Tag = "param";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::int32_t get_id() { return readInt32NoDefault("id"); }
    std::int32_t get_type() { return readInt32NoDefault("type"); }
    std::string get_min() { return readText("min"); }
    std::string get_max() { return readText("max"); }
    std::int32_t get_npoints() { return readInt32NoDefault("npoints"); }
    void set_id(std::int32_t value) { writeNumber("id", value); }
    void set_type(std::int32_t value) { writeNumber("type", value); }
    void set_min(std::string_view value) { writeText("min", value); }
    void set_max(std::string_view value) { writeText("max", value); }
    void set_npoints(std::int32_t value) { writeNumber("npoints", value); }
};
using IXMLparamType = TXMLparamType;

class TXMLparamsType : public TXMLCollectionOf<TXMLparamType> {
public:
    static constexpr const char* Tag = "params";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLparamsType = TXMLparamsType;

// A new document (XML version "1.0", no encoding yet) with the root params.
inline std::shared_ptr<IXMLparamsType> newParamsDocument()
{
    return newXMLBinding<TXMLparamsType>();
}
