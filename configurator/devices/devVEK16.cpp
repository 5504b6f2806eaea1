/*
 * Collects the contact-bounce times of a module's input signals and turns them into the module's
 * initialisation rows. processSignal gives each distinct time a filter index and books that index
 * for the signal's channel, in two maps that writeConfig later reads, so every signal has to be
 * processed before writeConfig runs. Commands are answered with row errors, since the module has
 * no outputs.
 */
#include "devices/devVEK16.h"

#include "controller/ControllerTagSets.h"
#include "devices/DeviceHelpers.h"
#include "devices/Messages.h"
#include "devices/devDisplay.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Format.h"

namespace pellimor {

std::string commandMessagePrefix(const stCommandData& command)
{
    return platform::text::formatMessage({"", "Команда \"%s\":  "}, {command.name}).text;
}

devVEK16::devVEK16(qorController* controller, qorInterface* line, _mapColumnPCell& row)
    : qorDevice(controller, line, row, false)
{
}

bool devVEK16::isExtendedVariant() const
{
    const std::string type = getModuleType(false);
    for (const char* variant : {"VEK16C", "VEK16F", "K-VEK16-"}) {
        if (type.find(variant) != std::string::npos)
            return true;
    }
    return false;
}

bool devVEK16::isVek16Module() const
{
    return getModuleType(false).find("VEK16") != std::string::npos;
}

void devVEK16::processSignal(_mapColumnPCell& signal, bool)
{
    static const stTagData moduleType = stTagData::withKind("#module_type", tagkind::withSource);
    signal.setValue(special::bm_readFromArc->name, isExtendedVariant());
    bindModuleChannel(*this, signal, "#module_channel", moduleType, " ", 0);
    const int bounce = signal.count("#bounce") ? signal.getInt32("#bounce") : 40;
    // A row without a bounce cell counts as 40. Both range checks return before the booking, so a
    // refused time takes none of the four filters.
    if (bounce >= 256) {
        addRowError(msg::ERROR_VEK16_BAD_TINKL_VALUE_P2, {256, bounce}, signal);
        return;
    }
    if (bounce <= 0) {
        addRowError(msg::ERROR_VEK16_SUBZERO_TINKL_VALUE_P1, {bounce}, signal);
        dropNegativeBounce(signal);
        return;
    }
    // A channel the binding refused is no channel of the module: nothing is booked for it.
    if (!acceptsChannel(signal, "#module_channel"))
        return;
    // The cast turns a negative channel into a huge number, so the one comparison below refuses it
    // too. Channel 193 passes and its time takes up a filter, but writeConfig looks up channels 1
    // to 16 only.
    const auto channel = static_cast<unsigned>(signal.getInt32("#module_channel"));
    if (channel > 16 && channel != 193) {
        // Quoted as the cell holds it: a channel below 0 is no channel of the module above 16.
        addRowError(msg::ERROR_VEK16_MAX_CHANNELS_REACHED_P2, {16, static_cast<int>(channel)}, signal);
        refuseNegativeChannel(signal, "#module_channel");
        return;
    }
    // Tested before the insertion, so a fifth distinct time never enters the map, while a time
    // already known is still accepted when all four filters are taken.
    if (!m_bounceIndexByValue.count(bounce) && m_bounceIndexByValue.size() >= 4) {
        addRowError(msg::kVek16TooManyBounces, signal);
        return;
    }
    const auto [entry, inserted] = m_bounceIndexByValue.emplace(bounce, 0);
    // The size after insertion numbers the filters 1 to 4 in order of first appearance.
    if (inserted)
        entry->second = static_cast<int>(m_bounceIndexByValue.size());
    const int index = entry->second;
    // A new channel starts at 0, meaning nothing booked. On a conflict the first time stays in
    // force.
    int& booked = m_bounceIndexByChannel[static_cast<int>(channel)];
    if (booked == 0)
        booked = index;
    else if (booked != index)
        addRowError(msg::ERROR_VEK16_TINK_ALREADY_SET_P1, {static_cast<int>(channel)}, signal);
}

void devVEK16::addCommand(_mapColumnPCell& command, const stCommandData& descriptor)
{
    checkOutputRow(command, commandMessagePrefix(descriptor));
}

void devVEK16::checkOutputRow(_mapColumnPCell& command, const std::string& prefix)
{
    addRowError(msg::ERROR_MODULE_HASNT_OUTPUT_SIGNALS_P2, {prefix, getModuleType(true)}, command);
    checkDiscreteOnly(*this, command);
}

void devVEK16::writeConfig()
{
    if (!isVek16Module())
        return;
    const bool extended = isExtendedVariant();
    int mode = row().getText("#preprocessing") == "да" ? 2 : 7;
    if (extended)
        mode |= 0x10;
    for (const auto& [time, index] : m_bounceIndexByValue) {
        // For example 40 gives 164 / 5 = 32, written as 20 hex.
        const int filter = (4 * time + 4) / 5; // 4/5 of the time, rounded up
        std::string text =
            "0B 13 " + byteToHex(index - 1) + " " + byteToHex(mode) + " FF 0F 20 7F " + byteToHex(filter);
        if (extended)
            text += " 00 00 00 00";
        appendModuleInit(text);
    }
    // Channels without a time point at the first filter that gets no row here. When all four are
    // taken they share the filter of 40, or else filter 1.
    int defaultIndex = static_cast<int>(m_bounceIndexByValue.size()) + 1;
    if (m_bounceIndexByValue.size() >= 4) {
        const auto forty = m_bounceIndexByValue.find(40);
        defaultIndex = forty != m_bounceIndexByValue.end() ? forty->second : 1;
    }
    std::string text = "0B 14";
    for (int byte = 1; byte <= 4; ++byte) {
        int value = 0;
        for (int channel = 4 * byte - 3; channel <= 4 * byte; ++channel) {
            const auto booked = m_bounceIndexByChannel.find(channel);
            const int index = booked != m_bounceIndexByChannel.end() && booked->second ? booked->second : defaultIndex;
            // Two bits per channel, lowest channel in the lowest bits: indexes 1, 2, 1, 3 on
            // channels 1 to 4 give 4 + 128 = 84 hex.
            value |= (index - 1) << (2 * ((channel - 1) % 4));
        }
        text += " " + byteToHex(value);
    }
    appendModuleInit(text);
}

} // namespace pellimor
