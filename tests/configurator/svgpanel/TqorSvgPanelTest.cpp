/*
 * Drives a real TqorSvgPanel over a view whose calls are logged, and checks what reaches the view,
 * the subscribers and the user. The fixture builds a panel with its base folder in a subfolder,
 * records message boxes and counts change notifications. Tests then load files, fire view
 * callbacks by hand or advance a manual clock, and read the call log afterwards. They cover
 * loading, file watching, event forwarding, selection, the global panel registry, design mode and
 * the file dialog.
 */
#include "svgpanel/TqorSvgPanel.h"
#include "svgpanel/TqorSvgListPanels.h"
#include "svgpanel/qorSvg.h"

#include "ManualClock.h"
#include "SvgUnitFixture.h"

#include "platform/text/Text.h"
#include "platform/win/Notifier.h"
#include "platform/win/TaskMemory.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace pellimor::svgpanel {
namespace {

class SvgPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The SVG unit is started before the first panel is made, since the panels here get their
        // views from it.
        svgtest::startSvgUnit();
        svgtest::writeSvgFixtures(dir.path(), {"nested.svg", "order.svg"});
        // The base folder is one level below the fixtures, so that "../nested.svg" really tests
        // the resolving of relative names.
        std::filesystem::create_directory(dir / "sub");
        panel = std::make_unique<TqorSvgPanel>(nullptr);
        panel->SetFilePath((dir / "sub" / "").string());
        panel->AddChangeObjNotify([this](TqorSvgPanel*) { ++changes; });
        // Drops the calls made while the panel was being set up, so fileLoads() counts only what
        // the test itself causes.
        platform::svgview::clearCallLog();
    }

    // Matches on this panel's view name, so loads by other panels in the same test are left out.
    std::vector<std::string> fileLoads() const { return svgtest::calls("setSvgFileName(" + view() + ","); }
    std::string view() const { return svgtest::viewName(panel->HandleSvgWidget()); }
    std::string loadOf(const std::string& path) const { return "setSvgFileName(" + view() + ", \"" + path + "\")"; }

    testsupport::TempDir dir;
    // Members are destroyed in reverse order: the panel goes first, then the scoped notifier, then
    // the recorder it refers to, and the folder last.
    platform::win::RecordingNotifier notices;
    platform::win::ScopedNotifier scoped{notices};
    std::unique_ptr<TqorSvgPanel> panel;
    int changes = 0;
};

TEST_F(SvgPanel, LoadsResolvesNamesAndReloadsOnlyWhatChanged)
{
    const std::string nested = (dir / "nested.svg").string();
    // The second argument asks for an asynchronous load and the third allows messages. The base
    // folder and ".." collapse to the plain path of the fixture.
    panel->LoadFromFile("../nested.svg", false, true);
    EXPECT_EQ(panel->getFullFileName(), nested);
    EXPECT_EQ(fileLoads(), std::vector<std::string>{loadOf(nested)});
    EXPECT_EQ(changes, 1);
    EXPECT_NE(panel->SvgStructure()->GetNodeOverNodeId("lamp1"), nullptr);

    // The same name again: nothing.
    panel->LoadFromFile("../nested.svg", false, true);
    EXPECT_EQ(fileLoads().size(), 1u);

    // After a memory load the same name reloads the file, since the mode differs.
    const std::u16string text = platform::text::toUtf16(testsupport::readFile(dir / "order.svg"));
    panel->LoadFromMemory(text.c_str());
    EXPECT_EQ(panel->LoadMode(), lmFromMem);
    EXPECT_EQ(panel->FileName(), "");
    EXPECT_NE(panel->SvgStructure()->GetNodeOverNodeId("B"), nullptr);
    // With the picture loaded from memory there is no file to go back to, so Reload returns false
    // and the view gets no call.
    EXPECT_FALSE(panel->Reload(true));
    EXPECT_EQ(fileLoads().size(), 1u);
    panel->SetFileName("../nested.svg");
    EXPECT_EQ(fileLoads().size(), 2u);
    EXPECT_EQ(panel->LoadMode(), lmFromFile);
    // One change each for the first file load, the memory load and the return to the file. The
    // repeated name added none.
    EXPECT_EQ(changes, 3);

    // An empty name goes to the view and is silent.
    panel->LoadFromFile("", false, true);
    EXPECT_EQ(fileLoads().back(), loadOf(""));
    EXPECT_TRUE(notices.boxes().empty());

    // Names with a drive or a server and share stand as given.
    for (const char* given : {"C:\\Схемы\\a.svg", "\\\\server\\share\\a.svg"}) {
        // These paths do not exist here, so the report is switched off and only the resolved name
        // is checked.
        panel->SetNotifyIfFileNotFound(false);
        panel->LoadFromFile(given, false, true);
        EXPECT_EQ(panel->getFullFileName(), given);
    }
}

TEST_F(SvgPanel, MissingFileIsReportedUnlessAPatternOrSwitchedOff)
{
    const std::string missing = (dir / "sub" / "нет.svg").string();
    // Loads the name and then confirms that no such file exists, so the report checked below has a
    // real cause.
    EXPECT_FALSE([&] {
        panel->LoadFromFile("нет.svg", false, true);
        return platform::win::fileExists(missing);
    }());
    // The name still went to the view.
    EXPECT_EQ(fileLoads(), std::vector<std::string>{loadOf(missing)});
    ASSERT_EQ(notices.boxes().size(), 1u);
    EXPECT_EQ(notices.boxes()[0].text, "Файл " + missing + " не найден");
    EXPECT_EQ(notices.boxes()[0].icon, platform::win::BoxIcon::Error);

    notices.clear();
    panel->LoadFromFile("нет2.svg", false, false); // no messages asked for
    // The second constructor argument makes this panel a pattern, which stays silent although its
    // load call allows messages.
    TqorSvgPanel pattern(nullptr, true);
    pattern.SetFilePath((dir / "").string());
    pattern.LoadFromFile("нет.svg", false, true);
    EXPECT_TRUE(pattern.IsPattern());
    // The panel's own switch wins over the call: the next load allows messages and still shows
    // none.
    panel->SetNotifyIfFileNotFound(false);
    panel->LoadFromFile("нет3.svg", false, true);
    EXPECT_TRUE(notices.boxes().empty());
}

TEST_F(SvgPanel, AsynchronousLoadWaitsForThePostedMessage)
{
    TWinControl form(nullptr);
    panel->SetParent(&form);
    std::vector<std::string> changed;
    panel->SetOnChangeFileName([&](TqorSvgPanel* p) { changed.push_back(p->FileName()); });
    panel->LoadFromFile("../nested.svg", true, true);
    // Nothing may have reached the view yet. The load happens only once the posted message is
    // handled, during the wait that follows.
    EXPECT_TRUE(fileLoads().empty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fileLoads().empty(); }));
    EXPECT_EQ(changed, std::vector<std::string>{"../nested.svg"});
    // The window was made on the way: the view now sits in it.
    EXPECT_FALSE(svgtest::calls("setParentWnd(" + view() + ", window)").empty());
    // The fixture's panel outlives this local form, so it is detached before the form is
    // destroyed. The view's parent window goes back to 0.
    panel->SetParent(nullptr);
    EXPECT_FALSE(svgtest::calls("setParentWnd(" + view() + ", 0)").empty());
}

TEST_F(SvgPanel, ReloadsAChangedFileAtOnceOrAfterAsking)
{
    ManualClock clock;
    const std::string file = (dir / "nested.svg").string();
    const auto touch = [&](const char* date) {
        // ASSERT_EQ returns only from the lambda, so a failed touch is reported but the test goes
        // on.
        ASSERT_EQ(testsupport::runCommand({"/usr/bin/touch", "-d", date, file}).exitCode, 0);
    };
    panel->LoadFromFile("../nested.svg", false, true);
    EXPECT_EQ(panel->CheckModifiedFile(), nullptr);

    panel->SetAutoReloadIfModified(true);
    // The watcher exists only while one of the two reload switches is on, and it watches the
    // resolved path, not the name as given.
    ASSERT_NE(panel->CheckModifiedFile(), nullptr);
    EXPECT_EQ(panel->CheckModifiedFile()->FileName(), file);
    clock.Advance(3000);
    EXPECT_EQ(fileLoads().size(), 1u); // the current date raises nothing
    touch("2021-03-04 05:06:07.250");
    clock.Advance(1000);
    EXPECT_EQ(fileLoads().size(), 2u);
    EXPECT_TRUE(notices.boxes().empty());

    // Asking: the question names the file; No leaves the picture, Yes reloads it.
    panel->SetQueryReloadIfModified(true);
    // The two modes exclude each other: turning on the question turns off the silent reload.
    EXPECT_FALSE(panel->AutoReloadIfModified());
    touch("2022-01-01 00:00:00");
    clock.Advance(1000);
    // No answer is queued for this box, and the load count stays at 2, so it counts as No.
    ASSERT_EQ(notices.boxes().size(), 1u);
    EXPECT_EQ(notices.boxes()[0].text, "Дата файла \"" + file + "\" изменилась. Обновить SVG-изображение?");
    EXPECT_EQ(notices.boxes()[0].title, "Вопрос");
    EXPECT_EQ(notices.boxes()[0].buttons, platform::win::BoxButtons::YesNo);
    EXPECT_EQ(fileLoads().size(), 2u);
    // Queued before the clock moves, because the question is asked and answered inside Advance.
    notices.queueAnswer(platform::win::BoxAnswer::Yes);
    touch("2023-01-01 00:00:00");
    clock.Advance(1000);
    EXPECT_EQ(fileLoads().size(), 3u);

    // Both switches are now off, so the watcher is gone before the local clock is destroyed.
    panel->SetQueryReloadIfModified(false);
    EXPECT_EQ(panel->CheckModifiedFile(), nullptr);
}

TEST_F(SvgPanel, EventForwardingKeepsOneSubscription)
{
    std::vector<std::string> seen;
    const auto handler = [&](const char* tag) {
        TqorSvgOnEventSvgObjs event;
        event.Code = tag;
        event.Call = [&seen, tag](TqorSvgPanel*, const std::vector<std::string>& ids, TqorTypeEvent kind) {
            // Packs the tag, the number of ids, the last id and the event kind into one string, so
            // one comparison checks them all.
            seen.push_back(std::string(tag) + ":" + std::to_string(ids.size()) + ":" + ids.back() + ":" +
                           std::to_string(static_cast<int>(kind)));
        };
        return event;
    };
    const int other =
        panel->AddMoveObjNotify([&](TqorSvgPanel*, const std::string&, TqorTypeEvent) { seen.push_back("other"); });
    // Setting a handler three times must leave one forwarder in the list. With the plain
    // subscriber that makes a count of 2, and only B, set last, is called.
    panel->SetOnMouseMoveSvgObjs(handler("A"));
    panel->SetOnMouseMoveSvgObjs(handler("A"));
    panel->SetOnMouseMoveSvgObjs(handler("B"));
    EXPECT_EQ(panel->ListMoveObjsNotify()->Count(), 2);
    // The ids arrive as one text split at the line break, so the handler sees two with breaker1
    // last. The code 0x107 reaches it as kind 7, without the 0x100 bit.
    platform::svgview::testing::fireMove(panel->HandleSvgWidget(), "lamp1\nbreaker1", 0x107);
    // In id order: the plain subscriber first, then the forwarder to the handler set last.
    EXPECT_EQ(seen, (std::vector<std::string>{"other", "B:2:breaker1:7"}));
    panel->RemoveMoveObjNotify(other);
    EXPECT_EQ(panel->ListMoveObjsNotify()->Count(), 1);

    seen.clear();
    panel->SetOnClickSvgObjs(handler("C"));
    platform::svgview::testing::fireClick(panel->HandleSvgWidget(), "caption", 1);
    EXPECT_EQ(seen, std::vector<std::string>{"C:1:caption:1"});
}

TEST_F(SvgPanel, SelectionReachesSubscribersAndIsRemembered)
{
    std::vector<int> order;
    // Given id 5 is added first, yet it runs second: the next subscriber gets a lower automatic
    // id, and calls follow id order.
    panel->AddSelectObjNotify([&](TqorSvgPanel*, const std::string&, bool&) { order.push_back(5); }, 5);
    panel->AddSelectObjNotify([&](TqorSvgPanel*, const std::string& ids, bool& next) {
        order.push_back(1);
        next = ids != "stop";
    });
    // Id 5 is already taken, so this subscriber is dropped and 9 never appears in order.
    panel->AddSelectObjNotify([&](TqorSvgPanel*, const std::string&, bool&) { order.push_back(9); }, 5); // present
    EXPECT_TRUE(platform::svgview::testing::fireSelect(panel->HandleSvgWidget(), "lamp1"));
    EXPECT_EQ(panel->LastSelListIdObj(), "lamp1");
    // The flag cleared by the first subscriber becomes the result of the callback, but it does not
    // stop the round: subscriber 5 still runs, so order ends in 1, 5.
    EXPECT_FALSE(platform::svgview::testing::fireSelect(panel->HandleSvgWidget(), "stop"));
    EXPECT_EQ(order, (std::vector<int>{1, 5, 1, 5}));

    // A load forgets the selection.
    panel->LoadFromFile("../nested.svg", false, true);
    EXPECT_EQ(panel->LastSelListIdObj(), "");
}

TEST_F(SvgPanel, RegistryFindsPanelsByViewAndForgetsDestroyedOnes)
{
    auto second = std::make_unique<TqorSvgPanel>(nullptr);
    auto third = std::make_unique<TqorSvgPanel>(nullptr);
    // The registry is kept in descending order of view handle. std::less is used because a plain <
    // on unrelated pointers gives no guaranteed order.
    for (int i = 1; i < gListSvgPanels->Count(); ++i)
        EXPECT_TRUE(std::less<void*>()(gListSvgPanels->Get(i)->HandleSvgWidget(),
                                       gListSvgPanels->Get(i - 1)->HandleSvgWidget()));
    for (TqorSvgPanel* p : {panel.get(), second.get(), third.get()})
        EXPECT_EQ(gListSvgPanels->GetPanelOverHandle(p->HandleSvgWidget()), p);

    second->SetNotifyIfFileNotFound(false);
    third->SetNotifyIfFileNotFound(false);
    second->LoadFromFile("same.svg", false, false);
    third->LoadFromFile("same.svg", false, false);
    // Both panels have this name and either may be returned, so the test asks only for a result.
    // The comparison is case-sensitive, as the next check shows.
    EXPECT_NE(gListSvgPanels->GetPanelOverFileName("same.svg"), nullptr);
    EXPECT_EQ(gListSvgPanels->GetPanelOverFileName("SAME.svg"), nullptr);

    int seen = 0;
    third->AddClickObjNotify([&](TqorSvgPanel*, const std::string&, TqorTypeEvent) { ++seen; });
    // Read before the reset, as the panel cannot be asked for it afterwards.
    void* gone = third->HandleSvgWidget();
    third.reset();
    EXPECT_EQ(gListSvgPanels->GetPanelOverHandle(gone), nullptr);
    // A callback for a view no panel has: its id list is still freed, nothing else happens.
    const long blocks = platform::win::CoTaskMemLiveBlocks();
    platform::svgview::testing::fireClick(gone, "lamp1", 1);
    platform::svgview::testing::fireSelect(gone, "lamp1");
    // An equal block count means that the id lists allocated for both callbacks were freed
    // although no panel took them.
    EXPECT_EQ(platform::win::CoTaskMemLiveBlocks(), blocks);
    EXPECT_EQ(seen, 0);
}

TEST_F(SvgPanel, TheTemporaryPanelHasNoListsNorView)
{
    std::unique_ptr<TqorSvgPanel> tmp(TqorSvgPanel::CreateAsTmp());
    EXPECT_EQ(tmp->HandleSvgWidget(), nullptr);
    // Without subscription lists there is nothing to add to, so the result is 0 and no id is given
    // out.
    EXPECT_EQ(tmp->AddClickObjNotify([](TqorSvgPanel*, const std::string&, TqorTypeEvent) {}), 0);
    EXPECT_EQ(tmp->AddSelectObjNotify([](TqorSvgPanel*, const std::string&, bool&) {}), 0);
    // Passes if it simply returns, since there is no list to remove from.
    tmp->RemoveChangeObjNotify(1);
}

TEST_F(SvgPanel, DesignModeReachesNestedPanelsButNotControlsInsideAPanel)
{
    TWinControl form(nullptr);
    auto* box = new TWinControl(&form);
    box->SetParent(&form);
    auto* inBox = new TqorSvgPanel(&form);
    // Sits one level down in a plain control, so design mode has to walk through box to reach it.
    inBox->SetParent(box);
    auto* direct = new TqorSvgPanel(&form);
    direct->SetParent(&form);
    auto* insidePanel = new TqorSvgPanel(&form);
    // Its parent is itself a panel. The walk sets that panel and does not go on to its children,
    // so this one stays out of design mode.
    insidePanel->SetParent(direct);
    TqorSvg::SetSvgDesign(&form, true);
    EXPECT_TRUE(inBox->Design());
    EXPECT_TRUE(direct->Design());
    EXPECT_FALSE(insidePanel->Design());
    TqorSvg::SetSvgDesign(&form, false);
    EXPECT_FALSE(direct->Design());
}

TEST_F(SvgPanel, ChangeFileNameDialogLoadsTheChosenFile)
{
    panel->LoadFromFile("../nested.svg", false, true);
    std::string asked;
    // Captured by reference in the dialog function, so changing it later changes what the next
    // dialog returns.
    std::optional<std::string> answer = (dir / "order.svg").string();
    SetOpenDialog([&](const std::string& folder, const std::string& filter, const std::string& title) {
        asked = folder + "|" + filter + "|" + title;
        return answer;
    });
    EXPECT_TRUE(panel->ChangeFileNameDialog());
    // The dialog opens in the folder of the current file after "sub/.." is resolved, not in the
    // panel's base folder.
    EXPECT_EQ(asked, dir.path().string() + "|SVG файлы|*.svg|Все файлы|*.*|Выберите файл SVG графики");
    EXPECT_EQ(fileLoads().back(), loadOf((dir / "order.svg").string()));
    EXPECT_FALSE(panel->ChangeFileNameDialog()); // the same name: loaded, not changed
    // An empty optional stands for a cancelled dialog, which must give false.
    answer.reset();
    EXPECT_FALSE(panel->ChangeFileNameDialog());
    // The installed function refers to locals of this test, so it is removed before they go out of
    // scope.
    SetOpenDialog(nullptr);
}

} // namespace
} // namespace pellimor::svgpanel
