#include "reader/Cfgtranslator.h"

#include "catalogue/Globals.h"
#include "kernel/mapColumnPCell.h"
#include "reader/GuardedCall.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"
#include "xml/UserXml.h"

#include <algorithm>
#include <memory>

namespace pellimor {

using platform::text::Variant;

namespace {

std::map<std::string, _mapStringString, std::less<>> s_translateTables;
std::map<std::string, _mapStringString, std::less<>> s_sheetCodes;
_mapStringString s_currentSheetCodes;
// Counts every change of the tables above, so that a reader holding on to a table can tell it is still the one.
std::uint64_t s_generation = 0;
std::shared_ptr<IXMLROOT> s_userDocument;
std::string s_userFilePath;
std::int64_t s_userFileTime = 0;

// The version of each component the document names, the first of a name winning; raises EConvertError for a version
// that is absent, empty or no number.
std::map<std::string, int, std::less<>> readComponentVersions(IXMLROOT& document)
{
    std::map<std::string, int, std::less<>> versions;
    const auto list = document.get_ComponentsList();
    for (int i = 0; list && i < list->count(); ++i) {
        const auto component = list->item(i);
        versions.try_emplace(component->get_Name(), component->get_version());
    }
    return versions;
}

} // namespace

bool userFileChanged()
{
    Globals::findSettingsFile(s_userFilePath, "user.xml");
    return Globals::fileChanged(s_userFilePath, s_userFileTime);
}

bool loadUserTranslations()
{
    if (s_userFilePath.empty() || !platform::win::fileExists(platform::win::toPath(s_userFilePath)))
        return false;

    std::shared_ptr<IXMLROOT> document;
    try {
        document = loadUserDocument(platform::win::toPath(s_userFilePath));
        // Every value is read as the file is loaded, the component versions too, so that one of the wrong kind names
        // this file before a sheet is read.
        if (document) {
            checkValues(*document);
            readComponentVersions(*document);
        }
    } catch (const std::exception& error) {
        Globals::showBadFile(s_userFilePath, error.what());
        return false;
    } catch (...) {
        Globals::showBadFile(s_userFilePath, {});
        return false;
    }

    s_userDocument = document;
    ++s_generation;
    s_sheetCodes.clear();
    s_translateTables.clear();
    if (!document)
        return false;

    // Read into new maps and put them in place at the end: an attribute that does not read leaves no half-built
    // tables behind.
    std::map<std::string, _mapStringString, std::less<>> tables;
    const auto tableList = document->get_TranslateTables();
    for (int i = 0; tableList && i < tableList->count(); ++i) {
        const auto table = tableList->item(i);
        std::string id = platform::text::toLower(table->get_id());
        if (tables.contains(id))
            continue; // the first table of an id wins, letter case aside
        _mapStringString translations;
        for (int j = 0; j < table->count(); ++j) {
            const auto translate = table->item(j);
            translations.try_emplace(platform::text::toLower(translate->get_value()), translate->get_to());
        }
        tables.emplace(std::move(id), std::move(translations));
    }

    std::map<std::string, _mapStringString, std::less<>> sheets;
    const auto sheetList = document->get_SheetCodes();
    for (int i = 0; sheetList && i < sheetList->count(); ++i) {
        const auto sheet = sheetList->item(i);
        std::string name = sheet->get_name();
        if (sheets.contains(name))
            continue;
        _mapStringString codes;
        for (int j = 0; j < sheet->count(); ++j) {
            const auto translate = sheet->item(j);
            codes.try_emplace(platform::text::toLower(translate->get_code()),
                              platform::text::toLower(translate->get_by_table()));
        }
        sheets.emplace(std::move(name), std::move(codes));
    }

    ++s_generation;
    s_translateTables = std::move(tables);
    s_sheetCodes = std::move(sheets);
    return true;
}

void translateSheet(std::string_view sheetName)
{
    const auto it = s_sheetCodes.find(sheetName);
    ++s_generation;
    s_currentSheetCodes = it == s_sheetCodes.end() ? _mapStringString() : it->second;
}

Variant readCellRetried(ICellsRange& range, std::int32_t row, std::int32_t column)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return range.cell(row, column);
        } catch (const platform::excel::AutomationError&) {
            // Every failed read waits, the last one too, before the failure goes on.
            std::this_thread::sleep_for(kGuardedWait);
            if (attempt >= kGuardedAttempts)
                throw;
        }
    }
}

const _mapStringString* sheetTranslations(std::string_view code)
{
    if (s_currentSheetCodes.empty())
        return nullptr;
    // Column codes come lower-case already; only a code with an upper-case or non-ASCII letter is lowered (a new
    // text) before the look-up.
    const bool lowerAscii = std::none_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (static_cast<unsigned char>(c) & 0x80) != 0;
    });
    const auto table =
        lowerAscii ? s_currentSheetCodes.find(code) : s_currentSheetCodes.find(platform::text::toLower(code));
    if (table == s_currentSheetCodes.end())
        return nullptr;
    const auto translations = s_translateTables.find(table->second);
    return translations == s_translateTables.end() ? nullptr : &translations->second;
}

Variant translatedCell(Variant value, const _mapStringString& translations)
{
    const auto translated =
        translations.find(platform::text::trim(platform::text::toLower(heldText(value).value_or(std::string()))));
    if (translated == translations.end())
        return value;
    return Variant(translated->second);
}

void componentVersions(std::map<std::string, int, std::less<>>& versions)
{
    if (userFileChanged())
        loadUserTranslations();
    versions = s_userDocument ? readComponentVersions(*s_userDocument) : std::map<std::string, int, std::less<>>();
}

const std::map<std::string, _mapStringString, std::less<>>& translateTables()
{
    return s_translateTables;
}

const std::map<std::string, _mapStringString, std::less<>>& sheetCodes()
{
    return s_sheetCodes;
}

const _mapStringString& currentSheetCodes()
{
    return s_currentSheetCodes;
}

const std::string& userFilePath()
{
    return s_userFilePath;
}

std::uint64_t translationsGeneration()
{
    return s_generation;
}

void userTranslationsExit()
{
    ++s_generation;
    s_translateTables.clear();
    s_sheetCodes.clear();
    s_currentSheetCodes.clear();
    s_userDocument.reset();
    s_userFilePath.clear();
    s_userFileTime = 0;
}

} // namespace pellimor
