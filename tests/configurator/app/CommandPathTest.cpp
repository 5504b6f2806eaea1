#include "app/CommandPath.h"

#include <gtest/gtest.h>

using pellimor::CommandAction;
using pellimor::CommandPathBuffer;

TEST(CommandPath, TheCommandLineTable)
{
    struct Case {
        std::string line;
        CommandAction::Kind kind;
        std::string path;
        int mode;
    };
    const Case cases[] = {
        {"", CommandAction::ShowWindow, "", pellimor::ModeBuild},
        {"/home/eng/ПС 110.xlsx", CommandAction::StartRun, "/home/eng/ПС 110.xlsx", pellimor::ModeBuild},
        {"\"/home/eng/ПС 110.xlsx\"", CommandAction::StartRun, "/home/eng/ПС 110.xlsx", pellimor::ModeBuild},
        {"/home/eng/a.xlsx -errors_only", CommandAction::StartRun, "/home/eng/a.xlsx", pellimor::ModeCheck},
        {"\"/home/eng/a b.xlsx\" -errors_only", CommandAction::StartRun, "/home/eng/a b.xlsx", pellimor::ModeCheck},
        {"/home/eng/a.xlsx -open_cfg", CommandAction::OpenOnly, "/home/eng/a.xlsx", pellimor::ModeBuild},
        // "-open_cfg" cuts first, then "-errors_only" in what is left sets the mode.
        {"/home/eng/a.xlsx -errors_only -open_cfg", CommandAction::OpenOnly, "/home/eng/a.xlsx", pellimor::ModeCheck},
        // The switch alone: a check of an empty path, which ends at the workbook opening.
        {"-errors_only", CommandAction::StartRun, "", pellimor::ModeCheck},
        {"-sync-svg", CommandAction::ShowWindow, "", pellimor::ModeBuild},
        {"/sync-svg /home/eng/a.xlsx -sync-svg -errors_only", CommandAction::StartRun, "/home/eng/a.xlsx",
         pellimor::ModeCheck},
        // Only a whole argument is the switch; a quoted one is part of a path.
        {"\"/home/x -sync-svg.xlsx\"", CommandAction::StartRun, "/home/x -sync-svg.xlsx", pellimor::ModeBuild},
        {"\"/home/eng/a.xlsx -errors_only.xlsx\"", CommandAction::StartRun, "/home/eng/a.xlsx -errors_only.xlsx",
         pellimor::ModeBuild},
        {"\"/home/eng/a -open_cfg b.xlsx\" -errors_only", CommandAction::StartRun, "/home/eng/a -open_cfg b.xlsx",
         pellimor::ModeCheck},
        {"/home/eng/a.xlsx-errors_only", CommandAction::StartRun, "/home/eng/a.xlsx-errors_only", pellimor::ModeBuild},
        // A path is the bytes the system gives: characters outside any code page stay as they are.
        {"/home/eng/Zürich-łódź.xlsx -errors_only", CommandAction::StartRun, "/home/eng/Zürich-łódź.xlsx",
         pellimor::ModeCheck},
        {"   ", CommandAction::StartRun, "", pellimor::ModeBuild},
    };
    for (const Case& c : cases) {
        const CommandAction action = pellimor::interpretCommandPath(c.line);
        EXPECT_EQ(action.kind, c.kind) << c.line;
        EXPECT_EQ(action.path, c.path) << c.line;
        if (action.kind != CommandAction::ShowWindow) {
            EXPECT_EQ(action.mode, c.mode) << c.line;
        }
    }
}

TEST(CommandPath, ArgumentsAreJoinedAsWindowsPassesThem)
{
    EXPECT_EQ(pellimor::commandLineFromArguments({}), "");
    EXPECT_EQ(pellimor::commandLineFromArguments({"/home/eng/Новая ПС.xlsx", "-errors_only"}),
              "\"/home/eng/Новая ПС.xlsx\" -errors_only");
}

// A relative workbook path names the file in the folder the program was started from, wherever the run happens
// and whichever instance takes the hand-off; what the path reads as stays the same otherwise.
TEST(CommandPath, ARelativePathIsMadeAbsoluteAgainstTheCallersFolder)
{
    const std::filesystem::path here = "/home/eng/Проекты";
    struct Case {
        std::string line;
        std::string expected;
    } cases[] = {
        {"ПС.xlsx", "\"/home/eng/Проекты/ПС.xlsx\""},
        {"ПС.xlsx -errors_only", "\"/home/eng/Проекты/ПС.xlsx\" -errors_only"},
        {"\"ПС 110.xlsx\" -open_cfg", "\"/home/eng/Проекты/ПС 110.xlsx\" -open_cfg"},
        {"../old/ПС.xlsx -sync-svg -errors_only", "\"/home/eng/old/ПС.xlsx\" -errors_only"},
        {"sub\\ПС.xlsx", "\"/home/eng/Проекты/sub/ПС.xlsx\""},
        {"/data/ПС.xlsx -errors_only", "/data/ПС.xlsx -errors_only"},
        {"", ""},
        {"-errors_only", "-errors_only"},
        {"\"a.xlsx -errors_only.xlsx\" -errors_only", "\"/home/eng/Проекты/a.xlsx -errors_only.xlsx\" -errors_only"},
    };
    for (const Case& c : cases) {
        const std::string line = pellimor::withAbsolutePath(c.line, here);
        EXPECT_EQ(line, c.expected) << c.line;
        // Read back, it names the file the caller meant.
        const CommandAction before = pellimor::interpretCommandPath(c.line);
        const CommandAction after = pellimor::interpretCommandPath(line);
        EXPECT_EQ(after.kind, before.kind) << c.line;
        EXPECT_EQ(after.mode, before.mode) << c.line;
    }
}

TEST(CommandPath, TheBufferKeepsAPathWholeAndAReceivedTextWithinItsByteCount)
{
    CommandPathBuffer buffer;
    // Longer than any Windows path, with characters that no single-byte code page holds.
    std::string longest = "/home/eng";
    while (longest.size() < 4000)
        longest += "/Zürich-łódź-字";
    buffer.assign(longest);
    EXPECT_EQ(buffer.text(), longest);
    const std::string payload = buffer.payload();
    ASSERT_EQ(payload.size(), longest.size() + 1);
    EXPECT_EQ(payload.back(), '\0');

    // Received payloads: up to the first zero, never past the byte count.
    CommandPathBuffer received;
    received.assignReceived(payload.data(), payload.size());
    EXPECT_EQ(received.text(), longest);
    received.assignReceived("abc\0def", 8);
    EXPECT_EQ(received.text(), "abc");
    received.assignReceived("abcdef", 3);
    EXPECT_EQ(received.text(), "abc");
    received.assignReceived(nullptr, 260);
    EXPECT_EQ(received.text(), "");
}
