// The line vocabularies: how the workbook's protocol-and-role, data format and medium of a line translate into the
// values and tables of the runtime's link-layer component "LLC", and the names of the five board diagnostics of
// the RS-485 repeater module. Built once, read-only afterwards, shared by all runs.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace pellimor {

struct stTranslateData {
    std::string name;  // written into the line row ("#role" for a protocol, "#protocol" for a format)
    std::string code;  // the "LLC" table that receives the rows of the line's devices
    std::string extra; // a further "LLC" table that receives the line's own row; empty unless given
};

// Keys compare as exact texts (case-sensitive, nothing trimmed).
using _mapTranslateData = std::map<std::string, stTranslateData, std::less<>>;

const _mapTranslateData& protocolVocabulary();
const _mapTranslateData& formatVocabulary();
const _mapTranslateData& mediumVocabulary();

// The entry under that exact key, or null.
const stTranslateData* findTranslation(const _mapTranslateData& vocabulary, std::string_view key);

// Names of the five diagnostic discretes of the RS-485 repeater module's board, index 0 to 4.
const std::array<std::string, 5>& boardSignalNames();

} // namespace pellimor
