// The operator signals of a controller that has a local KVR node: its signals with their companions published to
// that node, the node-wide user-action and sound-acknowledgement signals, the controller's model document and a
// second archive-server instance that keeps the controller's discrete events for the local node.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "controller/ControllerTagSets.h"
#include "devices/DeviceHelpers.h"
#include "kernel/ModelState.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Numbers.h"

namespace pellimor {

namespace {

// Distance between a signal's base number and its block of positions: position p has the number
// base + p - 41. With a base of 1041, position 1 is 1001 and position 5 is 1005.
constexpr int kMainStateOffset = 41;
// Counted from 1, while g_discretAuxSuffixes is indexed from 0, so the suffix of this position is
// found at index 4.
constexpr int kWorkModePosition = 5;
constexpr int kAnalogTwinOffset = 100000;
constexpr int kWorkModeCommandType = 7;
// Archive event groups of the operator signals.
constexpr int kUserActionGroup = 1;
constexpr int kLocalCommandGroup = 2;
constexpr int kWorkModeGroup = 3;
// The archive instance kept for the local node keeps discrete events this many days; the local node reaches it on
// the controller itself.
constexpr int kLocalArchiveDays = 31;
constexpr int kLocalArchivePort = 2445;

// Builds a row with just the type, name and number. It takes nothing from the node row, so the
// node-wide signals carry no cells of a sheet row. The number is stored as text here.
_mapColumnPCell makeNodeSignal(const char* name, const char* number)
{
    _mapColumnPCell row;
    row.setValue("#signal_type", std::string("BI"));
    row.setValue("#signal_name", std::string(name));
    row.setValue("#signal_globalnum", std::string(number));
    return row;
}

} // namespace

void qorController::addOperatorSignals(const std::set<int>& signalNumbers)
{
    // Everything below, the second archive instance included, exists for the local node, and later
    // steps use the pointer without checking it again.
    if (!m_localKvrNode)
        return;
    qorConfiguration& configuration = *m_configuration;

    // 1. Every signal of this controller, with its companions, as the local node sees it.
    _mapColumnPCell companionSource = makeBaseClientSourceRow("517", std::string());
    for (const auto* entry : configuration.controllerSignals(*this)) {
        const stSignalData& data = entry->second;
        // A signal stored without a row is handled as an empty one, so the null pointer is never
        // followed.
        const _mapColumnPCell row = data.row ? *data.row : _mapColumnPCell();
        // The copy is renamed and renumbered twice below. The row must stay as it was, because the
        // command tags, the catalogue entries and the limit signals are still made from it.
        _mapColumnPCell copy = row.deepCopy();
        const int signalClass = getSignalClass(row, false);
        const bool discrete = signalClass == sigclass::kDiscrete;
        const int sourceNumber = row.getInteger(makeSourceName("#signal_globalnum"));
        const std::string rawName = row.getText(makeSourceName("#signal_name"));
        const int base = row.getInteger("#signalglobalnum_base");
        // The signals derived from this copy must not inherit the archive period of the signal
        // they come from.
        copy.erase("#archive_period");
        copy.erase("#archive_period_type");
        copy.setValue("#signal_type", std::string("BI"));

        if (purposeCodeOf(copy) == kWorkModeCommandType) {
            // For a base of 1041 this is 1041 + 5 - 41 = 1005, the same number and suffix that the
            // companion loop below publishes at k = 4.
            const int workMode = base + kWorkModePosition - kMainStateOffset;
            copy.setValue("#signal_name", rawName + g_discretAuxSuffixes[kWorkModePosition - 1]);
            copy.setValue("#signal_globalnum", workMode);
            // The archive call gets a row of its own, so nothing it may write there reaches the
            // copy, which is used again for the local command.
            _mapColumnPCell archived = copy.deepCopy();
            appendArchiveRecord(archived, kWorkModeGroup);
            configuration.addDictionaryObject(static_cast<std::uint32_t>(workMode), "WorkMode", sourceNumber, false,
                                              std::string());
        }

        const int localCommand = base + g_tuLocalCommandDescr.numberOffset;
        // This overwrites the work mode name and number, so the work mode block has to be finished
        // by now.
        copy.setValue("#signal_name", rawName + g_tuLocalCommandDescr.nameSuffix);
        copy.setValue("#signal_globalnum", localCommand);
        registerSignal(copy.deepCopy());
        _mapColumnPCell archived = copy.deepCopy();
        appendArchiveRecord(archived, kLocalCommandGroup);
        configuration.addDictionaryObject(static_cast<std::uint32_t>(localCommand), "Command", sourceNumber, false,
                                          std::string());
        commandWriteTags(row, m_localKvrNode, g_tuLocalCommandDescr);

        _mapColumnPCell signalSource = makeBaseClientSourceRow(discrete ? "517" : "774", std::string());
        _mapColumnPCell sig = row.deepCopy();
        // Discretes count from the common base and other classes from the analog base. An analog
        // base of 1041 gives 1041 - 41 + 1 = 1001.
        const int firstPosition = (discrete ? base : row.getInteger("#signalglobalnum_base_a")) - kMainStateOffset + 1;
        sig.setValue("#signal_globalnum", firstPosition);
        // A copy is handed over so that the template is still unchanged when addAnalogLimitSignals
        // receives it.
        _mapColumnPCell source = signalSource.deepCopy();
        m_localKvrNode->addToBaseClientCatalog(source, sig, 0);

        if (signalClass == sigclass::kAnalog) {
            _mapColumnPCell twin = sig.deepCopy();
            twin.setValue("#signal_type", std::string("BI"));
            // The twin is a BI signal far above the analog's own number: 1001 becomes 101001. It
            // is registered as well as published, unlike the analog entry above.
            twin.setValue("#signal_globalnum", sig.getInteger("#signal_globalnum") + kAnalogTwinOffset);
            registerSignal(twin);
            _mapColumnPCell twinSource = companionSource.deepCopy();
            m_localKvrNode->addToBaseClientCatalog(twinSource, twin, 0);
            addAnalogLimitSignals(row, signalSource, m_localKvrNode);
        }

        _mapColumnPCell companion = row.deepCopy();
        companion.setValue("#signal_type", std::string("BI"));
        // Companions take positions 2 to 10 of the block, 1002 to 1010 for a base of 1041. They
        // count from the common base even when the signal is an analog.
        for (int k = 1; k <= 9; ++k) {
            const std::string& suffix = g_discretAuxSuffixes[static_cast<std::size_t>(k)];
            // An empty suffix means there is no companion at this position. Its number stays
            // unused, so the later companions keep their places.
            if (suffix.empty())
                continue;
            companion.setValue("#signal_globalnum", base - kMainStateOffset + 1 + k);
            companion.setValue("#signal_name", rawName + suffix);
            // The companion row is rewritten on each pass, so the catalogue gets a separate copy.
            _mapColumnPCell entry = companion.deepCopy();
            _mapColumnPCell entrySource = companionSource.deepCopy();
            m_localKvrNode->addToBaseClientCatalog(entrySource, entry, 0);
        }
    }

    // 2.-3. The node-wide signals; with an operator station of the workbook, published for its commands.
    const qorController* station = configuration.m_operatorStation;
    const bool stationDescribed = operatorStationPresent && station;
    // Dereferences the station, so it may be called only where stationDescribed holds. Each call
    // makes a new source row.
    const auto operatorSource = [&] { return station->makeBaseClientSourceRow("521", "_commandWrite"); };
    _mapColumnPCell userAction = makeNodeSignal("Действие пользователя", "99900");
    registerSignal(userAction);
    appendArchiveRecord(userAction, kUserActionGroup);
    if (stationDescribed) {
        _mapColumnPCell source = operatorSource();
        m_localKvrNode->addToBaseClientCatalog(source, userAction, 0);
    } else {
        // Without a station the user action is not published to the local node and gets a
        // dictionary object instead. The sound signal below has no such substitute and is then
        // just registered.
        configuration.addDictionaryObject(99900, "UserRegistration", 0, false, std::string());
    }
    _mapColumnPCell sound = makeNodeSignal("Квитирование/запрет звука", "99991");
    registerSignal(sound);
    if (stationDescribed) {
        _mapColumnPCell source = operatorSource();
        m_localKvrNode->addToBaseClientCatalog(source, sound, 0);
    }

    // 4. The controller's own model document, in a build.
    if (!configuration.m_bCheckOnly && !configuration.m_bGenerateOnly) {
        const auto document = newModuleCfgDocument();
        document->ownerDocument()->setAutoIndent(true);
        // The numbers passed on are those postProcess collected while resolving generalised
        // signals and prohibitions, so both steps must run before this method.
        configuration.processModelXmlFile(*document, this, &signalNumbers);
    }

    // 5. The archive instance kept for the local node: the discrete event lists of the controller's own archive.
    _mapInstances& archive = (*this)[tables::TessalyTCP_IP_cfgEvent.component];
    _mapTableNumbers& ownEvents = archive[0][tables::TessalyTCP_IP_cfgEvent.table];
    _mapTableNumbers& localEvents = archive[1][tables::TessalyTCP_IP_cfgEvent.table];
    // Replaces whatever instance 1 held. It is a snapshot, so lists added to instance 0 after this
    // point do not reach the local archive.
    localEvents = ownEvents;
    for (auto& [tableNumber, rows] : localEvents) {
        // Filters the copy alone; lists of other types remain in the controller's own archive.
        rows.remove_if(
            [](const _mapColumnPCell& event) { return event.getText(special::base_master_listtype->name) != "3"; });
        for (_mapColumnPCell& event : rows) {
            // A cell of its own: the controller's own archive keeps its storage time.
            event.erase(special::ArcPeriodicStorageDuration->name);
            event.setValue(special::ArcPeriodicStorageDuration->name, kLocalArchiveDays);
        }
    }
    _mapTableNumbers& ownList = archive[0][tables::TessalyTCP_IP_ListDiscret.table];
    // The signal membership of the lists is taken over whole, without filtering.
    archive[1][tables::TessalyTCP_IP_ListDiscret.table] = ownList;

    _mapColumnPCell link = nodeRow().emptyCopy();
    // The loopback address, since client and server run on the same controller. One link row feeds
    // both tables, which keeps their port equal.
    link.setValue("#general_ip", std::string("127.0.0.1"));
    link.setValue(special::Arch_Port->name, kLocalArchivePort);
    appendTableRecord(tables::ArchiveClientTCP_IP_CFG_ARC_STORAGE2, link, 1, 0);
    appendTableRecord(tables::TessalyTCP_IP_cfgServer, link, 1, 1);

    // 6. The bus driver's parameter 1.
    _mapColumnPCell busParameter;
    busParameter.setValue(special::busdriver_param->name, 1);
    busParameter.setValue(special::BufferValue1->name, 0.1);
    appendTableRecord(tables::BUS_driver_Parms, busParameter, 1, 0);
}

} // namespace pellimor
