// Pellimor's console face checking small workbooks whose Unit and EmailNotify sheets reach the limits of the model:
// what it writes back into the workbook's errors columns and, for a build, into out.xml.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using sampletest::SampleInstallation;

namespace {

// A node of the workbook may take an address up to 90; one beyond is reported on its own row and still made.
TEST(NodeRowsRun, ANodeAddressAbove90IsReportedOnItsRow)
{
    SampleInstallation sample;
    sampletest::runReportingErrors(sample, "node_addresses", "Unit",
                                   {{6, " 'Сетевой Адрес' Узла <91> не может быть больше 90."}}, true);
}

// The oscillogram times of the e-mail notification are at most 43000 s: that value is written as it is, a larger
// one is reported on its row and written as 43000.
TEST(NodeRowsRun, TheOscillogramTimesStopAt43000Seconds)
{
    SampleInstallation sample;
    const sampletest::SmallRun run = sampletest::runReportingErrors(
        sample, "email_times", "EmailNotify", {{9, "\"Время после события\" не может быть больше <43000> сек."}});
    const std::vector<std::string> params = run.rows("КП1", "MailNotify/Params");
    ASSERT_EQ(params.size(), 1u) << run.result.output;
    for (const char* field : {"TimeBefore=43000", "TimeAfter=43000"})
        EXPECT_NE(params.front().find(field), std::string::npos) << params.front();
}

} // namespace
