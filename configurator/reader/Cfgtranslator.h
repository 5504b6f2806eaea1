// The user's own words in the workbook: user.xml names, per sheet, the columns whose texts are translated and the
// table that translates them (a user text, compared without regard to case and surrounding blanks, to the text
// the program expects), and lists the component versions the catalogue is to use. The tables are loaded with the
// other description files, reloaded when the file changes, and the sheet being read selects its own.
#pragma once

#include "catalogue/EncoderHelpers.h"
#include "reader/ICellsRange.h"

#include "platform/text/Variant.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pellimor {

// True when user.xml changed on disk since it was last looked at (locating it first when needed).
bool userFileChanged();
// Loads user.xml and rebuilds the tables; false (after a message box for a broken file) when it cannot be
// loaded, the previous tables staying in force.
bool loadUserTranslations();
// Selects the translations of the sheet of exactly that name (none when user.xml does not name it).
void translateSheet(std::string_view sheetName);
// A cell is read through the translations in three steps, so that a reader works a sheet's columns out once for
// many rows: the cell of the row cache, read with retries; the table that translates the column code's cells on
// the current sheet (nullptr for none); the cell's value as that table translates it (the value itself when the
// table lacks its text).
platform::text::Variant readCellRetried(ICellsRange& range, std::int32_t row, std::int32_t column);
const _mapStringString* sheetTranslations(std::string_view code);
platform::text::Variant translatedCell(platform::text::Variant value, const _mapStringString& translations);
// Changes whenever the tables or the current sheet's selection change: a table sheetTranslations gave is good while
// this stays the same.
std::uint64_t translationsGeneration();
// Component name -> version, from user.xml (loaded again first when it changed).
void componentVersions(std::map<std::string, int, std::less<>>& versions);

// What is loaded, for callers that show or check it.
const std::map<std::string, _mapStringString, std::less<>>& translateTables();
const std::map<std::string, _mapStringString, std::less<>>& sheetCodes();
const _mapStringString& currentSheetCodes();
// Where user.xml was found (empty until found).
const std::string& userFilePath();
// Forgets the file, its time, its document and every table (program exit; tests).
void userTranslationsExit();

} // namespace pellimor
