/*
 * Plays short scripts of file changes against a TqorCheckModifiedFile and compares the events
 * raised with an expected string. The file steps act on a real file in a temporary folder, while
 * the watcher's time moves only through a ManualClock, so a wait step needs no real delay. Events
 * add up in a counter that each wait step writes out and clears. A separate test checks
 * InheritsFromClassName on hand-made TClass chains.
 */
#include "svgpanel/TqorCheckModifiedFile.h"
#include "ManualClock.h"
#include "TestSupport.h"
#include "svgpanel/qorCommon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pellimor::svgpanel {
namespace {

// A watcher scenario as a script, one step a line:
//   touch <date>   sets the file's date with `touch -d` (creating it)
//   rm | mkdir     removes the file | puts a folder in its place
//   create         makes the watcher on the file;   create-empty   makes it with no name
//   set            sets the watcher's name to the file (again)
//   wait <ms>      advances the test clock and writes the number of change events it brought
struct WatchCase {
    const char* name;
    const char* script;
    // One number for each wait step, joined by single spaces, so a script with three waits expects
    // a string such as "0 1 0".
    std::string events;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const WatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class WatchCases : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WatchCases, RaisesTheExpectedEvents)
{
    testsupport::TempDir dir;
    const std::string file = (dir / "scheme.svg").string();
    // Declared before watcher, so the watcher is destroyed first and does not outlive the clock.
    ManualClock clock;
    std::unique_ptr<TqorCheckModifiedFile> watcher;
    int events = 0;
    std::string result;

    std::istringstream script(GetParam().script);
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string op;
        words >> op;
        std::string arg;
        // std::ws drops the blank after the step name and getline takes the rest, so a date such
        // as 2020-01-01 10:00:00 keeps its inner space.
        std::getline(words >> std::ws, arg);
        if (op == "touch") {
            const auto r = testsupport::runCommand({"/usr/bin/touch", "-d", arg, file});
            ASSERT_EQ(r.exitCode, 0) << r.output;
        } else if (op == "rm") {
            std::filesystem::remove(file);
        } else if (op == "mkdir") {
            std::filesystem::create_directory(file);
        } else if (op == "create" || op == "create-empty") {
            watcher =
                std::make_unique<TqorCheckModifiedFile>(op == "create" ? file : "", [&](TqorCheckModifiedFile* sender) {
                    // watcher is captured by reference and read when the event arrives, after the
                    // assignment is done. An event raised inside the constructor would fail this
                    // check.
                    EXPECT_EQ(sender, watcher.get());
                    ++events;
                });
        } else if (op == "set") {
            watcher->SetFileName(file);
        } else if (op == "wait") {
            clock.Advance(std::stoi(arg));
            result += (result.empty() ? "" : " ") + std::to_string(events);
            // Cleared so that the next number covers its own wait alone.
            events = 0;
        } else {
            FAIL() << "unknown step " << line;
        }
    }
    EXPECT_EQ(result, GetParam().events);
}

// In the first case the clock stands at 999 ms after the first wait and nothing has fired. One
// more millisecond brings the tick and one event, and the tick at 2000 ms finds the same date,
// hence "0 1 0".
INSTANTIATE_TEST_SUITE_P(
    Watcher, WatchCases,
    ::testing::Values(
        WatchCase{"CreatedOnAnExistingFileFiresOnTheFirstTick",
                  "touch 2020-01-01 10:00:00\ncreate\nwait 999\nwait 1\nwait 1000", "0 1 0"},
        WatchCase{"NameSetToAnExistingFileWaitsForAChange",
                  "touch 2020-01-01 10:00:00\ncreate-empty\nset\nwait 1000\ntouch 2020-01-01 10:00:05\nwait 1000",
                  "0 1"},
        WatchCase{"SettingTheSameNameAgainDoesNotReReadTheDate", "touch 2020-01-01 10:00:00\ncreate\nset\nwait 1000",
                  "1"},
        WatchCase{"DeletedFileIsSilentAndFiresWhenBackWhateverItsDate",
                  "touch 2020-01-01 10:00:00\ncreate\nwait 1000\nrm\nwait 1000\ntouch 2020-01-01 "
                  "10:00:00\nwait 1000\nwait 1000",
                  "1 0 1 0"},
        WatchCase{"TwoWritesWithinOneSecondGiveOneEvent",
                  "touch 2020-01-01 10:00:00\ncreate\nwait 1000\ntouch 2020-01-01 10:00:01\ntouch 2020-01-01 "
                  "10:00:02\nwait 1000",
                  "1 1"},
        WatchCase{"OlderCopyCountsAsAChange",
                  "touch 2021-06-01 12:00:00\ncreate\nwait 1000\ntouch 2019-03-01 08:00:00\nwait 1000", "1 1"},
        WatchCase{"MillisecondsCount",
                  "touch 2020-01-01 10:00:00.000\ncreate\nwait 1000\ntouch 2020-01-01 10:00:00.250\nwait 1000", "1 1"},
        WatchCase{"FolderCountsAsMissing", "mkdir\ncreate\nwait 1000\nwait 1000", "0 0"},
        WatchCase{"MissingFileNeverFires", "create\nwait 3000", "0"}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

TEST(InheritsFromClassName, WalksTheChainByExactName)
{
    const TClass object{"TObject", nullptr};
    const TClass control{"TWinControl", &object};
    const TClass panel{"TqorSvgPanel", &control};
    // Has the name of panel's parent but another address and no parent of its own, so a match can
    // come from the name alone.
    const TClass otherControl{"TWinControl", nullptr};
    const TClass lowerCase{"twincontrol", nullptr};
    const TClass button{"TButton", &object};

    EXPECT_TRUE(InheritsFromClassName(&panel, &panel));
    EXPECT_TRUE(InheritsFromClassName(&panel, &object));
    EXPECT_TRUE(InheritsFromClassName(&panel, &otherControl)) << "names count, not identities";
    EXPECT_FALSE(InheritsFromClassName(&panel, &lowerCase)) << "the comparison is case-sensitive";
    EXPECT_FALSE(InheritsFromClassName(&panel, &button));
    EXPECT_FALSE(InheritsFromClassName(&control, &panel)) << "a parent does not inherit from its child";
}

} // namespace
} // namespace pellimor::svgpanel
