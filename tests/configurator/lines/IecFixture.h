// The test controller's IEC 60870-5-101/104 lines and their device rows, and the stored rows of a component table
// with the sheet row each stands for.
#pragma once

#include "LineFixture.h"

#include "devices/devIEC.h"
#include "lines/intfMEK.h"

#include <string>
#include <utility>
#include <vector>

namespace iectest {

using Cells = std::vector<std::pair<std::string, pellimor::Variant>>;

class IecTest : public linetest::LineTest {
protected:
    // An IEC line of the controller on a port, with a role and further cells.
    pellimor::intfMEK* iecLine(int number, const char* port, const char* role, const Cells& cells = {})
    {
        pellimor::_mapColumnPCell& r =
            iface(number, {{"#controller_port", port}, {"#protocol", "МЭК"}, {"#role", role}});
        for (const auto& [tag, value] : cells)
            r.setValue(tag, value);
        return dynamic_cast<pellimor::intfMEK*>(controller->addInterface(r, std::string()));
    }
    // A device row of type "IEC" on a port, with further cells.
    pellimor::_mapColumnPCell& deviceRow(int number, const char* port, const Cells& cells)
    {
        pellimor::_mapColumnPCell& r = iface(number, {{"#controller_port", port}, {"#module_type", "IEC"}});
        for (const auto& [tag, value] : cells)
            r.setValue(tag, value);
        return r;
    }
    // The device of such a row, processed by the line.
    pellimor::devIEC* addDevice(pellimor::intfMEK* line, int number, const char* port, const Cells& cells = {})
    {
        return dynamic_cast<pellimor::devIEC*>(line->processDeviceRow(deviceRow(number, port, cells)));
    }
    // One text per stored row of a numbered table: the row's sheet row, then the values of the tags.
    std::vector<std::string> table(const pellimor::TaskTable& t, const std::vector<std::string>& tags, int instance = 0,
                                   int number = 1) const
    {
        std::vector<std::string> lines;
        if (const pellimor::TableRows* stored = tableRows(t, instance, number)) {
            for (const pellimor::_mapColumnPCell& r : *stored) {
                std::string line = std::to_string(r.m_nRow) + ":";
                for (const std::string& tag : tags)
                    line += " " + r.getText(tag) + " |";
                lines.push_back(line);
            }
        }
        return lines;
    }
};

} // namespace iectest
