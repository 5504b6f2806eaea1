// Complex commands: a command row whose switch-on command goes to an MRK2 or K-PX4N8 module, which carries the
// switch-on, switch-off and circuit-test outputs of one switching device and reports completion itself. The row's
// three command groups are checked against that module, completed and normalised, and the module's completion
// discrete becomes an input of the controller.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerHelpers.h"
#include "controller/ControllerTagSets.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RowTags.h"
#include "signals/ChannelGroups.h"
#include "signals/ControlMessages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <array>

namespace pellimor {

namespace {

// One command group of the row: its descriptor, the context of its device look-up, its default channel and the
// offset of its channel within a channel group (1, 2, 3 or 4, 5, 6).
struct CommandGroup {
    const stCommandData& descriptor;
    const char* context;
    int defaultChannel;
};

bool isComplexModule(std::uint32_t kind)
{
    return kind == devkind::kMrk2 || kind == devkind::kPx4n8;
}

// MRK2 modules carry two sets of channels; K-PX4N8 one.
bool channelAllowed(std::uint32_t kind, int channel, int defaultChannel)
{
    return channel == defaultChannel || (kind == devkind::kMrk2 && channel == defaultChannel + 3);
}

std::string commandPrefix(const stCommandData& descriptor)
{
    const auto prefix = platform::text::formatMessage(msg::COMMAND_PREFIX_P1, {descriptor.name});
    if (!prefix.formatted) {
        logError(kStatusProblem, prefix.text);
        return {};
    }
    return prefix.text;
}

std::string upperText(const _mapColumnPCell& row, const stTagData& tag)
{
    return platform::text::toUpper(row.getText(tag.name));
}

// The channel the group's command was bound to, or its default when its device did not answer; nothing for a
// channel number no field holds, which is reported here as the one error of its cell.
std::optional<int> boundChannel(qorController& controller, _mapColumnPCell& row, const CommandGroup& group)
{
    const bool bound =
        controller.translateCommandChannel(row, group.descriptor, commandPrefix(group.descriptor), false);
    return bound ? row.lookupInteger(channelTagOf(group.descriptor).name, true) : group.defaultChannel;
}

} // namespace

void qorController::checkForComplexCommand(_mapColumnPCell& row)
{
    if (row.count("#command_type") || !row.count("#on_module_num"))
        return;

    // Switch-on decides the module and its channel rules.
    const CommandGroup on{g_onDescr, "checkForComplexCommand_ON", 1};
    const std::string onLine = upperText(row, lineTagOf(g_onDescr));
    // A module number no int holds names no module; the command reports it.
    const std::optional<int> onNumber = row.lookupInteger("#on_module_num");
    if (!onNumber)
        return;
    const int onAddress = *onNumber;
    const qorDevice* onModule = getDeviceByNum(onLine, onAddress, on.context);
    if (!onModule || !isComplexModule(onModule->getKindCode()))
        return;
    const std::uint32_t kind = onModule->getKindCode();
    const std::optional<int> givenOnChannel = boundChannel(*this, row, on);
    int onChannel = givenOnChannel.value_or(on.defaultChannel);
    // A refused channel number takes the default as one not allowed does, its own error said.
    if (!givenOnChannel || !channelAllowed(kind, onChannel, on.defaultChannel)) {
        if (givenOnChannel)
            addRowError(msg::ERROR_COMMAND_N_BAD_MODULE_CHANNEL_P3,
                        {g_onDescr.name, onChannel, onModule->getModuleType(false)}, row);
        onChannel = 1;
        row.setValue("#on_channel", 1);
    }
    const int groupStart = onChannel == 1 ? 1 : 4;

    // Switch-off and circuit test: on the same module, or made so when the row leaves them out.
    for (const CommandGroup& group : {CommandGroup{g_offDescr, "checkForComplexCommand_OFF", 2},
                                      CommandGroup{g_testDescr, "checkForComplexCommand_TEST", 3}}) {
        const stCommandData& d = group.descriptor;
        const std::string& numberTag = moduleNumTagOf(d).name;
        if (!row.count(numberTag)) {
            row.setValue(numberTag, *row.at("#on_module_num"));
            continue;
        }
        const std::string line = upperText(row, lineTagOf(d));
        const std::optional<int> number = row.lookupInteger(numberTag);
        const qorDevice* module = number ? getDeviceByNum(line, *number, group.context) : nullptr;
        if (!module)
            return;
        const int address = *number;
        if (!isComplexModule(module->getKindCode())) {
            addRowError(msg::ERROR_COMMAND_N_MODULE_TYPE_NOT_MRK2_P1, {d.name}, row);
            return;
        }
        if (address != onAddress)
            addRowError(msg::ERROR_COMMAND_N_MODULE_ADDRESS_NOT_EQUAL_P4,
                        {d.name, module->getModuleType(false), address, onAddress}, row);
        if (line != onLine)
            addRowError(msg::ERROR_COMMAND_N_MODULE_PORT_NOT_EQUAL_P4,
                        {d.name, module->getModuleType(false), line, onLine}, row);
        const std::optional<int> givenChannel = boundChannel(*this, row, group);
        const int channel = givenChannel.value_or(group.defaultChannel);
        const std::string& channelTag = channelTagOf(d).name;
        if (!givenChannel || !channelAllowed(kind, channel, group.defaultChannel)) {
            if (givenChannel)
                addRowError(msg::ERROR_COMMAND_N_BAD_MODULE_CHANNEL_P3,
                            {d.name, channel, onModule->getModuleType(false)}, row);
            row.setValue(channelTag, group.defaultChannel);
        } else if (channel != groupStart + group.defaultChannel - 1) {
            addRowError(msg::ERROR_COMMAND_N_CHANNEL_GROUP_P3, {d.name, channel, groupStart + group.defaultChannel - 1},
                        row);
        }
    }

    // The three channels always form one group.
    row.setValue("#on_channel", groupStart);
    row.setValue("#off_channel", groupStart + 1);
    row.setValue("#test_channel", groupStart + 2);
    for (const auto& [from, targets] :
         {std::pair{"#on_module_type", std::array{"#off_module_type", "#test_module_type"}},
          std::pair{"#on_magistral", std::array{"#off_magistral", "#test_magistral"}}}) {
        if (const auto cell = row.find(from); cell != row.end() && cell->second) {
            const Variant value = *cell->second;
            for (const char* target : targets)
                row.setValue(target, value);
        }
    }

    // The module reports completion on its own input channel.
    _mapColumnPCell completion = copyRowTags(row, g_signalKeyTags);
    for (const auto& [to, from] :
         {std::pair{"#module_num", "#on_module_num"}, std::pair{"#magistral", "#on_magistral"}}) {
        if (const auto cell = row.find(from); cell != row.end() && cell->second)
            completion.setValue(to, *cell->second);
    }
    completion.setValue("#module_channel", kind == devkind::kPx4n8 ? 10 : onChannel == 1 ? 2 : 4);
    completion.setValue("#signal_name", row.getText("#signal_name") + g_completionMrk2Descr.nameSuffix);
    completion.setValue("#signal_globalnum", row.getNumber("#signal_globalnum") + g_completionMrk2Descr.numberOffset);
    appendTableRecord(tables::DiscretProc_InDiscrConfig, completion, 1, 0);

    row.setValue(special::Have_Comleted_Signal->name, std::string("true"));
}

} // namespace pellimor
