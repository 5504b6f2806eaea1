/*
 * Finds and erases tables in the nested maps, going down by component, instance and table name.
 * Lookups use find() and not operator[], so asking for a missing table leaves no empty entry
 * behind.
 */
#include "controller/mapComponentTables.h"

#include <utility>

namespace pellimor {

const _mapTables* _mapComponentTables::findInstance(const std::string& component, int instance) const
{
    const auto found = find(component);
    if (found == end())
        return nullptr;
    const auto tables = found->second.find(instance);
    return tables == found->second.end() ? nullptr : &tables->second;
}

_mapTableNumbers* _mapComponentTables::findTable(const TaskTable& table, int instance)
{
    // Casting const away is sound because this overload runs only on a non-const object.
    return const_cast<_mapTableNumbers*>(std::as_const(*this).findTable(table, instance));
}

const _mapTableNumbers* _mapComponentTables::findTable(const TaskTable& table, int instance) const
{
    const _mapTables* tables = findInstance(table.component, instance);
    if (!tables)
        return nullptr;
    const auto numbers = tables->find(table.table);
    return numbers == tables->end() ? nullptr : &numbers->second;
}

bool _mapComponentTables::removeTable(const TaskTable& table, int instance)
{
    _mapTables* tables = const_cast<_mapTables*>(findInstance(table.component, instance));
    // The component and instance entries stay, even when their last table goes.
    return tables && tables->erase(table.table) > 0;
}

} // namespace pellimor
