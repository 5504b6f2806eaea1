/*
 * Checks that finished steps are turned into balloons carrying a prefix and a percentage, one for
 * each new whole percent. A recording notifier, made anew for each case, collects the balloons so
 * that their texts can be compared as a list.
 */
#include "reader/BalloonProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellimor {
namespace {

using platform::win::BalloonKind;

TEST(BalloonProgress, ShowsEachNewWholePercentAfterTheTextTheBalloonHadAtTheStart)
{
    struct Case {
        std::int64_t total;
        int steps;
        std::vector<std::string> shown;
    };
    // Percentages are cut, not rounded: 2 of 3 gives 66. With 400 steps, three make 0.75 and show
    // nothing, the fourth gives 1% and the eighth 2%.
    const std::vector<Case> cases = {
        {3, 3, {"Лист =  33%", "Лист =  66%", "Лист =  100%"}},
        {400, 3, {}}, // 0 % is never shown
        {400, 8, {"Лист =  1%", "Лист =  2%"}},
        {0, 5, {}}, // nothing to count
    };
    for (const Case& c : cases) {
        platform::win::RecordingNotifier notifier;
        platform::win::ScopedNotifier scope(notifier);
        notifier.balloon("Обработка листа", "Лист", BalloonKind::Info, 30000);
        BalloonProgress progress("Обработка ошибок", BalloonKind::Warning, c.total);
        notifier.balloon("другой", "позже", BalloonKind::Error, 1); // the prefix was taken at the start
        for (int i = 0; i < c.steps; ++i)
            progress.stepDone();

        std::vector<std::string> shown;
        const auto balloons = notifier.balloons();
        // The first two balloons are the test's own, so the progress starts at index 2.
        for (std::size_t i = 2; i < balloons.size(); ++i) {
            EXPECT_EQ(balloons[i].title, "Обработка ошибок");
            EXPECT_EQ(balloons[i].kind, BalloonKind::Warning);
            EXPECT_EQ(balloons[i].timeoutMs, 30000);
            shown.push_back(balloons[i].text);
        }
        EXPECT_EQ(shown, c.shown) << c.total << " steps, " << c.steps << " done";
    }
}

} // namespace
} // namespace pellimor
