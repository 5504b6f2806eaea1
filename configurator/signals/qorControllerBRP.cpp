// BRP control (type of control 1): in place of an ordinary circuit test the controller gets a test input, a
// completion discrete and a command discrete, tied together with the row's switch-on, switch-off and selection
// commands in one row of the BRP_NORIK component.
#include "controller/qorController.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/ControllerTagSets.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "model/RowTags.h"
#include "signals/ChannelGroups.h"
#include "signals/ControlMessages.h"
#include "vocabulary/SpecialTags.h"

#include <cmath>
#include <limits>
#include <optional>

namespace pellimor {

namespace {

constexpr int kControlBrp = 1;
constexpr int kTestOffset = -12;
constexpr int kCommandOffset = -13;
constexpr const char* kTestSuffix = "\\дискрет БРП \"Тест\"";
constexpr const char* kCommandSuffix = "\\Команда для БРП";

// The row's base number rounded to the nearest integer (halves away from zero), held to the range of int; an absent
// or non-numeric cell gives 0.
int roundedBase(const _mapColumnPCell& row)
{
    const auto cell = row.find("#signalglobalnum_base");
    if (cell == row.end() || !cell->second)
        return 0;
    const std::optional<double> value = cell->second->toNumber();
    if (!value || !std::isfinite(*value))
        return 0;
    const double rounded = std::round(*value);
    if (rounded >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (rounded <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// The test input of the BRP: the circuit-test columns of the command row made into a discrete input's columns.
_mapColumnPCell makeTestDiscret(const _mapColumnPCell& row, int base)
{
    _mapColumnPCell test = copyRowTags(row, g_signalKeyTags);
    for (const auto& [to, from] :
         {std::pair{"#module_num", "#test_module_num"}, std::pair{"#magistral", "#test_magistral"},
          std::pair{"#module_type", "#test_module_type"}, std::pair{"#module_channel", "#test_channel"}}) {
        if (const auto cell = row.find(from); cell != row.end() && cell->second)
            test.setValue(to, *cell->second);
    }
    test.setValue("#signal_name", row.getText("#signal_name") + kTestSuffix);
    test.setValue("#signal_globalnum", base + kTestOffset);
    return test;
}

} // namespace

void qorController::processBRPControl(_mapColumnPCell& row)
{
    if (row.getInt32("#tu_type") != kControlBrp)
        return;
    if (row.getText(makeSourceName("#signal_type")) == "AI") {
        addRowError(msg::kBrpNotForAnalog, row);
        return;
    }
    const bool hasTestGroup = row.count("#test_magistral") && row.count("#test_module_num");
    if (!hasTestGroup)
        addRowError(msg::ERROR_TU_TYPE_MUST_HAVE_TEST_COMMAND_P1, {"БРП"}, row);

    const qorDevice* device = getDeviceByRow(row, "#on_magistral", "#on_module_num", "processBRPControl");
    if (!device)
        return;
    if (const std::uint32_t kind = device->getKindCode(); kind == devkind::kMrk2 || kind == devkind::kPx4n8) {
        addRowError(msg::kBrpNotOnMrk2, row);
        return;
    }
    row.setValue(special::SignalFlag_Cmd_BRP_AIST->name, std::string("-"));
    const int base = roundedBase(row);

    // A test group that names no module is reported: the BRP row would otherwise refer to an input that does not
    // exist. A missing group was reported above.
    _mapColumnPCell test = makeTestDiscret(row, base);
    if (translateCommandChannel(test, g_moduleChannelDescr, "\"БРП\", Контроль цепей", hasTestGroup))
        appendTableRecord(tables::DiscretProc_InDiscrConfig, test, 1, 0);
    const int testNumber = base + kTestOffset;

    // The completion discrete and, from the same record, the command discrete and the BRP row.
    _mapColumnPCell brp = test.deepCopy();
    const int completion = base + g_completionMrk2Descr.numberOffset;
    brp.setValue("#signal_name", row.getText("#signal_name") + g_completionMrk2Descr.nameSuffix);
    brp.setValue("#signal_globalnum", completion);
    brp.setValue(special::BRP_ResultDiscret->name, completion);
    registerSignal(brp.deepCopy());

    brp.setValue("#signal_name", row.getText("#signal_name") + kCommandSuffix);
    brp.setValue("#signal_globalnum", base + kCommandOffset);
    registerSignal(brp);

    for (const std::string& tag : {std::string("#impulse_duration"), makeSourceName("#impulse_duration")}) {
        if (const auto cell = row.find(tag); cell != row.end() && cell->second)
            brp.setValue(tag, *cell->second);
    }
    brp.setValue(special::BRP_TestDiscret->name, testNumber);
    brp.setValue(special::TU_ForBRP->name, base + kCommandOffset);
    brp.setValue(special::BRP_OnChannel->name, base + g_onDescr.numberOffset);
    brp.setValue(special::BRP_OffChannel->name, base + g_offDescr.numberOffset);
    brp.setValue(special::BRP_RfChannel->name,
                 base + (row.count("#choice_on_channel") ? g_choiceOnDescr.numberOffset : g_offDescr.numberOffset));

    appendTableRecordPlain(tables::BRP_NORIK_Config, _mapColumnPCell(), 1);
    appendTableRecord(tables::BRP_NORIK_TuDiscrets, brp, 1, 0);
}

} // namespace pellimor
