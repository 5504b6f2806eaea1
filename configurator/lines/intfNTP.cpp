#include "lines/intfNTP.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/Messages.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {
// Kind of time source in the configuration's mask: an NTP client line.
constexpr int kNtpTimeSource = 4;
} // namespace

intfNTP::intfNTP(qorController* owner, _mapColumnPCell& lineRow) : qorInterface(owner, lineRow)
{
    if (!owner)
        return;
    // With its own source the controller does not point its NTP service at the other time sources.
    owner->m_bTimeSource = true;
    if (owner->m_configuration)
        owner->m_configuration->addTimeSyncSource(owner->nodeRow(), kNtpTimeSource);
}

void intfNTP::checkRole(int checkCode)
{
    const _mapColumnPCell& lineRow = row();
    if (checkCode == 2) {
        if (platform::text::trim(lineRow.getText("#module_addr")).empty())
            addRowError(msg::kNtpServerMissing, lineRow);
        return;
    }
    if (checkCode == 5) {
        if (lineRow.getText("#role") != "Мастер")
            addRowError(msg::ERROR_INVALID_PROTOCOL_ROLE_P2, {lineRow.getText("#protocol"), lineRow.getText("#role")},
                        lineRow);
        return;
    }
    qorInterface::checkRole(checkCode);
}

void intfNTP::finishLine()
{
    if (!m_controller)
        return;
    // The server row is written even without an address: the row error says what is missing.
    _mapColumnPCell server = row().emptyCopy();
    server.setValue(special::ntp_ip->name, row().getText("#module_addr"));
    m_controller->appendTableRecord(tables::NTP_ServerCONFIG, server, 1, 0);
}

} // namespace pellimor
