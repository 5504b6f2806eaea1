// The decoder that a real run of Pellimor uses. The workbook reader (XlsDecoder: description files, sheets, rows,
// write-back) is not part of this build yet: until it is, a run says so in the log and does nothing else, and no
// run is reported as done.
#pragma once

#include "app/RunDecoder.h"

#include <memory>

namespace pellimor {

std::unique_ptr<RunDecoder> makeWorkbookDecoder(const BreakFlag& breakByte);

} // namespace pellimor
