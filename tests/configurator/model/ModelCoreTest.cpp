// The model's construction and lifetime: the default node with its analog signal 50, the placeholder station, a
// check without the standard documents, the run's folders and the project folder question.
#include "ModelTestSupport.h"

#include "kernel/ModelState.h"

#include "TestSupport.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace pellimor;
using modeltest::ModelTest;
namespace fs = std::filesystem;

namespace {

// The suite uses ModelTest as it stands. A qorConfiguration publishes much of its state in
// variables outside the object, such as currentConfiguration, projectPath and templatePath, so
// each test keeps a single model alive at a time and reads those variables while it lives.
class ModelCore : public ModelTest {};

TEST_F(ModelCore, ANewModelHoldsTheDefaultNodeAndThePlaceholderStation)
{
    for (const bool checkOnly : {false, true}) {
        qorConfiguration model(checkOnly, false);
        EXPECT_EQ(currentConfiguration, &model);
        ASSERT_EQ(model.m_controllersById.size(), 1u);
        qorController* kvr = model.getControllerById("KVR");
        ASSERT_NE(kvr, nullptr);
        // The id look-up, the address look-up and m_defaultController must all lead to one object,
        // hence the comparison of pointers rather than of contents.
        EXPECT_EQ(kvr, model.m_defaultController);
        EXPECT_EQ(model.getControllerByAddress(30000), kvr);
        EXPECT_EQ(kvr->m_origin, kOriginGenerated);
        ASSERT_EQ(kvr->m_registeredAnalogs.size(), 1u);
        EXPECT_EQ(kvr->m_registeredAnalogs.front().getText("#signal_name"), "Блокировка на запись");
        EXPECT_EQ(kvr->m_analogCountLimit, 100);

        ASSERT_NE(model.m_operatorStation, nullptr);
        EXPECT_EQ(model.m_operatorStation->m_origin, kOriginStub);
        EXPECT_TRUE(model.m_operatorStation->isStub());
        EXPECT_EQ(getNodeIdText(*model.m_operatorStation), "FakeKLN_VS_Controller_10042012");
        EXPECT_EQ(model.getControllerByAddress(100), nullptr); // in no registry
        // A non-null m_operatorStation is thus no sign that a station was read: the flag stays
        // false while the stub stands in.
        EXPECT_FALSE(operatorStationPresent);

        const std::string units = model.m_norikSettings->ownerDocument()->saveToString();
        // The expectation flips with the mode: with checkOnly false the saved settings contain a
        // Units element, with true they must not.
        EXPECT_EQ(units.find("<Units") != std::string::npos, !checkOnly) << units;
    }
    EXPECT_EQ(currentConfiguration, nullptr); // nobody reaches a deleted model
}

TEST_F(ModelCore, TheFoldersOfTheRun)
{
    testsupport::TempDir dir;
    qorConfiguration model(false, false);
    // The folder is what precedes the last separator, and both separator styles count, whatever
    // system the test runs on.
    model.setWorkbookPath("D:\\work\\station.xlsx");
    EXPECT_EQ(workbookFolder, "D:\\work");
    model.setWorkbookPath("/home/u/ПС/станция.xlsx");
    EXPECT_EQ(workbookFolder, "/home/u/ПС");
    model.setModelPath("/m");
    EXPECT_EQ(modelPath, "/m");
    model.setNorikPath("\\\\10.0.0.1\\NORIK");
    // The path must arrive in the ServerPath attribute with its backslashes neither doubled nor
    // dropped.
    EXPECT_NE(model.m_dictionaries->ownerDocument()->saveToString().find("ServerPath=\"\\\\10.0.0.1\\NORIK\""),
              std::string::npos);

    // The literal appends two backslashes. Both are cut before the path is stored, and the folder
    // is made under the shortened name. The same call also provides the template folder that is
    // tested below.
    EXPECT_TRUE(model.setProjectPath((dir / "Проект").string() + "\\\\"));
    EXPECT_EQ(projectPath, (dir / "Проект").string());
    EXPECT_TRUE(fs::is_directory(dir / "Проект"));
    EXPECT_TRUE(fs::is_directory(templatePath));
    EXPECT_TRUE(qorConfiguration::forceFolder((dir / "Проект").string())); // exists already
    EXPECT_FALSE(qorConfiguration::forceFolder(std::string()));
    EXPECT_TRUE(boxes.boxes().empty());
}

// Without a private temporary folder there is no template folder to take: the run stops, naming the folder and the
// system's reason, before it makes the project folder, and nothing lands where the program happens to work.
TEST_F(ModelCore, WithoutAPrivateTemporaryFolderTheRunStops)
{
    testsupport::TempDir dir;
    // Creating a folder beneath a regular file fails with ENOTDIR even for root, whereas a folder
    // closed by permission bits would not stop root.
    const fs::path blocked = dir / "not-a-folder";
    testsupport::writeFile(blocked, "a file where the temporary folders go");
    testsupport::EnvOverrides env;
    // A runtime folder left over from the user's session could serve instead of TMPDIR, and the
    // failure would then not occur.
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("TMPDIR", blocked.string());
    const fs::path current = dir / "current";
    fs::create_directories(current);
    const fs::path before = fs::current_path();
    fs::current_path(current);

    qorConfiguration model(false, false);
    const bool goesOn = model.setProjectPath((dir / "Проект").string());
    // The old working folder comes back before the first assertion, because a failed ASSERT leaves
    // the test at once and later tests would run inside a deleted folder.
    fs::current_path(before);

    EXPECT_FALSE(goesOn);
    EXPECT_EQ(templatePath, "");
    EXPECT_FALSE(fs::exists(dir / "Проект"));
    EXPECT_TRUE(fs::is_empty(current));
    ASSERT_FALSE(log.texts().empty());
    // The folder tried is "qor-" plus the effective user id, so user 1000 gives "qor-1000"
    // directly under the blocking file.
    EXPECT_EQ(log.texts().back(),
              "СИСТЕМНАЯ ОШИБКА!  Невозможно создать путь к Шаблону = <cfgProjectTemplate>:  mkdir " +
                  (blocked / ("qor-" + std::to_string(::geteuid()))).string() + ": " + std::strerror(ENOTDIR));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ModelCore, AnEmptyProjectFolderAsksAndACheckNeedsNone)
{
    struct Case {
        bool checkOnly;
        platform::win::BoxAnswer answer;
        bool goesOn;
        bool asked;
    };
    // In a normal run the answer decides the result. In a check the queued No has no effect: the
    // call succeeds without showing a box.
    const Case cases[] = {
        {false, platform::win::BoxAnswer::No, false, true},
        {false, platform::win::BoxAnswer::Yes, true, true},
        {true, platform::win::BoxAnswer::No, true, false},
    };
    for (const Case& c : cases) {
        boxes.clear();
        log.clear();
        boxes.queueAnswer(c.answer);
        qorConfiguration model(c.checkOnly, false);
        EXPECT_EQ(model.setProjectPath(std::string()), c.goesOn);
        EXPECT_EQ(projectPath, "");
        // This has to stop the test on a mismatch, since the lines below index the first box.
        ASSERT_EQ(boxes.boxes().size(), c.asked ? 1u : 0u);
        if (!c.asked)
            continue;
        EXPECT_EQ(boxes.boxes()[0].title, "Предупреждение");
        EXPECT_EQ(boxes.boxes()[0].text, "Указанную папку проекта \"\" невозможно создать.\nПродолжить ?");
        EXPECT_EQ(boxes.boxes()[0].buttons, platform::win::BoxButtons::YesNo);
        // The error is logged for both answers, so going on with Yes does not silence it.
        EXPECT_EQ(log.texts().back(), "СИСТЕМНАЯ ОШИБКА!  Не задан путь к Проекту.");
    }
}

TEST_F(ModelCore, NothingOfOneRunReachesTheNext)
{
    {
        // The inner block ends the first model before the second is built. The test pins only the
        // outcome, not whether the destructor or the next constructor does the resetting.
        qorConfiguration first(false, false);
        settingsWord = 0x3F;
        maxIpCount = 9;
        operatorStationPresent = true;
        first.setModelPath("/m");
        generatedFiles["a"]["b"] = "c";
    }
    qorConfiguration second(false, false);
    EXPECT_EQ(settingsWord, 0u);
    EXPECT_EQ(maxIpCount, 4);
    EXPECT_FALSE(operatorStationPresent);
    EXPECT_EQ(modelPath, "");
    EXPECT_TRUE(generatedFiles.empty());
}

TEST_F(ModelCore, LocalNodesComeOnlyFromOrdinaryControllersInAddressOrder)
{
    qorConfiguration model(false, false);
    qorController* kp5 = model.addController(node(4, "KP5", "RV7", 5), 0);
    qorController* kp2 = model.addController(node(5, "KP2", "RV7", 2), 0);
    qorController* kvr = model.addController(node(6, "K3", "KVR", 3), 0);
    // Adding controllers is not enough: a local node is listed only once another controller points
    // to it through m_localKvrNode.
    EXPECT_TRUE(model.getLocalNodes().empty());
    qorController* local5 = model.addController(node(7, "L5", "KVR", 85), 1);
    qorController* local2 = model.addController(node(8, "L2", "KVR", 82), 1);
    kp5->m_localKvrNode = local5;
    kp2->m_localKvrNode = local2;
    kvr->m_localKvrNode = local5; // a KVR controller never contributes
    // KP5 was added before KP2, yet local2 comes first. Owner addresses (2, 5) and local addresses
    // (82, 85) give the same order, so the test does not tell which of them sorts the list.
    EXPECT_EQ(model.getLocalNodes(), (std::list<qorController*>{local2, local5}));
}

} // namespace
