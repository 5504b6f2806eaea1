// Pellimor's console face on a copy of the sample workbook whose EmailNotify sheet lacks a parameter: the error that
// belongs to no row of the sheet is written back on the sheet's first data row, and the errors column keeps its code
// in row 1, so that the next run finds the column again instead of inserting another one.
#include "../app/SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using sampletest::SampleInstallation;
using sampletest::tabbedLines;

namespace {

testsupport::CommandResult emailRows(const std::vector<std::string>& args)
{
    std::vector<std::string> command = {testsupport::kPython,
                                        (testsupport::sourceDir() / "tests/fixtures/email_notify_rows.py").string()};
    command.insert(command.end(), args.begin(), args.end());
    return testsupport::runCommand(command);
}

TEST(EmailNotifyRun, AnErrorOfNoRowStaysOnTheFirstDataRowRunAfterRun)
{
    SampleInstallation sample;
    const auto dropped = emailRows({"drop", "#smtp_address", sample.workbook().string()});
    ASSERT_EQ(dropped.exitCode, 0) << dropped.output;
    const auto before = tabbedLines(emailRows({"errors", sample.workbook().string()}).output);

    // The sheet's data starts at row 4; the code row and the caption rows above it carry no message.
    const std::map<std::string, std::string> expected = {
        {"columns", "B"},
        {"width", std::to_string(std::stoi(before.at("width")) + 1)},
        {"4", "Необходимо заполнить \"Адрес сервера\" SMTP."},
    };
    for (int run = 1; run <= 2; ++run) {
        const auto check = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string(), "-errors_only"});
        EXPECT_EQ(check.exitCode, 1) << check.output;
        const auto read = emailRows({"errors", sample.workbook().string()});
        ASSERT_EQ(read.exitCode, 0) << read.output;
        EXPECT_EQ(tabbedLines(read.output), expected) << "run " << run << "\n" << check.output;
    }
}

} // namespace
