// A workbook decoder for the shell's tests: it records every step the run pipeline takes and plays the part a test
// gives it (a workbook that cannot be opened, row errors, an exception, a reader that waits for the break).
#pragma once

#include "app/RunDecoder.h"
#include "kernel/Cfgbuginspector.h"

#include "TestSupport.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace shelltest {

struct DecoderScript {
    bool initialized = true;
    bool openWorkbook = true;
    bool setProjectPath = true;
    std::string projectPath = "/tmp/project"; // what the model keeps; empty: continued without a project folder
    std::string workFolder;
    std::string binFolder;
    std::string installFolder;
    // What saveConfigurationXml writes at the path it is given (the model's writer); nothing when empty.
    std::string outXml;
    // Run while the sheets are read (row errors, waiting for the break, exceptions).
    std::function<void(const pellimor::BreakFlag&, int& currentRow)> readSheets;
    // What saving the changed workbooks reports.
    std::vector<pellimor::RunDecoder::SaveProblem> saveProblems;
    // The workbooks that still hold changes when the run closes them unsaved.
    std::vector<std::string> changedWorkbooks;
    // Called at every step, with its name (a slow write-back, say).
    std::function<void(const std::string& step)> onStep;
    // The step at which an exception is raised ("" for none) and its message.
    std::string throwAt;
    std::string throwMessage = "scripted failure";
};

// The steps a decoder took, kept after the decoder is gone.
class Journal {
public:
    void add(std::string step)
    {
        std::lock_guard lock(m_mutex);
        m_steps.push_back(std::move(step));
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_steps.clear();
    }
    std::vector<std::string> steps() const
    {
        std::lock_guard lock(m_mutex);
        return m_steps;
    }
    // True when a step of that name was taken ("openWorkbook" matches "openWorkbook(<path>)").
    bool has(const std::string& name) const
    {
        for (const std::string& step : steps()) {
            if (step == name || step.rfind(name + "(", 0) == 0)
                return true;
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_steps;
};

class ScriptedDecoder : public pellimor::RunDecoder {
public:
    ScriptedDecoder(const DecoderScript& script, const pellimor::BreakFlag& breakByte, Journal& journal)
        : m_script(script), m_break(breakByte), m_journal(journal)
    {
    }

    bool initialized() const override { return m_script.initialized; }
    std::string workFolder() const override { return m_script.workFolder; }
    void readSheets() override
    {
        step("readSheets");
        if (m_script.readSheets)
            m_script.readSheets(m_break, m_row);
    }
    void restoreHiddenColumns() override { step("restoreHiddenColumns"); }
    int currentRow() const override { return m_row; }
    void setCurrentRow(int row) override { m_row = row; }
    void writeErrorsToWorkbook() override { step("writeErrorsToWorkbook"); }
    void reset() override { step("reset"); }
    void createModel(bool checkOnly, bool generate) override
    {
        step("createModel(" + std::to_string(checkOnly) + "," + std::to_string(generate) + ")");
    }
    void setModelPath(const std::string& folder) override { step("setModelPath(" + folder + ")"); }
    void setWorkbookPath(const std::string& path) override { step("setWorkbookPath(" + path + ")"); }
    void setWorkstationProjectPath(const std::string& folder) override
    {
        step("setWorkstationProjectPath(" + folder + ")");
    }
    bool setProjectPath(const std::string& folder) override
    {
        step("setProjectPath(" + folder + ")");
        return m_script.setProjectPath;
    }
    std::string projectPath() const override { return m_script.projectPath; }
    void buildSystemSignals() override { step("buildSystemSignals"); }
    void saveConfigurationXml(const std::string& path, bool checkOnly) override
    {
        step("saveConfigurationXml(" + path + "," + std::to_string(checkOnly) + ")");
        if (!m_script.outXml.empty())
            testsupport::writeFile(path, m_script.outXml);
    }
    void processModelXmlFile() override { step("processModelXmlFile"); }
    void saveDictionariesXml(const std::string& path) override { step("saveDictionariesXml(" + path + ")"); }
    std::string mailNodeId() const override { return "KP1"; }
    bool openWorkbook(const std::string& path) override
    {
        step("openWorkbook(" + path + ")");
        return m_script.openWorkbook;
    }
    void hideExcel() override { step("hideExcel"); }
    void showExcel() override { step("showExcel"); }
    void afterParse() override { step("afterParse"); }
    std::vector<SaveProblem> saveChangedWorkbooks() override
    {
        step("saveChangedWorkbooks");
        return m_script.saveProblems;
    }
    std::vector<std::string> closeChangedWorkbooks() override
    {
        step("closeChangedWorkbooks");
        return m_script.changedWorkbooks;
    }
    std::string installFolder() const override { return m_script.installFolder; }
    std::string binFolder() const override { return m_script.binFolder; }
    void writeAddonsXml() override { step("writeAddonsXml"); }
    bool writeCfgFiles(const std::string& node, const std::string& dicts) override
    {
        step("writeCfgFiles(" + node + "," + dicts + ")");
        return true;
    }
    void saveControllerFiles() override { step("saveControllerFiles"); }
    platform::win::FileStaging& outputFiles() override { return m_outputFiles; }

private:
    void step(const std::string& name)
    {
        m_journal.add(name);
        if (m_script.onStep)
            m_script.onStep(name);
        if (!m_script.throwAt.empty() && name.rfind(m_script.throwAt, 0) == 0)
            throw std::runtime_error(m_script.throwMessage);
    }

    DecoderScript m_script;
    const pellimor::BreakFlag& m_break;
    Journal& m_journal;
    int m_row = 0;
    platform::win::FileStaging m_outputFiles;
};

// Makes the scripted decoder of each run; its steps stay in `journal`.
struct DecoderMaker {
    DecoderScript script;
    Journal journal;

    pellimor::DecoderFactory factory()
    {
        return [this](const pellimor::BreakFlag& breakByte) -> std::unique_ptr<pellimor::RunDecoder> {
            // The decoder's construction empties the collector and the log, as a run's start does.
            pellimor::resetErrors(true);
            journal.clear();
            return std::make_unique<ScriptedDecoder>(script, breakByte, journal);
        };
    }
};

// Reads sheets until the break byte is set (a long read the user breaks).
inline void readUntilBreak(const pellimor::BreakFlag& breakByte, int& row)
{
    while (breakByte.load() == 0) {
        ++row;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace shelltest
