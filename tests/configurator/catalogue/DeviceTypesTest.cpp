// Device types applied to devices (settings, signals, presets into table rows), the general poll of SPA-BUS
// signals, and the recalculation tables.
#include "CatalogueTestSupport.h"

#include "kernel/mapColumnPCell.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagVocabulary.h"

#include "platform/win/Folders.h"

using namespace pellimor;
using cattest::CatalogueTest;
using platform::text::Variant;
namespace fs = std::filesystem;

namespace {

// Runs against a private copy of the sample's description files, so that a test can replace
// devices.xml without touching the sample. Workbook types are handed to cfgEncoder as sheet rows
// and take effect in the tests after parseWorkbookDevices.
class DeviceTypes : public CatalogueTest {
protected:
    // The sample installation with devices.xml replaced by `devices` (when given).
    void load(const std::string& devices = {})
    {
        // copy_file does not create folders, so the target folder has to exist first.
        fs::create_directories(dir / "Pellimor/Настройки");
        for (const char* file : {"system.xml", "user.xml", "devices.xml"})
            fs::copy_file(testsupport::samplePath("Pellimor/Настройки") / file, dir / "Pellimor/Настройки" / file,
                          fs::copy_options::overwrite_existing);
        // Written after the copying, which would otherwise overwrite it. With an empty argument
        // the sample's own devices.xml stays.
        if (!devices.empty())
            testsupport::writeFile(dir / "Pellimor/Настройки/devices.xml", devices);
        useSample();
        // The copy must be named before the two change tests below, because they lead to the
        // loading. The ASSERT lines leave only this helper when they fail; the calling test goes
        // on.
        useProgramFolder(dir / "Pellimor");
        ASSERT_FALSE(Globals::catalogueChanged());
        ASSERT_TRUE(cfgEncoder::descriptionFilesChanged() && cfgEncoder::loadDescriptionFiles());
        // The workbook's types are held by cfgEncoder and not by the fixture, so those of an
        // earlier test have to be cleared here.
        cfgEncoder::resetWorkbookDevices();
    }

    // A workbook device type made of sheet rows.
    void workbookDevice(const std::string& name, const std::string& protocol,
                        std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        // One row is made for each pair, with the name and protocol repeated in it, so the rows of
        // a type are joined by its name. A pair needs its own row because a row holds one setting
        // or one extra parameter.
        for (const auto& [key, value] : pairs) {
            _mapColumnPCell row(6, "Devices");
            row.setValue("#device_name", Variant(name));
            row.setValue("#device_protocol", Variant(protocol));
            // The prefix "extra:" chooses the columns and its 6 characters are cut off:
            // "extra:МЭК:  Общий опрос (сек)" gives the id "МЭК:  Общий опрос (сек)", while "A::B"
            // goes whole into the settings column.
            const bool extra = std::string_view(key).starts_with("extra:");
            row.setValue(extra ? "#extra_params_id" : "#settings_field",
                         Variant(std::string(key).substr(extra ? 6 : 0)));
            row.setValue(extra ? "#extra_params_value" : "#settings_value", Variant(value));
            cfgEncoder::addWorkbookDeviceRow(row);
        }
    }

    // Makes a device row with the type name under the "src_" tag. Without a component the cell is
    // left out altogether, which the orphan case below relies on.
    _mapColumnPCell deviceRow(const std::string& type, const std::string& component = {})
    {
        _mapColumnPCell row(12, "Interface");
        row.setValue("src_#module_type", Variant(type));
        if (!component.empty())
            row.setValue(special::CustomMBUS_Task->name, Variant(component));
        return row;
    }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(DeviceTypes, TheWorkbooksTypesComeFirst)
{
    load();
    // The answer comes from the type's protocol, and type names are matched with their case:
    // "mb-meter" finds nothing and counts as not MODBUS.
    EXPECT_TRUE(cfgEncoder::isModbusDevice(deviceRow("MB-METER")));
    EXPECT_FALSE(cfgEncoder::isModbusDevice(deviceRow("SPA-RELAY")));
    EXPECT_FALSE(cfgEncoder::isModbusDevice(deviceRow("mb-meter")));
    // The same name now exists in both sources. The workbook's QOR protocol wins over the MODBUS
    // of devices.xml, so the answer turns to false.
    workbookDevice("MB-METER", "QOR", {{"A::B", "1"}});
    cfgEncoder::parseWorkbookDevices();
    EXPECT_FALSE(cfgEncoder::isModbusDevice(deviceRow("MB-METER")));
}

TEST_F(DeviceTypes, ATypesSettingsAndSignalsGoIntoANewDevice)
{
    load();
    _mapColumnPCell parameters(12, "Interface");
    // Filled before the call to show that a type only adds the cells a row lacks.
    parameters.setValue(special::device_type->name, Variant("Своё"));
    _mapSignalRows signals;
    ASSERT_TRUE(cfgEncoder::loadDeviceTypeData("MB-METER", parameters, signals));
    EXPECT_EQ(parameters.getText(special::device_type->name), "Своё"); // a cell the row has keeps its value
    EXPECT_EQ(parameters.getText("#protocol"), "MODBUS");
    EXPECT_EQ(parameters.getText(special::CustomMBUS_Task->name), "MODBUS_M");
    EXPECT_EQ(parameters.getText(special::ConfiguratorCustomName->name), "MBMeter");
    ASSERT_EQ(signals.size(), 5u);
    // The bit index and the 0/1 values come from the type's signal, and the signal rows are keyed
    // by signal id.
    EXPECT_EQ(signals.at("Door").getText(special::AutoAlg_BitIndex->name), "3");
    EXPECT_EQ(signals.at("Door").getText(special::Discret_01_Values->name), "0/1");
    EXPECT_EQ(signals.at("Ia").getText("#module_channel"), "7");
    // These rows come from a device type and not from a sheet, so they carry no sheet row number.
    EXPECT_EQ(signals.at("Ia").m_nRow, -1);
    // An unknown type is answered with false.
    EXPECT_FALSE(cfgEncoder::loadDeviceTypeData("Unknown", parameters, signals));

    // "NULL" is no value; "null" is one. A signal's empty marks are no values either.
    workbookDevice("IECDEV", "МЭК", {{"extra:МЭК:  Общий опрос (сек)", "NULL"}});
    // The extra parameter's name is in lower case here and is still recognised, so the two types
    // differ only in the spelling of the value.
    workbookDevice("IECDEV2", "МЭК", {{"extra:мэк:  общий опрос (сек)", "null"}});
    cfgEncoder::parseWorkbookDevices();
    _mapColumnPCell first, second;
    ASSERT_TRUE(cfgEncoder::loadDeviceTypeData("IECDEV", first, signals));
    ASSERT_TRUE(cfgEncoder::loadDeviceTypeData("IECDEV2", second, signals));
    EXPECT_FALSE(first.contains(special::MEK_Interrogate->name));
    EXPECT_EQ(second.getText(special::MEK_Interrogate->name), "null");
    // A fresh map, so that QF can only have come from SPA-RELAY; "signals" already holds the rows
    // of MB-METER.
    _mapSignalRows spa;
    ASSERT_TRUE(cfgEncoder::loadDeviceTypeData("SPA-RELAY", first, spa));
    EXPECT_FALSE(spa.at("QF").contains("&&mbus_read_mark"));
    EXPECT_EQ(spa.at("QF").getText(special::SPABUS_MultiEventList->name), "5,1;7,0");
}

TEST_F(DeviceTypes, PresetsGoIntoTheDeviceRowAndTheLineRow)
{
    load();
    // The keys cover the ways a preset can go. Two pieces name a table of the device's own
    // component, three pieces name the component too, and one piece names no table. LLC/Interfaces
    // belongs to the line, another LLC table to both rows, the rest to the device.
    workbookDevice("W", "MODBUS",
                   {{"DeviceCONFIG::Timeout", "300"},
                    {"LLC::Interfaces::Pause", "20"},
                    {"LLC::SegmentReserve::LinkIndex", "5"},
                    {"PeriodCONFIG::Period", "100"},
                    {"Alone", "1"}});
    cfgEncoder::parseWorkbookDevices();
    // The component decides where the two-piece keys are looked up: DeviceCONFIG::Timeout becomes
    // MODBUS_M / DeviceCONFIG / Timeout.
    _mapColumnPCell device = deviceRow("W", "MODBUS_M");
    _mapColumnPCell line(4, "Interface");
    cfgEncoder::applySettingsData(device, &line);
    // The preset is stored under the tag bound to its field, which in these cases is "*app_tag_"
    // and the field name in lower case.
    EXPECT_EQ(device.getText("*app_tag_timeout"), "300");
    EXPECT_EQ(device.getText("*app_tag_period"), "100");
    EXPECT_EQ(device.getText("*app_tag_linkindex"), "5"); // another LLC table: both rows
    EXPECT_FALSE(device.contains("*app_tag_pause"));      // LLC/Interfaces: the line only
    EXPECT_EQ(line.getText("*app_tag_pause"), "20");
    EXPECT_EQ(line.getText("*app_tag_linkindex"), "5");
    EXPECT_FALSE(line.contains("*app_tag_timeout"));
    EXPECT_EQ(logged(), std::vector<std::string>{}); // a one-piece key of a device with a component: skipped

    // Without a line row, what is meant for the line is dropped; the shared empty row is never written.
    _mapColumnPCell alone = deviceRow("W", "MODBUS_M");
    // g_rowEmpty is shared and const, so a write through this cast would show up in every other
    // user of it. It has to be treated like the null pointer in the next call.
    cfgEncoder::applySettingsData(alone, const_cast<_mapColumnPCell*>(g_rowEmpty));
    cfgEncoder::applySettingsData(alone, nullptr);
    EXPECT_TRUE(g_rowEmpty->empty());
    EXPECT_EQ(alone.getText("*app_tag_linkindex"), "5");

    // A device whose constructor gave it no component.
    _mapColumnPCell orphan = deviceRow("W");
    // The message comes once for each of the five presets, the one-piece "Alone" and the full LLC
    // keys included, so the component is required before the key is looked at.
    cfgEncoder::applySettingsData(orphan, &line);
    const std::string missing = "ОШИБКА В Программе!!!  cfgEncoder::applySettingsData:  Для модуля типа 'W' в "
                                "'qorDevices' не задано поле \"Core::CustomMBUS_Task\".";
    EXPECT_EQ(logged(), std::vector<std::string>(5, missing));
    _mapColumnPCell unknown = deviceRow("Unknown");
    cfgEncoder::applySettingsData(unknown, &line);
    // The log is not cleared in between: still five messages means that an unknown type is passed
    // over in silence.
    EXPECT_EQ(logged().size(), 5u);
}

TEST_F(DeviceTypes, EmptyPresetKeysAndValues)
{
    // The faults must pass the loading unreported, which the ASSERT below checks, so that the
    // messages after it come from applySettingsData alone.
    load(R"(<DevParams><DevicesList><Device id="E" protocol="MODBUS" component="MODBUS_M"><Settings>
           <Set Field="" value="1"/><Set Field="DeviceCONFIG::Timeout" value=""/><Set Field="DeviceCONFIG::Nothing" value="2"/>
           </Settings></Device></DevicesList></DevParams>)");
    ASSERT_EQ(logged(), std::vector<std::string>{});
    _mapColumnPCell device = deviceRow("E", "MODBUS_M");
    cfgEncoder::applySettingsData(device, nullptr);
    // The presets are taken in key order and not in document order: the empty key first, then
    // "DeviceCONFIG::Nothing", then "DeviceCONFIG::Timeout", although Timeout stands before
    // Nothing in the text.
    EXPECT_EQ(logged(), (std::vector<std::string>{"Field is empty",
                                                  "СИСТЕМНАЯ ОШИБКА!   [cfgEncoder::getAppendedFieldTag] "
                                                  "taskmoduleQOR.xml = В Компонентe <MODBUS_M> в Таблице "
                                                  "<DeviceCONFIG> отсутствует Поле <Nothing>.",
                                                  "value is empty"}));
    // None of the three presets wrote a cell; the two are the type and the component from
    // deviceRow.
    EXPECT_EQ(device.size(), 2u); // the two cells it came with
}

// Needs no fixture, because the key is split without any loaded description.
TEST(DeviceTypeKeys, SettingKeysNameTablesAndFields)
{
    struct Case {
        const char* key;
        TaskTable table;
        const char* field;
    };
    // With three pieces the component is in the key and a fourth piece is ignored. With two, "Dev"
    // fills in as the component, and a leading "::" does not count as a piece. A single piece
    // gives neither table nor field.
    const Case cases[] = {
        {"A::B::C", {"A", "B"}, "C"},
        {"A::B::C::D", {"A", "B"}, "C"},
        {"B::C", {"Dev", "B"}, "C"},
        {"::B::C", {"Dev", "B"}, "C"},
        {"C", {}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        const auto [table, field] = cfgEncoder::parseSettingKey(c.key, "Dev");
        EXPECT_EQ(table, c.table) << c.key;
        EXPECT_EQ(field, c.field) << c.key;
    }
}

TEST_F(DeviceTypes, GeneralPollOfASpaBusSignal)
{
    struct Case {
        const char *channel, *dataType, *parameter;
        std::string errors;
        bool set;
    };
    // With all three fields empty there is one general message; once one is filled, the others are
    // named one by one, joined by a line break. Type E is refused in either case, and "i" is
    // stored as "I".
    const Case cases[] = {
        {"", "", "", "Не заполнены параметры \"Общего опроса\"", false},
        {"3", "", "", "Не заполненно поле  'SPA-BUS::Тип данных'.\nНе заполненно поле  'SPA-BUS::Параметр'.", false},
        {"3", "e", "20", "SPA-BUS:  Для \"Общего опроса\" 'Тип данных' не может быть = 'E'.", false},
        {"3", "i", "20", "", true},
    };
    for (const Case& c : cases) {
        // The cases share sheet row 7, so the errors of the previous case have to go first.
        resetErrors(false);
        // An empty text in a case means that the cell is left out, not that it holds an empty
        // value.
        _mapColumnPCell row(7, "Devices");
        for (const auto& [tag, value] :
             {std::pair{"#ds_spa_channel", c.channel}, std::pair{"#ds_spa_dtype", c.dataType},
              std::pair{"#ds_spa_param_no", c.parameter}})
            if (*value)
                row.setValue(tag, Variant(value));
        // The signal number and the bit are filled in all the cases, and the first case shows that
        // they do not count as general poll parameters.
        row.setValue("#dev_signal_no", Variant(12));
        row.setValue("#ds_spa_fr_bit", Variant(2));
        _mapStringString signal;
        cfgEncoder::addSpaBusGeneralPoll(signal, row);
        const auto errors = sheetErrors();
        // sheetErrors is keyed by sheet and then by row; no entry at all is read as no error.
        EXPECT_EQ(errors.empty() ? std::string() : errors.at("Devices").at(7), c.errors);
        // The signal is all or nothing: after an error not even the number 12 is written.
        if (c.set)
            EXPECT_EQ(signal, (_mapStringString{{special::MBUS_Register->name, "12"},
                                                {special::SPABUS_EventFR_BitNum->name, "2"},
                                                {special::SPABUS_EventFR_Channel->name, "3"},
                                                {special::SPABUS_EventFR_DataType->name, "I"},
                                                {special::SPABUS_EventFR_FirstParam->name, "20"},
                                                {special::SPABUS_EventFR_Flag->name, "true"}}));
        else
            EXPECT_TRUE(signal.empty());
    }
}

TEST_F(DeviceTypes, RecalculationTablesByTrimmedUpperCaseName)
{
    load();
    // An unknown name gives a null pointer, not an empty table.
    EXPECT_EQ(cfgEncoder::findTransformTable("x"), nullptr);
    for (const auto& [number, name, first, second] :
         {std::tuple{4, " pt100x ", Variant(0), Variant(100.5)}, std::tuple{6, "PT100X", Variant(), Variant()},
          std::tuple{5, "Давление 0-16", Variant(1), Variant("2")}, std::tuple{7, "", Variant(3), Variant(4)},
          std::tuple{8, "pt100X", Variant(10), Variant(139)}}) {
        // An absent name or value is left out of the row, so number 6 has a name only and number 7
        // has values only.
        _mapColumnPCell row(number, "Sensors");
        if (*name)
            row.setValue("#sensor_name", Variant(name));
        if (!first.isEmpty())
            row.setValue("#sensor_ev", first);
        if (!second.isEmpty())
            row.setValue("#sensor_fv", second);
        cfgEncoder::addSensorTableRow(row);
    }
    const TransformTable* pt = cfgEncoder::findTransformTable("Pt100x ");
    ASSERT_NE(pt, nullptr);
    // Rows 4, 6 and 8 give three points in the order they were added, because their names are
    // equal once trimmed and put in upper case. Row 7 has no name and joins neither table, not
    // even that of the row before it.
    ASSERT_EQ(pt->size(), 3u);
    EXPECT_EQ((*pt)[0].at(special::BufferValue2->name), Variant(100.5));
    // A row without values still takes its place as an empty point, so the points after it keep
    // their positions.
    EXPECT_TRUE((*pt)[1].empty());
    EXPECT_EQ((*pt)[2].at(special::BufferValue1->name), Variant(10));
    // The workbook's table hides devices.xml's of the same name, until the next Sensors sheet.
    const TransformTable* pressure = cfgEncoder::findTransformTable(" давление 0-16");
    ASSERT_NE(pressure, nullptr);
    // Only the workbook's single point is seen; the two sources are not merged.
    EXPECT_EQ(pressure->size(), 1u);
    cfgEncoder::clearSensorTables();
    // Looked up anew, since the earlier pointer referred to the workbook's table. Now the three
    // points of devices.xml show again, while PT100X existed only in the workbook and is gone.
    EXPECT_EQ(cfgEncoder::findTransformTable(" давление 0-16")->size(), 3u);
    EXPECT_EQ(cfgEncoder::findTransformTable("PT100X"), nullptr);
    // The points outlive the run's cells: they are the table's own values.
    g_lstCellValues->clear();
    EXPECT_EQ(cfgEncoder::findTransformTable("ДАВЛЕНИЕ 0-16")->back().at(special::BufferValue2->name), Variant(160));
}
