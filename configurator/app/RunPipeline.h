// One run from start to end, on the worker thread: the model and its folders, the configurator check, the workbook
// opened and read, the post-processing, out.xml, the configurator started for the import, the OPC-model files, the
// row errors written back, and for a build the wait for the import result before the project's own files are
// written. Progress and results go to the log and to tray balloons.
#pragma once

#include "app/ConfiguratorProgram.h"
#include "app/RunDecoder.h"

#include "platform/win/Notifier.h"

#include <memory>
#include <string>
#include <string_view>

namespace pellimor {

// How a run ended, for the console face's exit status.
struct RunOutcome {
    enum Kind {
        NotRun,    // the decoder could not be initialised: nothing happened
        Completed, // the run did all it had to do (a build: the import succeeded)
        Failed,    // the run could not complete: broken, refused, an error, the import did not succeed, or a file
                   // of the model or of the project could not be written
    };
    Kind kind = NotRun;
    int status = 0; // the collector's status word after the reading: bit 1 problems, bit 2 row errors
    // The run changed a workbook (its errors, or old ones cleared) but could not save it.
    bool workbookNotSaved = false;
};

struct RunPaths {
    std::string workbook;
    std::string projectFolder;
    std::string modelFolder;       // the OPC-model folder
    std::string workstationFolder; // the operator-workstation project folder
};

class RunPipeline {
public:
    RunPipeline(RunDecoder& decoder, const BreakFlag& breakByte, bool checkOnly, bool generate61850,
                ImportStatus& importStatus, ConfiguratorProgram::Timing timing = {});

    RunOutcome run(const RunPaths& paths);

    // The two steps a build takes with the configurator; also used on their own.
    bool checkConfiguratorClosed();

private:
    enum class FailureKind { None, Excel, Program };

    bool broken() const { return m_breakByte.load() != 0; }
    void body(const RunPaths& paths, RunOutcome& outcome);
    // Shows Excel or restores its start sheet; a failure is logged, not raised.
    void callExcelLogged(void (RunDecoder::*method)(), std::string_view name);
    void importWait(const std::string& projectFolder, const std::string& mailNode, const std::string& dictsPath,
                    RunOutcome& outcome);
    // Puts the files the build wrote into the model and project folders in place, all of them, or none when one
    // could not be written: then the run could not complete, and its line names the file (or the folder) and why.
    // Model.dll follows a model's files that are in place. False when the files could not be put in place.
    bool placeOutputFiles(const std::string& projectFolder);
    // A copy that fails is logged, and the run goes on.
    void copyModelDll();
    void endOfRun();

    RunDecoder& m_decoder;
    const BreakFlag& m_breakByte;
    bool m_checkOnly;
    bool m_generate;
    ImportStatus& m_importStatus;
    ConfiguratorProgram::Timing m_timing;
    std::unique_ptr<ConfiguratorProgram> m_configurator;
    bool m_configuratorStarted = false;
    // The errors were written into the workbook whole, without a break: only then is the workbook saved.
    bool m_writeBackStarted = false;
    bool m_writeBackDone = false;
    std::string m_workbook;
    bool m_workbookNotSaved = false;
    std::string m_failureText; // what stopped the run, when an error did
    std::string m_projectFolder;
    std::string m_modelDllFolder; // the model folder, once its files were written
    bool m_outputPlaced = false;  // the staged files were put in place, or dropped
    bool m_outputFailed = false;  // one of them could not be written

    std::string m_finalTitle;
    std::string m_finalText;
    platform::win::BalloonKind m_finalFlags = platform::win::BalloonKind::Info;
    int m_status = 0;
};

} // namespace pellimor
