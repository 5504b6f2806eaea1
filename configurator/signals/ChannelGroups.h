// The columns of a command descriptor read as a group (line, module type, module address, channel, inversion,
// number and name tags) and the checks that several signal operations share: whether a row describes the group at
// all, and why no device answers the group's line and module address.
#pragma once

#include "controller/ControllerTagSets.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/Format.h"

#include <string>
#include <string_view>

namespace pellimor {

class qorController;

// Sets the target cell of the row to a copy of its source cell's value; an absent source leaves the target as it
// was.
void copyCellValue(_mapColumnPCell& row, const std::string& source, const std::string& target);
// "src_#signal_name": the signal's name as the workbook wrote it.
const std::string& sourceNameTag();

// The mark a device's binding leaves on a row whose register is read and written (such an input goes to the table
// of outputs that are also read).
inline constexpr std::string_view kMbusReadWriteMark = "&&mbus_rw_mark";

inline const stTagData& lineTagOf(const stCommandData& descriptor)
{
    return descriptor.tags[1];
}
inline const stTagData& moduleTypeTagOf(const stCommandData& descriptor)
{
    return descriptor.tags[2];
}
inline const stTagData& moduleNumTagOf(const stCommandData& descriptor)
{
    return descriptor.tags[3];
}
inline const stTagData& channelTagOf(const stCommandData& descriptor)
{
    return descriptor.tags[4];
}
inline const stTagData& inversionTagOf(const stCommandData& descriptor)
{
    return descriptor.tags[5];
}
inline const stTagData& numberTagOf(const stCommandData& descriptor)
{
    return descriptor.tags[6];
}
inline const stTagData& nameTagOf(const stCommandData& descriptor)
{
    return descriptor.tags[7];
}

// How completely a row describes a descriptor's group of columns.
enum class GroupColumns {
    Absent,     // neither the line nor the module address: the row does not use the group
    Incomplete, // line, module address or channel missing (reported against the row)
    Complete,
};
// Checks line, module address and channel in this order and reports the first that is missing, naming the
// descriptor.
GroupColumns checkCommandColumns(const _mapColumnPCell& row, const stCommandData& descriptor);

// The four messages that explain a group without a device; each takes the prefix (or descriptor name) first.
struct MissingDeviceMessages {
    platform::text::Message addressNotSet;   // the line exists, the module address is missing
    platform::text::Message addressNotFound; // the line exists, no device has the address: + node, line, address
    platform::text::Message portNotSet;      // no line, the line column is missing
    platform::text::Message portNotFound;    // the line column names no line of the controller: + node, line
};
extern const MissingDeviceMessages kGroupMissingDevice;
extern const MissingDeviceMessages kCommandMissingDevice;

// Reports why no device of the controller answers the row's line and module-address columns: the line is looked up
// first, then the address.
void reportMissingDevice(const qorController& controller, const _mapColumnPCell& row, const std::string& lineTag,
                         const std::string& moduleNumTag, const std::string& prefix,
                         const MissingDeviceMessages& messages);

} // namespace pellimor
