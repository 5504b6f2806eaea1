/*
 * Drives a real panel and checks what reaches the view by reading the log of calls that the view
 * keeps as text. The fixture loads one drawing into a new panel and then empties the log, so a
 * test sees just the calls it caused itself. Colours, cursors, alignment flags and button sets are
 * turned into the view's own numbers on the way, and the conversions are also tested alone,
 * without a panel. Element properties, the paint lock, options, animation, the property catalogue
 * and the text of a pattern tree follow the same pattern: act, then compare the log or the value
 * read back.
 */
#include "svgpanel/TqorSvgListPanels.h"
#include "svgpanel/TqorSvgPanel.h"
#include "svgpanel/qorSvg.h"
#include "svgpanel/qorSvgConvert.h"

#include "ManualClock.h"
#include "SvgUnitFixture.h"

#include "platform/svgview/SvgDocument.h"
#include "platform/win/TaskMemory.h"

#include <gtest/gtest.h>

#include <memory>

namespace pellimor::svgpanel {
namespace {

TEST(SvgConversions, ColoursBothWays)
{
    // The two sides order the channels differently. 0x336699 holds blue 33, green 66 and red 99,
    // so it becomes 0xFF996633, with full alpha put on top.
    EXPECT_EQ(ColorToQColor(clRed), 0xFFFF0000u);
    EXPECT_EQ(ColorToQColor(clBlue), 0xFF0000FFu);
    EXPECT_EQ(ColorToQColor(0x336699), 0xFF996633u);
    EXPECT_EQ(ColorToQColor(clBlack), 0xFF000000u);
    EXPECT_EQ(ColorToQColor(clWindow), 0xFFFFFFFFu); // the window colour, not the system colour's code
    EXPECT_EQ(QColorToColor(0x80996633u), 0x336699); // alpha dropped
    EXPECT_EQ(QColorToColor(ColorToQColor(0x123456)), 0x123456);
}

TEST(SvgConversions, CursorsBothWays)
{
    // Several cursors share one number: crNo and crNoDrop both give 14, crSQLWait and crHourGlass
    // both give 3. The bare code -12 has no number of its own and ends at 0, like crArrow and
    // crDefault.
    const std::pair<TCursor, int> toQt[] = {
        {crSizeAll, 9},  {crHandPoint, 13}, {crHelp, 15},    {crAppStart, 16}, {crNo, 14},     {crSQLWait, 3},
        {crVSplit, 12},  {crHSplit, 11},    {crNoDrop, 14},  {crHourGlass, 3}, {crUpArrow, 1}, {crSizeWE, 6},
        {crSizeNWSE, 8}, {crSizeNS, 5},     {crSizeNESW, 7}, {crIBeam, 4},     {crCross, 2},   {crNoChange, 101},
        {crArrow, 0},    {crDefault, 0},    {-12, 0}};
    for (const auto& [vcl, qt] : toQt)
        EXPECT_EQ(CursorToQtCursor(vcl), qt) << vcl;
    // The way back is not an exact inverse. 14 gives crNoDrop, 3 gives crHourGlass, and 101, which
    // crNoChange is sent as, gives crDefault. Both 13 and 17 mean crHandPoint, and the 0x80 bit is
    // ignored, so 0x80 | 13 reads as 13.
    const std::pair<int, TCursor> fromQt[] = {
        {0, crArrow},    {1, crUpArrow}, {2, crCross},     {3, crHourGlass},  {4, crIBeam},
        {5, crSizeNS},   {6, crSizeWE},  {7, crSizeNESW},  {8, crSizeNWSE},   {9, crSizeAll},
        {10, crDefault}, {11, crHSplit}, {12, crVSplit},   {13, crHandPoint}, {17, crHandPoint},
        {14, crNoDrop},  {15, crHelp},   {16, crAppStart}, {18, crDefault},   {0x80 | 13, crHandPoint},
        {101, crDefault}};
    for (const auto& [qt, vcl] : fromQt)
        EXPECT_EQ(QtCursorToCursor(qt), vcl) << qt;
}

class SvgPanelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        svgtest::startSvgUnit();
        svgtest::writeSvgFixtures(dir.path(), {"nested.svg"});
        panel = std::make_unique<TqorSvgPanel>(nullptr);
        // The folder is set before the load because LoadFromFile is given a bare file name.
        panel->SetFilePath((dir.path() / "").string());
        panel->LoadFromFile("nested.svg", false, true);
        // Building the panel and loading the file also call the view. Without this clearing, the
        // exact lists and counts below would include those calls.
        platform::svgview::clearCallLog();
    }
    std::string view() const { return svgtest::viewName(panel->HandleSvgWidget()); }
    // Matches on the call name plus this panel's view name and leaves the bracket open, since the
    // other arguments follow. Calls made for another panel's view are left out.
    std::vector<std::string> sent(const std::string& call) const { return svgtest::calls(call + "(" + view()); }

    // Members are destroyed in reverse order, so the panel goes before the folder its file was
    // loaded from.
    testsupport::TempDir dir;
    std::unique_ptr<TqorSvgPanel> panel;
};

TEST_F(SvgPanelView, ElementPropertiesTravelAsTheViewReadsThem)
{
    struct Case {
        TqorSvgTypeProperty property;
        platform::text::Variant value;
        const char* text;
    };
    // Every value arrives at the view as text. clRed becomes 0xFFFF0000, written in decimal as
    // 4294901760, and the text "255" is read as the same colour number. An empty pen colour is
    // sent as opaque black, 4278190080, and an empty cursor as 0. A cursor may be given by name or
    // by code: "-20" gives 15, the number of crHelp.
    const Case cases[] = {
        {tpPenColor, std::string(), "4278190080"},
        {tpBrushColor, clRed, "4294901760"},
        {tpTextFontColor, "255", "4294901760"},
        {tpCursor, "crNoChange", "101"},
        {tpCursor, "crHandPoint", "13"},
        {tpCursor, std::string(), "0"},
        {tpCursor, "-20", "15"},
        {tpTextCaption, "Подстанция 2", "Подстанция 2"},
        {tpVisible, false, "False"},
        {tpPenWidth, 3, "3"},
    };
    for (const Case& c : cases) {
        platform::svgview::clearCallLog();
        EXPECT_TRUE(panel->SetSvgProperty(c.property, "caption", c.value, false)) << c.text;
        // One entry exactly, so a property sent twice fails as well. The closing 0 is the last
        // argument, false: the change stays on the named element.
        EXPECT_EQ(sent("setSvgProperty"),
                  std::vector<std::string>{"setSvgProperty(" + view() + ", " + std::to_string(c.property) +
                                           ", \"caption\", \"" + c.text + "\", 0)"});
    }
    // The view keeps what it was given and reads it back unconverted.
    bool ok = false;
    // No case above touched breaker1, so this colour comes from the loaded drawing.
    EXPECT_EQ(panel->GetSvgProperty(tpBrushColor, "breaker1", ok), std::to_string(0xFF00FF00u));
    EXPECT_TRUE(ok);
    EXPECT_EQ(panel->GetSvgProperty(tpTextCaption, "caption", ok), "Подстанция 2");
    EXPECT_TRUE(panel->SetSvgProperty(tpBrushColor, "station", clBlue, true));
    EXPECT_EQ(panel->GetSvgProperty(tpBrushColor, "breaker1", ok), std::to_string(0xFF0000FFu)); // a sub-element
    EXPECT_FALSE(panel->SetSvgProperty(tpVisible, "nothing", true, false));
    // The returned text is not looked at. ok is still true from the earlier reads, so the call
    // itself has to set it to false.
    panel->GetSvgProperty(tpVisible, "nothing", ok);
    EXPECT_FALSE(ok);
}

TEST_F(SvgPanelView, SettingsPassWithTheirConversions)
{
    // The system colour is resolved before it is sent, as 0xFFFFFFFF. The panel therefore reads
    // back clWhite and not clWindow.
    panel->SetBackgroundColor(clWindow);
    EXPECT_EQ(sent("setBackgroundColor"), std::vector<std::string>{"setBackgroundColor(" + view() + ", 4294967295)"});
    EXPECT_EQ(panel->BackgroundColor(), clWhite);
    // crDefault and crArrow share the number 0, and 0 reads back as crArrow.
    panel->SetCursor(crDefault);
    EXPECT_EQ(panel->Cursor(), crArrow);
    panel->SetCursor(crHandPoint);
    EXPECT_EQ(panel->Cursor(), crHandPoint);
    EXPECT_EQ(panel->ControlCursor(), crHandPoint);
    panel->SetHint("Схема");
    EXPECT_EQ(panel->Hint(), "Схема");
    EXPECT_EQ(panel->ControlHint(), "Схема");

    // Alignment: nothing at creation, then the sum of the two flags on each change.
    EXPECT_TRUE(sent("setAlignment").empty());
    // Five changes give four calls, because the repeated alLeft sends nothing. The first sum is 1
    // + 128, where 128 is the vertical flag in force before any change. Then come 1 + 32 for the
    // top, 2 + 32 for the right and 2 + 64 for the bottom.
    panel->AlignmentImage()->SetHorizontal(alLeft);
    panel->AlignmentImage()->SetHorizontal(alLeft);
    panel->AlignmentImage()->SetVertical(alTop);
    panel->AlignmentImage()->SetHorizontal(alRight);
    panel->AlignmentImage()->SetVertical(alBottom);
    EXPECT_EQ(sent("setAlignment"),
              (std::vector<std::string>{"setAlignment(" + view() + ", 129)", "setAlignment(" + view() + ", 33)",
                                        "setAlignment(" + view() + ", 34)", "setAlignment(" + view() + ", 66)"}));

    // The rendering type goes only when it changes; ShowOnlySceneRect reloads the file.
    panel->SetTypeRendering(trNative);
    panel->SetTypeRendering(trOpenGL);
    EXPECT_EQ(sent("setTypeRendering").size(), 1u);
    panel->SetShowOnlySceneRect(false);
    EXPECT_EQ(sent("setSvgFileName").size(), 1u);
    EXPECT_FALSE(panel->ShowOnlySceneRect());

    // Options of this view; poster actions are on unless switched off.
    EXPECT_TRUE(panel->PosterActionsEnabled());
    panel->SetBlurEnabled(true);
    EXPECT_TRUE(panel->BlurEnabled());
    EXPECT_FALSE(panel->FontAntialiasing());
}

TEST_F(SvgPanelView, PaintLockAndUpdateInterval)
{
    const std::string off = "setUpdatesEnabled(" + view() + ", 0)";
    const std::string on = "setUpdatesEnabled(" + view() + ", 1)";
    panel->UnlockPaint(); // without a lock: nothing
    // Locks nest. Only the first lock switches updates off and only the matching last unlock
    // switches them on, so four calls here give one pair in the log.
    panel->LockPaint();
    panel->LockPaint();
    panel->UnlockPaint();
    panel->UnlockPaint();
    panel->UnlockPaint(); // below zero: stays at zero, nothing sent
    EXPECT_EQ(sent("setUpdatesEnabled"), (std::vector<std::string>{off, on}));
    EXPECT_EQ(panel->LockCount(), 0);

    platform::svgview::clearCallLog();
    ManualClock clock;
    panel->SetIntervalUpdate(500);
    ASSERT_NE(panel->UpdateTimer(), nullptr);
    // The hand-driven clock lets two intervals of 500 pass without waiting.
    clock.Advance(1000);
    panel->SetIntervalUpdate(500);
    panel->SetIntervalUpdate(0);
    EXPECT_EQ(panel->UpdateTimer(), nullptr);
    panel->SetIntervalUpdate(0);
    // The off and on calls stay paired and the list ends with on, so the view is left painting
    // once the interval is back at 0.
    EXPECT_EQ(sent("setUpdatesEnabled"), (std::vector<std::string>{off, on, off, on, off, on}));
}

TEST_F(SvgPanelView, GlobalOptionReachesEveryPanel)
{
    TqorSvgPanel second(nullptr);
    platform::svgview::clearCallLog();
    SetOptionGlobal(kOptionBlur, true);
    // The global option is sent once with 0 in place of a view and then once per listed panel. The
    // comparison uses the list's count, so it does not depend on how many panels exist.
    EXPECT_EQ(svgtest::calls("setOptionBool(0, 1, 1)").size(), 1u);
    EXPECT_EQ(svgtest::calls("setOptionBool(v").size(), static_cast<std::size_t>(gListSvgPanels->Count()));
    EXPECT_EQ(sent("setOptionBool").size(), 1u);
    EXPECT_TRUE(GetOptionGlobal(kOptionBlur));
    EXPECT_TRUE(second.GetBlurEnabled());
    SetOptionGlobal(kOptionBlur, false);
    EXPECT_FALSE(GetOptionGlobal(kOptionBlur));
}

TEST_F(SvgPanelView, MouseButtonsAndPosterTags)
{
    // Buttons travel as one number, and reading it back yields each button whose bits it contains.
    // 10 is 2 + 8, so mb10 alone comes back as mb2, mb8 and mb10.
    panel->setEmitPressButtons("lamp1", {mb10});
    EXPECT_EQ(sent("setEmitPressButtons"),
              std::vector<std::string>{"setEmitPressButtons(" + view() + ", \"lamp1\", 10)"});
    EXPECT_EQ(panel->getEmitPressButtons("lamp1"), (TqorSvgMouseButtons{mb2, mb8, mb10}));
    panel->setEmitPressButtons("lamp1", {mb1, mb4});
    EXPECT_EQ(panel->getEmitPressButtons("lamp1"), (TqorSvgMouseButtons{mb1, mb4}));

    // The tags are joined by line breaks and the outer blanks are cut from the joined text. The
    // two leading spaces and the empty last tag disappear, while the space before the line break
    // stays.
    panel->setEnabledOpcTagsForPosters({"  ПС.Т1 ", "ПС.Т2", ""});
    EXPECT_EQ(sent("setEnabledOpcTags"),
              std::vector<std::string>{"setEnabledOpcTags(" + view() + ", \"ПС.Т1 \r\nПС.Т2\")"});
}

TEST_F(SvgPanelView, AnimationMovesAnElementEachStep)
{
    EXPECT_FALSE(panel->startLinearMotionAnimation("nothing", asLow, dRight));
    EXPECT_TRUE(panel->startLinearMotionAnimation("lamp1", asMedium, dLeft));
    // The step is called directly, with no timer involved. Two steps to the left at medium speed
    // add up to an offset of -4.
    TqorSvg::TimeoutAnimation();
    TqorSvg::TimeoutAnimation();
    bool ok = false;
    EXPECT_EQ(panel->GetSvgProperty(tpOffsetLeft, "lamp1", ok), "-4");
    EXPECT_TRUE(panel->stopLinearMotionAnimation("lamp1"));
    // The first stop ended the animation, so there is nothing left to stop and the answer is
    // false.
    EXPECT_FALSE(panel->stopLinearMotionAnimation("lamp1"));
}

TEST(SvgCatalogue, PropertiesByFullName)
{
    svgtest::startSvgUnit();
    EXPECT_EQ(TqorSvg::CountSvgProps(), 23);
    EXPECT_EQ(TqorSvg::GetSvgPropertyBaseOverFullName("PenColor")->typeProperty, tpPenColor);
    EXPECT_EQ(TqorSvg::GetSvgPropertyBaseOverFullName("Ry")->typeProperty, tpRy);
    // EXPECT_THROW cannot look at the message, so the error is caught by hand. ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        TqorSvg::GetSvgPropertyBaseOverFullName("x");
        ADD_FAILURE() << "no error";
    } catch (const ESvgError& e) {
        EXPECT_STREQ(e.what(), "SVG свойство с именем \"x\" не найдено");
    }
    EXPECT_THROW(TqorSvg::GetSvgPropertyBaseOverFullName("pencolor"), ESvgError);
}

// The unit hands on the view's text of a pattern tree as UTF-8 and frees the view's copy.
TEST(SvgPatternText, IsTheViewsTextAndLeavesNoMemory)
{
    svgtest::startSvgUnit();
    std::string error;
    const auto document = platform::svgview::SvgDocument::parse(
        R"(<svg xmlns="http://www.w3.org/2000/svg"><g id="ячейка"><rect id="выключатель"/></g></svg>)", "text", error);
    ASSERT_TRUE(document) << error;
    TqorSvgXmlNode* tree = document->xmlTree();
    // Counted once the tree exists, so whatever the tree holds is in both counts and only a
    // leftover from the text call could make them differ.
    const long before = platform::win::CoTaskMemLiveBlocks();
    const std::string text = TqorSvg::GetSvgTextOverXmlSvgStructure(tree);
    EXPECT_EQ(platform::win::CoTaskMemLiveBlocks(), before);
    EXPECT_EQ(text, platform::svgview::xmlTreeText(tree));
    EXPECT_NE(text.find("id=\"выключатель\""), std::string::npos) << text;
    // The tree belongs to the caller, and the text call leaves it intact, so it is released here
    // after its last use.
    platform::svgview::freeXmlTree(tree);
}

} // namespace
} // namespace pellimor::svgpanel
