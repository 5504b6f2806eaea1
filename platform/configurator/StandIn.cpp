#include "platform/configurator/StandIn.h"

#include <charconv>
#include <cstdlib>

namespace platform::configurator {

std::optional<Outcome> parseOutcome(std::string_view text)
{
    if (text.empty() || text == "check")
        return Outcome::Check;
    if (text == "success")
        return Outcome::Success;
    if (text == "errors")
        return Outcome::Errors;
    if (text == "no-answer")
        return Outcome::NoAnswer;
    if (text == "silent")
        return Outcome::Silent;
    if (text == "stay-open")
        return Outcome::StayOpen;
    return std::nullopt;
}

std::optional<StandInSettings> settingsFromEnvironment(std::string& error)
{
    StandInSettings settings;
    const char* outcome = std::getenv("QOR_CONFIGURATOR_OUTCOME");
    const auto parsed = parseOutcome(outcome ? outcome : "");
    if (!parsed) {
        // outcome cannot be null here: an unset variable was parsed as empty text, which
        // parseOutcome accepts as Check.
        error = std::string("unknown QOR_CONFIGURATOR_OUTCOME \"") + outcome + "\"";
        return std::nullopt;
    }
    settings.outcome = *parsed;

    if (const char* delay = std::getenv("QOR_CONFIGURATOR_DELAY_MS"); delay && *delay) {
        const std::string_view text(delay);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), settings.delayMs);
        // The whole text must be a non-negative number that fits an int: "250" passes, while
        // "250ms" stops at the "m" and is refused.
        if (ec != std::errc() || end != text.data() + text.size() || settings.delayMs < 0) {
            error = "bad QOR_CONFIGURATOR_DELAY_MS \"" + std::string(text) + "\"";
            return std::nullopt;
        }
    }
    if (const char* record = std::getenv("QOR_CONFIGURATOR_RECORD"))
        settings.recordFile = record;
    return settings;
}

std::optional<std::string> importDocument(int argc, const char* const* argv)
{
    constexpr std::string_view kSwitch = "-import";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.substr(0, kSwitch.size()) != kSwitch)
            continue;
        // "-importa.xml" yields "a.xml" from the argument itself; a bare "-import" takes the
        // argument after it.
        if (argument.size() > kSwitch.size())
            return std::string(argument.substr(kSwitch.size()));
        if (i + 1 < argc)
            return std::string(argv[i + 1]);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform::configurator
