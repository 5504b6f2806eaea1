// Pellimor's console face on one of the small workbooks of tests/fixtures/small_workbooks.py in a copy of the sample
// installation, the configurator stand-in reporting success: what the run wrote, read back by independent readers
// (the out.xml tables by an XML parser, the errors column of a sheet by openpyxl).
#pragma once

#include "OutXmlTables.h"
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sampletest {

struct SmallRun {
    testsupport::CommandResult result;
    std::map<std::string, outxml::Tables> controllers; // empty when the run wrote no out.xml

    // The rows of one table of a controller; none when either is missing.
    std::vector<std::string> rows(const std::string& controller, const std::string& table) const
    {
        const auto it = controllers.find(controller);
        return it == controllers.end() ? std::vector<std::string>{} : outxml::rowsOf(it->second, table);
    }
    // The log lines that hold the text.
    std::vector<std::string> lines(const std::string& text) const
    {
        std::vector<std::string> found;
        std::istringstream in(result.output);
        for (std::string line; std::getline(in, line);) {
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        }
        return found;
    }
};

// Names a model folder in the run's "Dirs.txt", so that a build also writes the model's documents (model.xml,
// dicts.xml) there; returns the folder.
inline std::filesystem::path nameModelFolder(SampleInstallation& sample)
{
    const std::filesystem::path model = sample.dir.path() / "Модель";
    pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                            {sample.workbook().string(), sample.project().string(), model.string(), ""});
    return model;
}

// Writes the case's workbook over the sample's copy and builds it, or with `check` only checks it.
inline SmallRun runSmallWorkbook(SampleInstallation& sample, const std::string& workbookCase, bool check = false)
{
    SmallRun run;
    const auto made = testsupport::runFixtureScript("small_workbooks.py", {workbookCase, sample.workbook().string()});
    if (made.exitCode != 0)
        return run;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const std::filesystem::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";
    std::filesystem::remove(out);
    std::vector<std::string> command = {PELLIMOR_CLI_PROGRAM, sample.workbook().string()};
    if (check)
        command.push_back("-errors_only");
    run.result = testsupport::runCommand(command);
    if (std::filesystem::exists(out))
        run.controllers = outxml::readControllers(out);
    return run;
}

// The texts that the run wrote into the errors column of a sheet of the workbook, by row.
inline std::map<int, std::string> writtenErrors(const SampleInstallation& sample, const std::string& sheet)
{
    std::map<int, std::string> errors;
    const auto read =
        testsupport::runFixtureScript("small_workbooks.py", {"errors", sheet, sample.workbook().string()});
    for (const auto& [row, text] : tabbedLines(read.output))
        errors.emplace(std::stoi(row), text);
    return errors;
}

// Runs the case, which has row errors on one sheet only, and expects exactly these texts written back on their rows.
inline SmallRun runReportingErrors(SampleInstallation& sample, const std::string& workbookCase,
                                   const std::string& sheet, const std::map<int, std::string>& errors,
                                   bool check = false)
{
    SmallRun run = runSmallWorkbook(sample, workbookCase, check);
    EXPECT_EQ(run.result.exitCode, 1) << run.result.output;
    EXPECT_EQ(writtenErrors(sample, sheet), errors) << run.result.output;
    return run;
}

// The value of one field of a table row ("name=value" texts joined by blanks; a value may hold blanks); empty when
// the row has no such field.
inline std::string fieldOf(const std::string& row, const std::string& name)
{
    const std::string key = name + "=";
    std::size_t at = row.rfind(" " + key);
    at = row.rfind(key, 0) == 0 ? 0 : at == std::string::npos ? at : at + 1;
    if (at == std::string::npos)
        return std::string();
    const std::size_t begin = at + key.size();
    // The value ends where the next field begins: a blank followed by a name and "=" without a blank in between.
    for (std::size_t blank = row.find(' ', begin); blank != std::string::npos; blank = row.find(' ', blank + 1)) {
        const std::size_t equals = row.find('=', blank);
        if (equals != std::string::npos && row.find(' ', blank + 1) > equals)
            return row.substr(begin, blank - begin);
    }
    return row.substr(begin);
}

// The rows of `rows` that hold the text.
inline std::vector<std::string> rowsWith(const std::vector<std::string>& rows, const std::string& text)
{
    std::vector<std::string> found;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(found),
                 [&](const std::string& row) { return row.find(text) != std::string::npos; });
    return found;
}

} // namespace sampletest
