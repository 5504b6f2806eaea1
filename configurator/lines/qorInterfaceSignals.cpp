// The link-status signals of the devices of a line: one discrete per device that tells whether its link works (a
// count of connected clients for an upper-level master), the five board discretes of the RS-485 repeater module and
// the two segment signals of a device on a redundant pair of lines. The device row receives their numbers. The
// signals are registered, published, archived and exported to the dictionaries document as objects.
#include "lines/qorInterface.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "devices/qorDevice.h"
#include "lines/LineVocabularies.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "catalogue/EncoderHelpers.h"
#include "platform/text/Format.h"

namespace pellimor {

namespace {

// Every link signal of a line device goes to the archive's equipment-state group.
constexpr int kLinkArchiveGroup = 4;

int blockStart(const qorController* controller, int moduleNumber)
{
    const int net = controller ? controller->nodeRow().getInteger("#net_address") : 0;
    return 1050 * net + 10 * moduleNumber - 1010;
}

std::string format(std::string_view pattern, std::initializer_list<platform::text::FormatArg> args)
{
    return platform::text::formatMessage({pattern, pattern}, args).text;
}

// A new signal row standing for the device row: the device row's number and sheet, its node id, type "BI".
_mapColumnPCell newSignalRow(const _mapColumnPCell& deviceRow, int number)
{
    _mapColumnPCell signal = deviceRow.emptyCopy();
    copyCellWithSource(signal, deviceRow, "#node_id");
    signal.setValue("#signal_type", std::string("BI"));
    signal.setValue("#signal_globalnum", number);
    return signal;
}

// The device's place on its module: port as "#magistral", module address as "#module_num", and a channel.
void placeOnModule(_mapColumnPCell& signal, const _mapColumnPCell& deviceRow, int channel)
{
    if (const auto port = deviceRow.find("#controller_port"); port != deviceRow.end() && port->second)
        signal.setValue("#magistral", *port->second);
    if (const auto address = deviceRow.find("#module_addr"); address != deviceRow.end() && address->second)
        signal.setValue("#module_num", *address->second);
    signal.setValue("#module_channel", channel);
}

// The signal's archive record, then its dictionary object; with `localOnly`, the object only on a controller of the
// local project.
void archiveAndExport(qorController& controller, _mapColumnPCell& archived, const std::string& dictionary,
                      bool localOnly)
{
    controller.appendArchiveRecord(archived, kLinkArchiveGroup);
    if ((localOnly && !controller.isLocalNode()) || !controller.m_configuration)
        return;
    const auto number = static_cast<std::uint32_t>(archived.getNumber("#signal_globalnum"));
    controller.m_configuration->addDictionaryObject(number, dictionary, 0, false, {});
}

// The same for a signal whose row stays as it is: the archive gets a copy.
void archiveCopyAndExport(qorController& controller, const _mapColumnPCell& signal, const std::string& dictionary)
{
    _mapColumnPCell archived = signal.deepCopy();
    archiveAndExport(controller, archived, dictionary, true);
}

} // namespace

void qorInterface::emitDeviceStatusSignals(qorDevice* device, _mapColumnPCell& r, int moduleNumber, int address,
                                           const std::string& nodeId, bool reserveRow)
{
    if (!device || !m_controller)
        return;
    const std::uint32_t kind = device->getKindCode();
    if (kind == devkind::kTolVANE)
        return;
    const int start = blockStart(m_controller, moduleNumber);
    const std::string linePort = r.getText("#controller_port");

    if (kind == devkind::kIecSlave) {
        const int number = start + 1;
        _mapColumnPCell signal = newSignalRow(r, number);
        std::string retranslation = r.getText("#retranslate_id");
        if (retranslation.empty())
            retranslation = "IEC";
        signal.setValue("#signal_name", format("%s\\%s\\Кол-во клиентов  %s [%i]",
                                               {nodeId, linePort, retranslation, r.getInteger("#module_addr")}));
        r.setValue(special::link_discret->name, number);
        r.setValue(special::NORIK_DeviceType->name, 2);
        m_controller->registerPublishedSignal(signal, true, true);
        archiveCopyAndExport(*m_controller, signal, "-");
        appendNorikDevice(device, r);
        return;
    }

    int number = start + 1;
    if (m_controller->m_origin == kOriginGenerated && kind == devkind::kIecMaster)
        number = moduleNumber;
    else if (reserveRow)
        number = static_cast<int>(r.getNumber(special::mekmaster_reservnum->name) + 10);
    const bool gpsLine = getTypeCode() == linetype::kGps;
    if (gpsLine && gpsLinkSignalNumber() != 0)
        number = gpsLinkSignalNumber();

    _mapColumnPCell signal = newSignalRow(r, number);
    signal.setValue(special::NORIK_DeviceStatus->name, start + 4);
    const std::string type = r.getText(makeSourceName("#module_type"));
    std::string name;
    if (type == "IEC")
        name = format("%s\\%s\\Связь с  %s [%i]",
                      {nodeId, linePort, isVirtualPort(true) ? "МЭК_Слейв_104" : "МЭК_Слейв_101", address});
    else if (gpsLine)
        name = format("%s\\%s\\Связь с  %s [%s]  (Количество спутников)", {nodeId, linePort, type, linePort});
    else
        name = format("%s\\%s\\Связь с  %s [%i]", {nodeId, linePort, type, address});
    if (reserveRow)
        name += " рез.";
    signal.setValue("#signal_name", name);
    r.setValue(special::link_discret->name, number);

    if (device->isKind(devkind::kDisplayMask) == devkind::kDisplayMask) {
        placeOnModule(signal, r, 193);
        m_controller->registerPublishedSignal(signal, false, true);
        m_controller->appendTableRecord(tables::DiscretProc_InDiscrConfig, signal, 1, 0);
    } else {
        m_controller->registerPublishedSignal(signal, true, !gpsLine);
    }
    // A GPS receiver's satellite count is neither archived nor an equipment object.
    if (!gpsLine)
        archiveCopyAndExport(*m_controller, signal, "Equipments");

    if (kind == devkind::kRepeater) {
        // Cells of its own: the link-status signal just registered and published keeps its number and name.
        _mapColumnPCell board = signal.deepCopy();
        const std::string prefix = type + " [" + std::to_string(address) + "]";
        const int first = m_controller->allocateLinkSignalNumber(r) + 1;
        for (int i = 0; i < 5; ++i) {
            board.setValue("#signal_globalnum", first + 3 + i);
            board.setValue("#signal_name", nodeId + "\\" + prefix + "\\" + boardSignalNames()[i]);
            placeOnModule(board, r, i + 1);
            _mapColumnPCell tableCopy = board.deepCopy();
            m_controller->appendTableRecord(tables::DiscretProc_InDiscrConfig, tableCopy, 1, 0);
            m_controller->registerPublishedSignal(board.deepCopy(), false, false);
        }
    }
    appendNorikDevice(device, r);
}

void qorInterface::emitSegmentSignals(_mapColumnPCell& r, int moduleNumber, int address, const std::string& nodeId)
{
    if (!m_controller)
        return;
    const int start = blockStart(m_controller, moduleNumber);
    bool numeric = false;
    const double channel = r.count("#interface_channel") ? r.getNumber("#interface_channel", &numeric) : 0.0;
    const int firstSegment = channel <= 2 ? 1 : 3;
    const std::string linePort = r.getText("#controller_port");
    const std::string type = r.getText(makeSourceName("#module_type"));
    const auto segmentName = [&](int segment) {
        return format("%s\\%s\\Связь с  %s [%i]  (сегмент %i)", {nodeId, linePort, type, address, segment});
    };

    _mapColumnPCell first = newSignalRow(r, start + 2);
    first.setValue("#signal_name", segmentName(firstSegment));
    first.setValue(special::NORIK_DeviceStatus->name, start + 4);
    m_controller->registerPublishedSignal(first, true, true);
    // The segments are equipment objects on every controller, not only on those of the local project.
    archiveAndExport(*m_controller, first, "Equipments", false);

    _mapColumnPCell second = first.deepCopy();
    second.setValue("#signal_name", segmentName(firstSegment + 1));
    second.setValue("#signal_globalnum", start + 3);
    m_controller->registerPublishedSignal(second, true, true);
    archiveAndExport(*m_controller, second, "Equipments", false);

    r.setValue(special::reserv_periodconnect->name, start + 2);
    m_controller->appendTableRecord(tables::LLC_SegmentReserve, r, 1, 0);
}

} // namespace pellimor
