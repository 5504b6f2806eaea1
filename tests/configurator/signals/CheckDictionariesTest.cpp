// A check makes nothing of the dictionaries document, which only a build writes, and still finds every row error a
// build finds on the same rows.
#include "../model/ConfigurationFixture.h"
#include "SignalFixture.h"

#include <algorithm>
#include <map>

using namespace pellimor;

namespace {

class CheckDictionaries : public signaltest::SignalTest, public ::testing::WithParamInterface<bool> {
protected:
    bool checkOnly() const override { return GetParam(); }
};

// Discretes, one on a channel taken and one without a channel, an analog input with a unit but without its primary
// range, and a manual discrete, whose objects wait until the signals are all registered.
TEST_P(CheckDictionaries, ACheckMakesNoneOfTheDictionariesAndFindsTheSameRowErrors)
{
    const std::vector<_mapColumnPCell*> signals = {
        &discreteInput(60, 1, "Q1", 1),
        &discreteInput(61, 2, "Q2", 1),
        &signalRow(62, {{"#signal_type", "BI"},
                        {"#signal_name", "Q3"},
                        {"#signal_globalnum", 3},
                        {"#magistral", "C"},
                        {"#module_type", "VEK16-24"},
                        {"#module_num", 3}}),
        &signalRow(63, {{"#signal_type", "AI"},
                        {"#signal_name", "U"},
                        {"#signal_globalnum", 4},
                        {"#magistral", "C"},
                        {"#module_type", "RV7-AIN6-I20"},
                        {"#module_num", 5},
                        {"#module_channel", 1},
                        {"#signal_unit", "кВ"}}),
        &signalRow(64, {{"#signal_type", "BI"}, {"#signal_name", "Ручной"}, {"#signal_globalnum", 5}}),
    };
    for (_mapColumnPCell* row : signals)
        model->addSignal(*row);
    model->buildSystemSignals();

    std::map<int, std::vector<std::string>> errors;
    for (const _mapColumnPCell* row : signals)
        errors[row->m_nRow] = signalErrors(row->m_nRow);
    EXPECT_EQ(errors, (std::map<int, std::vector<std::string>>{
                          {60, {}},
                          {61, {" Канал модуля <1> уже используется в сигнале № <1> ."}},
                          {62, {"Не задан 'Канал Модуля'."}},
                          {63, {"Атрибуты AI:  Не задано 'Максимальное Первичное' значение."}},
                          {64, {}},
                      }));

    const std::vector<std::string> document = modeltest::outline(modeltest::dictionariesDocument(*model));
    if (GetParam()) {
        EXPECT_EQ(document, std::vector<std::string>{"GDB_Dictionaries"});
        return;
    }
    const auto holds = [&](const std::string& line) {
        return std::find(document.begin(), document.end(), line) != document.end();
    };
    for (const char* line :
         {"    CfgParam No=100001 dictId=GeneralStateD prefix=Замещение:  prefix_mask=0x20",
          "    CfgParam No=100151 dictId=GeneralStateA prefix=Замещение:  prefix_mask=0x20",
          "    CfgParam No=100201 dictId=GeneralStateD prefix=Замещение:  prefix_mask=0x20",
          "    AParam No=151 units=кВ", "    Dict id=GeneralStateD type=3 name=Общее состояние (Дискрет)"})
        EXPECT_TRUE(holds(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(Modes, CheckDictionaries, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "check" : "build"; });

} // namespace
