// devices.xml: device types with their settings, signals and presets, every check with its message, the link
// fields of a component's device table, and the recalculation tables.
#include "CatalogueTestSupport.h"

#include "vocabulary/SpecialTags.h"
#include "xml/XMLErrors.h"

using namespace pellimor;
using cattest::CatalogueTest;

namespace {

// One device whose faulty elements give one message or more, followed by a repeated id, an id
// differing only in case, and three tables. Messages are expected in document order, so moving an
// element moves its message too. The first extra parameter is refused for its two characters "1/";
// the second has the same name in another case and no outer spaces, and its "2/3" becomes the
// device default. Q1 below takes that default.
const char* kChecks = R"xml(<DevParams><DevicesList>
  <Device id="R1" protocol="Spa-Bus" extra_type="X" configurator_name="Relay">
    <ExtraParams><Param id=" discret 0/1 VALUES " value="1/"/><Param id="Discret 0/1 values" value="2/3"/><Param id="other" value="x"/></ExtraParams>
    <Signal type="bi" id=" Q1 " No="5"/>
    <Signal type=" AI" id="Bad" No="6"/>
    <Signal type="AI" id="Q1" No="7"/>
    <Signal type="AI" id="A,B" No="8"/>
    <Signal type="BI" id="Ev" No="12" dataType="e" firstParam="20" firstParam_b="4" firstParam_c="7" value_c="0" firstParam_FR="9"/>
    <Signal type="BI" id="Ev2" No="13" dataType="E" firstParam="21" spa_channel_FR="3" dataType_FR="I" firstParam_FR="30"/>
    <Signal type="BI" id="Big" No="30001" dataType="E"/>
    <Signal type="BI" id="NotNum" No="x1" dataType="E"/>
    <Signal type="BI" id="V01" No="14" values_of_01="1/2/3"/>
    <Signal type="BO" id="Out" No="15" kvit_value="x"/>
    <Signal type="BO" id="Out2" No="15" kvit_value="2"/>
    <Signal type="AI" id="C1" No="16" count="4" No_from_count="5"/>
    <Signal type="AI" id="C2" No="17" No_from_count="1"/>
    <Signal type="AI" id="C3" No="18" count="abc" No_from_count="0"/>
    <Signal type="AI" id="NoNum"/>
    <Settings><Set Field="A::B" value="1"/><Set Field="A::B" value="2"/></Settings>
  </Device>
  <Device id="R1" protocol="MODBUS"><Settings><Set Field="X::Y" value="9"/></Settings></Device>
  <Device id="r1" protocol="MODBUS (ASCII)"><Signal type="BI" id="S" No="1"/></Device>
</DevicesList>
<ATableTransformsList>
  <Table id=" pt-a "><Item EV="0" PV="100"/><Item EV="100" PV="138"/></Table>
  <Table id="PT-A"><Item EV="1" PV="1"/></Table>
  <Table id="Давление"/>
</ATableTransformsList></DevParams>)xml";

// Feeds a devices.xml text straight to loadDevicesData and keeps the results in the fixture's own
// maps, so the checks do not go through the installation's device list.
class DeviceCatalogue : public CatalogueTest {
protected:
    void load(const std::string& xml)
    {
        // The text goes through a real file because loadDevParamsDocument takes a path. Both maps
        // are emptied first, since an id left from an earlier load would count as already
        // described.
        testsupport::writeFile(dir / "devices.xml", xml);
        devices.clear();
        tables.clear();
        cfgEncoder::loadDevicesData(loadDevParamsDocument(dir / "devices.xml"), &devices, &tables);
    }

    testsupport::TempDir dir;
    _mapDeviceData devices;
    _mapTransformTables tables;
};

} // namespace

TEST_F(DeviceCatalogue, EveryCheckWithItsMessage)
{
    // The whole log is compared, so an extra message fails the test as surely as an absent one.
    // V01 ends in two full stops: checkValuesOf01 returns "Некорректное выражение." with its own
    // stop and the message adds another, while "Недопустимая длина (2)" comes without one.
    load(kChecks);
    const std::string d = "ОШИБКА!!!  <devices.xml>   Устройство \"R1\":  ";
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            d + "доп. параметр ' discret 0/1 VALUES '  =  Недопустимая длина (2).",
                            d + "Неизвестный тип сигнала  =  \" AI\".",
                            d + "[BI, 5]  ID-сигнала  <Q1>  повторно используется в  [AI, 7].",
                            d + "[AI]  ID-сигнала  <A,B>  с Номером  <8>  не должен содержать символ  =  \",\".",
                            d + "[BI]  Не задан(о)  <value_b>  для  <firstParam_b>.",
                            d + "[BI]  Для 'Event' не задан параметр  <spa_channel_FR>.",
                            d + "[BI]  Для 'Event' не задан параметр  <dataType_FR>.",
                            d + "[BI]  Номер сигнала (No)  <Big>  не может быть больше 30000  =  30001.",
                            d + "[BI, NotNum]  Некорректное значение поля 'No'  =  x1.",
                            d + "[BI, V01]  Некорректное значение поля 'values_of_01'  =  Некорректное выражение..",
                            d + "[BO, Out]  Некорректное значение поля 'kvit_value'  =  x.",
                            d + "[BO]  Номер сигнала  <15>  уже используется  =  \"Out2\".",
                            d + "[AI, C1]  Значение 'No_from_count' (5)  не может быть больше  'count' (4).",
                            d + "[AI, C2]  Необходимо заполнить поле 'count'.",
                            d + "[AI]  Не задан номер сигнала ('No')  =  \"NoNum\".",
                            "ОШИБКА!!!  <devices.xml>   Устройство  \"R1\"  уже описано.",
                            "ОШИБКА!!!  <devices.xml>   Таблица пересчета  \"PT-A\"  уже описана.",
                        }));

    ASSERT_EQ(devices.size(), 2u); // "R1" and "r1": case counts
    const stDeviceData& r1 = devices.at("R1");
    // The protocol is stored in upper case, "Spa-Bus" as "SPA-BUS", while the other two settings
    // keep their spelling.
    EXPECT_EQ(r1.settings, (_mapStringString{{"#protocol", "SPA-BUS"},
                                             {special::ConfiguratorCustomName->name, "Relay"},
                                             {special::device_type->name, "X"}}));
    // A::B is set twice inside R1 as well; the first value, 1, stays and no message is given.
    EXPECT_EQ(r1.presets, (_mapStringString{{"A::B", "1"}})); // the repeated device adds nothing
    // The id " Q1 " is trimmed to "Q1", so the AI signal No 7 collides with it. The first one
    // stays: type BI, register 5.
    EXPECT_EQ(r1.signals.at("Q1"), (_mapStringString{{"#signal_type", "BI"},
                                                     {special::Discret_01_Values->name, "2/3"},
                                                     {special::MBUS_Register->name, "5"},
                                                     {"&&mbus_read_mark", ""}}));
    // Ev has firstParam_b without value_b, which is reported and left out, and the complete pair
    // c, which gives "7,0". Its plain firstParam 20 does not enter the list.
    EXPECT_EQ(r1.signals.at("Ev").at(special::SPABUS_MultiEventList->name), "7,0");
    // Of the general poll Ev fills only firstParam_FR, so the two absent fields are reported and
    // no flag is set.
    EXPECT_FALSE(r1.signals.at("Ev").contains(special::SPABUS_EventFR_Flag->name));
    // Ev2 has no lettered pairs, so its plain firstParam 21 makes the list, with 0 as the value.
    EXPECT_EQ(r1.signals.at("Ev2").at(special::SPABUS_MultiEventList->name), "21,0");
    EXPECT_EQ(r1.signals.at("Ev2").at(special::SPABUS_EventFR_Flag->name), "true");
    // Channel, data type and parameter are enough for the flag; the absent bit number is stored as
    // an empty text.
    EXPECT_EQ(r1.signals.at("Ev2").at(special::SPABUS_EventFR_BitNum->name), "");
    EXPECT_EQ(r1.signals.at("V01").at(special::Discret_01_Values->name), "1/2/3"); // written all the same
    // A bad kvit_value is dropped but its signal is kept.
    EXPECT_FALSE(r1.signals.at("Out").contains(special::SignalFlag_KvitVal->name));
    // Out2 repeats number 15 and is reported, yet it is stored with its values, unlike a repeated
    // id.
    EXPECT_EQ(r1.signals.at("Out2").at(special::SignalFlag_KvitVal->name), "2");
    EXPECT_FALSE(r1.signals.at("Out2").contains(special::Discret_01_Values->name)); // an output takes no device default
    // A count that is no number gives no message here, and its text is stored as written.
    EXPECT_EQ(r1.signals.at("C3").at(special::signals_count->name), "abc");
    // The type is not trimmed: " AI" is unknown, and the signal is lost with it.
    EXPECT_FALSE(r1.signals.contains("Bad"));
    EXPECT_FALSE(r1.signals.contains(" Q1 "));
    // The exact text "MODBUS" is needed to leave the marks out.
    EXPECT_TRUE(devices.at("r1").signals.at("S").contains("&&mbus_read_mark"));

    ASSERT_EQ(tables.size(), 2u);
    // The name " pt-a " is stored trimmed and in upper case, so the later "PT-A" is a repeat and
    // its point 1/1 is not added: two points remain.
    const TransformTable& pt = tables.at("PT-A");
    ASSERT_EQ(pt.size(), 2u);
    // EV goes to BufferValue1 and PV to BufferValue2, both as numbers.
    EXPECT_EQ(pt[1].at(special::BufferValue1->name), platform::text::Variant(100));
    EXPECT_EQ(pt[1].at(special::BufferValue2->name), platform::text::Variant(138));
    // A table without points is still entered, and Cyrillic names are put in upper case too.
    EXPECT_TRUE(tables.at("ДАВЛЕНИЕ").empty());
}

TEST_F(DeviceCatalogue, AnUnreadablePointEndsTheLoad)
{
    // An EV of 256, no EV at all and an EV that is not a number end the load with an exception,
    // where the checks above only log a message and go on. EV 100 in kChecks loads.
    for (const char* item : {"<Item EV=\"256\" PV=\"1\"/>", "<Item PV=\"1\"/>", "<Item EV=\"x\" PV=\"1\"/>"}) {
        testsupport::writeFile(dir / "devices.xml", std::string("<DevParams><ATableTransformsList><Table id=\"t\">") +
                                                        item + "</Table></ATableTransformsList></DevParams>");
        tables.clear();
        EXPECT_THROW(cfgEncoder::loadDevicesData(loadDevParamsDocument(dir / "devices.xml"), &devices, &tables),
                     EConvertError)
            << item;
    }
}

TEST_F(DeviceCatalogue, AComponentsDeviceTableGetsItsLinkFields)
{
    useSample();
    // This call loads the catalogue and still answers false, so it has to come before the
    // description files are loaded.
    ASSERT_FALSE(Globals::catalogueChanged());
    ASSERT_TRUE(cfgEncoder::descriptionFilesChanged() && cfgEncoder::loadDescriptionFiles());
    const auto& fields = cfgEncoder::taskDescriptions().at("MODBUS_M").tables.at("DeviceCONFIG").fields;
    EXPECT_EQ(fields.at("LinkIndex").tag.name, special::link_index->name);
    EXPECT_EQ(fields.at("DiscretState").tag.name, special::link_discret->name);
    EXPECT_FALSE(fields.at("DiscretState").useDictionary);
    EXPECT_EQ(fields.at("PAddress").tag.name, "#module_addr");
    EXPECT_EQ(logged(), std::vector<std::string>{});

    // The component check looks in the descriptions loaded above, so this load must follow them.
    // "Nothing" is not described at all; AIST_Slave is described but has no DeviceCONFIG table,
    // and gets a different message.
    load(R"(<DevParams><DevicesList><Device id="A" component="Nothing"/><Device id="B" component="AIST_Slave"/>
            </DevicesList></DevParams>)");
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "СИСТЕМНАЯ ОШИБКА!   [cfgEncoder::loadDevicesData] В system.xml = Не найдено/отсутствует "
                            "описание Компонента с именем <Nothing>.",
                            "СИСТЕМНАЯ ОШИБКА!   [cfgEncoder::loadDevicesData]  system.xml = в описании Компонента "
                            "<AIST_Slave> не найдена/отсутствует Таблица <DeviceCONFIG>."}));
    // Both devices are kept in spite of their component errors.
    EXPECT_EQ(devices.size(), 2u);
}
