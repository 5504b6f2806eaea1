// The command line as Pellimor keeps it: the text after the program's name, filled from the program's own
// arguments or from the text a second instance hands over, and its reading: the switches "-sync-svg", "-open_cfg"
// and "-errors_only", blanks and enclosing quotes. A path is kept as the system gives it (UTF-8), whatever its
// characters and its length.
#pragma once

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
    // Copies a UTF-8 text in, whole.
    void assign(std::string_view utf8) { m_text.assign(utf8); }
    // Copies a received payload in: up to its first zero byte, never past `count` bytes.
    void assignReceived(const char* data, std::size_t count);

    // The bytes as they are sent to another instance: the text and a terminating zero.
    std::string payload() const;
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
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

// The arguments of a command text: runs of characters between blanks, a quoted stretch (quotes kept) holding blanks.
std::vector<std::string> splitCommandText(std::string_view text);

// Reads the command text: the "-sync-svg" switches are removed, the arguments before the first "-open_cfg" and
// then before the first "-errors_only" are kept (a switch is a whole argument, case-sensitive, never part of a
// quoted path), blanks are trimmed and one pair of enclosing quotes is removed.
CommandAction interpretCommandPath(std::string_view text);

} // namespace pellimor
