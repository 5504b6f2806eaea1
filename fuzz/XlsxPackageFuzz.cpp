// A whole workbook file as Pellimor opens it: the zip package, its relationships, the workbook, styles and shared
// strings, and every worksheet through the streaming scanner. The limits are small so that an input cannot ask for
// more memory than a fuzzing process has; what the limits refuse is an AutomationError like any other damage. A
// workbook that loads gets a column inserted into its first worksheet and is saved.
#include "FuzzInput.h"

#include "platform/excel/AutomationError.h"
#include "platform/excel/WorkbookData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file = fuzz::scratchFolder() / "book.xlsx";
    fuzz::writeScratch(file, fuzz::bytesOf(data, size));
    platform::excel::PackageLimits limits;
    limits.fileSize = 4u << 20;
    limits.partSize = 16u << 20;
    limits.smallPartSize = 4u << 20;
    limits.totalSize = 64u << 20;
    limits.cells = 200'000;
    try {
        const auto book = platform::excel::WorkbookData::load(file, limits);
        // The errors column, as a run inserts it, moves what every part keeps of the sheet's cells; the save writes
        // them (into the scratch file).
        for (auto& sheet : book->sheets)
            if (sheet->info.kind == platform::excel::SheetInfo::Kind::Worksheet) {
                book->insertColumns(*sheet, 2, 1);
                book->save();
                break;
            }
    } catch (const platform::excel::AutomationError&) {
    }
    return 0;
}
