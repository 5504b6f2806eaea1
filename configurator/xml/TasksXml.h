// Binding of tasks.xml (root tasks): the task modules installed in the runtime's task folder, each with its
// name and the folder of its description file. Read only: getters, no setters.
#pragma once

#include "xml/XMLNode.h"

class TXMLtasks_taskmoduleList_taskmodule : public TXMLNode {
public:
    static constexpr const char* Tag = "taskmodule";
    using TXMLNode::TXMLNode;

    std::string get_ModulName() { return readText("ModulName"); }
    std::string get_ModulSrcDir() { return readText("ModulSrcDir"); }
};
using IXMLtasks_taskmoduleList_taskmodule = TXMLtasks_taskmoduleList_taskmodule;

class TXMLtasks_taskmoduleList : public TXMLCollectionOf<TXMLtasks_taskmoduleList_taskmodule> {
public:
    static constexpr const char* Tag = "taskmoduleList";
    using TXMLCollectionOf::TXMLCollectionOf;
};
using IXMLtasks_taskmoduleList = TXMLtasks_taskmoduleList;

class TXMLtasks : public TXMLNode {
public:
    static constexpr const char* Tag = "tasks";
    using TXMLNode::TXMLNode;

    // Without a default (never read by the program).
    std::int32_t get_version() { return readInt32NoDefault("version"); }
    std::shared_ptr<IXMLtasks_taskmoduleList> get_taskmoduleList() { return child<TXMLtasks_taskmoduleList>(); }
};
using IXMLtasks = TXMLtasks;

// The root of tasks.xml, or an empty pointer when the document element is not tasks; raises EXMLParseError for
// a file that cannot be read or parsed.
inline std::shared_ptr<IXMLtasks> loadTasksDocument(const std::filesystem::path& path)
{
    return loadXMLBinding<TXMLtasks>(path);
}
