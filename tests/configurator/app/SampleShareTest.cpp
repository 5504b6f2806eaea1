// The network share of the operator station's NORIK folder in a build of the sample substation: read-only, with no
// login, unless the program's settings name the account that may write and its password; the password reaches only
// out.xml, never the log.
#include "OutXmlTables.h"
#include "SampleInstallation.h"

#include "TestSupport.h"

#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

constexpr char kShareReadOnlyWarning[] = "Папка NORIK открыта только для чтения";

// In `user` and `password`, nullopt leaves the registry value unwritten, while an empty string
// writes a value with no text. The cases expect the same read-only share from both.
struct ShareCase {
    const char* name;
    std::optional<std::string> user;
    std::optional<std::string> password;
    const char* writeAccess;
    // Every row expected in CFG_PASSW, as "Password=... User=..."; an empty list means the table
    // must have no rows.
    std::vector<std::string> logins;
    // True when just one of the two settings is given: half a login keeps the share read-only and
    // has to be reported.
    bool warned;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ShareCase.
void PrintTo(const ShareCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleShare : public ::testing::TestWithParam<ShareCase> {};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    SampleRun, SampleShare,
    ::testing::Values(ShareCase{"NoSettings", std::nullopt, std::nullopt, "false", {}, false},
                      ShareCase{"AccountAndPassword",
                                "norik-writer",
                                "Wr1te-Share-Pw",
                                "true",
                                {"Password=Wr1te-Share-Pw User=norik-writer"},
                                false},
                      ShareCase{"AccountWithoutPassword", "norik-writer", std::nullopt, "false", {}, true},
                      ShareCase{"PasswordWithoutAccount", std::nullopt, "Wr1te-Share-Pw", "false", {}, true},
                      ShareCase{"EmptyValues", "", "", "false", {}, false}),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

TEST_P(SampleShare, IsWritableOnlyWithTheAccountOfTheSettings)
{
    const ShareCase& c = GetParam();
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    platform::win::Registry registry(sample.root() / "registry.reg");
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this lambda. Both
    // calls come before runCommand, so the values are in place when the program starts.
    const auto set = [&](const char* name, const std::optional<std::string>& value) {
        if (!value)
            return;
        const auto written = registry.writeString(platform::win::Hive::LocalMachine,
                                                  "SOFTWARE\\QOR\\Pellimor\\NorikShare", name, *value);
        ASSERT_TRUE(written.ok()) << written.text;
    };
    set("WriteUser", c.user);
    set("WritePassword", c.password);

    const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto controllers = outxml::readControllers(sample.runtime() / "qor" / "Pellimor" / "out.xml");
    // Stops here when the station is missing, since at() below would throw.
    ASSERT_EQ(controllers.count("АРМ"), 1u);
    const outxml::Tables& station = controllers.at("АРМ");
    // Comparing the whole list also rejects a second exported folder. AccountAndPassword expects
    // the single row "Name=NORIK WriteAccess=true path=/mnt/user/NORIK".
    EXPECT_EQ(
        outxml::rowsOf(station, "Samba_Server/CFG_FOLDERS"),
        std::vector<std::string>{std::string("Name=NORIK WriteAccess=") + c.writeAccess + " path=/mnt/user/NORIK"});
    EXPECT_EQ(outxml::rowsOf(station, "Samba_Server/CFG_PASSW"), c.logins);
    // No other node exports its folder.
    for (const auto& [name, tables] : controllers) {
        if (name != "АРМ") {
            EXPECT_TRUE(outxml::rowsOf(tables, "Samba_Server/CFG_FOLDERS").empty()) << name;
        }
    }

    // Compared both ways, so a warning in NoSettings fails just as a missing one in
    // AccountWithoutPassword does.
    EXPECT_EQ(hasLine(result.output, kShareReadOnlyWarning), c.warned) << result.output;
    // PasswordWithoutAccount is checked too: a password that grants nothing must still stay out of
    // the output.
    if (c.password && !c.password->empty()) {
        EXPECT_FALSE(hasLine(result.output, *c.password)) << result.output;
    }
}

} // namespace
