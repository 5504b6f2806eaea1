#include "ExcelFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include <unistd.h>

namespace exceltest {

// Kept in the build folder between test processes (CTest runs every test on its own), made again when the script
// is newer; written under a temporary name and renamed, so parallel tests never see half a file.
const std::filesystem::path& fixture(const std::string& kind)
{
    static std::map<std::string, std::filesystem::path> made;
    auto it = made.find(kind);
    if (it != made.end())
        return it->second;
    const auto dir = testsupport::binaryDir() / "excel-fixtures";
    std::filesystem::create_directories(dir);
    const auto path = dir / (kind + (kind == "macro" ? ".xlsm" : ".xlsx"));
    const auto script = testsupport::fixturePath("excel_workbooks.py");
    std::error_code ec;
    if (!std::filesystem::exists(path) ||
        std::filesystem::last_write_time(path, ec) < std::filesystem::last_write_time(script)) {
        const auto temporary = dir / (kind + "." + std::to_string(::getpid()) + ".tmp.xlsx");
        const auto result = testsupport::runFixtureScript("excel_workbooks.py", {kind, temporary.string()});
        if (result.exitCode != 0)
            throw std::runtime_error("fixture " + kind + " failed: " + result.output);
        std::filesystem::rename(temporary, path);
    }
    return made.emplace(kind, path).first->second;
}

std::filesystem::path copyFixture(const std::string& kind, const testsupport::TempDir& dir, const std::string& name)
{
    const auto target = dir / name;
    std::filesystem::copy_file(fixture(kind), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::map<std::string, std::string> inspect(const std::filesystem::path& book)
{
    const auto result = testsupport::runFixtureScript("excel_workbooks.py", {"inspect", book.string()});
    std::map<std::string, std::string> out;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line))
        if (const auto tab = line.find('\t'); tab != std::string::npos)
            out[line.substr(0, tab)] = line.substr(tab + 1);
    return out;
}

std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const platform::excel::AutomationError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace exceltest
