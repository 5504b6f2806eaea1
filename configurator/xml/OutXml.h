// Binding of the exported configuration document out.xml (root qor_project): per controller its settings, the
// dictionaries of its signals and, per component instance, the component tables with their rows and fields.
// Created only (Newqor_project). Integers are signed 32-bit and read without a default (an absent one raises
// EConvertError), except Table's Num, which reads 0 when absent.
#pragma once

#include "xml/XMLNode.h"

class TXMLField : public TXMLNode {
public:
    static constexpr const char* Tag = "Field";
    using TXMLNode::TXMLNode;

    std::string get_Name() { return readText("Name"); }
    std::string get_Value() { return readText("Value"); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_Value(std::string_view value) { writeText("Value", value); }
};
using IXMLField = TXMLField;

class TXMLTableItem : public TXMLCollectionOf<TXMLField> {
public:
    static constexpr const char* Tag = "TableItem";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLTableItem = TXMLTableItem;

class TXMLTable : public TXMLCollectionOf<TXMLTableItem> {
public:
    static constexpr const char* Tag = "Table";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_Name() { return readText("Name"); }
    std::int32_t get_Num() { return readInt32("Num"); }
    std::int32_t get_NN() { return readInt32NoDefault("NN"); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_Num(std::int32_t value) { writeNumber("Num", value); }
    void set_NN(std::int32_t value) { writeNumber("NN", value); }
};
using IXMLTable = TXMLTable;

class TXMLTableList : public TXMLCollectionOf<TXMLTable> {
public:
    static constexpr const char* Tag = "TableList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLTableList = TXMLTableList;

class TXMLTask : public TXMLNode {
public:
    static constexpr const char* Tag = "Task";
    using TXMLNode::TXMLNode;

    std::string get_CompClassName() { return readText("CompClassName"); }
    std::int32_t get_CompClassID() { return readInt32NoDefault("CompClassID"); }
    std::int32_t get_InstNo() { return readInt32NoDefault("InstNo"); }
    std::int32_t get_VerID() { return readInt32NoDefault("VerID"); }
    std::shared_ptr<IXMLTableList> get_TableList() { return child<TXMLTableList>(); }
    void set_CompClassName(std::string_view value) { writeText("CompClassName", value); }
    void set_CompClassID(std::int32_t value) { writeNumber("CompClassID", value); }
    void set_InstNo(std::int32_t value) { writeNumber("InstNo", value); }
    void set_VerID(std::int32_t value) { writeNumber("VerID", value); }
};
using IXMLTask = TXMLTask;

class TXMLTaskList : public TXMLCollectionOf<TXMLTask> {
public:
    static constexpr const char* Tag = "TaskList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLTaskList = TXMLTaskList;

class TXMLDictionaryItem : public TXMLNode {
public:
    static constexpr const char* Tag = "DictionaryItem";
    using TXMLNode::TXMLNode;

    std::int32_t get_NN() { return readInt32NoDefault("NN"); }
    std::string get_Name() { return readText("Name"); }
    void set_NN(std::int32_t value) { writeNumber("NN", value); }
    void set_Name(std::string_view value) { writeText("Name", value); }
};
using IXMLDictionaryItem = TXMLDictionaryItem;

class TXMLDictionary : public TXMLCollectionOf<TXMLDictionaryItem> {
public:
    static constexpr const char* Tag = "Dictionary";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_Name() { return readText("Name"); }
    std::int32_t get_ID() { return readInt32NoDefault("ID"); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_ID(std::int32_t value) { writeNumber("ID", value); }
};
using IXMLDictionary = TXMLDictionary;

class TXMLDictionaryList : public TXMLCollectionOf<TXMLDictionary> {
public:
    static constexpr const char* Tag = "DictionaryList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLDictionaryList = TXMLDictionaryList;

class TXMLContrSetting : public TXMLNode {
public:
    static constexpr const char* Tag = "ContrSetting";
    using TXMLNode::TXMLNode;

    std::string get_ParmName() { return readText("ParmName"); }
    std::string get_ParmValue() { return readText("ParmValue"); }
    void set_ParmName(std::string_view value) { writeText("ParmName", value); }
    void set_ParmValue(std::string_view value) { writeText("ParmValue", value); }
};
using IXMLContrSetting = TXMLContrSetting;

class TXMLContrSettings : public TXMLCollectionOf<TXMLContrSetting> {
public:
    static constexpr const char* Tag = "ContrSettings";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLContrSettings = TXMLContrSettings;

class TXMLContr : public TXMLNode {
public:
    static constexpr const char* Tag = "Contr";
    using TXMLNode::TXMLNode;

    std::string get_Name() { return readText("Name"); }
    std::int32_t get_LA() { return readInt32NoDefault("LA"); }
    std::int32_t get_ID() { return readInt32NoDefault("ID"); }
    std::string get_Hdw() { return readText("Hdw"); }
    std::shared_ptr<IXMLTaskList> get_TaskList() { return child<TXMLTaskList>(); }
    std::shared_ptr<IXMLDictionaryList> get_DictionaryList() { return child<TXMLDictionaryList>(); }
    std::shared_ptr<IXMLContrSettings> get_ContrSettings() { return child<TXMLContrSettings>(); }
    void set_Name(std::string_view value) { writeText("Name", value); }
    void set_LA(std::int32_t value) { writeNumber("LA", value); }
    void set_ID(std::int32_t value) { writeNumber("ID", value); }
    void set_Hdw(std::string_view value) { writeText("Hdw", value); }
};
using IXMLContr = TXMLContr;

class TXMLContrList : public TXMLCollectionOf<TXMLContr> {
public:
    static constexpr const char* Tag = "ContrList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLContrList = TXMLContrList;

class TXMLqor_project : public TXMLNode {
public:
    static constexpr const char* Tag = "qor_project";
    using TXMLNode::TXMLNode;

    std::int32_t get_version() { return readInt32NoDefault("version"); }
    std::string get_TemplatePath() { return readText("TemplatePath"); }
    std::string get_ProjectPath() { return readText("ProjectPath"); }
    std::shared_ptr<IXMLContrList> get_ContrList() { return child<TXMLContrList>(); }
    void set_version(std::int32_t value) { writeNumber("version", value); }
    void set_TemplatePath(std::string_view value) { writeText("TemplatePath", value); }
    void set_ProjectPath(std::string_view value) { writeText("ProjectPath", value); }
};
using IXMLqor_project = TXMLqor_project;

// A new document (XML version "1.0", no encoding, no indentation) with the root qor_project.
inline std::shared_ptr<IXMLqor_project> Newqor_project()
{
    return newXMLBinding<TXMLqor_project>();
}
