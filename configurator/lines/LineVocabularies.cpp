/*
 * Turns one list file, included once per table under a different macro, into three translation
 * maps and the board signal names. The macro decides which fields an entry fills.
 */
#include "lines/LineVocabularies.h"

namespace pellimor {

// Function-local statics: built on first use, before any run reads them, and never changed afterwards.

const _mapTranslateData& protocolVocabulary()
{
    static const _mapTranslateData vocabulary = {
#define PROTOCOL(key, name, code) {key, {name, code, ""}},
#include "lines/LineVocabularies.def"
    };
    return vocabulary;
}

const _mapTranslateData& formatVocabulary()
{
    static const _mapTranslateData vocabulary = {
#define FORMAT(key, name, code) {key, {name, code, ""}},
#include "lines/LineVocabularies.def"
    };
    return vocabulary;
}

const _mapTranslateData& mediumVocabulary()
{
    // A medium has no name, so that field stays empty, and only here does an entry supply the
    // extra table.
    static const _mapTranslateData vocabulary = {
#define MEDIUM(key, code, extra) {key, {"", code, extra}},
#include "lines/LineVocabularies.def"
    };
    return vocabulary;
}

const stTranslateData* findTranslation(const _mapTranslateData& vocabulary, std::string_view key)
{
    // std::less<> lets find take the string_view without building a string.
    const auto it = vocabulary.find(key);
    return it == vocabulary.end() ? nullptr : &it->second;
}

const std::array<std::string, 5>& boardSignalNames()
{
    // A sixth name would not compile; a missing one would leave an empty string at the end.
    static const std::array<std::string, 5> names = {
#define BOARD_SIGNAL(text) text,
#include "lines/LineVocabularies.def"
    };
    return names;
}

} // namespace pellimor
