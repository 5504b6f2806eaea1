// An operator station and the nodes around it, built through Pellimor's console face (tests/fixtures/run_workbooks.py,
// "station", with the posters of an operator-workstation project): the alarm reports the station mails, the equipment
// it lists, its posters, the node КП1 operated from a KVR node of its own, the archive lists of КП1's signals, the
// command signals published to the main node and the watching of the nodes by the archive node.
#include "WorkbookRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace stationrun {

// The posters of the workstation project, as files "index_name.svg": a name given twice and an index out of range.
const std::vector<std::string> kPosters = {"1_Заземлено.svg", "7_Заземлено.svg", "50_Работают люди.svg",
                                           "51_Лишний.svg"};

class StationRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_run = new runtest::WorkbookRun("station", kPosters); }
    static void TearDownTestSuite()
    {
        delete s_run;
        s_run = nullptr;
    }
    static const runtest::WorkbookRun& run() { return *s_run; }

private:
    static inline runtest::WorkbookRun* s_run = nullptr;
};

bool contains(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The items of a table that hold the text.
std::vector<std::string> rowsWith(const std::vector<std::string>& rows, const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& row : rows) {
        if (row.find(text) != std::string::npos)
            found.push_back(row);
    }
    return found;
}

// The workbook's signals by the number that the Signals sheet gives them: the block of 50 numbers of signal n
// starts at 100000 + 50 · (n − 1) + 1 for a discrete (its analog block at 50 · (n − 1) + 1); position p of the block
// is start + p − 1.
int discreteAt(int signal, int position)
{
    return 100000 + 50 * (signal - 1) + position;
}
int analogAt(int signal, int position)
{
    return 50 * (signal - 1) + position;
}

std::string item(int number, const std::string& name)
{
    return "NN=" + std::to_string(number) + " Name=" + name;
}

constexpr char kFeeder[] = "Ввод 10 кВ\\";

// Signals marked for mail reports: the alarm discretes (one read from an input, one kept by hand) become triggers of
// the station's notification component, each under its name, and the station receives their alarm signal
// (position 4 of their block) from КП1; a measurement and a discrete without alarm class are refused on their rows.
TEST_F(StationRun, AlarmSignalsMarkedForReportsBecomeMailTriggers)
{
    EXPECT_EQ(run().rows("АРМ", "MailNotify/EventsTriggers"),
              (std::vector<std::string>{std::string("TriggerName=") + kFeeder + "Авария Q1",
                                        std::string("TriggerName=") + kFeeder + "Авария ручная"}));
    const std::vector<std::string> station = run().rows("АРМ", "Dictionary/Discret");
    for (int signal : {1, 4}) {
        const std::string name = signal == 1 ? "Авария Q1" : "Авария ручная";
        EXPECT_TRUE(contains(station, item(discreteAt(signal, 4), kFeeder + name + "\\Авария"))) << signal;
    }
    const std::map<int, std::string> errors = run().rowErrors("Signals", 7);
    EXPECT_EQ(errors.count(7), 0u);
    EXPECT_EQ(errors.count(10), 0u);
    ASSERT_TRUE(errors.count(8) && errors.count(9)) << run().output();
    EXPECT_EQ(errors.at(8), "Для \"Аналогов (AI)\" нельзя получать отчеты.");
    EXPECT_EQ(errors.at(9), "Для получения отчетов сигнал должен быть Аварийным (АПТС).");
}

// The station lists every equipment status signal (the device links of the bus modules, the mail server's link) in
// the model document with the address of its node, and, as it carries the equipment-fault command (signal 5), folds
// them by status number into the fault expression of that command and receives those of other nodes with their
// status signals.
TEST_F(StationRun, TheStationListsTheEquipmentAndBuildsTheFaultExpression)
{
    const runtest::XmlFile model(run().model() / "model.xml");
    EXPECT_EQ(model.attributes("/SSNorik/Equpments/Equip"),
              (std::vector<std::string>{"num=51 Node=1 name=КП1\\C\\Связь с  VEK16-24 [1]",
                                        "num=61 Node=1 name=КП1\\C\\Связь с  RV7-AIN6-I20 [2]",
                                        "num=83001 Node=80 name=АРМ\\C\\Связь с  SAB16-T05 [4]",
                                        "num=99905 Node=80 name=Связь с 'Почтовым сервером' [10.0.0.5]"}));
    EXPECT_EQ(run().rows("АРМ", "NORIK/Expressions"),
              std::vector<std::string>{"ExprString=54=51;64=61;83004=83001;99906=99905 NN=5 Type=4"});

    // КП1's equipment and its status signals reach the station; the station's own equipment stays at home.
    const std::vector<std::string> station = run().rows("АРМ", "Dictionary/Discret");
    for (const char* received : {"NN=54 Name=54\\Статус", "NN=64 Name=64\\Статус"})
        EXPECT_TRUE(contains(station, received)) << received;
    EXPECT_TRUE(rowsWith(station, "Name=83004\\Статус").empty());
    EXPECT_TRUE(rowsWith(station, "Name=99906\\Статус").empty());
}

// Each poster of the workstation project with a valid index and a new name gets the station's discrete 99849 +
// index, archived, described by the dictionary "Posters" and received by the main node and КП1's KVR node; a
// repeated name and an index out of range are logged and skipped.
TEST_F(StationRun, PostersBecomeStationDiscretes)
{
    const std::vector<std::string> expected = {item(99850, "Плакат  \"Заземлено\""),
                                               item(99899, "Плакат  \"Работают люди\"")};
    for (const char* node : {"АРМ", "KVR", "KVR_КП1"}) {
        SCOPED_TRACE(node);
        EXPECT_EQ(rowsWith(run().rows(node, "Dictionary/Discret"), "Name=Плакат"), expected);
    }
    const std::vector<std::string> archived = run().rows("АРМ", "TessalyTCP_IP/ListDiscret#1");
    EXPECT_TRUE(contains(archived, "glb=99850") && contains(archived, "glb=99899"));
    const std::vector<std::string> objects =
        runtest::XmlFile(run().model() / "dicts.xml").attributes("/GDB_Dictionaries/Config/CfgParam");
    for (const char* object : {"No=99850 dictId=Posters", "No=99899 dictId=Posters"})
        EXPECT_TRUE(contains(objects, object)) << object;
    EXPECT_TRUE(sampletest::hasLine(run().output(), "ОШИБКА!!!   Плакат с именем  \"Заземлено\"  уже используется."));
    EXPECT_TRUE(
        sampletest::hasLine(run().output(), "ОШИБКА!!!   Некорретный индекс Плаката  <\"Лишний\">  =   \"51\"."));
}

// КП1 has a local/remote switch (signal 6), so a KVR node of its own operates it: the node receives every signal of
// КП1 at position 1 of its block (a measurement also as a discrete twin 100000 on), the blocking-reason, alarm and
// work-mode companions (positions 2, 4 and 5), the local command (position 15) and its status signals, and the
// station's user-action and sound signals; the switch alone, of command type 7, has its work mode archived.
TEST_F(StationRun, TheLocalKvrNodeOperatesItsController)
{
    const std::vector<std::string> discretes = run().rows("KVR_КП1", "Dictionary/Discret");
    const std::string name = std::string(kFeeder) + "Авария Q1";
    for (const auto& [position, suffix] :
         std::vector<std::pair<int, std::string>>{{1, ""},
                                                  {2, "\\Тип причины блокировки"},
                                                  {4, "\\Авария"},
                                                  {5, "\\Режим работы"},
                                                  {15, "\\Команда (местн.)"},
                                                  {10, "\\Результат команды"},
                                                  {26, "\\Дискрет завершения для МЭК-Слейв (алг)"},
                                                  {27, "\\Опов. ТУ"}})
        EXPECT_TRUE(contains(discretes, item(discreteAt(1, position), name + suffix))) << position;
    EXPECT_TRUE(
        contains(run().rows("KVR_КП1", "Dictionary/Analog"), item(analogAt(2, 1), kFeeder + std::string("Ток"))));
    EXPECT_TRUE(contains(discretes, item(discreteAt(2, 1), kFeeder + std::string("Ток"))));
    for (const char* nodeWide : {"NN=99900 Name=Действие пользователя", "NN=99991 Name=Квитирование/запрет звука"})
        EXPECT_TRUE(contains(discretes, nodeWide)) << nodeWide;

    const std::vector<std::string> workModes = run().rows("КП1", "TessalyTCP_IP/ListDiscret#3");
    EXPECT_TRUE(contains(workModes, "glb=" + std::to_string(discreteAt(6, 5))));
    EXPECT_FALSE(contains(workModes, "glb=" + std::to_string(discreteAt(1, 5))));
    const std::vector<std::string> objects =
        runtest::XmlFile(run().model() / "dicts.xml").attributes("/GDB_Dictionaries/Config/CfgParam");
    EXPECT_FALSE(rowsWith(objects, "No=" + std::to_string(discreteAt(6, 5)) + " dictId=WorkMode").empty());
    EXPECT_FALSE(rowsWith(objects, "No=" + std::to_string(discreteAt(1, 15)) + " dictId=Command").empty());
}

// КП1 keeps its discrete event lists a second time for its KVR node (the analog event list left out, 31 days of
// storage), reached through an archive client on the node itself.
TEST_F(StationRun, TheLocalKvrNodeGetsAnArchiveOfItsOwn)
{
    const std::vector<std::string> own = run().rows("КП1", "TessalyTCP_IP[0]/cfgEvent");
    std::vector<std::string> expected;
    for (const std::string& list : own) {
        if (list.find("TypeArc=3") != std::string::npos)
            expected.push_back(list + " countDaysStoring=31");
    }
    ASSERT_LT(expected.size(), own.size()) << "КП1 has an analog event list";
    EXPECT_EQ(run().rows("КП1", "TessalyTCP_IP[1]/cfgEvent"), expected);
    EXPECT_EQ(run().rows("КП1", "TessalyTCP_IP[1]/ListDiscret"), run().rows("КП1", "TessalyTCP_IP[0]/ListDiscret"));
    EXPECT_EQ(run().rows("КП1", "TessalyTCP_IP[1]/cfgServer"), std::vector<std::string>{"Port_Rx=2445"});
    EXPECT_EQ(run().rows("КП1", "ArchiveClientTCP_IP/CFG_ARC_STORAGE2"),
              std::vector<std::string>{"Address=127.0.0.1 Port=2445"});
    EXPECT_TRUE(contains(run().rows("КП1", "BUS-driver/Parms"), "Parm=1 fValue=0,1"));
}

// КП1's measurements: one without archive columns is kept every 30 minutes (list 10) with a one-second companion
// (list 9, opened first); one of period 0 is kept on change (analog list 1); a period in seconds is refused, and so
// is an archive period on a discrete, which then stays out of the archive.
TEST_F(StationRun, SignalsAreArchivedByTheirArchiveColumns)
{
    const std::string current = std::to_string(analogAt(2, 1));
    EXPECT_EQ(
        run().rows("КП1", "TessalyTCP_IP/cfgPeriod"),
        (std::vector<std::string>{
            "ID=9 ListNumber=9 NN=" + current + " Period=1 PeriodType=Секунды TypeArc=1 countDaysStoring=31",
            "ID=10 ListNumber=10 NN=" + current + " Period=30 PeriodType=Минуты TypeArc=1 countDaysStoring=730"}));
    for (const char* list : {"TessalyTCP_IP/ListAnalog#9", "TessalyTCP_IP/ListAnalog#10"})
        EXPECT_EQ(run().rows("КП1", list), std::vector<std::string>{"glb=" + current}) << list;
    EXPECT_EQ(run().rows("КП1", "TessalyTCP_IP/ListAnalog#1"),
              std::vector<std::string>{"glb=" + std::to_string(analogAt(9, 1))});
    EXPECT_TRUE(contains(run().rows("КП1", "TessalyTCP_IP[0]/cfgEvent"),
                         "CacheRecords=1000 ID=1 ListNumber=1 NN=" + std::to_string(analogAt(9, 1)) + " TypeArc=4"));

    const std::map<int, std::string> errors = run().rowErrors("Signals", 7);
    ASSERT_TRUE(errors.count(13) && errors.count(14)) << run().output();
    EXPECT_EQ(errors.at(13), "Архив:  Сигнал не может Архивироваться с периодом менее \"1 Минуты\".");
    EXPECT_NE(errors.at(14).find("Архив:  Для 'Дискретов' нельзя задавать \"Период Архива\"."), std::string::npos);
    for (const std::string& list : run().rows("КП1", "TessalyTCP_IP/ListDiscret"))
        EXPECT_NE(list, "glb=" + std::to_string(discreteAt(8, 1)));
    EXPECT_TRUE(
        rowsWith(run().rows("КП1", "TessalyTCP_IP/ListAnalog"), "glb=" + std::to_string(analogAt(7, 1))).empty());
}

// Every signal of a local node publishes its command to the main node: the command (position 12) for writing, the
// completion, notification and result discretes (26, 27, 10) as status signals; the result is also the controller's.
// A measurement written "AI" also publishes its set-point command (analog block position 12) as an analog.
TEST_F(StationRun, CommandsArePublishedToTheMainNode)
{
    const std::vector<std::string> main = run().rows("KVR", "Dictionary/Discret");
    const std::string name = std::string(kFeeder) + "Авария Q1";
    for (const auto& [position, suffix] :
         std::vector<std::pair<int, std::string>>{{12, "\\Команда"},
                                                  {26, "\\Дискрет завершения для МЭК-Слейв (алг)"},
                                                  {27, "\\Опов. ТУ"},
                                                  {10, "\\Результат команды"}})
        EXPECT_TRUE(contains(main, item(discreteAt(1, position), name + suffix))) << position;
    EXPECT_TRUE(
        contains(run().rows("КП1", "Dictionary/Discret"), item(discreteAt(1, 10), name + "\\Результат команды")));
    EXPECT_EQ(rowsWith(rowsWith(run().rows("KVR", "Base-Master/ListCatalog"), "APeriod=40 "), " Lsttype=521").size(),
              1u);

    const std::string setPoint = item(analogAt(7, 12), kFeeder + std::string("Напряжение\\Команда"));
    EXPECT_TRUE(contains(run().rows("KVR", "Dictionary/Analog"), setPoint));
    EXPECT_TRUE(contains(run().rows("КП1", "Dictionary/Analog"), setPoint));
    EXPECT_TRUE(rowsWith(run().rows("KVR", "Dictionary/Analog"), "Name=Ввод 10 кВ\\Ток\\Команда").empty());
}

// The archive node watches the nodes that archive nothing of their own and those archiving on it: КП1 (address 1)
// and КП4 (address 4, which has a reserve partner) each get one device row (their link discrete (a − 1) · 1050 + 1
// and link signal a + 95950), their status and operator-command signals ((a − 1) · 1050 + 24 and 25) on both nodes
// and on the main node, and КП4 its reserve-neighbour link (+ 2) instead of a plain link discrete.
TEST_F(StationRun, TheArchiveNodeWatchesTheControllers)
{
    // Each node once: КП4, which archives nothing of its own, is the archive node's client as well.
    const std::vector<std::string> devices = run().rows("АРХ", "NORIK/Devices");
    for (const char* device : {"DeviceIdx=1 ExtraParams=95951 FirstDiscret=1 Type=1",
                               "DeviceIdx=4 ExtraParams=95954 FirstDiscret=3151 Type=1"})
        EXPECT_EQ(std::count(devices.begin(), devices.end(), device), 1) << device;
    const std::vector<std::string> archive = run().rows("АРХ", "Dictionary/Discret");
    for (const char* signal :
         {"NN=95951 Name=Связь с контроллером  КП1  [1]", "NN=1 Name=Связь с контроллером  КП1  [1]",
          "NN=95954 Name=Связь с контроллером  КП4  [4]", "NN=3152 Name=КП4\\Связь с соседним резервным контроллером"})
        EXPECT_EQ(std::count(archive.begin(), archive.end(), signal), 1) << signal;
    for (const auto& [node, address] : std::vector<std::pair<std::string, int>>{{"КП1", 1}, {"КП4", 4}}) {
        const int base = (address - 1) * 1050;
        for (const char* watcher : {"АРХ", "KVR"}) {
            const std::vector<std::string> items = run().rows(watcher, "Dictionary/Discret");
            EXPECT_TRUE(contains(items, item(base + 24, node + "\\Статус"))) << node << " " << watcher;
            EXPECT_TRUE(contains(items, item(base + 25, node + "\\Опер. команда"))) << node << " " << watcher;
        }
    }
}

// The number after "name=" in a table item, or -1.
int fieldNumber(const std::string& row, const std::string& name)
{
    const std::size_t at = row.find(name + "=");
    return at == std::string::npos ? -1 : std::stoi(row.substr(at + name.size() + 1));
}

// The base-client catalogues of the main node and of КП1's KVR node: lists numbered 1, 2, … in the order they were
// opened; the signal ranges of each list, the largest (discrete) list of which sets the exchange buffer to 60 signals
// a slot; and on the main node the link lists (199) of the linked nodes that sent it no list of their own — КП4,
// with the link discrete at the start of its number block, and the KVR node of КП1, a KVR node numbered from 97201 —
// with their "Block" rows and the one empty "SignalList" 199.
TEST_F(StationRun, TheCataloguesAreSummarisedIntoRangesAndLinkLists)
{
    for (const char* node : {"KVR", "KVR_КП1"}) {
        SCOPED_TRACE(node);
        std::vector<int> numbers;
        for (const std::string& list : run().rows(node, "Base-Master/ListCatalog")) {
            if (fieldNumber(list, "ID") != 199)
                numbers.push_back(fieldNumber(list, "ID"));
        }
        ASSERT_FALSE(numbers.empty());
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);

        std::map<int, int> sizes;
        for (const std::string& range : run().rows(node, "Base-Master/Bound"))
            sizes[fieldNumber(range, "ID")] += fieldNumber(range, "count");
        int largest = 0;
        for (const auto& [list, size] : sizes)
            largest = std::max(largest, size);
        EXPECT_EQ(run().rows(node, "Base-Master/Parms"),
                  std::vector<std::string>{"Parm=5 Value=" + std::to_string(60 * largest)});
    }

    EXPECT_EQ(rowsWith(run().rows("KVR", "Base-Master/ListCatalog"), "ID=199 ").size(), 2u);
    const std::vector<std::string> blocks = run().rows("KVR", "Base-Master/Block");
    EXPECT_TRUE(contains(blocks, "dstatus=3151") && contains(blocks, "dstatus=97201"))
        << ::testing::PrintToString(blocks);
    const std::vector<std::string> main = run().rows("KVR", "Dictionary/Discret");
    EXPECT_TRUE(contains(main, "NN=3151 Name=Связь с контроллером  КП4  [4]"));
    EXPECT_EQ(rowsWith(main, "NN=97201 Name=Связь с контроллером  KVR_КП1  [").size(), 1u);
    EXPECT_EQ(runtest::XmlFile(run().outXml()).attributes("//Contr[@Name='KVR']//Table[@Name='SignalList']").size(),
              1u);
}

} // namespace stationrun
