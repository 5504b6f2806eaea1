// Builds of small workbooks (tests/fixtures/line_device_workbooks.py) by Pellimor's console face with the sample
// installation: what the devices on a controller's lines put into the configuration document (out.xml) and the
// dictionaries (dicts.xml) once every line is finished: the devices' diagnostic signals and blocking discretes, the
// archive records and objects of their link signals, the FTP server of a controller whose device delivers
// oscillograms and the archive node's transfer of them, retranslation over the maker's own bus, and the signals and
// commands a controller exchanges with another controller on its bus. Both documents are read as parsed XML.
#include "../app/OutXmlTables.h"
#include "../app/SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using outxml::readXml;
using outxml::rowsOf;
using outxml::selected;
using outxml::XmlDoc;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

bool contains(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// One build of a workbook of the fixture script, with an OPC-model folder so that dicts.xml is written.
struct Built {
    explicit Built(const std::string& kind)
    {
        SampleInstallation sample;
        sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        testsupport::runFixtureScript("line_device_workbooks.py", {kind, sample.workbook().string()});
        const fs::path model = sample.dir.path() / "Модель";
        pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                                {sample.workbook().string(), sample.project().string(), model.string(), ""});
        const auto run = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
        output = run.output;
        exitCode = run.exitCode;
        const fs::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";
        controllers = outxml::readControllers(out);
        outXml = readXml(out);
        dictsXml = readXml(model / "dicts.xml");
    }

    const outxml::Tables& controller(const std::string& name) const
    {
        static const outxml::Tables none;
        const auto it = controllers.find(name);
        return it == controllers.end() ? none : it->second;
    }
    // The row of a controller's table that holds the given "name=value" field, or an empty text.
    std::string rowWith(const std::string& node, const std::string& table, const std::string& field) const
    {
        for (const std::string& row : rowsOf(controller(node), table)) {
            if ((" " + row + " ").find(" " + field + " ") != std::string::npos)
                return row;
        }
        return {};
    }
    // The names the controller's discrete dictionary in out.xml gives the number, each once (a signal's item comes
    // with the signal and with each of its archive records).
    std::vector<std::string> discreteNames(const std::string& node, int number) const
    {
        const std::vector<std::string> names =
            selected(outXml,
                     "//Contr[@Name='" + node + "']/DictionaryList/Dictionary[@Name='Discret']/DictionaryItem[@NN='" +
                         std::to_string(number) + "']",
                     {"Name"});
        const std::set<std::string> distinct(names.begin(), names.end());
        return {distinct.begin(), distinct.end()};
    }
    // The dictionaries' objects, as "number dictionary".
    std::vector<std::string> objects() const { return selected(dictsXml, "//Config/CfgParam", {"No", "dictId"}); }
    bool archived(const std::string& node, int number) const
    {
        return contains(rowsOf(controller(node), "TessalyTCP_IP/ListDiscret#4"), "glb=" + std::to_string(number));
    }

    std::string output;
    int exitCode = -1;
    std::map<std::string, outxml::Tables> controllers;
    XmlDoc outXml{nullptr, xmlFreeDoc};
    XmlDoc dictsXml{nullptr, xmlFreeDoc};
};

void expectCleanBuild(const Built& built)
{
    EXPECT_EQ(built.exitCode, 0) << built.output;
    EXPECT_FALSE(hasLine(built.output, "ОШИБКА")) << built.output;
    EXPECT_FALSE(hasLine(built.output, "Внимание")) << built.output;
    EXPECT_FALSE(built.controllers.empty());
    EXPECT_NE(built.dictsXml, nullptr);
}

// ---- devices of every kind -------------------------------------------------------------------------------------

class LineDevices : public ::testing::Test {
protected:
    static void SetUpTestSuite() { built = new Built("devices"); }
    static void TearDownTestSuite()
    {
        delete built;
        built = nullptr;
    }
    static Built* built;
};

Built* LineDevices::built = nullptr;

TEST_F(LineDevices, TheWorkbookBuildsWithoutProblems)
{
    expectCleanBuild(*built);
}

// Every device a line registers with the signal-processing component gets a state signal and an operator-command
// signal three and four numbers above its link discrete, archived in the equipment group (list 4) and exported as
// objects, and, unless it is the RS-485 repeater, a blocking discrete five above it, which its device table names.
TEST_F(LineDevices, EachDeviceGetsItsDiagnosticSignalsAndItsTableItsBlockingDiscrete)
{
    struct Case {
        const char* device;
        const char* node;
        const char* name;   // the device's link name: node, port, type as written and address
        int link;           // its link discrete
        const char* table;  // its device table, or null when it has none with a blocking field
        const char* select; // a field that picks its row
        const char* blockField;
        bool blocking;
    };
    const Case cases[] = {
        {"bus module", "КП1", "КП1\\C\\AI16 [1]", 51, "BUS-driver/LusoConfig#1", "Address=1", "BlockDin", true},
        {"RS-485 repeater", "КП1", "КП1\\C\\LNR485-T3 [2]", 61, "BUS-driver/LusoConfig#1", "Address=2", "BlockDin",
         false},
        {"console", "КП1", "КП1\\C\\CONSOLE [7]", 71, nullptr, nullptr, nullptr, true},
        {"Modbus meter", "КП1", "КП1\\D\\MB-METER [5]", 81, "MODBUS_M/DeviceCONFIG#1", "PAddress=5", "BlockDin", true},
        {"IEC 60870-5-101 device", "КП1", "КП1\\B\\IEC [3]", 91, "IEC101_104_Master/DeviceCONFIG#1", "PAddress=3",
         "BlockDin", true},
        {"upper-level master of the IEC 104 slave", "КП1", "КП1\\V1\\IEC [1]", 101, nullptr, nullptr, nullptr, true},
        {"IEC 61850 IED", "КП1", "КП1\\V2\\IED-61850 [1]", 111, "IEC61850_Client/DeviceCONFIG#1", "PAddress=1",
         "BlockD", true},
        {"IEC 60870-5-103 relay", "КП2", "КП2\\C\\IEC103-RELAY [3]", 1101, "IEC103_Master/DeviceCONFIG#1", "PAddress=3",
         "DinBlock", true},
        {"SPA-BUS relay", "КП2", "КП2\\D\\SPA-RELAY [5]", 1111, "SPABus/DeviceCONFIG#1", "PAddress=5", "DisBlockState",
         true},
    };
    const std::vector<std::string> objects = built->objects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const int state = c.link + 3, command = c.link + 4, blocking = c.link + 5;
        EXPECT_EQ(built->discreteNames(c.node, state), std::vector<std::string>{c.name + std::string("\\Статус")});
        EXPECT_EQ(built->discreteNames(c.node, command),
                  std::vector<std::string>{c.name + std::string("\\Опер. команда")});
        EXPECT_EQ(built->discreteNames(c.node, blocking),
                  c.blocking ? std::vector<std::string>{c.name + std::string("\\Дискрет блокировки")}
                             : std::vector<std::string>{});
        EXPECT_TRUE(built->archived(c.node, state));
        EXPECT_TRUE(built->archived(c.node, command));
        EXPECT_FALSE(built->archived(c.node, blocking));
        EXPECT_TRUE(contains(objects, std::to_string(state) + " DeviceState"));
        EXPECT_TRUE(contains(objects, std::to_string(command) + " OperCommand"));
        if (!c.table)
            continue;
        const std::string row = built->rowWith(c.node, c.table, c.select);
        ASSERT_FALSE(row.empty()) << c.table;
        const std::string field = std::string(c.blockField) + "=";
        if (c.blocking)
            EXPECT_NE(row.find(field + std::to_string(blocking)), std::string::npos) << row;
        else
            EXPECT_EQ(row.find(field), std::string::npos) << row;
    }
}

// A GPS receiver is not registered with the signal-processing component: no diagnostic signals.
TEST_F(LineDevices, TheGpsReceiverGetsNoDiagnosticSignals)
{
    const std::string link = built->rowWith("КП9", "GPS_Receiver/DeviceCONFIG#1", "DiscretState=8451");
    ASSERT_FALSE(link.empty());
    for (int number = 8452; number <= 8456; ++number)
        EXPECT_EQ(built->discreteNames("КП9", number), std::vector<std::string>{}) << number;
    EXPECT_EQ(rowsOf(built->controller("КП9"), "NORIK/Devices#1"), std::vector<std::string>{});
}

// The link signals of the devices (and the segment signals of a device on a redundant pair of lines) are archived in
// the equipment group and are objects of the "Equipments" dictionary; the count of an IEC 104 slave's clients is an
// object of the dictionary "-"; the GPS receiver's satellite count is neither.
TEST_F(LineDevices, LinkSignalsAreArchivedAndExportedAsEquipment)
{
    struct Case {
        const char* signal;
        const char* node;
        int number;
        const char* dictionary; // empty: no object
        bool archived;
    };
    const Case cases[] = {
        {"link of the bus module", "КП1", 51, "Equipments", true},
        {"link of the console", "КП1", 71, "Equipments", true},
        {"link of the Modbus meter", "КП1", 81, "Equipments", true},
        {"its first line segment", "КП1", 82, "Equipments", true},
        {"its second line segment", "КП1", 83, "Equipments", true},
        {"link of the IEC 101 device", "КП1", 91, "Equipments", true},
        {"clients of the IEC 104 slave", "КП1", 101, "-", true},
        {"link of the IED", "КП1", 111, "Equipments", true},
        {"link of the 103 relay", "КП2", 1101, "Equipments", true},
        {"link of the SPA-BUS relay", "КП2", 1111, "Equipments", true},
        {"satellites of the GPS receiver", "КП9", 8451, "", false},
    };
    const std::vector<std::string> objects = built->objects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        EXPECT_EQ(built->archived(c.node, c.number), c.archived);
        std::vector<std::string> dictionaries;
        const std::string prefix = std::to_string(c.number) + " ";
        for (const std::string& object : objects) {
            if (object.starts_with(prefix))
                dictionaries.push_back(object.substr(prefix.size()));
        }
        EXPECT_EQ(dictionaries, *c.dictionary ? std::vector<std::string>{c.dictionary} : std::vector<std::string>{});
    }
}

// ---- oscillograms ----------------------------------------------------------------------------------------------

// A controller whose device delivers oscillogram files (a 103 relay whose type reads them, an IED preset to) gets one
// FTP server, and the configuration document then carries its password setting; the archive node its files go to
// fetches them: one connection per such controller, and its own FTP server, period and watch rows once.
TEST(LineDevicesOscillograms, ControllersWithOscillogramsGetAnFtpServerAndTheArchiveNodeFetchesTheirFiles)
{
    const Built built("oscillograms");
    expectCleanBuild(built);
    struct Case {
        const char* node;
        const char* devices;
        bool ftp;
    };
    const Case cases[] = {
        {"КП1", "a 103 relay that reads oscillograms", true},   {"КП2", "an IED preset to read them", true},
        {"КП3", "a relay and an IED that do not", false},       {"КП4", "both readers", true},
        {"АРХ", "the archive node that takes the files", true}, {"СРВ", "the other archive node", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + ": " + c.devices);
        EXPECT_EQ(rowsOf(built.controller(c.node), "FTP_Server/CFG_SERVER#"),
                  c.ftp ? std::vector<std::string>{"Enabled=1"} : std::vector<std::string>{});
        EXPECT_EQ(
            selected(built.outXml,
                     "//Contr[@Name='" + std::string(c.node) + "']/ContrSettings/ContrSetting[@ParmName='Password']",
                     {"ParmName"})
                .size(),
            c.ftp ? 1u : 0u);
    }
    const outxml::Tables& archive = built.controller("АРХ");
    EXPECT_EQ(rowsOf(archive, "COMTRADE_Transfer/CFG_CONNECTION#1"),
              (std::vector<std::string>{"HostIp=192.168.10.1", "HostIp=192.168.10.2", "HostIp=192.168.10.4"}));
    EXPECT_EQ(rowsOf(archive, "COMTRADE_Transfer/CFG_PERIOD#1"), std::vector<std::string>{""});
    EXPECT_EQ(rowsOf(archive, "ComtradeWatch/Config#1").size(), 1u);
    EXPECT_EQ(rowsOf(built.controller("СРВ"), "COMTRADE_Transfer/CFG_CONNECTION#1"), std::vector<std::string>{});
}

// ---- retranslation over the maker's own bus ------------------------------------------------------------------------

// A controller serving a direction over its own bus, through the controller device its line makes for itself or one
// written out, marks that it retranslates, receives the direction's signals of КП1 in its base client, and gets the
// direction's diagnostics node, which receives them from it; two lines of one direction serve it once. КП1's
// discrete 1 is numbered 100001 on the nodes, its analog 2 keeps 51.
TEST(LineDevicesBusRetranslation, EachControllerServingADirectionOverItsBusRetranslatesIt)
{
    const Built built("bus_retranslation");
    expectCleanBuild(built);
    struct Case {
        const char* line;
        const char* node;
        const char* direction;
        const char* client; // the direction's client code: the node's address, the bus slave's task 104
    };
    const Case cases[] = {
        {"a balanced line without devices", "КП2", "А1", "131176"},
        {"a line with the upper level's controller written out", "КП3", "Б2", "196712"},
        {"two lines of one direction", "КП4", "В3", "262248"},
    };
    const std::vector<std::string> clients = selected(built.dictsXml, "//ClientsList/Client", {"name", "id"});
    const std::vector<std::string> lists{"ID=1 Lsttype=517", "ID=2 Lsttype=774"};
    const std::vector<std::string> signals{"ID=1 Sglobal=100001 count=1", "ID=2 Sglobal=51 count=1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + ": " + c.line);
        const outxml::Tables& node = built.controller(c.node);
        EXPECT_TRUE(contains(rowsOf(node, "System/Add Parm#1"), "Parm=20 Value=1"));
        EXPECT_EQ(rowsOf(node, "Base-Master/ListCatalog#1"), lists);
        EXPECT_EQ(rowsOf(node, "Base-Master/Bound#1"), signals);
        EXPECT_EQ(std::count(clients.begin(), clients.end(), std::string(c.direction) + " " + c.client), 1);

        const std::string diagnostics = std::string("KVR  ") + c.direction + " = " + c.node;
        EXPECT_EQ(built.controllers.count(diagnostics), 1u);
        EXPECT_EQ(rowsOf(built.controller(diagnostics), "Base-Master/ListCatalog#1"), lists);
        EXPECT_EQ(rowsOf(built.controller(diagnostics), "Base-Master/Bound#1"), signals);
    }
    EXPECT_EQ(clients.size(), 3u);
    EXPECT_FALSE(contains(rowsOf(built.controller("КП1"), "System/Add Parm#1"), "Parm=20 Value=1"));
}

// ---- another controller on the bus -----------------------------------------------------------------------------

// КП1 reads each signal of a controller on its bus from that controller, whose network address is the signal's
// module number, under the number in the signal's channel: signals in a list of type 5 per controller, commands in a
// list of type 9. The commands are КП1's own signals.
TEST(LineDevicesBusController, SignalsAndCommandsOfABusControllerAreReadFromIt)
{
    const Built built("bus_controller");
    expectCleanBuild(built);
    const outxml::Tables& kp1 = built.controller("КП1");
    EXPECT_EQ(rowsOf(kp1, "Base-Master/ListCatalog#1"),
              (std::vector<std::string>{"ID=1 Lsttype=5", "ID=2 Lsttype=9", "ID=3 Lsttype=5"}));
    struct Case {
        const char* signal;
        int list; // 1: КП9's signals, 2: КП9's commands, 3: КП8's signals
        int served;
    };
    const Case cases[] = {
        {"КП9's breaker position", 1, 11}, {"КП9's current, an analog", 1, 30}, {"input of the control of КП9", 1, 12},
        {"its switch-on command", 2, 21},  {"its switch-off command", 2, 22},   {"КП8's disconnector position", 3, 15},
    };
    const std::vector<std::string> bounds = rowsOf(kp1, "Base-Master/Bound#1");
    EXPECT_EQ(bounds.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        EXPECT_TRUE(
            contains(bounds, "ID=" + std::to_string(c.list) + " Sglobal=" + std::to_string(c.served) + " count=1"));
    }
    EXPECT_EQ(built.discreteNames("КП1", 100121), std::vector<std::string>{"Управление\\ТУ Включить"});
    EXPECT_EQ(built.discreteNames("КП1", 100122), std::vector<std::string>{"Управление\\ТУ Отключить"});
}

} // namespace
