#include "app/CommandPath.h"

#include "platform/text/Text.h"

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

bool hasSyncSvgArgument(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return isSyncSvg(a); });
}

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
