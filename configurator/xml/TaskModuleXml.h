// Binding of the task-module description files (root taskmodule): the base description taskmoduleQOR.xml in
// the runtime's task folder and one description file per installed component. The root has eleven child lists:
// categories, libraries, tasks (with versions, configuration tables and code libraries), hardware kinds, cores,
// low-level libraries, result codes, system parameters, device classes, the external archive and dictionaries.
// Nothing in the program writes these files; the setters are there as the schema gives them.
#pragma once

#include "xml/XMLNode.h"

class TXMLtaskmodule_categorylist_category : public TXMLNode {
public:
    static constexpr const char* Tag = "category";
    using TXMLNode::TXMLNode;

    std::uint16_t get_ID() { return readUInt16("ID"); }
    std::string get_Caption() { return readText("Caption"); }
    bool get_Hide() { return readBoolean("Hide"); }
    void set_ID(std::uint16_t value) { writeNumber("ID", value); }
    void set_Caption(std::string_view value) { writeText("Caption", value); }
    void set_Hide(bool value) { writeBoolean("Hide", value); }
};
using IXMLtaskmodule_categorylist_category = TXMLtaskmodule_categorylist_category;

class TXMLtaskmodule_categorylist : public TXMLCollectionOf<TXMLtaskmodule_categorylist_category> {
public:
    static constexpr const char* Tag = "categorylist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_categorylist = TXMLtaskmodule_categorylist;

class TXMLtaskmodule_librarylist_library : public TXMLNode {
public:
    static constexpr const char* Tag = "library";
    using TXMLNode::TXMLNode;

    std::uint16_t get_ID() { return readUInt16("ID"); }
    std::string get_Name() { return readText("Name"); }
    void set_ID(std::uint16_t value) { writeNumber("ID", value); }
    void set_Name(std::string_view value) { writeText("Name", value); }
};
using IXMLtaskmodule_librarylist_library = TXMLtaskmodule_librarylist_library;

class TXMLtaskmodule_librarylist : public TXMLCollectionOf<TXMLtaskmodule_librarylist_library> {
public:
    static constexpr const char* Tag = "librarylist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_librarylist = TXMLtaskmodule_librarylist;

class TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table_field : public TXMLNode {
public:
    static constexpr const char* Tag = "field";
    using TXMLNode::TXMLNode;

    std::uint8_t get_Num() { return readUInt8("Num"); }
    std::string get_Name() { return readText("Name"); }
    std::string get_Caption() { return readText("Caption"); }
    std::string get_DefValue() { return readText("DefValue"); }
    std::uint16_t get_DataSize() { return readUInt16("DataSize"); }
    std::string get_DataType() { return readText("DataType"); }
    std::int16_t get_AppID() { return readInt16("AppID"); }
    std::int16_t get_AppVPF() { return readInt16("AppVPF"); }
    std::string get_LookupName() { return readText("LookupName"); }
    std::string get_LookupCaption() { return readText("LookupCaption"); }
    std::string get_LookupID() { return readText("LookupID"); }
    std::string get_DataVPF() { return readText("DataVPF"); }
    void set_Num(std::uint8_t value) { writeNumber("Num", value); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_Caption(std::string_view value) { writeText("Caption", value); }
    void set_DefValue(std::string_view value) { writeText("DefValue", value); }
    void set_DataSize(std::uint16_t value) { writeNumber("DataSize", value); }
    void set_DataType(std::string_view value) { writeText("DataType", value); }
    void set_AppID(std::int16_t value) { writeNumber("AppID", value); }
    void set_AppVPF(std::int16_t value) { writeNumber("AppVPF", value); }
    void set_LookupName(std::string_view value) { writeText("LookupName", value); }
    void set_LookupCaption(std::string_view value) { writeText("LookupCaption", value); }
    void set_LookupID(std::string_view value) { writeText("LookupID", value); }
    void set_DataVPF(std::string_view value) { writeText("DataVPF", value); }
};
using IXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table_field =
    TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table_field;

class TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table
    : public TXMLCollectionOf<TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table_field> {
public:
    static constexpr const char* Tag = "table";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_Name() { return readText("Name"); }
    std::string get_Caption() { return readText("Caption"); }
    std::int32_t get_RowCount() { return readInt32("RowCount"); }
    std::string get_Use() { return readText("Use"); }
    std::int16_t get_HelpContext() { return readInt16("HelpContext"); }
    std::uint16_t get_Num() { return readUInt16("Num"); }
    std::uint16_t get_NumEnd() { return readUInt16("NumEnd"); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_Caption(std::string_view value) { writeText("Caption", value); }
    void set_RowCount(std::int32_t value) { writeNumber("RowCount", value); }
    void set_Use(std::string_view value) { writeText("Use", value); }
    void set_HelpContext(std::int16_t value) { writeNumber("HelpContext", value); }
    void set_Num(std::uint16_t value) { writeNumber("Num", value); }
    void set_NumEnd(std::uint16_t value) { writeNumber("NumEnd", value); }
};
using IXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table =
    TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table;

class TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist
    : public TXMLCollectionOf<TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist_table> {
public:
    static constexpr const char* Tag = "tablelist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist =
    TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist;

class TXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist_Convert : public TXMLNode {
public:
    static constexpr const char* Tag = "Convert";
    using TXMLNode::TXMLNode;

    std::uint16_t get_DstNN() { return readUInt16("DstNN"); }
    std::uint16_t get_SrcNN() { return readUInt16("SrcNN"); }
    std::string get_SQLText() { return readText("SQLText"); }
    void set_DstNN(std::uint16_t value) { writeNumber("DstNN", value); }
    void set_SrcNN(std::uint16_t value) { writeNumber("SrcNN", value); }
    void set_SQLText(std::string_view value) { writeText("SQLText", value); }
};
using IXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist_Convert =
    TXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist_Convert;

class TXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist
    : public TXMLCollectionOf<TXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist_Convert> {
public:
    static constexpr const char* Tag = "convertlist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist =
    TXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist;

class TXMLtaskmodule_tasklist_task_taskversion_taskconfig : public TXMLNode {
public:
    static constexpr const char* Tag = "taskconfig";
    using TXMLNode::TXMLNode;

    std::shared_ptr<IXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist> get_tablelist()
    {
        return child<TXMLtaskmodule_tasklist_task_taskversion_taskconfig_tablelist>();
    }
    std::shared_ptr<IXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist> get_convertlist()
    {
        return child<TXMLtaskmodule_tasklist_task_taskversion_taskconfig_convertlist>();
    }
};
using IXMLtaskmodule_tasklist_task_taskversion_taskconfig = TXMLtaskmodule_tasklist_task_taskversion_taskconfig;

class TXMLtaskmodule_tasklist_task_taskversion_taskcode_tasklibrary : public TXMLNode {
public:
    static constexpr const char* Tag = "tasklibrary";
    using TXMLNode::TXMLNode;

    std::uint16_t get_ID() { return readUInt16("ID"); }
    std::uint8_t get_HVer() { return readUInt8("HVer"); }
    bool get_HdwTL46() { return readBoolean("HdwTL46"); }
    bool get_HdwTRV7() { return readBoolean("HdwTRV7"); }
    bool get_HdwKVR() { return readBoolean("HdwKVR"); }
    bool get_HdwV9() { return readBoolean("HdwV9"); }
    bool get_Hdw11() { return readBoolean("Hdw11"); }
    void set_ID(std::uint16_t value) { writeNumber("ID", value); }
    void set_HVer(std::uint8_t value) { writeNumber("HVer", value); }
    void set_HdwTL46(bool value) { writeBoolean("HdwTL46", value); }
    void set_HdwTRV7(bool value) { writeBoolean("HdwTRV7", value); }
    void set_HdwKVR(bool value) { writeBoolean("HdwKVR", value); }
    void set_HdwV9(bool value) { writeBoolean("HdwV9", value); }
    void set_Hdw11(bool value) { writeBoolean("Hdw11", value); }
};
using IXMLtaskmodule_tasklist_task_taskversion_taskcode_tasklibrary =
    TXMLtaskmodule_tasklist_task_taskversion_taskcode_tasklibrary;

class TXMLtaskmodule_tasklist_task_taskversion_taskcode
    : public TXMLCollectionOf<TXMLtaskmodule_tasklist_task_taskversion_taskcode_tasklibrary> {
public:
    static constexpr const char* Tag = "taskcode";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_tasklist_task_taskversion_taskcode = TXMLtaskmodule_tasklist_task_taskversion_taskcode;

class TXMLtaskmodule_tasklist_task_taskversion : public TXMLNode {
public:
    static constexpr const char* Tag = "taskversion";
    using TXMLNode::TXMLNode;

    std::uint8_t get_Num() { return readUInt8("Num"); }
    bool get_Current() { return readBoolean("Current"); }
    bool get_Multiply() { return readBoolean("Multiply"); }
    bool get_HdwTL46() { return readBoolean("HdwTL46"); }
    bool get_HdwTRV7() { return readBoolean("HdwTRV7"); }
    bool get_HdwKVR() { return readBoolean("HdwKVR"); }
    std::int32_t get_HelpContext() { return readInt32("HelpContext"); }
    bool get_HdwV9() { return readBoolean("HdwV9"); }
    bool get_Hdw11() { return readBoolean("Hdw11"); }
    bool get_HdwTRV9() { return readBoolean("HdwTRV9"); }
    std::shared_ptr<IXMLtaskmodule_tasklist_task_taskversion_taskconfig> get_taskconfig()
    {
        return child<TXMLtaskmodule_tasklist_task_taskversion_taskconfig>();
    }
    std::shared_ptr<IXMLtaskmodule_tasklist_task_taskversion_taskcode> get_taskcode()
    {
        return child<TXMLtaskmodule_tasklist_task_taskversion_taskcode>();
    }
    void set_Num(std::uint8_t value) { writeNumber("Num", value); }
    void set_Current(bool value) { writeBoolean("Current", value); }
    void set_Multiply(bool value) { writeBoolean("Multiply", value); }
    void set_HdwTL46(bool value) { writeBoolean("HdwTL46", value); }
    void set_HdwTRV7(bool value) { writeBoolean("HdwTRV7", value); }
    void set_HdwKVR(bool value) { writeBoolean("HdwKVR", value); }
    void set_HelpContext(std::int32_t value) { writeNumber("HelpContext", value); }
    void set_HdwV9(bool value) { writeBoolean("HdwV9", value); }
    void set_Hdw11(bool value) { writeBoolean("Hdw11", value); }
    void set_HdwTRV9(bool value) { writeBoolean("HdwTRV9", value); }
};
using IXMLtaskmodule_tasklist_task_taskversion = TXMLtaskmodule_tasklist_task_taskversion;

class TXMLtaskmodule_tasklist_task : public TXMLCollectionOf<TXMLtaskmodule_tasklist_task_taskversion> {
public:
    static constexpr const char* Tag = "task";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::uint16_t get_ID() { return readUInt16("ID"); }
    std::string get_Name() { return readText("Name"); }
    std::string get_Caption() { return readText("Caption"); }
    std::uint16_t get_CategoryID() { return readUInt16("CategoryID"); }
    std::string get_HelpFile() { return readText("HelpFile"); }
    std::int16_t get_HelpContext() { return readInt16("HelpContext"); }
    void set_ID(std::uint16_t value) { writeNumber("ID", value); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_Caption(std::string_view value) { writeText("Caption", value); }
    void set_CategoryID(std::uint16_t value) { writeNumber("CategoryID", value); }
    void set_HelpFile(std::string_view value) { writeText("HelpFile", value); }
    void set_HelpContext(std::int16_t value) { writeNumber("HelpContext", value); }
};
using IXMLtaskmodule_tasklist_task = TXMLtaskmodule_tasklist_task;

class TXMLtaskmodule_tasklist : public TXMLCollectionOf<TXMLtaskmodule_tasklist_task> {
public:
    static constexpr const char* Tag = "tasklist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_tasklist = TXMLtaskmodule_tasklist;

class TXMLtaskmodule_hardwarelist_hardware : public TXMLNode {
public:
    static constexpr const char* Tag = "hardware";
    using TXMLNode::TXMLNode;

    std::string get_Name() { return readText("Name"); }
    std::uint8_t get_ID() { return readUInt8("ID"); }
    std::string get_DirLib() { return readText("DirLib"); }
    std::string get_DirSource() { return readText("DirSource"); }
    std::string get_ShortName() { return readText("ShortName"); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_ID(std::uint8_t value) { writeNumber("ID", value); }
    void set_DirLib(std::string_view value) { writeText("DirLib", value); }
    void set_DirSource(std::string_view value) { writeText("DirSource", value); }
    void set_ShortName(std::string_view value) { writeText("ShortName", value); }
};
using IXMLtaskmodule_hardwarelist_hardware = TXMLtaskmodule_hardwarelist_hardware;

class TXMLtaskmodule_hardwarelist : public TXMLCollectionOf<TXMLtaskmodule_hardwarelist_hardware> {
public:
    static constexpr const char* Tag = "hardwarelist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_hardwarelist = TXMLtaskmodule_hardwarelist;

class TXMLtaskmodule_corelist_core_corehardware_coretasklist_coretask : public TXMLNode {
public:
    static constexpr const char* Tag = "coretask";
    using TXMLNode::TXMLNode;

    std::uint16_t get_ID() { return readUInt16("ID"); }
    void set_ID(std::uint16_t value) { writeNumber("ID", value); }
};
using IXMLtaskmodule_corelist_core_corehardware_coretasklist_coretask =
    TXMLtaskmodule_corelist_core_corehardware_coretasklist_coretask;

class TXMLtaskmodule_corelist_core_corehardware_coretasklist
    : public TXMLCollectionOf<TXMLtaskmodule_corelist_core_corehardware_coretasklist_coretask> {
public:
    static constexpr const char* Tag = "coretasklist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_corelist_core_corehardware_coretasklist = TXMLtaskmodule_corelist_core_corehardware_coretasklist;

class TXMLtaskmodule_corelist_core_corehardware_coreliblist_tasklibrary : public TXMLNode {
public:
    static constexpr const char* Tag = "tasklibrary";
    using TXMLNode::TXMLNode;

    std::uint8_t get_ID() { return readUInt8("ID"); }
    std::uint8_t get_HVer() { return readUInt8("HVer"); }
    void set_ID(std::uint8_t value) { writeNumber("ID", value); }
    void set_HVer(std::uint8_t value) { writeNumber("HVer", value); }
};
using IXMLtaskmodule_corelist_core_corehardware_coreliblist_tasklibrary =
    TXMLtaskmodule_corelist_core_corehardware_coreliblist_tasklibrary;

class TXMLtaskmodule_corelist_core_corehardware_coreliblist
    : public TXMLCollectionOf<TXMLtaskmodule_corelist_core_corehardware_coreliblist_tasklibrary> {
public:
    static constexpr const char* Tag = "coreliblist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_corelist_core_corehardware_coreliblist = TXMLtaskmodule_corelist_core_corehardware_coreliblist;

class TXMLtaskmodule_corelist_core_corehardware : public TXMLNode {
public:
    static constexpr const char* Tag = "corehardware";
    using TXMLNode::TXMLNode;

    std::uint8_t get_ID() { return readUInt8("ID"); }
    std::shared_ptr<IXMLtaskmodule_corelist_core_corehardware_coretasklist> get_coretasklist()
    {
        return child<TXMLtaskmodule_corelist_core_corehardware_coretasklist>();
    }
    std::shared_ptr<IXMLtaskmodule_corelist_core_corehardware_coreliblist> get_coreliblist()
    {
        return child<TXMLtaskmodule_corelist_core_corehardware_coreliblist>();
    }
    void set_ID(std::uint8_t value) { writeNumber("ID", value); }
};
using IXMLtaskmodule_corelist_core_corehardware = TXMLtaskmodule_corelist_core_corehardware;

class TXMLtaskmodule_corelist_core : public TXMLCollectionOf<TXMLtaskmodule_corelist_core_corehardware> {
public:
    static constexpr const char* Tag = "core";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::uint32_t get_Num() { return readUInt32("Num"); }
    void set_Num(std::uint32_t value) { writeNumber("Num", value); }
};
using IXMLtaskmodule_corelist_core = TXMLtaskmodule_corelist_core;

class TXMLtaskmodule_corelist : public TXMLCollectionOf<TXMLtaskmodule_corelist_core> {
public:
    static constexpr const char* Tag = "corelist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_corelist = TXMLtaskmodule_corelist;

class TXMLtaskmodule_LLCliblist_LLCVer_LLCIPFM_tasklibrary : public TXMLNode {
public:
    static constexpr const char* Tag = "tasklibrary";
    using TXMLNode::TXMLNode;

    std::uint8_t get_HVer() { return readUInt8("HVer"); }
    std::uint16_t get_ID() { return readUInt16("ID"); }
    bool get_HdwTL46() { return readBoolean("HdwTL46"); }
    bool get_HdwTRV7() { return readBoolean("HdwTRV7"); }
    void set_HVer(std::uint8_t value) { writeNumber("HVer", value); }
    void set_ID(std::uint16_t value) { writeNumber("ID", value); }
    void set_HdwTL46(bool value) { writeBoolean("HdwTL46", value); }
    void set_HdwTRV7(bool value) { writeBoolean("HdwTRV7", value); }
};
using IXMLtaskmodule_LLCliblist_LLCVer_LLCIPFM_tasklibrary = TXMLtaskmodule_LLCliblist_LLCVer_LLCIPFM_tasklibrary;

class TXMLtaskmodule_LLCliblist_LLCVer_LLCIPFM
    : public TXMLCollectionOf<TXMLtaskmodule_LLCliblist_LLCVer_LLCIPFM_tasklibrary> {
public:
    static constexpr const char* Tag = "LLCIPFM";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::uint32_t get_IPFM() { return readUInt32("IPFM"); }
    void set_IPFM(std::uint32_t value) { writeNumber("IPFM", value); }
};
using IXMLtaskmodule_LLCliblist_LLCVer_LLCIPFM = TXMLtaskmodule_LLCliblist_LLCVer_LLCIPFM;

class TXMLtaskmodule_LLCliblist_LLCVer : public TXMLCollectionOf<TXMLtaskmodule_LLCliblist_LLCVer_LLCIPFM> {
public:
    static constexpr const char* Tag = "LLCVer";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::uint8_t get_Num() { return readUInt8("Num"); }
    void set_Num(std::uint8_t value) { writeNumber("Num", value); }
};
using IXMLtaskmodule_LLCliblist_LLCVer = TXMLtaskmodule_LLCliblist_LLCVer;

class TXMLtaskmodule_LLCliblist : public TXMLCollectionOf<TXMLtaskmodule_LLCliblist_LLCVer> {
public:
    static constexpr const char* Tag = "LLCliblist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_LLCliblist = TXMLtaskmodule_LLCliblist;

class TXMLtaskmodule_resultsDic_item : public TXMLNode {
public:
    static constexpr const char* Tag = "item";
    using TXMLNode::TXMLNode;

    std::string get_Name() { return readText("Name"); }
    std::uint16_t get_Code() { return readUInt16("Code"); }
    std::string get_Arg() { return readText("Arg"); }
    std::string get_Comment() { return readText("Comment"); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_Code(std::uint16_t value) { writeNumber("Code", value); }
    void set_Arg(std::string_view value) { writeText("Arg", value); }
    void set_Comment(std::string_view value) { writeText("Comment", value); }
};
using IXMLtaskmodule_resultsDic_item = TXMLtaskmodule_resultsDic_item;

class TXMLtaskmodule_resultsDic : public TXMLCollectionOf<TXMLtaskmodule_resultsDic_item> {
public:
    static constexpr const char* Tag = "resultsDic";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_resultsDic = TXMLtaskmodule_resultsDic;

class TXMLtaskmodule_sysparamsDic_item : public TXMLNode {
public:
    static constexpr const char* Tag = "item";
    using TXMLNode::TXMLNode;

    std::uint16_t get_ParmID() { return readUInt16("ParmID"); }
    std::string get_Name() { return readText("Name"); }
    std::string get_Caption() { return readText("Caption"); }
    std::uint8_t get_DataSize() { return readUInt8("DataSize"); }
    std::uint8_t get_DataType() { return readUInt8("DataType"); }
    std::uint16_t get_DataVPF() { return readUInt16("DataVPF"); }
    void set_ParmID(std::uint16_t value) { writeNumber("ParmID", value); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_Caption(std::string_view value) { writeText("Caption", value); }
    void set_DataSize(std::uint8_t value) { writeNumber("DataSize", value); }
    void set_DataType(std::uint8_t value) { writeNumber("DataType", value); }
    void set_DataVPF(std::uint16_t value) { writeNumber("DataVPF", value); }
};
using IXMLtaskmodule_sysparamsDic_item = TXMLtaskmodule_sysparamsDic_item;

class TXMLtaskmodule_sysparamsDic : public TXMLCollectionOf<TXMLtaskmodule_sysparamsDic_item> {
public:
    static constexpr const char* Tag = "sysparamsDic";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_sysparamsDic = TXMLtaskmodule_sysparamsDic;

class TXMLtaskmodule_devclasslist_devclass_devclassIPFM : public TXMLNode {
public:
    static constexpr const char* Tag = "devclassIPFM";
    using TXMLNode::TXMLNode;

    std::uint8_t get_InterfaceFirst() { return readUInt8("InterfaceFirst"); }
    std::uint8_t get_InterfaceLast() { return readUInt8("InterfaceLast"); }
    std::uint8_t get_Protocol() { return readUInt8("Protocol"); }
    std::uint8_t get_Frame() { return readUInt8("Frame"); }
    std::uint8_t get_Media() { return readUInt8("Media"); }
    bool get_HdwL46() { return readBoolean("HdwL46"); }
    bool get_HdwRV7() { return readBoolean("HdwRV7"); }
    bool get_HdwKVR() { return readBoolean("HdwKVR"); }
    bool get_MSetTL46() { return readBoolean("MSetTL46"); }
    bool get_MSetRV7() { return readBoolean("MSetRV7"); }
    bool get_MSetKVR() { return readBoolean("MSetKVR"); }
    bool get_ExtChTL46() { return readBoolean("ExtChTL46"); }
    bool get_ExtChRV7() { return readBoolean("ExtChRV7"); }
    bool get_ExtChKVR() { return readBoolean("ExtChKVR"); }
    std::string get_HideTL46() { return readText("HideTL46"); }
    std::string get_HideRV7() { return readText("HideRV7"); }
    std::string get_HideKVR() { return readText("HideKVR"); }
    bool get_HdwRV9() { return readBoolean("HdwRV9"); }
    bool get_Hdw11() { return readBoolean("Hdw11"); }
    bool get_MSetHdw10() { return readBoolean("MSetHdw10"); }
    bool get_ExtChHdw10() { return readBoolean("ExtChHdw10"); }
    void set_InterfaceFirst(std::uint8_t value) { writeNumber("InterfaceFirst", value); }
    void set_InterfaceLast(std::uint8_t value) { writeNumber("InterfaceLast", value); }
    void set_Protocol(std::uint8_t value) { writeNumber("Protocol", value); }
    void set_Frame(std::uint8_t value) { writeNumber("Frame", value); }
    void set_Media(std::uint8_t value) { writeNumber("Media", value); }
    void set_HdwL46(bool value) { writeBoolean("HdwL46", value); }
    void set_HdwRV7(bool value) { writeBoolean("HdwRV7", value); }
    void set_HdwKVR(bool value) { writeBoolean("HdwKVR", value); }
    void set_MSetTL46(bool value) { writeBoolean("MSetTL46", value); }
    void set_MSetRV7(bool value) { writeBoolean("MSetRV7", value); }
    void set_MSetKVR(bool value) { writeBoolean("MSetKVR", value); }
    void set_ExtChTL46(bool value) { writeBoolean("ExtChTL46", value); }
    void set_ExtChRV7(bool value) { writeBoolean("ExtChRV7", value); }
    void set_ExtChKVR(bool value) { writeBoolean("ExtChKVR", value); }
    void set_HideTL46(std::string_view value) { writeText("HideTL46", value); }
    void set_HideRV7(std::string_view value) { writeText("HideRV7", value); }
    void set_HideKVR(std::string_view value) { writeText("HideKVR", value); }
    void set_HdwRV9(bool value) { writeBoolean("HdwRV9", value); }
    void set_Hdw11(bool value) { writeBoolean("Hdw11", value); }
    void set_MSetHdw10(bool value) { writeBoolean("MSetHdw10", value); }
    void set_ExtChHdw10(bool value) { writeBoolean("ExtChHdw10", value); }
};
using IXMLtaskmodule_devclasslist_devclass_devclassIPFM = TXMLtaskmodule_devclasslist_devclass_devclassIPFM;

class TXMLtaskmodule_devclasslist_devclass
    : public TXMLCollectionOf<TXMLtaskmodule_devclasslist_devclass_devclassIPFM> {
public:
    static constexpr const char* Tag = "devclass";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_Name() { return readText("Name"); }
    std::uint16_t get_TaskID() { return readUInt16("TaskID"); }
    std::string get_Category() { return readText("Category"); }
    std::string get_Vendor() { return readText("Vendor"); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_TaskID(std::uint16_t value) { writeNumber("TaskID", value); }
    void set_Category(std::string_view value) { writeText("Category", value); }
    void set_Vendor(std::string_view value) { writeText("Vendor", value); }
};
using IXMLtaskmodule_devclasslist_devclass = TXMLtaskmodule_devclasslist_devclass;

class TXMLtaskmodule_devclasslist : public TXMLCollectionOf<TXMLtaskmodule_devclasslist_devclass> {
public:
    static constexpr const char* Tag = "devclasslist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_devclasslist = TXMLtaskmodule_devclasslist;

class TXMLtaskmodule_externArchive_extArchTaskList_extArchTask_extArchParm : public TXMLNode {
public:
    static constexpr const char* Tag = "extArchParm";
    using TXMLNode::TXMLNode;

    std::uint8_t get_Num() { return readUInt8("Num"); }
    std::string get_Caption() { return readText("Caption"); }
    std::uint8_t get_ArchType() { return readUInt8("ArchType"); }
    std::uint8_t get_ArchNum() { return readUInt8("ArchNum"); }
    std::uint8_t get_PeriodsID() { return readUInt8("PeriodsID"); }
    void set_Num(std::uint8_t value) { writeNumber("Num", value); }
    void set_Caption(std::string_view value) { writeText("Caption", value); }
    void set_ArchType(std::uint8_t value) { writeNumber("ArchType", value); }
    void set_ArchNum(std::uint8_t value) { writeNumber("ArchNum", value); }
    void set_PeriodsID(std::uint8_t value) { writeNumber("PeriodsID", value); }
};
using IXMLtaskmodule_externArchive_extArchTaskList_extArchTask_extArchParm =
    TXMLtaskmodule_externArchive_extArchTaskList_extArchTask_extArchParm;

class TXMLtaskmodule_externArchive_extArchTaskList_extArchTask
    : public TXMLCollectionOf<TXMLtaskmodule_externArchive_extArchTaskList_extArchTask_extArchParm> {
public:
    static constexpr const char* Tag = "extArchTask";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::uint16_t get_CfgTaskID() { return readUInt16("CfgTaskID"); }
    std::uint16_t get_ArchTaskID() { return readUInt16("ArchTaskID"); }
    void set_CfgTaskID(std::uint16_t value) { writeNumber("CfgTaskID", value); }
    void set_ArchTaskID(std::uint16_t value) { writeNumber("ArchTaskID", value); }
};
using IXMLtaskmodule_externArchive_extArchTaskList_extArchTask =
    TXMLtaskmodule_externArchive_extArchTaskList_extArchTask;

class TXMLtaskmodule_externArchive_extArchTaskList
    : public TXMLCollectionOf<TXMLtaskmodule_externArchive_extArchTaskList_extArchTask> {
public:
    static constexpr const char* Tag = "extArchTaskList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_externArchive_extArchTaskList = TXMLtaskmodule_externArchive_extArchTaskList;

class TXMLtaskmodule_externArchive_extArchPeriodsList_extArchPeriods_extArchPeriod : public TXMLNode {
public:
    static constexpr const char* Tag = "extArchPeriod";
    using TXMLNode::TXMLNode;

    std::uint8_t get_PeriodType() { return readUInt8("PeriodType"); }
    std::uint8_t get_Period() { return readUInt8("Period"); }
    void set_PeriodType(std::uint8_t value) { writeNumber("PeriodType", value); }
    void set_Period(std::uint8_t value) { writeNumber("Period", value); }
};
using IXMLtaskmodule_externArchive_extArchPeriodsList_extArchPeriods_extArchPeriod =
    TXMLtaskmodule_externArchive_extArchPeriodsList_extArchPeriods_extArchPeriod;

class TXMLtaskmodule_externArchive_extArchPeriodsList_extArchPeriods
    : public TXMLCollectionOf<TXMLtaskmodule_externArchive_extArchPeriodsList_extArchPeriods_extArchPeriod> {
public:
    static constexpr const char* Tag = "extArchPeriods";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::uint8_t get_ID() { return readUInt8("ID"); }
    std::string get_Caption() { return readText("Caption"); }
    void set_ID(std::uint8_t value) { writeNumber("ID", value); }
    void set_Caption(std::string_view value) { writeText("Caption", value); }
};
using IXMLtaskmodule_externArchive_extArchPeriodsList_extArchPeriods =
    TXMLtaskmodule_externArchive_extArchPeriodsList_extArchPeriods;

class TXMLtaskmodule_externArchive_extArchPeriodsList
    : public TXMLCollectionOf<TXMLtaskmodule_externArchive_extArchPeriodsList_extArchPeriods> {
public:
    static constexpr const char* Tag = "extArchPeriodsList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_externArchive_extArchPeriodsList = TXMLtaskmodule_externArchive_extArchPeriodsList;

class TXMLtaskmodule_externArchive : public TXMLNode {
public:
    static constexpr const char* Tag = "externArchive";
    using TXMLNode::TXMLNode;

    std::shared_ptr<IXMLtaskmodule_externArchive_extArchTaskList> get_extArchTaskList()
    {
        return child<TXMLtaskmodule_externArchive_extArchTaskList>();
    }
    std::shared_ptr<IXMLtaskmodule_externArchive_extArchPeriodsList> get_extArchPeriodsList()
    {
        return child<TXMLtaskmodule_externArchive_extArchPeriodsList>();
    }
};
using IXMLtaskmodule_externArchive = TXMLtaskmodule_externArchive;

class TXMLtaskmodule_dictionarylist_dictionary_dictionaryitem : public TXMLNode {
public:
    static constexpr const char* Tag = "dictionaryitem";
    using TXMLNode::TXMLNode;

    std::string get_KeyField() { return readText("KeyField"); }
    std::string get_ValueField() { return readText("ValueField"); }
    std::string get_Group() { return readText("Group"); }
    std::string get_ParmValue() { return readText("ParmValue"); }
    void set_KeyField(std::string_view value) { writeText("KeyField", value); }
    void set_ValueField(std::string_view value) { writeText("ValueField", value); }
    void set_Group(std::string_view value) { writeText("Group", value); }
    void set_ParmValue(std::string_view value) { writeText("ParmValue", value); }
};
using IXMLtaskmodule_dictionarylist_dictionary_dictionaryitem = TXMLtaskmodule_dictionarylist_dictionary_dictionaryitem;

class TXMLtaskmodule_dictionarylist_dictionary
    : public TXMLCollectionOf<TXMLtaskmodule_dictionarylist_dictionary_dictionaryitem> {
public:
    static constexpr const char* Tag = "dictionary";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::uint8_t get_ID() { return readUInt8("ID"); }
    std::string get_Name() { return readText("Name"); }
    std::uint8_t get_LPType() { return readUInt8("LPType"); }
    void set_ID(std::uint8_t value) { writeNumber("ID", value); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_LPType(std::uint8_t value) { writeNumber("LPType", value); }
};
using IXMLtaskmodule_dictionarylist_dictionary = TXMLtaskmodule_dictionarylist_dictionary;

class TXMLtaskmodule_dictionarylist : public TXMLCollectionOf<TXMLtaskmodule_dictionarylist_dictionary> {
public:
    static constexpr const char* Tag = "dictionarylist";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtaskmodule_dictionarylist = TXMLtaskmodule_dictionarylist;

class TXMLtaskmodule : public TXMLNode {
public:
    static constexpr const char* Tag = "taskmodule";
    using TXMLNode::TXMLNode;

    std::uint8_t get_version() { return readUInt8("version"); }
    std::shared_ptr<IXMLtaskmodule_categorylist> get_categorylist() { return child<TXMLtaskmodule_categorylist>(); }
    std::shared_ptr<IXMLtaskmodule_librarylist> get_librarylist() { return child<TXMLtaskmodule_librarylist>(); }
    std::shared_ptr<IXMLtaskmodule_tasklist> get_tasklist() { return child<TXMLtaskmodule_tasklist>(); }
    std::shared_ptr<IXMLtaskmodule_hardwarelist> get_hardwarelist() { return child<TXMLtaskmodule_hardwarelist>(); }
    std::shared_ptr<IXMLtaskmodule_corelist> get_corelist() { return child<TXMLtaskmodule_corelist>(); }
    std::shared_ptr<IXMLtaskmodule_LLCliblist> get_LLCliblist() { return child<TXMLtaskmodule_LLCliblist>(); }
    std::shared_ptr<IXMLtaskmodule_resultsDic> get_resultsDic() { return child<TXMLtaskmodule_resultsDic>(); }
    std::shared_ptr<IXMLtaskmodule_sysparamsDic> get_sysparamsDic() { return child<TXMLtaskmodule_sysparamsDic>(); }
    std::shared_ptr<IXMLtaskmodule_devclasslist> get_devclasslist() { return child<TXMLtaskmodule_devclasslist>(); }
    std::shared_ptr<IXMLtaskmodule_externArchive> get_externArchive() { return child<TXMLtaskmodule_externArchive>(); }
    std::shared_ptr<IXMLtaskmodule_dictionarylist> get_dictionarylist()
    {
        return child<TXMLtaskmodule_dictionarylist>();
    }
    void set_version(std::uint8_t value) { writeNumber("version", value); }
};
using IXMLtaskmodule = TXMLtaskmodule;

// The root of a task-module description file, or an empty pointer when the document element is not taskmodule;
// raises EXMLParseError for a file that cannot be read or parsed.
inline std::shared_ptr<IXMLtaskmodule> loadTaskModuleDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLtaskmodule>(path);
}
