// Tessaly as the runtime loads it: its identity, its configuration checks in kelmar-host, and its protocol across a
// real loopback socket, spoken by a client written from the protocol (tests/fixtures/tessaly/tessaly_client.py).
#include "KelmarHostRun.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The module is judged from outside: by the stamp in its file, by scenarios in the host process,
// and by a client script that gets the host, the module directory and a scratch directory. Each
// parameter is a separate test with its own process, and the exit code alone decides, with the
// output shown on failure.
TEST(TessalyEntry, CarriesItsRecordAndStamp)
{
    std::string file = std::string(MODULE_DIR) + "/tessaly.so";
    // The explicit length is needed because a plain literal would end at its first zero byte,
    // after three of the six.
    EXPECT_EQ(testsupport::readFile(file).substr(10, 6), std::string("\x96\x84\x1b\x00\x03\x00", 6));
}

class TessalyScenario : public testing::TestWithParam<const char*> {};

TEST_P(TessalyScenario, Holds)
{
    auto result = modulestest::runScenario(GetParam());
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

// The faulty configurations must end with 0 too, as a scenario's exit code tells whether its own
// checks held.
INSTANTIATE_TEST_SUITE_P(Configurations, TessalyScenario,
                         testing::Values("tessaly-start.ksc", "tessaly-no-setting.ksc", "tessaly-bad-address.ksc",
                                         "tessaly-bad-octet.ksc", "tessaly-two-settings.ksc", "tessaly-no-cache.ksc",
                                         "tessaly-bad-kind.ksc", "tessaly-overlap.ksc", "tessaly-list-at-count.ksc",
                                         "tessaly-list-beyond-count.ksc", "tessaly-no-second-archive.ksc",
                                         "tessaly-bad-period-type.ksc"));

class TessalyProtocol : public testing::TestWithParam<const char*> {};

TEST_P(TessalyProtocol, Holds)
{
    const testsupport::TempDir dir;
    auto result = testsupport::runFixtureScript("tessaly/tessaly_client.py",
                                                {KELMAR_HOST, MODULE_DIR, dir.path().string(), GetParam()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Client, TessalyProtocol,
                         testing::Values("image", "requests", "closed", "address", "second-client", "hostile",
                                         "silent"));

} // namespace
