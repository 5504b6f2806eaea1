// The event report of a request: the gathered rows written as an HTML page and a CSV table (windows-1251), packed into
// one zip archive by the controller's archiver and mailed; without rows, a mail saying that the archive holds no
// data for the window. Failures of archive peers reach the mail as notes.
#pragma once

#include "modules/mailnotify/ArcClient.h"
#include "modules/mailnotify/ReportRows.h"

#include <string>
#include <vector>

namespace mailnotify {

// The settings of a report that the task data area gives.
struct ReportSettings {
    std::string objectId;   // file-name safe
    std::string objectName; // windows-1251
    uint32_t timeBefore = 0;
    uint32_t timeAfter = 0;
    char csvSeparator = ',';
    int reportMode = 0;
};
ReportSettings reportSettings();

void exportDataNZip(const std::vector<tViewRecord>& rows, const tRequestData& request,
                    const std::vector<ArcPeer*>& peers);

// The writers: 1 when the file was written, 0 when it could not be created.
int SaveAsHTML(const std::string& path, const std::vector<tViewRecord>& rows, const tRequestData& request,
               const ReportSettings& settings, const ExternDict& dict);
int SaveAsCSV(const std::string& path, const std::vector<tViewRecord>& rows, const ReportSettings& settings,
              const ExternDict& dict);

// A text made safe for an HTML page, and for a JavaScript string inside a page's script.
std::string htmlEscape(const std::string& text);
std::string scriptEscape(const std::string& text);
// A value of a table line: quoted when it holds the separator, a quote or a line break; a leading "=", "+" or "@"
// prefixed with "'" so that a spreadsheet shows it as text.
std::string csvValue(const std::string& text, char separator);

} // namespace mailnotify
