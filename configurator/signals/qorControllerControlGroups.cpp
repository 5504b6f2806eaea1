// Control groups: the commands of a signal row's group 'Управление' (switch on, switch off, circuit test and the two
// selections), checked against the row's type of control, the flags the runtime reads for that type, the commands
// given to the controller's mini operator panels and, for an analog signal, its analog output.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "devices/devDorvik.h"
#include "kernel/Cfgbuginspector.h"
#include "signals/ChannelGroups.h"
#include "signals/DiscretMessages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <optional>

namespace pellimor {

namespace {

// Types of control ("#tu_type").
constexpr int kControlBrp = 1;
constexpr int kControlRtuAist = 2;
constexpr int kControlSingleCommand = 3;
constexpr int kControlRpn61850 = 4;
constexpr int kControlIec104Meter = 5;

// The analog output of an analog signal with a switch-on command: the value goes out on the channel of that
// command.
void addAnalogOutput(qorController& controller, const _mapColumnPCell& row, const Variant& onChannel)
{
    _mapColumnPCell output;
    const double onModule = row.getNumber("#on_module_num");
    output.setValue("#signal_type", row.getText(makeSourceName("#signal_type")));
    output.setValue("#signal_globalnum", row.getInteger("#signalglobalnum_base_a") + g_onDescr.numberOffset);
    output.setValue(special::Device_ModuleNum->name, onModule);
    output.setValue(special::signal_command_channel->name, onChannel.toNumber().value_or(0.0));
    output.setValue("#module_num", onModule);
    output.setValue("#module_type", row.getText("#on_module_type"));
    output.setValue("#magistral", row.getText("#on_magistral"));
    output.setValue(special::NORIK_DeviceIndex->name, onModule);
    output.setValue("#signal_name", row.getText("#signal_disp_name") + "\\" + row.getText("#on_module_type") + "\\" +
                                        row.getText("#signal_name") + "\\AO - " + row.getText("#on_channel"));
    controller.registerSignal(output);
    controller.appendTableRecord(tables::AnalogProc_OutAnalogConfig, output, 1, 0);
}

} // namespace

void qorController::processControlGroup(_mapColumnPCell& row)
{
    const int type = row.getInt32("#tu_type");
    const std::string& commandChannel = special::signal_command_channel->name;

    // A command refused for its device (missing, or named by a module number no field holds) or its channel was
    // given all the same: the refusal is the row's one error for it, and the pairing rules below, which speak of
    // commands left out, say nothing of such a row (with its module refused, the row may not even be known for a
    // complex command, whose module makes the pair).
    bool onRefused = false;
    bool offRefused = false;
    const bool on = processSignalCommand(row, g_onDescr, &onRefused);
    // The analog output follows the switch-on command's own channel, not the channel of whichever command came
    // last.
    std::optional<Variant> onChannel;
    if (const auto channel = row.find(commandChannel); on && channel != row.end() && channel->second)
        onChannel = *channel->second;
    const bool off = processSignalCommand(row, g_offDescr, &offRefused);
    // Control type 1 has its own test command in place of the circuit test.
    const bool test = type != kControlBrp && processSignalCommand(row, g_testDescr);
    if (type == kControlBrp)
        processBRPControl(row);

    const std::string& iecFlag = special::SignalFlag_Cmd_IEC104->name;
    if (on && off)
        row.erase(iecFlag);
    const bool iec = row.count(iecFlag) != 0;

    // The selections must not name the row's auxiliary discretes again.
    _mapColumnPCell choices = row.deepCopy();
    choices.setValue(special::Signal_Comleted_NAME->name, std::string());
    choices.setValue(special::Signal_CommandTU_Name->name, std::string());
    const bool choiceOn = processSignalCommand(choices, g_choiceOnDescr);
    const bool choiceOff = processSignalCommand(choices, g_choiceOffDescr);
    const int count = int(on) + int(off) + int(test) + int(choiceOn) + int(choiceOff);

    const bool pairing = !onRefused && !offRefused;
    if (!on && !off) {
        if (pairing && (type == kControlBrp || type == kControlRtuAist)) {
            addRowError(msg::kOnCommandFirst, row);
            addRowError(msg::kOffCommandToo, row);
        }
    } else {
        if (pairing && type != kControlSingleCommand && !iec && on && !off)
            addRowError(msg::kOffCommandToo, row);
        if (pairing && type != kControlSingleCommand && off && !on)
            addRowError(msg::kOnCommandFirst, row);
        if (iec && on && (off || choiceOn || choiceOff))
            addRowError(msg::ERROR_TU_TYPE_MUST_HAVE_ONLY_ON_COMMAND_P1, {"IEC_101/104"}, row);
    }
    if (type == kControlRtuAist) {
        if (!choiceOn)
            addRowError(msg::ERROR_TU_TYPE_MUST_HAVE_CHOISE_ON_COMMAND_P1, {"РТУ-АИСТ"}, row);
        if (!choiceOff)
            addRowError(msg::ERROR_TU_TYPE_MUST_HAVE_CHOISE_OFF_COMMAND_P1, {"РТУ-АИСТ"}, row);
        row.setValue(special::SignalFlag_Cmd_RTU->name, std::string("-"));
    }
    if (type == kControlRpn61850)
        row.setValue(special::SignalFlag_Cmd_RPN61850->name, std::string("-"));
    if (type == kControlIec104Meter)
        row.setValue(special::SignalFlag_Cmd_IEC104SATEC->name, std::string("-"));

    if (count != 0) {
        if (row.count("#command_type"))
            addRowError(msg::kCommandsNotForPurpose, row);
        processProhibitionExpression(row, "#prohibition_on");
        processProhibitionExpression(row, "#prohibition_off");
        row.setValue(special::Signal_HaveCommand->name, std::string("true"));
        if (row.getText(special::Signal_IsHandleSignal->name) == "true")
            row.setValue(special::Signal_IsHandleSignal->name, std::string("false"));
        if (on) {
            for (const std::string& part : splitText(row.getText("#dorvik"), U',')) {
                const auto panel = m_dorvikPanels.find(platform::text::toUpper(platform::text::trim(part)));
                if (panel != m_dorvikPanels.end() && panel->second)
                    panel->second->addCommand(row);
            }
            if (row.getText(makeSourceName("#signal_type")) == "AI")
                addAnalogOutput(*this, row, onChannel.value_or(Variant()));
        }
    } else if (row.count(makeSourceName("#prohibition_on")) || row.count(makeSourceName("#prohibition_off"))) {
        row.erase("#prohibition_on");
        row.erase("#prohibition_off");
        addRowError(msg::kProhibitionWithoutCommands, row);
    }
}

} // namespace pellimor
