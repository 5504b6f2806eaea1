// The component tables of a controller: every row the run files for the controller's runtime, by component name,
// component instance, table name and table number. Rows are kept in lists, so a stored row never moves and a
// pointer to it stays valid for the controller's life; entries are made on demand, level by level.
#pragma once

#include "catalogue/TaskTable.h"
#include "kernel/mapColumnPCell.h"

#include <list>
#include <map>
#include <string>

namespace pellimor {

// The rows of one numbered table, in stored order.
using TableRows = std::list<_mapColumnPCell>;
// Table number (1, 2, ...) -> its rows.
using _mapTableNumbers = std::map<int, TableRows>;
// Table name -> its numbered tables.
using _mapTables = std::map<std::string, _mapTableNumbers, std::less<>>;
// Instance number of the component -> its tables.
using _mapInstances = std::map<int, _mapTables>;

class _mapComponentTables : public std::map<std::string, _mapInstances, std::less<>> {
public:
    // The numbered tables of a table of one component instance; nullptr when any level is missing.
    _mapTableNumbers* findTable(const TaskTable& table, int instance = 0);
    const _mapTableNumbers* findTable(const TaskTable& table, int instance = 0) const;
    // Drops the table with all its numbered tables and rows; false when there was none. Pointers to its rows are
    // no longer valid afterwards.
    bool removeTable(const TaskTable& table, int instance = 0);

private:
    const _mapTables* findInstance(const std::string& component, int instance) const;
};

} // namespace pellimor
