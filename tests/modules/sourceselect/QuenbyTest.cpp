// Quenby as the runtime loads it: its identity in the file, and its scenarios in kelmar-host.
#include "KelmarHostRun.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(QuenbyEntry, CarriesItsStamp)
{
    std::string file = std::string(MODULE_DIR) + "/quenby.so";
    // Compares the six bytes at offsets 10 to 15 of the file. The explicit length is needed
    // because the stamp contains zero bytes: without it the expected string would end after three.
    EXPECT_EQ(testsupport::readFile(file).substr(10, 6), std::string("\xa8\x84\x01\x00\x01\x00", 6));
}

class QuenbyScenario : public testing::TestWithParam<const char*> {};

TEST_P(QuenbyScenario, Holds)
{
    // The host's output is attached to a failure, since the exit code alone does not tell which
    // step failed.
    auto result = modulestest::runScenario(GetParam());
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Configurations, QuenbyScenario,
                         testing::Values("quenby-columns.ksc", "quenby-duplicate.ksc", "quenby-bad-analog-source.ksc",
                                         "quenby-bad-selector.ksc", "quenby-no-selectors.ksc", "quenby-zero-target.ksc",
                                         "quenby-unset-source.ksc"));

} // namespace
