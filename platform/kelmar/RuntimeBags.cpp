// The runtime's configuration calls: BAGs of the bag store (read by the calling task's component) and settings.
#include "platform/kelmar/Runtime.h"

#include "platform/kelmar/RuntimeTypes.h"

namespace kelmar {

// Puts the bag store behind the runtime's mutex, which each bag call holds while it works on the
// store. A handle from bagOpen is what bagRead and bagClose expect, and both journal an error when
// it is not open. The calls that return an int turn the store's answer into 1 or 0. The setting
// lookup takes no lock and reads the options alone.
void Runtime::addBag(TASKID component, uint32_t bag, uint32_t recordSize, std::vector<uint8_t> bytes)
{
    std::lock_guard lock(m_mutex);
    m_bags.add(component, bag, recordSize, std::move(bytes));
}

int Runtime::bagExist(TASKID component, uint32_t bag) const
{
    std::lock_guard lock(m_mutex);
    return m_bags.exists(component, bag) ? 1 : 0;
}

HBAG Runtime::bagOpen(TASKID component, uint32_t bag, uint32_t* recordSize, uint32_t* count)
{
    std::lock_guard lock(m_mutex);
    return m_bags.open(component, bag, recordSize, count);
}

int Runtime::bagRead(HBAG handle, uint32_t index, void* buffer)
{
    std::lock_guard lock(m_mutex);
    if (!m_bags.isOpen(handle)) {
        error("BagRead of a BAG that is not open");
        return 0;
    }
    return m_bags.read(handle, index, buffer) ? 1 : 0;
}

void Runtime::bagClose(HBAG handle)
{
    std::lock_guard lock(m_mutex);
    if (!m_bags.close(handle))
        error("BagClose of a BAG that is not open");
}

int Runtime::bagDelete(TASKID component, uint32_t bag)
{
    std::lock_guard lock(m_mutex);
    // Journalled before the erase, so an attempt on a BAG that does not exist leaves a record too,
    // though the call returns 0.
    Record r;
    r.kind = Record::Kind::BagDeleted;
    r.a = bag;
    r.b = component;
    record(std::move(r));
    return m_bags.erase(component, bag) ? 1 : 0;
}

int Runtime::blockFromBag(void* block, TASKID component, uint32_t bag, uint32_t size)
{
    std::lock_guard lock(m_mutex);
    return m_bags.block(block, component, bag, size) ? 1 : 0;
}

int Runtime::tableFromBag(TTable* table, uint32_t bag, uint32_t recordSize, uint32_t rowSize)
{
    if (!table)
        return 0;
    // Outside a task there is no component to ask, so the one from the options stands in.
    TASKID component = t_task ? t_task->component : m_options.component;
    std::lock_guard lock(m_mutex);
    return m_bags.table(table, component, bag, recordSize, rowSize) ? 1 : 0;
}

int Runtime::setting(uint32_t id, uint16_t* value) const
{
    auto it = m_options.settings.find(id);
    if (it == m_options.settings.end())
        return 0;
    // A null pointer just asks whether the setting exists.
    if (value)
        *value = it->second;
    return 1;
}

} // namespace kelmar
