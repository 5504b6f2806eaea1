// Pellimor's console face on a small workbook whose discrete signals carry purposes ('Назначение сигнала'): a purpose
// the controller refuses is one error on its row, however many later steps read the row (the signal-processing
// rows, the IEC 61850 grouping, the local KVR node's signals, the model document), and the documents the build
// writes carry the codes of the purposes it takes. out.xml, model.xml and dicts.xml are read as parsed XML, the
// errors column by openpyxl.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using sampletest::fieldOf;
using sampletest::SampleInstallation;
using sampletest::SmallRun;

namespace {

const std::string kSoundAckRefused =
    "Команда 'Квитировать звук' может описываться только на контроллере типа \"КЛН_ВС\".";
const std::string kNoSuchPurpose = "Неизвестный тип \"Назначения сигнала\" (BI)  =  <Нечто>.";
const std::string kGroupOnModule = "Для \"Группового Обобщенного Сигнала\" нельзя заполнять чтение с Модуля.";

class RefusedPurposesRun : public ::testing::TestWithParam<bool> {};

// Signals rows 9 to 14: the sound acknowledgement and an unknown text on inputs, on generalised discretes and (the
// unknown text) on a manual discrete and on an input that groups others, which has a fault of its own besides. A
// check, which writes no documents, reports each as a build does.
TEST_P(RefusedPurposesRun, ARefusedPurposeIsOneErrorOnItsRow)
{
    SampleInstallation sample;
    const std::filesystem::path model = sampletest::nameModelFolder(sample);
    const bool check = GetParam();
    const SmallRun run = sampletest::runReportingErrors(sample, "refused_purposes", "Signals",
                                                        {{9, kSoundAckRefused},
                                                         {10, kNoSuchPurpose},
                                                         {11, kNoSuchPurpose},
                                                         {12, kSoundAckRefused},
                                                         {13, kNoSuchPurpose},
                                                         {14, kNoSuchPurpose + " | " + kGroupOnModule}},
                                                        check);
    if (check)
        return;

    // The signal-processing rows, by signal number: the code of a purpose taken, no code for one refused.
    std::map<std::string, std::string> commands;
    for (const std::string& row : run.rows("КП1", "NORIK/Discrets"))
        commands[fieldOf(row, "NN")] = fieldOf(row, "Command");
    EXPECT_EQ(commands, (std::map<std::string, std::string>{
                            {"1", "1"}, {"2", "7"}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}, {"7", ""}, {"8", ""}}))
        << run.result.output;

    // The workstation's signals: the code of a purpose taken; a refused one on an input reads as 0, the generalised
    // discretes and the group are of their own expression types and the manual discrete has none.
    const outxml::XmlDoc modelXml = outxml::readXml(model / "model.xml");
    ASSERT_NE(modelXml, nullptr);
    std::map<std::string, std::string> types;
    for (const std::string& number : outxml::selected(modelXml, "//Signal", {"GlobalNo"}))
        types[number] = "";
    for (const std::string& signal : outxml::selected(modelXml, "//Signal[@ExprType]", {"GlobalNo", "ExprType"}))
        types[signal.substr(0, signal.find(' '))] = signal.substr(signal.find(' ') + 1);
    EXPECT_EQ(types,
              (std::map<std::string, std::string>{
                  {"1", "1"}, {"2", "7"}, {"3", "0"}, {"4", "0"}, {"5", "3"}, {"6", "3"}, {"7", ""}, {"8", "30"}}));

    // The local/remote switch gives its work-mode signal (its block 100091 + 5 − 41), which is a dictionary object.
    const outxml::XmlDoc dicts = outxml::readXml(model / "dicts.xml");
    EXPECT_EQ(outxml::selected(dicts, "//Config/CfgParam[@dictId='WorkMode']", {"No"}),
              std::vector<std::string>{"100055"});
}

INSTANTIATE_TEST_SUITE_P(Modes, RefusedPurposesRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "check" : "build"; });

} // namespace
