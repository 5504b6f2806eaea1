// Configuration files that the workbook's FILES sheet holds in the layouts of other writers (tests/fixtures/
// run_workbooks.py, "stored_files"), built and checked through Pellimor's console face: a Base64 text in lines of 76
// characters (ended by CR LF or by LF), with blanks or "=" between its characters, comes out byte for byte, as the
// decoder skips every character outside the alphabet; a file that holds far more than its "#size" row declares is
// refused, in a build and in a check alike, with its message and one row error on its device's row.
#include "WorkbookRun.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace storedfiles {

namespace fs = std::filesystem;

// The device types whose files come out whole; the fixture's STORED_FILES holds their bytes.
const std::vector<std::string> kWhole = {"Терминал CRLF", "Терминал LF", "Терминал пробелы", "Терминал равно"};
// The two that hold more than they declare: the first decodes to 30 times its "#size", the second inflates to 100
// times it. Their devices' rows of the Interface sheet, below the line in row 5, get the one error each.
const std::vector<std::string> kRefused = {"Терминал лишний", "Терминал раздутый"};
const std::map<int, std::string> kRowErrors = {{10, "Не найден файл-конфигурации =  <Терминал лишний.dpc>"},
                                               {11, "Не найден файл-конфигурации =  <Терминал раздутый.dpc>"}};

std::string storedBytes(const std::string& type)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "stored.bin";
    const auto written = testsupport::runFixtureScript("run_workbooks.py", {"stored_file", type, file.string()});
    EXPECT_EQ(written.exitCode, 0) << written.output;
    return testsupport::readFile(file);
}

std::vector<std::string> linesWith(const std::string& output, const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

// What a build and a check share: the refused files' messages, once each and nothing about the others, and their
// row errors, the only ones of the workbook.
void expectRefusals(const runtest::WorkbookRun& run)
{
    EXPECT_EQ(run.exitCode(), 1) << run.output();
    std::vector<std::string> messages;
    for (const std::string& type : kRefused)
        messages.push_back("[error] Ошибка распаковки: Ошибка распаковки данных " + type +
                           ".dpc методом 'ZDecompressStream'.");
    EXPECT_EQ(linesWith(run.output(), "Ошибка распаковки"), messages) << run.output();
    EXPECT_TRUE(linesWith(run.output(), "Ошибка конвертации").empty()) << run.output();
    EXPECT_EQ(run.rowErrors("Interface", 5), kRowErrors);
    for (const char* sheet : {"Unit", "Client61850"})
        EXPECT_TRUE(run.rowErrors(sheet, 1).empty()) << sheet;
}

TEST(StoredFilesRun, ABuildTakesEveryLayoutOutByteForByteAndRefusesWhatHoldsMoreThanItDeclares)
{
    const runtest::WorkbookRun run("stored_files");
    expectRefusals(run);
    const fs::path folder = run.project() / "КП7" / "CfgFiles";
    for (const std::string& type : kWhole) {
        const fs::path file = folder / (type + ".dpc");
        ASSERT_TRUE(fs::exists(file)) << type << "\n" << run.output();
        const std::string expected = storedBytes(type);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(testsupport::readFile(file), expected) << type;
    }
    for (const std::string& type : kRefused)
        EXPECT_FALSE(fs::exists(folder / (type + ".dpc"))) << type << ": nothing of a refused file is written";
}

TEST(StoredFilesRun, ACheckReportsTheSameRefusalsAndNothingElse)
{
    const runtest::WorkbookRun run("stored_files", {}, true);
    expectRefusals(run);
    EXPECT_FALSE(fs::exists(run.project() / "КП7")) << "a check writes no file";
}

} // namespace storedfiles
