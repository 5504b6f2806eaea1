// The application framework in a module as the runtime loads it: tacts on the virtual clock, message dispatch,
// subscriptions, the update bracket, the start delay and fatal errors, each a scenario of tests/fixtures/kelmar/.
#include "KelmarHostRun.h"

#include <gtest/gtest.h>

namespace {

class FrameworkScenario : public testing::TestWithParam<const char*> {};

TEST_P(FrameworkScenario, Holds)
{
    auto result = modulestest::runScenario(GetParam());
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Probe, FrameworkScenario,
                         testing::Values("probe-tacts.ksc", "probe-axis-wrap.ksc", "probe-unknown-message.ksc",
                                         "probe-changes.ksc", "probe-update-bracket.ksc", "probe-start-delay.ksc",
                                         "probe-fatal.ksc", "probe-refused.ksc", "probe-real-clock.ksc",
                                         "probe-setup.ksc"));

TEST(FrameworkScenario, FailedChecksAreReportedWithTheirLineAndTheJournalAfterTheLastMatch)
{
    auto result = modulestest::runScenario("probe-failing-check.ksc");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("probe-failing-check.ksc:5: expect print \"alg0 process 1\\n\": not found"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("probe-failing-check.ksc:6: check D 5 0x4001: the word is 0x8000"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("  journal after the last match:\n"), std::string::npos) << result.output;
    // The failing checks do not stop the scenario: the later expect still holds and time still ran.
    EXPECT_EQ(result.output.find("probe-failing-check.ksc:8"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("print \"alg0 process 995\\n\""), std::string::npos) << result.output;
}

TEST(FrameworkScenario, AScenarioThatCannotRunExitsWithTwo)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "broken.ksc", "module probe\nstart\nbag 1 \"u16 a\"\nend\n");
    auto broken =
        testsupport::runCommand({KELMAR_HOST, "--module-dir", TEST_MODULE_DIR, (dir / "broken.ksc").string()});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_NE(broken.output.find("broken.ksc:3: \"bag 1 \"u16 a\"\" belongs before the first step"), std::string::npos)
        << broken.output;

    testsupport::writeFile(dir / "missing.ksc", "module nosuchmodule\nstart\n");
    auto missing =
        testsupport::runCommand({KELMAR_HOST, "--module-dir", TEST_MODULE_DIR, (dir / "missing.ksc").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("module \"nosuchmodule\" not found"), std::string::npos) << missing.output;
}

} // namespace
