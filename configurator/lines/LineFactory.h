// The line factory's table: which line class serves which application protocol ("#protocol", upper-cased). The
// protocols are fixed and compared in one order; each protocol's line class enters its maker here, so a protocol
// whose class is not built yet is known but has no maker.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

class qorController;
class qorInterface;

using LineMaker = qorInterface* (*)(qorController* owner, _mapColumnPCell& row);

struct LineKind {
    std::string protocol; // upper-cased "#protocol" text
    LineMaker make;       // null while the protocol's line class is not built
};

// The protocols in the order the factory compares them: "QOR", "МЭК", "МЭК-103", "MODBUS", "АИСТ",
// "GPS NMEA PPS", "SPA-BUS", "NTP", "61850".
const std::vector<LineKind>& lineKinds();
// The kind of that upper-cased protocol text, or null for an unknown protocol.
const LineKind* findLineKind(std::string_view protocol);
// Enters (or, with null, withdraws) the maker of a known protocol; returns the maker it replaces. False protocols
// are ignored.
LineMaker setLineMaker(std::string_view protocol, LineMaker make);

} // namespace pellimor
