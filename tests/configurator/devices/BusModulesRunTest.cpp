// Pellimor's console face building a small workbook with an input module on the maker's bus: the module's
// initialisation rows in out.xml.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sampletest::fieldOf;
using sampletest::SampleInstallation;

namespace {

// Each contact-bounce time gets a filter of 4/5 of it, rounded up (41 ms: 32.8, so 33 = 0x21), in ascending order
// of the times; the channel bytes give each channel its filter.
TEST(BusModulesRun, TheInputModuleFiltersRoundBounceTimesUp)
{
    SampleInstallation sample;
    const sampletest::SmallRun run = sampletest::runSmallWorkbook(sample, "vek16_bounce");
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
    std::vector<std::string> rows;
    for (const std::string& row : run.rows("КП1", "BUS-driver/ModuleInit"))
        rows.push_back(fieldOf(row, "Data"));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0B 13 03 07 FF 0F 20 7F 20", // 40 ms (the input without a time), the fourth time booked
                        "0B 13 00 07 FF 0F 20 7F 21", // 41 ms
                        "0B 13 01 07 FF 0F 20 7F 23", // 43 ms: 34.4, so 35
                        "0B 13 02 07 FF 0F 20 7F CC", // 255 ms: 204
                        "0B 14 E4 FF FF FF",          // channels 1 to 4 on filters 1 to 4, the others on 40 ms
                    }));
}

} // namespace
