// Two GSM modem boards built by Pellimor's console face: their modem options carry the mobile network access that
// the installation's registry gives, or the defaults where it gives none; a default in use is said once per run in
// the log, and the password never reaches the log.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sampletest::SampleInstallation;

namespace {

TEST(GsmBoardRun, TheModemOptionsCarryTheApnSettingsOrTheirDefaults)
{
    const struct {
        const char* what;
        std::string registry; // appended to the installation's registry file
        std::vector<std::string> apn;
        std::vector<std::string> notices; // the values named by the log's notices
        std::string password;
    } cases[] = {
        {"no settings",
         "",
         {"##APNSERV=internet", "##APNUN=zqv", "##APNPW=zqv"},
         {"ApnHost", "ApnUser", "ApnPassword"},
         "zqv"},
        {"settings",
         "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Pellimor\\GSM]\n\"ApnHost\"=\"apn.example\"\n"
         "\"ApnUser\"=\"engineer\"\n\"ApnPassword\"=\"s3cr3t-Pw\"\n",
         {"##APNSERV=apn.example", "##APNUN=engineer", "##APNPW=s3cr3t-Pw"},
         {},
         "s3cr3t-Pw"},
        {"an empty user and password",
         "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Pellimor\\GSM]\n\"ApnHost\"=\"apn.example\"\n"
         "\"ApnUser\"=\"\"\n\"ApnPassword\"=\"\"\n",
         {"##APNSERV=apn.example", "##APNUN=", "##APNPW="},
         {},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleInstallation sample;
        const auto registry = sample.root() / "registry.reg";
        testsupport::writeFile(registry, testsupport::readFile(registry) + c.registry);
        const sampletest::SmallRun run = sampletest::runSmallWorkbook(sample, "gsm_boards");
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output;

        // Both boards, each with its own table, carry the same three options.
        std::vector<std::string> expected;
        for (int board = 0; board < 2; ++board) {
            for (const std::string& init : c.apn)
                expected.push_back("Init=" + init + " Option=1");
        }
        EXPECT_EQ(sampletest::rowsWith(run.rows("КП1", "LLC/ExternModem"), "##APN"), expected);

        std::vector<std::string> notices;
        for (const std::string& line : run.lines("не задан в реестре")) {
            const auto open = line.find('"');
            notices.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
        }
        EXPECT_EQ(notices, c.notices) << run.result.output;
        if (!c.password.empty()) {
            EXPECT_TRUE(run.lines(c.password).empty()) << run.result.output;
        }
    }
}

} // namespace
