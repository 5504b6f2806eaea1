// The command line as Pellimor keeps it: one 260-byte buffer of narrow text in the ANSI code page (Windows-1251),
// filled from the program's own command line or from the text a second instance hands over, and its reading:
// the switches "-sync-svg", "-open_cfg" and "-errors_only", blanks and enclosing quotes.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pellimor {

// Modes of the main window: what the next run does.
enum RunMode : int { ModeBuild = 0, ModeGenerate61850 = 1, ModeCheck = 2 };

class CommandPathBuffer {
public:
    static constexpr std::size_t kSize = 260;    // bytes, the terminating zero included
    static constexpr std::size_t kMaxText = 259; // characters (one byte each in the ANSI code page)

    // Copies a UTF-8 text in, converted to the ANSI code page. A text longer than the buffer keeps its first 259
    // characters and is marked overlong, so that it is refused instead of being taken for a shorter path.
    void assign(std::string_view utf8);
    // Copies a received payload in: up to its first zero byte, never more than `count` bytes nor 259
    // characters. A payload of 260 non-zero bytes is a text that did not fit the sender's buffer: overlong.
    void assignReceived(const char* data, std::size_t count);

    // The 260 bytes as they are sent to another instance (zero-terminated unless the text was overlong).
    std::array<char, kSize> payload() const;
    // The text as it stands in the buffer (ANSI code page), and converted back to UTF-8.
    std::string ansiText() const;
    std::string text() const;
    bool overlong() const { return m_overlong; }

private:
    std::array<char, kSize> m_bytes{};
    bool m_overlong = false;
};

// The command line of the process, later the text a second instance hands over.
extern CommandPathBuffer s_commandPath;

// The text after the program's name, as Windows would pass it: the arguments joined by blanks, an argument that
// holds a blank enclosed in double quotes.
std::string commandLineFromArguments(const std::vector<std::string>& arguments);

// The command text with its workbook path made absolute against `currentFolder` (the folder of the process that
// was started with it), quoted, before the switches; unchanged when the path is absolute or missing. The program
// works in its own folder, and a hand-off reaches an instance started elsewhere: a relative path would name
// another file there.
std::string withAbsolutePath(std::string_view commandText, const std::filesystem::path& currentFolder);

// What the command text asks for.
struct CommandAction {
    enum Kind {
        ShowWindow, // nothing to run: the window is shown
        OpenOnly,   // "-open_cfg": the path goes into the workbook edit and the window is shown
        StartRun,   // the path goes into the workbook edit and a run starts in `mode`
    };
    Kind kind = ShowWindow;
    std::string path;     // for OpenOnly and StartRun: the workbook path, UTF-8
    int mode = ModeBuild; // set for OpenOnly and StartRun
};

// Removes every argument that is exactly "-sync-svg" or "/sync-svg" with the blank before it.
std::string removeSyncSvgArguments(std::string_view text);

// Reads the command text (ANSI code page): the switches are removed, the text before "-open_cfg" and then before
// "-errors_only" is kept (case-sensitive, first occurrence; the blank before the switch goes with it), blanks are
// trimmed and one pair of enclosing quotes is removed.
CommandAction interpretCommandPath(std::string_view ansiText);

} // namespace pellimor
