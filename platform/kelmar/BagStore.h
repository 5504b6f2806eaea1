// The configuration BAGs: numbered blocks of fixed-size records per component, and the handles of those a module
// has open. The runtime holds its lock around every call.
#pragma once

#include "platform/kelmar/Kelmar.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace kelmar {

class BagStore {
public:
    BagStore() = default;
    ~BagStore();
    BagStore(const BagStore&) = delete;
    BagStore& operator=(const BagStore&) = delete;

    void add(TASKID component, uint32_t bag, uint32_t recordSize, std::vector<uint8_t> bytes);
    bool exists(TASKID component, uint32_t bag) const;
    bool erase(TASKID component, uint32_t bag);

    // A handle, or null when there is no such BAG.
    HBAG open(TASKID component, uint32_t bag, uint32_t* recordSize, uint32_t* count);
    bool isOpen(HBAG handle) const;
    // Copies record `index` of an open BAG; false past its end.
    bool read(HBAG handle, uint32_t index, void* buffer) const;
    bool close(HBAG handle);

    // The first `size` bytes of the BAG.
    bool block(void* block, TASKID component, uint32_t bag, uint32_t size) const;
    // Every record copied into rows of `rowSize` bytes (zero-filled beyond the record) allocated with calloc;
    // the table is emptied first and stays empty when the BAG is missing or its records are not `recordSize`.
    bool table(TTable* table, TASKID component, uint32_t bag, uint32_t recordSize, uint32_t rowSize) const;

private:
    struct Bag {
        uint32_t recordSize = 0;
        std::vector<uint8_t> bytes;
    };
    std::map<std::pair<TASKID, uint32_t>, Bag> m_bags;
    std::set<KelmarBag*> m_open;
};

} // namespace kelmar
