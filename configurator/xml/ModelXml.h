// Binding of the module configuration document (root SSNorik) written into the OPC-model folder as model.xml
// (the substation) and model_<node id>.xml (one controller's share): units with their devices, feeders,
// signals, user dictionaries and equipment signals. Created only (newModuleCfgDocument). Every getter reads an
// absent value as "", 0 or false (and adds it, empty, to the element).
#pragma once

#include "xml/XMLNode.h"

class TXMLSSNorik_Units_Unit_Device : public TXMLNode {
public:
    static constexpr const char* Tag = "Device";
    using TXMLNode::TXMLNode;

    std::string get_Desc() { return readText("Desc"); }
    std::string get_Type() { return readText("Type"); }
    std::string get_Interface() { return readText("Interface"); }
    std::uint32_t get_Address() { return readUInt32("Address"); }
    std::uint32_t get_Num() { return readUInt32("Num"); }
    bool get_Reserved() { return readBoolean("Reserved"); }
    std::string get_DevicePos() { return readText("DevicePos"); }
    std::string get_RetrType() { return readText("RetrType"); }
    std::string get_RetrID() { return readText("RetrID"); }
    void set_Desc(std::string_view value) { writeText("Desc", value); }
    void set_Type(std::string_view value) { writeText("Type", value); }
    void set_Interface(std::string_view value) { writeText("Interface", value); }
    void set_Address(std::uint32_t value) { writeNumber("Address", value); }
    void set_Num(std::uint32_t value) { writeNumber("Num", value); }
    void set_Reserved(bool value) { writeBoolean("Reserved", value); }
    void set_DevicePos(std::string_view value) { writeText("DevicePos", value); }
    void set_RetrType(std::string_view value) { writeText("RetrType", value); }
    void set_RetrID(std::string_view value) { writeText("RetrID", value); }
};
using IXMLSSNorik_Units_Unit_Device = TXMLSSNorik_Units_Unit_Device;

class TXMLSSNorik_Units_Unit : public TXMLCollectionOf<TXMLSSNorik_Units_Unit_Device> {
public:
    static constexpr const char* Tag = "Unit";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_Desc() { return readText("Desc"); }
    std::string get_Ident() { return readText("Ident"); }
    std::string get_Type() { return readText("Type"); }
    std::uint32_t get_Address() { return readUInt32("Address"); }
    std::uint32_t get_Num() { return readUInt32("Num"); }
    bool get_Reserved() { return readBoolean("Reserved"); }
    std::uint32_t get_ArcNode() { return readUInt32("ArcNode"); }
    std::string get_Core() { return readText("Core"); }
    void set_Desc(std::string_view value) { writeText("Desc", value); }
    void set_Ident(std::string_view value) { writeText("Ident", value); }
    void set_Type(std::string_view value) { writeText("Type", value); }
    void set_Address(std::uint32_t value) { writeNumber("Address", value); }
    void set_Num(std::uint32_t value) { writeNumber("Num", value); }
    void set_Reserved(bool value) { writeBoolean("Reserved", value); }
    void set_ArcNode(std::uint32_t value) { writeNumber("ArcNode", value); }
    void set_Core(std::string_view value) { writeText("Core", value); }
};
using IXMLSSNorik_Units_Unit = TXMLSSNorik_Units_Unit;

class TXMLSSNorik_Units : public TXMLCollectionOf<TXMLSSNorik_Units_Unit> {
public:
    static constexpr const char* Tag = "Units";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLSSNorik_Units = TXMLSSNorik_Units;

class TXMLSSNorik_Connections_Conn : public TXMLNode {
public:
    static constexpr const char* Tag = "Conn";
    using TXMLNode::TXMLNode;

    std::uint32_t get_ID() { return readUInt32("ID"); }
    std::string get_Subst() { return readText("Subst"); }
    std::string get_DispName() { return readText("DispName"); }
    std::string get_U() { return readText("U"); }
    void set_ID(std::uint32_t value) { writeNumber("ID", value); }
    void set_Subst(std::string_view value) { writeText("Subst", value); }
    void set_DispName(std::string_view value) { writeText("DispName", value); }
    void set_U(std::string_view value) { writeText("U", value); }
};
using IXMLSSNorik_Connections_Conn = TXMLSSNorik_Connections_Conn;

class TXMLSSNorik_Connections : public TXMLCollectionOf<TXMLSSNorik_Connections_Conn> {
public:
    static constexpr const char* Tag = "Connections";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLSSNorik_Connections = TXMLSSNorik_Connections;

class TXMLSSNorik_Signals_Signal : public TXMLNode {
public:
    static constexpr const char* Tag = "Signal";
    using TXMLNode::TXMLNode;

    std::uint32_t get_GlobalNo() { return readUInt32("GlobalNo"); }
    std::uint32_t get_ConnID() { return readUInt32("ConnID"); }
    std::string get_SubGroup() { return readText("SubGroup"); }
    std::string get_Name() { return readText("Name"); }
    std::string get_ShortName() { return readText("ShortName"); }
    bool get_Apts() { return readBoolean("Apts"); }
    bool get_TUExists() { return readBoolean("TUExists"); }
    std::string get_Units() { return readText("Units"); }
    std::string get_PresAcc() { return readText("PresAcc"); }
    std::uint32_t get_DicId() { return readUInt32("DicId"); }
    std::uint32_t get_Type() { return readUInt32("Type"); }
    std::uint32_t get_AlarmClass() { return readUInt32("AlarmClass"); }
    std::uint32_t get_AlarmType() { return readUInt32("AlarmType"); }
    std::string get_BlockTUOn() { return readText("BlockTUOn"); }
    std::string get_BlockTUOff() { return readText("BlockTUOff"); }
    bool get_IsGeneral() { return readBoolean("IsGeneral"); }
    std::string get_GeneralExpr() { return readText("GeneralExpr"); }
    std::string get_DeviceChannelName() { return readText("DeviceChannelName"); }
    std::uint32_t get_ExprType() { return readUInt32("ExprType"); }
    bool get_IsRetr() { return readBoolean("IsRetr"); }
    std::uint32_t get_UnitNum() { return readUInt32("UnitNum"); }
    std::uint32_t get_DeviceNum() { return readUInt32("DeviceNum"); }
    bool get_IsDP() { return readBoolean("IsDP"); }
    std::uint32_t get_DP_Device() { return readUInt32("DP_Device"); }
    std::string get_DP_Param() { return readText("DP_Param"); }
    std::uint32_t get_ON_Device() { return readUInt32("ON_Device"); }
    std::string get_ON_Param() { return readText("ON_Param"); }
    std::uint32_t get_OFF_Device() { return readUInt32("OFF_Device"); }
    std::string get_OFF_Param() { return readText("OFF_Param"); }
    std::uint32_t get_ON_Choise_Device() { return readUInt32("ON_Choise_Device"); }
    std::string get_ON_Choise_Param() { return readText("ON_Choise_Param"); }
    std::uint32_t get_OFF_Choise_Device() { return readUInt32("OFF_Choise_Device"); }
    std::string get_OFF_Choise_Param() { return readText("OFF_Choise_Param"); }
    std::uint32_t get_TEST_Device() { return readUInt32("TEST_Device"); }
    std::string get_TEST_Param() { return readText("TEST_Param"); }
    void set_GlobalNo(std::uint32_t value) { writeNumber("GlobalNo", value); }
    void set_ConnID(std::uint32_t value) { writeNumber("ConnID", value); }
    void set_SubGroup(std::string_view value) { writeText("SubGroup", value); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_ShortName(std::string_view value) { writeText("ShortName", value); }
    void set_Apts(bool value) { writeBoolean("Apts", value); }
    void set_TUExists(bool value) { writeBoolean("TUExists", value); }
    void set_Units(std::string_view value) { writeText("Units", value); }
    void set_PresAcc(std::string_view value) { writeText("PresAcc", value); }
    void set_DicId(std::uint32_t value) { writeNumber("DicId", value); }
    void set_Type(std::uint32_t value) { writeNumber("Type", value); }
    void set_AlarmClass(std::uint32_t value) { writeNumber("AlarmClass", value); }
    void set_AlarmType(std::uint32_t value) { writeNumber("AlarmType", value); }
    void set_BlockTUOn(std::string_view value) { writeText("BlockTUOn", value); }
    void set_BlockTUOff(std::string_view value) { writeText("BlockTUOff", value); }
    void set_IsGeneral(bool value) { writeBoolean("IsGeneral", value); }
    void set_GeneralExpr(std::string_view value) { writeText("GeneralExpr", value); }
    void set_DeviceChannelName(std::string_view value) { writeText("DeviceChannelName", value); }
    void set_ExprType(std::uint32_t value) { writeNumber("ExprType", value); }
    void set_IsRetr(bool value) { writeBoolean("IsRetr", value); }
    void set_UnitNum(std::uint32_t value) { writeNumber("UnitNum", value); }
    void set_DeviceNum(std::uint32_t value) { writeNumber("DeviceNum", value); }
    void set_IsDP(bool value) { writeBoolean("IsDP", value); }
    void set_DP_Device(std::uint32_t value) { writeNumber("DP_Device", value); }
    void set_DP_Param(std::string_view value) { writeText("DP_Param", value); }
    void set_ON_Device(std::uint32_t value) { writeNumber("ON_Device", value); }
    void set_ON_Param(std::string_view value) { writeText("ON_Param", value); }
    void set_OFF_Device(std::uint32_t value) { writeNumber("OFF_Device", value); }
    void set_OFF_Param(std::string_view value) { writeText("OFF_Param", value); }
    void set_ON_Choise_Device(std::uint32_t value) { writeNumber("ON_Choise_Device", value); }
    void set_ON_Choise_Param(std::string_view value) { writeText("ON_Choise_Param", value); }
    void set_OFF_Choise_Device(std::uint32_t value) { writeNumber("OFF_Choise_Device", value); }
    void set_OFF_Choise_Param(std::string_view value) { writeText("OFF_Choise_Param", value); }
    void set_TEST_Device(std::uint32_t value) { writeNumber("TEST_Device", value); }
    void set_TEST_Param(std::string_view value) { writeText("TEST_Param", value); }
};
using IXMLSSNorik_Signals_Signal = TXMLSSNorik_Signals_Signal;

class TXMLSSNorik_Signals : public TXMLCollectionOf<TXMLSSNorik_Signals_Signal> {
public:
    static constexpr const char* Tag = "Signals";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLSSNorik_Signals = TXMLSSNorik_Signals;

class TXMLSSNorik_Dicts_Dic : public TXMLNode {
public:
    static constexpr const char* Tag = "Dic";
    using TXMLNode::TXMLNode;

    std::uint32_t get_ID() { return readUInt32("ID"); }
    std::string get_DicName() { return readText("DicName"); }
    std::string get_Value0() { return readText("Value0"); }
    std::string get_Value1() { return readText("Value1"); }
    std::string get_Value00() { return readText("Value00"); }
    std::string get_Value11() { return readText("Value11"); }
    void set_ID(std::uint32_t value) { writeNumber("ID", value); }
    void set_DicName(std::string_view value) { writeText("DicName", value); }
    void set_Value0(std::string_view value) { writeText("Value0", value); }
    void set_Value1(std::string_view value) { writeText("Value1", value); }
    void set_Value00(std::string_view value) { writeText("Value00", value); }
    void set_Value11(std::string_view value) { writeText("Value11", value); }
};
using IXMLSSNorik_Dicts_Dic = TXMLSSNorik_Dicts_Dic;

class TXMLSSNorik_Dicts : public TXMLCollectionOf<TXMLSSNorik_Dicts_Dic> {
public:
    static constexpr const char* Tag = "Dicts";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLSSNorik_Dicts = TXMLSSNorik_Dicts;

class TXMLSSNorik_Equpments_Equip : public TXMLNode {
public:
    static constexpr const char* Tag = "Equip";
    using TXMLNode::TXMLNode;

    std::uint32_t get_num() { return readUInt32("num"); }
    std::uint32_t get_Node() { return readUInt32("Node"); }
    std::string get_name() { return readText("name"); }
    void set_num(std::uint32_t value) { writeNumber("num", value); }
    void set_Node(std::uint32_t value) { writeNumber("Node", value); }
    void set_name(std::string_view value) { writeText("name", value); }
};
using IXMLSSNorik_Equpments_Equip = TXMLSSNorik_Equpments_Equip;

class TXMLSSNorik_Equpments : public TXMLCollectionOf<TXMLSSNorik_Equpments_Equip> {
public:
    static constexpr const char* Tag = "Equpments";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLSSNorik_Equpments = TXMLSSNorik_Equpments;

class TXMLSSNorik : public TXMLNode {
public:
    static constexpr const char* Tag = "SSNorik";
    using TXMLNode::TXMLNode;

    std::string get_Name() { return readText("Name"); }
    std::string get_DispNo() { return readText("DispNo"); }
    std::string get_Address() { return readText("Address"); }
    std::string get_Telephone() { return readText("Telephone"); }
    std::string get_Coordinates() { return readText("Coordinates"); }
    std::string get_Owner() { return readText("Owner"); }
    std::string get_HighestULevel() { return readText("HighestULevel"); }
    std::string get_OVESName() { return readText("OVESName"); }
    std::string get_Group() { return readText("Group"); }
    std::string get_OVBNo() { return readText("OVBNo"); }
    std::string get_OVBTelephone() { return readText("OVBTelephone"); }
    std::string get_ServerPath() { return readText("ServerPath"); }
    bool get_IsLocal() { return readBoolean("IsLocal"); }
    std::int32_t get_Type() { return readInt32("Type"); }
    std::shared_ptr<IXMLSSNorik_Units> get_Units() { return child<TXMLSSNorik_Units>(); }
    std::shared_ptr<IXMLSSNorik_Connections> get_Connections() { return child<TXMLSSNorik_Connections>(); }
    std::shared_ptr<IXMLSSNorik_Signals> get_Signals() { return child<TXMLSSNorik_Signals>(); }
    std::shared_ptr<IXMLSSNorik_Dicts> get_Dicts() { return child<TXMLSSNorik_Dicts>(); }
    std::shared_ptr<IXMLSSNorik_Equpments> get_Equpments() { return child<TXMLSSNorik_Equpments>(); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_DispNo(std::string_view value) { writeText("DispNo", value); }
    void set_Address(std::string_view value) { writeText("Address", value); }
    void set_Telephone(std::string_view value) { writeText("Telephone", value); }
    void set_Coordinates(std::string_view value) { writeText("Coordinates", value); }
    void set_Owner(std::string_view value) { writeText("Owner", value); }
    void set_HighestULevel(std::string_view value) { writeText("HighestULevel", value); }
    void set_OVESName(std::string_view value) { writeText("OVESName", value); }
    void set_Group(std::string_view value) { writeText("Group", value); }
    void set_OVBNo(std::string_view value) { writeText("OVBNo", value); }
    void set_OVBTelephone(std::string_view value) { writeText("OVBTelephone", value); }
    void set_ServerPath(std::string_view value) { writeText("ServerPath", value); }
    void set_IsLocal(bool value) { writeBoolean("IsLocal", value); }
    void set_Type(std::int32_t value) { writeNumber("Type", value); }
};
using IXMLSSNorik = TXMLSSNorik;

// A new document (XML version "1.0", no encoding) with the root SSNorik, without attributes or children.
inline std::shared_ptr<IXMLSSNorik> newModuleCfgDocument()
{
    return newXMLBinding<TXMLSSNorik>();
}
