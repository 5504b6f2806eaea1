/*
 * Turns program arguments into one command text and reads such a text back as an action. The text
 * can travel to another instance as bytes ending in zero; interpretCommandPath then splits it into
 * a path, a kind and a mode. Splitting and switch removal share one scanner, so both agree on
 * where an argument begins and ends. Apart from the global buffer, the functions keep no state
 * between calls.
 */
#include "app/CommandPath.h"

#include "platform/text/Text.h"
#include "platform/win/Paths.h"

#include <algorithm>

namespace pellimor {

namespace text = platform::text;

CommandPathBuffer s_commandPath;

// ---- the buffer -------------------------------------------------------------------------------------------------

void CommandPathBuffer::assignReceived(const char* data, std::size_t count)
{
    // Cleared before the null test, so a null payload leaves an empty text, not the previous one.
    m_text.clear();
    if (data == nullptr)
        return;
    // Without a zero byte std::find returns the end and all `count` bytes are taken; the five
    // bytes "ab\0cd" give "ab".
    m_text.assign(data, static_cast<std::size_t>(std::find(data, data + count, '\0') - data));
}

std::string CommandPathBuffer::payload() const
{
    return m_text + '\0';
}

// ---- the command line -------------------------------------------------------------------------------------------

std::string commandLineFromArguments(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        // Tests the text, not the index: empty arguments at the start add no blank, and a later
        // one adds a blank that splitting skips.
        if (!line.empty())
            line += ' ';
        const bool quote = argument.find(' ') != std::string::npos;
        if (quote)
            line += '"';
        line += argument;
        if (quote)
            line += '"';
    }
    return line;
}

namespace {

bool isSyncSvg(std::string_view argument)
{
    return argument == "-sync-svg" || argument == "/sync-svg";
}

// "-sync-svg" needs no mention here, because withAbsolutePath removes it before it looks for the
// end of the path.
bool isRunSwitch(std::string_view argument)
{
    return argument == "-open_cfg" || argument == "-errors_only";
}

std::string joined(const std::vector<std::string>& arguments, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += (i > from ? " " : "") + arguments[i];
    return text;
}

// The path the arguments before `end` make: joined by blanks, trimmed, one pair of enclosing quotes removed.
std::string pathOf(const std::vector<std::string>& arguments, std::size_t end)
{
    // An unquoted path with blanks arrives as several arguments, so "my file.xlsx" is put together
    // again from "my" and "file.xlsx"; a run of blanks between them becomes one.
    std::string path = text::trim(joined(arguments, 0, end));
    // The size test keeps a lone quote character from counting as both ends of a pair.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    return path;
}

// The index of the first argument that is `switchText`, or the count of arguments.
std::size_t findSwitch(const std::vector<std::string>& arguments, std::string_view switchText)
{
    return static_cast<std::size_t>(std::find(arguments.begin(), arguments.end(), switchText) - arguments.begin());
}

} // namespace

namespace {

// Calls `visit(begin, end)` for each argument of the text in order: a run of characters between blanks, where a
// quoted stretch may hold blanks.
template <typename Visit> void forEachArgument(std::string_view input, Visit visit)
{
    std::size_t i = 0;
    while (i < input.size()) {
        if (input[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool quoted = false;
        // A quote may open in the middle of an argument, so a"b c"d stays one argument; a quote
        // that is never closed runs to the end of the text.
        while (end < input.size() && (quoted || input[end] != ' ')) {
            if (input[end] == '"')
                quoted = !quoted;
            ++end;
        }
        visit(i, end);
        i = end;
    }
}

} // namespace

std::vector<std::string> splitCommandText(std::string_view input)
{
    std::vector<std::string> arguments;
    forEachArgument(
        input, [&](std::size_t begin, std::size_t end) { arguments.emplace_back(input.substr(begin, end - begin)); });
    return arguments;
}

std::string removeSyncSvgArguments(std::string_view input)
{
    // The blanks between arguments stay as they are, but the one before a removed switch.
    std::string out;
    // The end of the last visited argument; what follows it up to the next argument is blanks not
    // yet copied.
    std::size_t copied = 0;
    forEachArgument(input, [&](std::size_t begin, std::size_t end) {
        out.append(input.substr(copied, begin - copied));
        const std::string_view argument = input.substr(begin, end - begin);
        // In "a.xlsx -sync-svg -errors_only" the blank after "a.xlsx" is already copied when the
        // switch is met, so it is taken back and the result is "a.xlsx -errors_only".
        if (!isSyncSvg(argument))
            out.append(argument);
        else if (!out.empty() && out.back() == ' ')
            out.pop_back();
        copied = end;
    });
    out.append(input.substr(copied));
    return out;
}

std::string withAbsolutePath(std::string_view commandText, const std::filesystem::path& currentFolder)
{
    const std::vector<std::string> arguments = splitCommandText(removeSyncSvgArguments(commandText));
    const auto switches = static_cast<std::size_t>(
        std::find_if(arguments.begin(), arguments.end(), [](const std::string& a) { return isRunSwitch(a); }) -
        arguments.begin());
    const std::string path = pathOf(arguments, switches);
    if (path.empty() || path.front() == '/' || path.front() == '\\' || currentFolder.empty())
        return std::string(commandText);
    // lexically_normal works on the text alone, so the file need not exist: "../b.xlsx" against
    // "/home/u" becomes "/home/b.xlsx".
    std::string absolute = "\"" + (currentFolder / platform::win::toPath(path)).lexically_normal().string() + "\"";
    if (switches < arguments.size())
        absolute += " " + joined(arguments, switches, arguments.size());
    return absolute;
}

CommandAction interpretCommandPath(std::string_view commandText)
{
    CommandAction action;
    const std::string command = removeSyncSvgArguments(commandText);
    // A text of nothing but "-sync-svg" also ends here, with the default action ShowWindow.
    if (command.empty())
        return action;

    std::vector<std::string> arguments = splitCommandText(command);
    const std::size_t openAt = findSwitch(arguments, "-open_cfg");
    const bool openOnly = openAt < arguments.size();
    // Drops "-open_cfg" and all after it, so an "-errors_only" behind it has no effect, while one
    // before it still selects ModeCheck. Without the switch, openAt is the count and nothing
    // changes.
    arguments.resize(openAt);
    const std::size_t checkAt = findSwitch(arguments, "-errors_only");
    action.mode = checkAt < arguments.size() ? ModeCheck : ModeBuild;

    action.path = pathOf(arguments, checkAt);
    action.kind = openOnly ? CommandAction::OpenOnly : CommandAction::StartRun;
    return action;
}

} // namespace pellimor
