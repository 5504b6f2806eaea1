// One device on a line of a controller: a bus module of the controller, a display panel or a device spoken to over
// an application protocol. Each kind has its own class, which answers its kind code.
//
// What stands here so far is what the model reads of every device: its line and its device row. The device kinds,
// their checks and their configuration come with the device model's own work.
#pragma once

#include "kernel/mapColumnPCell.h"

namespace pellimor {

class qorInterface;

// Kind code of a device that is another controller on the maker's own bus.
inline constexpr int kDeviceKindTolVANE = 0xC000;

class qorDevice {
public:
    qorDevice(qorInterface* line, const _mapColumnPCell& row) : m_line(line), m_row(row) {}
    virtual ~qorDevice() = default;
    qorDevice(const qorDevice&) = delete;
    qorDevice& operator=(const qorDevice&) = delete;

    virtual int getKindCode() const { return 0; }

    qorInterface* m_line;
    _mapColumnPCell m_row;
};

} // namespace pellimor
