// Pellimor's console face on a copy of the sample workbook with deliberate mistakes in discrete inputs and commands:
// a check and a build alike report them, exit 1 and write each back into the errors column of its own row, and no
// other row.
#include "../app/SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using sampletest::SampleInstallation;
using sampletest::tabbedLines;

namespace {

std::string script()
{
    return (testsupport::sourceDir() / "tests/fixtures/signals_mistakes.py").string();
}

class SignalMistakesRun : public ::testing::TestWithParam<bool> {};

// A check, which makes less than a build (no dictionaries, no documents), finds every mistake a build finds.
TEST_P(SignalMistakesRun, EachMistakeIsWrittenBackOnItsOwnRow)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const auto written = testsupport::runCommand({testsupport::kPython, script(), "write", sample.workbook().string()});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const auto rows = tabbedLines(written.output);
    ASSERT_EQ(rows.size(), 5u) << written.output;

    std::vector<std::string> command = {PELLIMOR_CLI_PROGRAM, sample.workbook().string()};
    if (GetParam())
        command.push_back("-errors_only");
    const auto run = testsupport::runCommand(command);
    EXPECT_EQ(run.exitCode, 1) << run.output;

    const auto read = testsupport::runCommand({testsupport::kPython, script(), "errors", sample.workbook().string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const std::map<std::string, std::string> expected = {
        {rows.at("no_channel"), "Не задан 'Канал Модуля'."},
        {rows.at("refining_type"), "Неизвестный 'Уточняющий тип сигнала'  <двойной>."},
        {rows.at("on_without_address"), "Команда 'Включить':  Не задан  'Адрес Модуля'."},
        {rows.at("lamp_without_device"),
         " ''Лампочки''  : На Контроллере <КП1>, на Магистрале <C>  не найдено устройство с Адресом <11>."},
        {rows.at("off_alone"), "В группе 'Управление' в первую очередь должна быть заполнен команда \"Включить\"."},
    };
    EXPECT_EQ(tabbedLines(read.output), expected) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Modes, SignalMistakesRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "check" : "build"; });

} // namespace
