// Retranslation over AIST slave lines in small workbooks (tests/fixtures/small_workbooks.py) built and checked by
// Pellimor's console face: a row whose AIST error the run shows is written into no AIST table, while the rows beside
// it and the other lines of its direction keep it; and a second line of one direction on one controller, which gets
// no retranslation tables, is named in the log. The tables of out.xml are read as parsed XML, the errors written back
// into the workbook with openpyxl.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using sampletest::SampleInstallation;
using sampletest::SmallRun;

namespace {

struct TableCase {
    const char* controller;
    const char* table;
    std::vector<std::string> rows;
};

void expectTables(const SmallRun& run, const std::vector<TableCase>& cases)
{
    for (const TableCase& c : cases)
        EXPECT_EQ(run.rows(c.controller, c.table), c.rows) << c.controller << " " << c.table;
}

const std::map<int, std::string> kAistErrors = {
    {7, "Ретр.:  ДП.  (АИСТ).  Сигнал [ТС] с номером  <5>  уже существует (для СA по-умолч. = 3)"},
    {10, "Ретр.:  ДП.  Для ретрансляции 'ТелеИзмерения' по (АИСТ) не заданы коэф. масштабирования y0 и/или y1."},
    {11, "Протокол \"АИСТ\", Атрибуты AI:   Коэф. масштабирования \"y1\" должен быть больше, чем \"y0\"."},
};

// КП1's line has the default address 3: the discrete numbered 5 without an address clashes with the one numbered 5
// under address 3, its error is shown on its row and only the one that gives the address is sent; КП2's line, of
// default address 4, sends both. The analogs without "#scale_y1" and with y0 = y1 go to no AIST line, yet the first
// still goes to ЦУС over IEC, which carries analogs unscaled. A check shows the same three errors.
TEST(AistRetranslationRun, NoAistTableCarriesARowWhoseAistErrorIsShown)
{
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "check" : "build");
        SampleInstallation sample;
        const SmallRun run =
            sampletest::runReportingErrors(sample, "aist_retranslation", "Signals", kAistErrors, check);
        if (check) {
            EXPECT_TRUE(run.controllers.empty());
            continue;
        }
        expectTables(run, {
                              {"КП1",
                               "AIST_Slave:0/CFG_TS:1",
                               {"Address=3 SignalNumber=5", "Address=3 SignalNumber=6", "Address=3 SignalNumber=7"}},
                              {"КП1", "AIST_Slave:0/CFG_TI:1", {"Address=3 SignalNumber=3"}},
                              {"КП2",
                               "AIST_Slave:0/CFG_TS:1",
                               {"Address=4 SignalNumber=5", "Address=3 SignalNumber=5", "Address=4 SignalNumber=6",
                                "Address=4 SignalNumber=7"}},
                              {"КП2", "AIST_Slave:0/CFG_TI:1", {"Address=4 SignalNumber=3"}},
                              {"КП1",
                               "IEC101_104_Salve:0/Analog:1",
                               {"IecAddr=2001 RequestType=(13) FLOAT SporadicType=(36) FLOAT + время 7 байт"}},
                              {"КП1",
                               "IEC101_104_Salve:0/Discret:1",
                               {"IecAddr=1001 RequestType=(01) Одноэлементная TC SporadicType=(30) Одноэлементная "
                                "TC + время 7 байт"}},
                          });
    }
}

// КП1's AIST line on D and its IEC 60870-5-104 slave on V2 come second in their directions: they are built, without
// retranslation tables, and the log names each once, in a build and in a check. КП2's one AIST line of ДП is no
// second line.
TEST(AistRetranslationRun, ASecondLineOfADirectionIsNamedInTheLog)
{
    const std::vector<std::string> named = {
        "Ретр.:  ДП.  Магистраль по порту <D> узла <КП1> не ретранслирует направление: оно уже ретранслируется "
        "Магистралью по порту <B>.",
        "Ретр.:  ЦУС.  Магистраль по порту <V2> узла <КП1> не ретранслирует направление: оно уже ретранслируется "
        "Магистралью по порту <V1>."};
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "check" : "build");
        SampleInstallation sample;
        const SmallRun run = sampletest::runSmallWorkbook(sample, "second_retranslation_lines", check);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
        for (const char* sheet : {"Interface", "Signals"})
            EXPECT_TRUE(sampletest::writtenErrors(sample, sheet).empty()) << sheet;
        std::vector<std::string> lines = run.lines("не ретранслирует направление");
        ASSERT_EQ(lines.size(), named.size()) << run.result.output;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].ends_with("  " + named[i])) << lines[i];
        if (check)
            continue;
        expectTables(run, {
                              {"КП1", "AIST_Slave/CFG_TS", {"Address=1 SignalNumber=1"}},
                              {"КП1", "AIST_Slave[0]/CFG_TS", {"Address=1 SignalNumber=1"}},
                              {"КП1", "AIST_Slave[1]/SetupInterface", {"LinkIndex=1"}},
                              {"КП2", "AIST_Slave/CFG_TS", {"Address=1 SignalNumber=1"}},
                              {"КП1",
                               "IEC101_104_Salve/Discret",
                               {"IecAddr=1001 RequestType=(01) Одноэлементная TC SporadicType=(30) Одноэлементная "
                                "TC + время 7 байт"}},
                              {"КП1", "IEC101_104_Salve[0]/Discret", run.rows("КП1", "IEC101_104_Salve/Discret")},
                          });
        EXPECT_EQ(run.rows("КП1", "IEC101_104_Salve[1]/DeviceCONFIG").size(), 1u);
    }
}

} // namespace
