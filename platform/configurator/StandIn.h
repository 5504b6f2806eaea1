// How the configurator program stand-in behaves for one start. By default it checks the document and reports
// success (1) or errors (2); tests force another outcome through the environment:
//   QOR_CONFIGURATOR_OUTCOME  check | success | errors | no-answer | silent | stay-open
//   QOR_CONFIGURATOR_DELAY_MS milliseconds to wait before reporting (default 0)
//   QOR_CONFIGURATOR_RECORD   a file to which each start appends its arguments and working folder
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::configurator {

enum class Outcome {
    Check,    // check the document: 1 when it is a well-formed exported configuration, else 2
    Success,  // report 1 whatever the document
    Errors,   // report 2 whatever the document
    NoAnswer, // report nothing, stay until asked to close
    Silent,   // end without reporting
    StayOpen, // report nothing and refuse to close when asked
};

std::optional<Outcome> parseOutcome(std::string_view text);

struct StandInSettings {
    Outcome outcome = Outcome::Check;
    int delayMs = 0;
    std::string recordFile;
};

// Reads the settings from the environment; an unknown outcome or delay is an error (nullopt, with `error` set).
std::optional<StandInSettings> settingsFromEnvironment(std::string& error);

// The title of the stand-in's main window, which Pellimor looks for.
inline constexpr std::string_view kWindowTitle = "QOR Конфигуратор, Дистрибутив \"Велирон\" версии 1.0";

// The registered message with which the import result goes to Pellimor's main window.
inline constexpr std::string_view kImportFinishedMessage = "WM_QOR_CFG_IMPORT_FINISHED";

// The document named by the "-import" parameter ("-import" joined to the file name, as Pellimor passes it, or
// "-import" and the file name as two arguments); nullopt when the arguments hold no import request.
std::optional<std::string> importDocument(int argc, const char* const* argv);

} // namespace platform::configurator
