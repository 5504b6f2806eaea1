#include "lines/LineFactory.h"

#include "lines/intfAIST.h"
#include "lines/intfMEK_61850.h"
#include "lines/intfQOR.h"
#include "lines/intfSPABUS.h"

namespace pellimor {

namespace {

qorInterface* makeQor(qorController* owner, _mapColumnPCell& row)
{
    return new intfQOR(owner, row);
}

std::vector<LineKind>& kinds()
{
    static std::vector<LineKind> table = {
        {"QOR", makeQor},
        {"МЭК", nullptr},
        {"МЭК-103", nullptr},
        {"MODBUS", nullptr},
        {"АИСТ", makeAistLine},
        {"GPS NMEA PPS", nullptr},
        {"SPA-BUS", makeSpaBusLine},
        {"NTP", nullptr},
        {"61850", makeIec61850Line},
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
    return nullptr;
}

} // namespace pellimor
