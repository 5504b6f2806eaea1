// The module-configuration document written into the model folder (the whole substation, or one node's share), the
// project-wide part of the dictionaries document, and the look-up of the archive of the model registered for a
// folder.
#include "ConfigurationFixture.h"
#include "ModelTestSupport.h"

#include "TestSupport.h"

#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"

#include <filesystem>
#include <thread>

using namespace pellimor;
using modeltest::ModelTest;
using modeltest::Variant;

namespace fs = std::filesystem;

namespace {

// The fixture fills a model in memory with one small substation, and the tests compare what
// processModelXmlFile and saveDictionariesXml write from it. Model documents are staged in
// outputFiles and can be read back only after commit. The pointers kp1 and kp91 belong to the
// model filled last, so they must not be used once that model is gone.
class ModelDocument : public ModelTest {
protected:
    // The small substation of tests/fixtures/model/model_small.xml.
    void fill(qorConfiguration& model)
    {
        kp1 = model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
        kp91 = model.addController(node(5, "KP91", "RV7", 91), kOriginWorkbook);
        // These rows come from row() because node() would also give them a "#node_id"; they carry
        // only a description, a type and an address.
        for (const int address : {200, 150, 254}) {
            model.addController(row(6, {{"#descr", "Коммутатор " + std::to_string(address)},
                                        {"#controller_type", "CISCO"},
                                        {"#net_address", address}}),
                                kOriginWorkbook);
        }
        // A std::list keeps its elements in place, which matters because the model is given raw
        // pointers to these rows. The rows cover a full device, a reserved one, ones with hardly
        // any cells, and a device type spelled in two letter cases.
        devices = {
            row(10, {{"src_#module_short_name", "Счётчик"},
                     {"src_#module_type", "MODBUS"},
                     {"#controller_port", "com1"},
                     {"#module_addr", 2},
                     {"#module_num", 3},
                     {"#allocation", "Шкаф"}}),
            row(11, {{"src_#module_type", "SPA"},
                     {"#controller_port", "com1"},
                     {"#module_addr", 10},
                     {"#module_num", 4},
                     {"#m_reserv", "да"},
                     {"#retranslate_id", "R1"}}),
            row(12, {{special::device_type->name, "TolVANE"}, {"src_#module_type", "QOR"}}),
            row(13, {{"src_#module_type", "GPS NMEA PPS"}}),
            row(14, {{special::device_type->name, "tolvane"}, {"src_#module_type", "X"}}),
        };
        // Keys and rows are paired by position, and a key reads port, underscore, module address:
        // COM1_2 gets row 10 with address 2, COM1_10 gets row 11 with address 10. The iterator is
        // not checked against the end, so there must never be more keys than rows.
        const char* keys[] = {"COM1_2", "COM1_10", "COM2_1", "COM3_1", "COM4_1"};
        auto device = devices.begin();
        for (const char* key : keys)
            kp1->m_deviceAddresses[key] = &*device++;

        // Signal row 20 refers to this equipment through "#equipment_id" 1. Signal row 21 has no
        // such cell, which the dictionaries show as ConnID=0.
        model.m_connectionRows.push_back(row(
            4,
            {{"#equipment_id", 1}, {"#equipment_subst", "ПС"}, {"#equipment_disp_name", "Ввод"}, {"#level_u", "110"}},
            "Equipments"));
        signals = {
            row(20,
                {{"src_#signal_globalnum", 5},
                 {"#equipment_id", 1},
                 {"#module_short_name", "МВ"},
                 {"#signal_name", "Выкл\\Положение"},
                 {"#signal_type", "BI"},
                 {"#alarmclass", 2},
                 {"#apts", "да"},
                 {"#node_id", "KP1"},
                 {"#sound", 1},
                 {"#dic_id", 1}},
                "Signals"),
            row(21,
                {{"src_#signal_globalnum", 3},
                 {"#signal_type", "AI"},
                 {"#analog_alarmclass", 1},
                 {"#alarmclass", 4},
                 {"#node_id", "KP91"},
                 {"#signal_unit", "кВ"}},
                "Signals"),
            row(22, {{"src_#signal_globalnum", 7}, {"#node_id", "XX"}, {"#signal_name", "Сигнал"}}, "Signals"),
        };
        // The rows are again taken in list order, so the map keys 5, 3 and 7 must match
        // "src_#signal_globalnum" of rows 20, 21 and 22. Signal 7 has no controller because its
        // node id "XX" names none of the nodes added here.
        auto signal = signals.begin();
        model.m_signals[5] = {kp1, &*signal++};
        model.m_signals[3] = {kp91, &*signal++};
        model.m_signals[7] = {nullptr, &*signal++};
        // Key 1 is the "#dic_id" that signal 5 refers to; that link is what brings this dictionary
        // into a node's share.
        model.m_userDictionaries.emplace(
            1, stDictData(row(3, {{"#dic_id", 1}, {"#dic_name", "Положение"}, {"#value0", "Откл"}, {"#value1", "Вкл"}},
                              "Dicts")));
    }

    // An outline has one line per element, indented by two spaces a level, with the attributes as
    // name=value. Expectations therefore depend on the leading spaces but not on quoting or
    // escaping.
    static std::vector<std::string> fileOutline(const fs::path& file)
    {
        return modeltest::outline(testsupport::readFile(file));
    }

    testsupport::TempDir dir;
    qorController* kp1 = nullptr;
    qorController* kp91 = nullptr;
    // The model holds pointers into both lists. As fixture members they outlive the model, which
    // is local to a test body; calling fill again replaces the rows and is right only after the
    // earlier model has been destroyed.
    std::list<_mapColumnPCell> devices;
    std::list<_mapColumnPCell> signals;
};

TEST_F(ModelDocument, TheWholeSubstationMatchesTheGoldenDocument)
{
    qorConfiguration model(false, false);
    fill(model);
    const fs::path folder = dir / "Модель";
    model.setModelPath(folder.string());
    // Construction and filling may log too; without this the first text would not have to be the
    // one that opens the writing.
    log.clear();
    model.processModelXmlFile(*model.m_norikSettings);
    EXPECT_FALSE(fs::exists(folder / "model.xml")) << "staged until the run puts its files in place";
    ASSERT_TRUE(outputFiles.commit());
    ASSERT_TRUE(fs::exists(folder / "model.xml"));
    EXPECT_EQ(fileOutline(folder / "model.xml"), fileOutline(testsupport::fixturePath("model/model_small.xml")));
    EXPECT_EQ(log.texts().front(), "Модель:  запись Конфигурации в xml ...");
    EXPECT_EQ(log.texts().back(), "Модель:  Конфигурация записана в xml.");
    // A project of type МЭС marks the document.
    settingsWord |= kSettingMesProject;
    // The flag was set long after the model was built, so it has to take effect at the time of
    // writing. The second commit replaces the file of the first.
    model.processModelXmlFile(*model.m_norikSettings);
    ASSERT_TRUE(outputFiles.commit());
    EXPECT_EQ(modeltest::outline(testsupport::readFile(folder / "model.xml")).front(), "SSNorik Type=1");
}

// The files are written item by item; each must still be exactly what its document saves whole, which is what
// libxml2 makes of the file's own content when it saves it indented.
TEST_F(ModelDocument, TheFilesHoldWhatTheirDocumentsSaveWhole)
{
    qorConfiguration model(false, false);
    fill(model);
    model.setModelPath(dir.path().string());
    // The name holds quotes, an ampersand and angle brackets, which XML must escape. The next
    // entry has no node, and its Node attribute must then be left out rather than written empty.
    model.addModelEquipment({101, 1, "Связь \"1\" & <2>"});
    model.addModelEquipment({102, std::nullopt, "Связь"});
    model.addDictionaryObject(100051, "CmdResult", 0, false, "A1");
    model.addAnalogUnitEntry(
        row(21, {{"#signal_type", "AI"}, {"#signalglobalnum_base_a", 1041}, {"#signal_unit", "кВ"}}, "Signals"));
    // A node's share is written first, as a run writes it; the equipment signals are the whole substation's.
    const auto share = newModuleCfgDocument();
    // Indentation is switched on for this fresh document, as the comparison below saves the
    // reloaded file indented.
    share->ownerDocument()->setAutoIndent(true);
    model.processModelXmlFile(*share, kp1);
    model.processModelXmlFile(*model.m_norikSettings);
    model.saveDictionariesXml((dir / "dicts.xml").string());
    ASSERT_TRUE(outputFiles.commit());
    for (const char* name : {"model.xml", "model_KP1.xml", "dicts.xml"}) {
        SCOPED_TRACE(name);
        const std::string written = testsupport::readFile(dir / name);
        const auto whole = TXMLDocument::loadFromString(written);
        // Indentation and the closing-tag form are settings for saving and are not read back from
        // the file, so they are set again before the two texts can be equal.
        whole->setAutoIndent(true);
        whole->writeWithClosingTag("Dict");
        EXPECT_EQ(whole->saveToString(), written);
    }
    // Six spaces are the third level below the root, Units, Unit, Device, which shows that items
    // written singly still get the indentation of their depth.
    EXPECT_NE(testsupport::readFile(dir / "model_KP1.xml").find("      <Device "), std::string::npos);
    EXPECT_EQ(testsupport::readFile(dir / "model_KP1.xml").find("<Equip "), std::string::npos);
    EXPECT_NE(testsupport::readFile(dir / "model.xml").find("<Equip num=\"102\" name=\"Связь\"/>"), std::string::npos);
    EXPECT_NE(testsupport::readFile(dir / "dicts.xml").find("    <CfgParam No=\"100051\""), std::string::npos);
    // The raw text is searched instead of the outline, because only there can the escaping itself
    // be seen.
    EXPECT_NE(testsupport::readFile(dir / "model.xml")
                  .find("<Equip num=\"101\" Node=\"1\" name=\"Связь &quot;1&quot; &amp; &lt;2&gt;\"/>"),
              std::string::npos);
}

TEST_F(ModelDocument, ANodesShareListsOnlyWhatItsSignalsUse)
{
    qorConfiguration model(false, false);
    fill(model);
    model.setModelPath(dir.path().string());
    // The name is set on the model's own settings but expected in the share, so writing a share
    // has to carry it over into the new document.
    model.m_norikSettings->set_Name("Северная");

    const auto share = newModuleCfgDocument();
    // Signal 3 belongs to KP91, so KP1's share can get it only through this set.
    const std::set<int> further{3};
    model.processModelXmlFile(*share, kp1, &further);
    ASSERT_TRUE(outputFiles.commit());
    const std::vector<std::string> lines = fileOutline(dir / "model_KP1.xml");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(" Name=Северная"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find(" IsLocal=true"), std::string::npos) << lines.front();
    const auto countOf = [&lines](const std::string& prefix) {
        // A match at position 0 means the line starts with the prefix. The four spaces are part of
        // it and keep "    Conn " from counting the "  Connections" heading.
        return std::count_if(lines.begin(), lines.end(),
                             [&prefix](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // Only KP1 is listed as a unit, although the share also holds a signal of KP91.
    EXPECT_EQ(countOf("    Unit "), 1);
    EXPECT_EQ(countOf("    Signal GlobalNo=3"), 1); // named by the set
    EXPECT_EQ(countOf("    Signal GlobalNo=5"), 1); // its own
    EXPECT_EQ(countOf("    Signal GlobalNo=7"), 0);
    // The connection and the dictionary are there because signal 5 refers to both by id.
    EXPECT_EQ(countOf("    Conn "), 1);
    EXPECT_EQ(countOf("    Dic "), 1);

    // A node without signals and without a set has empty lists.
    qorController* kp2 = model.addController(node(7, "KP2", "RV7", 2), kOriginWorkbook);
    ASSERT_NE(kp2, nullptr);
    const auto empty = newModuleCfgDocument();
    model.processModelXmlFile(*empty, kp2);
    ASSERT_TRUE(outputFiles.commit());
    const std::vector<std::string> bare = fileOutline(dir / "model_KP2.xml");
    ASSERT_FALSE(bare.empty());
    // The root line is skipped and the rest compared in full: the section elements must appear
    // even when empty, and the node itself is still listed. The ASSERT above keeps begin() + 1
    // within the vector.
    EXPECT_EQ(std::vector<std::string>(bare.begin() + 1, bare.end()),
              (std::vector<std::string>{"  Units",
                                        "    Unit Desc=KP2 Ident=KP2 Type=RV7 Address=2 Num=2 Reserved=false "
                                        "ArcNode=0 Core=RV7",
                                        "  Connections", "  Signals", "  Dicts", "  Equpments"}));
}

TEST_F(ModelDocument, NothingIsWrittenInACheckOrOutsideTheModelFolder)
{
    {
        // In a check neither setting the path nor writing may create the folder, so its absence
        // covers both calls. The block ends this model before the next one is built.
        qorConfiguration check(true, false);
        check.setModelPath((dir / "check").string());
        check.processModelXmlFile(*check.m_norikSettings);
        EXPECT_FALSE(fs::exists(dir / "check"));
    }
    qorConfiguration model(false, false);
    model.setModelPath((dir / "model").string());
    // On a POSIX system a backslash is an ordinary character in a file name, so this id climbs out
    // of the folder only where it is a separator.
    qorController* odd = model.addController(node(4, "..\\..\\c", "RV7", 2), kOriginWorkbook);
    ASSERT_NE(odd, nullptr);
    model.processModelXmlFile(*newModuleCfgDocument(), odd);
    // After the "model_" prefix the path reads model/model_a/../../b.xml, which resolves to b.xml
    // beside the model folder; that is the place checked below.
    qorController* nested = model.addController(node(5, "a/../../b", "RV7", 3), kOriginWorkbook);
    ASSERT_NE(nested, nullptr);
    model.processModelXmlFile(*newModuleCfgDocument(), nested);
    // fs::is_empty throws for a missing folder, so this line also requires that setModelPath has
    // created it, unlike in the check above.
    EXPECT_TRUE(fs::is_empty(dir / "model"));
    EXPECT_FALSE(fs::exists(dir / "b.xml"));
    EXPECT_EQ(errorStatus() & kStatusProblem, kStatusProblem);
}

TEST_F(ModelDocument, TheDictionariesCarryThePrefixModeFeedersAndObjects)
{
    // A given prefix wins, even an empty one, which is written as an empty attribute. Without one
    // the prefix is "ПС" plus the station number, so 17 gives ПС17, and with the number -1 the
    // attribute is left out. The last case also shows that the mode set in the case before does
    // not carry over to a new model.
    const struct {
        std::optional<std::string> prefix;
        int number;
        bool mes;
        const char* root;
    } cases[] = {
        {std::nullopt, 17, false, "GDB_Dictionaries GlobalPrefix=ПС17"},
        {std::string(""), 17, false, "GDB_Dictionaries GlobalPrefix="},
        {std::string("СЕВ"), -1, true, "GDB_Dictionaries GlobalPrefix=СЕВ Mode=1"},
        {std::nullopt, -1, false, "GDB_Dictionaries"},
    };
    for (const auto& c : cases) {
        qorConfiguration model(false, false);
        fill(model);
        model.m_substationNumber = c.number;
        if (c.mes)
            settingsWord |= kSettingMesProject;
        // An unset cell and an empty one are different cases, so nothing is written for nullopt.
        if (c.prefix) {
            model.m_emailSettingsRow.setValue("#add_global_prefix", *c.prefix);
        }
        // Blanks, tabs and line ends around the name must go while the inner space stays: the
        // expected line has "Ввод 1".
        model.m_connectionRows.front().setValue("#equipment_disp_name", std::string(" \tВвод 1\r\n"));
        const fs::path file = dir / "dicts.xml";
        // The file is read straight after this call, with no commit, unlike the model documents.
        model.saveDictionariesXml(file.string());
        const std::vector<std::string> lines = fileOutline(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.root);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "    Conn ID=1 Subst=ПС DispName=Ввод 1 U=110"), lines.end());
        // The backslash in the signal's name comes out as a slash, and the binary signal takes its
        // class 2 from "#alarmclass".
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "      GLB No=5 ConnID=1 SubGroup=МВ Name=Выкл/Положение alarmClass=2"),
                  lines.end());
        // For this analog signal "#analog_alarmclass" 1 wins over "#alarmclass" 4. Its missing
        // equipment becomes 0, and the missing texts become empty attributes.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "      GLB No=3 ConnID=0 SubGroup= Name= alarmClass=1"),
                  lines.end());
    }
}

// The registry of a user with registered models and archive aliases.
class ModelArchive : public cattest::CatalogueTest {
protected:
    // Each call overwrites the same file, so a case sees only its own keys. The body must bring
    // complete key sections; only the format header is added here.
    void registry(const std::string& body)
    {
        const fs::path file = dir / "registry.reg";
        testsupport::writeFile(file, "Windows Registry Editor Version 5.00\r\n\r\n" + body);
        useRegistry(file);
    }
    testsupport::TempDir dir;
};

TEST_F(ModelArchive, TheLookUpReportsEachCaseOnce)
{
    const std::string models = "[HKEY_CURRENT_USER\\Software\\QOR\\Wintolvane\\Models]\r\n\r\n";
    const auto model = [](const std::string& name, const std::string& root, const std::optional<std::string>& alias) {
        std::string text =
            "[HKEY_CURRENT_USER\\Software\\QOR\\Wintolvane\\Models\\" + name + "]\r\n\"RootDir\"=\"" + root + "\"\r\n";
        if (alias)
            text += "\"ArchName\"=\"" + *alias + "\"\r\n";
        return text + "\r\n";
    };
    const auto alias = [](const std::string& name, const std::string& path) {
        return "[HKEY_CURRENT_USER\\Software\\QOR\\Halvorn\\Aliases\\" + name + "]\r\n\"DatabaseNamePath\"=\"" + path +
               "\"\r\n\r\n";
    };
    // Backslashes are doubled once for C++ and once for the registry format, so four here mean one
    // in the value. In the fourth case M2 stands first in the file, yet M1's archive is returned
    // with a warning about duplicates. In the last, two models lead to the same archive once the
    // trailing backslash is ignored, and no balloon appears.
    const struct {
        std::string body;
        std::string result;
        std::vector<std::string> balloons;
    } cases[] = {
        {"", "", {}},
        {models + model("M1", "D:\\\\Model\\\\", std::string("")), "", {"Не задан Архив для Модели"}},
        {models + model("M1", "D:\\\\Other", std::string("A1")), "", {"Модель не найдена."}},
        {models + model("M1", "D:\\\\Model", std::string("A9")), "", {"Псевдоним \"A9\" не зарегистрирован"}},
        {models + model("M2", "D:\\\\Model", std::string("A2")) + model("M1", "D:\\\\Model", std::string("A1")) +
             alias("A1", "E:\\\\Arc1\\\\") + alias("A2", "E:\\\\Arc2"),
         "E:\\Arc1",
         {"Обнаружены дублирующиеся Модели"}},
        {models + model("M1", "D:\\\\Model", std::string("A1")) + model("M2", "D:\\\\Model", std::string("A2")) +
             alias("A1", "E:\\\\Arc") + alias("A2", "E:\\\\Arc\\\\"),
         "E:\\Arc",
         {}},
    };
    // The pause is static and outlives the test, so it is put back below. A failed ASSERT in the
    // loop would skip that and leave later look-ups with no pause.
    qorConfiguration::s_duplicateArchivePause = std::chrono::milliseconds(0);
    int index = 0;
    for (const auto& c : cases) {
        registry(c.body);
        boxes.clear();
        EXPECT_EQ(qorConfiguration::findModelArchive("D:\\Model"), c.result) << index;
        std::vector<std::string> titles;
        for (const auto& balloon : boxes.balloons())
            titles.push_back(balloon.title);
        // Comparing the whole list fails on a repeated or extra balloon as well as on a missing
        // one.
        EXPECT_EQ(titles, c.balloons) << index;
        ++index;
    }
    qorConfiguration::s_duplicateArchivePause = std::chrono::milliseconds(5000);
}

// A look-up started while a balloon of another one shows on the same thread answers at once; one on another thread
// waits for the first to end.
class NestingNotifier : public platform::win::RecordingNotifier {
public:
    void balloon(const std::string& title, const std::string& text, platform::win::BalloonKind kind,
                 int timeoutMs) override
    {
        RecordingNotifier::balloon(title, text, kind, timeoutMs);
        if (!nested) {
            // The mark is set before the inner call, because that look-up may show a balloon of
            // its own and would otherwise start yet another one from here.
            nested = true;
            nestedResult = qorConfiguration::findModelArchive("D:\\Model");
        }
    }
    bool nested = false;
    // An empty optional means the inner look-up never returned; an empty string is its real
    // answer.
    std::optional<std::string> nestedResult;
};

TEST_F(ModelArchive, ANestedLookUpNeverWaitsForItself)
{
    // The only registered model has a different folder, so the look-up ends in the "not found"
    // balloon, and that balloon starts the nested look-up.
    registry("[HKEY_CURRENT_USER\\Software\\QOR\\Wintolvane\\Models]\r\n\r\n"
             "[HKEY_CURRENT_USER\\Software\\QOR\\Wintolvane\\Models\\M1]\r\n\"RootDir\"=\"D:\\\\Elsewhere\"\r\n\r\n");
    NestingNotifier notifier;
    // This takes the place of the fixture's recorder, and being declared after the notifier it is
    // destroyed before it.
    platform::win::ScopedNotifier scoped{notifier};
    EXPECT_EQ(qorConfiguration::findModelArchive("D:\\Model"), "");
    ASSERT_TRUE(notifier.nested);
    EXPECT_EQ(notifier.nestedResult, std::string());
    // The flag is free again: a look-up from another thread completes.
    std::string other = "unset";
    // The start value "unset" tells a finished look-up with an empty result from one that never
    // ran. The notifier is already marked, so this balloon starts no further look-up. Were the
    // flag still taken, join would hang instead of reporting a failure.
    std::thread([&other] { other = qorConfiguration::findModelArchive("D:\\Model"); }).join();
    EXPECT_EQ(other, "");
}

} // namespace
