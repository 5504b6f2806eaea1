/*
 * Prepares the device row of an IEC 61850 IED. The constructor sets the client task and a
 * placeholder connection name, checks the type and short names, and looks for the type's ".dpc"
 * file. applyTypeSettings decides whether oscillograms are read; processSignal relies on that when
 * it compares connection names, so the settings must be applied before the signals. The first name
 * found waits in m_connectionName until writeConfig puts it over the placeholder.
 */
#include "devices/devIEC_61850.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerFiles.h"
#include "controller/ControllerTagSets.h"
#include "devices/DeviceHelpers.h"
#include "devices/DeviceNames.h"
#include "devices/Messages.h"
#include "kernel/Cfgbuginspector.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {

// Reports each forbidden character of a name: "#" first, then the first of the file-name characters.
bool reportNameCharacters(const std::string& name, const platform::text::Message& message, const _mapColumnPCell& row)
{
    // A flag instead of an early return lets a name with both kinds of fault get both messages.
    bool reported = false;
    if (name.find('#') != std::string::npos) {
        addRowError(message, {std::string("#")}, row);
        reported = true;
    }
    if (const char c = findInvalidNameChar(name)) {
        addRowError(message, {charToText(c)}, row);
        reported = true;
    }
    return reported;
}

} // namespace

devIEC_61850::devIEC_61850(qorController* controller, qorInterface* line, _mapColumnPCell& r)
    : qorDevice(controller, line, r, true)
{
    r.setValue(special::CustomMBUS_Task->name, std::string("IEC61850_Client"));
    r.setValue(special::DeviceConnectionName->name, std::string("Без присоединения"));

    const std::string type = platform::text::trim(r.getText(makeSourceName("#module_type")));
    reportNameCharacters(type, msg::ERROR_ILLEGAL_MODULE_TYPE_P1, r);

    if (!r.count("#module_short_name")) {
        r.setValue("#module_short_name", type);
    } else {
        const std::string shortName = platform::text::trim(r.getText("#module_short_name"));
        r.setValue("#module_short_name", shortName);
        // A short name with a forbidden character is reported, then replaced by the type.
        if (reportNameCharacters(shortName, msg::ERROR_ILLEGAL_MODULE_SHORT_NAME_P1, r))
            r.setValue("#module_short_name", type);
    }

    // The configuration file of the IED's type must be among the workbook's embedded files. A type whose name
    // could leave the controller's folder is never looked up: its name error is reported already. Devices of one
    // type share the one file.
    const std::string file = type + ".dpc";
    // The name cells are complete by now, so a device without a controller skips only the file
    // check.
    if (findInvalidNameChar(type) || !m_controller)
        return;
    if (!findControllerFile(file, *m_controller) && !addControllerFile(file, *m_controller))
        addRowError(msg::kDeviceConfigFileMissing, {file}, r);
}

void devIEC_61850::applyTypeSettings()
{
    qorDevice::applyTypeSettings();
    _mapColumnPCell& r = row();
    const std::string& tag = special::MEK103_ReadComtrade->name;
    const std::string preset = platform::text::trim(r.getText(tag));
    // " TRUE " is stored as "true" and turns reading on. An empty preset leaves it off without a
    // message; other text is reported and leaves it off too.
    if (platform::text::toLower(preset) == "true") {
        r.setValue(tag, std::string("true"));
        m_bReadsComtrade = true;
    } else if (!preset.empty()) {
        addRowError(msg::kBadComtradePreset, {preset}, r);
    }
}

void devIEC_61850::processSignal(_mapColumnPCell& signal, bool)
{
    bindCommandChannel(*this, signal, g_tsOnDescr, " ", 0);
    const std::string name = signal.getText("#signal_disp_name");
    if (name.empty())
        return;
    reportNameCharacters(name, msg::ERROR_RZA_UNIT_ILLEGAL_CONNECTION_NAME_P1, signal);
    // The first non-empty name is kept. A later, different one is an error only if the device
    // reads oscillograms.
    if (m_connectionName.empty())
        m_connectionName = name;
    else if (m_bReadsComtrade && name != m_connectionName)
        addRowError(msg::kRzaConnectionNames, signal);
}

void devIEC_61850::writeConfig()
{
    qorDevice::writeConfig();
    if (!m_connectionName.empty())
        row().setValue(special::DeviceConnectionName->name, platform::text::trim(m_connectionName));
}

} // namespace pellimor
