// Binding of the dictionaries document dicts.xml (root GDB_Dictionaries), which the controllers' runtime reads:
// dictionaries of states, feeders, the numbering of generated signal numbers, numbers bound to dictionaries,
// units of analog inputs and retranslation clients. Created only (newDictionariesDocument). The reader on the
// controller depends on the order of elements and attributes, which is the order in which the writer creates
// them (children on first access, attributes by setter call). Every getter reads an absent value as "", 0 or
// false.
#pragma once

#include "xml/ModelXml.h"
#include "xml/XMLNode.h"

class TXMLGDB_Dictionaries_DictsList_Dict_param : public TXMLNode {
public:
    static constexpr const char* Tag = "param";
    using TXMLNode::TXMLNode;

    std::string get_bit() { return readText("bit"); }
    std::string get_text_1() { return readText("text_1"); }
    std::string get_text_0() { return readText("text_0"); }
    std::string get_color_1() { return readText("color_1"); }
    std::string get_color_0() { return readText("color_0"); }
    std::string get_value() { return readText("value"); }
    std::string get_text() { return readText("text"); }
    std::string get_color() { return readText("color"); }
    bool get_isDiagnostic() { return readBoolean("isDiagnostic"); }
    void set_bit(std::string_view value) { writeText("bit", value); }
    void set_text_1(std::string_view value) { writeText("text_1", value); }
    void set_text_0(std::string_view value) { writeText("text_0", value); }
    void set_color_1(std::string_view value) { writeText("color_1", value); }
    void set_color_0(std::string_view value) { writeText("color_0", value); }
    void set_value(std::string_view value) { writeText("value", value); }
    void set_text(std::string_view value) { writeText("text", value); }
    void set_color(std::string_view value) { writeText("color", value); }
    void set_isDiagnostic(bool value) { writeBoolean("isDiagnostic", value); }
};
using IXMLGDB_Dictionaries_DictsList_Dict_param = TXMLGDB_Dictionaries_DictsList_Dict_param;

class TXMLGDB_Dictionaries_DictsList_Dict : public TXMLCollectionOf<TXMLGDB_Dictionaries_DictsList_Dict_param> {
public:
    static constexpr const char* Tag = "Dict";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_id() { return readText("id"); }
    std::string get_type() { return readText("type"); }
    std::string get_name() { return readText("name"); }
    bool get_hideUndefValue() { return readBoolean("hideUndefValue"); }
    std::string get_inheritsFrom() { return readText("inheritsFrom"); }
    void set_id(std::string_view value) { writeText("id", value); }
    void set_type(std::string_view value) { writeText("type", value); }
    void set_name(std::string_view value) { writeText("name", value); }
    void set_hideUndefValue(bool value) { writeBoolean("hideUndefValue", value); }
    void set_inheritsFrom(std::string_view value) { writeText("inheritsFrom", value); }
};
using IXMLGDB_Dictionaries_DictsList_Dict = TXMLGDB_Dictionaries_DictsList_Dict;

class TXMLGDB_Dictionaries_DictsList : public TXMLCollectionOf<TXMLGDB_Dictionaries_DictsList_Dict> {
public:
    static constexpr const char* Tag = "DictsList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLGDB_Dictionaries_DictsList = TXMLGDB_Dictionaries_DictsList;

// The connections list is the same element, with the same attributes in the same order, as in the model document.
using TXMLGDB_Dictionaries_Connections_Conn = TXMLSSNorik_Connections_Conn;
using IXMLGDB_Dictionaries_Connections_Conn = TXMLGDB_Dictionaries_Connections_Conn;
using TXMLGDB_Dictionaries_Connections = TXMLSSNorik_Connections;
using IXMLGDB_Dictionaries_Connections = TXMLGDB_Dictionaries_Connections;

class TXMLGDB_Dictionaries_NORIK_Objects_ObjectItems_Item : public TXMLNode {
public:
    static constexpr const char* Tag = "Item";
    using TXMLNode::TXMLNode;

    std::uint32_t get_Num() { return readUInt32("Num"); }
    std::string get_dictId() { return readText("dictId"); }
    std::string get_suffix() { return readText("suffix"); }
    void set_Num(std::uint32_t value) { writeNumber("Num", value); }
    void set_dictId(std::string_view value) { writeText("dictId", value); }
    void set_suffix(std::string_view value) { writeText("suffix", value); }
};
using IXMLGDB_Dictionaries_NORIK_Objects_ObjectItems_Item = TXMLGDB_Dictionaries_NORIK_Objects_ObjectItems_Item;

class TXMLGDB_Dictionaries_NORIK_Objects_ObjectItems
    : public TXMLCollectionOf<TXMLGDB_Dictionaries_NORIK_Objects_ObjectItems_Item> {
public:
    static constexpr const char* Tag = "ObjectItems";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLGDB_Dictionaries_NORIK_Objects_ObjectItems = TXMLGDB_Dictionaries_NORIK_Objects_ObjectItems;

class TXMLGDB_Dictionaries_NORIK_Objects_ObjectsList_GLB : public TXMLNode {
public:
    static constexpr const char* Tag = "GLB";
    using TXMLNode::TXMLNode;

    std::uint32_t get_No() { return readUInt32("No"); }
    std::uint32_t get_ConnID() { return readUInt32("ConnID"); }
    std::string get_SubGroup() { return readText("SubGroup"); }
    std::string get_Name() { return readText("Name"); }
    std::string get_alarmClass() { return readText("alarmClass"); }
    void set_No(std::uint32_t value) { writeNumber("No", value); }
    void set_ConnID(std::uint32_t value) { writeNumber("ConnID", value); }
    void set_SubGroup(std::string_view value) { writeText("SubGroup", value); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_alarmClass(std::string_view value) { writeText("alarmClass", value); }
};
using IXMLGDB_Dictionaries_NORIK_Objects_ObjectsList_GLB = TXMLGDB_Dictionaries_NORIK_Objects_ObjectsList_GLB;

class TXMLGDB_Dictionaries_NORIK_Objects_ObjectsList
    : public TXMLCollectionOf<TXMLGDB_Dictionaries_NORIK_Objects_ObjectsList_GLB> {
public:
    static constexpr const char* Tag = "ObjectsList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLGDB_Dictionaries_NORIK_Objects_ObjectsList = TXMLGDB_Dictionaries_NORIK_Objects_ObjectsList;

class TXMLGDB_Dictionaries_NORIK_Objects : public TXMLNode {
public:
    static constexpr const char* Tag = "NORIK_Objects";
    using TXMLNode::TXMLNode;

    std::uint32_t get_StartNum() { return readUInt32("StartNum"); }
    std::uint32_t get_ObjectSize() { return readUInt32("ObjectSize"); }
    std::shared_ptr<IXMLGDB_Dictionaries_NORIK_Objects_ObjectItems> get_ObjectItems()
    {
        return child<TXMLGDB_Dictionaries_NORIK_Objects_ObjectItems>();
    }
    std::shared_ptr<IXMLGDB_Dictionaries_NORIK_Objects_ObjectsList> get_ObjectsList()
    {
        return child<TXMLGDB_Dictionaries_NORIK_Objects_ObjectsList>();
    }
    void set_StartNum(std::uint32_t value) { writeNumber("StartNum", value); }
    void set_ObjectSize(std::uint32_t value) { writeNumber("ObjectSize", value); }
};
using IXMLGDB_Dictionaries_NORIK_Objects = TXMLGDB_Dictionaries_NORIK_Objects;

class TXMLGDB_Dictionaries_Config_CfgParam : public TXMLNode {
public:
    static constexpr const char* Tag = "CfgParam";
    using TXMLNode::TXMLNode;

    std::string get_No() { return readText("No"); }
    std::string get_dictId() { return readText("dictId"); }
    std::string get_prefix() { return readText("prefix"); }
    std::string get_prefix_mask() { return readText("prefix_mask"); }
    std::string get_alarmClass() { return readText("alarmClass"); }
    void set_No(std::string_view value) { writeText("No", value); }
    void set_dictId(std::string_view value) { writeText("dictId", value); }
    void set_prefix(std::string_view value) { writeText("prefix", value); }
    void set_prefix_mask(std::string_view value) { writeText("prefix_mask", value); }
    void set_alarmClass(std::string_view value) { writeText("alarmClass", value); }
};
using IXMLGDB_Dictionaries_Config_CfgParam = TXMLGDB_Dictionaries_Config_CfgParam;

class TXMLGDB_Dictionaries_Config : public TXMLCollectionOf<TXMLGDB_Dictionaries_Config_CfgParam> {
public:
    static constexpr const char* Tag = "Config";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLGDB_Dictionaries_Config = TXMLGDB_Dictionaries_Config;

class TXMLGDB_Dictionaries_AnalogsConfig_AParam : public TXMLNode {
public:
    static constexpr const char* Tag = "AParam";
    using TXMLNode::TXMLNode;

    std::string get_No() { return readText("No"); }
    std::string get_units() { return readText("units"); }
    void set_No(std::string_view value) { writeText("No", value); }
    void set_units(std::string_view value) { writeText("units", value); }
};
using IXMLGDB_Dictionaries_AnalogsConfig_AParam = TXMLGDB_Dictionaries_AnalogsConfig_AParam;

class TXMLGDB_Dictionaries_AnalogsConfig : public TXMLCollectionOf<TXMLGDB_Dictionaries_AnalogsConfig_AParam> {
public:
    static constexpr const char* Tag = "AnalogsConfig";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLGDB_Dictionaries_AnalogsConfig = TXMLGDB_Dictionaries_AnalogsConfig;

class TXMLGDB_Dictionaries_ClientsList_Client : public TXMLNode {
public:
    static constexpr const char* Tag = "Client";
    using TXMLNode::TXMLNode;

    std::int32_t get_id() { return readInt32("id"); }
    std::string get_name() { return readText("name"); }
    void set_id(std::int32_t value) { writeNumber("id", value); }
    void set_name(std::string_view value) { writeText("name", value); }
};
using IXMLGDB_Dictionaries_ClientsList_Client = TXMLGDB_Dictionaries_ClientsList_Client;

class TXMLGDB_Dictionaries_ClientsList : public TXMLCollectionOf<TXMLGDB_Dictionaries_ClientsList_Client> {
public:
    static constexpr const char* Tag = "ClientsList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLGDB_Dictionaries_ClientsList = TXMLGDB_Dictionaries_ClientsList;

class TXMLGDB_Dictionaries : public TXMLNode {
public:
    static constexpr const char* Tag = "GDB_Dictionaries";
    using TXMLNode::TXMLNode;

    std::string get_ServerPath() { return readText("ServerPath"); }
    std::string get_GlobalPrefix() { return readText("GlobalPrefix"); }
    std::int32_t get_Mode() { return readInt32("Mode"); }
    std::shared_ptr<IXMLGDB_Dictionaries_DictsList> get_DictsList() { return child<TXMLGDB_Dictionaries_DictsList>(); }
    std::shared_ptr<IXMLGDB_Dictionaries_Connections> get_Connections()
    {
        return child<TXMLGDB_Dictionaries_Connections>();
    }
    std::shared_ptr<IXMLGDB_Dictionaries_NORIK_Objects> get_NORIK_Objects()
    {
        return child<TXMLGDB_Dictionaries_NORIK_Objects>();
    }
    std::shared_ptr<IXMLGDB_Dictionaries_Config> get_Config() { return child<TXMLGDB_Dictionaries_Config>(); }
    std::shared_ptr<IXMLGDB_Dictionaries_AnalogsConfig> get_AnalogsConfig()
    {
        return child<TXMLGDB_Dictionaries_AnalogsConfig>();
    }
    std::shared_ptr<IXMLGDB_Dictionaries_ClientsList> get_ClientsList()
    {
        return child<TXMLGDB_Dictionaries_ClientsList>();
    }
    void set_ServerPath(std::string_view value) { writeText("ServerPath", value); }
    void set_GlobalPrefix(std::string_view value) { writeText("GlobalPrefix", value); }
    void set_Mode(std::int32_t value) { writeNumber("Mode", value); }
};
using IXMLGDB_Dictionaries = TXMLGDB_Dictionaries;

// A new document (XML version "1.0", no encoding) with the root GDB_Dictionaries. Dict elements are written
// with a separate closing tag even without param items: the controller's reader passes over <Dict .../>.
inline std::shared_ptr<IXMLGDB_Dictionaries> newDictionariesDocument()
{
    auto root = newXMLBinding<TXMLGDB_Dictionaries>();
    root->ownerDocument()->writeWithClosingTag(TXMLGDB_Dictionaries_DictsList_Dict::Tag);
    return root;
}
