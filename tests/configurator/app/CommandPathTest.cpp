#include "app/CommandPath.h"

#include "platform/text/Text.h"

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
        {"   ", CommandAction::StartRun, "", pellimor::ModeBuild},
    };
    for (const Case& c : cases) {
        const CommandAction action = pellimor::interpretCommandPath(platform::text::toCp1251(c.line));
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

TEST(CommandPath, TheBufferIsBoundedAndKeepsCyrillicAsOneByte)
{
    CommandPathBuffer buffer;
    // 259 Cyrillic characters fit: one byte each in the ANSI code page.
    std::string longest;
    for (int i = 0; i < 259; ++i)
        longest += "Ж";
    buffer.assign(longest);
    EXPECT_FALSE(buffer.overlong());
    EXPECT_EQ(buffer.text(), longest);
    EXPECT_EQ(buffer.payload()[259], '\0');

    buffer.assign(longest + "Ж");
    EXPECT_TRUE(buffer.overlong());
    EXPECT_NE(buffer.payload()[259], '\0'); // no terminator: the receiver sees that the text did not fit

    // Received payloads: never read past the byte count nor past 259 characters.
    CommandPathBuffer received;
    const auto full = buffer.payload();
    received.assignReceived(full.data(), full.size());
    EXPECT_TRUE(received.overlong());
    received.assignReceived("abc\0def", 8);
    EXPECT_EQ(received.text(), "abc");
    EXPECT_FALSE(received.overlong());
    received.assignReceived("abcdef", 3);
    EXPECT_EQ(received.text(), "abc");
    received.assignReceived(nullptr, 260);
    EXPECT_EQ(received.text(), "");

    // Characters outside the code page cannot be carried and become '?', as everywhere at this border.
    buffer.assign("/home/字.xlsx");
    EXPECT_EQ(buffer.text(), "/home/?.xlsx");
}
