// Device types that the workbook defines on its Devices and Client61850 sheets: collected per device, checked by
// protocol, and recorded with their row errors.
#include "CatalogueTestSupport.h"

#include "kernel/mapColumnPCell.h"
#include "vocabulary/SpecialTags.h"

#include <optional>

using namespace pellimor;
using cattest::CatalogueTest;
using platform::text::Variant;

namespace {

using Cells = std::vector<std::pair<std::string, Variant>>;

// One row as it is fed to the collector. The number matters beyond the row itself, because the
// expected errors of a case are looked up by it.
struct SheetRow {
    int number;
    // Set one by one in this order when the test builds the real row, so a tag left out here is a
    // missing cell rather than an empty one.
    Cells cells;
    // The default lets row() return just a number and cells; a row of another sheet has to be
    // written out as a full initializer, as row 8 with "Client61850" is.
    const char* sheet = "Devices";
};

// A cell of the result: device, signal ("" for the device's settings), tag, and the value or nullopt for none.
struct Expect {
    // The tag is matched exactly as the catalogue stores it, which can differ from the tag of the
    // input cell: "#ds_mbus_cfgnum" 7 of signal Ua is expected back as "#module_channel".
    std::string device, signal, tag;
    // nullopt and "" are different expectations. "&&mbus_read_mark" is "" for the SPA-BUS signal
    // QF, so the cell must exist with an empty text, and nullopt for the Modbus signal Door, so
    // the cell must be absent.
    std::optional<std::string> value;
};

// A self-contained workbook: its rows are all added before one single parse, since later rows can
// depend on earlier ones, such as a repeated device name or further event rows of one signal.
struct Case {
    const char* name;
    std::vector<SheetRow> rows;
    // Compared as a whole map, so a row that is not listed must have no error. In the last case
    // number 30001 in row 13 is listed and 30000 in row 15 is not, which pins the limit from both
    // sides. The sheet is not part of the key, so row numbers must be unique within a case even
    // across sheets.
    std::map<int, std::string> errors; // row number -> the row's errors joined by line feeds
    // A sample, not the full result: cells that are stored but not listed here do not fail the
    // test. Absence has to be asked for with nullopt.
    std::vector<Expect> cells;
};

// A row of device "name" with "protocol" and further cells.
SheetRow row(int number, const std::string& device, const std::string& protocol, Cells more = {})
{
    // The name cell is set even when the name is empty. Row 6 of the second case relies on this to
    // present an empty name and get its error.
    Cells cells{{"#device_name", Variant(device)}};
    // An empty protocol means no protocol cell at all, as in row 10, which repeats device MB
    // without one.
    if (!protocol.empty())
        cells.emplace_back("#device_protocol", Variant(protocol));
    // The further cells follow the device's own, so a signal's cells end up behind the name and
    // protocol.
    cells.insert(cells.end(), more.begin(), more.end());
    return {number, cells};
}

// A signal row: type, name and parameter number, and further cells.
SheetRow signal(int number, const std::string& device, const std::string& protocol, const std::string& type,
                const std::string& name, const std::string& no, Cells more = {})
{
    // Built apart from the device cells and handed to row() at the end, so that both kinds of row
    // get their name and protocol in one way.
    Cells cells;
    // Leaving the cell out for an empty type is what gives row 7 of the last case its "parameter
    // not set" error, unlike row 6, whose type XX is present but unknown.
    if (!type.empty())
        cells.emplace_back("#dev_signal_type", Variant(type));
    // Unlike type and number, the name is set unconditionally; a signal row without a name has to
    // be made with row() and some other signal cell, as row 14 of the second case is.
    cells.emplace_back("#dev_signal_name", Variant(name));
    // Without the cell the number counts as not given, as for the SPA-BUS signal Ia in row 19,
    // which expects the errors for a missing number.
    if (!no.empty())
        cells.emplace_back("#dev_signal_no", Variant(no));
    cells.insert(cells.end(), more.begin(), more.end());
    return row(number, device, protocol, cells);
}

// The table lives inside a function because its entries dereference the special tag pointers. It
// is built on the first call, when the test runs, and so does not depend on the order in which
// static objects of different source files are initialized.
const std::vector<Case>& cases()
{
    // Several rows may describe one SPA-BUS event signal. For QF, row 10 gives the general poll,
    // while rows 11 and 12 give parameter 5 with event 1 and parameter 7 with event 0, so the list
    // becomes "5,1;7,0;,". Row 13 polls again, and rows 14 to 18 clash or lack fields; they add
    // errors but leave that list as it was. Settings can also reach signals: the 0/1 values of MB1
    // from row 7 appear on the input Door but not on the output Reset.
    static const std::vector<Case> all = {
        {"Modbus rows repeat the device's name and protocol in any letter case",
         {row(6, "MB1", "modbus",
              {{"#settings_field", Variant("DeviceCONFIG::Timeout")}, {"#settings_value", Variant(500)}}),
          row(7, "MB1", "Modbus ",
              {{"#extra_params_id", Variant("Discret 0/1 values")}, {"#extra_params_value", Variant("0/1")}}),
          signal(8, "MB1", "MODBUS", "BI", "Door", "200",
                 {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("word")}, {"#ds_mbus_bit", Variant(3)}}),
          signal(9, "MB1", "MODBUS", "AI", "Ua", "100",
                 {{"#ds_mbus_fun", Variant(3)},
                  {"#ds_mbus_dtype", Variant("FLOAT")},
                  {"#ds_mbus_cfgnum", Variant(7)},
                  {"#ds_mbus_count", Variant(4)},
                  {"#ds_mbus_no_from_count", Variant(2)}}),
          signal(10, "MB1", "MODBUS", "BO", "Reset", "7",
                 {{"#ds_mbus_fun", Variant(5)}, {"#ds_mbus_dtype", Variant("WORD")}})},
         {},
         {{"MB1", "", "#protocol", "MODBUS"},
          {"MB1", "Door", special::MBUS_Register->name, "200"},
          {"MB1", "Door", special::MBUS_TypeRequest->name, "1"},
          {"MB1", "Door", special::MBUS_DataType->name, "WORD"},
          {"MB1", "Door", special::AutoAlg_BitIndex->name, "3"},
          {"MB1", "Door", special::Discret_01_Values->name, "0/1"},
          {"MB1", "Door", "src_#signal_type", "BI"},
          {"MB1", "Door", "&&mbus_read_mark", std::nullopt},
          {"MB1", "Ua", special::MBUS_Register->name, "100"},
          {"MB1", "Ua", "#module_channel", "7"},
          {"MB1", "Ua", special::signals_count->name, "4"},
          {"MB1", "Ua", special::Signals_NoFromCount->name, "2"},
          {"MB1", "Reset", special::Discret_01_Values->name, std::nullopt}}},

        {"Device rows: names, protocols, presets, extra parameters and signal names",
         {row(6, "", "MODBUS"), row(7, "iec", "МЭК"), row(8, "IEC1", "МЭК"), row(9, "MB", "MODBUS"), row(10, "MB", ""),
          row(11, "MB", "MODBUS", {{"#settings_field", Variant("A::B")}}),
          row(12, "MB", "MODBUS", {{"#settings_value", Variant(1)}, {"#extra_params_id", Variant("p")}}),
          row(13, "MB", "MODBUS",
              {{"#extra_params_value", Variant("v")}, {special::error->name, Variant("старая ошибка")}}),
          row(14, "MB", "MODBUS", {{"#dev_signal_klema", Variant(1)}}),
          signal(15, "MB", "MODBUS", "BI", "S", "1", {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("W")}}),
          signal(16, "MB", "MODBUS", "BI", " S ", "2"), row(17, "Dev", "FOO"), row(18, "dev", "FOO")},
         {{6, "Не задано \"Имя устройства\"."},
          {7, "Устройство c именем  <iec>  переопределять нельзя."},
          {10, "Устройство с именем  <MB>  уже описано."},
          {11, "Не задан параметр:  Преднастройки::Значение"},
          {12, "Не задан параметр:  Преднастройки::Поле\nНе задан параметр:  Доп. параметры::Значение"},
          {13, "Не задан параметр:  Доп. параметры::ID"},
          {14, "Не задано \"Имя\" сигнала."},
          {16, "Cигнал c \"Именем\"  <S>  уже описан."}},
         {{"IEC1", "", "#protocol", "МЭК"}, {"Dev", "", "#protocol", "FOO"}, {"dev", "", "#protocol", "FOO"}}},

        {"SPA-BUS event signal: a general-poll row and event rows",
         {signal(10, "SPA1", "SPA-BUS", "BI", "QF", "12",
                 {{"#ds_spa_fr", Variant(1)},
                  {"#ds_spa_channel", Variant(3)},
                  {"#ds_spa_dtype", Variant("I")},
                  {"#ds_spa_param_no", Variant(20)},
                  {"#ds_spa_fr_bit", Variant(2)}}),
          signal(11, "SPA1", "SPA-BUS", "BI", "QF", "12",
                 {{"#ds_spa_channel", Variant(3)},
                  {"#ds_spa_dtype", Variant("E")},
                  {"#ds_spa_param_no", Variant(5)},
                  {"#ds_spa_event_val", Variant(1)}}),
          signal(12, "SPA1", "SPA-BUS", "BI", "QF", "12",
                 {{"#ds_spa_channel", Variant(3)},
                  {"#ds_spa_dtype", Variant("e")},
                  {"#ds_spa_param_no", Variant(7)},
                  {"#ds_spa_event_val", Variant(0)}}),
          signal(13, "SPA1", "SPA-BUS", "BI", "QF", "12", {{"#ds_spa_fr", Variant(1)}}),
          signal(14, "SPA1", "SPA-BUS", "BI", "QF", "12",
                 {{"#ds_spa_channel", Variant(4)}, {"#ds_spa_dtype", Variant("E")}}),
          signal(15, "SPA1", "SPA-BUS", "BI", "QF", "12", {{"#ds_spa_dtype", Variant("E")}}),
          signal(16, "SPA1", "SPA-BUS", "BI", "QF", "12", {{"#ds_spa_dtype", Variant("I")}}),
          signal(17, "SPA1", "SPA-BUS", "BI", "QF", "13", {{"#ds_spa_dtype", Variant("E")}}),
          signal(18, "SPA1", "SPA-BUS", "BI", "QF", "12",
                 {{"#ds_spa_channel", Variant(3)}, {"#ds_spa_dtype", Variant("E")}}),
          signal(19, "SPA1", "SPA-BUS", "AI", "Ia", "",
                 {{"#ds_spa_dtype", Variant("i")}, {"#ds_spa_channel", Variant(3)}}),
          // Only general-poll rows: no event row gives a channel or an event.
          signal(20, "SPA2", "SPA-BUS", "BI", "G", "1",
                 {{"#ds_spa_fr", Variant(1)},
                  {"#ds_spa_channel", Variant(1)},
                  {"#ds_spa_dtype", Variant("I")},
                  {"#ds_spa_param_no", Variant(5)}}),
          signal(21, "SPA2", "SPA-BUS", "BI", "G", "1", {{"#ds_spa_fr", Variant(1)}})},
         {{13, "SPA-BUS:  \"Общий опрос\" для данного события уже описан."},
          {14, "SPA-BUS:  Для 'Cобытия' уже задан другой \"Канал\"."},
          {15, "SPA-BUS:  Не заполненно поле  \"Канал\"."},
          {16, "SPA-BUS:  Не установлен флаг \"Общий опрос\" или неправильный \"Тип данных\"."},
          {17, "\"Номер параметра\" сигнала отличается от уже указанного."},
          {18, "SPA-BUS:  Не заполненно поле  \"Параметр\".\nSPA-BUS:  Не заполненно поле  \"Значение события\"."},
          {19, "Не заполненно поле  'Номер параметра'.\nНе заполненно поле  'SPA-BUS::Параметр'.\nНе задан \"Номер "
               "параметра\" сигнала."},
          {21, "SPA-BUS:  \"Общий опрос\" для данного события уже описан."}},
         {{"SPA1", "QF", special::MBUS_Register->name, "12"},
          {"SPA1", "QF", special::MBUS_DataType->name, "E"},
          {"SPA1", "QF", special::SPABUS_Channel->name, "3"},
          {"SPA1", "QF", special::SPABUS_MultiEventList->name, "5,1;7,0;,"},
          {"SPA1", "QF", special::SPABUS_EventFR_Flag->name, "true"},
          {"SPA1", "QF", special::SPABUS_EventFR_Channel->name, "3"},
          {"SPA1", "QF", special::SPABUS_EventFR_DataType->name, "I"},
          {"SPA1", "QF", special::SPABUS_EventFR_FirstParam->name, "20"},
          {"SPA1", "QF", special::SPABUS_EventFR_BitNum->name, "2"},
          {"SPA1", "QF", "&&mbus_read_mark", ""},
          {"SPA1", "Ia", special::SPABUS_Channel->name, "3"},
          {"SPA1", "Ia", special::MBUS_DataType->name, "I"},
          {"SPA2", "G", special::SPABUS_Channel->name, "-1"},
          {"SPA2", "G", special::SPABUS_MultiEventList->name, std::nullopt},
          {"SPA2", "G", special::SPABUS_EventFR_Flag->name, "true"},
          {"SPA2", "G", special::MBUS_Register->name, "1"}}},

        {"IEC 60870-5-103: analog signals need position, ratio and nominal",
         {signal(6, "R103", "МЭК-103", "AI", "Ia", "1", {{"#ds_103_fun", Variant(160)}, {"#ds_103_inf", Variant(148)}}),
          signal(7, "R103", "МЭК-103", "ai", "Ib", "2",
                 {{"#ds_103_fun", Variant(160)}, {"#ds_103_inf", Variant(149)}, {"#ds_103_dtype", Variant("x")}}),
          signal(8, "R103", "МЭК-103", "BI", "Trip", "3", {{"#ds_103_inf", Variant(90)}})},
         {{6, "Не заполненно поле  'МЭК-103::Позиция (POS)'.\nНе заполненно поле  'МЭК-103::Коэф. трансф.'.\nНе "
              "заполненно поле  'МЭК-103::Номинальное значение'."},
          {8, "Не заполненно поле  'МЭК-103::Номер функции (FUN)'."}},
         {{"R103", "Ia", special::MEK103_Information->name, "148"},
          {"R103", "Ia", special::MBUS_DataType->name, std::nullopt},
          {"R103", "Ib", special::MBUS_DataType->name, "X"},
          {"R103", "Ib", "#signal_type", "AI"},
          {"R103", "Trip", special::MBUS_TypeRequest->name, std::nullopt}}},

        {"Modbus variants, 61850 clients and devices.xml names",
         {row(6, "ASC1", "MODBUS (ASCII)"),
          signal(7, "ASC1", "MODBUS (ASCII)", "BI", "S", "1",
                 {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("W")}}),
          {8,
           {{"#device_name", Variant("IED1")},
            {"#device_type", Variant("X")},
            {"#dev_signal_type", Variant("BI")},
            {"#dev_signal_name", Variant("Q0.Pos")},
            {"#dev_signal_no", Variant(1)}},
           "Client61850"},
          row(9, "QR", "QOR"),
          signal(10, "QR", "QOR", "BI", "S", "1", {{"#ds_mbus_dtype", Variant("E")}})},
         {{10, "Не заполненно поле  'QOR::Номер функции (FUN)'."}},
         {{"ASC1", "", "#protocol", "MODBUS"},
          {"ASC1", "", special::device_type->name, "ASCII"},
          {"ASC1", "S", "&&mbus_read_mark", std::nullopt},
          {"IED1", "", "#protocol", "61850"},
          {"IED1", "Q0.Pos", "&&mbus_read_mark", ""},
          {"IED1", "Q0.Pos", special::MBUS_Register->name, "1"},
          {"QR", "S", special::MBUS_DataType->name, std::nullopt}}},

        {"Signal types, names, numbers, 0/1 values, acknowledgement and counts",
         {signal(6, "M", "MODBUS", "XX", "A", "1"), signal(7, "M", "MODBUS", "", "B", "1"),
          signal(8, "M", "MODBUS", "BI", "C,D", "1", {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("W")}}),
          signal(9, "M", "MODBUS", "AI", "E", "1", {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("W")}}),
          signal(10, "M", "MODBUS", "BI", "F", "1",
                 {{"#ds_mbus_fun", Variant(1)},
                  {"#ds_mbus_dtype", Variant("W")},
                  {"#ds_value_of_01", Variant("1/2/3")},
                  {"#ds_kvit_value", Variant("x")}}),
          signal(11, "M", "MODBUS", "BI", "G", "2",
                 {{"#ds_mbus_fun", Variant(1)},
                  {"#ds_mbus_dtype", Variant("W")},
                  {"#ds_mbus_count", Variant(4)},
                  {"#ds_mbus_no_from_count", Variant(5)},
                  {"#ds_kvit_value", Variant(3)}}),
          signal(
              12, "M", "MODBUS", "BI", "H", "3",
              {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("W")}, {"#ds_mbus_no_from_count", Variant(1)}}),
          signal(13, "M", "MODBUS", "BI", "I", "30001",
                 {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("E")}}),
          signal(14, "M", "MODBUS", "BI", "J", "x4", {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("E")}}),
          signal(15, "M", "MODBUS", "BI", "K", "30000",
                 {{"#ds_mbus_fun", Variant(1)}, {"#ds_mbus_dtype", Variant("E")}})},
         {{6, "Неизвестный 'Тип Сигнала' <XX>."},
          {7, "Не задан параметр:  Тип сигнала"},
          {8, "\"Имя\" сигнала не должно содержать символ  =  \",\"."},
          {10, "Некорректное значение поля 'values_of_01'  =  Некорректное выражение..\nНекорректное значение поля "
               "'kvit_value'  =  x.\n\"Номер параметра\"  <1>  уже используется."},
          {11, "Значение поля 'MODBUS::Номер из кол-ва' (5)  не может быть больше  'MODBUS::Количество' (4)."},
          {12, "Не заполненно поле  'MODBUS::Количество'."},
          {13, "SPA-BUS:  \"Номер параметра\" не должен быть больше =  30000."},
          {14, "Некорректное число = <x4>."}},
         {{"M", "C,D", special::MBUS_Register->name, "1"},
          {"M", "E", special::MBUS_Register->name, "1"},
          {"M", "F", special::Discret_01_Values->name, "1/2/3"},
          {"M", "F", special::SignalFlag_KvitVal->name, std::nullopt},
          {"M", "G", special::SignalFlag_KvitVal->name, "3"},
          {"M", "G", special::signals_count->name, std::nullopt},
          {"M", "A", "#signal_type", std::nullopt}}},
    };
    // A reference to the static table, so callers can keep references to its cases for as long as
    // the program runs.
    return all;
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class WorkbookDevices : public CatalogueTest {};

} // namespace

// Runs each case through reset, add, parse and compare. The errors are read after the parse, so it
// makes no difference to the test whether adding or parsing recorded them.
TEST_F(WorkbookDevices, EveryProtocolWithItsRowErrors)
{
    for (const Case& c : cases()) {
        // Cases share row numbers, so a failure is told apart by the case name printed with it.
        SCOPED_TRACE(c.name);
        // Errors outlive a case. Row 6 has an error in the 103 case and none in the case after it,
        // so without this reset the old text would spoil the comparison of the whole map.
        resetErrors(false);
        // Must come before the first row is added, or the devices and rows of the previous case
        // would be parsed along with this one.
        cfgEncoder::resetWorkbookDevices();
        for (const SheetRow& r : c.rows) {
            _mapColumnPCell row(r.number, r.sheet);
            for (const auto& [tag, value] : r.cells)
                row.setValue(tag, value);
            // The comparison goes through string_view because sheet is a plain character pointer,
            // and == on two such pointers would compare addresses instead of text. The protocol
            // cell is added last, after the case's own cells, and before the row is handed over.
            if (std::string_view(r.sheet) == "Client61850")
                row.setValue("#device_protocol", Variant("61850")); // as the sheet's reader does
            cfgEncoder::addWorkbookDeviceRow(row);
        }
        // Called once, after the last row: signals such as QF are spread over several rows and are
        // complete only when all of them have been added.
        cfgEncoder::parseWorkbookDevices();

        // Flattens the errors from sheet and row to row alone. If two sheets had an error on the
        // same number, the sheet visited later would replace the text of the other.
        std::map<int, std::string> errors;
        for (const auto& [sheet, rows] : sheetErrors())
            for (const auto& [number, text] : rows)
                errors[number] = text;
        // A mismatch here does not stop the case; the cells are still checked, so one run shows
        // both kinds of difference.
        EXPECT_EQ(errors, c.errors);

        const _mapDeviceData& devices = cfgEncoder::workbookDevices();
        for (const Expect& e : c.cells) {
            SCOPED_TRACE(e.device + " " + e.signal + " " + e.tag);
            // A failed ASSERT returns from the test function, so the remaining cells and cases are
            // not run. It guards the at() below, which needs the device to exist.
            ASSERT_TRUE(devices.contains(e.device));
            const stDeviceData& device = devices.at(e.device);
            // A pointer rather than a reference, because it is switched to the signal's cells
            // below; an empty signal name keeps it on the settings.
            const _mapStringString* cells = &device.settings;
            if (!e.signal.empty()) {
                // A missing signal is accepted when no value is expected. Signal A of the last
                // case, refused for its type XX, passes whether it was dropped entirely or kept
                // without "#signal_type".
                ASSERT_TRUE(device.signals.contains(e.signal) || !e.value);
                // Nothing is left to compare for an absent signal, and at() below would fail on
                // it.
                if (!device.signals.contains(e.signal))
                    continue;
                cells = &device.signals.at(e.signal);
            }
            const auto it = cells->find(e.tag);
            if (e.value) {
                // Has to be an ASSERT, since the next line dereferences the iterator and must not
                // do so at the end.
                ASSERT_NE(it, cells->end());
                EXPECT_EQ(it->second, *e.value);
            } else {
                EXPECT_EQ(it, cells->end());
            }
        }
    }
}

// Checks that a reset drops both the parsed devices and the rows collected for parsing.
TEST_F(WorkbookDevices, DevicesOfARunAreGoneInTheNext)
{
    // The catalogue is shared by the whole process, so another test may have left devices behind.
    cfgEncoder::resetWorkbookDevices();
    _mapColumnPCell row(6, "Devices");
    row.setValue("#device_name", Variant("D"));
    row.setValue("#device_protocol", Variant("QOR"));
    cfgEncoder::addWorkbookDeviceRow(row);
    cfgEncoder::parseWorkbookDevices();
    // Shows that the row really makes a device; without this the empty results below would prove
    // nothing.
    EXPECT_TRUE(cfgEncoder::workbookDevices().contains("D"));
    cfgEncoder::resetWorkbookDevices();
    EXPECT_TRUE(cfgEncoder::workbookDevices().empty());
    // Parsing again without adding a row would bring D back if the reset had kept the collected
    // rows.
    cfgEncoder::parseWorkbookDevices();
    EXPECT_TRUE(cfgEncoder::workbookDevices().empty());
}
