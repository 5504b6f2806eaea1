// The model from its construction to out.xml: the default node and the placeholder station, the controllers in
// address order, what a check writes (nothing), a break, and two runs giving the same document.
#include "ConfigurationFixture.h"

#include "kernel/BreakFlag.h"
#include "kernel/ModelState.h"

#include <sys/stat.h>

using namespace pellimor;
using modeltest::ConfigurationTest;
using modeltest::outline;
namespace fs = std::filesystem;

namespace {

class ConfigurationDocument : public ConfigurationTest {
protected:
    // Builds a model of the given Unit rows and writes out.xml (or only checks); returns the saved text.
    std::string build(const std::vector<_mapColumnPCell>& rows, bool checkOnly = false,
                      const BreakFlag* breakByte = nullptr)
    {
        qorConfiguration model(checkOnly, false);
        EXPECT_TRUE(model.setProjectPath((dir / "project").string()));
        for (const _mapColumnPCell& r : rows)
            model.addController(r, 0);
        model.saveConfigurationXml(outPath().string(), breakByte, checkOnly);
        return fs::exists(outPath()) ? testsupport::readFile(outPath()) : std::string();
    }
    fs::path outPath() const { return dir / "out.xml"; }
};

TEST_F(ConfigurationDocument, AWorkbookWithoutNodesGivesTheDefaultControllerOnly)
{
    const std::string xml = build({});
    const std::vector<std::string> lines = outline(xml);
    ASSERT_GE(lines.size(), 12u) << xml;
    EXPECT_EQ(lines[0],
              "qor_project version=1 ProjectPath=" + (dir / "project").string() + " TemplatePath=" + templatePath);
    EXPECT_NE(templatePath.find("cfgProjectTemplate"), std::string::npos);
    EXPECT_EQ(lines[1], "  ContrList");
    EXPECT_EQ(lines[2], "    Contr Name=KVR LA=30000 Hdw=KVR");
    EXPECT_EQ(lines[6], "        ContrSetting ParmName=CfgName ParmValue=Основной");
    EXPECT_EQ(lines[8], "        Dictionary Name=Discret");
    EXPECT_EQ(lines[9], "        Dictionary Name=Analog");
    EXPECT_EQ(lines[10], "          DictionaryItem NN=50 Name=Блокировка на запись");
    EXPECT_EQ(lines[11], "        Dictionary Name=Counter");
    int controllers = 0;
    for (const std::string& line : lines)
        controllers += line.rfind("    Contr ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(controllers, 1); // the placeholder station is never listed
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\n<qor_project", 0), 0u) << xml;

    // The file may carry a password: only its owner reads it.
    struct stat info {};
    ASSERT_EQ(::stat(outPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::vector<std::string> logged = log.texts();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Запись Конфигурации в xml..."), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Конфигурация записана в xml."), logged.end());
}

TEST_F(ConfigurationDocument, ControllersAreListedByAddressAndTwoRunsWriteTheSameBytes)
{
    const std::vector<_mapColumnPCell> rows = {
        modeltest::ModelTest::node(4, "KP7", "RV7", 7),
        modeltest::ModelTest::node(5, "KP3", "RV9", 3),
        modeltest::ModelTest::node(6, "ARM", "КЛН_ВС_10", 80),
    };
    const std::string first = build(rows);
    std::vector<std::string> contrs;
    for (const std::string& line : outline(first)) {
        if (line.rfind("    Contr ", 0) == 0)
            contrs.push_back(line.substr(4));
    }
    EXPECT_EQ(contrs, (std::vector<std::string>{"Contr Name=KP3 LA=3 Hdw=RV9", "Contr Name=KP7 LA=7 Hdw=RV7",
                                                "Contr Name=ARM LA=80 Hdw=RV9", "Contr Name=KVR LA=30000 Hdw=KVR"}));
    fs::remove(outPath());
    EXPECT_EQ(build(rows), first);
}

TEST_F(ConfigurationDocument, ACheckBuildsTheDocumentAndWritesNothing)
{
    testsupport::writeFile(outPath(), "earlier");
    const std::string text = build({modeltest::ModelTest::node(4, "KP1", "RV7", 1)}, true);
    EXPECT_EQ(text, "earlier");
    EXPECT_FALSE(fs::exists(dir / "project")); // no project folder either
    const std::vector<std::string> logged = log.texts();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Проверка созданной конфигурации..."), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Проверка конфигурации завершена."), logged.end());
}

TEST_F(ConfigurationDocument, ABreakSavesNothingAndSaysNothingMore)
{
    BreakFlag broken{1};
    const std::string text = build({modeltest::ModelTest::node(4, "KP1", "RV7", 1)}, false, &broken);
    EXPECT_TRUE(text.empty());
    const std::vector<std::string> logged = log.texts();
    EXPECT_EQ(std::find(logged.begin(), logged.end(), "Конфигурация записана в xml."), logged.end());
}

// The configuration access of the controllers that run an FTP server is protected by the installation's password
// setting, or by the maker's known password where the installation gives none; the default in use is said once in
// the log, and the password never reaches the log.
TEST_F(ConfigurationDocument, ThePasswordSettingComesFromTheInstallationOrItsDefault)
{
    const struct {
        const char* what;
        std::string registry; // appended to the installation's registry file
        std::string password;
        std::size_t notices;
    } cases[] = {
        {"no setting", "", "kav4738265", 1},
        {"an empty setting", "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Pellimor]\n\"ComponentPassword\"=\"\"\n",
         "kav4738265", 1},
        {"a setting", "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Pellimor]\n\"ComponentPassword\"=\"qrs0123456\"\n",
         "qrs0123456", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.registry);
        clearLog();
        {
            qorConfiguration model(false, false);
            ASSERT_TRUE(model.setProjectPath((dir / "project").string()));
            for (const _mapColumnPCell& row :
                 {modeltest::ModelTest::node(4, "KP1", "RV7", 1), modeltest::ModelTest::node(5, "KP2", "RV7", 2),
                  modeltest::ModelTest::node(6, "KP3", "RV7", 3)}) {
                qorController* node = model.addController(row, 0);
                ASSERT_NE(node, nullptr);
                node->m_bFtpServerRecord = row.getText("#node_id") != "KP2";
            }
            model.saveConfigurationXml(outPath().string(), nullptr, false);
        }
        std::vector<std::string> passwords;
        for (const std::string& line : outline(testsupport::readFile(outPath()))) {
            if (line.find("ParmName=Password") != std::string::npos)
                passwords.push_back(line.substr(line.find("ParmValue=") + 10));
        }
        EXPECT_EQ(passwords, (std::vector<std::string>{c.password, c.password}));

        std::size_t notices = 0;
        for (const std::string& line : log.texts()) {
            EXPECT_EQ(line.find(c.password), std::string::npos) << line;
            if (line.find("\"ComponentPassword\" не задан в реестре") != std::string::npos)
                ++notices;
        }
        EXPECT_EQ(notices, c.notices);
    }
}

} // namespace
