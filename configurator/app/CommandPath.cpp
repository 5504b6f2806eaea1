#include "app/CommandPath.h"

#include "platform/text/Text.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <cstring>

namespace pellimor {

namespace text = platform::text;

CommandPathBuffer s_commandPath;

// ---- the buffer -------------------------------------------------------------------------------------------------

void CommandPathBuffer::assign(std::string_view utf8)
{
    const std::string ansi = text::toCp1251(utf8);
    m_bytes.fill(0);
    m_overlong = ansi.size() > kMaxText;
    // An overlong text fills all 260 bytes, so that a receiver finds no terminator and knows it was cut.
    const std::size_t count = std::min(ansi.size(), m_overlong ? kSize : kMaxText);
    std::memcpy(m_bytes.data(), ansi.data(), count);
}

void CommandPathBuffer::assignReceived(const char* data, std::size_t count)
{
    m_bytes.fill(0);
    m_overlong = false;
    if (data == nullptr)
        return;
    const std::size_t limit = std::min(count, kSize);
    const std::size_t length = static_cast<std::size_t>(std::find(data, data + limit, '\0') - data);
    m_overlong = length > kMaxText;
    std::memcpy(m_bytes.data(), data, std::min(length, m_overlong ? kSize : kMaxText));
}

std::array<char, CommandPathBuffer::kSize> CommandPathBuffer::payload() const
{
    return m_bytes;
}

std::string CommandPathBuffer::ansiText() const
{
    const auto end = std::find(m_bytes.begin(), m_bytes.begin() + kMaxText, '\0');
    return std::string(m_bytes.data(), static_cast<std::size_t>(end - m_bytes.begin()));
}

std::string CommandPathBuffer::text() const
{
    return text::fromCp1251(ansiText());
}

// ---- the command line -------------------------------------------------------------------------------------------

std::string commandLineFromArguments(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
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

// Keeps the text before the switch and the blank before it, as the command line has always been cut: p is the
// switch's 1-based position and the first p-2 characters stay.
bool cutAtSwitch(std::string& text, std::string_view switchText)
{
    const std::size_t at = text.find(switchText);
    if (at == std::string::npos)
        return false;
    text.resize(at == 0 ? 0 : at - 1);
    return true;
}

} // namespace

std::string removeSyncSvgArguments(std::string_view input)
{
    // Arguments are separated by blanks; a quoted argument may hold blanks and is never a switch.
    std::string out;
    std::size_t i = 0;
    while (i < input.size()) {
        if (input[i] == ' ') {
            out += ' ';
            ++i;
            continue;
        }
        std::size_t end = i;
        bool quoted = false;
        while (end < input.size() && (quoted || input[end] != ' ')) {
            if (input[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const std::string_view argument = input.substr(i, end - i);
        if (isSyncSvg(argument)) {
            if (!out.empty() && out.back() == ' ')
                out.pop_back();
        } else {
            out += argument;
        }
        i = end;
    }
    return out;
}

std::string withAbsolutePath(std::string_view commandText, const std::filesystem::path& currentFolder)
{
    const std::string command = removeSyncSvgArguments(commandText);
    const std::size_t switches = std::min(command.find("-open_cfg"), command.find("-errors_only"));
    std::string path = text::trim(command.substr(0, switches));
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    if (path.empty() || path.front() == '/' || path.front() == '\\' || currentFolder.empty())
        return std::string(commandText);
    std::string absolute = "\"" + (currentFolder / platform::win::toPath(path)).lexically_normal().string() + "\"";
    if (switches != std::string::npos)
        absolute += " " + command.substr(switches);
    return absolute;
}

CommandAction interpretCommandPath(std::string_view ansiText)
{
    CommandAction action;
    std::string command = removeSyncSvgArguments(ansiText);
    if (command.empty())
        return action;

    const bool openOnly = cutAtSwitch(command, "-open_cfg");
    action.mode = cutAtSwitch(command, "-errors_only") ? ModeCheck : ModeBuild;

    command = text::trim(command);
    if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
        command = command.substr(1, command.size() - 2);

    action.path = text::fromCp1251(command);
    action.kind = openOnly ? CommandAction::OpenOnly : CommandAction::StartRun;
    return action;
}

} // namespace pellimor
