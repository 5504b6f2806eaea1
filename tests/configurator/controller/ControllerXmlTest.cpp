// A controller written into the configuration document: identity, settings, signal dictionaries and one task per
// component instance with its tables and rows, as the installed catalogue describes them.
#include "../model/ConfigurationFixture.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using modeltest::ConfigurationTest;
using modeltest::contrOutline;

namespace {

// Tests file rows through a node and compare the outline lines of what it writes. Two spaces of
// indentation stand for one level of nesting, so the comparisons cover order and depth as well as
// content.
class ControllerXml : public ConfigurationTest {
protected:
    // A KVR node without its link line's tables: it files only the System/Main row of the model, so each test sees
    // its own rows.
    qorController& kvrNode(const char* id = "S1", int address = 95)
    {
        // The node is created inside model, so a test that replaces model has to call this again
        // to get a node of the new one.
        qorController* node = model->addController(modeltest::ModelTest::node(4, id, "KVR", address), 1);
        // Left in place, these three components would add their own Task lines, as the unstripped
        // node in the dictionary test shows, and the exact comparison of the whole outline would
        // fail.
        for (const char* linkComponent : {"LLC", "Base-Slave", "NetLevel"})
            node->erase(linkComponent);
        return *node;
    }
    // The "#v" cell comes out as field V. With a null ignore the cell for IgnoreRecord is not set
    // at all, which is a different case from a cell holding some other text.
    static _mapColumnPCell valueRow(const char* value, const char* ignore = nullptr)
    {
        _mapColumnPCell r(9, "Signals");
        r.setValue("#v", std::string(value));
        if (ignore)
            r.setValue(special::IgnoreRecord->name, std::string(ignore));
        return r;
    }

    // GoogleTest builds a new fixture object for each test, so no nodes or rows carry over between
    // tests. The first flag is the one the check test switches on.
    std::unique_ptr<qorConfiguration> model = std::make_unique<qorConfiguration>(false, false);
};

// Table numbers 1 and 2 of T are written as Num 5 and 6, a shift of 4. R carries no Num although
// two of its tables are filed, so its tables can be told apart only by their order.
TEST_F(ControllerXml, TablesAreNumberedFromTheirDescriptionAndRequiredOnesAreNot)
{
    qorController& node = kvrNode();
    // T is filed before R in each pass while the outline lists both R tables first, so the written
    // order does not follow the filing order between tables. Within one table name the lower
    // number comes first.
    for (int number : {1, 2}) {
        _mapColumnPCell t = valueRow(("t" + std::to_string(number)).c_str());
        node.appendTableRecord({"Pump", "T"}, t, number, 0);
        _mapColumnPCell r = valueRow(("r" + std::to_string(number)).c_str());
        node.appendTableRecord({"Pump", "R"}, r, number, 0);
    }
    // The System/Main values at the end are the defaults, with no signal registered; the test of
    // signal counts starts from the same figures.
    const std::vector<std::string> expected = {
        "Contr Name=S1 LA=95 Hdw=KVR",
        "  ContrSettings",
        "    ContrSetting ParmName=ContextSize ParmValue=512",
        "    ContrSetting ParmName=KeepDict ParmValue=true",
        "    ContrSetting ParmName=CfgName ParmValue=S1",
        "  DictionaryList",
        "    Dictionary Name=Discret",
        "    Dictionary Name=Analog",
        "    Dictionary Name=Counter",
        "  TaskList",
        "    Task CompClassName=Pump InstNo=0 VerID=3",
        "      TableList",
        "        Table Name=R",
        "          TableItem",
        "            Field Name=V Value=r1",
        "        Table Name=R",
        "          TableItem",
        "            Field Name=V Value=r2",
        "        Table Name=T Num=5",
        "          TableItem",
        "            Field Name=V Value=t1",
        "        Table Name=T Num=6",
        "          TableItem",
        "            Field Name=V Value=t2",
        "    Task CompClassName=System InstNo=0 VerID=2",
        "      TableList",
        "        Table Name=Main",
        "          TableItem",
        "            Field Name=Count Value=10000",
        "            Field Name=CountAnalog Value=50000",
        "            Field Name=CountDiscret Value=150000",
    };
    EXPECT_EQ(contrOutline(node), expected);
}

TEST_F(ControllerXml, OnlyTheExactTextTrueLeavesARowOut)
{
    qorController& node = kvrNode();
    // All five rows go into the same table number, so a missing value can only be due to its
    // ignore cell. Row "d" has no such cell.
    for (const auto& [value, ignore] : std::vector<std::pair<const char*, const char*>>{
             {"a", "true"}, {"b", "TRUE"}, {"c", "1"}, {"d", nullptr}, {"e", "True"}}) {
        _mapColumnPCell r = valueRow(value, ignore);
        node.appendTableRecord({"Pump", "T"}, r, 1, 0);
    }
    std::vector<std::string> values;
    for (const std::string& line : contrOutline(node)) {
        // The text after the last equals sign is the value: "Field Name=V Value=b" gives "b".
        if (line.find("Field Name=V") != std::string::npos)
            values.push_back(line.substr(line.rfind('=') + 1));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"b", "c", "d", "e"}));
}

TEST_F(ControllerXml, SignalCountsAboveTheDefaultsRaiseTheMainTable)
{
    struct Case {
        const char* type;
        int number;
        std::string field;
        int written;
    };
    // The cases sit on both sides of the limit: the written count is the signal number plus 50,
    // but not below the default. For BI, 149950 + 50 = 150000 equals the default, and 149951 + 50
    // = 150001 raises it. For AI the default is 50000, so 49951 is the first number here to raise
    // it.
    const Case cases[] = {
        {"BI", 149950, "CountDiscret", 150000},
        {"BI", 149951, "CountDiscret", 150001},
        {"AI", 49951, "CountAnalog", 50001},
        {"AI", 49950, "CountAnalog", 50000},
    };
    int address = 60;
    for (const Case& c : cases) {
        // The nodes of all cases stay in one model, so each gets its own name and address, N61 to
        // N64. A new node also keeps the number of an earlier case from raising the count of a
        // later one.
        const std::string id = "N" + std::to_string(++address);
        qorController& node = kvrNode(id.c_str(), address);
        _mapColumnPCell signal(9, "Signals");
        signal.setValue("#signal_type", std::string(c.type));
        signal.setValue("#signal_globalnum", c.number);
        node.registerSignal(signal);
        const std::vector<std::string> lines = contrOutline(node);
        const std::string wanted = "Field Name=" + c.field + " Value=" + std::to_string(c.written);
        bool found = false;
        for (const std::string& line : lines)
            found = found || line.find(wanted) != std::string::npos;
        EXPECT_TRUE(found) << c.number;
    }
}

TEST_F(ControllerXml, DictionariesListInstanceZeroAndRegisteredSignalsHardwareNameWins)
{
    _mapColumnPCell row = modeltest::ModelTest::node(4, "KP9", "RV9", 9);
    qorController& node = *model->addController(row, 0);
    // The two rows differ only in instance and number. Number 100 of instance 0 reaches the
    // dictionary; 101 of instance 1 must not, though it still gets a task.
    for (int instance : {0, 1}) {
        _mapColumnPCell s(9, "Signals");
        s.setValue("#signal_globalnum", 100 + instance);
        s.setValue("#signal_name", std::string("Сигнал"));
        s.setValue("#signal_disp_name", std::string("Ввод 1"));
        s.setValue("#v", std::string("x"));
        node.appendTableRecord(tables::DiscretProc_InDiscrConfig, s, 1, instance);
    }
    // Without a display name the item is named by the signal name alone, whereas the table row
    // above gives display name, backslash and signal name.
    _mapColumnPCell registered(10, "Signals");
    registered.setValue("#signal_type", std::string("BI"));
    registered.setValue("#signal_globalnum", 7);
    registered.setValue("#signal_name", std::string("Связь"));
    node.registerSignal(registered);

    const std::vector<std::string> lines = contrOutline(node);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Contr Name=KP9 LA=9 Hdw=RV9");
    // Index 0 is the controller, 1 the settings heading, 2 to 4 the three settings and 5 the
    // dictionary heading, so the Discret dictionary starts at 6 and its two items follow. Number 7
    // comes after 100: the items are not sorted by number.
    const std::vector<std::string> discret(lines.begin() + 6, lines.begin() + 9);
    EXPECT_EQ(discret, (std::vector<std::string>{"    Dictionary Name=Discret",
                                                 "      DictionaryItem NN=100 Name=Ввод 1\\Сигнал",
                                                 "      DictionaryItem NN=7 Name=Связь"}));
    // Instance 1 has its own task; Server runs on no controller and is left out; the link line the model gives
    // every node writes its own components.
    std::vector<std::string> tasks;
    for (const std::string& line : lines) {
        // Cuts off the four spaces of indentation in front of a Task line.
        if (line.find("Task CompClassName") != std::string::npos)
            tasks.push_back(line.substr(4));
    }
    EXPECT_EQ(tasks,
              (std::vector<std::string>{
                  "Task CompClassName=Base-Slave InstNo=0 VerID=1", "Task CompClassName=DiscretProc InstNo=0 VerID=1",
                  "Task CompClassName=DiscretProc InstNo=1 VerID=1", "Task CompClassName=LLC InstNo=0 VerID=1",
                  "Task CompClassName=NetLevel InstNo=0 VerID=1", "Task CompClassName=System InstNo=0 VerID=2"}));
}

// A check writes the controller's part without keeping its items: the same row errors as a build, and a part that
// holds only its frame (settings, empty dictionaries and tables).
TEST_F(ControllerXml, WritingWithoutKeepingItemsReportsTheSameErrorsAndKeepsOnlyTheFrame)
{
    // Keyed by keepItems, so that the results of both passes are still at hand for comparison
    // after the loop.
    std::map<bool, std::vector<std::string>> errors, outlines;
    for (const bool keepItems : {true, false}) {
        // Without this the second pass would also find the messages of the first, since they are
        // looked up by sheet row and both passes use rows 21 and 22.
        pellimor::resetErrors(true);
        model = std::make_unique<qorConfiguration>(!keepItems, false);
        qorController& node = kvrNode();
        _mapColumnPCell parm(21, "Signals");
        // A number is expected here, so this text yields the first of the two errors. The bad rows
        // have their own sheet rows, which lets their messages be fetched separately and joined in
        // a fixed order.
        parm.setValue(special::BufferValue1->name, std::string("abc"));
        parm.setValue(special::BufferValue2->name, std::string("x"));
        node.appendTableRecord(tables::System_AddParm, parm, 1, 0);
        _mapColumnPCell good = valueRow("t1");
        node.appendTableRecord({"Pump", "T"}, good, 1, 0);
        _mapColumnPCell signal(22, "Signals");
        signal.setValue("#signal_type", std::string("BI"));
        signal.setValue("#signal_globalnum", std::string("семь"));
        node.registerSignal(signal);

        const auto document = Newqor_project();
        node.writeXmlConfigData(*document->get_ContrList()->add(), nullptr,
                                keepItems ? TXMLItemOutlet::keep() : TXMLItemOutlet::discard());
        errors[keepItems] = modeltest::ModelTest::rowErrors(21, "Signals");
        for (const std::string& e : modeltest::ModelTest::rowErrors(22, "Signals"))
            errors[keepItems].push_back(e);
        for (const std::string& line : modeltest::outline(document->ownerDocument()->saveToString()))
            outlines[keepItems].push_back(line);
    }
    EXPECT_EQ(errors[true], errors[false]);
    // The signal's number is read when it is registered and again for its dictionary item: its row is told once.
    EXPECT_EQ(errors[true], (std::vector<std::string>{"Некорректное число = <abc>.", "Некорректное число = <семь>."}));
    // Neither word occurs in "TableList" or "DictionaryList", so the lines of the frame are not
    // counted.
    const auto items = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("TableItem") != std::string::npos || line.find("DictionaryItem") != std::string::npos;
        });
    };
    // Both faulty rows are among the four: a wrong number is reported, but its item is still
    // written.
    EXPECT_EQ(items(outlines[true]), 4); // the signal's dictionary item, Pump/T, System/Main and Add Parm
    EXPECT_EQ(items(outlines[false]), 0);
}

TEST_F(ControllerXml, WithoutWritableComponentsThereIsNoTaskListAndThePasswordComesFromTheSettings)
{
    qorController& node = kvrNode();
    node.removeTable(tables::System_Main);
    // The link components are already gone from this node, so System is the last one that would
    // give a task. The Server row filed next must not bring the task list back.
    node.erase("System");
    _mapColumnPCell s = valueRow("s");
    node.appendTableRecord({"Server", "S"}, s, 1, 0);
    std::vector<std::string> lines = contrOutline(node);
    EXPECT_EQ(lines.size(), 9u); // Contr, settings (4 lines), dictionaries (4 lines)
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("TaskList"), std::string::npos);

    // The old content is read in full before the file is rewritten, so the existing settings stay
    // and the new section is appended.
    testsupport::writeFile(
        dir / "registry.reg",
        testsupport::readFile(dir / "registry.reg") +
            "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Pellimor]\n\"ComponentPassword\"=\"abc0001112\"\n");
    // The node existed and had been written once before the settings file changed, so the password
    // has to be picked up while writing, not when the node is created.
    node.m_bFtpServerRecord = true;
    lines = contrOutline(node);
    // The password follows the three usual settings at 2 to 4 and takes the index that the
    // dictionary heading had before.
    EXPECT_EQ(lines[5], "    ContrSetting ParmName=Password ParmValue=abc0001112");
}

} // namespace
