// The decoder that a real run of Pellimor uses: the workbook decoder (XlsDecoder) with its model, Excel access and
// the error write-back, behind the operations the run pipeline drives.
//
// The configuration model of this build holds only the entry points of its row handlers, which accept rows and do
// nothing with them yet: the system signals, out.xml, the model data, dicts.xml and the project's own files
// (addons.xml, CfgFiles, generated files) are not made, and the project folder is only created. A run says so once
// in the log; the sheets are read in full (headers, columns, cells, user translations, workbook devices), the row
// errors found are written back, and a build starts the configurator, which finds no out.xml to import.
#pragma once

#include "app/RunDecoder.h"

#include <memory>

namespace pellimor {

std::unique_ptr<RunDecoder> makeWorkbookDecoder(const BreakFlag& breakByte);

// Where Pellimor finds its settings folder ("Настройки"): its install folder as the registry names it, when that
// folder exists; else the folder of the program itself. Called once at start.
void useInstallFolderForSettings();

} // namespace pellimor
