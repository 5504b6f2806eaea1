// One device on a line of a controller: a bus module of the controller, a display, an operator panel, another
// controller on the bus, or a device spoken to over an application protocol. The base class reads the description of
// the device's type, marks its row, binds the signal and command rows of a bus module to the module's channels and
// answers the kind code of a bus module; each device kind with behaviour of its own has its own class.
#pragma once

#include "catalogue/DeviceData.h"
#include "kernel/mapColumnPCell.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pellimor {

class qorController;
class qorInterface;
struct stCommandData;

// Kind codes. Bit 0x8000 marks a device of the maker's own bus (0x2000 module, 0x4000 controller, 0x1000 display);
// protocol devices carry their line family's bits.
namespace devkind {
inline constexpr std::uint32_t kModule = 0xA000;
inline constexpr std::uint32_t kVek16 = 0xA001;
inline constexpr std::uint32_t kMrk2 = 0xA002;
inline constexpr std::uint32_t kMrk3 = 0xA003;
inline constexpr std::uint32_t kMrk3M = 0xA004;
inline constexpr std::uint32_t kSab16 = 0xA005;
inline constexpr std::uint32_t kRepeater = 0xA006; // LNR485-T3
inline constexpr std::uint32_t kPx4n8 = 0xA007;
inline constexpr std::uint32_t kPx4n8Mrk3m = 0xA008;
inline constexpr std::uint32_t kRv7Ain6 = 0xA009;
inline constexpr std::uint32_t kDorvik = 0xA085;
inline constexpr std::uint32_t kDisplayMask = 0x9000;
inline constexpr std::uint32_t kConsole = 0x9001;
inline constexpr std::uint32_t kKestra = 0x9002;
inline constexpr std::uint32_t kVoltra = 0x9003;
inline constexpr std::uint32_t kTolVANE = 0xC000;
inline constexpr std::uint32_t kIecMaster = 0x810000;
inline constexpr std::uint32_t kIecSlave = 0x820000;
} // namespace devkind

// Kind code of a device that is another controller on the maker's own bus.
inline constexpr std::uint32_t kDeviceKindTolVANE = devkind::kTolVANE;

class qorDevice {
public:
    // The row must outlive the device; protocol devices pass `skipModuleMarks` to leave "@device_type" and
    // "@Module_Modify" alone.
    qorDevice(qorController* controller, qorInterface* line, _mapColumnPCell& row, bool skipModuleMarks);
    virtual ~qorDevice();
    qorDevice(const qorDevice&) = delete;
    qorDevice& operator=(const qorDevice&) = delete;

    // ---- virtual operations ----
    // Copies the settings of the device's type into the device row and the line's row.
    virtual void applyTypeSettings();
    virtual void addOscillogramSignal(_mapColumnPCell& row);
    // The global number(s) of the module's link-status discretes, for a row naming the link pseudo-channel.
    virtual std::string getLinkSignalList(const std::string& channel) const;
    // An input signal of the device; the base binds a bus module's channel, its bounce filter and archive reading.
    virtual void processSignal(_mapColumnPCell& row, bool flag);
    // One output of a command row; the base binds the command's channel.
    virtual void addCommand(_mapColumnPCell& row, const stCommandData& command);
    virtual void addCommandFeedback(_mapColumnPCell& row);
    // A telecontrol command a generated diagnostics node receives from a retranslating controller; nothing here.
    virtual void addRetranslatedCommand(_mapColumnPCell& row);
    virtual void checkInputRow(_mapColumnPCell& row, const std::string& prefix);
    virtual void checkOutputRow(_mapColumnPCell& row, const std::string& prefix);
    virtual bool deliversOscillograms() const { return false; }
    virtual bool isReserveDevice() const { return false; }
    virtual std::uint32_t getKindCode() const;
    // Mode 0: the common limit of a module address (255); mode 1: the protocol's own check (none here); mode 2: both.
    // An address outside the limit refuses the device (m_bRefused).
    virtual void checkAddress(int mode);
    // Writes the device's configuration rows once its line is finished.
    virtual void writeConfig();

    // ---- non-virtual ----
    // The "#module_type" text of the device row, or the text as the workbook wrote it.
    std::string getModuleType(bool source) const;
    std::uint32_t isKind(std::uint32_t mask) const { return getKindCode() & mask; }
    // net address × 1050 + module number × 10 − 1010: the number before the module's block of ten signals.
    int getSystemSignalBase() const;
    // Appends one "BUS-driver"/"ModuleInit" row for the device with the initialisation bytes given as text.
    void appendModuleInit(const std::string& bytes);

    _mapColumnPCell& row() { return *m_row; }
    const _mapColumnPCell& row() const { return *m_row; }

    qorController* m_controller; // not owned
    qorInterface* m_line;        // not owned
    _mapColumnPCell* m_row;      // not owned
    std::map<std::string, int, std::less<>> m_namedNumbers;
    _mapColumnPCell m_typeSettings;
    _mapSignalRows m_signalDescriptions;
    // The device's row gave a value its protocol cannot carry (reported on the row): the line writes nothing of the
    // device, neither its rows nor its signals.
    bool m_bRefused = false;

protected:
    // The address check every protocol shares: a "#module_addr" that is no number (reported where it is read) or
    // lies outside 0 ... `highest` refuses the device, the latter with the address row error naming `highest`.
    void refuseAddressBeyond(int highest);
};

// What a device reads of its line: the keys under which the line found its protocol and its format, its row (null
// without a line), its type code (linetype, 0 without a line), whether it sits on a virtual port (as
// qorInterface::isVirtualPort; false without a line) and its instance number (0 without a line). The line unit
// provides them.
std::string lineProtocolKey(const qorInterface* line);
std::string lineFormatKey(const qorInterface* line);
_mapColumnPCell* lineRowOf(qorInterface* line);
std::uint32_t lineTypeCode(const qorInterface* line);
bool lineIsVirtualPort(const qorInterface* line, bool excludeBoards);
int lineInstanceNumber(const qorInterface* line);

// The address an object cell ("@ClassPtr") of a row holds, or 0; with `report`, a missing or broken reference is
// logged as a system error naming `context`.
std::intptr_t getRowObjectAddress(const _mapColumnPCell& row, std::string_view context, bool report);

// The process-wide empty row that lines and devices read where there is no row; never written.
const _mapColumnPCell& emptyRow();

// The device a device row's "@ClassPtr" cell refers to, or null; with `report`, a missing reference is logged as
// a system error naming `context`.
qorDevice* getRowTypePointer(const _mapColumnPCell& row, std::string_view context, bool report);

} // namespace pellimor
