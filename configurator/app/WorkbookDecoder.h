// The decoder that a real run of Pellimor uses: the workbook decoder (XlsDecoder) with its model, Excel access and
// the error write-back, behind the operations the run pipeline drives.
//
// A run reads every sheet (headers, columns, cells, user translations, workbook devices) into the configuration
// model, which builds the nodes, their lines and devices, the signals with their catalogues, archive lists and
// dictionaries, and each controller's IEC 61850 server model. A build writes out.xml and dicts.xml for the
// configurator; the model document, the system signals of a node and the project's own files (addons.xml,
// CfgFiles, generated files) are not made yet. The row errors found are written back into the workbook.
#pragma once

#include "app/RunDecoder.h"

#include <memory>

namespace pellimor {

std::unique_ptr<RunDecoder> makeWorkbookDecoder(const BreakFlag& breakByte);

// Where Pellimor finds its settings folder ("Настройки"): its install folder as the registry names it, when that
// folder exists; else the folder of the program itself. Called once at start.
void useInstallFolderForSettings();

// Lets go of every workbook the runs opened; called once, when the program ends.
void releaseWorkbooks();

} // namespace pellimor
