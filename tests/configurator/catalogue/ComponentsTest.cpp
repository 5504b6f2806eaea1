// Component versions and their hardware, the tables and fields of a version, device classes and dictionaries.
#include "CatalogueTestSupport.h"

#include "xml/XMLErrors.h"

#include "platform/text/Text.h"

using namespace pellimor;
using cattest::CatalogueTest;
namespace fs = std::filesystem;

namespace {

// Follows the messages about a missing version or an unknown component as a log entry of its own.
// A version refused for its hardware comes without it.
const std::string kHint = "Возможно у Вас установленна старая версия дистрибутива \"Велирон\".";

// Ver has two elements numbered 3 and two marked Current, so the choice among equals can be
// tested. Fields holds one LookupID or DataType form in each field of Main, and malformed
// LookupIDs in the tables Bad and Dot. Tableless has a version without a table list. The order of
// the devclassIPFM elements matters: the device class tests refer to them by position, from 0. The
// text declares windows-1251, so it has to be converted before it is written.
const char* kBase = R"(<?xml version="1.0" encoding="windows-1251"?>
<taskmodule>
  <tasklist>
    <task ID="1" Name="Ver" Caption="Версии">
      <taskversion Num="1" HdwTRV7="true"><taskconfig><tablelist><table Name="T1"/></tablelist></taskconfig></taskversion>
      <taskversion Num="2" Current="true" HdwKVR="true"><taskconfig><tablelist><table Name="T2"/></tablelist></taskconfig></taskversion>
      <taskversion Num="3" HdwV9="true"><taskconfig><tablelist>
        <table Name="T3" Use="Required" Num="10" NumEnd="19"/><table Name="T3" Use="Optional"/><table Name="U" Use="required"/>
      </tablelist></taskconfig></taskversion>
      <taskversion Num="3" Current="true" HdwKVR="true"><taskconfig><tablelist><table Name="Other"/></tablelist></taskconfig></taskversion>
    </task>
    <task ID="2" Name="NoCurrent" Caption="Без текущей">
      <taskversion Num="1" HdwTRV7="true"/>
    </task>
    <task ID="3" Name="Bare" Caption="Без версий"/>
    <task ID="4" Name="Fields" Caption="Поля">
      <taskversion Num="1" Current="true" HdwTRV7="true"><taskconfig><tablelist>
        <table Name="Main">
          <field Name="Bare12" LookupID="12" DataType="BYTE" DataVPF="NULL"/>
          <field Name="Dotted12" LookupID="Dic.12" DataType="int" DataVPF="16"/>
          <field Name="Excluded4" LookupID="Dic.4" DataType="WORD"/>
          <field Name="Excluded24" LookupID="24" DataType="WORD"/>
          <field Name="Twice" LookupID="Dic.30" DataType="int" DataVPF="NULL"/>
          <field Name="Twice" LookupID="12" DataType="DWORD"/>
          <field Name="None" LookupID="" DataType="SHORT"/>
        </table>
        <table Name="Bad"><field Name="X" LookupID="a.b.7"/></table>
        <table Name="Dot"><field Name="X" LookupID="Dic."/></table>
      </tablelist></taskconfig></taskversion>
    </task>
    <task ID="5" Name="Tableless" Caption="Без таблиц"><taskversion Num="1" Current="true" HdwTRV7="true"/></task>
  </tasklist>
  <dictionarylist>
    <dictionary ID="12" Name="Состояние">
      <dictionaryitem KeyField="1" ValueField="Вкл"/>
      <dictionaryitem KeyField="0" ValueField="Откл"/>
      <dictionaryitem KeyField="2" ValueField="Вкл"/>
      <dictionaryitem KeyField="0" ValueField="Отключено"/>
    </dictionary>
  </dictionarylist>
  <devclasslist>
    <devclass TaskID="4">
      <devclassIPFM InterfaceFirst="1" InterfaceLast="3" Protocol="5" Frame="3" Media="1" HdwRV7="true" HdwRV9="true"/>
      <devclassIPFM InterfaceFirst="3" InterfaceLast="1" Protocol="6" Frame="3" Media="10" HdwKVR="true"/>
      <devclassIPFM InterfaceFirst="255" InterfaceLast="255" Protocol="6" Frame="3" Media="11"/>
      <devclassIPFM InterfaceFirst="255" InterfaceLast="255" Protocol="6" Frame="4" Media="12" Hdw11="true" HdwRV7="true"/>
    </devclass>
  </devclasslist>
</taskmodule>
)";

// Repeats the field names Bare12 and Dotted12 of the base file, so that the different dictionary
// rule for a component's own file shows on the same names. It has no XML declaration and is
// therefore UTF-8, written as it stands.
const char* kOwn = R"(<taskmodule><tasklist>
  <task ID="9" Name="OwnFields" Caption="Свой файл"><taskversion Num="1" Current="true" HdwTRV7="true"><taskconfig><tablelist>
    <table Name="Main"><field Name="Bare12" LookupID="12" DataType="BYTE"/><field Name="Dotted12" LookupID="x.12" DataType="BYTE"/></table>
  </tablelist></taskconfig></taskversion></task>
</tasklist></taskmodule>)";

// Loads the two descriptions before each test but activates nothing, so a test has to call
// activateTaskVersion before it asks for tables or fields.
class Components : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        useRegistry(dir / "registry.reg");
        cattest::writeRegistry(dir / "registry.reg", "tasks");
        fs::create_directories(dir / "tasks/own");
        // The bytes must agree with the encoding declared in the text. Written as UTF-8, the
        // Cyrillic captions and dictionary texts would be read wrongly.
        testsupport::writeFile(dir / "tasks/taskmoduleQOR.xml", platform::text::toCp1251(kBase));
        testsupport::writeFile(dir / "tasks/own/Own.xml", kOwn);
        // Module "Own" in folder "own" leads to own/Own.xml, the file written just above.
        testsupport::writeFile(dir / "tasks/tasks.xml", cattest::tasksXml({{"Own", "own"}}));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // loaded catalogue.
        ASSERT_TRUE(Globals::loadCatalogue());
        // The tests compare the whole log, so it has to be empty when they begin.
        ASSERT_EQ(logged(), std::vector<std::string>{});
    }

    // Needs a component that has been activated: the lookup with at throws for a name that is not
    // in the map. The names come back sorted, whatever their order in the file.
    std::set<std::string> activeTables(const std::string& component)
    {
        std::set<std::string> names;
        for (const auto& [name, table] : Globals::taskVersions().at(component).tables)
            names.insert(name);
        return names;
    }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(Components, VersionsByNumberOrCurrentAndTheirHardware)
{
    // A positive version asks for that number; 0 and -1 ask for the current one. The result is the
    // number of the version found, or 0 if it is missing or not allowed on the hardware.
    struct Case {
        const char* component;
        int hardware, version, result;
        std::vector<std::string> messages;
    };
    // The two scopes tell the ways of searching apart: "activate" for a given number, "last" for
    // the current version.
    const std::string activate = "[Globals::activateTaskVersion(activate)] \"Велирон\", taskmoduleQOR.xml";
    const std::string last = "[Globals::activateTaskVersion(last)] \"Велирон\", taskmoduleQOR.xml";
    const std::string unsupported = "СИСТЕМНАЯ ОШИБКА!   system.xml, users.xml = Компонент <Ver> версии <";
    // With version 0, Ver gives 3 and not 2: of several Current elements the last one counts. A
    // refusal for hardware names the number found, so the request -1 is reported as 3, while a
    // version not found is reported as it was asked for. The name "ver" fails because case
    // matters.
    const std::vector<Case> cases = {
        {"Ver", QOR_Hardware::RV7, 1, 1, {}},
        {"Ver", QOR_Hardware::KVR, 2, 2, {}},
        {"Ver", QOR_Hardware::KVR, 0, 3, {}},
        // The Current element of number 3 gives the mask of the last version: the server only.
        {"Ver", QOR_Hardware::RV7, -1, 0, {unsupported + "3> не доступен для данного Типа устроства <RV7>."}},
        {"Ver", QOR_Hardware::KVR, 1, 0, {unsupported + "1> не доступен для данного Типа устроства <KVR>."}},
        {"Ver", QOR_Hardware::RV9, 3, 0, {unsupported + "3> не доступен для данного Типа устроства <RV9>."}},
        {"Ver", QOR_Hardware::MOXA, 3, 0, {unsupported + "3> не доступен для данного Типа устроства <MOXA>."}},
        {"Ver",
         QOR_Hardware::RV7,
         5,
         0,
         {"СИСТЕМНАЯ ОШИБКА!   " + activate + " = Не найдена/отсутствует версия <5> Компонента <Ver>.", kHint}},
        {"NoCurrent",
         QOR_Hardware::RV7,
         -1,
         0,
         {"СИСТЕМНАЯ ОШИБКА!   " + last + " = Не найдена/отсутствует версия <-1> Компонента <NoCurrent>.", kHint}},
        {"Bare",
         QOR_Hardware::RV7,
         1,
         0,
         {"СИСТЕМНАЯ ОШИБКА!   " + activate + " = Не найдена/отсутствует версия <1> Компонента <Bare>.", kHint}},
        {"ver",
         QOR_Hardware::RV7,
         1,
         0,
         {"СИСТЕМНАЯ ОШИБКА!   [Globals::initTaskByName] \"Велирон\", taskmoduleQOR.xml = Не найдено/отсутствует "
          "описание Компонента с именем <ver>.",
          kHint}},
    };
    // The cases share one catalogue without a reset, so they also show that a component can be
    // activated repeatedly and after a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + std::to_string(c.hardware) + " " + std::to_string(c.version));
        // Keeps the comparison below to the messages of the current case.
        clearLog();
        EXPECT_EQ(Globals::activateTaskVersion(c.component, c.hardware, c.version), c.result);
        EXPECT_EQ(logged(), c.messages);
    }
    // A version that fails the hardware test stays active; number 3 activates the first element of that number.
    Globals::activateTaskVersion("Ver", QOR_Hardware::RV7, -1);
    // Two elements have number 3. The tables come from the first one, T3 and U, although the
    // hardware mask comes from the second, whose only table is "Other".
    EXPECT_EQ(activeTables("Ver"), (std::set<std::string>{"T3", "U"}));
    const stTaskTable& t3 = Globals::taskVersions().at("Ver").tables.at("T3");
    // T3 is listed twice in that element. The first entry counts, with Required and the numbers 10
    // to 19; the second, Optional and without numbers, changes nothing.
    EXPECT_TRUE(t3.required);
    EXPECT_EQ(t3.firstNumber, 10);
    EXPECT_EQ(t3.lastNumber, 19);
    // The value "required" in lower case is not recognised, so U is not a required table.
    EXPECT_FALSE(Globals::taskVersions().at("Ver").tables.at("U").required);

    clearLog();
    // Activation has parsed the versions of Ver already. A second parse is refused with a message,
    // so it cannot add them again.
    Globals::parseTaskVersions(Globals::tasksByName().at("Ver"));
    EXPECT_EQ(logged(),
              std::vector<std::string>{"СИСТЕМНАЯ ОШИБКА!   Globals::parseTaskVersions = Версии Компонента <Ver> "
                                       "уже проинициализированны."});
}

TEST_F(Components, TableFieldsWithTheirDictionariesAndTypes)
{
    // The fields are looked up in the active version, so activation has to come first.
    ASSERT_EQ(Globals::activateTaskVersion("Fields", QOR_Hardware::RV7, -1), 1);
    stTaskTable* table = nullptr;
    ASSERT_TRUE(Globals::obtainTableFields("Fields", "Main", &table));
    // The number is taken with or without a prefix: "12" and "Dic.12" both give 12. The numbers 4
    // and 24 are left out in either form, and an empty LookupID gives no entry. Twice keeps 30
    // from its first definition, although the file has no dictionary 30: the number is not checked
    // against the list here.
    EXPECT_EQ(table->dictionaries,
              (std::map<std::string, int, std::less<>>{{"Bare12", 12}, {"Dotted12", 12}, {"Twice", 30}}));
    // DataVPF is appended to the type, so "int" with "16" becomes "int16"; "NULL" or a missing
    // attribute adds nothing. Fields without a dictionary still get their type, and Twice keeps
    // "int" from its first definition.
    EXPECT_EQ(table->types, (std::map<std::string, std::string, std::less<>>{{"Bare12", "BYTE"},
                                                                             {"Dotted12", "int16"},
                                                                             {"Excluded24", "WORD"},
                                                                             {"Excluded4", "WORD"},
                                                                             {"None", "SHORT"},
                                                                             {"Twice", "int"}}));
    // With two dots the 7 at the end is not picked out, and the conversion fails.
    EXPECT_THROW(Globals::obtainTableFields("Fields", "Bad", &table), EConvertError);
    // Nothing follows the dot, and an empty text is an error here, unlike a LookupID that is empty
    // altogether.
    EXPECT_THROW(Globals::obtainTableFields("Fields", "Dot", &table), EConvertError);

    // A component of its own description file takes a dictionary only from a LookupID with a ".".
    ASSERT_EQ(Globals::activateTaskVersion("OwnFields", QOR_Hardware::RV7, -1), 1);
    // Uses the overload that takes component and table in one TaskTable value.
    ASSERT_TRUE(Globals::obtainTableFields(TaskTable("OwnFields", "Main"), &table));
    // The base file gives Bare12 dictionary 12 for the same LookupID "12"; here the field is left
    // without one.
    EXPECT_EQ(table->dictionaries, (std::map<std::string, int, std::less<>>{{"Dotted12", 12}}));
    // The two conversion errors reach the caller as exceptions only and leave no log entry. The
    // empty log also lets the next check compare just the three failures that follow.
    EXPECT_EQ(logged(), std::vector<std::string>{});

    const std::string scope = "[\"Велирон\", 'QOR Конфигуратор']>  taskmoduleQOR.xml";
    // The component is in the file, but without activation the message is the one for a missing
    // description.
    EXPECT_FALSE(Globals::obtainTableFields("NoCurrent", "T", &table)); // never activated
    EXPECT_FALSE(Globals::obtainTableFields("Fields", "Missing", &table));
    // Activation itself succeeds, as the version exists and allows the hardware. Only the request
    // for a table finds that nothing was set up, which has a message of its own.
    Globals::activateTaskVersion("Tableless", QOR_Hardware::RV7, -1);
    EXPECT_FALSE(Globals::obtainTableFields("Tableless", "Main", &table));
    EXPECT_EQ(
        logged(),
        (std::vector<std::string>{
            "СИСТЕМНАЯ ОШИБКА!   " + scope + " = Не найдено/отсутствует описание Компонента с именем <NoCurrent>.",
            "СИСТЕМНАЯ ОШИБКА!   " + scope +
                " = в описании Компонента <Fields> не найдена/отсутствует Таблица <Missing>.",
            "СИСТЕМНАЯ ОШИБКА!   Globals::obtainTableFields(useLast) = Комонент <Tableless> не проинициализирован."}));
}

TEST_F(Components, DeviceClassesByHardware)
{
    // The class is listed under TaskID 4 and found through the component's name. No version has to
    // be activated for it.
    const stDevclass& devclass = Globals::findDevClass("Fields");
    EXPECT_TRUE(devclass.built);
    const stIPFM& rv7 = devclass.byHardware.at(QOR_Hardware::RV7);
    // Maps a value to the positions of the entries that allow it. Entries 0 and 3 carry HdwRV7:
    // entry 0 spans the interfaces 1 to 3 and so fills three keys, entry 3 spans 255 to 255 and
    // fills one.
    EXPECT_EQ(rv7.byInterface, (_mapIntSet{{1, {0}}, {2, {0}}, {3, {0}}, {255, {3}}}));
    EXPECT_EQ(rv7.byProtocol, (_mapIntSet{{5, {0}}, {6, {3}}}));
    // Only entry 0 allows RV9, so its medium 1 is the only key.
    EXPECT_EQ(devclass.byHardware.at(QOR_Hardware::RV9).byMedia, (_mapIntSet{{1, {0}}}));
    // First above last: no interface, but its protocol, frame and medium count.
    const stIPFM& kvr = devclass.byHardware.at(QOR_Hardware::KVR);
    // Entry 1 runs from 3 down to 1, which is an empty range.
    EXPECT_TRUE(kvr.byInterface.empty());
    EXPECT_EQ(kvr.byMedia, (_mapIntSet{{10, {1}}}));
    // The attribute Hdw11 stands for MOXA. Entry 3 has it along with HdwRV7, so one entry is filed
    // under two kinds of hardware.
    EXPECT_EQ(devclass.byHardware.at(QOR_Hardware::MOXA).byFrame, (_mapIntSet{{4, {3}}}));
    EXPECT_EQ(devclass.byHardware.size(), 4u); // entry 2 allows no hardware
    // Compares addresses: the second call must return the same object, so references held by
    // callers stay good and nothing is built twice.
    EXPECT_EQ(&Globals::findDevClass("Fields"), &devclass);

    const std::string scope = "[Globals::findDevClass] \"Велирон\", taskmoduleQOR.xml";
    // Ver exists but has no device class. The caller gets an empty class instead of an exception,
    // and so it does for an unknown name.
    EXPECT_TRUE(Globals::findDevClass("Ver").byHardware.empty());
    EXPECT_TRUE(Globals::findDevClass("Unknown").byHardware.empty());
    // A component without a class is reported by its ID, here 1, and without the hint. An unknown
    // name has no ID to show, so it is reported by name, with the hint as a third entry.
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"СИСТЕМНАЯ ОШИБКА!   " + scope + " = Не найден Компонент с ID <1>.",
                                        "СИСТЕМНАЯ ОШИБКА!   " + scope +
                                            " = Не найдено/отсутствует описание Компонента с именем <Unknown>.",
                                        kHint}));
    EXPECT_EQ(Globals::hardwareName(3), "KVR");
}

TEST_F(Components, DictionariesInBothDirections)
{
    const std::string notFound = "СИСТЕМНАЯ ОШИБКА!   Globals::findInDictionary = В Cправочнике ";
    // toCode chooses the direction: true looks up a code by its text, false a text by its code. An
    // empty message means that nothing may be logged.
    struct Case {
        bool toCode;
        const char* text;
        int dictionary;
        const char* result;
        std::string message;
    };
    // "Откл" still gives 0 although code 0 now reads "Отключено", so each direction keeps its own
    // entries. Only the search for a code accepts its own result as input: "1" comes back as "1",
    // but the text "Вкл" is no code. Dictionary 77 does not exist and is reported as "[0, ]";
    // asking twice shows that the first miss changes nothing for the next.
    const std::vector<Case> cases = {
        {true, "Вкл", 12, "2", {}}, // two items with one text: the later one's code
        {true, "Откл", 12, "0", {}},
        {true, "1", 12, "1", {}}, // a code already
        {true, "вкл", 12, "", notFound + "[12, Состояние] не найден параметр с именем <вкл>."},
        {true, "", 12, "", notFound + "[12, Состояние] не найден параметр с именем <>."},
        {false, "0", 12, "Отключено", {}}, // two items with one code: the later one's text
        {false, "Вкл", 12, "", notFound + "[12, Состояние] не найден параметр с именем <Вкл>."},
        {true, "Вкл", 77, "", notFound + "[0, ] не найден параметр с именем <Вкл>."},
        {true, "Вкл", 77, "", notFound + "[0, ] не найден параметр с именем <Вкл>."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A failed search returns an empty text and logs one message, so each case needs a log of
        // its own.
        clearLog();
        const std::string result = c.toCode ? Globals::findDictionaryKey(c.text, c.dictionary)
                                            : Globals::findDictionaryValue(c.text, c.dictionary);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(logged(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}
