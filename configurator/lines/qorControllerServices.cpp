// The runtime services a node carries besides its signals: the FTP server (for devices that deliver files), the
// network share of its NORIK task folder, its NTP time servers and, for an ordinary controller, a local KVR node of
// its own.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "controller/NorikShareSettings.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

namespace pellimor {

namespace {

// The local KVR node of a controller takes the controller's network address plus this.
constexpr int kLocalKvrAddressShift = 31874;

} // namespace

void qorController::enableFtpServer()
{
    if (m_bFtpServerEnabled)
        return;
    appendFtpServerRecord();
    m_configuration->addDeviceController(this);
    m_bFtpServerEnabled = true;
}

void qorController::appendFtpServerRecord()
{
    if (m_bFtpServerRecord)
        return;
    _mapColumnPCell server; // every field takes its default
    appendTableRecord(tables::FTP_Server_CFG_SERVER, server, 1, 0);
    m_bFtpServerRecord = true;
}

void qorController::appendSambaShareRecords()
{
    m_configuration->m_norikSettings->set_ServerPath(std::string());
    if (m_origin != kOriginWorkbook || getControllerKind(*this, false) == 2)
        return;
    // The share path names the node by its address: only a well-formed address makes a path, never other text.
    const std::string ip = getGeneralIp();
    if (!isValidIpAddress(ip, 254))
        return;
    const std::string path = "\\\\" + ip + "\\NORIK";

    // Read-only unless the settings name the one account that may write, with its password: no write access is
    // ever granted without a login.
    const NorikShareSettings settings = readNorikShareSettings();
    if (settings.incomplete())
        logMessage(kNorikShareIncompleteSettings);
    _mapColumnPCell share = m_nodeRow->emptyCopy();
    share.setValue(special::BufferValue1->name, std::string("NORIK"));
    share.setValue(special::BufferValue2->name, std::string("/mnt/user/NORIK"));
    share.setValue(special::SambaWriteAccessFlag->name, std::string(settings.writable() ? "true" : "false"));
    appendTableRecord(tables::Samba_Server_CFG_FOLDERS, share, 1, 0);
    if (settings.writable()) {
        _mapColumnPCell login = m_nodeRow->emptyCopy();
        login.setValue(special::BufferValue1->name, settings.user);
        login.setValue(special::BufferValue2->name, settings.password);
        appendTableRecord(tables::Samba_Server_CFG_PASSW, login, 1, 0);
    }
    m_configuration->setNorikPath(path);
}

void qorController::appendNtpServerRecord()
{
    if (getControllerKind(*this, false) != 1 || m_origin != kOriginWorkbook || m_bAcceptsTimeSync)
        return;
    const auto appendServer = [this](const std::string& server) {
        _mapColumnPCell row;
        row.setValue(special::ntp_ip->name, server);
        appendTableRecord(tables::NTP_ServerCONFIG, row, 1, 0);
    };
    if (!m_bTimeSource) {
        for (const std::string& address : m_configuration->m_timeSourceNodes)
            appendServer(address);
        return;
    }
    if (m_gpsLine || m_configuration->m_timeSourceMask == kTimeSourceReceived)
        appendServer("gps");
}

void qorController::createLocalKvrNode(const _mapColumnPCell&)
{
    // Several signal rows of a node may ask for its KVR node: the first makes it, the others find it made.
    if (m_localKvrNode)
        return;
    _mapColumnPCell& row = m_generatedRows.emplace_back(m_nodeRow->emptyCopy());
    row.setValue("#node_id", "KVR_" + getNodeIdText(*this));
    row.setValue("#descr", std::string("Местный"));
    row.setValue("#controller_type", std::string("KVR"));
    row.setValue("#net_address", m_nodeRow->getInteger("#net_address") + kLocalKvrAddressShift);
    row.setValue("#general_ip", std::string("0"));
    m_localKvrNode = m_configuration->addController(row, kOriginGenerated);
    if (m_localKvrNode && m_configuration->m_defaultController)
        m_configuration->m_defaultController->appendAdjancedController(m_localKvrNode->nodeRow());
}

} // namespace pellimor
