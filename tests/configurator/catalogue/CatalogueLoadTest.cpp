// Finding the installed base software, loading its description files, the maps built from them, and noticing a
// change on disk.
#include "CatalogueTestSupport.h"

#include "xml/XMLErrors.h"

#include <chrono>

using namespace pellimor;
using cattest::CatalogueTest;
namespace fs = std::filesystem;

namespace {

// Compared as the whole logged text. The recording log hands texts back without date and time, so
// no prefix has to be stripped here.
const std::string kNotInstalled = "Не установлен дистрибутив \"Велирон\".";

// The path is part of the expected text, so it must be spelled exactly as the loader builds it:
// folder from the registry, separator, file name.
std::string missingFile(const fs::path& path)
{
    return "Дистрибутив \"Велирон\" поврежден!!! Не найдена библиотека параметров 'QOR Конфигуратора' = <" +
           path.string() + ">.";
}

// Expected in two cases that differ for the caller: a file that cannot be parsed, where the load
// throws, and a file with another root element, where it returns false.
std::string blockedFile(const fs::path& path)
{
    return "Дистрибутив \"Велирон\" поврежден!!! Ошибка открытия библиотеки параметров 'QOR Конфигуратора' = <" +
           path.string() + ">.";
}

// Moves a file's last-write time on, as an edit would.
void touch(const fs::path& path)
{
    // Steps from the file's own time, not from the clock, so the result differs from the old time
    // even when the test runs within one tick of a coarse file-system clock.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
}

// An installation in a temporary folder: the registry file, the task folder "tasks" with its two base files,
// and component folders beside them.
class Installation : public CatalogueTest {
protected:
    void SetUp() override
    {
        // The base class resets the catalogue first, so a test starts with nothing loaded and with
        // no file times remembered from the test before.
        CatalogueTest::SetUp();
        useRegistry(dir / "registry.reg");
        // "tasks" and "QOR" are relative. The tests expect them to be resolved against the folder
        // of the registry file, which is why the tree is built in the same temporary folder.
        cattest::writeRegistry(dir / "registry.reg", "tasks", "QOR");
        fs::create_directories(taskFolder());
    }

    fs::path taskFolder() const { return dir / "tasks"; }
    fs::path taskModule() const { return taskFolder() / "taskmoduleQOR.xml"; }
    fs::path taskList() const { return taskFolder() / "tasks.xml"; }

    // Rewrites both base files on each call, so leaving out the modules also empties the component
    // list. The text in rest lands after the closing tasklist tag, still inside the taskmodule
    // root. The task folder must exist already; SetUp creates it.
    void writeBase(const std::string& tasks, const std::vector<std::pair<std::string, std::string>>& modules = {},
                   const std::string& rest = {})
    {
        testsupport::writeFile(taskModule(), cattest::taskModuleXml(tasks, rest));
        testsupport::writeFile(taskList(), cattest::tasksXml(modules));
    }
    // A component description file in the folder "components/<module>" of the task folder.
    void writeComponent(const std::string& module, const std::string& tasks)
    {
        // Folder and file both carry the module name, since the loader looks for "<module>.xml" in
        // the listed folder. The component loads only if writeBase also lists it: "Mail" needs the
        // pair {"Mail", "components\\Mail"}.
        fs::create_directories(taskFolder() / "components" / module);
        testsupport::writeFile(taskFolder() / "components" / module / (module + ".xml"), cattest::taskModuleXml(tasks));
    }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(Installation, TaskFolderWithOrWithoutSeparatorGivesTheSamePaths)
{
    // Written once. The loop below changes only the registry value, so a failing round points to
    // the way that value is read.
    writeBase(cattest::taskXml(1, "System", ""));
    for (const std::string& value :
         {std::string("tasks"), std::string("tasks\\"), std::string("tasks/"), (dir / "tasks").string()}) {
        SCOPED_TRACE(value);
        // Without the reset, the ID 1 checked below could be left over from the previous
        // spelling's load.
        cattest::resetUnits();
        cattest::writeRegistry(dir / "registry.reg", value);
        EXPECT_TRUE(Globals::loadCatalogue());
        EXPECT_EQ(Globals::getTaskID("System"), 1);
    }
    // The log is not cleared inside the loop, so one check covers the loads of all four spellings.
    EXPECT_EQ(logged(), std::vector<std::string>{});
}

TEST_F(Installation, RegistryProblemsMeanNotInstalled)
{
    // The base files are good throughout, so the refusals below can come only from the registry
    // value.
    writeBase(cattest::taskXml(1, "System", ""));
    // Absent value, and a value that does not fit the 256-byte buffer with its terminating zero.
    for (const std::string& value : {std::string(), std::string(256, 'x')}) {
        cattest::resetUnits();
        // An empty string makes writeRegistry leave the TaskDir line out altogether. The other
        // value has 256 characters and would need 257 bytes with its zero, one more than the
        // buffer holds.
        cattest::writeRegistry(dir / "registry.reg", value);
        EXPECT_FALSE(Globals::loadCatalogue());
        EXPECT_TRUE(Globals::catalogueChanged()) << "a failed load is tried again by the next run";
        // Only the last text is compared, because the log keeps growing over the rounds.
        EXPECT_EQ(logged().back(), kNotInstalled);
    }
    // The buffer counts one byte a character, as the ANSI code page does: 200 Cyrillic letters fit.
    cattest::resetUnits();
    // In UTF-8 the 200 letters take 400 bytes, but in the ANSI code page 200, which with the zero
    // makes 201 of 256. A length check on the UTF-8 text would wrongly refuse the value.
    std::string cyrillic;
    for (int i = 0; i < 200; ++i)
        cyrillic += "ж";
    cattest::writeRegistry(dir / "registry.reg", cyrillic);
    EXPECT_FALSE(Globals::loadCatalogue());
    // The folder is never created, so the load still fails, but with the message for a missing
    // file. That tells a value that was read, and came back with its letters intact, from one that
    // was refused.
    EXPECT_EQ(logged().back(), missingFile(dir / cyrillic / "taskmoduleQOR.xml"));
    // The longest value that fits is read.
    cattest::resetUnits();
    // Fills the path up to 255 bytes, which with the zero makes exactly 256. With a temporary path
    // of 30 bytes, 255 - 31 gives 224 letters "y". The subtraction is unsigned, so the temporary
    // path has to stay below 255 bytes.
    const std::string longest = (dir / std::string(255 - (dir.path().string().size() + 1), 'y')).string();
    fs::create_directories(longest);
    // The load needs both base files in the new folder. They are copied from the set written at
    // the start of the test.
    fs::copy(taskModule(), fs::path(longest) / "taskmoduleQOR.xml");
    fs::copy(taskList(), fs::path(longest) / "tasks.xml");
    cattest::writeRegistry(dir / "registry.reg", longest);
    EXPECT_TRUE(Globals::loadCatalogue());
}

TEST_F(Installation, BinFolderFromTheRootFolderOrTheDefault)
{
    writeBase(cattest::taskXml(1, "System", ""));
    ASSERT_TRUE(Globals::loadCatalogue());
    // The relative RootDir "QOR" is resolved beside the registry file and the result ends in a
    // separator. The folder does not exist here, so the path is expected whether or not it is on
    // disk.
    EXPECT_EQ(Globals::binFolder(), (dir / "QOR" / "BIN").string() + "/");
    // Leaving out the third argument drops the RootDir value. The next call has to read the
    // registry again to notice that, and falls back to the fixed default.
    cattest::writeRegistry(dir / "registry.reg", "tasks");
    EXPECT_EQ(Globals::readBinFolder(), "C:\\Program Files\\QOR\\BIN\\");
    // A missing RootDir is no problem worth a message, unlike a missing TaskDir.
    EXPECT_EQ(logged(), std::vector<std::string>{});
}

TEST_F(Installation, MissingOrBrokenBaseFilesChangeNothing)
{
    writeBase(cattest::taskXml(1, "System", ""));
    // The later checks compare against this loaded state, so the test stops here if the load
    // fails.
    ASSERT_TRUE(Globals::loadCatalogue());
    ASSERT_FALSE(Globals::catalogueChanged());

    // tasks.xml deleted: the change test notices it, the reload fails, and the loaded catalogue stays as it was.
    fs::remove(taskList());
    EXPECT_TRUE(Globals::catalogueChanged());
    EXPECT_FALSE(Globals::loadCatalogue());
    // Exactly one message: the change test before the load reports nothing itself.
    EXPECT_EQ(logged(), std::vector<std::string>{missingFile(taskList())});
    EXPECT_EQ(Globals::getTaskID("System"), 1);
    // A failed reload must not count as up to date, or the catalogue would never pick up the file
    // once it is back.
    EXPECT_TRUE(Globals::catalogueChanged());

    // A base file that is not well-formed: its message, then its error goes to the caller.
    clearLog();
    // Puts the deleted list back, so that the module file is the only one at fault from here on.
    testsupport::writeFile(taskList(), cattest::tasksXml({}));
    testsupport::writeFile(taskModule(), "<taskmodule><tasklist>");
    // The load logs and then throws, so a caller has to be ready for the exception as well as for
    // a false result.
    EXPECT_THROW(Globals::loadCatalogue(), EXMLParseError);
    EXPECT_EQ(logged(), std::vector<std::string>{blockedFile(taskModule())});

    // A document of another kind has no root: the message for it, and false.
    clearLog();
    // Well-formed, so the parser has nothing to object to; only the root name is wrong. Hence
    // false instead of an exception, with the same text in the log.
    testsupport::writeFile(taskModule(), "<tasks/>");
    EXPECT_FALSE(Globals::loadCatalogue());
    EXPECT_EQ(logged(), std::vector<std::string>{blockedFile(taskModule())});
    // Still the ID from the first load, after three failed reloads in a row.
    EXPECT_EQ(Globals::getTaskID("System"), 1);

    // Mended: the next load succeeds.
    writeBase(cattest::taskXml(2, "System", ""));
    EXPECT_TRUE(Globals::loadCatalogue());
    // The mended file uses ID 2 instead of 1, so the value proves that the new text was read.
    EXPECT_EQ(Globals::getTaskID("System"), 2);
}

TEST_F(Installation, ReloadsWhenABaseOrComponentFileChanges)
{
    writeComponent("Mail", cattest::taskXml(50, "MailNotify", ""));
    // The folder is listed with a backslash, as on Windows, and must still lead to the file that
    // writeComponent creates with the platform's own separator.
    writeBase(cattest::taskXml(1, "System", ""), {{"Mail", "components\\Mail"}});
    EXPECT_FALSE(Globals::catalogueChanged()); // the first run loads
    EXPECT_FALSE(Globals::catalogueChanged());
    // The test has not called loadCatalogue yet, so this ID shows that the first change test did
    // the loading, component files included.
    EXPECT_EQ(Globals::getTaskID("MailNotify"), 50);

    // One file at a time, so that each of the three is shown to be watched. Their contents stay
    // the same: a newer time alone is enough to ask for a reload.
    for (const fs::path& file : {taskModule(), taskList(), taskFolder() / "components/Mail/Mail.xml"}) {
        SCOPED_TRACE(file);
        touch(file);
        EXPECT_TRUE(Globals::catalogueChanged());
        EXPECT_TRUE(Globals::loadCatalogue());
        // The reload has to store the new times, or each later run would load again.
        EXPECT_FALSE(Globals::catalogueChanged());
    }
    // What a reload reads is what the files say now, versions and dictionaries included.
    Globals::activateTaskVersion("System", QOR_Hardware::RV7, -1);
    // System had no tables before and gets a table "Main", a new ID and a dictionary. Anything
    // left over from the version activated above would show as a missing table.
    testsupport::writeFile(taskModule(),
                           cattest::taskModuleXml(cattest::taskXml(7, "System", "<table Name=\"Main\"/>"),
                                                  "<dictionarylist><dictionary ID=\"3\" Name=\"d\"><dictionaryitem "
                                                  "KeyField=\"1\" ValueField=\"Вкл\"/></dictionary></dictionarylist>"));
    touch(taskModule());
    EXPECT_TRUE(Globals::catalogueChanged());
    ASSERT_TRUE(Globals::loadCatalogue());
    EXPECT_EQ(Globals::getTaskID("System"), 7);
    stTaskTable* table = nullptr;
    // The reload drops what activation built, so the version has to be activated again before its
    // fields can be asked for.
    EXPECT_EQ(Globals::activateTaskVersion("System", QOR_Hardware::RV7, -1), 1);
    EXPECT_TRUE(Globals::obtainTableFields("System", "Main", &table));
    EXPECT_EQ(Globals::findDictionaryKey("Вкл", 3), "1");
    EXPECT_EQ(logged(), std::vector<std::string>{});
}

TEST_F(Installation, ComponentFilesMissingOrBrokenCostOnlyTheirComponents)
{
    writeComponent("Mail", cattest::taskXml(50, "MailNotify", ""));
    writeComponent("Arc", cattest::taskXml(60, "TessalyTCP_IP", ""));
    // "Gone" comes first and has no file, so the two after it show that the loader goes on. "Arc"
    // is listed with a forward slash, "Mail" with a backslash; both must work.
    writeBase(cattest::taskXml(1, "System", ""),
              {{"Gone", "components\\Gone"}, {"Mail", "components\\Mail"}, {"Arc", "components/Arc"}});
    EXPECT_TRUE(Globals::loadCatalogue());
    // The folder appears as tasks.xml spells it, backslash included, not as the resolved path.
    EXPECT_EQ(logged(),
              std::vector<std::string>{"Файл описания компонента <Gone.xml> отсутствует в папке <components\\Gone>."});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Файл описания компонента отсутствует");
    EXPECT_EQ(boxes.boxes()[0].icon, platform::win::BoxIcon::Error);
    EXPECT_EQ(Globals::getTaskID("MailNotify"), 50);
    EXPECT_EQ(Globals::getTaskID("TessalyTCP_IP"), 60);
    // Counts component names, here MailNotify and TessalyTCP_IP. The base task System is not among
    // them.
    EXPECT_EQ(Globals::ownFileTasks().size(), 2u);

    // Every run tries again until the file is there.
    EXPECT_TRUE(Globals::catalogueChanged());
    fs::create_directories(taskFolder() / "components/Gone");
    // A bare task element as root: the file now exists and parses, but it is not a component
    // description.
    testsupport::writeFile(taskFolder() / "components/Gone/Gone.xml", cattest::taskXml(70, "Gone", ""));
    clearLog();
    EXPECT_TRUE(Globals::loadCatalogue());
    EXPECT_EQ(logged().size(), 1u); // "Gone.xml" has no taskmodule root: broken
    // The recorded boxes are never cleared in this test, so the newest one is at the back.
    EXPECT_EQ(boxes.boxes().back().title, "Ошибка загрузки описания компонента");

    // A file broken after it loaded keeps its description in force.
    testsupport::writeFile(taskFolder() / "components/Mail/Mail.xml", "<taskmodule><tasklist>");
    EXPECT_TRUE(Globals::catalogueChanged());
    clearLog();
    EXPECT_TRUE(Globals::loadCatalogue());
    // "Gone" is still broken and is listed first, so its message takes index 0 and that of "Mail"
    // index 1.
    ASSERT_EQ(logged().size(), 2u);
    const std::string mailPath = (taskFolder() / "components/Mail/Mail.xml").string();
    // Only the beginning is compared, because the parser's own error text follows the last "<".
    EXPECT_TRUE(logged()[1].starts_with("Ошибочный файл описания компонента <" + mailPath + ">. \n\n<")) << logged()[1];
    EXPECT_EQ(Globals::getTaskID("MailNotify"), 50);
    // The load returned true, yet the problem still shows in the error status.
    EXPECT_EQ(errorStatus(), kStatusProblem);
}

TEST_F(Installation, DuplicatesAreReportedAndTheFirstDefinitionWins)
{
    // Caption "Система" is shared by the tasks 1, 3 and 4. Tasks 6 and 7 are written out by hand
    // because taskXml puts the name in place of an empty caption and could not produce a task
    // without one.
    const std::string base = cattest::taskXml(1, "System", "", "Система") + cattest::taskXml(2, "LLC", "", "Связь") +
                             cattest::taskXml(70000, "Wide", "", "Широкий") +
                             cattest::taskXml(3, "server61850", "", "Система") +
                             cattest::taskXml(4, "server61850", "", "Система") + cattest::taskXml(5, "NoCaption1", "") +
                             "<task ID=\"6\" Name=\"A\"/><task ID=\"7\" Name=\"B\"/>";
    writeComponent("Own", cattest::taskXml(10, "System", "", "Система") + cattest::taskXml(11, "OwnOnly", ""));
    writeBase(base, {{"Own", "components\\Own"}});
    ASSERT_TRUE(Globals::loadCatalogue());
    // A repeated caption is reported once, however many tasks share it. The name System is
    // reported twice because the map by name and the map of IDs are filled separately. The
    // repeated name server61850 gives no message.
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "taskmoduleQOR.xml:   Компонент с заголовоком <> уже существует.",
                  "taskmoduleQOR.xml:   Компонент с заголовоком <Система> уже существует.",
                  "СИСТЕМНАЯ ОШИБКА!   Globals::loadTasksByName = Компонент с именем <System> уже существует.",
                  "СИСТЕМНАЯ ОШИБКА!   Globals::loadTasksIDs = Компонент с именем <System> уже существует.",
              }));
    // The base file comes before the component files, so its ID 1 stands against 10 from "Own".
    EXPECT_EQ(Globals::getTaskID("System"), 1);
    // IDs are cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(Globals::getTaskID("Wide"), 4464);
    EXPECT_EQ(Globals::getTaskID("server61850"), 0);
    // Names are case-sensitive, and an unknown name gives 0.
    EXPECT_EQ(Globals::getTaskID("system"), 0);
    // System from "Own" lost to the base definition, so it does not count as a task of its own
    // file.
    EXPECT_EQ(Globals::ownFileTasks(), (std::set<std::string, std::less<>>{"OwnOnly"}));
}

TEST_F(Installation, DictionariesAndDeviceClassesComeFromTheBaseDescriptionOnly)
{
    // In one byte 259 is 3 (259 - 256), so the second dictionary falls on the ID of the first.
    // Both device classes belong to task 1.
    const std::string rest =
        "<dictionarylist>"
        "<dictionary ID=\"3\" Name=\"первый\"><dictionaryitem KeyField=\"1\" ValueField=\"a\"/></dictionary>"
        "<dictionary ID=\"259\" Name=\"второй\"><dictionaryitem KeyField=\"2\" ValueField=\"b\"/></dictionary>"
        "</dictionarylist><devclasslist>"
        "<devclass TaskID=\"1\"><devclassIPFM Protocol=\"1\" HdwRV7=\"true\"/></devclass>"
        "<devclass TaskID=\"1\"><devclassIPFM Protocol=\"2\" HdwRV7=\"true\"/></devclass>"
        "</devclasslist>";
    // Closes the tasklist early and opens another at the end, so that the closing tag added by
    // taskModuleXml still has its partner and the foreign dictionary sits directly under the root.
    writeComponent("Own",
                   cattest::taskXml(9, "Own", "") +
                       "</tasklist><dictionarylist><dictionary ID=\"4\" Name=\"чужой\"/></dictionarylist><tasklist>");
    writeBase(cattest::taskXml(1, "System", ""), {{"Own", "components\\Own"}}, rest);
    ASSERT_TRUE(Globals::loadCatalogue());
    // One, not three: dictionary 259 falls on 3, and dictionary 4 of the component file is
    // ignored.
    EXPECT_EQ(Globals::counts().dictionaries, 1u);
    EXPECT_EQ(Globals::counts().deviceClasses, 1u);
    // The first dictionary with an ID is kept, the opposite of the rule for device classes below.
    EXPECT_EQ(Globals::findDictionaryValue("1", 3), "a");
    const stDevclass& devclass = Globals::findDevClass("System");
    EXPECT_EQ(devclass.byHardware.at(QOR_Hardware::RV7).byProtocol.begin()->first, 2); // the later class wins
}

TEST_F(CatalogueTest, FileTimesAndTheSettingsSearch)
{
    testsupport::TempDir dir;
    const fs::path file = dir / "f.xml";
    // Zero stands for a file that is not there. The function updates this value, so each call
    // compares against what the call before saw.
    std::int64_t stored = 0;
    EXPECT_FALSE(Globals::fileChanged(file.string(), stored)); // never there
    testsupport::writeFile(file, "x");
    // A file seen for the first time counts as changed, and the call stores its time, which is why
    // the same question gives false on the next line.
    EXPECT_TRUE(Globals::fileChanged(file.string(), stored));
    EXPECT_FALSE(Globals::fileChanged(file.string(), stored));
    touch(file);
    EXPECT_TRUE(Globals::fileChanged(file.string(), stored));
    fs::remove(file);
    EXPECT_TRUE(Globals::fileChanged(file.string(), stored)); // once
    EXPECT_EQ(stored, 0);
    EXPECT_FALSE(Globals::fileChanged(file.string(), stored));

    // The program in dir/bin; copies of system.xml in its settings folder, beside it and above it.
    const fs::path bin = dir / "bin";
    fs::create_directories(bin / "Настройки");
    useProgramFolder(bin);
    // Goes from the weakest place to the strongest: above the program, beside it, in its settings
    // folder. The earlier copies stay on disk, so each new one has to win over them.
    for (const fs::path& copy : {dir / "system.xml", bin / "system.xml", bin / "Настройки/system.xml"}) {
        testsupport::writeFile(copy, "<SYS_ROOT/>");
        // Starts empty in each round, because a stored path that exists would be kept and no
        // search made.
        std::string path;
        Globals::findSettingsFile(path, "system.xml");
        EXPECT_EQ(path, copy.lexically_normal().string());
    }
    std::string kept = (dir / "system.xml").string();
    Globals::findSettingsFile(kept, "system.xml");
    EXPECT_EQ(kept, (dir / "system.xml").string()) << "a stored path that exists is kept";
    EXPECT_TRUE(boxes.boxes().empty());

    // Neither the stored path nor the file asked for exists. The stale path must be emptied, not
    // left for the caller to open.
    std::string none = (dir / "gone.xml").string();
    Globals::findSettingsFile(none, "devices.xml");
    EXPECT_EQ(none, "");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Файл  \"devices.xml\"  не найден.");
    EXPECT_EQ(boxes.boxes()[0].title, "Ошибка загрузки");
    // The failed search is told to the user in a box only; the log stays empty.
    EXPECT_EQ(logged(), std::vector<std::string>{});
}
