// The module entry as the runtime and the installer see it: the record in its section, the header stamp, LibWrap's
// checks and the registration, through readelf and through kelmar-host loading the built libraries.
#include "KelmarHostRun.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::readFile;
using testsupport::runCommand;

namespace {

// The module entry is checked in two ways. Some tests read the built library as a file, with
// binutils and by raw bytes, and never load it; the others let the host process load it through a
// scenario and search the printed journal. Two probe libraries are used: one keeps its record in a
// section of its own, the other in its data behind a marker.
std::string modulePath(const char* dir, const char* name)
{
    return std::string(dir) + "/" + name;
}

TEST(ModuleEntry, RecordSectionAndHeaderStampAreAsTheInstallerReadsThem)
{
    struct Case {
        std::string file;
        std::string record; // objdump's bytes of .qor.libsec
        // The stamp repeats bytes 0-1 and 4-7 of the record: from 01 8f 00 00 03 00 09 00 come 01
        // 8f 03 00 09 00. Change the two together. The explicit length 6 keeps the zero bytes in
        // the string.
        std::string stamp;  // bytes 10-15 of the file
    };
    const Case cases[] = {
        {modulePath(TEST_MODULE_DIR, "probe.so"), "018f0000 03000900 26000200",
         std::string("\x01\x8f\x03\x00\x09\x00", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto sections = runCommand({"/usr/bin/readelf", "-S", "-W", c.file});
        ASSERT_EQ(sections.exitCode, 0) << sections.output;
        // Writable and allocated, 12 bytes.
        EXPECT_NE(sections.output.find(".qor.libsec"), std::string::npos);
        auto line = sections.output.substr(sections.output.find(".qor.libsec"));
        // Cut down to the section's own line, so that size and flags of a neighbouring section
        // cannot satisfy the checks. The size is printed in hex, 00000c being 12.
        line = line.substr(0, line.find('\n'));
        EXPECT_NE(line.find(" 00000c "), std::string::npos) << line;
        EXPECT_NE(line.find(" WA "), std::string::npos) << line;

        auto dump = runCommand({"/usr/bin/objdump", "-s", "-j", ".qor.libsec", c.file});
        ASSERT_EQ(dump.exitCode, 0) << dump.output;
        EXPECT_NE(dump.output.find(c.record), std::string::npos) << dump.output;

        EXPECT_EQ(readFile(c.file).substr(10, 6), c.stamp);

        auto symbols = runCommand({"/usr/bin/nm", "-D", "--defined-only", c.file});
        ASSERT_EQ(symbols.exitCode, 0) << symbols.output;
        EXPECT_NE(symbols.output.find(" T LibWrap\n"), std::string::npos) << symbols.output;
        // nm prints mangled names here, but mangling keeps the class name as plain text, so the
        // search still finds an exported member.
        EXPECT_EQ(symbols.output.find("DAppComp"), std::string::npos) << "only LibWrap is exported:\n"
                                                                      << symbols.output;
    }
}

TEST(ModuleEntry, OlderEntryKeepsItsRecordInDataBehindTheMarker)
{
    std::string file = modulePath(TEST_MODULE_DIR, "probe_older.so");
    auto sections = runCommand({"/usr/bin/readelf", "-S", "-W", file});
    ASSERT_EQ(sections.exitCode, 0);
    EXPECT_EQ(sections.output.find(".qor.libsec"), std::string::npos);
    std::string bytes = readFile(file);
    // The stamp follows the same rule as in the newer entry: it equals bytes 0-1 and 4-7 of the
    // record behind the marker.
    EXPECT_EQ(bytes.substr(10, 6), std::string("\x02\x8f\x01\x00\x01\x00", 6));
    // Marker "QORL", then the 12-byte record.
    EXPECT_NE(bytes.find(std::string("QORL\x02\x8f\x00\x00\x01\x00\x01\x00\x25\x00\x02\x00", 16)), std::string::npos);
}

TEST(ModuleEntry, ScenariosOfLoadingAndRegistrationHold)
{
    for (const char* scenario : {"probe-registration-refused.ksc", "probe-older.ksc", "probe-older-mismatch.ksc"}) {
        auto result = modulestest::runScenario(scenario);
        EXPECT_EQ(result.exitCode, 0) << scenario << ":\n" << result.output;
    }
}

TEST(ModuleEntry, LoadTraceComesAfterTheModulesOtherStaticConstructors)
{
    auto result = modulestest::runScenario("probe-tacts.ksc");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    auto constructor = result.output.find("print \"probe: static constructor\\n\"");
    auto loaded = result.output.find("trace S \"USERSTUB: Module loaded, LibID=\" 0x00008F01");
    ASSERT_NE(constructor, std::string::npos) << result.output;
    // Both positions must be found before they are compared: npos is the largest value, so a
    // missing load trace would otherwise pass as coming later.
    ASSERT_NE(loaded, std::string::npos) << result.output;
    EXPECT_LT(constructor, loaded);
}

TEST(ModuleEntry, OlderEntryShowsTheVersionMismatchBox)
{
    auto result = modulestest::runScenario("probe-older-mismatch.ksc");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("WinKELMAR: WinKELMAR version mismatch \n"), std::string::npos) << result.output;
}

} // namespace
