// The worksheet and shared-string parts through the streaming scanner, as the workbook reads them. The first byte
// picks the part and the chunk size, so that tokens also cross the scanner's buffer boundaries at every offset.
#include "FuzzInput.h"

#include "platform/excel/SheetReader.h"
#include "platform/excel/XmlScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool sharedStrings = data[0] & 1;
    const std::size_t chunk = (data[0] & 0x80) ? platform::excel::XmlScanner::kDefaultChunk : 1 + (data[0] >> 1);
    platform::excel::MemorySource source(fuzz::bytesOf(data + 1, size - 1));
    platform::excel::StringTable strings;
    for (const char* text : {"one", "two", "three"})
        strings.push_back(text);
    try {
        if (sharedStrings) {
            platform::excel::readSharedStrings(source, strings, chunk);
        } else {
            platform::excel::Sheet sheet;
            std::size_t budget = 100'000;
            platform::excel::readWorksheet(source, sheet, strings, 3, budget, chunk);
        }
    } catch (const platform::excel::XmlError&) {
    }
    return 0;
}
