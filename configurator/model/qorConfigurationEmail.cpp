// E-mail notification: the EmailNotify sheet's parameter and recipient rows collected while the sheet is read, each
// mail server checked and written with its link signal and device, and the component's tables written on the node
// that runs it. The signals that ask for e-mail reports are collected per node.
//
// The SMTP credentials are workbook data: they reach the component's table as the user wrote them and appear in no
// message.
#include "model/qorConfiguration.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/SheetKeys.h"
#include "model/Messages.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Format.h"
#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pellimor {

namespace {

// The parameter codes of the sheet, in the order they are tried.
constexpr std::array<std::string_view, 30> kParameterCodes = {
    "#smtp_dns",    "#smtp_address",  "#smtp_port",      "#smtp_lgn",           "#smtp_pwd",
    "#smtp_ssl",    "#smtp_dns_2",    "#smtp_address_2", "#smtp_port_2",        "#smtp_lgn_2",
    "#smtp_pwd_2",  "#smtp_ssl_2",    "#smtp_dns_3",     "#smtp_address_3",     "#smtp_port_3",
    "#smtp_lgn_3",  "#smtp_pwd_3",    "#smtp_ssl_3",     "#object_id",          "#object_full_name",
    "#time_before", "#time_after",    "#add_report_fmt", "#add_max_rows_count", "#add_global_prefix",
    "#smtp_sender", "#add_csv_delim", "#comp_node"};

// The oscillogram times before and after an event are at most this many seconds.
constexpr int kMaxOscillogramTime = 43000;

// Positions of a mail-server slot's tags.
enum SlotTag { kDns, kAddress, kPort, kLogin, kPassword, kSsl };

int serverIndex(const stSMTPData& slot)
{
    const std::string& address = slot.tags[kAddress].name;
    return address == "#smtp_address_2" ? 1 : address == "#smtp_address_3" ? 2 : 0;
}

bool rowHasAnyTagOfSet(const _mapColumnPCell& row, const _mapCodeTag& tagSet)
{
    for (const auto& [code, tag] : tagSet) {
        if (row.contains(tag.name))
            return true;
    }
    return false;
}

} // namespace

bool looksLikeIpAddress(std::string text)
{
    text += '.';
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        if (dot == std::string::npos)
            break;
        const std::string piece = text.substr(0, dot);
        text.erase(0, dot + 1);
        if (!piece.empty() && !platform::text::parseInt32(piece))
            return false;
    }
    return true;
}

// ---- the sheet's rows ----

void qorConfiguration::addEmailSettings(const _mapColumnPCell& row)
{
    const std::string code = platform::text::toLower(platform::text::trim(row.getText("#param_code")));
    if (code.empty())
        return;
    if (m_emailSettingsRow.empty())
        m_emailSettingsRow = row.emptyCopy();

    for (const std::string_view known : kParameterCodes) {
        if (code != known)
            continue;
        if (const auto value = row.find("#param_value"); value != row.end() && value->second)
            m_emailSettingsRow.setValue(code, *value->second);
        m_emailSettingsRow.setValue(makeSourceName(code), static_cast<std::int64_t>(row.m_nRow));
        break;
    }

    if (row.contains("#receiver_mail"))
        m_extraEmailRows.push_back(row);
}

void qorConfiguration::readSubstationDescription(bool)
{
    completeEmailSettings();
}

// ---- one mail server ----

namespace {

// The row a parameter came from, for its error: the row that named the code last. An error about a parameter no
// row gave is shown on the sheet's first data row: the rows above it hold the column codes, and a message there
// would take the place of the errors column's own code, so that the next run could not find that column again.
_mapColumnPCell sourceRow(const _mapColumnPCell& settings, std::string_view code)
{
    const std::string sourceTag = makeSourceName(code);
    const std::int32_t row =
        settings.contains(sourceTag) ? settings.getInteger(sourceTag) : firstDataRow(sheetkey::EmailNotify);
    return _mapColumnPCell(row, settings.m_strSheet);
}

// The parameter's cell on the row that gave it: a number read from it is reported there.
_mapColumnPCell settingRow(const _mapColumnPCell& settings, std::string_view code)
{
    _mapColumnPCell row = sourceRow(settings, code);
    if (const auto cell = settings.find(code); cell != settings.end() && cell->second)
        row.setValue(code, *cell->second);
    return row;
}

} // namespace

void qorConfiguration::appendSmtpServer(qorController* node, const stSMTPData& slot)
{
    const int index = serverIndex(slot);
    const auto has = [this](const stTagData& tag) { return m_emailSettingsRow.contains(tag.name); };
    if (index != 0 && std::none_of(slot.tags.begin(), slot.tags.end(), has))
        return;

    _mapColumnPCell work = m_emailSettingsRow.deepCopy();
    bool ok = true;
    const stTagData& dnsTag = slot.tags[kDns];
    const stTagData& addressTag = slot.tags[kAddress];
    const std::string& dnsCode = dnsTag.name;
    const std::string& addressCode = addressTag.name;

    std::string address;
    if (has(addressTag)) {
        address = platform::text::trim(m_emailSettingsRow.getText(addressCode));
        if (looksLikeIpAddress(address)) {
            if (!isValidIpAddress(address, 254)) {
                ok = false;
                addRowError(msg::ERROR_SMTP_BAD_SERVER_IP_P1, {address}, sourceRow(m_emailSettingsRow, addressCode));
            }
            if (has(dnsTag))
                addRowError(msg::kSmtpDnsNotNeeded, sourceRow(m_emailSettingsRow, dnsCode));
        } else {
            const std::string dns = m_emailSettingsRow.getText(dnsCode);
            if (dns.empty()) {
                ok = false;
                addRowError(msg::kSmtpDnsNeeded, sourceRow(m_emailSettingsRow, dnsCode));
            } else if (!isValidIpAddress(dns, 254)) {
                ok = false;
                addRowError(msg::ERROR_SMTP_BAD_DNS_P1, {dns}, sourceRow(m_emailSettingsRow, dnsCode));
            } else {
                work.setValue(special::DNS_IP->name, *m_emailSettingsRow.at(dnsCode));
            }
        }
    } else {
        ok = false;
        addRowError(msg::kSmtpNoServerAddress, sourceRow(m_emailSettingsRow, addressCode));
    }

    if (has(slot.tags[kLogin]) || has(slot.tags[kPassword])) {
        if (!has(slot.tags[kLogin])) {
            ok = false;
            addRowError(msg::kSmtpPasswordWithoutLogin, sourceRow(m_emailSettingsRow, slot.tags[kLogin].name));
        } else {
            work.setValue(special::SMTP_Anonymous->name, std::string("false"));
        }
    }

    if (!node || !ok)
        return;

    const int base = 99904 + 5 * index;
    work.setValue(special::link_discret->name, base + 1);

    _mapColumnPCell link;
    link.setValue("#node_id", getNodeIdText(*node));
    link.setValue("#signal_type", std::string("BI"));
    link.setValue("#signal_globalnum", base + 1);
    link.setValue("#signal_name",
                  platform::text::format("Связь с 'Почтовым сервером' [%s]", {address}).value_or(std::string()));
    link.setValue(special::NORIK_DeviceStatus->name, base + 2);
    node->appendArchiveRecord(link, 4);
    node->registerPublishedSignal(link, true, true);
    addDictionaryObject(static_cast<std::uint32_t>(base + 1), "Equipments", 0, false, std::string());

    // The table fields read the first server's codes: a second or third server's values move there.
    if (index != 0) {
        for (std::size_t position = 0; position < slot.tags.size(); ++position) {
            const std::string& plain = g_smtpSlot1.tags[position].name;
            work.erase(plain);
            if (const auto it = work.find(slot.tags[position].name); it != work.end() && it->second)
                work.setValue(plain, *it->second);
        }
    }

    node->appendTableRecord(tables::MailNotify_SMTP_Config, work, 1, 0);
    if (work.contains(special::DNS_IP->name))
        node->appendTableRecord(tables::Ethernet_ConfigIPv4_DNS, work, 1, 0);

    _mapColumnPCell device;
    device.setValue(special::NORIK_DeviceIndex->name, 60001 + index);
    device.setValue("#protocol", 7);
    device.setValue("#controller_port", std::string("V16"));
    device.setValue("#module_num", index + 1);
    device.setValue(special::link_discret->name, base + 1);
    node->appendTableRecord(tables::NORIK_Devices, device, 1, 0);
    node->addDeviceDiagnostics(
        60000, platform::text::format("'Почтовый сервер' [%s]", {address}).value_or(std::string()), device);
}

// ---- the component ----

void qorConfiguration::completeEmailSettings()
{
    if (!rowHasAnyTagOfSet(m_emailSettingsRow, *codes::emailnotify::tagSet)) {
        m_emailSettingsRow.clear();
        return;
    }
    _mapColumnPCell& settings = m_emailSettingsRow;

    if (!settings.contains("#object_id")) {
        if (m_substationNumber == -1)
            addRowError(msg::kNoDispatcherNumber, sourceRow(settings, "#object_id"));
        settings.setValue("#object_id", "PS" + std::to_string(m_substationNumber));
    }
    if (!settings.contains("#object_full_name")) {
        if (m_substationName.empty())
            addRowError(msg::kNoSubstationName, sourceRow(settings, "#object_full_name"));
        settings.setValue(
            "#object_full_name",
            platform::text::format("ПС %d - %s", {m_substationNumber, m_substationName}).value_or(std::string()));
    }

    // The servers' ports go into one table row with the other settings: a port no field holds is reported on the
    // row that gave it and leaves the settings, so that nothing says it again on another row.
    for (const char* code : {"#smtp_port", "#smtp_port_2", "#smtp_port_3"}) {
        if (settings.contains(code) && !settingRow(settings, code).getWholeNumber(code, 0, UINT32_MAX))
            settings.erase(code);
    }
    for (const auto& [code, caption] :
         {std::pair{"#time_before", "Время до события"}, std::pair{"#time_after", "Время после события"}}) {
        if (!settings.contains(code))
            continue;
        const double value = std::trunc(settingRow(settings, code).getNumber(code));
        if (value > kMaxOscillogramTime) {
            addRowError(msg::ERROR_EMAIL_TIME_TOO_LONG_P2, {caption, kMaxOscillogramTime}, sourceRow(settings, code));
            settings.setValue(code, kMaxOscillogramTime);
        } else if (value > 0) {
            settings.setValue(code, static_cast<int>(value));
        } else {
            settings.erase(code);
        }
    }

    qorController* node = nullptr;
    if (operatorStationPresent) {
        node = m_operatorStation;
    } else {
        const std::string nodeId = settings.getText("#comp_node");
        node = getControllerById(nodeId);
        if (!node) {
            if (nodeId.empty())
                addRowError(msg::kNoComponentNode, sourceRow(settings, "#comp_node"));
            else
                addRowError(msg::ERROR_CONTROLLER_NAME_NOT_FOUND_P1, {nodeId}, sourceRow(settings, "#comp_node"));
        }
    }
    if (!node) {
        m_compNode = nullptr;
        return;
    }

    if (const auto ip = node->nodeRow().find("#general_ip"); ip != node->nodeRow().end() && ip->second)
        settings.setValue("#general_ip", *ip->second);

    for (const stSMTPData* slot : {&g_smtpSlot1, &g_smtpSlot2, &g_smtpSlot3})
        appendSmtpServer(node, *slot);

    node->appendTableRecord(tables::MailNotify_Params, settings, 1, 0);
    for (_mapColumnPCell& recipient : m_extraEmailRows)
        node->appendTableRecord(tables::MailNotify_RecipientsList, recipient, 1, 0);

    const auto appendOption = [node](int code, const Variant& value) {
        _mapColumnPCell option;
        option.setValue(special::BufferValue1->name, code);
        option.setValue(special::BufferValue2->name, value);
        node->appendTableRecord(tables::MailNotify_ExtraParams, option, 1, 0);
    };
    if (settings.contains("#add_report_fmt")) {
        const std::string format = platform::text::trim(platform::text::toUpper(settings.getText("#add_report_fmt")));
        if (format.find("БРЕСЛЕР") != std::string::npos)
            appendOption(50, std::string("true"));
        else if (!format.empty())
            addRowError(msg::ERROR_UNKNOWN_REPORT_FORMAT_P1, {format}, sourceRow(settings, "#add_report_fmt"));
    }
    if (settings.contains("#add_max_rows_count"))
        appendOption(30, settings.getNumber("#add_max_rows_count"));
    if (settings.contains("#add_csv_delim"))
        appendOption(5, platform::text::trim(settings.getText("#add_csv_delim")));

    // The archive nodes in the order the model made them.
    for (const _mapColumnPCell& nodeRow : m_nodeRows) {
        qorController* archive = controllerOfRow(nodeRow);
        if (archive && m_archiveClients.count(archive))
            node->appendTableRecord(tables::MailNotify_ArcParams, archive->nodeRow(), 1, 0);
    }
    m_compNode = node;
}

// ---- signals that ask for e-mail reports ----

void qorConfiguration::addEmailReportSignal(qorController& controller, _mapColumnPCell& row)
{
    if (!row.contains("#email_on_alarm"))
        return;
    if (m_emailSettingsRow.empty())
        addRowError(msg::kEmailNotConfigured, row);
    else if (getSignalClass(row, false) == sigclass::kAnalog)
        addRowError(msg::kEmailNoAnalogReports, row);
    else if (row.contains("#apts"))
        m_emailReportSignals[&controller].push_back(&row);
    else
        addRowError(msg::kEmailNeedsAlarmSignal, row);
}

} // namespace pellimor
