// The fixed keys by which the program names the workbook's sheets. A sheet's name in the workbook is the value
// of the system.xml Define of its key.
#pragma once

#include <string_view>

namespace pellimor::sheetkey {

inline constexpr std::string_view Description = "Description";
inline constexpr std::string_view Unit = "Unit";
inline constexpr std::string_view Interface = "Interface";
inline constexpr std::string_view Signals = "Signals";
inline constexpr std::string_view Alarms = "Alarms";
inline constexpr std::string_view Equipments = "Equipments";
inline constexpr std::string_view Oscillograms = "Oscillograms";
inline constexpr std::string_view ConfigRoutes = "ConfigRoutes";
inline constexpr std::string_view Dicts = "Dicts";
inline constexpr std::string_view Devices = "Devices";
inline constexpr std::string_view Sensors = "Sensors";
inline constexpr std::string_view EmailNotify = "EmailNotify";
inline constexpr std::string_view Client61850 = "Client61850";
inline constexpr std::string_view Server61850 = "Server61850";

} // namespace pellimor::sheetkey
