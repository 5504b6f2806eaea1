/*
 * Carries the steps of a run over to the workbook decoder, the configuration model it holds, the
 * Excel layer and the writers of the output files. The adapter itself keeps only the decoder and a
 * reference to the break flag; the Excel application, the project path, the sheet codes and the
 * staged output files are globals, so two adapters would work on the same ones. A model must be
 * created before the steps that set its paths, build or save it. Workbooks are let go by a
 * separate call at the program's end.
 */
#include "app/WorkbookDecoder.h"

#include "app/ShellMessages.h"
#include "catalogue/Globals.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ModelState.h"
#include "model/qorConfiguration.h"
#include "output/AddonsXml.h"
#include "output/CfgFiles.h"
#include "reader/ErrorWriteBack.h"
#include "reader/IExcel.h"
#include "reader/XlsDecoder.h"

#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

namespace pellimor {

namespace {

class XlsDecoderRun final : public RunDecoder {
public:
    // The flag is held by reference and the decoder gets its address, so breakByte must outlive
    // this object. A copy would miss a break that is set during the run.
    explicit XlsDecoderRun(const BreakFlag& breakByte) : m_break(breakByte), m_decoder(&breakByte) {}

    bool initialized() const override { return m_decoder.m_bInitialized; }
    std::string workFolder() const override { return m_decoder.m_strWorkFolder; }
    void readSheets() override { m_decoder.readSheets(); }
    void restoreHiddenColumns() override
    {
        // Without a range there are no columns to restore, so this may be called whether or not a
        // sheet was reached.
        if (m_decoder.m_range.hasRange())
            m_decoder.m_range.restoreHiddenColumns();
    }
    int currentRow() const override { return m_decoder.m_nCurrentRow; }
    void setCurrentRow(int row) override { m_decoder.m_nCurrentRow = row; }
    void writeErrorsToWorkbook() override { pellimor::writeErrorsToWorkbook(g_mapSheetCodes, &m_break); }
    void reset() override { m_decoder.reset(); }

    void createModel(bool checkOnly, bool generate61850) override
    {
        // Decoder and model are each told the mode; changing only one of them would let the two
        // disagree within a run.
        m_decoder.m_bOnlyCheckForErrors = checkOnly;
        m_decoder.m_bGenerate61850 = generate61850;
        m_decoder.setConfiguration(new qorConfiguration(checkOnly, generate61850));
    }
    void setModelPath(const std::string& folder) override { model().setModelPath(folder); }
    void setWorkbookPath(const std::string& path) override { model().setWorkbookPath(path); }
    void setWorkstationProjectPath(const std::string& folder) override { model().setWorkstationProjectPath(folder); }
    bool setProjectPath(const std::string& folder) override { return model().setProjectPath(folder); }
    std::string projectPath() const override { return pellimor::projectPath; }
    void buildSystemSignals() override { model().buildSystemSignals(); }
    void saveConfigurationXml(const std::string& path, bool checkOnly) override
    {
        model().saveConfigurationXml(path, &m_break, checkOnly);
    }
    void processModelXmlFile() override { model().processModelXmlFile(*model().m_norikSettings); }
    void saveDictionariesXml(const std::string& path) override { model().saveDictionariesXml(path); }
    std::string mailNodeId() const override
    {
        // Asked while the row errors can still be written back: a node id that cannot name a folder is one.
        const qorConfiguration* model = m_decoder.configuration();
        // Unlike the other model steps, this one accepts a run that has no model yet and then
        // passes a null node.
        return cfgFilesHostFolder(model ? model->m_compNode : nullptr);
    }

    bool openWorkbook(const std::string& path) override { return IExcel::openWorkbook(path, false); }
    void hideExcel() override { IExcel::hide(); }
    void showExcel() override { IExcel::show(); }
    void afterParse() override { IExcel::afterParse(); }
    std::vector<SaveProblem> saveChangedWorkbooks() override
    {
        // Only failed saves are returned, each with its reason: of three reports with one not
        // saved, the list gets one entry. It is also empty when there is no Excel application.
        std::vector<SaveProblem> problems;
        if (!IExcel::s_application)
            return problems;
        for (const auto& report : IExcel::s_application->saveChangedWorkbooks()) {
            if (!report.saved)
                problems.push_back({report.fullName, report.reason});
        }
        return problems;
    }
    std::vector<std::string> closeChangedWorkbooks() override
    {
        if (!IExcel::s_application)
            return {};
        return IExcel::s_application->closeChangedWorkbooks();
    }

    std::string installFolder() const override { return decoderProcessState().installFolder; }
    std::string binFolder() const override { return Globals::binFolder(); }

    // The namespace must be spelled out here and in the steps below: inside the class the bare
    // name finds the member first, which would call itself.
    void writeAddonsXml() override { pellimor::writeAddonsXml(); }
    bool writeCfgFiles(const std::string& nodeFolder, const std::string& dictsPath) override
    {
        return pellimor::writeCfgFiles(nodeFolder, dictsPath);
    }
    void saveControllerFiles() override { pellimor::saveControllerFiles(); }
    platform::win::FileStaging& outputFiles() override { return pellimor::outputFiles; }

private:
    // The model of the run; createModel makes it before any other model step is called.
    qorConfiguration& model() { return *m_decoder.configuration(); }

    const BreakFlag& m_break;
    XlsDecoder m_decoder;
};

} // namespace

std::unique_ptr<RunDecoder> makeWorkbookDecoder(const BreakFlag& breakByte)
{
    return std::make_unique<XlsDecoderRun>(breakByte);
}

void releaseWorkbooks()
{
    // Acts on the shared Excel layer and not on one decoder, so no run may still be going on.
    IExcel::release();
}

void useInstallFolderForSettings()
{
    // Must come first: the folder tested below is taken from the process state after this reading.
    readInstallFolder();
    const std::string& folder = decoderProcessState().installFolder;
    // When the folder does not exist, the program folder that Globals already has stays in force.
    if (platform::win::folderExists(platform::win::toPath(folder)))
        Globals::setProgramFolder(platform::win::toPath(folder));
}

} // namespace pellimor
