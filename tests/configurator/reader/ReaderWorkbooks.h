// Workbooks for the reader's tests, written by openpyxl from tests/fixtures/reader_workbooks.py into a test's own
// folder, and a fixture that gives each test a fresh workbook application.
#pragma once

#include "TestSupport.h"

#include "platform/excel/Excel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace readertest {

// Writes the workbook of that kind as dir/name and returns its path.
inline std::filesystem::path makeWorkbook(const std::string& kind, const testsupport::TempDir& dir,
                                          const std::string& name, const std::string& extra = {})
{
    const auto path = dir / name;
    std::vector<std::string> args{kind, path.string()};
    if (!extra.empty())
        args.push_back(extra);
    testsupport::runFixtureScript("reader_workbooks.py", args);
    return path;
}

// Every workbook of the process-wide application closed before and after each test.
class WorkbookTest : public ::testing::Test {
protected:
    void SetUp() override { platform::excel::application().reset(); }
    void TearDown() override
    {
        platform::excel::application().setCallHook(nullptr);
        platform::excel::application().reset();
    }
};

} // namespace readertest
