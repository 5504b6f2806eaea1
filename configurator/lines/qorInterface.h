// One communication line of a controller: a controller port with its application protocol, role, physical and
// network level, and the devices on it. Each protocol has its own class.
//
// What stands here so far is the part the workbook reader and the model read: the line's row, its role text and
// the entry point through which the Interface reader hands a device row to the line. The protocols, the row checks
// and the device factory come with the lines' own work; until then a device row is accepted and makes no device.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <string>

namespace pellimor {

class qorController;
class qorDevice;

class qorInterface {
public:
    qorInterface(qorController* owner, const _mapColumnPCell& row);
    virtual ~qorInterface();
    qorInterface(const qorInterface&) = delete;
    qorInterface& operator=(const qorInterface&) = delete;

    // Checks one device row of the line and adds its device; returns the device, or null when the row was refused.
    virtual qorDevice* processDeviceRow(const _mapColumnPCell& row);

    // The protocol-and-role text of the line, as its row's "#role" gives it ("QOR Мастер", "QOR Слейв", ...).
    const std::string& roleText() const { return m_role; }

    qorController* m_controller;
    _mapColumnPCell m_row;
    std::string m_role;
};

} // namespace pellimor
