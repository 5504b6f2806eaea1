// Bit-coded discretes: an indication that a device delivers as one bit of a register. The register's value is kept
// in a counter of the counter-processing component, and a scan row derives the discrete from the bit of that
// counter; the row itself becomes the counter's row when the counter is new.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "platform/text/Numbers.h"
#include "signals/BitCodedDiscrets.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace pellimor {

namespace {

// The slots of the row's number block that the counter row takes (base − 5 for the ON point, base − 4 for OFF).
constexpr int kOnCounterOffset = -5;
constexpr int kOffCounterOffset = -4;

} // namespace

int bitCodedCounterNumber(const _mapColumnPCell& row, bool generated)
{
    // The workbook's number has been checked against the substation's range: twice it is an int.
    return static_cast<int>(std::trunc(2.0 * row.getNumber(makeSourceName("#signal_globalnum")) + (generated ? 1 : 0)));
}

bool qorController::addBitCodedDiscrets(_mapColumnPCell& row, bool generated)
{
    const int number = row.getInteger("#signal_globalnum");
    const int counter = bitCodedCounterNumber(row, generated);

    _mapColumnPCell scan = row.deepCopy();
    scan.setValue(special::BufferValue1->name, counter);
    scan.setValue(special::BufferValue2->name, number);

    const auto existing = row.find(special::BitBufferSignalNum->name);
    const bool newCounter = existing == row.end();
    if (newCounter) {
        row.setValue("#signal_globalnum",
                     row.getInteger("#signalglobalnum_base") + (generated ? kOffCounterOffset : kOnCounterOffset));
        row.setValue("#signal_name", scan.getText(makeSourceName("#signal_name")) +
                                         (generated ? "\\ТС Откл (битовое)" : "\\ТС Вкл (битовое)"));
    } else {
        scan.setValue(special::BufferValue1->name, _mapColumnPCell::cellValue(existing->second));
    }

    registerSignal(scan);
    appendTableRecord(tables::AnalogSets_CfgScanCounter, scan, 1, 0);
    if (counter <= INT_MAX - kCountMargin)
        m_counterCountLimit = std::max(m_counterCountLimit, counter + kCountMargin);
    return newCounter;
}

} // namespace pellimor
