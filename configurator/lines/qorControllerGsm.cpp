// GSM modem boards of a controller: the board on a serial port is reached over a link line of the maker's own bus
// on that port, the engineer's protocol runs on a free virtual interface behind it, and the modem is set up through
// the link layer's "ExternModem" options. The first device on the board's port makes the board's status signals,
// whose numbers reach the stored options through cells they share with the board's status row.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/GsmModemSettings.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/Messages.h"
#include "lines/qorInterface.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <utility>
#include <vector>

namespace pellimor {

namespace {

// The modem options, in the order they are filed, and which board takes each.
struct ModemOption {
    const char* option;
    std::string init;
    bool dualSimOnly;
};

std::vector<ModemOption> modemOptions(const GsmApnSettings& apn)
{
    return {
        {"258", "0", false},
        {"1", "##APNSERV=" + apn.host, false},
        {"1", "##APNUN=" + apn.user, false},
        {"1", "##APNPW=" + apn.password, false},
        {"14", "1", false},
        {"1", "##APNSERV2=" + apn.host, true},
        {"1", "##APNUN2=" + apn.user, true},
        {"1", "##APNPW2=" + apn.password, true},
        {"17", "2", true},
        {"13", "10", true},
    };
}

} // namespace

std::string qorController::addGsmBoardInterface(_mapColumnPCell& row)
{
    // 1.-2. The link row and a free virtual interface for the row's own line ("V16" is the adjacent nodes' line).
    _mapColumnPCell& link = m_generatedRows.emplace_back();
    std::string virtualName;
    for (int n = 15; n >= 1 && virtualName.empty(); --n) {
        if (!findInterface("V" + std::to_string(n)))
            virtualName = "V" + std::to_string(n);
    }
    if (virtualName.empty()) {
        addRowError(msg::kGsmNoFreeVirtualInterface, row);
        return std::string();
    }

    // 3.-4. The board's link line on the real port: the maker's bus, balanced, in the staffing format.
    const std::string realPort = row.getText("#controller_port");
    const std::string boardSource = makeSourceName("#interface_type");
    link.setValue("#controller_port", realPort);
    link.setValue("#protocol", std::string("QOR"));
    link.setValue("#role", std::string("Балансный"));
    link.setValue(special::force_format->name, std::string("СТАФФИНГ"));
    link.setValue("#interface_type", std::string("RV7-GSM"));
    link.setValue("#line_bytesize", 500);
    link.setValue("#line_speed", 307200);
    const auto board = row.find(boardSource);
    link.setValue(boardSource, board != row.end() && board->second ? *board->second : Variant());
    qorInterface* linkLine = addInterface(link, virtualName);
    if (!linkLine)
        return std::string();

    // 5. Boards sit on port C (table 3) or D (table 4) only.
    const std::string upper = platform::text::toUpper(realPort);
    const int table = upper.empty() ? 0 : static_cast<unsigned char>(upper.front()) - 64;
    if (table != 3 && table != 4) {
        addRowError(msg::kGsmBoardPort, row);
        return std::string();
    }

    // 6.-10. The modem options; the status row (option 14) shares the cells that the board's signals fill later.
    const bool dualSim = linkLine->isGsmDsBoard();
    _mapColumnPCell work;
    const auto file = [&](const char* option, const std::string& init) {
        work.setValue(special::BufferValue1->name, std::string(option));
        work.setValue(special::BufferValue2->name, init);
        _mapColumnPCell copy = work.deepCopy();
        return appendTableRecord(tables::LLC_ExternModem, copy, table, 0);
    };
    _mapColumnPCell* status = nullptr;
    _mapColumnPCell* simNumber = nullptr;
    _mapColumnPCell* relay = nullptr;
    for (const ModemOption& option : modemOptions(readGsmApnSettings())) {
        if (option.dualSimOnly && !dualSim)
            continue;
        _mapColumnPCell* stored = file(option.option, option.init);
        const std::string code = option.option;
        if (code == "14")
            status = stored;
        else if (code == "17")
            simNumber = stored;
        else if (code == "13")
            relay = stored;
    }
    if (dualSim && status && simNumber && relay) {
        copyCellIfPresent(*status, special::RV7_GSM_DS_SimNum->name, *simNumber, special::BufferValue2->name, false);
        copyCellIfPresent(*status, special::RV7_GSM_DS_RS232Change->name, *relay, special::BufferValue2->name, false);
    }
    if (status)
        m_gsmBoards.emplace(realPort, *status);
    file("15", "1");

    // 11.-12. The row's own line stands on the virtual interface; its real port goes with it.
    row.setValue("#controller_port", virtualName);
    row.setValue(special::ivirtual_realinterface->name, realPort);
    row.erase("#interface_type");
    row.erase(boardSource);
    return virtualName;
}

void qorController::processGsmDevice(_mapColumnPCell& row)
{
    if (m_gsmBoards.empty())
        return;
    const std::string port = row.getText(makeSourceName("#controller_port"));
    const auto entry = m_gsmBoards.find(port);
    if (entry == m_gsmBoards.end())
        return;
    _mapColumnPCell status = entry->second;
    const int base = allocateLinkSignalNumber(status);
    const std::string prefix = getNodeIdText(*this) + "\\Интерфейс " + port + "\\";

    _mapColumnPCell level = row.emptyCopy();
    level.setValue("#signal_type", std::string("BI"));
    level.setValue("#signal_globalnum", base + 5);
    level.setValue("#signal_name", prefix + "Уровень сигнала GSM");
    status.setValue(special::BufferValue2->name, base + 5);
    registerPublishedSignal(level, true, false);

    if (status.count(special::RV7_GSM_DS_SimNum->name)) {
        _mapColumnPCell signal = row.emptyCopy();
        signal.setValue("#signal_type", std::string("BI"));
        signal.setValue("#signal_globalnum", base + 7);
        signal.setValue("#signal_name", prefix + "Номер SIM-карты платы RV7-GSM-DS");
        status.setValue(special::RV7_GSM_DS_SimNum->name, base + 7);
        registerSignal(signal.deepCopy());
        signal.setValue("#signal_globalnum", base + 8);
        signal.setValue("#signal_name", prefix + "Управление реле RS232");
        status.setValue(special::RV7_GSM_DS_RS232Change->name, base + 8);
        registerSignal(signal);
    }

    // Later devices on the port make no further board signals.
    m_gsmBoards.erase(entry);
    m_gsmBoards.emplace(port + "_processed", std::move(status));
}

} // namespace pellimor
