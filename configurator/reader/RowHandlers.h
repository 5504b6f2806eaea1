// Where the sheet readers hand the rows they read: the configuration model's handlers, the component catalogue's
// workbook devices and recalculation tables, and the controllers and lines of the Interface sheet. A run hands
// them to the model (ModelRowHandlers); tests put a recorder in its place to see which handler got which row.
#pragma once

#include "kernel/mapColumnPCell.h"

#include <string_view>

namespace pellimor {

class qorConfiguration;
class qorController;
class qorInterface;
struct TaskTable;

class RowHandlers {
public:
    virtual ~RowHandlers() = default;

    // ---- Description ----
    virtual void checkSubnets(const _mapColumnPCell& row) = 0;
    virtual void addSetting(const _mapColumnPCell& row, bool checkOnly) = 0;
    // ---- Unit ----
    virtual void addController(const _mapColumnPCell& row) = 0;
    virtual void checkArchiveNodes() = 0;
    virtual void addNodeInterfaces() = 0;
    // ---- Devices and Client61850 (workbook device types of the catalogue) ----
    virtual void resetWorkbookDevices() = 0;
    virtual void addWorkbookDeviceRow(const _mapColumnPCell& row) = 0;
    virtual void parseWorkbookDevices() = 0;
    // ---- Interface ----
    virtual qorController* getControllerById(std::string_view nodeId) = 0;
    virtual void addInterface(qorController& controller, const _mapColumnPCell& row) = 0;
    virtual qorInterface* findInterface(qorController& controller, std::string_view port) = 0;
    // True for a port whose line the model skipped because its protocol's line is not built yet: its device rows are
    // skipped with it (the model noticed the kind once).
    virtual bool isUnbuiltLinePort(qorController&, std::string_view) { return false; }
    virtual void processDeviceRow(qorInterface& line, const _mapColumnPCell& row) = 0;
    virtual void appendTableRecordPlain(qorController& controller, const TaskTable& table, const _mapColumnPCell& row,
                                        int tableNumber) = 0;
    // ---- Sensors (recalculation tables of the catalogue) ----
    virtual void clearSensorTables() = 0;
    virtual void addSensorTableRow(const _mapColumnPCell& row) = 0;
    // ---- the sheets of one handler each ----
    virtual void addConfigRoute(const _mapColumnPCell& row) = 0;
    virtual void addConnection(const _mapColumnPCell& row) = 0;
    virtual void addAlarm(const _mapColumnPCell& row) = 0;
    virtual void addOscillogramSignal(const _mapColumnPCell& row) = 0;
    virtual void addDictionary(const _mapColumnPCell& row) = 0;
    virtual void addEmailSettings(const _mapColumnPCell& row) = 0;
    virtual void readSubstationDescription(bool checkOnly) = 0;
    virtual void addControlBlock(const _mapColumnPCell& row) = 0;
    virtual void addSignal(const _mapColumnPCell& row) = 0;
};

// The handlers of a run: the model the decoder holds at the time of each call, the catalogue, the controllers.
// A handler of the model called while the decoder holds no model does nothing.
class ModelRowHandlers final : public RowHandlers {
public:
    // `model` is the decoder's model pointer, read at each call.
    explicit ModelRowHandlers(qorConfiguration* const& model) : m_model(model) {}

    void checkSubnets(const _mapColumnPCell& row) override;
    void addSetting(const _mapColumnPCell& row, bool checkOnly) override;
    void addController(const _mapColumnPCell& row) override;
    void checkArchiveNodes() override;
    void addNodeInterfaces() override;
    void resetWorkbookDevices() override;
    void addWorkbookDeviceRow(const _mapColumnPCell& row) override;
    void parseWorkbookDevices() override;
    qorController* getControllerById(std::string_view nodeId) override;
    void addInterface(qorController& controller, const _mapColumnPCell& row) override;
    qorInterface* findInterface(qorController& controller, std::string_view port) override;
    bool isUnbuiltLinePort(qorController& controller, std::string_view port) override;
    void processDeviceRow(qorInterface& line, const _mapColumnPCell& row) override;
    void appendTableRecordPlain(qorController& controller, const TaskTable& table, const _mapColumnPCell& row,
                                int tableNumber) override;
    void clearSensorTables() override;
    void addSensorTableRow(const _mapColumnPCell& row) override;
    void addConfigRoute(const _mapColumnPCell& row) override;
    void addConnection(const _mapColumnPCell& row) override;
    void addAlarm(const _mapColumnPCell& row) override;
    void addOscillogramSignal(const _mapColumnPCell& row) override;
    void addDictionary(const _mapColumnPCell& row) override;
    void addEmailSettings(const _mapColumnPCell& row) override;
    void readSubstationDescription(bool checkOnly) override;
    void addControlBlock(const _mapColumnPCell& row) override;
    void addSignal(const _mapColumnPCell& row) override;

private:
    qorConfiguration* const& m_model;
};

} // namespace pellimor
