// Pellimor's console face building small workbooks whose nodes take their time from different sources: the NTP
// servers that out.xml gives a controller with a time source of its own.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sampletest::SampleInstallation;

namespace {

// A controller that receives its time over an IEC line points its NTP service at "gps" only while receiving time
// over a line is the substation's one kind of time source.
TEST(NodeServicesRun, TheTimeFromALineIsServedAsGpsOnlyWhenItIsTheOnlyKindOfSource)
{
    const struct {
        const char* workbook;
        std::vector<std::string> servers; // КП1's NTP servers
    } cases[] = {
        {"time_from_iec", {"ServerName=gps"}},
        {"time_from_iec_and_ntp", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workbook);
        SampleInstallation sample;
        const sampletest::SmallRun run = sampletest::runSmallWorkbook(sample, c.workbook);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
        ASSERT_EQ(run.controllers.count("КП1"), 1u) << run.result.output;
        EXPECT_EQ(run.rows("КП1", "NTP/ServerCONFIG"), c.servers);
    }
}

} // namespace
