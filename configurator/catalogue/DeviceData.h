// Device types and recalculation tables as the encoder keeps them: the types of devices.xml for the whole process,
// the types a workbook defines on its Devices and Client61850 sheets for one run, and the point tables by name.
#pragma once

#include "catalogue/EncoderHelpers.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/Variant.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

// The marks of a signal that the device reads or writes (tags of the device model, lower-case like every tag).
inline constexpr std::string_view kReadMarkTag = "&&mbus_read_mark";
inline constexpr std::string_view kWriteMarkTag = "&&mbus_write_mark";
inline constexpr std::string_view kReadWriteMarkTag = "&&mbus_rw_mark";

// One device type.
struct stDeviceData {
    std::string name;
    _mapStringString settings;                                    // tag -> value: the device row's own cells
    std::map<std::string, _mapStringString, std::less<>> signals; // signal identifier -> tag -> value
    _mapStringString presets; // "component::table::field" or "table::field" -> value
};
using _mapDeviceData = std::map<std::string, stDeviceData, std::less<>>;

// One workbook device as its rows were collected, before its signals are checked.
struct stUnparsedDeviceData {
    std::string name;     // trimmed, letter case kept
    std::string protocol; // upper-cased and trimmed
    _mapStringString presets;
    _mapStringString extraParams;
    std::map<std::string, std::vector<_mapColumnPCell>, std::less<>> signals; // signal name -> its rows

    stUnparsedDeviceData() = default;
    stUnparsedDeviceData(std::string deviceName, std::string deviceProtocol)
        : name(std::move(deviceName)), protocol(std::move(deviceProtocol))
    {
    }
};
using _mapUnparsedDevices = std::map<std::string, stUnparsedDeviceData, std::less<>>;

// One point of a recalculation table: its first value under "$BufferValue1" and its second under "$BufferValue2"
// (names as rows hold them), each absent when the source gave none. The values are owned here, not by the run's
// cell store, since the tables of devices.xml live longer than a run.
using TransformPoint = std::map<std::string, platform::text::Variant, std::less<>>;
using TransformTable = std::vector<TransformPoint>;
// Table name (trimmed, upper-cased) -> its points in order.
using _mapTransformTables = std::map<std::string, TransformTable, std::less<>>;

// The signal rows a device type gives a new device: signal identifier -> its row.
using _mapSignalRows = std::map<std::string, _mapColumnPCell, std::less<>>;

} // namespace pellimor
