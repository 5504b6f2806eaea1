/*
 * Passes the rows and steps of a run on to the code that builds from them, keeping no results
 * here. Calls go three ways: to the model behind m_model, to cfgEncoder functions called without
 * an object, or to a controller or line the caller supplies. Without a model, the calls meant for
 * it do nothing and report nothing, while the other two ways still work. A controller comes from
 * getControllerById and a line from findInterface; both return pointers, so a caller must rule out
 * null before passing the object on by reference.
 */
#include "reader/RowHandlers.h"

#include "catalogue/cfgEncoder.h"
#include "controller/qorController.h"
#include "lines/qorInterface.h"
#include "model/qorConfiguration.h"

namespace pellimor {

void ModelRowHandlers::checkSubnets(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->checkSubnets(row);
}

void ModelRowHandlers::addSetting(const _mapColumnPCell& row, bool checkOnly)
{
    if (m_model)
        m_model->addSetting(row, checkOnly);
}

void ModelRowHandlers::addController(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->addController(row, 0);
}

void ModelRowHandlers::checkArchiveNodes()
{
    if (m_model)
        m_model->checkArchiveNodes();
}

void ModelRowHandlers::addNodeInterfaces()
{
    if (m_model)
        m_model->addNodeInterfaces();
}

void ModelRowHandlers::resetWorkbookDevices()
{
    // Does not depend on m_model, so device rows are handled even when no model is set.
    cfgEncoder::resetWorkbookDevices();
}

void ModelRowHandlers::addWorkbookDeviceRow(const _mapColumnPCell& row)
{
    cfgEncoder::addWorkbookDeviceRow(row);
}

void ModelRowHandlers::parseWorkbookDevices()
{
    cfgEncoder::parseWorkbookDevices();
}

qorController* ModelRowHandlers::getControllerById(std::string_view nodeId)
{
    // Null also stands for having no model, so a caller cannot tell that case from an id the model
    // does not find.
    return m_model ? m_model->getControllerById(nodeId) : nullptr;
}

// The reader's rows are the run's rows: the model completes them in place (a line and its devices write their cells
// into the rows they stand for).
void ModelRowHandlers::addInterface(qorController& controller, const _mapColumnPCell& row)
{
    // Writing through this cast is defined only if the row object itself was not created const; a
    // caller must pass a modifiable row.
    controller.addInterface(const_cast<_mapColumnPCell&>(row), std::string());
}

qorInterface* ModelRowHandlers::findInterface(qorController& controller, std::string_view port)
{
    return controller.findInterface(port);
}

bool ModelRowHandlers::isUnbuiltLinePort(qorController& controller, std::string_view port)
{
    return controller.isUnbuiltLinePort(port);
}

void ModelRowHandlers::processDeviceRow(qorInterface& line, const _mapColumnPCell& row)
{
    // Same condition as in addInterface: the row must be a modifiable object behind its const
    // reference.
    line.processDeviceRow(const_cast<_mapColumnPCell&>(row));
}

void ModelRowHandlers::appendTableRecordPlain(qorController& controller, const TaskTable& table,
                                              const _mapColumnPCell& row, int tableNumber)
{
    // No cast here: the row is handed on as const, unlike in addInterface and processDeviceRow.
    controller.appendTableRecordPlain(table, row, tableNumber);
}

void ModelRowHandlers::clearSensorTables()
{
    cfgEncoder::clearSensorTables();
}

void ModelRowHandlers::addSensorTableRow(const _mapColumnPCell& row)
{
    cfgEncoder::addSensorTableRow(row);
}

void ModelRowHandlers::addConfigRoute(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->addConfigRoute(row);
}

void ModelRowHandlers::addConnection(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->addConnection(row);
}

void ModelRowHandlers::addAlarm(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->addAlarm(row);
}

void ModelRowHandlers::addOscillogramSignal(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->addOscillogramSignal(row);
}

void ModelRowHandlers::addDictionary(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->addDictionary(row);
}

void ModelRowHandlers::addEmailSettings(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->addEmailSettings(row);
}

void ModelRowHandlers::readSubstationDescription(bool checkOnly)
{
    if (m_model)
        m_model->readSubstationDescription(checkOnly);
}

void ModelRowHandlers::addControlBlock(const _mapColumnPCell& row)
{
    if (m_model)
        m_model->addControlBlock(row);
}

// Since the registry keeps referring to the row, a temporary or a record destroyed before the run
// ends would leave it a dangling reference.
void ModelRowHandlers::addSignal(const _mapColumnPCell& row)
{
    // The row is the decoder's own record of the sheet row, kept until the run ends and not read by the decoder
    // again: the signal's node completes it in place, and the signal registry refers to it.
    if (m_model)
        m_model->addSignal(const_cast<_mapColumnPCell&>(row));
}

} // namespace pellimor
