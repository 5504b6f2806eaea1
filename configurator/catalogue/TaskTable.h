// The name of one configuration table of one runtime component: the component's name, then the table's, exactly as
// the component's task-module description and system.xml spell them. Several components share table names
// ("DeviceCONFIG", "Config", ...), so a table is always named together with its component.
#pragma once

#include <string>
#include <utility>

namespace pellimor {

struct TaskTable {
    std::string component; // "DiscretProc"
    std::string table;     // "InDiscrConfig"

    TaskTable() = default;
    TaskTable(std::string componentName, std::string tableName)
        : component(std::move(componentName)), table(std::move(tableName))
    {
    }

    // The empty pair stands where no table applies.
    bool isEmpty() const { return component.empty() && table.empty(); }

    friend bool operator==(const TaskTable&, const TaskTable&) = default;
};

} // namespace pellimor
