// Discretes that block or capture the telecontrol of retranslation directions, in a workbook built through
// Pellimor's console face (tests/fixtures/run_workbooks.py, "tu_block"): the block discrete each direction keeps, as
// the slave of the direction reports it, and the rows refused on the Signals sheet, among them signals marked for
// mail reports in a substation without mail settings.
#include "../app/WorkbookRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tublockrun {

constexpr char kTuBlock[] = "tu_block";
using TuBlockRun = runtest::WorkbookSuite<kTuBlock>;

bool contains(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The block discrete of signal n: slot 20 of its number block, whose base (slot 41) is 100000 + 50 · (n − 1) + 41.
int blockOf(int signal)
{
    return 100000 + 50 * (signal - 1) + 20;
}

// The first block of ЦУС (signal 1 on КП3) is kept: the inverted input under the purpose's text, the discrete
// "Блок по ЦУС" on КП3, which carries the direction, and the block discrete of ЦУС's slave. The block of ДП (signal
// 4) sits on a second controller and is refused there, yet ДП keeps it: КП4's slave reports it.
TEST_F(TuBlockRun, EachDirectionKeepsItsFirstBlockDiscrete)
{
    const std::string first = std::to_string(blockOf(1));
    EXPECT_TRUE(
        contains(run().rows("КП3", "DiscretProc/InDiscrConfig"),
                 "Arch=False Channel=1 Dev=1 Inverse=true Magistral=C ModuleNum=1 NN=" + first + " Name=Блок по ЦУС"));
    for (const auto& [node, signal, direction] : {std::tuple{"КП3", 1, "ЦУС"}, std::tuple{"КП4", 4, "ДП"}}) {
        SCOPED_TRACE(node);
        const std::string number = std::to_string(blockOf(signal));
        EXPECT_TRUE(contains(run().rows(node, "Dictionary/Discret"),
                             "NN=" + number + " Name=Блок по " + std::string(direction)));
        EXPECT_EQ(run().rows(node, "IEC101_104_Salve/ConfigASDU"),
                  std::vector<std::string>{"BlockDin=" + number + " TableIndex=2"});
    }
}

constexpr char kNoMailSettings[] = "\"Уведомления по EMail\" не настроены.";

// A capture of a direction that already has its block, a block of a direction that does not exist (named upper-cased)
// and a block on a second controller are refused on their rows; the first block is not. Signals marked for mail
// reports, a discrete and a measurement alike, are refused when the workbook has no mail settings.
TEST_F(TuBlockRun, RefusedBlocksAreReportedOnTheirRows)
{
    const std::map<int, std::string> errors = run().rowErrors("Signals", 7);
    EXPECT_EQ(errors, (std::map<int, std::string>{
                          {8, "Для направления 'цус' дискрет блокировки уже описан."},
                          {9, "\"Назначение сигнала\":   'Блок по ...', 'Захват ТУ ...' = Неизвестный идентификатор "
                              "Ретрансляции  <РДУ>."},
                          {10, "Команды блокировки/захвата направлений ТУ должны находится на одном Контроллере."},
                          {13, kNoMailSettings},
                          {14, kNoMailSettings}}));
    // The refused block of an unknown direction makes no block discrete.
    for (const std::string& input : run().rows("КП3", "DiscretProc/InDiscrConfig"))
        EXPECT_EQ(input.find("NN=" + std::to_string(blockOf(3))), std::string::npos) << input;
}

} // namespace tublockrun
