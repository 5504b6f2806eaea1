// NORIK as the runtime loads it: kelmar-host runs the module on configuration tables that norik_bags.py writes from
// the readable descriptions of tests/fixtures/norik/, and checks the scenarios there.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// Copies the scenario into a fresh folder, writes every "include NAME.bags" it names from NAME.toml, and runs it.
testsupport::CommandResult runNorikScenario(const testsupport::TempDir& dir, const std::string& scenario)
{
    const fs::path fixtures = testsupport::fixturePath("norik");
    const std::string text = testsupport::readFile(fixtures / scenario);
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
                                         "norik-functions.ksc", "norik-equipment.ksc"));

// A second run in the same folder finds the parameter files the first one left.
TEST(NorikScenarioRestart, RestoresWhatTheRunBeforeWrote)
{
    const testsupport::TempDir dir;
    const auto run = runNorikScenario(dir, "norik-params-run.ksc");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto restart = runNorikScenario(dir, "norik-params-restart.ksc");
    EXPECT_EQ(restart.exitCode, 0) << restart.output;
}

} // namespace
