// Workbooks written by openpyxl for the automation-layer tests: each kind is generated once per test program into
// a scratch folder and copied where a test needs its own file.
#pragma once

#include "TestSupport.h"

#include "platform/excel/Excel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace exceltest {

// The generated workbook of this kind (see tests/fixtures/excel_workbooks.py); generated on first use.
const std::filesystem::path& fixture(const std::string& kind);
// A private copy of a fixture under `dir`, named `name`.
std::filesystem::path copyFixture(const std::string& kind, const testsupport::TempDir& dir, const std::string& name);

// What openpyxl reads from a workbook (tests/fixtures/excel_workbooks.py inspect): key -> JSON value.
std::map<std::string, std::string> inspect(const std::filesystem::path& book);

// Every part of a package: name -> (inflated bytes, stored bytes, compression method).
struct StoredPart {
    std::string content;
    std::string stored;
    int method = 0;
    bool operator==(const StoredPart&) const = default;
};
std::map<std::string, StoredPart> storedParts(const std::filesystem::path& path);
// Puts `content` into the package as the part `name`, in place of what it held (a sheet written by a test).
void replacePart(const std::filesystem::path& path, const std::string& name, const std::string& content);

// The message of the AutomationError the call raises, "(no error)" when it raises none.
std::string messageOf(const std::function<void()>& call);

// Closes every workbook of the process-wide application before and after each test.
class ExcelTest : public ::testing::Test {
protected:
    void SetUp() override { platform::excel::application().reset(); }
    void TearDown() override { platform::excel::application().reset(); }
};

} // namespace exceltest
