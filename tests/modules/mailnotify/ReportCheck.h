// A report's table and page as Python's csv module and html.parser read them back (report_check.py).
#pragma once

#include "TestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace reporttest {

struct ParsedReport {
    std::vector<std::vector<std::string>> csv;  // the table's lines
    std::vector<std::vector<std::string>> rows; // the texts of the cells of the events table, row by row
    std::vector<std::string> scripts;
};

inline ParsedReport parseReport(const std::string& csv, char separator, const std::string& html)
{
    auto result = testsupport::runFixtureScript("mailnotify/report_check.py", {csv, std::string(1, separator), html});
    ParsedReport parsed;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::vector<std::string> values;
        for (std::string word; words >> word;) {
            std::string value;
            for (std::size_t i = 1; i + 1 < word.size(); i += 2)
                value += static_cast<char>(std::stoi(word.substr(i, 2), nullptr, 16));
            values.push_back(value);
        }
        if (kind == "csv")
            parsed.csv.push_back(values);
        else if (kind == "row")
            parsed.rows.push_back(values);
        else if (kind == "script" && !values.empty())
            parsed.scripts.push_back(values[0]);
    }
    return parsed;
}

} // namespace reporttest
