// Binding of system.xml (root SYS_ROOT): the workbook's sheet names (Define list) and, per component and
// version, the component tables with the sheet and row tag that feed each field. Read only: getters, no setters.
#pragma once

#include "xml/XMLNode.h"

class TXMLSYS_ROOT_DefinesList_Define : public TXMLNode {
public:
    static constexpr const char* Tag = "Define";
    using TXMLNode::TXMLNode;

    std::string get_value() { return readText("value"); }
    std::string get_to() { return readText("to"); }
};
using IXMLSYS_ROOT_DefinesList_Define = TXMLSYS_ROOT_DefinesList_Define;

class TXMLSYS_ROOT_DefinesList : public TXMLCollectionOf<TXMLSYS_ROOT_DefinesList_Define> {
public:
    static constexpr const char* Tag = "DefinesList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLSYS_ROOT_DefinesList = TXMLSYS_ROOT_DefinesList;

class TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version_Table_Field : public TXMLNode {
public:
    static constexpr const char* Tag = "Field";
    using TXMLNode::TXMLNode;

    std::string get_Name() { return readText("Name"); }
    std::string get_Tag() { return readText("Tag"); }
    bool get_use_dictionary() { return readBoolean("use_dictionary", true); }
    std::string get_fixed_value() { return readText("fixed_value"); }
};
using IXMLSYS_ROOT_QOR_Configurator_Data_Task_Version_Table_Field =
    TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version_Table_Field;

class TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version_Table
    : public TXMLCollectionOf<TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version_Table_Field> {
public:
    static constexpr const char* Tag = "Table";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_Name() { return readText("Name"); }
    std::string get_Sheet() { return readText("Sheet"); }
    std::string get_Component() { return readText("Component"); }
};
using IXMLSYS_ROOT_QOR_Configurator_Data_Task_Version_Table = TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version_Table;

class TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version
    : public TXMLCollectionOf<TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version_Table> {
public:
    static constexpr const char* Tag = "Version";
    using TXMLCollectionOf::TXMLCollectionOf;

    // Required: an absent or empty num raises EConvertError.
    std::int32_t get_num() { return readInt32NoDefault("num"); }
    std::int32_t get_use_version() { return readInt32("use_version", -1); }
};
using IXMLSYS_ROOT_QOR_Configurator_Data_Task_Version = TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version;

class TXMLSYS_ROOT_QOR_Configurator_Data_Task
    : public TXMLCollectionOf<TXMLSYS_ROOT_QOR_Configurator_Data_Task_Version> {
public:
    static constexpr const char* Tag = "Task";
    using TXMLCollectionOf::TXMLCollectionOf;

    std::string get_Name() { return readText("Name"); }
};
using IXMLSYS_ROOT_QOR_Configurator_Data_Task = TXMLSYS_ROOT_QOR_Configurator_Data_Task;

class TXMLSYS_ROOT_QOR_Configurator_Data : public TXMLCollectionOf<TXMLSYS_ROOT_QOR_Configurator_Data_Task> {
public:
    static constexpr const char* Tag = "QOR_Configurator_Data";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLSYS_ROOT_QOR_Configurator_Data = TXMLSYS_ROOT_QOR_Configurator_Data;

class TXMLSYS_ROOT : public TXMLNode {
public:
    static constexpr const char* Tag = "SYS_ROOT";
    using TXMLNode::TXMLNode;

    std::shared_ptr<IXMLSYS_ROOT_DefinesList> get_DefinesList() { return child<TXMLSYS_ROOT_DefinesList>(); }
    std::shared_ptr<IXMLSYS_ROOT_QOR_Configurator_Data> get_QOR_Configurator_Data()
    {
        return child<TXMLSYS_ROOT_QOR_Configurator_Data>();
    }
};
using IXMLSYS_ROOT = TXMLSYS_ROOT;

// The root of system.xml, or an empty pointer when the document element is not SYS_ROOT; raises EXMLParseError
// for a file that cannot be read or parsed.
inline std::shared_ptr<IXMLSYS_ROOT> loadSystemDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLSYS_ROOT>(path);
}
