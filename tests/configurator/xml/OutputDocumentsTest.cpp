// The documents a build writes, filled the way their writers fill them: out.xml, errorCodes.xml, dicts.xml,
// the module configuration documents and the panel signal list.
#include "xml/DictsXml.h"
#include "xml/ErrorCodesXml.h"
#include "xml/ModelXml.h"
#include "xml/OutXml.h"
#include "xml/PanelParamsXml.h"
#include "xml/TaskModuleXml.h"

#include "XmlTestUtil.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

using xmltest::fixture;

namespace {

// The comparison is exact, so attribute order, indentation and line ends all count. A mismatch is
// reported with the golden file's name and the test goes on.
void expectGolden(const std::string& text, const std::string& goldenName)
{
    EXPECT_EQ(text, testsupport::readFile(fixture(goldenName))) << "differs from " << goldenName;
}

// Fields are kept as ordered pairs, not as a map, because their order here becomes the order of
// the field elements. An ignored row stays in the model but gets no item in the document.
struct Row {
    std::vector<std::pair<std::string, std::string>> fields;
    bool ignored = false;
};

// A required table is written without Num, which reads back as 0. For the others Num is baseNum +
// tableNumber - 1, so tableNumber counts from 1 and the first table gets baseNum itself; a base of
// 10 and table number 3 give 12.
struct FakeTable {
    std::string name;
    bool required;
    int baseNum;
    int tableNumber;
    std::vector<Row> rows;
};

// Empty or zero members switch parts of the output off: no extraHardware leaves hardware in place,
// no ftpPassword leaves out the Password setting, and version 0 leaves out the component with its
// tables. An empty description is still written.
struct FakeController {
    std::string nodeId;
    int address = 0;
    std::string hardware;
    std::string extraHardware;
    std::string description;
    std::string ftpPassword;
    std::vector<std::pair<int, std::string>> discret, analog, counter;
    std::string component;
    int version = 0;
    std::vector<FakeTable> tables;
};

// The order of work of the configuration writers: root, then each controller with its settings, dictionaries
// and component tables.
std::shared_ptr<IXMLqor_project> writeConfiguration(const std::vector<FakeController>& controllers)
{
    auto root = Newqor_project();
    root->set_version(1);
    root->set_ProjectPath("D:\\Проекты\\ПС 110 кВ");
    root->set_TemplatePath("/run/user/1000/pellimor/cfgProjectTemplate");
    // Asked for even when there are no controllers, because the getter itself puts the ContrList
    // element into the document. The empty-model test expects that element.
    auto list = root->get_ContrList();
    for (const auto& c : controllers) {
        auto contr = list->add();
        contr->set_Name(c.nodeId);
        contr->set_LA(c.address);
        contr->set_Hdw(c.hardware);
        // The second call overwrites the first, so one Hdw value remains: the first test
        // controller is given RV7 and then RV9, and reads back RV9.
        if (!c.extraHardware.empty())
            contr->set_Hdw(c.extraHardware);
        auto settings = contr->get_ContrSettings();
        // Each call appends one setting, so the order of the calls below is the order in the
        // document, and repeating a name would add a second entry and not replace the first.
        auto setting = [&](const char* name, const std::string& value) {
            auto s = settings->add();
            s->set_ParmName(name);
            s->set_ParmValue(value);
        };
        setting("ContextSize", "512");
        setting("KeepDict", "true");
        setting("CfgName", c.description);
        if (!c.ftpPassword.empty())
            setting("Password", c.ftpPassword);
        auto dictionaries = contr->get_DictionaryList();
        // All three dictionaries are added even when they have no items; the second controller has
        // none and still reads back a count of 3. The pairs hold pointers so that building the
        // list does not copy the vectors.
        for (const auto& [name, items] :
             {std::pair{"Discret", &c.discret}, std::pair{"Analog", &c.analog}, std::pair{"Counter", &c.counter}}) {
            auto dictionary = dictionaries->add();
            dictionary->set_Name(name);
            for (const auto& [number, signalName] : *items) {
                auto item = dictionary->add();
                item->set_NN(number);
                item->set_Name(signalName);
            }
        }
        if (c.version > 0) {
            auto task = contr->get_TaskList()->add();
            task->set_CompClassName(c.component);
            task->set_InstNo(0);
            task->set_VerID(c.version);
            auto tables = task->get_TableList();
            for (const auto& t : c.tables) {
                auto table = tables->add();
                table->set_Name(t.name);
                if (!t.required)
                    table->set_Num(t.baseNum + t.tableNumber - 1);
                for (const auto& row : t.rows) {
                    // An ignored row is skipped before add(), because adding first would leave an
                    // empty item behind. A row that merely has no fields is not skipped and does
                    // give such an item.
                    if (row.ignored)
                        continue;
                    auto item = table->add();
                    for (const auto& [name, value] : row.fields) {
                        auto field = item->add();
                        field->set_Name(name);
                        field->set_Value(value);
                    }
                }
            }
        }
    }
    return root;
}

// The first controller takes every optional branch of the writer, with one required and one
// numbered table, one ignored row and one row without fields. The second leaves the optional
// members empty, so it gets neither a password nor a task.
std::vector<FakeController> twoControllers()
{
    FakeController first;
    first.nodeId = "КП-1";
    first.address = 1;
    first.hardware = "RV7";
    first.extraHardware = "RV9";
    // An ampersand or an opening angle bracket cannot stand unescaped in XML text or attribute
    // values, so this description brings escaping into the golden file.
    first.description = "Ячейка \"Ввод 1\" & <резерв>";
    first.ftpPassword = "секрет";
    first.discret = {{1, "Ф1\\QF Положение"}, {2, "Ф1\\QS"}};
    first.analog = {{41, "Ф1\\Ia"}};
    first.component = "DiscretProc";
    first.version = 2;
    first.tables = {
        {"InDiscrConfig", true, 1, 1, {{{{"GlobalNo", "1"}, {"Kind", "0"}}}, {{{"GlobalNo", "2"}}, true}}},
        {"OutDiscrConfigRead", false, 10, 3, {{{{"GlobalNo", "2"}}}, {}}},
    };
    FakeController second;
    second.nodeId = "КП-2";
    second.address = 12;
    second.hardware = "KVR";
    second.description = "Сервер";
    return {first, second};
}

std::string cp1251(const std::string& utf8)
{
    return platform::text::toCp1251(utf8);
}

} // namespace

TEST(OutXml, TwoControllersEqualTheGoldenFile)
{
    auto root = writeConfiguration(twoControllers());
    testsupport::TempDir dir;
    const std::string saved = xmltest::saveAndLint(*root, dir, "out.xml");
    expectGolden(saved, "out-two-controllers.xml");

    // Never-written integers are absent: reading them fails, while the absent Num of a required table reads 0.
    auto reloaded = TXMLDocument::loadFromString(saved)->bindRoot<TXMLqor_project>();
    auto contr = reloaded->get_ContrList()->item(0);
    EXPECT_EQ(contr->get_LA(), 1);
    EXPECT_EQ(contr->get_Hdw(), "RV9");
    EXPECT_THROW(contr->get_ID(), EConvertError);
    EXPECT_THROW(contr->get_DictionaryList()->item(0)->get_ID(), EConvertError);
    auto task = contr->get_TaskList()->item(0);
    EXPECT_THROW(task->get_CompClassID(), EConvertError);
    EXPECT_EQ(task->get_TableList()->item(0)->get_Num(), 0);
    EXPECT_EQ(task->get_TableList()->item(1)->get_Num(), 12);
    EXPECT_THROW(task->get_TableList()->item(0)->get_NN(), EConvertError);
    EXPECT_EQ(reloaded->get_ContrList()->item(1)->get_DictionaryList()->count(), 3);
}

TEST(OutXml, EmptyModelGivesRootAttributesAndEmptyContrList)
{
    // Indentation is not switched on for this document, so everything after the declaration stays
    // on one line. The root attributes appear in the order in which they were set.
    auto root = writeConfiguration({});
    EXPECT_EQ(root->ownerDocument()->saveToString(),
              "<?xml version=\"1.0\"?>\n<qor_project version=\"1\" ProjectPath=\"D:\\Проекты\\ПС 110 кВ\" "
              "TemplatePath=\"/run/user/1000/pellimor/cfgProjectTemplate\"><ContrList/></qor_project>\n");
}

TEST(ErrorCodesXml, ExportOfTheBaseResultDictionary)
{
    // What the result-dictionary export does: every resultsDic item, in order, as Code and Comment.
    auto results = loadTaskModuleDocument(fixture("taskmoduleQOR.xml"))->get_resultsDic();
    auto root = newResultsDicDocument();
    root->ownerDocument()->setAutoIndent(true);
    // Items are copied by position and not looked up by code, so repeats survive: 17 and 0 each
    // occur twice and stay separate items in their old order. Collecting them in a map by Code
    // would lose comments.
    for (int i = 0; i < results->count(); ++i) {
        auto item = root->add();
        item->set_Code(results->item(i)->get_Code());
        item->set_Comment(results->item(i)->get_Comment());
    }
    testsupport::TempDir dir;
    EXPECT_EQ(xmltest::saveAndLint(*root, dir, "errorCodes.xml"),
              "<?xml version=\"1.0\"?>\n<ResultsDic>\n"
              "  <item Code=\"0\" Comment=\"Выполнено\"/>\n"
              "  <item Code=\"17\" Comment=\"Таймаут\"/>\n"
              "  <item Code=\"4464\" Comment=\"Усечение до 16 бит\"/>\n"
              "  <item Code=\"17\" Comment=\"Повтор &amp; &quot;кавычки&quot;\"/>\n"
              "  <item Code=\"0\" Comment=\"\"/>\n"
              "</ResultsDic>\n");

    auto empty = newResultsDicDocument();
    empty->ownerDocument()->setAutoIndent(true);
    EXPECT_EQ(empty->ownerDocument()->saveToString(), "<?xml version=\"1.0\"?>\n<ResultsDic/>\n");
    EXPECT_THROW(root->add()->get_Code(), EConvertError); // read without a default
}

TEST(DictsXml, ElementAndAttributeOrderEqualTheGoldenFile)
{
    auto root = newDictionariesDocument();
    root->ownerDocument()->setAutoIndent(true);
    // Created with the document: the three fixed children, then the standard dictionaries.
    auto dicts = root->get_DictsList();
    auto connections = root->get_Connections();
    auto objects = root->get_NORIK_Objects();
    objects->set_StartNum(100000);
    objects->set_ObjectSize(50);
    auto objectItems = objects->get_ObjectItems();
    auto objectsList = objects->get_ObjectsList();
    // Positions need neither be consecutive nor have a dictionary of their own: the numbers jump
    // from 2 to 5 and on to 10, and Command serves both 12 and 15, told apart by the suffix.
    const std::vector<std::tuple<int, const char*, const char*>> positions = {
        {1, "", ""},
        {2, "BlockReason", "Тип причины блокировки"},
        {5, "WorkMode", "Режим работы"},
        {10, "CmdResult", "Результат команды"},
        {12, "Command", "Команда"},
        {15, "Command", "Команда (местн)"}};
    for (const auto& [num, dictId, suffix] : positions) {
        auto item = objectItems->add();
        item->set_Num(num);
        item->set_dictId(dictId);
        item->set_suffix(suffix);
    }

    auto state = dicts->add();
    state->set_id("GeneralStateD");
    state->set_type("3");
    state->set_name("Состояние");
    auto value = state->add();
    value->set_value("0");
    value->set_text("Отключено");
    value->set_color("0x778BA6");
    auto bits = dicts->add();
    bits->set_id("DeviceState");
    bits->set_type("3");
    bits->set_name("Состояние устройства");
    auto bit = bits->add();
    bit->set_bit("5");
    bit->set_text_0("Норма"); // some standard bit entries set text_0 first
    bit->set_text_1("Замещение");
    bit->set_color_1("clYellow");
    auto command = dicts->add();
    command->set_id("Command");
    command->set_type("3");
    command->set_name("Команда");
    command->set_hideUndefValue(true);
    auto acknowledge = command->add();
    acknowledge->set_value("3");
    acknowledge->set_text("Квитировать");
    acknowledge->set_isDiagnostic(true);
    auto derived = dicts->add(); // a derived dictionary without items of its own
    derived->set_id("Command_4");
    derived->set_type("3");
    derived->set_name("Команда 4");
    derived->set_inheritsFrom("Command");

    auto conn = connections->add();
    conn->set_ID(7);
    conn->set_Subst("ПС 110");
    conn->set_DispName("Ф-1");
    conn->set_U("10");
    root->set_ServerPath("\\\\192.168.0.5\\NORIK");
    root->set_GlobalPrefix("ПС12");

    auto glb = objectsList->add();
    glb->set_No(2);
    glb->set_ConnID(7);
    glb->set_SubGroup("БМ1");
    glb->set_Name("Ф1/QF");
    glb->set_alarmClass("1");
    auto analogUnit = root->get_AnalogsConfig()->add(); // AnalogsConfig's first item comes before Config's here
    analogUnit->set_No("1");
    analogUnit->set_units("кВ");
    auto config = root->get_Config();
    auto plain = config->add();
    plain->set_No("2");
    plain->set_dictId("GeneralStateD");
    auto substitution = config->add();
    substitution->set_No("100051");
    substitution->set_dictId("DeviceState");
    substitution->set_alarmClass("2");
    substitution->set_prefix("Замещение: ");
    substitution->set_prefix_mask("0x20");
    auto client = root->get_ClientsList()->add();
    // The id packs two numbers into one integer: 12 in the upper 16 bits and 3 in the lower, which
    // is 12 * 65536 + 3 = 786435. The lower number has to stay below 65536 or it would run into
    // the upper one.
    client->set_id((12 << 16) | 3);
    client->set_name("ЦУС");

    testsupport::TempDir dir;
    const std::string saved = xmltest::saveAndLint(*root, dir, "dicts.xml");
    expectGolden(saved, "dicts.xml");
    // A Dict with no items is written with a separate closing tag, unlike the self-closed roots
    // elsewhere in these tests. The golden file holds this too, but a failure of this search
    // points straight at the rule.
    EXPECT_NE(saved.find("<Dict id=\"Command_4\" type=\"3\" name=\"Команда 4\" inheritsFrom=\"Command\"></Dict>"),
              std::string::npos);
    // Writing the closing tags changes nothing in the document itself.
    EXPECT_FALSE(derived->hasChildNodes());
    EXPECT_EQ(derived->count(), 0);
}

// The getters called here read an absent attribute as 0, false or an empty string, where several
// integers in out.xml throw. The last check starts a new document because using the lists has
// already added elements to the first.
TEST(DictsXml, AbsentValuesReadAsDefaults)
{
    auto root = newDictionariesDocument();
    EXPECT_EQ(root->get_Mode(), 0);
    EXPECT_EQ(root->get_GlobalPrefix(), "");
    auto dict = root->get_DictsList()->add();
    EXPECT_FALSE(dict->get_hideUndefValue());
    EXPECT_EQ(root->get_NORIK_Objects()->get_StartNum(), 0u);
    EXPECT_EQ(root->get_ClientsList()->add()->get_id(), 0);
    auto other = newDictionariesDocument(); // a root with only its attributes set has no children
    other->set_Mode(1);
    EXPECT_EQ(other->ownerDocument()->saveToString(), "<?xml version=\"1.0\"?>\n<GDB_Dictionaries Mode=\"1\"/>\n");
}

TEST(ModelXml, SubstationAndControllerDocuments)
{
    auto substation = newModuleCfgDocument();
    EXPECT_EQ(substation->ownerDocument()->saveToString(), "<?xml version=\"1.0\"?>\n<SSNorik/>\n");
    substation->ownerDocument()->setAutoIndent(true);
    // The five results are dropped because the calls matter only for their effect: a getter
    // creates its list, so this settles which lists exist and in which order, even for Connections
    // and Dicts, which get no entries. The check just above shows that a new document starts
    // without them.
    substation->get_Units();
    substation->get_Connections();
    substation->get_Signals();
    substation->get_Dicts();
    substation->get_Equpments();
    substation->set_DispNo("12");
    substation->set_ServerPath("\\\\192.168.0.5\\NORIK");
    substation->set_Type(1);

    auto unit = substation->get_Units()->add();
    unit->set_Desc("КП-1");
    unit->set_Ident("KP1");
    unit->set_Type("RV7");
    unit->set_Address(1);
    unit->set_Num(1);
    unit->set_Reserved(false);
    unit->set_ArcNode(0);
    unit->set_Core("RV7");
    // The unit is itself the collection of its devices, so add() goes on the unit; there is no
    // list object in between.
    auto device = unit->add();
    device->set_Desc("БМ1");
    device->set_Type("MTD-16");
    device->set_Interface("COM1");
    device->set_Address(3);
    device->set_Num(5);
    device->set_Reserved(true);
    device->set_DevicePos("Шкаф 1");
    auto signal = substation->get_Signals()->add();
    signal->set_GlobalNo(2);
    signal->set_Name("Ф1/QF");
    signal->set_Type(1);
    signal->set_IsGeneral(true);
    signal->set_ON_Choise_Device(5);
    signal->set_OFF_Choise_Param("7");
    auto equip = substation->get_Equpments()->add();
    equip->set_num(2);
    equip->set_Node(1);
    equip->set_name("Ф1\\Выключатель");

    // A controller document takes the twelve root texts; the absent Name is written empty there and stays absent
    // from the substation document it was read from.
    auto controller = newModuleCfgDocument();
    controller->ownerDocument()->setAutoIndent(true);
    controller->set_Name(substation->get_Name());
    controller->set_DispNo(substation->get_DispNo());
    controller->set_ServerPath(substation->get_ServerPath());
    controller->set_IsLocal(true);
    // Only Units and Dicts are asked for on the controller, so only these two lists appear in its
    // document, against the five set up for the substation.
    controller->get_Units()->add()->set_Ident("KP1");
    auto dic = controller->get_Dicts()->add();
    dic->set_ID(4);
    dic->set_DicName("Положение");
    dic->set_Value0("Откл");
    dic->set_Value1("Вкл");

    testsupport::TempDir dir;
    expectGolden(xmltest::saveAndLint(*substation, dir, "model.xml"), "model.xml");
    EXPECT_EQ(xmltest::saveAndLint(*controller, dir, "model_KP1.xml"),
              "<?xml version=\"1.0\"?>\n"
              "<SSNorik Name=\"\" DispNo=\"12\" ServerPath=\"\\\\192.168.0.5\\NORIK\" IsLocal=\"true\">\n"
              "  <Units>\n    <Unit Ident=\"KP1\"/>\n  </Units>\n"
              "  <Dicts>\n    <Dic ID=\"4\" DicName=\"Положение\" Value0=\"Откл\" Value1=\"Вкл\"/>\n  </Dicts>\n"
              "</SSNorik>\n");
    EXPECT_EQ(substation->get_Type(), 1);
    EXPECT_EQ(substation->get_Signals()->item(0)->get_Type(), 1u);
    EXPECT_TRUE(substation->get_Units()->item(0)->item(0)->get_Reserved());
}

TEST(PanelParamsXml, Windows1251WithoutIndentation)
{
    auto root = newParamsDocument();
    // The setting governs both the declaration and the bytes that saveToString returns, which is
    // why the expected text below is converted as a whole. The documents above that do not set it
    // are saved with no encoding in the declaration.
    root->ownerDocument()->setEncoding("windows-1251");
    auto discrete = root->add();
    discrete->set_id(1);
    discrete->set_type(10); // replaced below, keeping its place
    // Empty texts are still written, as min and max with empty values, so this parameter carries
    // the same five attributes as the analog one.
    discrete->set_min("");
    discrete->set_max("");
    discrete->set_npoints(0);
    discrete->set_type(5);
    auto on = discrete->add();
    on->set_text("Включить КА");
    on->set_i(1);
    auto off = discrete->add();
    off->set_text("Отключить КА");
    off->set_i(0);
    auto analog = root->add();
    analog->set_id(2);
    analog->set_type(10);
    analog->set_min("-1,5");
    // The first character is U+65E5, decimal 26085, and the second U+672C, decimal 26412; these
    // are the numbers in the two references expected below. The references are plain ASCII, so
    // converting the expected text to the code page leaves them unchanged.
    analog->set_max("日本"); // not in the code page: written as character references
    analog->set_npoints(2);

    const std::string text = root->ownerDocument()->saveToString();
    EXPECT_EQ(text, cp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                           "<params><param id=\"1\" type=\"5\" min=\"\" max=\"\" npoints=\"0\">"
                           "<enum text=\"Включить КА\" i=\"1\"/><enum text=\"Отключить КА\" i=\"0\"/>"
                           "</param><param id=\"2\" type=\"10\" min=\"-1,5\" max=\"&#26085;&#26412;\" "
                           "npoints=\"2\"/></params>\n"));
    testsupport::TempDir dir;
    xmltest::saveAndLint(*root, dir, "signals.xml");
    // The parser decodes the bytes by the declared encoding and turns the references back into
    // characters, so even text outside the code page comes back whole.
    auto reloaded = TXMLDocument::loadFromString(text)->bindRoot<TXMLparamsType>();
    EXPECT_EQ(reloaded->item(1)->get_max(), "日本");
    EXPECT_EQ(reloaded->item(0)->item(1)->get_text(), "Отключить КА");

    auto empty = newParamsDocument();
    EXPECT_EQ(empty->count(), 0);
    EXPECT_THROW(empty->add()->get_id(), EConvertError);
}
