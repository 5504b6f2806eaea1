/*
 * Makes the test workbooks with a Python script and looks inside workbooks without going through
 * the automation layer under test. fixture() caches generated files on disk and their paths in
 * memory, and copyFixture() gives a test its own copy to change. Results are then examined through
 * the script's inspect command or, part by part, with libzip.
 */
#include "ExcelFixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <memory>
#include <sstream>

#include <unistd.h>

namespace exceltest {

// Kept in the build folder between test processes (CTest runs every test on its own), made again when the script
// is newer; written under a temporary name and renamed, so parallel tests never see half a file.
const std::filesystem::path& fixture(const std::string& kind)
{
    // Map nodes do not move when others are added, so the returned references stay valid for the
    // rest of the process.
    static std::map<std::string, std::filesystem::path> made;
    auto it = made.find(kind);
    if (it != made.end())
        return it->second;
    const auto dir = testsupport::binaryDir() / "excel-fixtures";
    std::filesystem::create_directories(dir);
    const auto path = dir / (kind + (kind == "macro" ? ".xlsm" : ".xlsx"));
    const auto script = testsupport::fixturePath("excel_workbooks.py");
    std::error_code ec;
    // If the file disappears after the exists() check, the overload with `ec` returns the earliest
    // possible time instead of throwing, and the workbook is made again.
    if (!std::filesystem::exists(path) ||
        std::filesystem::last_write_time(path, ec) < std::filesystem::last_write_time(script)) {
        // The process id keeps parallel test processes from writing to the same temporary file;
        // sharing the folder lets the rename replace the target in one step.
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

std::map<std::string, StoredPart> storedParts(const std::filesystem::path& path)
{
    std::map<std::string, StoredPart> out;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(z, nullptr);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        StoredPart part;
        part.method = st.comp_method;
        // Reads the entry twice: without flags libzip inflates it, with ZIP_FL_COMPRESSED it hands
        // out the bytes as stored. Comparing both shows whether a part was carried over untouched
        // or packed again.
        for (const zip_flags_t flags : {zip_flags_t(0), zip_flags_t(ZIP_FL_COMPRESSED)}) {
            zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), flags);
            std::string& target = flags ? part.stored : part.content;
            char buffer[65536];
            zip_int64_t n;
            while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
                target.append(buffer, static_cast<std::size_t>(n));
            zip_fclose(f);
        }
        out[st.name] = part;
    }
    zip_close(z);
    return out;
}

void replacePart(const std::filesystem::path& path, const std::string& name, const std::string& content)
{
    int error = 0;
    zip_t* z = zip_open(path.c_str(), 0, &error);
    ASSERT_NE(z, nullptr);
    // The source refers to the caller's buffer without copying it, and the data is read only in
    // zip_close(), so `content` must live until then.
    zip_file_add(z, name.c_str(), zip_source_buffer(z, content.data(), content.size(), 0), ZIP_FL_OVERWRITE);
    ASSERT_EQ(zip_close(z), 0);
}

} // namespace exceltest
