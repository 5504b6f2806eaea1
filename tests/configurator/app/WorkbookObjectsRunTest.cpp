// Workbooks as engineers keep them, through Pellimor's console face: the errors column goes into a sheet with
// notes, a table, a picture, shapes, charts (on the sheet and on another), a validation list from another sheet,
// frozen columns and columns formatted to the sheet's end, each object moving with its cells as Excel's insert
// moves it and every other part kept byte for byte; a second run reuses the column; a pivot table over the sheet
// refuses the insert by name and leaves the file as it was; a sheet whose column A is empty reads exactly as one
// whose A1 is formatted. Workbooks and checks come from tests/fixtures/sheet_objects.py.
#include "SampleInstallation.h"

#include "TestSupport.h"

#include "app/DirsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::lastLine;
using sampletest::SampleInstallation;

namespace objectsrun {

// The sample installation with a workbook of sheet_objects.py in place of the sample's.
struct ObjectsRun {
    explicit ObjectsRun(const std::string& kind)
    {
        fs::remove(sample.workbook());
        testsupport::runFixtureScript("sheet_objects.py", {kind, sample.workbook().string()});
        fs::copy_file(sample.workbook(), original());
    }
    fs::path original() const { return sample.dir.path() / "original.xlsx"; }
    // One run of pellimor-cli on the workbook; with `build` it builds the project (the import succeeding).
    testsupport::CommandResult run(bool build = false)
    {
        std::vector<std::string> command{PELLIMOR_CLI_PROGRAM, sample.workbook().string()};
        if (build) {
            sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
            pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                                    {sample.workbook().string(), sample.project().string(),
                                     (sample.dir.path() / "Модель").string(), std::string()});
            fs::create_directories(sample.project() / "KVR");
        } else {
            command.push_back("-errors_only");
        }
        return testsupport::runCommand(command);
    }
    // A fixture check of two workbooks ("check" or "same"): its exit status and what it printed.
    testsupport::CommandResult compare(const std::string& what, const fs::path& first, const fs::path& second) const
    {
        return testsupport::runCommand({"/usr/bin/python3", "-W", "ignore",
                                        (testsupport::sourceDir() / "tests" / "fixtures" / "sheet_objects.py").string(),
                                        what, first.string(), second.string()});
    }

    SampleInstallation sample;
};

// A run's log without what differs between two folders and two moments.
std::string comparable(std::string text, const fs::path& folder)
{
    for (std::size_t at; (at = text.find(folder.string())) != std::string::npos;)
        text.replace(at, folder.string().size(), "<folder>");
    return std::regex_replace(text, std::regex(R"(\d{1,2}\.\d{2}\.\d{4} +\d{1,2}:\d{2}:\d{2})"), "<time>");
}

} // namespace objectsrun

using objectsrun::comparable;
using objectsrun::ObjectsRun;

TEST(WorkbookObjects, MoveWithTheErrorsColumnAndASecondRunReusesIt)
{
    for (const char* kind : {"objects", "libreoffice"}) {
        SCOPED_TRACE(kind);
        ObjectsRun objects(kind);
        const auto first = objects.run();
        ASSERT_EQ(first.exitCode, 1) << first.output;
        EXPECT_FALSE(hasLine(first.output, "не сохранена")) << first.output;
        const auto moved = objects.compare("check", objects.original(), objects.sample.workbook());
        EXPECT_EQ(moved.exitCode, 0) << moved.output;
        EXPECT_EQ(moved.output, "");

        const fs::path afterFirst = objects.sample.dir.path() / "first.xlsx";
        fs::copy_file(objects.sample.workbook(), afterFirst);
        const auto second = objects.run();
        EXPECT_EQ(second.exitCode, 1) << second.output;
        EXPECT_EQ(comparable(second.output, objects.sample.dir.path()),
                  comparable(first.output, objects.sample.dir.path()));
        const auto same = objects.compare("same", afterFirst, objects.sample.workbook());
        EXPECT_EQ(same.exitCode, 0) << same.output;
        EXPECT_EQ(same.output, "");
    }
}

TEST(WorkbookObjects, TheSavedWorkbooksOpenInLibreOffice)
{
    if (testsupport::runCommand({"/bin/sh", "-c", "command -v soffice"}).exitCode != 0)
        GTEST_SKIP() << "this machine has no LibreOffice (soffice) to read the saved workbooks with";
    testsupport::TempDir folder;
    std::vector<std::string> command{
        "/usr/bin/python3", "-W",
        "ignore",           (testsupport::sourceDir() / "tests" / "fixtures" / "sheet_objects.py").string(),
        "reread",           folder.path().string()};
    for (const char* kind : {"objects", "libreoffice"}) {
        ObjectsRun run(kind);
        ASSERT_EQ(run.run().exitCode, 1) << kind;
        const fs::path saved = folder.path() / (std::string(kind) + ".xlsx");
        fs::copy_file(run.sample.workbook(), saved);
        command.push_back(saved.string());
    }
    const auto read = testsupport::runCommand(command);
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "objects.xlsx\t#error\tE5 has a note\nlibreoffice.xlsx\t#error\tE5 has no note\n");
}

TEST(WorkbookObjects, APivotTableOverTheSheetRefusesTheColumnByName)
{
    ObjectsRun pivot("pivot");
    const auto result = pivot.run();
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_TRUE(hasLine(lastLine(result.output), "Столбец не вставлен в лист \"Interface\""));
    EXPECT_TRUE(hasLine(lastLine(result.output), "источник сводной таблицы xl/pivotCache/pivotCacheDefinition1.xml"))
        << lastLine(result.output);
    EXPECT_TRUE(testsupport::readFile(pivot.sample.workbook()) == testsupport::readFile(pivot.original()));
}

// Interface moved one column right, so that column A holds no cell: its used range begins at B. Read the same as with
// a format on A1 (a used range from A1): the same log, the same row errors, the same configuration; and the run
// after finds its errors column again.
TEST(WorkbookObjects, ASheetWhoseColumnAIsEmptyReadsAsOneWithAFormattedA1)
{
    // One installation at a time: each sets the environment of the runs.
    struct Seen {
        int exitCode;
        std::string log, outXml, errors;
    };
    const auto build = [](const char* kind, const std::function<void(ObjectsRun&)>& then) {
        ObjectsRun run(kind);
        const auto result = run.run(true);
        const fs::path folder = run.sample.dir.path();
        Seen seen{
            result.exitCode, comparable(result.output, folder),
            comparable(testsupport::readFile(run.sample.runtime() / "qor" / "Pellimor" / "out.xml"), folder),
            testsupport::runFixtureScript("safety_workbooks.py", {"errors", run.sample.workbook().string()}).output};
        then(run);
        return seen;
    };
    const Seen empty = build("first_column_empty", [](ObjectsRun& run) {
        // The run after finds its errors column again.
        const fs::path afterFirst = run.sample.dir.path() / "first.xlsx";
        fs::copy_file(run.sample.workbook(), afterFirst);
        EXPECT_EQ(run.run().exitCode, 1);
        const auto same = run.compare("same", afterFirst, run.sample.workbook());
        EXPECT_EQ(same.exitCode, 0) << same.output;
    });
    const Seen styled = build("first_column_styled", [](ObjectsRun&) {});
    EXPECT_EQ(empty.exitCode, 1) << empty.log;
    EXPECT_EQ(styled.exitCode, 1) << styled.log;
    EXPECT_FALSE(hasLine(empty.log, "считанных столбцов")) << empty.log;
    EXPECT_EQ(empty.log, styled.log);
    EXPECT_FALSE(empty.outXml.empty());
    EXPECT_TRUE(empty.outXml == styled.outXml) << "the configurations differ";
    EXPECT_EQ(empty.errors, "Interface\t4\n");
    EXPECT_EQ(empty.errors, styled.errors);
}
