// The workbook decoder of one run as the run pipeline drives it: the decoder's own steps (construction result, the
// sheet readers, the error write-back, the end-of-run reset), the configuration model it owns, Excel, and the
// writers of the project's output files. The decoder (`XlsDecoder`, configurator/reader) stands behind this
// interface; tests put a scripted decoder in its place. Every operation is named as the decoder, the model or Excel
// names it; each reports its own problems through the collector and raises only what the run's exception handler
// is meant to catch.
#pragma once

#include "kernel/BreakFlag.h"

#include "platform/win/Folders.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellimor {

class RunDecoder {
public:
    virtual ~RunDecoder() = default;

    // ---- the decoder (construction, reading, write-back, reset) ----
    // The construction succeeded in loading the description files; the run does nothing otherwise.
    virtual bool initialized() const = 0;
    // The work folder: out.xml and the temporary dicts.xml are written there.
    virtual std::string workFolder() const = 0;
    // Reads the sheets in their fixed order, each through its reader; every reader returns at once on a break.
    virtual void readSheets() = 0;
    // Hides again the columns of the last sheet's range that were hidden before reading (when a range is held).
    virtual void restoreHiddenColumns() = 0;
    // The workbook row being handled by the readers; 0 outside the reading of rows.
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
    // Writes the collected row errors into the workbook (also when there are none: old error columns are cleared).
    virtual void writeErrorsToWorkbook() = 0;
    // The end-of-run reset: model deleted, rows and tag-set columns forgotten, cell store emptied. Callable twice.
    virtual void reset() = 0;

    // ---- the configuration model (qorConfiguration) ----
    virtual void createModel(bool checkOnly, bool generate61850) = 0;
    virtual void setModelPath(const std::string& folder) = 0;
    virtual void setWorkbookPath(const std::string& path) = 0;
    virtual void setWorkstationProjectPath(const std::string& folder) = 0;
    // Creates the project folder (and the template folder); false when it cannot be had and the user does not
    // continue without it.
    virtual bool setProjectPath(const std::string& folder) = 0;
    // The project folder in use; empty when the user chose to continue without one.
    virtual std::string projectPath() const = 0;
    virtual void buildSystemSignals() = 0;
    virtual void saveConfigurationXml(const std::string& path, bool checkOnly) = 0;
    virtual void processModelXmlFile() = 0;
    virtual void saveDictionariesXml(const std::string& path) = 0;
    // The "#node_id" of the node that carries the e-mail notification component; empty when there is none or when
    // it cannot name a folder of the project (then a row error of the node's row).
    virtual std::string mailNodeId() const = 0;

    // ---- Excel ----
    // Opens the workbook, Excel not made visible; false (after Excel access's own message) when it cannot.
    virtual bool openWorkbook(const std::string& path) = 0;
    virtual void hideExcel() = 0;
    virtual void showExcel() = 0;
    virtual void afterParse() = 0;
    // Saves the workbooks the run changed (the errors written back), each atomically in place. One text per
    // workbook that could not be saved: its name and why.
    struct SaveProblem {
        std::string workbook;
        std::string reason;
    };
    virtual std::vector<SaveProblem> saveChangedWorkbooks() = 0;
    // Closes unsaved every workbook that still holds changes (a write-back cut short, a save that failed), so
    // that neither a later save nor the next run sees them; their files keep their bytes. Their full names.
    virtual std::vector<std::string> closeChangedWorkbooks() = 0;

    // ---- process-wide places ----
    // The program's install folder; "Model.dll" is copied from its subfolder "Настройки".
    virtual std::string installFolder() const = 0;
    // The base software's BIN folder, where the configurator program lies.
    virtual std::string binFolder() const = 0;

    // ---- the project's output files, written after a successful import ----
    virtual void writeAddonsXml() = 0;
    virtual bool writeCfgFiles(const std::string& nodeFolder, const std::string& dictsPath) = 0;
    virtual void saveControllerFiles() = 0;
    // Where the model's files and the project's own files go as they are written, until the run puts them in place.
    virtual platform::win::FileStaging& outputFiles() = 0;
};

// Constructs (and so initialises) the decoder of one run, given the run's break byte.
using DecoderFactory = std::function<std::unique_ptr<RunDecoder>(const BreakFlag& breakByte)>;

} // namespace pellimor
