/*
 * Collects the direction of each channel and writes the inputs as a bit mask into the module's
 * initialisation. processSignal and addCommand both record into m_channelDirections, where the
 * first use of a channel stays and an opposite one is reported. writeConfig sends the finished
 * mask, so it belongs after the signals.
 */
#include "devices/devSAB16.h"

#include "controller/ControllerTagSets.h"
#include "devices/DeviceHelpers.h"
#include "devices/Messages.h"
#include "devices/devDisplay.h"
#include "devices/devVEK16.h"
#include "kernel/Cfgbuginspector.h"

namespace pellimor {

devSAB16::devSAB16(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
}

void devSAB16::processSignal(_mapColumnPCell& signal, bool)
{
    static const stTagData moduleType = stTagData::withKind("#module_type", tagkind::withSource);
    if (!bindModuleChannel(*this, signal, "#module_channel", moduleType, " ", 0))
        checkDiscreteOnly(*this, signal);
    // A channel the binding refused is no channel of the module: nothing is booked for it.
    if (!acceptsChannel(signal, "#module_channel"))
        return;
    const auto channel = static_cast<unsigned>(signal.getInt32("#module_channel"));
    if (channel >= 1 && channel <= 16) {
        // Each input sets two bits eight apart, with channels 1 to 8 in the upper half: channel 1
        // gives 0x01010000, channel 9 gives 0x00000101.
        if (channel <= 8)
            m_inputMask |= (1u << (channel + 15)) | (1u << (channel + 23));
        else
            m_inputMask |= (1u << (channel - 9)) | (1u << (channel - 1));
        // emplace leaves an existing entry alone, so a false value found here means that a command
        // took the channel earlier.
        const auto [entry, inserted] = m_channelDirections.emplace(static_cast<int>(channel), true);
        if (!inserted && !entry->second)
            addRowError(msg::ERROR_SAB16_CHANNEL_ALREADY_IN_AS_P2, {channel, "ВЫХодной"}, signal);
    } else if (channel != 193) {
        addRowError(msg::ERROR_SIGNAL_SAB16_BAD_CHANNEL_P1, {static_cast<int>(channel)}, signal);
        refuseNegativeChannel(signal, "#module_channel");
    }
}

void devSAB16::addCommand(_mapColumnPCell& command, const stCommandData& descriptor)
{
    if (!bindCommandChannel(*this, command, descriptor, commandMessagePrefix(descriptor), 0))
        checkDiscreteOnly(*this, command);
    if (!acceptsChannel(command, descriptor.tags[4].name))
        return;
    const int channel = command.getInt32(descriptor.tags[4].name);
    // The mirror of the check in processSignal: a true entry means a signal already uses the
    // channel as an input.
    const auto [entry, inserted] = m_channelDirections.emplace(channel, false);
    if (!inserted && entry->second)
        addRowError(msg::ERROR_SAB16_CHANNEL_ALREADY_IN_AS_P2, {static_cast<unsigned>(channel), "Входной"}, command);
}

void devSAB16::writeConfig()
{
    appendModuleInit("0A 04 " + dwordToHex(m_inputMask, " ", true));
}

} // namespace pellimor
