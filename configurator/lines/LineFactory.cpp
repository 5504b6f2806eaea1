/*
 * Keeps one process-wide table that pairs each protocol with the function constructing its line
 * object. Lookups read it and setLineMaker swaps makers in place; no entry is added or removed, so
 * a pointer from findLineKind stays valid and shows a later swap.
 */
#include "lines/LineFactory.h"

#include "lines/intfAIST.h"
#include "lines/intfGPS.h"
#include "lines/intfMEK.h"
#include "lines/intfMEK_103.h"
#include "lines/intfMEK_61850.h"
#include "lines/intfMODBUS.h"
#include "lines/intfNTP.h"
#include "lines/intfQOR.h"
#include "lines/intfSPABUS.h"

namespace pellimor {

namespace {

// Gives each line class a function of the one type LineMaker can point to; nothing here keeps the
// new object.
template <class Line> qorInterface* makeLine(qorController* owner, _mapColumnPCell& row)
{
    return new Line(owner, row);
}

std::vector<LineKind>& kinds()
{
    static std::vector<LineKind> table = {
        {"QOR", makeLine<intfQOR>},        {"МЭК", makeLine<intfMEK>},   {"МЭК-103", makeLine<intfMEK_103>},
        {"MODBUS", makeLine<intfMODBUS>},  {"АИСТ", makeLine<intfAIST>}, {"GPS NMEA PPS", makeLine<intfGPS>},
        {"SPA-BUS", makeLine<intfSPABUS>}, {"NTP", makeLine<intfNTP>},   {"61850", makeLine<intfMEK_61850>},
    };
    return table;
}

} // namespace

const std::vector<LineKind>& lineKinds()
{
    return kinds();
}

const LineKind* findLineKind(std::string_view protocol)
{
    for (const LineKind& kind : kinds()) {
        if (kind.protocol == protocol)
            return &kind;
    }
    return nullptr;
}

LineMaker setLineMaker(std::string_view protocol, LineMaker make)
{
    for (LineKind& kind : kinds()) {
        if (kind.protocol == protocol) {
            const LineMaker previous = kind.make;
            kind.make = make;
            return previous;
        }
    }
    // A known protocol that had no maker also returns null; findLineKind tells the two apart.
    return nullptr;
}

} // namespace pellimor
