// Pellimor's console face checking small workbooks whose Unit and EmailNotify sheets reach the limits of the model:
// what it writes back into the workbook's errors columns and, for a build, into out.xml.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using sampletest::SampleInstallation;

namespace {

// A node of the workbook may take an address up to 90; one beyond is reported on its own row and still made.
TEST(NodeRowsRun, ANodeAddressAbove90IsReportedOnItsRow)
{
    SampleInstallation sample;
    sampletest::runReportingErrors(sample, "node_addresses", "Unit",
                                   {{6, " 'Сетевой Адрес' Узла <91> не может быть больше 90."}}, true);
}

// A node parameter's code is read once: a text there is the number's error and then the unknown parameter, on its
// row. A row marked not used and a row of a node the sheet lacks are not worked on, so the number's error is theirs
// beside their own; a known code becomes a switch record of the node. A check reads the sheet as a build does.
TEST(NodeRowsRun, ANodeParameterCodeThatIsNoNumberIsReportedOnce)
{
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "check" : "build");
        SampleInstallation sample;
        const sampletest::SmallRun run = sampletest::runReportingErrors(
            sample, "node_parameters", "Unit",
            {{5, "Некорректное число = <абв>. | Неизвестный параметр  <абв>."},
             {7, "Некорректное число = <где>."},
             {8, "Некорректное число = <жзи>. | Неизвестный \"Идентификатор узла\"  <КП7>."}},
            check);
        if (!check) {
            EXPECT_EQ(sampletest::rowsWith(run.rows("КП1", "Ethernet/ConfigSwitch"), "WorkModeSwitch=5"),
                      std::vector<std::string>{"StrOptions=1 WorkModeSwitch=5"});
        }
    }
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
