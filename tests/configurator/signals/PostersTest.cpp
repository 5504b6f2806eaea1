// Posters of the operator workstation's schemes: which posters become signals of the operator station (numbers,
// names, dictionary, the catalogues of the main node and every local KVR node), the log lines and the one balloon
// of bad or repeated posters, a missing SVG folder and a failing poster source.
#include "SignalsFixture.h"

#include "../model/RegisterTestSupport.h"
#include "TestSupport.h"

#include "kernel/ModelState.h"
#include "signals/PosterSource.h"

#include <filesystem>
#include <stdexcept>

using namespace pellimor;
using namespace signalstest;

namespace {

// Posters from a fixed list; counts its calls and remembers the folder asked for.
class FixedPosters : public PosterSource {
public:
    std::vector<stPoster> list(const std::string& svgFolder) override
    {
        ++calls;
        folder = svgFolder;
        if (fail)
            throw std::runtime_error("library call failed");
        return posters;
    }

    std::vector<stPoster> posters;
    bool fail = false;
    int calls = 0;
    std::string folder;
};

class Posters : public SignalsTest {
protected:
    void SetUp() override
    {
        SignalsTest::SetUp();
        previousSource = setPosterSource(&source);
        setPosterBalloonPause(std::chrono::milliseconds(0));
        std::filesystem::create_directories(project / "SVG");
        workstationProjectPath = project.path().string();
        station = addNode(3, "ARM", "КЛН_ВС", 80);
        // Two controllers with local KVR nodes, made in the reverse of their address order.
        for (const auto& [row, id, address, localId, localAddress] :
             {std::tuple{4, "КП2", 2, "L2", 92}, std::tuple{5, "КП1", 1, "L1", 91}}) {
            qorController* kp = addNode(row, id, "RV7", address);
            qorController* local = addNode(row + 10, localId, "KVR", localAddress);
            ASSERT_TRUE(kp && local);
            kp->m_localKvrNode = local;
        }
        // The nodes' own steps log what they miss of the catalogue these tests do not install.
        log.clear();
    }
    void TearDown() override
    {
        setPosterSource(previousSource);
        setPosterBalloonPause(std::chrono::milliseconds(3500));
        workstationProjectPath.clear();
        SignalsTest::TearDown();
    }

    std::vector<std::string> balloonLines() const
    {
        std::vector<std::string> lines;
        for (const auto& b : boxes.balloons())
            lines.push_back(b.title + " / " + b.text);
        return lines;
    }

    // The log lines of the posters: the catalogue steps log their own (row errors of built rows, this test installs
    // no catalogue).
    std::vector<std::string> posterLog() const
    {
        std::vector<std::string> texts;
        for (const std::string& text : log.texts()) {
            const bool builtRowError = text.size() >= 4 && text.compare(text.size() - 4, 4, "(-1)") == 0;
            if ((text.rfind("ОШИБКА!!!", 0) == 0 && !builtRowError) || text.rfind("Ошибка при вызове", 0) == 0)
                texts.push_back(text);
        }
        return texts;
    }

    testsupport::TempDir project;
    FixedPosters source;
    PosterSource* previousSource = nullptr;
    qorController* station = nullptr;
};

TEST_F(Posters, ValidPostersBecomeSignalsAndTheOthersAreLoggedAndSummedUp)
{
    source.posters = {{"Заземлено", 1}, {"Работа", 50},   {"Ноль", 0},    {"Много", 51},
                      {"Минус", -1},    {"Заземлено", 7}, {"Ремонт", 50}, {"Ремонт", 9}};
    station->appendPosters();

    EXPECT_EQ(source.folder, (project / "SVG").string());
    EXPECT_EQ(registertest::registeredDiscrets(*station),
              (std::vector<std::string>{"99850 | Плакат  \"Заземлено\"", "99899 | Плакат  \"Работа\""}));
    EXPECT_EQ(registertest::configObjects(*model), (std::vector<std::string>{"99850 Posters", "99899 Posters"}));
    for (const char* id : {"KVR", "L1", "L2"}) {
        EXPECT_EQ(registertest::catalogueEntries(*model->getControllerById(id)),
                  (std::vector<std::string>{"521:99850", "521:99899"}))
            << id;
    }
    EXPECT_EQ(posterLog(), (std::vector<std::string>{
                               "ОШИБКА!!!   Не задан индекс Плаката  =   \"Ноль\".",
                               "ОШИБКА!!!   Некорретный индекс Плаката  <\"Много\">  =   \"51\".",
                               "ОШИБКА!!!   Некорретный индекс Плаката  <\"Минус\">  =   \"-1\".",
                               "ОШИБКА!!!   Плакат с именем  \"Заземлено\"  уже используется.",
                               "ОШИБКА!!!   Плакат с Индексом  \"50\"  уже используется.  (\"Ремонт\")",
                               "ОШИБКА!!!   Плакат с именем  \"Ремонт\"  уже используется.",
                           }));
    EXPECT_EQ(balloonLines(), std::vector<std::string>{"Ошибки в \"Плакатах\" / Обнаружены некорретные Индексы\n\n"
                                                       "Обнаружены повторные Индексы\n\nОбнаружены повторные Имена"});
    EXPECT_EQ(errorStatus() & kStatusProblem, kStatusProblem);
}

TEST_F(Posters, TheBalloonNamesOnlyTheKindsOfMistakeFound)
{
    source.posters = {{"А", 1}, {"А", 2}};
    station->appendPosters();
    EXPECT_EQ(balloonLines(), std::vector<std::string>{"Ошибки в \"Плакатах\" / Обнаружены повторные Имена"});
    EXPECT_EQ(registertest::registeredDiscrets(*station), std::vector<std::string>{"99850 | Плакат  \"А\""});
}

TEST_F(Posters, NothingIsAddedWithoutAGoodListOrOnTheStub)
{
    // An empty folder: no poster, no balloon.
    station->appendPosters();
    EXPECT_TRUE(balloonLines().empty());
    EXPECT_TRUE(registertest::registeredDiscrets(*station).empty());

    // A failing library call adds nothing.
    source.fail = true;
    source.posters = {{"Заземлено", 1}};
    station->appendPosters();
    EXPECT_EQ(posterLog(), std::vector<std::string>{
                               "Ошибка при вызове метода \"getPostersList2\" из библиотеки 'qorSvgProxy.dll'."});
    EXPECT_TRUE(registertest::registeredDiscrets(*station).empty());

    // A station that was not described in the workbook never asks for posters.
    source.fail = false;
    const int calls = source.calls;
    qorConfiguration other(false, false);
    other.m_operatorStation->appendPosters();
    EXPECT_EQ(source.calls, calls);
}

TEST_F(Posters, AMissingSvgFolderIsReportedWithTheProjectFolder)
{
    std::filesystem::remove(project / "SVG");
    station->appendPosters();
    workstationProjectPath = (project / "absent").string();
    station->appendPosters();
    const std::string folder = project.path().string();
    EXPECT_EQ(balloonLines(), (std::vector<std::string>{"Некорректная папка \"Проекта АРМ'а\" / " + folder,
                                                        "Не найдена папка \"Проекта АРМ'а\" / " + folder + "/absent"}));
    EXPECT_EQ(posterLog(),
              (std::vector<std::string>{"ОШИБКА!!!   Некорректная папка \"Проекта АРМ'а\"=   " + folder,
                                        "ОШИБКА!!!   Не найдена папка \"Проекта АРМ'а\"=   " + folder + "/absent"}));
    EXPECT_EQ(source.calls, 0);
}

} // namespace
