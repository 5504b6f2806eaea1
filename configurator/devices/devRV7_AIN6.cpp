/*
 * Books each of the module's six channels for one use and encodes the bookings as an
 * initialisation string. processSignal and addCommand share three sets, one per use; a channel
 * enters a set only if neither of the others holds it, so the first use wins and a conflicting one
 * is reported. writeConfig reads the discrete sets and therefore has to run after all signals and
 * commands.
 */
#include "devices/devRV7_AIN6.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/cfgEncoder.h"
#include "controller/ControllerTagSets.h"
#include "devices/DeviceHelpers.h"
#include "devices/Messages.h"
#include "devices/devDisplay.h"
#include "devices/devVEK16.h"
#include "kernel/Cfgbuginspector.h"

namespace pellimor {

devRV7_AIN6::devRV7_AIN6(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
    // The module's LusoConfig row tells the bus driver not to process its discretes itself.
    row.setValue(cfgEncoder::getAppendedFieldTag(tables::BUS_driver_LusoConfig, "ProcDin"), std::string("false"));
}

void devRV7_AIN6::processSignal(_mapColumnPCell& signal, bool)
{
    static const stTagData moduleType = stTagData::withKind("#module_type", tagkind::withSource);
    if (!bindModuleChannel(*this, signal, "#module_channel", moduleType, " ", 0))
        checkDiscreteOnly(*this, signal);
    // A channel the binding refused is no channel of the module: nothing is booked for it.
    if (!acceptsChannel(signal, "#module_channel"))
        return;
    // As unsigned, a negative channel becomes a huge number, fails the range test and ends in the
    // error branch; c keeps the signed value for the message.
    const auto channel = static_cast<unsigned>(signal.getInt32("#module_channel"));
    const int c = static_cast<int>(channel);
    const auto conflict = [&](const char* use) {
        addRowError(msg::ERROR_RV7_AIN6_CHANNEL_ALREADY_IN_AS_P2, {channel, use}, signal);
    };
    if (channel >= 1 && channel <= 6) {
        const int signalClass = getSignalClass(signal, false);
        if (signalClass == sigclass::kAnalog) {
            if (m_discreteInputs.count(c))
                conflict("ВХодной-Дискрет");
            else if (m_discreteOutputs.count(c))
                conflict("ВЫХодной-Дискрет");
            else
                m_analogInputs.insert(c);
        } else if (signalClass == sigclass::kDiscrete) {
            // A discrete signal of type code 0x201 books the channel as an output, any other
            // discrete as an input. Repeating the same use is no conflict.
            if (m_analogInputs.count(c))
                conflict("ВХодной-Аналог");
            else if (getSignalTypeCode(signal, false) == 0x201) {
                if (m_discreteInputs.count(c))
                    conflict("ВХодной-Дискрет");
                else
                    m_discreteOutputs.insert(c);
            } else if (m_discreteOutputs.count(c)) {
                conflict("ВЫХодной-Дискрет");
            } else {
                m_discreteInputs.insert(c);
            }
        }
    } else if (channel != 193) {
        addRowError(msg::ERROR_SIGNAL_RV7_AIN6_BAD_CHANNEL_P1, {c}, signal);
        refuseNegativeChannel(signal, "#module_channel");
    }
}

// The command's output channel (as the binding resolved it) is booked, so the initialisation configures the output
// the command drives.
void devRV7_AIN6::addCommand(_mapColumnPCell& command, const stCommandData& descriptor)
{
    if (!bindCommandChannel(*this, command, descriptor, commandMessagePrefix(descriptor), 0))
        checkDiscreteOnly(*this, command);
    if (!acceptsChannel(command, descriptor.tags[4].name))
        return;
    const int channel = command.getInt32(descriptor.tags[4].name);
    // Only a discrete command on channels 1 to 6 is booked; the shift in writeConfig depends on
    // that range.
    if (channel < 1 || channel > 6 || getSignalClass(command, false) != sigclass::kDiscrete)
        return;
    if (m_analogInputs.count(channel))
        addRowError(msg::ERROR_RV7_AIN6_CHANNEL_ALREADY_IN_AS_P2, {static_cast<unsigned>(channel), "ВХодной-Аналог"},
                    command);
    else if (m_discreteInputs.count(channel))
        addRowError(msg::ERROR_RV7_AIN6_CHANNEL_ALREADY_IN_AS_P2, {static_cast<unsigned>(channel), "ВХодной-Дискрет"},
                    command);
    else
        m_discreteOutputs.insert(channel);
}

void devRV7_AIN6::writeConfig()
{
    std::uint32_t value = 0;
    // Each channel owns four bits, channel 1 the lowest: 0xC for an input, 0xD for an output, 0 if
    // analog or unused. Input 1 and output 3 give 0xD0C. As no channel is in both sets, the OR
    // never mixes two codes.
    for (const int c : m_discreteInputs)
        value |= 0xCu << (4 * (c - 1));
    for (const int c : m_discreteOutputs)
        value |= 0xDu << (4 * (c - 1));
    // Six channels fill 24 bits, so three bytes are enough: cutting three characters removes the
    // last byte and its separator.
    const std::string bytes = dwordToHex(value, " ", false);
    appendModuleInit("0C 2D " + bytes.substr(0, bytes.size() - 3) + " 28 00");
}

} // namespace pellimor
