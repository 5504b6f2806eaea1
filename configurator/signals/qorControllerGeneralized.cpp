// Generalised signals as the Signals sheet gives them: an expression over other signals, checked with the
// expression parser and its signal numbers recorded for the resolution after the last sheet, or a group list of
// global numbers recorded with the configuration.
#include "controller/qorController.h"

#include "catalogue/EncoderHelpers.h"
#include "devices/DeviceHelpers.h"
#include "kernel/Cfgbuginspector.h"
#include "model/qorConfiguration.h"
#include "platform/text/Numbers.h"
#include "signals/DLocalParser.h"
#include "signals/ExpressionNumbers.h"
#include "signals/PurposeMessages.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <exception>
#include <list>
#include <string>
#include <vector>

namespace pellimor {

namespace {

// The row's own global number: the number column as the sheet gave it.
int ownGlobalNumber(const _mapColumnPCell& row)
{
    return row.getInteger(makeSourceName("#signal_globalnum"));
}

void reportTooBigNumbers(const ExpressionNumbers& found, const std::string& prefix, const _mapColumnPCell& row)
{
    for (const std::string& run : found.tooLarge)
        addRowError(msg::ERROR_EXPRESSION_NUMBER_TOO_LARGE_P2, {prefix, shownDigitRun(run)}, row);
}

} // namespace

void qorController::processGeneralizedList(_mapColumnPCell& row)
{
    std::vector<std::list<_mapColumnPCell>::iterator> filed;
    if (row.count("#generalized_signal_list")) {
        const std::string text = row.getText("#generalized_signal_list");
        const std::string prefix(msg::kGeneralizedPrefix);
        bool ok = true;
        {
            DLocalParser parser(row, prefix);
            stDiscret discret;
            stAnalog analog;
            try {
                switch (getSignalClass(row, false)) {
                case sigclass::kDiscrete:
                    ok = parser.parseDiscretExpression(text, discret, true, 0);
                    break;
                case sigclass::kAnalog:
                    ok = parser.parseAnalogExpression(text, analog, true, 0);
                    break;
                default:
                    ok = false;
                    break;
                }
            } catch (const std::exception&) {
                addRowError(msg::ERROR_BAD_EXPRESSION_STRING_P2, {prefix, text}, row);
                ok = false;
            }
        }
        const auto length = static_cast<long long>(platform::text::toCp1251(text).size());
        if (length > kMaxExpressionLength)
            addRowError(msg::ERROR_EXPRESSION_STRING_IS_TOO_LONG_P3, {prefix, length, kMaxExpressionLength}, row);

        const ExpressionNumbers found = scanExpressionNumbers(text, true);
        reportTooBigNumbers(found, prefix, row);
        const int own = ownGlobalNumber(row);
        if (found.numbers.count(own)) {
            ok = false;
            addRowError(msg::ERROR_GEN_LIST_CANT_USER_CURRENT_P1, {own}, row);
        }

        row.setValue(special::unitedsignalsstatus->name, std::string(ok ? "true" : "false"));
        row.setValue(special::unitedsignalsisprocessed->name, std::string("false"));
        if (const auto node = row.find(makeSourceName("#node_id")); node != row.end())
            row.setValue(special::GenSignMark->name, _mapColumnPCell::cellValue(node->second));
        row.setValue(special::Signal_HaveCommand->name, std::string("false"));

        // The copies share the row's cells: what the resolution writes through one of them, the row and every
        // other copy see.
        for (const int number : found.numbers) {
            std::list<_mapColumnPCell>& copies = m_generalizedLists[number];
            filed.push_back(copies.insert(copies.end(), row));
        }
    }
    const bool hadPurpose = row.count("#command_type") != 0;
    processDiscretPurpose(row);
    // A refused purpose is removed from the row alone; the copies are the row for the resolution, which would meet
    // the purpose's text again and report it a second time.
    if (hadPurpose && !row.count("#command_type")) {
        for (const auto& copy : filed)
            copy->erase("#command_type");
    }
    processGeneralizedGroup(row);
}

void qorController::processGeneralizedGroup(_mapColumnPCell& row)
{
    if (!row.count("#generalized_signal_group"))
        return;
    const ExpressionNumbers found = scanExpressionNumbers(row.getText("#generalized_signal_group"), false);
    reportTooBigNumbers(found, std::string(), row);
    for (const int number : found.repeated)
        addRowError(msg::kGroupNumberRepeated, {number}, row);
    const int own = ownGlobalNumber(row);
    if (found.numbers.count(own))
        addRowError(msg::ERROR_GEN_LIST_CANT_USER_CURRENT_P1, {own}, row);
    for (const int number : found.numbers)
        m_configuration->addGeneralizedSignalUse(number, own);
}

} // namespace pellimor
