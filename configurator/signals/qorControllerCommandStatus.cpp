// The companions every signal keeps in its block of 50 runtime numbers: the command's own signals published to a
// client node so that it can write the command and read its result, and the archive records of the signal and of
// its blocking-reason, command-result and command companions.
#include "controller/qorController.h"

#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerHelpers.h"
#include "controller/ControllerTagSets.h"
#include "devices/DeviceHelpers.h"
#include "model/qorConfiguration.h"
#include "signals/ChannelGroups.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

namespace pellimor {

namespace {

// Positions of the companions in the block that starts at "#signalglobalnum_base" − 41.
constexpr int kBlockStart = -41;
// Positions count from the block's start: a base of 1041 gives a block at 1000, with the blocking
// reason at 1002, the command result at 1010, the slave completion at 1026 and the notification at
// 1027.
constexpr int kBlockingReason = 2;
constexpr int kCommandResult = 10;
constexpr int kSlaveCompletion = 26;
constexpr int kCommandNotification = 27;

int blockNumber(const _mapColumnPCell& row, int position)
{
    return row.getInteger("#signalglobalnum_base") + kBlockStart + position;
}

// Enters a fresh copy of the signal into the client's catalogue under a fresh copy of the source row.
void publish(qorController& client, const _mapColumnPCell& source, const _mapColumnPCell& signal)
{
    // Rows hold their cells through pointers, so both are copied deeply: changes made while the
    // client files them cannot reach the rows commandWriteTags goes on reusing.
    _mapColumnPCell sourceCopy = source.deepCopy();
    _mapColumnPCell signalCopy = signal.deepCopy();
    client.addToBaseClientCatalog(sourceCopy, signalCopy, 0);
}

} // namespace

// Publishes the command, for an analog signal its set point too, and then three companions. One
// signal row is reused throughout, so each step must overwrite whatever type, name or number the
// step before left wrong for it. Without a client nothing happens.
void qorController::commandWriteTags(const _mapColumnPCell& row, qorController* client, const stCommandData& descriptor)
{
    if (!client)
        return;
    _mapColumnPCell source = nodeRow().deepCopy();
    _mapColumnPCell signal = row.deepCopy();
    source.setValue(special::base_master_listtype->name, std::string("521"));
    source.setValue(special::basemaster_typeextrasuffix->name, std::string("_commandWrite"));
    // The text is lower-cased to match the literal, so its case does not matter. This command type
    // replaces the suffix and gets no block cell; others keep the suffix and get 40.
    if (platform::text::toLower(row.getText(makeSourceName("#command_type"))) == "захват ту пс")
        source.setValue(special::basemaster_typeextrasuffix->name, std::string("_TU"));
    else
        source.setValue(special::basemaster_blockdiscret->name, std::string("40"));

    signal.setValue("#signal_type", std::string("BI"));
    signal.setValue("#signal_name", row.getText("#signal_name") + descriptor.nameSuffix);
    signal.setValue("#signal_globalnum", row.getInteger("#signalglobalnum_base") + descriptor.numberOffset);
    publish(*client, source, signal);

    if (getSignalClass(row, true) == sigclass::kAnalog) {
        source.setValue(special::base_master_listtype->name, std::string("778"));
        // The choice above may have left _TU here, so the suffix is set again; the block cell
        // stays as that choice left it.
        source.setValue(special::basemaster_typeextrasuffix->name, std::string("_commandWrite"));
        signal.setValue("#signal_type", std::string("AI"));
        signal.setValue("#signal_name", row.getText("#signal_name") + g_tuCommandDescr.nameSuffix);
        signal.setValue("#signal_globalnum", row.getInteger("#signalglobalnum_base_a") + g_tuCommandDescr.numberOffset);
        // The set point is registered only when the client is the default controller; publishing
        // it to another client does not register it.
        if (client == m_configuration->m_defaultController)
            registerSignal(signal.deepCopy());
        publish(*client, source, signal);
    }

    // A fresh copy of the node row, so that the suffix and block cells set for the command do not
    // reach the companions.
    _mapColumnPCell statusSource = nodeRow().deepCopy();
    statusSource.setValue(special::base_master_listtype->name, std::string("773"));
    // The analog branch leaves the type as AI, and the companions are discretes.
    signal.setValue("#signal_type", std::string("BI"));
    const std::string rawName = row.getText(sourceNameTag());
    const struct {
        int position;
        const char* suffix;
        bool registered;
    } companions[] = {
        {kSlaveCompletion, "\\Дискрет завершения для МЭК-Слейв (алг)", false},
        {kCommandNotification, "\\Опов. ТУ", false},
        {kCommandResult, "\\Результат команды", true},
    };
    for (const auto& companion : companions) {
        signal.setValue("#signal_name", rawName + companion.suffix);
        signal.setValue("#signal_globalnum", blockNumber(row, companion.position));
        if (companion.registered)
            registerSignal(signal.deepCopy());
        publish(*client, statusSource, signal);
    }
}

// Archives the signal and its companions and enters their dictionaries. The working copy is
// renamed and renumbered from step to step, so each archive call depends on the lines just before
// it.
void qorController::addCommandStatusSignals(_mapColumnPCell& row)
{
    if (acceptsTimeSync())
        return;
    qorConfiguration& model = *m_configuration;
    _mapColumnPCell copy = row.deepCopy();
    const bool manual = row.getText(special::Signal_IsHandleSignal->name) == "true";
    const int workbookNumber = row.getInteger(makeSourceName("#signal_globalnum"));
    const auto archive = [this](const _mapColumnPCell& signal, int group) {
        _mapColumnPCell record = signal.deepCopy();
        appendArchiveRecord(record, group);
    };
    const auto dictionaryObject = [&model, workbookNumber](int number, const std::string& dictionary, bool manualSignal,
                                                           const std::string& alarmClass) {
        model.addDictionaryObject(static_cast<std::uint32_t>(number), dictionary, workbookNumber, manualSignal,
                                  alarmClass);
    };
    // Archived before the period cells are erased below, so an analog signal's own record keeps
    // them.
    archive(copy, 1);

    const std::string dictionary = model.getDiscreteDictionaryName(row);
    if (getSignalClass(row, false) == sigclass::kAnalog) {
        copy.erase("#archive_period");
        copy.erase("#archive_period_type");
        copy.setValue("#signal_type", std::string("BI"));
        _mapColumnPCell companion = copy.deepCopy();
        // An analog signal gets a discrete twin 100000 above its own number, so 1041 gives 101041;
        // the dictionary and the analog alarm class are entered under the twin's number.
        companion.setValue("#signal_globalnum", copy.getInteger("#signal_globalnum") + 100000);
        archive(companion, 1);
        model.addAnalogUnitEntry(row);
        dictionaryObject(companion.getInteger("#signal_globalnum"), dictionary, manual,
                         row.getText("#analog_alarmclass"));
    } else {
        dictionaryObject(copy.getInteger("#signal_globalnum"), dictionary, manual, row.getText("#alarmclass"));
    }

    const std::string rawName = row.getText(sourceNameTag());
    copy.setValue("#signal_name", rawName + "\\Тип причины блокировки");
    copy.setValue("#signal_globalnum", blockNumber(row, kBlockingReason));
    archive(copy, 3);
    dictionaryObject(blockNumber(row, kBlockingReason), "BlockReason", false, std::string());
    copy.setValue("#signal_name", rawName + "\\Результат команды");
    copy.setValue("#signal_globalnum", blockNumber(row, kCommandResult));
    archive(copy, 2);
    dictionaryObject(blockNumber(row, kCommandResult), "CmdResult", false, std::string());

    const std::string commandDictionary = model.getCommandDictionaryName(row);
    copy.setValue("#signal_name", rawName);
    // Must run before the command's number is read from the row, since it can add number cells
    // there. A repeated call adds nothing, as it fills in only names the row lacks.
    createAuxDiscret(row);
    if (const auto command = row.find(special::Signal_CommandTU_Num->name); command != row.end() && command->second)
        copy.setValue("#signal_globalnum", *command->second);
    archive(copy, 2);

    if (getSignalClass(row, false) == sigclass::kAnalog && manual) {
        // Starts from the row, not from the copy, which by now has lost its analog type and period
        // cells. The number is the one commandWriteTags gives the set point.
        _mapColumnPCell setPoint = row.deepCopy();
        setPoint.setValue("#archive_period", std::string("0"));
        setPoint.setValue("#signal_globalnum",
                          row.getInteger("#signalglobalnum_base_a") + g_tuCommandDescr.numberOffset);
        archive(setPoint, 1);
    }
    dictionaryObject(row.getInteger(special::Signal_CommandTU_Num->name), commandDictionary, false, std::string());
}

} // namespace pellimor
