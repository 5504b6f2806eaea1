// Every controller's own end of its virtual link line "V16": the line, the device that stands for the controller
// on it and that device's record in the base-slave component. Adjacent controllers join the same line later.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "controller/Messages.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/qorInterface.h"

namespace pellimor {

void qorConfiguration::processController(qorController& controller)
{
    static constexpr const char* kContext = "qorConfiguration::processController";
    // The row of the controller's own end: no partner row, partner address 0.
    _mapColumnPCell* row = makeAdjacentControllerRow(&controller, _mapColumnPCell(), 0);
    // The line row carries no module address; the device row below gets it back.
    row->erase("#module_addr");
    qorInterface* line = controller.addInterface(*row, std::string());
    if (!line) {
        logError(kStatusProblem, msg::SYSERR_CANT_CREATE_P2, {kContext, "ExtendedInterface"});
        return;
    }
    // Inserted without replacing: a cell the row has already keeps its value.
    for (const char* tag : {"#module_addr", "#ip_transport"}) {
        if (!row->count(tag))
            row->setValue(tag, std::string("0"));
    }
    if (line->processDeviceRow(*row))
        controller.appendTableRecord(tables::Base_Slave_NoUse, *row, 1, 0);
    else
        logError(kStatusProblem, msg::SYSERR_CANT_CREATE_P2, {kContext, "ExtendedDevice"});
}

} // namespace pellimor
