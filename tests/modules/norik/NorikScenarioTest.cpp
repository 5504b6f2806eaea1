// NORIK as the runtime loads it: kelmar-host runs the module on configuration tables that norik_bags.py writes from
// the readable descriptions of tests/fixtures/norik/, and checks the scenarios there.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Copies the scenario into a fresh folder, writes every "include NAME.bags" it names from NAME.toml, and runs it.
// `text` replaces the scenario's own text (a template the caller filled in).
testsupport::CommandResult runNorikScenario(const testsupport::TempDir& dir, const std::string& scenario,
                                            const std::string& filled = {})
{
    const fs::path fixtures = testsupport::fixturePath("norik");
    const std::string text = filled.empty() ? testsupport::readFile(fixtures / scenario) : filled;
    testsupport::writeFile(dir / scenario, text);
    const std::regex include(R"(^include\s+(\S+)\.bags\s*$)", std::regex::multiline);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), include); match != std::sregex_iterator();
         ++match) {
        const std::string name = (*match)[1];
        testsupport::runFixtureScript("norik/norik_bags.py",
                                      {(fixtures / (name + ".toml")).string(), (dir / (name + ".bags")).string()});
    }
    // Golden texts the scenario compares with travel beside it.
    const std::regex golden(R"(prints-file\s+(\S+)\s*$)", std::regex::multiline);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), golden); match != std::sregex_iterator();
         ++match) {
        const std::string name = (*match)[1];
        testsupport::writeFile(dir / name, testsupport::readFile(fixtures / name));
    }
    return testsupport::runCommand({KELMAR_HOST, "--module-dir", MODULE_DIR, (dir / scenario).string()});
}

class NorikScenario : public testing::TestWithParam<const char*> {};

TEST_P(NorikScenario, Holds)
{
    const testsupport::TempDir dir;
    const auto result = runNorikScenario(dir, GetParam());
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Configurations, NorikScenario,
                         testing::Values("norik-init.ksc", "norik-missing.ksc", "norik-bad-size.ksc",
                                         "norik-single-point.ksc", "norik-coded-dp.ksc", "norik-two-input-dp.ksc",
                                         "norik-sound.ksc", "norik-gsp-hold.ksc", "norik-out-of-range.ksc",
                                         "norik-bad-equipment.ksc", "norik-saved-state.ksc",
                                         "norik-saved-state-mismatch.ksc", "norik-saved-state-bad-marker.ksc",
                                         "norik-saved-state-file.ksc", "norik-debug.ksc", "norik-general-alarm.ksc",
                                         "norik-general-alarm-quiet.ksc", "norik-functions.ksc", "norik-equipment.ksc",
                                         "norik-analog-expressions.ksc"));

// A second run in the same folder finds the parameter files the first one left.
TEST(NorikScenarioRestart, RestoresWhatTheRunBeforeWrote)
{
    const testsupport::TempDir dir;
    const auto run = runNorikScenario(dir, "norik-params-run.ksc");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto restart = runNorikScenario(dir, "norik-params-restart.ksc");
    EXPECT_EQ(restart.exitCode, 0) << restart.output;
}

// Something other than a file under a parameter file's name (copy 0 of the discrete parameters).
struct OddFile {
    const char* name;
    const char* kind;  // as the trace names it
    const char* error; // the error number and its text, as the trace gives them
    const char* after; // what the run shows once the first write of the kind is due
};

void PrintTo(const OddFile& c, std::ostream* out)
{
    *out << c.name;
}

class NorikOddParamsFile : public testing::TestWithParam<OddFile> {};

TEST_P(NorikOddParamsFile, IsRefusedWithoutBlockingTheStart)
{
    const OddFile& c = GetParam();
    const testsupport::TempDir dir;
    const fs::path odd = dir / "archive/0000852203E9.arx";
    fs::create_directories(odd.parent_path());
    if (std::string(c.name) == "fifo")
        ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
    else
        fs::create_directory(odd);
    std::string text = testsupport::readFile(testsupport::fixturePath("kelmar/norik-params-odd-file.ksc"));
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"@KIND@", c.kind}, {"@ERROR@", c.error}, {"@AFTER@", c.after}})
        text.replace(text.find(mark), mark.size(), value);
    const auto result = runNorikScenario(dir, "norik-params-odd-file.ksc", text);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NorikOddParamsFile,
    testing::Values(
        // The first write of the kind replaces the FIFO with the copy.
        OddFile{"fifo", "fifo", "22, Invalid argument", "check file 0000852203E9.arx size 778 u32 0 1 u32 774 1"},
        // A folder cannot be replaced: the write is refused, traced and tried again; the other kinds are written.
        OddFile{"folder", "folder", "21, Is a directory",
                "expect print contains \"ParamsSaver::dumpData:ERR fd(21, Is a directory) = \"\n"
                "check file 0000852203EA.arx absent\ncheck file 00008522044C.arx size 89"}),
    [](const testing::TestParamInfo<OddFile>& info) { return std::string(info.param.name); });

} // namespace
