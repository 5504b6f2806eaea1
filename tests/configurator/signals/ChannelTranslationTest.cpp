// Module channel translation and signal lamps: which device a group of channel columns names, why none does, and the
// output row a lamp makes (its number in the row's block, its name, channel, module, line and inversion).
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

// One group of the second point of a double-point indication: line and address cells (null: absent), the report
// flag, and what translation answers.
struct GroupCase {
    const char* label;
    const char* line;
    int address; // 0: absent
    // False holds back the message but not the answer: a group without a device is still refused.
    bool report;
    bool bound;
    std::vector<std::string> errors;
};

class ChannelGroup : public SignalTest, public testing::WithParamInterface<GroupCase> {};

TEST_P(ChannelGroup, FindsTheDeviceOrSaysWhyNot)
{
    const GroupCase& c = GetParam();
    // Type and channel are filled in for all the cases, so the outcome hangs on the line and
    // address cells alone.
    _mapColumnPCell& row = signalRow(20, {{"#signal_type", "BI"}, {"#dp_module_channel", 5}});
    row.setValue("#dp_module_type", std::string("VEK16-24"));
    if (c.line)
        row.setValue("#dp_magistral", std::string(c.line));
    if (c.address)
        row.setValue("#dp_module_num", c.address);
    // The text passed here is the one the messages quote at their start, and g_tsOffDescr selects
    // the #dp_ columns.
    EXPECT_EQ(controller->translateCommandChannel(row, g_tsOffDescr, "Уточняющий тип: ", c.report), c.bound);
    EXPECT_EQ(signalErrors(20), c.errors);
}

// The checks run in a fixed order (line given, line known, address given, device found) and stop
// at the first that fails, so a case has one message at most. With neither line nor address only
// the line is missed, while line C without an address gets as far as the address check.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelGroup,
    testing::Values(
        GroupCase{"DeviceFound", "C", 3, true, true, {}},
        GroupCase{"NoDeviceSilentWithoutReport", "C", 9, false, false, {}},
        GroupCase{"LineWithoutAddress", "C", 0, true, false, {" 'Уточняющий тип: '  : Не задан  'Адрес модуля'."}},
        GroupCase{"NoDeviceAtTheAddress",
                  "C",
                  9,
                  true,
                  false,
                  {" 'Уточняющий тип: '  : На Контроллере <КП12>, на Магистрале <C>  не найдено устройство с "
                   "Адресом <9>."}},
        // The line is looked up before the address is missed.
        GroupCase{"UnknownLineBeforeMissingAddress",
                  "Z",
                  0,
                  true,
                  false,
                  {" 'Уточняющий тип: '  : На Контроллере <КП12>  не найдена Магистраль <Z>."}},
        GroupCase{"NeitherLineNorAddress",
                  nullptr,
                  0,
                  true,
                  false,
                  {" 'Уточняющий тип: '  : Не задана  'Магистраль'  модуля."}}),
    [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.label); });

class Lamps : public SignalTest {
protected:
    std::vector<std::string> outputs() const
    {
        // Both inversion columns are shown, so the lamp's own inversion can be told apart from the
        // signal's #inversion.
        return dump(tables::DiscretProc_OutDiscrConfig,
                    {"#signal_globalnum", "#signal_name", special::signal_command_channel->name, "#module_num",
                     "#magistral", special::signal_command_inversion->name, "#inversion"});
    }
};

TEST_F(Lamps, ADiscreteLampIsAnOutputNumberedInTheRowsBlockAndRegistered)
{
    // Both #inversion and #led_inversion are true here. Only the lamp's own one reaches the
    // output, so the expected text has true followed by an empty last column.
    _mapColumnPCell& row = numberedRow(30, 100041,
                                       {{"#signal_type", "BI"},
                                        {"#signal_name", "Q1"},
                                        {"#inversion", "true"},
                                        {"#led_magistral", "C"},
                                        {"#led_module_num", 4},
                                        {"#led_module_type", "SAB16-T05"},
                                        {"#led_channel", 6},
                                        {"#led_inversion", "true"}});
    controller->processLights(row, false, g_lampsDescr);
    // The row's 100041 gives the lamp number 100003, and the name gets a suffix after a backslash.
    // Channel 6, module 4 and line C come from the #led_ cells.
    EXPECT_EQ(outputs(), std::vector<std::string>{"100003 | Q1\\Лампочка | 6 | 4 | C | true | "});
    EXPECT_TRUE(registered("100003 | Q1\\Лампочка"));
    EXPECT_EQ(signalErrors(30), std::vector<std::string>{});
    EXPECT_EQ(row.getText("#signal_name"), "Q1"); // the row itself is only read
}

// Which inversion a lamp's output gets from its descriptor.
struct InversionCase {
    const char* label;
    // Decides both which columns of the row are read and how the output's inversion is set.
    const stCommandData* descriptor;
    bool rowInversion; // the row's inversion cell of the group, where the descriptor has one
    const char* expected;
};

class LampInversion : public SignalTest, public testing::WithParamInterface<InversionCase> {};

TEST_P(LampInversion, ComesFromTheDescriptor)
{
    const InversionCase& c = GetParam();
    const stCommandData& d = *c.descriptor;
    _mapColumnPCell& row = numberedRow(31, 100041, {{"#signal_type", "BI"}, {"#signal_name", "Q1"}});
    // Columns are named through the descriptor, so one body serves three descriptors. In tags,
    // index 1 is the line, 2 the type, 3 the address and 4 the channel; reordering that array
    // would put these values into the wrong columns.
    row.setValue(d.tags[1].name, std::string("C"));
    row.setValue(d.tags[3].name, 4);
    row.setValue(d.tags[2].name, std::string("SAB16-T05"));
    row.setValue(d.tags[4].name, 2);
    // The value is yes and not true, so a copied cell can be told from the fixed true of the off
    // indication. The column is #led_inversion whatever the descriptor.
    if (c.rowInversion)
        row.setValue("#led_inversion", std::string("yes"));
    controller->processLights(row, false, d);
    const auto rows = dump(tables::DiscretProc_OutDiscrConfig, {special::signal_command_inversion->name});
    EXPECT_EQ(rows, std::vector<std::string>{c.expected});
}

// The lamp descriptor copies #led_inversion, be it yes or absent. The off indication gives true
// with no inversion cell in the row, and the on indication stays empty although #led_inversion
// holds yes.
INSTANTIATE_TEST_SUITE_P(Cases, LampInversion,
                         testing::Values(InversionCase{"LampCopiesItsColumn", &g_lampsDescr, true, "yes"},
                                         InversionCase{"LampWithoutColumn", &g_lampsDescr, false, ""},
                                         InversionCase{"OffIndicationAlwaysInverted", &g_kpIndOffDescr, false, "true"},
                                         InversionCase{"OnIndicationNever", &g_kpIndOnDescr, true, ""}),
                         [](const testing::TestParamInfo<InversionCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(Lamps, GeneratedRowsAndRowsWithoutModuleAndLineGetNoLamp)
{
    // The lamp cells of this row are complete, so the second argument, true for a generated row,
    // is what keeps the lamp from being made.
    _mapColumnPCell& full = numberedRow(32, 100041,
                                        {{"#signal_type", "BI"},
                                         {"#signal_name", "Q1"},
                                         {"#led_magistral", "C"},
                                         {"#led_module_num", 4},
                                         {"#led_module_type", "SAB16-T05"},
                                         {"#led_channel", 6}});
    controller->processLights(full, true, g_lampsDescr);
    // A channel alone does not count as a lamp. With neither line nor module the call stays
    // silent, whereas translateCommandChannel asked to report would say that the line is missing.
    _mapColumnPCell& channelOnly =
        numberedRow(33, 100091, {{"#signal_type", "BI"}, {"#signal_name", "Q2"}, {"#led_channel", 6}});
    controller->processLights(channelOnly, false, g_lampsDescr);
    EXPECT_TRUE(outputs().empty());
    EXPECT_TRUE(signalErrors(32).empty());
    EXPECT_TRUE(signalErrors(33).empty());
}

TEST_F(Lamps, AnAnalogLampKeepsTheAnalogsNumberAndNameAndIsNotRegistered)
{
    _mapColumnPCell& row = numberedRow(34, 100041,
                                       {{"#signal_type", "AI"},
                                        {"#signal_name", "Ia"},
                                        {"#led_magistral", "C"},
                                        {"#led_module_num", 4},
                                        {"#led_module_type", "SAB16-T05"},
                                        {"#led_channel", 3}});
    controller->processLights(row, false, g_lampsDescr);
    // An analog lamp goes to another table under the row's own number and name, with no suffix
    // added; channel 3 is taken from #led_channel.
    EXPECT_EQ(dump(tables::AnalogProc_OutAnalogConfig,
                   {"#signal_globalnum", "#signal_name", special::signal_command_channel->name}),
              std::vector<std::string>{"100041 | Ia | 3"});
    EXPECT_TRUE(outputs().empty());
    EXPECT_TRUE(controller->m_registeredDiscrets.empty());
}

TEST_F(Lamps, ALampWithoutItsDeviceIsReportedAndLeftOut)
{
    // A half-filled group is not passed over like an empty one. Here line C exists but has no
    // device 9; the second row names an unknown line Z and fails before its address 4 is looked
    // at.
    _mapColumnPCell& noDevice = numberedRow(
        35, 100041, {{"#signal_type", "BI"}, {"#signal_name", "Q1"}, {"#led_magistral", "C"}, {"#led_module_num", 9}});
    controller->processLights(noDevice, false, g_lampsDescr);
    _mapColumnPCell& noLine = numberedRow(
        36, 100091, {{"#signal_type", "BI"}, {"#signal_name", "Q2"}, {"#led_magistral", "Z"}, {"#led_module_num", 4}});
    controller->processLights(noLine, false, g_lampsDescr);
    // The texts match those of channel translation, with the lamp group's name as the quoted
    // start.
    EXPECT_EQ(signalErrors(35),
              std::vector<std::string>{" ''Лампочки''  : На Контроллере <КП12>, на Магистрале <C>  не "
                                       "найдено устройство с Адресом <9>."});
    EXPECT_EQ(signalErrors(36),
              std::vector<std::string>{" ''Лампочки''  : На Контроллере <КП12>  не найдена Магистраль <Z>."});
    EXPECT_TRUE(outputs().empty());
}

} // namespace
