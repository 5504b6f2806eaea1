// NORIK as the runtime and the installer see it: its identity in the file, its registration under "NORIK", its
// refusal of another runtime interface or identifier, and its framework's tacts.
#include "KelmarHostRun.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(NorikEntry, CarriesItsRecordAndStamp)
{
    std::string file = std::string(MODULE_DIR) + "/norik.so";
    auto dump = testsupport::runCommand({"/usr/bin/objdump", "-s", "-j", ".qor.libsec", file});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("22850000 6f000200 26000200"), std::string::npos) << dump.output;
    EXPECT_EQ(testsupport::readFile(file).substr(10, 6), std::string("\x22\x85\x6f\x00\x02\x00", 6));
}

// The runtime binds the entry by name; everything else in the module (its static libraries included) stays local,
// so that two modules in one process never bind each other's code.
TEST(NorikEntry, ExportsOnlyItsEntry)
{
    const auto symbols = testsupport::runCommand(
        {"/usr/bin/nm", "-D", "--defined-only", "--format=just-symbols", std::string(MODULE_DIR) + "/norik.so"});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.output;
    EXPECT_EQ(symbols.output, "LibWrap\n");
}

TEST(NorikEntry, LoadsRegistersAndRunsOrRefusesWithThreeTraces)
{
    for (const char* scenario : {"norik-load.ksc", "norik-interface-mismatch.ksc", "norik-id-mismatch.ksc"}) {
        auto result = modulestest::runScenario(scenario);
        EXPECT_EQ(result.exitCode, 0) << scenario << ":\n" << result.output;
    }
}

} // namespace
