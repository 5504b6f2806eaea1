// The IEC 60870-5-103 line and its relay-protection devices: the master-only role, the device and sector rows, the
// name checks of the device type and short name, the COMTRADE flag, the indication, measurand and command tables a
// signal row goes to (once per signal), the connection name and the oscillogram name tables.
#include "LineFixture.h"

#include "devices/devIEC_103.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>

using namespace pellimor;
using linetest::LineTest;

namespace {

// Takes relay-protection lines from the interface row through device rows, signal rows and
// oscillogram rows to the stored tables. A line appends the device and sector rows as each device
// is processed; signals that come later fill the parameter tables and put the table numbers into
// those rows already stored. Oscillogram signals are collected by the device and read from the
// name tables after finishLine. Errors are kept by row number and sheet, so the helpers give each
// row a number by which a test can find them.
class Iec103Line : public LineTest {
protected:
    void SetUp() override
    {
        LineTest::SetUp();
        // The binding a run's workbook decoder makes: the type's COMTRADE preset reaches the device row's flag.
        cfgEncoder::appendCustomField(tables::IEC103_Master_DeviceCONFIG, "FlgComtrade", *special::MEK103_ReadComtrade,
                                      true, Variant());
    }
    // The protocol is written in lower case, and the line is still recognised; error texts quote
    // it as it was given.
    qorInterface* relayLine(int number, const char* port, const char* role = "Мастер")
    {
        return controller->addInterface(
            iface(
                number,
                {{"#controller_port", port}, {"#protocol", "мэк-103"}, {"#role", role}, {"#interface_type", "RS485"}}),
            std::string());
    }
    // The row number is 100 plus the address, so the errors of address 5 are found under 105. The
    // same address on two ports gives the same row number, so their errors could not be told apart
    // by it.
    devIEC_103* relay(qorInterface* line, const char* port, int address, const char* type = "IEC103-RELAY")
    {
        _mapColumnPCell& r = device(100 + address, port, type, address);
        r.setValue("#module_num", address);
        return dynamic_cast<devIEC_103*>(line->processDeviceRow(r));
    }
    // The channel goes into both the plain and the source cell, as does the device type, so the
    // row looks alike whichever of the two is read.
    _mapColumnPCell& signal(int number, const char* type, const char* channel)
    {
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        r.setValue("#signal_type", std::string(type));
        r.setValue("#module_type", std::string("IEC103-RELAY"));
        r.setValue("src_#module_type", std::string("IEC103-RELAY"));
        r.setValue("#module_channel", std::string(channel));
        r.setValue("src_#module_channel", std::string(channel));
        return r;
    }
    // The sheet name differs from that of the signal rows, so errors must be asked for with
    // "Oscillograms" and the row number.
    _mapColumnPCell& oscillogram(int number, const char* type, const char* name)
    {
        _mapColumnPCell& r = rows.emplace_back(number, "Oscillograms");
        r.setValue("#signal_type", std::string(type));
        r.setValue("#oscillo_signal_name", std::string(name));
        return r;
    }
    // One line of text per stored row: channel, data type, request type and information. The data
    // type may itself hold spaces, so "2 Тип ASDU 1 160 90" reads as channel 2, type "Тип ASDU 1",
    // request 160 and information 90. A missing table gives an empty list.
    std::vector<std::string> params(const TaskTable& table, int number = 1) const
    {
        std::vector<std::string> lines;
        if (const TableRows* stored = tableRows(table, 0, number)) {
            for (const _mapColumnPCell& r : *stored)
                lines.push_back(r.getText("#module_channel") + " " + r.getText(special::MBUS_DataType->name) + " " +
                                r.getText(special::MBUS_TypeRequest->name) + " " +
                                r.getText(special::MEK103_Information->name));
        }
        return lines;
    }
    static std::vector<std::string> signalErrors(int number)
    {
        return modeltest::ModelTest::rowErrors(number, "Signals");
    }
};

TEST_F(Iec103Line, ASlaveRoleIsRefusedAndItsDevicesAreNotAttached)
{
    qorInterface* line = relayLine(10, "C", "Слейв");
    ASSERT_NE(line, nullptr);
    // The refused role is reported, but the line is still made with its type code and line speed,
    // so later rows have something to go to.
    EXPECT_EQ(line->getTypeCode(), 9u);
    EXPECT_EQ(errorsOf(10), (std::vector<std::string>{"Для 'Протокола'  <мэк-103>  'Роль'  <Слейв>  не поддерживается.",
                                                      "Не найден 'Протокол'  <МЭК-103 Слейв>."}));
    EXPECT_EQ(line->row().getText("#line_speed"), "38400");
    _mapColumnPCell& r = device(105, "C", "IEC103-RELAY", 5);
    r.setValue("#retranslate_id", std::string("ВУ"));
    // A device object is returned even though it is not attached: the proof of the refusal is the
    // empty device table, not a null pointer.
    ASSERT_NE(line->processDeviceRow(r), nullptr);
    EXPECT_TRUE(dump(tables::IEC103_Master_DeviceCONFIG, {"#module_addr"}).empty());
    EXPECT_FALSE(r.count("#retranslate_id"));
    // The row may collect other errors as well, so the one about retranslation is searched for
    // instead of comparing the whole list.
    const std::vector<std::string> errors = errorsOf(105);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Ретрансляция не может быть задана для Устройства."),
              errors.end());
}

TEST_F(Iec103Line, TwoLinesAttachTheirDevicesUnderInstancesZeroAndOne)
{
    qorInterface* first = relayLine(10, "C");
    qorInterface* second = relayLine(11, "D");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(errorsOf(10).empty());
    relay(first, "C", 3);
    relay(first, "C", 4);
    // Address 3 is used on both lines to show that they do not clash, as each line writes to its
    // own instance of the tables.
    relay(second, "D", 3);
    const std::vector<std::string> tags{"#module_addr", special::device_number_by_IEC->name,
                                        special::MEK103_TsTableNum->name, special::DeviceConnectionName->name,
                                        special::CustomMBUS_Task->name};
    // The second column counts devices within their line: 1 and 2 here, and 1 again on the second
    // line. The table number is 0 because no signal has been processed yet.
    EXPECT_EQ(dump(tables::IEC103_Master_DeviceCONFIG, tags, 0),
              (std::vector<std::string>{"3 | 1 | 0 | Без присоединения | IEC103_Master",
                                        "4 | 2 | 0 | Без присоединения | IEC103_Master"}));
    EXPECT_EQ(dump(tables::IEC103_Master_SectorCONFIG, tags, 1),
              (std::vector<std::string>{"3 | 1 | 0 | Без присоединения | IEC103_Master"}));
}

// With no short name cell the device type becomes the short name. The final name is what the row
// holds after processing, and a refused name is also replaced by the type.
struct NameCase {
    const char* type;
    const char* shortName; // null: no cell
    std::vector<std::string> errors;
    const char* finalShortName;
};

class Iec103Names : public Iec103Line, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Iec103Names, TypeAndShortNameMayHoldNoFileNameCharacters)
{
    const NameCase& c = GetParam();
    qorInterface* line = relayLine(10, "C");
    _mapColumnPCell& r = device(105, "C", c.type, 5);
    if (c.shortName)
        r.setValue("#module_short_name", std::string(c.shortName));
    line->processDeviceRow(r);
    std::vector<std::string> errors;
    // Types such as R#1 have no description and are reported for that too; those messages are
    // dropped so that only the name checks are compared.
    for (const std::string& e : errorsOf(105)) {
        if (e.find("не описано") == std::string::npos)
            errors.push_back(e);
    }
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(r.getText("#module_short_name"), c.finalShortName);
}

// The forbidden characters differ between the two names. A short name reports "#", ":" and "\" but
// lets "|" and "/" pass, while a type reports "/" and "#" but not "<". Each forbidden character
// found gives its own error, in the order shown. The last case shows that a refused type is still
// copied as the short name, unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, Iec103Names,
    ::testing::Values(NameCase{"IEC103-RELAY", nullptr, {}, "IEC103-RELAY"},
                      NameCase{"IEC103-RELAY", "  Q1 ", {}, "Q1"},
                      NameCase{"IEC103-RELAY",
                               "Q:1",
                               {"\"Краткое наименование устройства\" не должно содержать символ  <:>"},
                               "IEC103-RELAY"},
                      NameCase{"IEC103-RELAY",
                               "Q#1|\\",
                               {"\"Краткое наименование устройства\" не должно содержать символ  <#>",
                                "\"Краткое наименование устройства\" не должно содержать символ  <\\>"},
                               "IEC103-RELAY"},
                      NameCase{"IEC103-RELAY",
                               "A/B\\C",
                               {"\"Краткое наименование устройства\" не должно содержать символ  <\\>"},
                               "IEC103-RELAY"},
                      NameCase{"R#1", "Q1", {"\"Тип устройства\" не должен содержать символ  <#>"}, "Q1"},
                      NameCase{"R<1/2", nullptr, {"\"Тип устройства\" не должен содержать символ  </>"}, "R<1/2"}));

// The last field is the text left in the row's cell, which may differ from the given one: " TRUE "
// ends as "1".
struct ComtradeCase {
    const char* value; // the type's preset, null: none
    bool reads;
    const char* cell;
};

class Iec103Comtrade : public Iec103Line, public ::testing::WithParamInterface<ComtradeCase> {};

TEST_P(Iec103Comtrade, TheFlagIsTrueOrAPositiveKeyOfDictionary202)
{
    const ComtradeCase& c = GetParam();
    qorInterface* line = relayLine(10, "C");
    // An undescribed type keeps the flag the row carries; the described one presets "Да".
    _mapColumnPCell& r = device(105, "C", c.value ? "RELAY-X" : "IEC103-RELAY", 5);
    // Set only for the type without a description, because the described type brings its own
    // preset.
    if (c.value)
        r.setValue(special::MEK103_ReadComtrade->name, std::string(c.value));
    auto* d = dynamic_cast<devIEC_103*>(line->processDeviceRow(r));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->deliversOscillograms(), c.reads);
    EXPECT_EQ(r.getText(special::MEK103_ReadComtrade->name), c.cell);
}

// Blanks and case around "true" are ignored. The three values that read as false, "Нет", the empty
// text and "false", stay in the cell as they were given.
INSTANTIATE_TEST_SUITE_P(Flags, Iec103Comtrade,
                         ::testing::Values(ComtradeCase{nullptr, true, "Да"}, ComtradeCase{" TRUE ", true, "1"},
                                           ComtradeCase{"Нет", false, "Нет"}, ComtradeCase{"", false, ""},
                                           ComtradeCase{"false", false, "false"}));

TEST_F(Iec103Line, EachDescribedSignalGoesOnceToItsIndicationMeasurandOrCommandTable)
{
    qorInterface* line = relayLine(10, "C");
    devIEC_103* d = relay(line, "C", 5);
    ASSERT_NE(d, nullptr);
    // The data types are replaced before any signal is processed, since they are copied into the
    // stored parameter rows: "ASDU_1" comes out as "Тип ASDU 1" and "ASDU9" as "Тип ASDU ASDU9".
    d->m_signalDescriptions["Trip"].setValue(special::MBUS_DataType->name, std::string("ASDU_1"));
    d->m_signalDescriptions["Ia"].setValue(special::MBUS_DataType->name, std::string("ASDU9"));

    d->processSignal(signal(20, "BI", "Trip"), true);
    d->processSignal(signal(21, "BI", "Trip"), true); // the same signal again: bound, written nowhere
    d->processSignal(signal(22, "AI", "Ia"), false);
    d->processSignal(signal(23, "BI", "Off"), true); // a command description takes even an input row
    // A channel must be a name the device describes; the number 7 is not one and is reported,
    // without a row in any of the three tables.
    d->processSignal(signal(24, "AI", "7"), false);

    EXPECT_EQ(params(tables::IEC103_Master_ParamTsCONFIG), std::vector<std::string>{"2 Тип ASDU 1 160 90"});
    EXPECT_EQ(params(tables::IEC103_Master_ParamTiCONFIG), std::vector<std::string>{"1 Тип ASDU ASDU9 160 148"});
    EXPECT_EQ(params(tables::IEC103_Master_ParamTuCONFIG), std::vector<std::string>{"3 0 160 16"});
    EXPECT_TRUE(signalErrors(21).empty());
    EXPECT_EQ(signalErrors(24),
              std::vector<std::string>{"Неизвестный идентиф. 'Канала Модуля'  <7>  устройства IEC103-RELAY."});
    // The device's table numbers reach the sector row the line appended before any signal arrived.
    EXPECT_EQ(
        dump(tables::IEC103_Master_SectorCONFIG,
             {special::MEK103_TsTableNum->name, special::MEK103_TiTableNum->name, special::MEK103_TuTableNum->name}),
        std::vector<std::string>{"1 | 1 | 1"});
}

TEST_F(Iec103Line, TheConnectionNameIsTheFirstGivenAndMustNotDifferForOscillogramDevices)
{
    qorInterface* line = relayLine(10, "C");
    devIEC_103* reader = relay(line, "C", 5);
    devIEC_103* plain = relay(line, "C", 6);
    ASSERT_TRUE(reader && plain);
    ASSERT_TRUE(reader->deliversOscillograms());
    plain->m_bReadsComtrade = false; // as a type without oscillograms leaves it
    // Both devices get the same two signals under their own row numbers, 20 and 21 or 30 and 31,
    // so that the only difference left is whether they deliver oscillograms.
    for (devIEC_103* d : {reader, plain}) {
        const int base = d == reader ? 20 : 30;
        _mapColumnPCell& first = signal(base, "BI", "Trip");
        first.setValue("#signal_disp_name", std::string("  Ввод 1 "));
        d->processSignal(first, true);
        _mapColumnPCell& second = signal(base + 1, "AI", "Ia");
        // The second name breaks two rules at once: it holds a colon and differs from the first.
        // The reader reports both, the plain device only the colon.
        second.setValue("#signal_disp_name", std::string("Ввод:2"));
        d->processSignal(second, false);
    }
    EXPECT_EQ(signalErrors(21), (std::vector<std::string>{
                                    "\"Дисп. наимен. присоединения\" не должно содержать символ  <:>",
                                    "Для устройств 'РЗА' нельзя задавать разные \"Дисп. наимен. присоединений\"."}));
    EXPECT_EQ(signalErrors(31),
              std::vector<std::string>{"\"Дисп. наимен. присоединения\" не должно содержать символ  <:>"});
    line->finishLine();
    // Both devices keep the first name with its outer blanks removed, even the one that may be
    // given different names.
    EXPECT_EQ(dump(tables::IEC103_Master_DeviceCONFIG, {"#module_addr", special::DeviceConnectionName->name}),
              (std::vector<std::string>{"5 | Ввод 1", "6 | Ввод 1"}));
}

TEST_F(Iec103Line, OscillogramSignalsFillTheNameTablesWhenTheLineIsFinished)
{
    qorInterface* line = relayLine(10, "C");
    // This device gets no oscillogram signals and must end with table numbers 0 and 0. It also
    // makes address 5 the second device of the line, whose names are then expected under table 2.
    relay(line, "C", 4);
    devIEC_103* d = relay(line, "C", 5);
    ASSERT_NE(d, nullptr);
    d->addOscillogramSignal(oscillogram(40, "BI", "Пуск, МТЗ"));
    d->addOscillogramSignal(oscillogram(41, "BI", "Откл"));
    // A signal type that is neither of the known kinds goes to no table: two names are stored, and
    // no table of analog names exists.
    d->addOscillogramSignal(oscillogram(42, "XX", "Прочее"));
    EXPECT_EQ(modeltest::ModelTest::rowErrors(40, "Oscillograms"),
              std::vector<std::string>{"\"Наим. сигнала в осциллограмме\" не должно содержать символ  <,>."});
    line->finishLine();
    // The names are not found here because they are stored under table number 2, which is asked
    // for next.
    EXPECT_EQ(dump(tables::IEC103_Master_NameDiscCONFIG, {"#oscillo_signal_name"}, 0).size(), 0u);
    const TableRows* names = tableRows(tables::IEC103_Master_NameDiscCONFIG, 0, 2);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->size(), 2u);
    // The comma is reported as an error, but the name is stored all the same and unchanged.
    EXPECT_EQ(names->front().getText("#oscillo_signal_name"), "Пуск, МТЗ");
    EXPECT_EQ(tableRows(tables::IEC103_Master_NameAnalogCONFIG, 0, 2), nullptr);
    EXPECT_EQ(dump(tables::IEC103_Master_DeviceCONFIG, {"#module_addr", special::MEK103_DiscretsNames_TableNum->name,
                                                        special::MEK103_AnalogsNames_TableNum->name}),
              (std::vector<std::string>{"4 | 0 | 0", "5 | 2 | 0"}));
}

TEST_F(Iec103Line, AddressesPastTheLimitAreReportedAndALineWithoutDevicesToo)
{
    qorInterface* line = relayLine(10, "C");
    relay(line, "C", 255);
    // Both sides of the limit are tried: 255 passes without an error and 256 is reported, under
    // row numbers 355 and 356.
    relay(line, "C", 256);
    EXPECT_TRUE(errorsOf(355).empty());
    EXPECT_EQ(errorsOf(356), std::vector<std::string>{"Недопустимый 'Адрес' <256>. Адрес может быть от 1 до 255."});
    qorInterface* empty = relayLine(11, "D");
    // The missing devices can only be noticed once the line is finished, and the error goes to the
    // interface row.
    empty->finishLine();
    EXPECT_EQ(errorsOf(11), std::vector<std::string>{"На Магистрале не описано ни одного Устройства."});
}

} // namespace
