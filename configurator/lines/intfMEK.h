// The IEC 60870-5-101/104 line of a controller, as slave (an upper-level master polls the controller) or master (the
// controller polls IEC devices). A line on a virtual port off the extension boards speaks 104 over TCP/IP, every other
// line 101. The line numbers its connections, writes the protocol and ASDU tables of the slave or master component,
// makes the reserve channel of a master device, and gives a slave line without device rows a default device.
#pragma once

#include "lines/qorInterface.h"

#include <list>

namespace pellimor {

class devIEC;

class intfMEK : public qorInterface {
public:
    intfMEK(qorController* owner, _mapColumnPCell& row);
    ~intfMEK() override;

    std::uint32_t getTypeCode() const override;
    // Check code 5 refuses the balanced role; other codes are the base's.
    void checkRole(int checkCode) override;
    void finishLine() override;
    void acceptSignalRow(_mapColumnPCell& row) override;
    qorDevice* createDevice(_mapColumnPCell& row) override;
    void processDevice(_mapColumnPCell& row) override;

    bool isIec104() const { return isVirtualPort(true); }

    // Copies of the device rows processed while they were active, as they stood after their processing.
    std::list<_mapColumnPCell> m_activeDeviceRows;
    // Copies of the signal rows that named the line but none of its devices.
    std::list<_mapColumnPCell> m_lineSignalRows;

private:
    void processSlaveRow(_mapColumnPCell& row, bool first);
    void setTransport(_mapColumnPCell& row, bool slave);
    // False, after its row error, when the row's common address or TCP port is out of what the protocol carries.
    bool isCarried(_mapColumnPCell& row, const devIEC* device) const;
    void makeReserveChannel(_mapColumnPCell& row);
    void finishSlaveWithoutDevices();
    void writeMasterAsduTables();
};

} // namespace pellimor
