#include "app/WorkbookDecoder.h"

#include "reader/Cfgbuginspector.h"

namespace pellimor {

namespace {

// Stands where XlsDecoder goes: not initialised, so the pipeline does nothing.
class ReaderNotBuilt final : public RunDecoder {
public:
    ReaderNotBuilt()
    {
        resetErrors(true);
        logError(kStatusProblem, "Чтение рабочих книг ещё не входит в эту сборку Пеллимора: файл не обработан.");
    }
    bool initialized() const override { return false; }
    std::string workFolder() const override { return {}; }
    void readSheets() override {}
    void restoreHiddenColumns() override {}
    int currentRow() const override { return 0; }
    void setCurrentRow(int) override {}
    void writeErrorsToWorkbook() override {}
    void reset() override {}
    void createModel(bool, bool) override {}
    void setModelPath(const std::string&) override {}
    void setWorkbookPath(const std::string&) override {}
    void setWorkstationProjectPath(const std::string&) override {}
    bool setProjectPath(const std::string&) override { return false; }
    std::string projectPath() const override { return {}; }
    void buildSystemSignals() override {}
    void saveConfigurationXml(const std::string&, bool) override {}
    void processModelXmlFile() override {}
    void saveDictionariesXml(const std::string&) override {}
    std::string mailNodeId() const override { return {}; }
    bool openWorkbook(const std::string&) override { return false; }
    void hideExcel() override {}
    void showExcel() override {}
    void afterParse() override {}
    std::vector<SaveProblem> saveChangedWorkbooks() override { return {}; }
    std::string installFolder() const override { return {}; }
    std::string binFolder() const override { return {}; }
    void writeAddonsXml() override {}
    bool writeCfgFiles(const std::string&, const std::string&) override { return false; }
    void saveControllerFiles() override {}
};

} // namespace

std::unique_ptr<RunDecoder> makeWorkbookDecoder(const BreakFlag&)
{
    return std::make_unique<ReaderNotBuilt>();
}

} // namespace pellimor
