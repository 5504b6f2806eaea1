#include "devices/devTolVANE.h"

#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

// List types of the base client's lists that read another controller's signals and commands over the bus.
constexpr const char* kSignalListType = "5";
constexpr const char* kCommandListType = "9";

} // namespace

devTolVANE::devTolVANE(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
}

// A controller on the bus checks no channel: this controller's base client reads the row from the other
// controller, whose network address is the row's module number and which serves it under the row's channel.
void devTolVANE::processSignal(_mapColumnPCell& row, bool)
{
    readFromController(row, "#module_channel", "#module_num", "#module_type", kSignalListType);
}

void devTolVANE::addCommand(_mapColumnPCell& row, const stCommandData& command)
{
    readFromController(row, command.tags[4].name, command.tags[3].name, command.tags[2].name, kCommandListType);
}

void devTolVANE::readFromController(_mapColumnPCell& row, const std::string& channelTag,
                                    const std::string& moduleNumberTag, const std::string& nodeTag,
                                    const char* listType)
{
    // The other controller serves the signal under the number of the channel, which must be one it can have.
    if (!m_controller || !acceptsChannel(row, channelTag))
        return;
    _mapColumnPCell signal = row.deepCopy();
    signal.setValue(special::BaseMaster_ServerSignalNum->name, row.getInt32(channelTag));
    _mapColumnPCell source = row.emptyCopy();
    source.setValue("#net_address", row.getInt32(moduleNumberTag));
    source.setValue("#node_id", row.getText(nodeTag));
    source.setValue(special::base_master_listtype->name, std::string(listType));
    const int list = m_controller->appendBaseClientCatalogRecord(source, false);
    m_controller->appendBaseClientSignal(signal, list, 1);
}

} // namespace pellimor
