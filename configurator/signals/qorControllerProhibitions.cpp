// Control-prohibition expressions of a command row ("#prohibition_on", "#prohibition_off"): each is parsed as a
// discrete expression and every signal number it mentions is remembered; after the last sheet the remembered numbers
// are checked against the registered signals, and signals of other nodes are brought to this node so the runtime
// can evaluate the expression.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "signals/ControlMessages.h"
#include "signals/DLocalParser.h"
#include "signals/ExpressionNumbers.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <exception>

namespace pellimor {

namespace {

constexpr std::string_view kProhibitionOn = "#prohibition_on";

const char* directionWord(bool on)
{
    return on ? "вкл" : "откл";
}

std::string prohibitionPrefix(bool on)
{
    const auto prefix = platform::text::formatMessage(msg::PROHIBITION_PREFIX_P1, {directionWord(on)});
    if (!prefix.formatted) {
        logError(kStatusProblem, prefix.text);
        return {};
    }
    return prefix.text;
}

// True when the text parses as a discrete expression (its faults reported on the row with the prefix) and a trial
// evaluation of it runs.
bool parsesAsProhibition(const _mapColumnPCell& row, const std::string& prefix, const std::string& text)
{
    DLocalParser parser(row, prefix);
    stDiscret result;
    try {
        if (!parser.parseDiscretExpression(text, result, true, 0))
            return false;
        result.discretOrDefault(0x8000, 0, true);
        return true;
    } catch (const std::exception&) {
    } catch (...) {
    }
    addRowError(msg::ERROR_BAD_EXPRESSION_STRING_P2, {prefix, text}, row);
    return false;
}

// The signal `source` of another node, entered into this node's base-client catalogue (and that of its local KVR
// node) and described once in its NORIK/Discrets table, so that a prohibition expression here can read it.
void importProhibitionSignal(qorController& controller, const stSignalData& source, std::set<int>& importedNumbers)
{
    const _mapColumnPCell& signal = *source.row;
    const bool analog = getSignalClass(signal, false) == sigclass::kAnalog;
    const std::string sourceNumberTag = makeSourceName("#signal_globalnum");

    _mapColumnPCell catalogue = source.controller->nodeRow().deepCopy();
    catalogue.setValue(special::base_master_listtype->name, std::string(analog ? "774" : "517"));

    _mapColumnPCell imported = signal.emptyCopy();
    for (const char* tag : {"#signal_type", "#signal_disp_name"}) {
        for (const std::string& name : {std::string(tag), makeSourceName(tag)}) {
            if (const auto cell = signal.find(name); cell != signal.end() && cell->second)
                imported.setValue(name, *cell->second);
        }
    }
    imported.setValue("#signal_name", signal.getText(makeSourceName("#signal_name")));
    imported.setValue("#signal_globalnum",
                      signal.getNumber(analog ? "#signalglobalnum_base_a" : "#signalglobalnum_base") + 1 - 41);

    _mapColumnPCell entry = catalogue.deepCopy();
    controller.addToBaseClientCatalog(entry, imported, 0);
    if (controller.m_localKvrNode) {
        importedNumbers.insert(signal.getInteger(sourceNumberTag));
        _mapColumnPCell localEntry = catalogue.deepCopy();
        controller.m_localKvrNode->addToBaseClientCatalog(localEntry, imported, 0);
    }

    _mapColumnPCell table = imported.deepCopy();
    table.setValue(special::Discret_01_Values->name, std::string(analog ? "expr_A" : "expr_D"));
    table.setValue("#signal_globalnum", signal.getInteger(sourceNumberTag));
    controller.appendTableRecord(tables::NORIK_Discrets, table, 1, 0);
}

} // namespace

void qorController::processProhibitionExpression(_mapColumnPCell& row, const std::string& tag)
{
    if (!row.count(tag))
        return;
    const bool on = tag == kProhibitionOn;
    const std::string text = singleByteExpressionText(row.getText(tag));
    const std::string prefix = prohibitionPrefix(on);

    if (!parsesAsProhibition(row, prefix, text))
        row.erase(tag);

    const auto length = static_cast<std::int64_t>(platform::text::length(text));
    if (length > kMaxExpressionLength)
        addRowError(msg::ERROR_EXPRESSION_STRING_IS_TOO_LONG_P3, {prefix, length, kMaxExpressionLength}, row);

    // A reference to signal 0 stays in the row and is reported with the other unknown numbers after the last sheet:
    // dropping the interlock silently would leave the command permitted.
    const ExpressionNumbers found = scanExpressionNumbers(text, true);
    for (const std::string& run : found.tooLarge)
        addRowError(msg::ERROR_EXPRESSION_NUMBER_TOO_LARGE_P2, {prefix, shownDigitRun(run)}, row);

    for (const int number : found.numbers) {
        _mapColumnPCell& copy = m_prohibitionLists[number].emplace_back(row);
        if (on)
            copy.setValue(special::IsProhibitOn_DataRow->name, std::string());
    }
}

void qorController::resolveProhibitionSignals(std::set<int>& importedNumbers)
{
    for (const auto& [number, copies] : m_prohibitionLists) {
        const stSignalData& source = m_configuration->getSignalData(number);
        if (!source.controller || !source.row) {
            for (const _mapColumnPCell& copy : copies) {
                const bool on = copy.count(special::IsProhibitOn_DataRow->name) != 0;
                addRowError(msg::ERROR_PROHIB_SIGNAL_NOT_FOUND_P2, {number, directionWord(on)}, copy);
            }
            continue;
        }
        const int signalClass = getSignalClass(*source.row, false);
        if (getNodeIdText(*source.controller) != getNodeIdText(*this) &&
            (signalClass == sigclass::kDiscrete || signalClass == sigclass::kAnalog))
            importProhibitionSignal(*this, source, importedNumbers);
    }
}

} // namespace pellimor
