// One communication line ("Магистраль") of a controller: a controller port with its application protocol, role,
// physical and network level, and the devices on it. The base class resolves the line's protocol, format and medium
// into the tables of the link-layer component "LLC", answers the port and board tests, processes every device row
// (address checks, the device through the subclass, link-status signals, redundancy, the LLC rows) and lets every
// device write its configuration when the line is finished. Each application protocol has its own subclass.
#pragma once

#include "catalogue/TaskTable.h"
#include "devices/LineTypes.h"
#include "kernel/mapColumnPCell.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pellimor {

class qorController;
class qorDevice;

class qorInterface {
public:
    // The row must live as long as the line (rows of the run's cell store or of a controller's generated rows); the
    // line writes its cells into it and refers to it from its "@ClassPtr" cell.
    qorInterface(qorController* owner, _mapColumnPCell& row);
    virtual ~qorInterface();
    qorInterface(const qorInterface&) = delete;
    qorInterface& operator=(const qorInterface&) = delete;

    // ---- virtual operations ----
    virtual std::uint32_t getTypeCode() const = 0;
    // Check code 2: a line address is allowed only on slave lines and on lines that retranslate. Other codes: none.
    virtual void checkRole(int checkCode);
    // Every device writes its configuration, in ascending address order; then the board's port transport copy.
    virtual void finishLine();
    // A signal row that names the line; nothing in the base.
    virtual void acceptSignalRow(_mapColumnPCell& row);
    // The new device of a device row, or null when no device is to be made.
    virtual qorDevice* createDevice(_mapColumnPCell& row) = 0;
    // The protocol's rules for one device row, after the device exists and the common steps ran.
    virtual void processDevice(_mapColumnPCell& row) = 0;
    // The global number a GPS line keeps for its receiver's link signal; 0 on every other line.
    virtual int gpsLinkSignalNumber() const { return 0; }

    // ---- codes and set-up ----
    void resolveCodes();
    void resolveMedium(_mapColumnPCell& row);
    void setInterfaceType(const Variant& value);
    void setLineSpeed(const Variant& value);
    // Records once per line that the interface board (network protocol on a virtual port) is missing or does not fit.
    void reportBoardError(bool missing);
    void setRow(_mapColumnPCell* row);
    std::uint32_t isKind(std::uint32_t mask) const { return getTypeCode() & mask; }
    int getProtocolNumber() const;

    // ---- devices ----
    // Checks one device row and adds its device; returns the device, or null when the row was refused (a device
    // whose address or port its protocol cannot carry leaves nothing written: no rows, no signals).
    qorDevice* processDeviceRow(_mapColumnPCell& row);
    qorDevice* getDevice(int address) const;
    // Registers the device with the signal-processing component and gives it its diagnostic signals.
    void appendNorikDevice(qorDevice* device, _mapColumnPCell& deviceRow);
    // Link-status signals of a device (by its kind) and the two segment signals of a redundant device.
    void emitDeviceStatusSignals(qorDevice* device, _mapColumnPCell& deviceRow, int moduleNumber, int address,
                                 const std::string& nodeId, bool reserveRow);
    void emitSegmentSignals(_mapColumnPCell& deviceRow, int moduleNumber, int address, const std::string& nodeId);
    // Checks the device row's transport VLAN, IP address, mask and gateway (the address recorded as used, never
    // reported as taken); false when one of them is invalid.
    bool checkTransportSettings(_mapColumnPCell& deviceRow) const;

    // ---- port and board tests ----
    bool isOnBoardX1() const;
    bool isOnBoardX2() const;
    bool isOnExtensionBoard() const { return isOnBoardX1() || isOnBoardX2(); }
    // A port whose text holds a capital "V"; with `excludeBoards`, only when it is not on board X1 or X2.
    bool isVirtualPort(bool excludeBoards) const;
    bool isGsmDsBoard() const;
    int getPortNumber() const;

    // ---- the line's row ----
    _mapColumnPCell& row() { return *m_row; }
    const _mapColumnPCell& row() const { return *m_row; }
    std::string roleText() const { return m_row->getText("#role"); }
    // The controller port text of the line's row.
    std::string port() const { return m_row->getText("#controller_port"); }
    // True when no device row was described on the line: a device refused with its row (for its address, or by its
    // class) was described, and its own error says why the line has no device.
    bool describesNoDevice() const { return m_deviceCount == 0; }

    // ---- members ----
    qorController* m_controller; // not owned
    _mapColumnPCell* m_row;      // not owned
    int m_deviceCount = 0;
    int m_instanceNumber = 0;
    std::map<int, qorDevice*> m_devices; // by module address; owned
    std::list<_mapColumnPCell> m_ownedRows;
    TaskTable m_protocolTable{"LLC", ""};
    TaskTable m_formatTable{"LLC", ""};
    TaskTable m_mediumTable{"LLC", ""};
    std::string m_protocolKey;
    std::string m_formatKey;
    std::string m_mediumKey;
    std::string m_protocolValue;
    std::string m_formatValue;
    std::string m_mediumValue;
    bool m_bCurrentDeviceActive = false;
    bool m_bBoardErrorReported = false;

protected:
    // Check code 5 of lines that serve a single role: the row's role text must be exactly that role. Other check
    // codes go to the base check.
    void checkSingleRole(int checkCode, std::string_view role);
    // The base finish, then the row error of a line that ended without any device.
    void finishRequiringDevices();
    // A device row may not name a retranslation of its own: the cell is dropped with the row error.
    void refuseDeviceRetranslation(_mapColumnPCell& deviceRow);

private:
    void findProtocol();
    void findFormat();
    void registerLinkIndexField(const TaskTable& table);
    // Devices made for rows that were not entered into m_devices (a second device under one address, a refused
    // device): the row still refers to them, so they live as long as the line.
    std::list<std::unique_ptr<qorDevice>> m_detachedDevices;
};

// The line a row's "@ClassPtr" cell refers to (a line row), or null; with `report`, a missing or broken reference
// is logged as a system error naming `context`.
qorInterface* getRowLinePointer(const _mapColumnPCell& row, std::string_view context, bool report);
// The controller port text of the line's row; empty without a line.
std::string getInterfacePort(const qorInterface* line);

} // namespace pellimor
