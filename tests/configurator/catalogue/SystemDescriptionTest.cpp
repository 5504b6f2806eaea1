// system.xml: the component descriptions with their versions and version chains, the Defines, the column codes
// by sheet; and the loading of system.xml and devices.xml with what a failed load leaves behind.
#include "CatalogueTestSupport.h"

#include "vocabulary/TagSets.h"
#include "xml/XMLErrors.h"

#include <chrono>

using namespace pellimor;
using cattest::CatalogueTest;
namespace fs = std::filesystem;

namespace {

// Both arguments go in as raw markup, without escaping, so a test can pass elements that the
// loader must reject. Without defines the DefinesList is still written, just empty.
std::string systemXml(const std::string& tasks, const std::string& defines = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SYS_ROOT><DefinesList>" + defines +
           "</DefinesList><QOR_Configurator_Data>" + tasks + "</QOR_Configurator_Data></SYS_ROOT>\n";
}

// A useVersion of 0 leaves the attribute out, so a version with no successor in its chain is the
// default. version(3, t, 1) gives <Version num="3" use_version="1"> around t.
std::string version(int num, const std::string& tables, int useVersion = 0)
{
    // The text has to begin with "<Version": a test below inserts an attribute at offset 8,
    // directly behind the element name.
    return "<Version num=\"" + std::to_string(num) + "\"" +
           (useVersion ? " use_version=\"" + std::to_string(useVersion) + "\"" : std::string()) + ">" + tables +
           "</Version>";
}

// The text has to begin with "<Table", since a test inserts an attribute at offset 6. The Sheet
// attribute is written even when the sheet name is empty.
std::string table(const std::string& name, const std::string& fields, const std::string& sheet = "Signals")
{
    return "<Table Name=\"" + name + "\" Sheet=\"" + sheet + "\">" + fields + "</Table>";
}

// The last argument is attribute text ready for the element, such as use_dictionary="0"; the
// helper only puts a space before it.
std::string field(const std::string& name, const std::string& tag, const std::string& more = {})
{
    return "<Field Name=\"" + name + "\" Tag=\"" + tag + "\"" + (more.empty() ? "" : " " + more) + "/>";
}

// The table names and, per table, its field names.
std::map<std::string, std::vector<std::string>> shape(const stContrTask& task)
{
    std::map<std::string, std::vector<std::string>> result;
    for (const auto& [name, t] : task.tables) {
        // The lookup creates the entry before any field is seen, so a table without fields still
        // appears in the result, as {"Only1", {}} does below.
        auto& fields = result[name];
        for (const auto& [fieldName, f] : t.fields)
            fields.push_back(fieldName);
    }
    return result;
}

// Calls the component reader directly on a document and collects what it gives in the test's own
// maps, so the tests can read many texts without going through the file change check and the
// message boxes of a full load.
class SystemDescription : public CatalogueTest {
protected:
    // Reads the components of a system.xml text, with the versions the user chose.
    _mapContrTasks read(const std::string& xml, const _mapComponentVersions& userVersions = {})
    {
        // The source keeps its own copy of the map. The parameter may be a temporary of the
        // calling test, and a captured reference would dangle once read has returned.
        cfgEncoder::setComponentVersionsSource([userVersions] { return userVersions; });
        testsupport::writeFile(dir / "system.xml", xml);
        _mapContrTasks descriptions;
        // The codes are a second output beside the returned descriptions. Clearing them keeps
        // those of an earlier text out of the sets a test compares in full.
        codes.clear();
        // An EConvertError from here passes through to the test, which is what the EXPECT_THROW
        // checks rely on.
        cfgEncoder::loadTasksData(loadSystemDocument(dir / "system.xml"), &descriptions, &codes);
        return descriptions;
    }

    testsupport::TempDir dir;
    _mapSheetColumnCodes codes;
};

} // namespace

TEST_F(SystemDescription, ChoosesTheVersionAndFollowsItsChain)
{
    // The versions stand out of order and 2 occurs twice. Without a user's choice the highest
    // number, 3, must win rather than the first or last in the file, and of the two versions 2 the
    // earlier one counts: T2 is expected, Twice is not.
    const std::string task = "<Task Name=\"C\">" + version(1, table("T1", field("F", "a"))) +
                             version(3, table("T3", field("F", "b"))) + version(2, table("T2", field("F", "c"))) +
                             version(2, table("Twice", "")) + "</Task>";
    struct Case {
        int userVersion; // 0: none given
        int version;
        std::vector<std::string> tables;
    };
    // A negative choice such as -4 behaves like none and gives version 3. No version here has a
    // use_version, so each case yields the tables of one version only.
    for (const Case& c : {Case{0, 3, {"T3"}}, Case{2, 2, {"T2"}}, Case{-4, 3, {"T3"}}}) {
        // A 0 becomes an empty map, not an entry of C with 0, so the first case tests a component
        // the user's choices do not mention.
        const auto descriptions = read(systemXml(task), c.userVersion ? _mapComponentVersions{{"C", c.userVersion}}
                                                                      : _mapComponentVersions{});
        ASSERT_TRUE(descriptions.contains("C"));
        EXPECT_EQ(descriptions.at("C").version, c.version);
        std::vector<std::string> tables;
        for (const auto& [name, t] : descriptions.at("C").tables)
            tables.push_back(name);
        EXPECT_EQ(tables, c.tables);
    }
    EXPECT_EQ(logged(), std::vector<std::string>{});
    // A positive choice that does not exist has no fallback to version 3: the component is left
    // out and the error status is set.
    EXPECT_TRUE(read(systemXml(task), {{"C", 5}}).empty());
    EXPECT_EQ(logged(), std::vector<std::string>{"user.xml:  Не найдена версия <5> Компонента <C>."});
    EXPECT_EQ(errorStatus(), kStatusProblem);
}

TEST_F(SystemDescription, AChainMergesOlderTablesAndStopsWhereItWouldLoop)
{
    // The chain goes from 3 to 1. Table T has A and B in version 3, B and C in version 1: the
    // merged table takes C from the older one but keeps version 3's B and its sheet, Signals.
    const std::string merged =
        "<Task Name=\"Merged\">" +
        version(3, table("T", field("A", "#signal_name") + field("B", "#b"), "Signals") + table("Only3", ""), 1) +
        version(1, table("T", field("B", "#b1") + field("C", "#c"), "Unit") + table("Only1", "")) + "</Task>";
    // Reading starts at 3, goes to 2 and is sent back to 3. It stops there with a message, and the
    // component stays with the tables of both versions.
    const std::string looped =
        "<Task Name=\"Loop\">" + version(2, table("T2", ""), 3) + version(3, table("T3", ""), 2) + "</Task>";
    // Version 3 itself exists, but its chain leads to a missing 7. That drops the whole component,
    // including the table T3 already described.
    const std::string broken = "<Task Name=\"Broken\">" + version(3, table("T3", ""), 7) + "</Task>";
    // A component whose only version is 0 is kept, yet its table T0 is not taken over, and nothing
    // is logged about it.
    const std::string zero = "<Task Name=\"Zero\">" + version(0, table("T0", "")) + "</Task>";
    // All four go through one read, which shows that a looping or broken component does not keep
    // the others from being loaded.
    const auto descriptions = read(systemXml(merged + looped + broken + zero));

    const stContrTask& m = descriptions.at("Merged");
    EXPECT_EQ(m.version, 3);
    EXPECT_EQ(shape(m),
              (std::map<std::string, std::vector<std::string>>{{"Only1", {}}, {"Only3", {}}, {"T", {"A", "B", "C"}}}));
    EXPECT_EQ(m.tables.at("T").sheet, "Signals");
    EXPECT_EQ(m.tables.at("T").fields.at("B").tag.name, "#b"); // version 3's field
    // The older table's codes are listed under its own sheet, Unit, although the merged table
    // belongs to Signals. #b1 is among them even though its field lost to version 3's B.
    EXPECT_EQ(codes.at("Unit"), (std::set<std::string, std::less<>>{"#b1", "#c"}));

    EXPECT_EQ(shape(descriptions.at("Loop")),
              (std::map<std::string, std::vector<std::string>>{{"T2", {}}, {"T3", {}}}));
    EXPECT_FALSE(descriptions.contains("Broken"));
    EXPECT_EQ(descriptions.at("Zero").version, 0);
    EXPECT_TRUE(descriptions.at("Zero").tables.empty());
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "system.xml:  Цепочка 'use_version' Компонента <Loop> повторно ссылается на версию <3>; "
                            "чтение версий прекращено.",
                            "user.xml:  Не найдена версия <7> Компонента <Broken>."}));
}

TEST_F(SystemDescription, TablesFieldsAndColumnCodes)
{
    // Name occurs twice to show which tag wins, Fixed has a value but no tag, and the
    // use_dictionary values cover a digit and a word in capitals.
    const std::string fields = field("Name", "SigName") + field("Fixed", "", "fixed_value=\"7\"") +
                               field("Plain", "#signal_type", "use_dictionary=\"0\"") + field("Name", "other") +
                               field("Yes", "#x", "use_dictionary=\"TRUE\"");
    // The insertion at offset 6 turns the second table into <Table Component="x" Name="Foreign"
    // ...>. Its code #y must then be missing from the codes of Signals as well. Task A is given a
    // second time at the end.
    const std::string xml =
        systemXml("<Task Name=\"A\">" +
                  version(1, table("T", fields) +
                                 table("Foreign", field("F", "#y"), "Signals").replace(6, 0, " Component=\"x\"")) +
                  "</Task><Task Name=\"B\">" + version(1, table("T", "", "")) + "</Task><Task Name=\"A\">" +
                  version(1, table("Again", "")) + "</Task>");
    const auto descriptions = read(xml);
    EXPECT_EQ(logged(), std::vector<std::string>{"Компонент замещен:   A"});
    EXPECT_EQ(errorStatus(), 0); // a replaced component is news, not an error
    ASSERT_EQ(descriptions.size(), 2u);
    const stContrTable& t = descriptions.at("A").tables.at("T");
    // The size of 1 also shows that the table Again, from the second task named A, is not among
    // A's tables.
    EXPECT_EQ(descriptions.at("A").tables.size(), 1u); // the table of another component is skipped
    // The first field of the name wins, and its tag SigName is stored in lower case.
    EXPECT_EQ(t.fields.at("Name").tag.name, "signame");
    EXPECT_EQ(t.fields.at("Name").tag.column, -1);
    // Without the attribute a field uses its dictionary; only an explicit false value turns that
    // off.
    EXPECT_TRUE(t.fields.at("Name").useDictionary);
    EXPECT_FALSE(t.fields.at("Plain").useDictionary);
    EXPECT_TRUE(t.fields.at("Yes").useDictionary);
    EXPECT_TRUE(t.fields.at("Fixed").hasFixedValue);
    EXPECT_EQ(t.fields.at("Fixed").fixedValue, platform::text::Variant("7"));
    EXPECT_EQ(t.fields.at("Fixed").tag.name, "");
    EXPECT_FALSE(t.prepared);
    // Every tag joins the codes of its sheet, also that of a field that lost to an earlier one of its name.
    EXPECT_EQ(codes.at("Signals"), (std::set<std::string, std::less<>>{"#signal_type", "#x", "other", "signame"}));
    // at() throws for a missing key, so this also demands that a sheet gets its set when its table
    // contributes no code.
    EXPECT_TRUE(codes.at("").empty());

    clearLog();
    // A root without the configurator's data is no exception: the result is empty and a message is
    // logged. Values that cannot be read, as in the checks that follow, throw instead.
    EXPECT_TRUE(read("<SYS_ROOT/>").empty());
    EXPECT_EQ(logged(), std::vector<std::string>{
                            "system.xml:  Не найдены 'Описания таблиц и компонентов \"QOR Конфигуратора\"'."});
    EXPECT_THROW(read(systemXml("<Task Name=\"A\"><Version/></Task>")), EConvertError);
    // The insertion at offset 8 puts use_version="x" behind the element name, so the number of the
    // chain is what fails to convert, while num is valid.
    EXPECT_THROW(
        read(systemXml("<Task Name=\"A\">" + version(1, "", 0).replace(8, 0, " use_version=\"x\"") + "</Task>")),
        EConvertError);
    // A word that is not a known truth value is refused rather than taken as false.
    EXPECT_THROW(read(systemXml("<Task Name=\"A\">" + version(1, table("T", field("F", "t", "use_dictionary=\"no\""))) +
                                "</Task>")),
                 EConvertError);
}

namespace {

// Works on cfgEncoder's shared state through real files in the program folder, so a test sees what
// one load leaves for the next.
class SettingsFiles : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        fs::create_directories(dir / "Настройки");
        useProgramFolder(dir.path());
        // Signals is defined twice, and the tests expect the first value, so a later duplicate
        // does not overwrite it.
        write("system.xml",
              systemXml("<Task Name=\"A\">" + version(1, table("T", field("F", "#new_code"))) + "</Task>",
                        "<Define value=\"Signals\" to=\"Сигналы\"/><Define value=\"Signals\" to=\"Второй\"/>"));
        write("devices.xml",
              "<DevParams><DevicesList><Device id=\"D\" protocol=\"modbus\"/></DevicesList></DevParams>");
    }

    void write(const std::string& name, const std::string& text)
    {
        const fs::path path = dir / "Настройки" / name;
        const bool existed = fs::exists(path);
        // The old time has to be read before the file is written, because writing changes it. Each
        // rewrite then ends up one second after the previous time, and the change check can tell
        // two quick writes apart.
        const auto before = existed ? fs::last_write_time(path) : fs::file_time_type();
        testsupport::writeFile(path, text);
        if (existed) // a new time even within the file system's resolution
            fs::last_write_time(path, before + std::chrono::seconds(1));
    }

    // False has two meanings here: nothing changed, so no load was tried, or the load failed. A
    // true result proves both a detected change and a successful load.
    bool run() { return cfgEncoder::descriptionFilesChanged() && cfgEncoder::loadDescriptionFiles(); }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(SettingsFiles, LoadDefinesAndSheetCodes)
{
    ASSERT_TRUE(run());
    EXPECT_FALSE(cfgEncoder::descriptionFilesChanged());
    EXPECT_EQ(cfgEncoder::getDefine("Signals"), "Сигналы");
    EXPECT_EQ(cfgEncoder::xmlDevices().at("D").settings.at("#protocol"), "MODBUS");
    EXPECT_EQ(logged(), std::vector<std::string>{});
    // An unknown Define gives an empty text instead of an exception, but it is logged and sets the
    // error status.
    EXPECT_EQ(cfgEncoder::getDefine("Unit"), "");
    EXPECT_EQ(logged(), std::vector<std::string>{"Внимание!!!  system.xml:  Не найден Define = Unit."});
    EXPECT_EQ(errorStatus(), kStatusProblem);

    _mapCodeTag tags;
    // One entry matches a code of the sheet and has a kind of its own, the other is unknown to it.
    // Adding the sheet's tags must neither reset the first nor remove the second.
    tags.emplace("#new_code", stTagData::withKind("#new_code", tagkind::optional));
    tags.emplace("#other", stTagData::withKind("#other", tagkind::ordinary));
    cfgEncoder::addSheetTags("Signals", &tags);
    EXPECT_EQ(tags.at("#new_code").kind, tagkind::optional); // an entry the set has keeps it
    // No table is on the sheet Unit, so nothing is added and the set keeps its two entries.
    cfgEncoder::addSheetTags("Unit", &tags);
    EXPECT_EQ(tags.size(), 2u);

    // A code that a later system.xml drops stays until the program ends.
    write("system.xml", systemXml("<Task Name=\"A\">" + version(1, table("T", field("F", "#later"))) + "</Task>"));
    ASSERT_TRUE(run());
    // An empty set shows what the sheet itself supplies: #later from the new file and #new_code
    // from the first one, both with the defaults for tags not given by the caller.
    _mapCodeTag fresh;
    cfgEncoder::addSheetTags("Signals", &fresh);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh.at("#later").column, -1);
    EXPECT_EQ(fresh.at("#later").kind, tagkind::ordinary);
    EXPECT_TRUE(fresh.contains("#new_code"));
}

TEST_F(SettingsFiles, AFailedLoadKeepsWhatWasLoadedAndIsTriedAgain)
{
    ASSERT_TRUE(run());
    // A component is made active so that the test can see when the pointer to it survives a failed
    // load and when a successful one resets it.
    ASSERT_TRUE(cfgEncoder::activateTask("A"));
    // The message box shows the path in normal form, so the expected text has to be brought into
    // that form too.
    const auto path = (dir / "Настройки/system.xml").lexically_normal().string();

    struct Case {
        const char* name;
        std::string text;
        std::string box; // the message box's text after the path
    };
    // The expected texts are compared as beginnings. For the file that is not well-formed only the
    // blank line after the path is fixed, leaving the parser's own wording open.
    const std::vector<Case> cases = {
        {"not well-formed", "<SYS_ROOT><QOR_Configurator_Data>", "\n\n"},
        {"another root", "<DevParams/>", "."},
        // A value is read as the file is loaded: one of the wrong kind, or one the reading needs and the file lacks,
        // names the file and the element before a run reads a sheet.
        {"a value of the wrong kind", systemXml("<Task Name=\"B\"><Version num=\"x\"/></Task>"),
         "\n\nЗначение \"x\" атрибута \"num\" элемента <Version> не является целым числом"},
        {"a number it needs and lacks", systemXml("<Task Name=\"B\"><Version/></Task>"),
         "\n\nНе задано значение атрибута \"num\" элемента <Version>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes of the previous case would otherwise spoil the count of exactly one per failed
        // load.
        boxes.clear();
        write("system.xml", c.text);
        EXPECT_TRUE(cfgEncoder::descriptionFilesChanged());
        EXPECT_FALSE(cfgEncoder::loadDescriptionFiles());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].title, "Ошибка загрузки");
        EXPECT_TRUE(boxes.boxes()[0].text.starts_with("Некорректный файл:  \"" + path + "\"" + c.box))
            << boxes.boxes()[0].text;
        EXPECT_EQ(cfgEncoder::getDefine("Signals"), "Сигналы");
        EXPECT_NE(cfgEncoder::activeTask(), nullptr);
        EXPECT_TRUE(cfgEncoder::descriptionFilesChanged()) << "the next run tries again";
    }

    EXPECT_TRUE(cfgEncoder::taskDescriptions().contains("A"));

    // devices.xml broken: system.xml loads, devices.xml keeps its types, and the run fails until it is mended.
    write("system.xml", systemXml("<Task Name=\"B\">" + version(1, "") + "</Task>"));
    // The two files succeed or fail separately: system.xml is valid here and takes effect, though
    // the load as a whole returns false because of this one.
    write("devices.xml", "<DevParams><ATableTransformsList><Table id=\"t\"><Item EV=\"300\" PV=\"1\"/></Table>"
                         "</ATableTransformsList></DevParams>");
    EXPECT_TRUE(cfgEncoder::descriptionFilesChanged());
    boxes.clear();
    EXPECT_FALSE(cfgEncoder::loadDescriptionFiles());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].text.starts_with(
        "Некорректный файл:  \"" + (dir / "Настройки/devices.xml").lexically_normal().string() + "\"\n\n"))
        << boxes.boxes()[0].text;
    EXPECT_TRUE(cfgEncoder::taskDescriptions().contains("B"));
    EXPECT_EQ(cfgEncoder::activeTask(), nullptr); // it pointed into the descriptions replaced
    EXPECT_TRUE(cfgEncoder::xmlDevices().contains("D"));
    // Nothing of the table in the rejected file has been taken over.
    EXPECT_TRUE(cfgEncoder::xmlTransformTables().empty());
    EXPECT_TRUE(cfgEncoder::descriptionFilesChanged());

    // Only this file is rewritten. An empty root is valid and replaces the device types, so D,
    // which outlived the failed load, is now gone.
    write("devices.xml", "<DevParams/>");
    EXPECT_TRUE(run());
    EXPECT_TRUE(cfgEncoder::xmlDevices().empty());
    EXPECT_FALSE(cfgEncoder::descriptionFilesChanged());

    // A file that is gone: the search shows it, and the load fails.
    fs::remove(dir / "Настройки/devices.xml");
    // Cleared before the check and not just before the load, as either call may report the missing
    // file; the test therefore asks for at least one box and looks at the first.
    boxes.clear();
    EXPECT_TRUE(cfgEncoder::descriptionFilesChanged());
    EXPECT_FALSE(cfgEncoder::loadDescriptionFiles());
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Файл  \"devices.xml\"  не найден. Искали:\n", 0), 0u);
}
