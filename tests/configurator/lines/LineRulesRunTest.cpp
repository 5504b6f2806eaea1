// Pellimor's console face building small workbooks whose lines reach the rules of the line and device rows: redundant
// RS-485 pairs, the repeater module's board signals, the default speed of the maker's bus, and the reserve channels
// of IEC 60870-5-104 devices. What the build wrote into out.xml and into the workbook's errors column is read back.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using sampletest::fieldOf;
using sampletest::rowsWith;
using sampletest::SampleInstallation;
using sampletest::SmallRun;

namespace {

// The link-status block of a device with module number M on a node of network address n (КП1's 1 unless given)
// starts at 1050 · n + 10 · M − 1010; its link-status signal is the block start + 1, its segment signals + 2 and + 3.
int blockStart(int moduleNumber, int netAddress = 1)
{
    return 1050 * netAddress + 10 * moduleNumber - 1010;
}

// Meters on redundant pairs get one link signal per segment: segments 1 and 2 on the pair's first channels (no
// channel given, or channel 2), 3 and 4 from channel 3 on; a meter on port B cannot be redundant.
TEST(LineRulesRun, RedundantMetersGetTheSegmentSignalsOfTheirChannelsOnPortsCAndD)
{
    SampleInstallation sample;
    const SmallRun run = sampletest::runReportingErrors(
        sample, "reserve_segments", "Interface",
        {{11, " 'Резервирование' может быть установлено только на Портах Контроллера 'C' или 'D'."}});

    const struct {
        int moduleNumber; // the meters in row order: C 5, C 6, D 5, B 5
        const char* name;
        int firstSegment; // 0: no segment signals
    } meters[] = {
        {1, "КП1\\C\\Связь с  MB-METER [5]", 1},
        {2, "КП1\\C\\Связь с  MB-METER [6]", 1},
        {3, "КП1\\D\\Связь с  MB-METER [5]", 3},
        {4, "КП1\\B\\Связь с  MB-METER [5]", 0},
    };
    std::vector<std::string> signals;
    std::vector<std::string> segmentRows;
    for (const auto& meter : meters) {
        if (meter.firstSegment == 0)
            continue;
        const int start = blockStart(meter.moduleNumber);
        for (int i = 0; i < 2; ++i) {
            signals.push_back("NN=" + std::to_string(start + 2 + i) + " Name=" + meter.name + "  (сегмент " +
                              std::to_string(meter.firstSegment + i) + ")");
        }
        segmentRows.push_back(std::to_string(start + 2));
    }
    EXPECT_EQ(rowsWith(run.rows("КП1", "Dictionary/Discret"), "(сегмент"), signals);
    std::vector<std::string> written;
    for (const std::string& row : run.rows("КП1", "LLC/SegmentReserve"))
        written.push_back(fieldOf(row, "DiscretState"));
    EXPECT_EQ(written, segmentRows);
}

// The segment signals of a redundant device are objects of the "Equipments" dictionary on every controller, its
// link-status signal only on a controller of the local project: КП91, beyond the project's addresses, exports both
// segments of its meter (module 1) and not the meter's link.
TEST(LineRulesRun, SegmentSignalsAreEquipmentObjectsOnEveryController)
{
    SampleInstallation sample;
    const std::filesystem::path model = sampletest::nameModelFolder(sample);
    const SmallRun run = sampletest::runReportingErrors(sample, "remote_segments", "Unit",
                                                        {{5, " 'Сетевой Адрес' Узла <91> не может быть больше 90."}});
    const outxml::XmlDoc dicts = outxml::readXml(model / "dicts.xml");
    ASSERT_NE(dicts, nullptr) << run.result.output;
    const std::vector<std::string> objects = outxml::selected(dicts, "//Config/CfgParam", {"No", "dictId"});
    const struct {
        const char* signal;
        int number;
        const char* dictionary; // empty: no object
    } cases[] = {
        {"КП1's link", blockStart(1) + 1, "Equipments"},
        {"КП1's first segment", blockStart(1) + 2, "Equipments"},
        {"КП1's second segment", blockStart(1) + 3, "Equipments"},
        {"КП91's link", blockStart(1, 91) + 1, ""},
        {"КП91's first segment", blockStart(1, 91) + 2, "Equipments"},
        {"КП91's second segment", blockStart(1, 91) + 3, "Equipments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const std::string prefix = std::to_string(c.number) + " ";
        std::vector<std::string> dictionaries;
        for (const std::string& object : objects) {
            if (object.starts_with(prefix))
                dictionaries.push_back(object.substr(prefix.size()));
        }
        EXPECT_EQ(dictionaries, *c.dictionary ? std::vector<std::string>{c.dictionary} : std::vector<std::string>{});
    }
}

// The repeater module's five board signals are discrete inputs on its channels 1 to 5, numbered from the node's first
// link-signal slot (1050 · 1 − 10) plus 1, and three on. Its link-status signal keeps its own number and name beside
// them: the repeater is the second module of КП1, so its link is block start + 1. The controller's discrete
// dictionary and the main node's catalogue (which receives what the controller publishes) hold each of the six once.
TEST(LineRulesRun, TheRepeaterModulesBoardSignalsTakeTheirNumbersAndChannels)
{
    SampleInstallation sample;
    const SmallRun run = sampletest::runSmallWorkbook(sample, "repeater");
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
    const char* names[] = {"КЗ интерфейса №1", "КЗ интерфейса №2", "КЗ интерфейса №3",
                           "Наличие напряжения 24vdc. ввод №1", "Наличие напряжения 24vdc. ввод №2"};
    const int firstBoard = 1050 - 10 + 1 + 3;
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back("NN=" + std::to_string(firstBoard + i) + " channel " + std::to_string(i + 1) +
                           " module 12 " + "КП1\\LNR485-T3 [12]\\" + names[i]);
    }
    std::vector<std::string> written;
    for (const std::string& row : rowsWith(run.rows("КП1", "DiscretProc/InDiscrConfig"), "LNR485-T3 [12]")) {
        written.push_back("NN=" + fieldOf(row, "NN") + " channel " + fieldOf(row, "Channel") + " module " +
                          fieldOf(row, "ModuleNum") + " " + fieldOf(row, "Name"));
    }
    EXPECT_EQ(written, expected) << run.result.output;

    const int link = blockStart(2) + 1;
    std::vector<std::string> signals = {"NN=" + std::to_string(link) + " Name=КП1\\C\\Связь с  LNR485-T3 [12]"};
    for (int i = 0; i < 5; ++i)
        signals.push_back("NN=" + std::to_string(firstBoard + i) + " Name=КП1\\LNR485-T3 [12]\\" + names[i]);
    for (const char* node : {"КП1", "KVR"}) {
        SCOPED_TRACE(node);
        std::vector<std::string> items;
        for (const std::string& item : run.rows(node, "Dictionary/Discret")) {
            const std::string number = item.substr(3, item.find(' ') - 3);
            if (number == std::to_string(link) ||
                (std::stoi(number) >= firstBoard && std::stoi(number) < firstBoard + 5))
                items.push_back(item);
        }
        std::sort(items.begin(), items.end());
        std::vector<std::string> sorted = signals;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(items, sorted);
    }
    // The main node receives the link apart from the board's run of five.
    const std::vector<std::string> ranges = run.rows("KVR", "Base-Master/Bound");
    for (const std::string& range :
         {"Sglobal=" + std::to_string(link) + " count=1", "Sglobal=" + std::to_string(firstBoard) + " count=5"})
        EXPECT_EQ(rowsWith(ranges, range).size(), 1u) << range;
}

// A line of the maker's bus on a physical port over the media ML and MH runs at 1200 Bd unless its row gives a
// speed; other media keep the description's default.
TEST(LineRulesRun, TheBusOnMlOrMhRunsAt1200BdUnlessTheRowGivesASpeed)
{
    SampleInstallation sample;
    const SmallRun run = sampletest::runSmallWorkbook(sample, "line_speeds");
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
    std::map<std::string, std::string> speeds;
    for (const std::string& row : run.rows("КП1", "LLC/Interfaces"))
        speeds[fieldOf(row, "Port") + " " + fieldOf(row, "Media")] = fieldOf(row, "Speed");
    speeds.erase("V16 UDP_IP"); // the node's own link line
    EXPECT_EQ(speeds, (std::map<std::string, std::string>{
                          {"A MH", "1200"}, {"B ML", "1200"}, {"C MH", "9600"}, {"D RS485", "307200"}}));
}

// A controller gives at most 16 reserve channels: the seventeenth relay with a reserve IP channel is reported on its
// row and gets none; each of the sixteen others has its reserve instance with the link signals of both channels.
TEST(LineRulesRun, SixteenReserveChannelsPerController)
{
    SampleInstallation sample;
    const SmallRun run = sampletest::runReportingErrors(
        sample, "reserve_channels", "Interface",
        {{22, "На одном Контроллере нельзя формировать более  <16>  'Резервных каналов связи'."}});
    // Relay k (from 0) is module 2k + 1, its reserve channel module 2k + 2.
    for (int k = 0; k <= 16; ++k) {
        std::vector<std::string> expected;
        if (k < 16) {
            expected.push_back("line1=" + std::to_string(blockStart(2 * k + 1) + 1) +
                               " line2=" + std::to_string(blockStart(2 * k + 2) + 1));
        }
        EXPECT_EQ(run.rows("КП1", "RangeReserve[" + std::to_string(k) + "]/DStatus"), expected) << k;
    }
}

} // namespace
