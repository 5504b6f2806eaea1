// A recorder in place of the model's row handlers: every call with the sheet, row number and cells of its row (as
// texts, taken when the call is made). It makes a controller for every node row it is given and a line for every
// line row, so that the Interface sheet finds them as it would in a run.
#pragma once

#include "catalogue/TaskTable.h"
#include "controller/qorController.h"
#include "lines/intfQOR.h"
#include "reader/RowHandlers.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace readertest {

struct Call {
    std::string handler;
    std::string sheet;
    int row = 0;
    std::map<std::string, std::string> cells;

    std::string cell(const std::string& tag) const
    {
        const auto it = cells.find(tag);
        return it == cells.end() ? std::string("(none)") : it->second;
    }
};

class RecordingHandlers final : public pellimor::RowHandlers {
public:
    std::vector<Call> calls;
    // Called with the handler's name after each call is recorded (a test may set the break byte there).
    std::function<void(const std::string&)> onCall;
    // A handler that raises std::runtime_error instead of being recorded, as a failing handler would.
    std::string failOn;

    // Forgets the calls and the controllers of a run, as the end of the run forgets the model: their rows are gone.
    void endOfRun()
    {
        calls.clear();
        m_controllers.clear();
        m_nodeRows.clear();
    }

    // The calls of one handler, in order.
    std::vector<Call> of(const std::string& handler) const
    {
        std::vector<Call> result;
        for (const Call& c : calls)
            if (c.handler == handler)
                result.push_back(c);
        return result;
    }
    // "handler:row" of every call, in order (a call without a sheet row shows only its handler).
    std::vector<std::string> trace() const
    {
        std::vector<std::string> result;
        for (const Call& c : calls)
            result.push_back(c.row > 0 ? c.handler + ":" + std::to_string(c.row) : c.handler);
        return result;
    }

    void checkSubnets(const pellimor::_mapColumnPCell& row) override { record("checkSubnets", row); }
    void addSetting(const pellimor::_mapColumnPCell& row, bool checkOnly) override
    {
        record(checkOnly ? "addSetting(check)" : "addSetting", row);
    }
    void addController(const pellimor::_mapColumnPCell& row) override
    {
        record("addController", row);
        const std::string nodeId = row.getText("#node_id");
        if (!nodeId.empty() && !m_controllers.contains(nodeId))
            m_controllers.emplace(nodeId,
                                  std::make_unique<pellimor::qorController>(nullptr, &m_nodeRows.emplace_back(row), 0));
    }
    void checkArchiveNodes() override { record("checkArchiveNodes"); }
    void addNodeInterfaces() override { record("addNodeInterfaces"); }
    void resetWorkbookDevices() override { record("resetWorkbookDevices"); }
    void addWorkbookDeviceRow(const pellimor::_mapColumnPCell& row) override { record("addWorkbookDeviceRow", row); }
    void parseWorkbookDevices() override { record("parseWorkbookDevices"); }
    pellimor::qorController* getControllerById(std::string_view nodeId) override
    {
        const auto it = m_controllers.find(std::string(nodeId));
        return it == m_controllers.end() ? nullptr : it->second.get();
    }
    void addInterface(pellimor::qorController& controller, const pellimor::_mapColumnPCell& row) override
    {
        record("addInterface", row);
        const std::string port = row.getText("#controller_port");
        if (!controller.m_lines.contains(port))
            controller.m_lines.emplace(port, new pellimor::intfQOR(&controller, m_lineRows.emplace_back(row)));
    }
    pellimor::qorInterface* findInterface(pellimor::qorController& controller, std::string_view port) override
    {
        return controller.findInterface(port);
    }
    void processDeviceRow(pellimor::qorInterface& line, const pellimor::_mapColumnPCell& row) override
    {
        Call& c = record("processDeviceRow", row);
        c.cells["(line)"] = line.row().getText("#controller_port");
    }
    void appendTableRecordPlain(pellimor::qorController& controller, const pellimor::TaskTable& table,
                                const pellimor::_mapColumnPCell& row, int tableNumber) override
    {
        Call& c = record("appendTableRecordPlain", row);
        c.cells["(table)"] = table.component + "/" + table.table + "/" + std::to_string(tableNumber);
        c.cells["(controller)"] = pellimor::getNodeIdText(controller);
    }
    void clearSensorTables() override { record("clearSensorTables"); }
    void addSensorTableRow(const pellimor::_mapColumnPCell& row) override { record("addSensorTableRow", row); }
    void addConfigRoute(const pellimor::_mapColumnPCell& row) override { record("addConfigRoute", row); }
    void addConnection(const pellimor::_mapColumnPCell& row) override { record("addConnection", row); }
    void addAlarm(const pellimor::_mapColumnPCell& row) override { record("addAlarm", row); }
    void addOscillogramSignal(const pellimor::_mapColumnPCell& row) override { record("addOscillogramSignal", row); }
    void addDictionary(const pellimor::_mapColumnPCell& row) override { record("addDictionary", row); }
    void addEmailSettings(const pellimor::_mapColumnPCell& row) override { record("addEmailSettings", row); }
    void readSubstationDescription(bool checkOnly) override
    {
        record(checkOnly ? "readSubstationDescription(check)" : "readSubstationDescription");
    }
    void addControlBlock(const pellimor::_mapColumnPCell& row) override { record("addControlBlock", row); }
    void addSignal(const pellimor::_mapColumnPCell& row) override { record("addSignal", row); }

private:
    Call& record(const std::string& handler) { return record(handler, Call{handler, {}, 0, {}}); }
    Call& record(const std::string& handler, const pellimor::_mapColumnPCell& row)
    {
        Call c{handler, row.m_strSheet, row.m_nRow, {}};
        for (const auto& [tag, value] : row)
            c.cells[tag] = value->toText().value_or("(no text)");
        return record(handler, std::move(c));
    }
    Call& record(const std::string& handler, Call call)
    {
        if (handler == failOn)
            throw std::runtime_error(handler + " failed");
        calls.push_back(std::move(call));
        if (onCall)
            onCall(handler);
        return calls.back();
    }

    // The controllers' node rows; they outlive the controllers.
    std::deque<pellimor::_mapColumnPCell> m_nodeRows;
    std::deque<pellimor::_mapColumnPCell> m_lineRows;
    std::map<std::string, std::unique_ptr<pellimor::qorController>> m_controllers;
};

} // namespace readertest
