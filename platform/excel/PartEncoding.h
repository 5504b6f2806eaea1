// Parts in an encoding other than UTF-8. The layer reads every XML part as UTF-8, so a part whose declaration names
// another encoding (or that starts with a UTF-16 byte order mark) is decoded as it is read and its declaration made
// to say UTF-8: whatever is written again from it is UTF-8 throughout and says so.
#pragma once

#include "platform/excel/XmlScanner.h"

#include <memory>
#include <string>

namespace platform::excel {

// `source` as UTF-8. Reading it throws XmlError naming `part` when the declared encoding is one the system cannot
// decode, or when the bytes are not in it.
std::unique_ptr<ByteSource> decodedPart(std::unique_ptr<ByteSource> source, const std::string& part);

} // namespace platform::excel
