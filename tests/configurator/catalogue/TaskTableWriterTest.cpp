// The task-table writer: a row becomes a TableItem with one Field per described field that the row gives a
// value, with fixed values, dictionaries, number checks and fields bound at run time.
#include "CatalogueTestSupport.h"

#include "kernel/mapColumnPCell.h"

#include "platform/text/Numbers.h"

#include <algorithm>

using namespace pellimor;
using cattest::CatalogueTest;
using platform::text::Variant;
namespace fs = std::filesystem;

namespace {

const char* kTaskModule = R"(<taskmodule><tasklist>
  <task ID="1" Name="Pump" Caption="Насос"><taskversion Num="1" Current="true" HdwTRV7="true"><taskconfig><tablelist>
    <table Name="T">
      <field Name="Addr" DataType="DWORD" DataVPF="NULL"/>
      <field Name="Name" DataType="STRING" DataVPF="32"/>
      <field Name="Type" DataType="BYTE"/>
      <field Name="Switch" DataType="BYTE" LookupID="12"/>
      <field Name="Plain" DataType="STRING" LookupID="12"/>
      <field Name="Ratio" DataType="FLOAT"/>
      <field Name="Speed" DataType="WORD"/>
      <field Name="Later" DataType="BYTE" LookupID="12"/>
      <field Name="Mode" DataType="STRING" LookupID="12"/>
    </table>
  </tablelist></taskconfig></taskversion></task>
  <task ID="2" Name="Other" Caption="Другой"><taskversion Num="1" Current="true" HdwTRV7="true"><taskconfig><tablelist>
    <table Name="T"><field Name="Text" DataType="STRING"/></table>
  </tablelist></taskconfig></taskversion></task>
</tasklist>
<dictionarylist><dictionary ID="12" Name="Состояние">
  <dictionaryitem KeyField="1" ValueField="Вкл"/><dictionaryitem KeyField="0" ValueField="Откл"/>
</dictionary></dictionarylist></taskmodule>)";

const char* kSystem = R"(<SYS_ROOT><QOR_Configurator_Data>
  <Task Name="Pump"><Version num="1">
    <Table Name="T" Sheet="Signals">
      <Field Name="Addr" Tag="addr" use_dictionary="false"/>
      <Field Name="Name" Tag="sname"/>
      <Field Name="Type" Tag="stype" fixed_value="3"/>
      <Field Name="Switch" Tag="sw"/>
      <Field Name="Plain" Tag="plain" use_dictionary="false"/>
      <Field Name="Ratio" Tag="ratio"/>
      <Field Name="Mode" Tag="mode"/>
    </Table>
    <Table Name="Undescribed" Sheet="Signals"><Field Name="Addr" Tag="addr"/></Table>
  </Version></Task>
  <Task Name="Other"><Version num="1"><Table Name="T"><Field Name="Text" Tag="text"/></Table></Version></Task>
</QOR_Configurator_Data></SYS_ROOT>)";

class TaskTableWriter : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        fs::create_directories(dir / "tasks");
        fs::create_directories(dir / "bin/Настройки");
        cattest::writeRegistry(dir / "registry.reg", "tasks");
        useRegistry(dir / "registry.reg");
        useProgramFolder(dir / "bin");
        testsupport::writeFile(dir / "tasks/taskmoduleQOR.xml", kTaskModule);
        testsupport::writeFile(dir / "tasks/tasks.xml", cattest::tasksXml({}));
        testsupport::writeFile(dir / "bin/Настройки/system.xml", kSystem);
        testsupport::writeFile(dir / "bin/Настройки/devices.xml", "<DevParams/>");
        ASSERT_FALSE(Globals::catalogueChanged());
        ASSERT_TRUE(cfgEncoder::descriptionFilesChanged());
        ASSERT_TRUE(cfgEncoder::loadDescriptionFiles());
        ASSERT_EQ(Globals::activateTaskVersion("Pump", QOR_Hardware::RV7, -1), 1);
        ASSERT_TRUE(cfgEncoder::activateTask("Pump"));
        ASSERT_EQ(logged(), std::vector<std::string>{});
    }

    _mapColumnPCell row(std::initializer_list<std::pair<const char*, Variant>> cells)
    {
        _mapColumnPCell r(9, "Signals");
        for (const auto& [tag, value] : cells)
            r.setValue(tag, value);
        return r;
    }

    // Writes the row to a new item of the table and gives back its fields as "Name=Value".
    std::vector<std::string> write(const _mapColumnPCell& r, const std::string& table = "T")
    {
        auto item = newXMLBinding<TXMLTableItem>();
        cfgEncoder::writeTableRow(table, *item, r);
        std::vector<std::string> fields;
        for (int i = 0; i < item->count(); ++i)
            fields.push_back(item->item(i)->get_Name() + "=" + item->item(i)->get_Value());
        return fields;
    }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(TaskTableWriter, FieldsInNameOrderWithFixedValues)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(write(row({{"addr", 12}, {"sname", "Pump"}})), (V{"Addr=12", "Name=Pump", "Type=3"}));
    EXPECT_EQ(write(row({{"addr", 12}, {"sname", "Pump"}, {"stype", 5}})), (V{"Addr=12", "Name=Pump", "Type=5"}));
    // A row's cell wins over the fixed value, also when it holds nothing to write.
    EXPECT_EQ(write(row({{"stype", ""}})), V{});
    // "NULL" and empty texts are left out.
    EXPECT_EQ(write(row({{"sname", "NULL"}, {"plain", ""}})), (V{"Type=3"}));
    EXPECT_EQ(logged(), std::vector<std::string>{});
}

TEST_F(TaskTableWriter, NumbersAndDictionaries)
{
    using V = std::vector<std::string>;
    // A numeric field whose cell is no number is left out, with the row error; the rest of the row is written.
    EXPECT_EQ(write(row({{"addr", "abc"}, {"sname", "Pump"}})), (V{"Name=Pump", "Type=3"}));
    EXPECT_EQ(sheetErrors().at("Signals").at(9), "Некорректное число = <abc>.");
    EXPECT_EQ(logged(), std::vector<std::string>{"ОШИБКА!!!   Некорректное число = <abc>.  (9)"});
    clearLog();

    // A numeric field with a dictionary takes the code of the text, without a number check; a field that does not
    // use its dictionary is written as it is.
    EXPECT_EQ(write(row({{"sw", "Вкл"}, {"plain", "Вкл"}})), (V{"Plain=Вкл", "Switch=1", "Type=3"}));
    EXPECT_EQ(write(row({{"sw", "0"}})), (V{"Switch=0", "Type=3"}));
    EXPECT_EQ(write(row({{"sw", "Вкл."}})), (V{"Type=3"}));
    EXPECT_EQ(logged(), std::vector<std::string>{"СИСТЕМНАЯ ОШИБКА!   Globals::findInDictionary = В Cправочнике [12, "
                                                 "Состояние] не найден параметр с именем <Вкл.>."});
}

// A whole-number field takes only a whole number its data type holds, written in plain digits whatever the cell's
// form; a FLOAT field any finite number. Any other cell is the row's one number error, and the field is left out
// (a field with a fixed value too: the row's cell wins).
TEST_F(TaskTableWriter, AWholeNumberFieldTakesOnlyAWholeNumberItsTypeHolds)
{
    using V = std::vector<std::string>;
    const struct {
        const char* tag;
        Variant cell;
        V fields;
        const char* error; // "" for none
    } cases[] = {
        {"addr", Variant(4294967295.0), V{"Addr=4294967295", "Type=3"}, ""},
        {"addr", Variant(0), V{"Addr=0", "Type=3"}, ""},
        {"addr", Variant(" 12 "), V{"Addr=12", "Type=3"}, ""},
        {"addr", Variant("12,0"), V{"Addr=12", "Type=3"}, ""},
        {"addr", Variant("1E3"), V{"Addr=1000", "Type=3"}, ""},
        {"addr", Variant(4294967296.0), V{"Type=3"}, "4294967296"},
        {"addr", Variant(-1), V{"Type=3"}, "-1"},
        {"addr", Variant(2.5), V{"Type=3"}, "2,5"},
        {"addr", Variant("2.5"), V{"Type=3"}, "2.5"},
        {"addr", Variant(1e20), V{"Type=3"}, "1E20"},
        {"addr", Variant(true), V{"Type=3"}, "True"},
        {"stype", Variant(255), V{"Type=255"}, ""},
        {"stype", Variant(256), V{}, "256"},
        {"stype", Variant(0.5), V{}, "0,5"},
        {"ratio", Variant(-2.5), V{"Ratio=-2,5", "Type=3"}, ""},
        {"ratio", Variant(1e20), V{"Ratio=1E20", "Type=3"}, ""},
        {"ratio", Variant("1e400"), V{"Type=3"}, "1e400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.cell.toText().value_or("?"));
        resetErrors(false);
        clearLog();
        EXPECT_EQ(write(row({{c.tag, c.cell}, {"sname", "Pump"}})), [&c] {
            V fields = c.fields;
            fields.insert(std::lower_bound(fields.begin(), fields.end(), "Name=Pump"), "Name=Pump");
            return fields;
        }());
        const auto errors = sheetErrors();
        EXPECT_EQ(errors.contains("Signals") ? errors.at("Signals").at(9) : "",
                  *c.error ? "Некорректное число = <" + std::string(c.error) + ">." : "");
    }
}

// A check goes through a row as writing it does and reports the same: a number that is not one, and a text the
// field's dictionary lacks, whether the field is numeric or not.
TEST_F(TaskTableWriter, ACheckOfARowReportsWhatWritingItReports)
{
    const _mapColumnPCell r = row({{"addr", "abc"}, {"sw", "Вкл."}, {"mode", "Выкл"}, {"sname", "Pump"}});
    std::vector<std::string> written, checked;
    write(r);
    written = logged();
    clearLog();
    resetErrors(false); // a check is a run of its own
    cfgEncoder::checkTableRow("T", r);
    checked = logged();
    EXPECT_EQ(checked, written);
    EXPECT_EQ(checked, (std::vector<std::string>{"ОШИБКА!!!   Некорректное число = <abc>.  (9)",
                                                 "СИСТЕМНАЯ ОШИБКА!   Globals::findInDictionary = В Cправочнике [12, "
                                                 "Состояние] не найден параметр с именем <Выкл>.",
                                                 "СИСТЕМНАЯ ОШИБКА!   Globals::findInDictionary = В Cправочнике [12, "
                                                 "Состояние] не найден параметр с именем <Вкл.>."}));
}

TEST_F(TaskTableWriter, FloatingValuesFollowTheNumberSetting)
{
    EXPECT_EQ(write(row({{"ratio", 1.5}})), (std::vector<std::string>{"Ratio=1,5", "Type=3"}));
    platform::text::setDecimalSeparator('.');
    EXPECT_EQ(write(row({{"ratio", 1.5}})), (std::vector<std::string>{"Ratio=1.5", "Type=3"}));
    platform::text::setDecimalSeparator(',');
}

TEST_F(TaskTableWriter, ANumberTypedAsTextIsWrittenWithTheSettingsSeparatorInAFloatingFieldOnly)
{
    // value typed, separator setting, what the floating field and a text field of the same value get
    const struct {
        const char* typed;
        char separator;
        const char* floating;
    } cases[] = {
        {"0,5", '.', "0.5"}, {"0.5", ',', "0,5"}, {"0,5", ',', "0,5"}, {"-1.25E-3", ',', "-1,25E-3"}, {"7", '.', "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.separator);
        platform::text::setDecimalSeparator(c.separator);
        EXPECT_EQ(
            write(row({{"ratio", c.typed}, {"sname", c.typed}})),
            (std::vector<std::string>{std::string("Name=") + c.typed, std::string("Ratio=") + c.floating, "Type=3"}));
    }
    platform::text::setDecimalSeparator(',');
}

TEST_F(TaskTableWriter, ActiveComponentAndMissingDescriptions)
{
    EXPECT_FALSE(cfgEncoder::activateTask("Missing"));
    EXPECT_EQ(write(row({{"sname", "x"}})), (std::vector<std::string>{"Name=x", "Type=3"})); // Pump stays active
    EXPECT_TRUE(write(row({{"addr", 1}}), "Nowhere").empty());
    // A table system.xml describes but the component's version lacks: every row says so, unchecked rows are written.
    EXPECT_EQ(write(row({{"addr", "abc"}}), "Undescribed"), std::vector<std::string>{"Addr=abc"});
    EXPECT_EQ(write(row({{"addr", 2}}), "Undescribed"), std::vector<std::string>{"Addr=2"});
    const std::string tableMissing = "СИСТЕМНАЯ ОШИБКА!   [\"Велирон\", 'QOR Конфигуратор']>  taskmoduleQOR.xml = в "
                                     "описании Компонента <Pump> не найдена/отсутствует Таблица <Undescribed>.";
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "СИСТЕМНАЯ ОШИБКА!   cfgEncoder::activateTask = Не найдено/отсутствует описание "
                            "Компонента с именем <Missing>.",
                            "СИСТЕМНАЯ ОШИБКА!   [cfgEncoder::writeTableRow] system.xml = в описании Компонента "
                            "<Pump> не найдена/отсутствует Таблица <Nowhere>.",
                            tableMissing, tableMissing}));

    cattest::resetUnits();
    clearLog();
    auto item = newXMLBinding<TXMLTableItem>();
    cfgEncoder::writeTableRow("T", *item, row({}));
    EXPECT_EQ(logged(), std::vector<std::string>{
                            "СИСТЕМНАЯ ОШИБКА!   cfgEncoder::writeTableRow = Не активирован Компонент для записи."});
}

TEST_F(TaskTableWriter, FieldsBoundAtRunTime)
{
    const TaskTable pump("Pump", "T");
    EXPECT_EQ(cfgEncoder::getAppendedFieldTag(pump, "Name"), "sname");
    EXPECT_EQ(cfgEncoder::getAppendedFieldTag(pump, "Speed"), "*app_tag_speed");
    EXPECT_EQ(cfgEncoder::taskDescriptions().at("Pump").tables.at("T").fields.at("Speed").tag.name, "*app_tag_speed");
    EXPECT_EQ(write(row({{"*app_tag_speed", 40}})), (std::vector<std::string>{"Speed=40", "Type=3"}));
    EXPECT_EQ(logged(), std::vector<std::string>{});

    EXPECT_EQ(cfgEncoder::getAppendedFieldTag(pump, "Nothing"), "");
    EXPECT_EQ(cfgEncoder::getAppendedFieldTag(TaskTable("Pump", "Nowhere"), "Name"), "");
    EXPECT_EQ(cfgEncoder::getAppendedFieldTag(TaskTable("Gone", "T"), "Name"), "");
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "СИСТЕМНАЯ ОШИБКА!   [cfgEncoder::getAppendedFieldTag] taskmoduleQOR.xml = В Компонентe "
                            "<Pump> в Таблице <T> отсутствует Поле <Nothing>.",
                            "СИСТЕМНАЯ ОШИБКА!   [cfgEncoder::getAppendedFieldTag] system.xml = в описании Компонента "
                            "<Pump> не найдена/отсутствует Таблица <Nowhere>.",
                            "СИСТЕМНАЯ ОШИБКА!   cfgEncoder::getAppendedFieldTag = Не найдено/отсутствует описание "
                            "Компонента с именем <Gone>."}));

    clearLog();
    const auto tag = stTagData::withNumber("#Type_Code", 5);
    EXPECT_FALSE(cfgEncoder::appendCustomField(pump, "", tag, true, Variant()));
    EXPECT_FALSE(cfgEncoder::appendCustomField(pump, "NotInModule", tag, true, Variant()));
    EXPECT_TRUE(logged().empty());
    // A described field only gets the new tag: its fixed value and flags stay.
    EXPECT_TRUE(cfgEncoder::appendCustomField(pump, "Type", tag, false, Variant(9)));
    const stTableField& type = cfgEncoder::taskDescriptions().at("Pump").tables.at("T").fields.at("Type");
    EXPECT_EQ(type.tag.name, "#type_code");
    EXPECT_EQ(type.tag.column, 5);
    EXPECT_EQ(type.fixedValue, Variant("3"));
    EXPECT_TRUE(type.useDictionary);
    EXPECT_EQ(write(row({{"#type_code", 4}})), (std::vector<std::string>{"Type=4"}));

    EXPECT_FALSE(cfgEncoder::appendCustomField(TaskTable("Gone", "T"), "X", tag, true, Variant()));
    EXPECT_FALSE(cfgEncoder::appendCustomField(TaskTable("Pump", "Nowhere"), "X", tag, true, Variant()));
    EXPECT_EQ(logged().size(), 2u);
    EXPECT_EQ(cfgEncoder::getTaskVersion("Pump"), 1);
    EXPECT_EQ(cfgEncoder::getTaskVersion("Gone"), 0);
}

TEST_F(TaskTableWriter, AFieldBoundAfterTheFirstRowIsCompletedAtOnce)
{
    const TaskTable pump("Pump", "T");
    EXPECT_EQ(write(row({{"sw", "Вкл"}})), (std::vector<std::string>{"Switch=1", "Type=3"}));
    ASSERT_TRUE(cfgEncoder::appendCustomField(pump, "Later", stTagData::withNumber("later", -1), true, Variant()));
    ASSERT_TRUE(cfgEncoder::appendCustomField(pump, "Speed", stTagData::withNumber("speed", -1), true, Variant(7)));
    // The same as it would be in a process whose first row came after the binding.
    EXPECT_EQ(write(row({{"later", "Откл"}, {"speed", "fast"}})), (std::vector<std::string>{"Later=0", "Type=3"}));
    EXPECT_EQ(write(row({})), (std::vector<std::string>{"Speed=7", "Type=3"}));
    EXPECT_EQ(sheetErrors().at("Signals").at(9), "Некорректное число = <fast>.");
}
