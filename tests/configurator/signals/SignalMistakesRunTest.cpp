// Pellimor's console face on a copy of the sample workbook with deliberate mistakes in discrete inputs and commands:
// the check reports them, exits 1 and writes each back into the errors column of its own row, and no other row.
#include "../app/SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

using sampletest::SampleInstallation;
using sampletest::tabbedLines;

namespace {

std::string script()
{
    return (testsupport::sourceDir() / "tests/fixtures/signals_mistakes.py").string();
}

TEST(SignalMistakesRun, EachMistakeIsWrittenBackOnItsOwnRow)
{
    SampleInstallation sample;
    const auto written = testsupport::runCommand({testsupport::kPython, script(), "write", sample.workbook().string()});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const auto rows = tabbedLines(written.output);
    ASSERT_EQ(rows.size(), 5u) << written.output;

    const auto run = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string(), "-errors_only"});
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

} // namespace
