// Pellimor's console face building one of the small workbooks of tests/fixtures/small_workbooks.py in a copy of the
// sample installation, the configurator stand-in reporting success, and the component tables of the out.xml it
// wrote, read back by an XML parser.
#pragma once

#include "OutXmlTables.h"
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

// Writes the case's workbook over the sample's copy and builds it.
inline SmallRun buildSmallWorkbook(SampleInstallation& sample, const std::string& workbookCase)
{
    SmallRun run;
    const auto made = testsupport::runFixtureScript("small_workbooks.py", {workbookCase, sample.workbook().string()});
    if (made.exitCode != 0)
        return run;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const std::filesystem::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";
    std::filesystem::remove(out);
    run.result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    if (std::filesystem::exists(out))
        run.controllers = outxml::readControllers(out);
    return run;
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
