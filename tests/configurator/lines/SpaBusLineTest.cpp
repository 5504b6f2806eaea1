// SPA-BUS lines and devices: the master-only role, the device table per line instance, the retranslation cell of a
// device row, the empty line, the address limit, and the completion of signal rows into parameter, event and
// fault-record rows with the table numbers the device row carries.
#include "LineFixture.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerTagSets.h"
#include "devices/devSPABUS.h"
#include "lines/intfSPABUS.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>

using namespace pellimor;
using linetest::LineTest;

namespace {

// Lines and devices are made from rows as the workbook would give them, signal descriptions are
// put into the device by hand, and processSignal then turns signal rows into table rows. The
// expected strings join cells with " | " in the order of a tag list, so changing the order here
// means changing the expectations. The last argument of dump picks the table instance, one per
// line. A device must be described before its signals are processed.
std::vector<std::string> paramTags()
{
    return {"#signal_name",
            special::SPABUS_RequestType->name,
            special::SPABUS_Channel->name,
            special::MBUS_DataType->name,
            special::SPABUS_FirstParam->name,
            special::SPABUS_LastParamaOrSize->name,
            special::MBUS_ProcID->name,
            "#module_channel",
            special::SPABUS_EventFR_Flag->name};
}
// One listed event fills the last two columns: the pair "5,1" gives event 5 with value 1, so a row
// reads "12 | 3 | 5 | 1" for module channel 12 and SPA channel 3.
std::vector<std::string> eventTags()
{
    return {"#module_channel", special::SPABUS_Channel->name, special::SPABUS_FirstParam->name,
            special::SPABUS_EventValue->name};
}

// Wraps the three steps the tests share: a line, a device on it, and a signal that names one of
// the device's channels.
class SpaBusTest : public LineTest {
protected:
    qorInterface* spaLine(int number, const char* port, const char* role = "Мастер")
    {
        _mapColumnPCell& r = iface(
            number,
            {{"#controller_port", port}, {"#protocol", "SPA-BUS"}, {"#role", role}, {"#interface_type", "RS485"}});
        return controller->addInterface(r, std::string());
    }
    // The port is taken from the line itself, so the device row always matches it. Null means that
    // the line gave no device or one of another class, and tests that go on to use the device
    // check for it or rely on a valid address.
    devSPABUS* spaDevice(qorInterface* line, int number, Variant address)
    {
        _mapColumnPCell& r = device(number, line->port().c_str(), "SPA-RELAY", address);
        return dynamic_cast<devSPABUS*>(line->processDeviceRow(r));
    }
    // A description of the device type: the cells a signal of that identifier is completed from.
    static void describe(devSPABUS* device, const std::string& id,
                         std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        _mapColumnPCell description;
        for (const auto& [tag, value] : cells)
            description.setValue(tag, value);
        // Assignment replaces an earlier description of the same identifier as a whole; cells of
        // the two are not merged.
        device->m_signalDescriptions[id] = description;
    }
    // A Signals-sheet row naming a channel of the device.
    _mapColumnPCell& signal(int number, const char* type, const char* channel, const char* name = "s")
    {
        // The row is stored in the fixture and handed out by reference, because processSignal
        // writes its results into it and tests read them from there afterwards.
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        r.setValue("#signal_type", std::string(type));
        r.setValue("#signal_name", std::string(name));
        r.setValue("#module_type", std::string("SPA-RELAY"));
        r.setValue("src_#module_type", std::string("SPA-RELAY"));
        r.setValue("#module_channel", std::string(channel));
        // The cells with the "src_" prefix repeat the cells as entered, apart from the working
        // cells, which completion may overwrite: a channel "Ia" ends up as 13 in the parameter
        // table.
        r.setValue("src_#module_channel", std::string(channel));
        r.setValue("src_#signal_globalnum", 7);
        return r;
    }
};

TEST_F(SpaBusTest, OnlyTheMasterRoleFilesItsDevicesOneInstancePerLine)
{
    qorInterface* slave = spaLine(10, "A", "Слейв");
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getTypeCode(), 0x900u);
    // The second message follows from the first: the role is part of the protocol key, and there
    // is no entry for the key made with the slave role.
    EXPECT_EQ(errorsOf(10), (std::vector<std::string>{"Для 'Протокола'  <SPA-BUS>  'Роль'  <Слейв>  не поддерживается.",
                                                      "Не найден 'Протокол'  <SPA-BUS Слейв>."}));
    // The slave line still hands out a device object, so a non-null result alone does not mean
    // that the device was filed; the table check further down shows that.
    ASSERT_NE(spaDevice(slave, 11, 1), nullptr);

    qorInterface* first = spaLine(20, "C");
    qorInterface* second = spaLine(30, "D");
    EXPECT_TRUE(errorsOf(20).empty());
    EXPECT_EQ(first->m_protocolKey, "SPA-BUS Мастер");
    ASSERT_NE(spaDevice(first, 21, 3), nullptr);
    ASSERT_NE(spaDevice(first, 22, 4), nullptr);
    ASSERT_NE(spaDevice(second, 31, 3), nullptr);
    // The streamed front() is evaluated only when the check fails, and then the list has at least
    // one element.
    EXPECT_TRUE(errorsOf(21).empty()) << errorsOf(21).front();

    const std::vector<std::string> tags = {"#controller_port", "#module_addr", special::link_index->name,
                                           special::CustomMBUS_Task->name};
    // The slave line's device is not among them; the lines are instances 1 and 2 of the family (the slave is 0).
    EXPECT_EQ(dump(tables::SPABus_DeviceCONFIG, tags, 0), std::vector<std::string>{});
    // The link index counts devices within one line: addresses 3 and 4 on port C get 1 and 2, and
    // address 3 on port D starts again at 1. The same address may thus occur on two lines.
    EXPECT_EQ(dump(tables::SPABus_DeviceCONFIG, tags, 1),
              (std::vector<std::string>{"C | 3 | 1 | SPABus", "C | 4 | 2 | SPABus"}));
    EXPECT_EQ(dump(tables::SPABus_DeviceCONFIG, tags, 2), (std::vector<std::string>{"D | 3 | 1 | SPABus"}));
}

TEST_F(SpaBusTest, ADeviceRowLosesItsRetranslationAndAnEmptyLineIsReportedOnceAtTheEnd)
{
    qorInterface* line = spaLine(10, "C");
    _mapColumnPCell& r = device(11, "C", "SPA-RELAY", 1);
    r.setValue("#retranslate_id", std::string("ЦУС"));
    ASSERT_NE(line->processDeviceRow(r), nullptr);
    // The cell is removed from the row, not just ignored, so later readers of the row cannot find
    // it. The device itself is kept in spite of the error.
    EXPECT_FALSE(r.count("#retranslate_id"));
    EXPECT_EQ(errorsOf(11), std::vector<std::string>{"Ретрансляция не может быть задана для Устройства."});
    EXPECT_NE(line->getDevice(1), nullptr);
    line->finishLine();
    EXPECT_TRUE(errorsOf(10).empty());

    qorInterface* empty = spaLine(20, "D");
    empty->finishLine();
    // Emptiness can be judged only when all device rows have been seen, which is why the message
    // appears at finishLine and exactly once.
    EXPECT_EQ(errorsOf(20), std::vector<std::string>{"На Магистрале не описано ни одного Устройства."});
}

// An empty error list stands for an accepted address; the test derives from it whether a device
// and its table rows must exist.
struct AddressCase {
    const char* address;
    std::vector<std::string> errors;
};

class SpaBusAddress : public SpaBusTest, public ::testing::WithParamInterface<AddressCase> {};

// A slave number has three decimal digits: past 999 the protocol cannot address the device, which is refused with
// everything of it.
TEST_P(SpaBusAddress, TheSlaveNumberFitsThreeDigits)
{
    qorInterface* line = spaLine(10, "C");
    // The address is passed as text, so that "1e12" and a word reach the line's own number reading
    // just as a cell would hold them.
    _mapColumnPCell& r = device(11, "C", "SPA-RELAY", std::string(GetParam().address));
    const bool carried = GetParam().errors.empty();
    EXPECT_EQ(line->processDeviceRow(r) != nullptr, carried);
    // Text where the number belongs is reported by every reading of the cell; once is what counts here.
    std::vector<std::string> errors = errorsOf(11);
    // std::unique drops only neighbouring repeats, so a different message between two equal ones
    // would still make the comparison fail.
    errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
    EXPECT_EQ(errors, GetParam().errors);
    // A refused device must leave no trace in either table, as a row left behind would describe a
    // device the line does not have.
    EXPECT_EQ(count(tables::SPABus_DeviceCONFIG), carried ? 1u : 0u);
    EXPECT_EQ(count(tables::NORIK_Devices), carried ? 1u : 0u);
}

// The accepted cases 0 and 999 and the refused -1 and 1000 lie on either side of the limits. 1e12
// is quoted in its message as typed, and text that is no number gets the number error in place of
// the range error.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SpaBusAddress,
    ::testing::Values(AddressCase{"0", {}}, AddressCase{"999", {}},
                      AddressCase{"1000", {"Недопустимый 'Адрес' <1000>. Адрес может быть от 1 до 999."}},
                      AddressCase{"-1", {"Недопустимый 'Адрес' <-1>. Адрес может быть от 1 до 999."}},
                      AddressCase{"1e12", {"Недопустимый 'Адрес' <1e12>. Адрес может быть от 1 до 999."}},
                      AddressCase{"адрес", {"Некорректное число = <адрес>."}}));

// signalType comes from the signal row and describedType from the description; keeping them apart
// lets a case show which of the two decides each result.
struct RequestCase {
    const char* name;
    const char* signalType;
    const char* describedType;
    const char* procId;
    const char* requestType;
};

class SpaBusRequest : public SpaBusTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(SpaBusRequest, TheDescriptionDecidesTheRequestTypeAndTheSignalClassTheProcessing)
{
    const RequestCase& c = GetParam();
    qorInterface* line = spaLine(10, "C");
    devSPABUS* device = spaDevice(line, 11, 1);
    ASSERT_NE(device, nullptr);
    // The "I" in the data type keeps the signal a plain parameter, so neither events nor a fault
    // record play a part in these cases.
    describe(device, "X",
             {{"#signal_type", c.describedType}, {"#module_channel", 12}, {special::MBUS_DataType->name, "I"}});
    _mapColumnPCell& s = signal(40, c.signalType, "X");
    device->processSignal(s, false);
    EXPECT_EQ(s.getText(special::MBUS_ProcID->name), c.procId);
    EXPECT_EQ(s.getText(special::SPABUS_RequestType->name), c.requestType);
    // An empty expected text means more than an empty cell: the processing cell must not have been
    // set at all. The expression tests the first character of procId.
    EXPECT_EQ(s.count(special::MBUS_ProcID->name), *c.procId ? 1u : 0u);
}

// Read-back shows in the description: "BO" or "ao" gives request type 1, while "BI" or "AI" gives
// 0. The described type is matched regardless of case, as "ao" shows, but the signal's own type is
// not: "ai" belongs to no class and gets neither cell.
INSTANTIATE_TEST_SUITE_P(Types, SpaBusRequest,
                         ::testing::Values(RequestCase{"DiscreteReadBack", "BI", "BO", "Обработка ДИСКРЕТОВ", "1"},
                                           RequestCase{"Discrete", "BI", "BI", "Обработка ДИСКРЕТОВ", "0"},
                                           RequestCase{"AnalogReadBack", "AI", "ao", "Обработка АНАЛОГОВ", "1"},
                                           RequestCase{"Analog", "AI", "AI", "Обработка АНАЛОГОВ", "0"},
                                           RequestCase{"NoClass", "ai", "AI", "", ""}),
                         [](const ::testing::TestParamInfo<RequestCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SpaBusTest, PlainValuesAreParametersEveryTimeWithOneParameterZeroByDefault)
{
    qorInterface* line = spaLine(10, "C");
    devSPABUS* device = spaDevice(line, 11, 1);
    describe(device, "Ia",
             {{"#signal_type", "AI"},
              {"#module_channel", 13},
              {special::MBUS_DataType->name, "I"},
              {special::SPABUS_Channel->name, "3"},
              {special::SPABUS_FirstParam->name, "4"}});
    // This description leaves out the channel and the first parameter: the channel stays empty in
    // the row, and both parameter numbers become 0.
    describe(device, "U", {{"#signal_type", "AI"}, {"#module_channel", 14}, {special::MBUS_DataType->name, "V"}});
    device->processSignal(signal(40, "AI", "Ia", "Ia1"), false);
    // A second signal on the same description must give a second row; plain parameters are not
    // merged by channel as fault records are.
    device->processSignal(signal(41, "AI", "Ia", "Ia2"), false);
    device->processSignal(signal(42, "AI", "U", "U"), false);
    // Only the first parameter is described for "Ia", and the last one takes its value: 4 and 4.
    EXPECT_EQ(dump(tables::SPABus_ParamList, paramTags(), 0),
              (std::vector<std::string>{"Ia1 | 0 | 3 | I | 4 | 4 | Обработка АНАЛОГОВ | 13 | ",
                                        "Ia2 | 0 | 3 | I | 4 | 4 | Обработка АНАЛОГОВ | 13 | ",
                                        "U | 0 |  | V | 0 | 0 | Обработка АНАЛОГОВ | 14 | "}));
    EXPECT_TRUE(dump(tables::SPABus_EventList, eventTags(), 0).empty());
    // The device table's row carries the parameter table's number, the event table none.
    EXPECT_EQ(dump(tables::SPABus_DeviceCONFIG, {special::SPABUS_ListNum->name, special::SPABUS_EventNum->name}, 0),
              std::vector<std::string>{"1 | 0"});
}

TEST_F(SpaBusTest, EventsGiveOneRowPerListedEventAndTheFaultRecordOncePerKey)
{
    qorInterface* line = spaLine(10, "C");
    devSPABUS* device = spaDevice(line, 11, 1);
    // Semicolons part the events and a comma parts an event's number from its value, so "5,1;7,0"
    // means event 5 with value 1 and event 7 with value 0. The cells for the fault record carry
    // their own data type, channel and first parameter.
    describe(device, "QF",
             {{"#signal_type", "BI"},
              {"#module_channel", 12},
              {special::MBUS_DataType->name, "event"},
              {special::SPABUS_Channel->name, "3"},
              {special::SPABUS_MultiEventList->name, "5,1;7,0"},
              {special::SPABUS_EventFR_Flag->name, "true"},
              {special::SPABUS_EventFR_DataType->name, "I"},
              {special::SPABUS_EventFR_Channel->name, "4"},
              {special::SPABUS_EventFR_FirstParam->name, "20"}});
    device->processSignal(signal(40, "BI", "QF", "QF1"), false);
    device->processSignal(signal(41, "BI", "QF", "QF2"), false);
    // Two signals with two events each give four rows; equal rows are kept, as each signal needs
    // its own events.
    EXPECT_EQ(dump(tables::SPABus_EventList, eventTags(), 0),
              (std::vector<std::string>{"12 | 3 | 5 | 1", "12 | 3 | 7 | 0", "12 | 3 | 5 | 1", "12 | 3 | 7 | 0"}));
    // The row takes I, 4 and 20 from the fault-record cells, not "event" and 3 from the event
    // itself. It is named after QF1, the first signal, and QF2 adds none.
    EXPECT_EQ(dump(tables::SPABus_ParamList, paramTags(), 0),
              (std::vector<std::string>{"QF1 | 0 | 4 | I | 20 | 20 | Обработка ДИСКРЕТОВ | 12 | true"}));
    EXPECT_EQ(dump(tables::SPABus_DeviceCONFIG, {special::SPABUS_ListNum->name, special::SPABUS_EventNum->name}, 0),
              std::vector<std::string>{"1 | 1"});
}

TEST_F(SpaBusTest, AnEmptyEventListFilesNoEventButMarksTheEventTableAndABitNumberCountsTheFaultRecord)
{
    qorInterface* line = spaLine(10, "C");
    devSPABUS* device = spaDevice(line, 11, 1);
    describe(device, "E1", {{"#signal_type", "BI"}, {"#module_channel", 12}, {special::MBUS_DataType->name, "E"}});
    describe(device, "E2",
             {{"#signal_type", "BI"},
              {"#module_channel", 15},
              {special::MBUS_DataType->name, "E"},
              {special::SPABUS_MultiEventList->name, "9,1"},
              {special::SPABUS_EventFR_Flag->name, "true"},
              {special::SPABUS_EventFR_BitNum->name, "2"}});
    describe(device, "EV", {{"#signal_type", "BI"}, {"#module_channel", 16}, {special::MBUS_DataType->name, "EV"}});
    device->processSignal(signal(40, "BI", "E1"), false);
    EXPECT_TRUE(dump(tables::SPABus_EventList, eventTags(), 0).empty());
    // The event table's number is 1 although no event was filed, and the parameter number stays 0
    // because no parameter exists yet.
    EXPECT_EQ(dump(tables::SPABus_DeviceCONFIG, {special::SPABUS_ListNum->name, special::SPABUS_EventNum->name}, 0),
              std::vector<std::string>{"0 | 1"});

    // "EV" is no event category: a plain parameter.
    device->processSignal(signal(41, "BI", "EV", "ev"), true);
    EXPECT_EQ(dump(tables::SPABus_ParamList, paramTags(), 0),
              (std::vector<std::string>{"ev | 0 |  | EV | 0 | 0 | Обработка ДИСКРЕТОВ | 16 | "}));

    // A fault record with a bit number is a counter on the channel moved up by 30000.
    device->processSignal(signal(42, "BI", "E2", "E2"), true);
    // Both signals before this were processed with true as the second argument, and that must
    // leave the device's attributes untouched.
    EXPECT_EQ(device->m_attributes, 0u);
    const TableRows* params = tableRows(tables::SPABus_ParamList);
    ASSERT_NE(params, nullptr);
    // One row is the plain parameter of "EV" and the other the fault record of "E2"; rows are
    // appended, so the fault record is the last.
    ASSERT_EQ(params->size(), 2u);
    const _mapColumnPCell& fault = params->back();
    EXPECT_EQ(fault.getText(special::MBUS_ProcID->name), "Обработка СЧЕТЧИКОВ");
    // The described channel 15 plus 30000 gives 30015. The shift applies to the fault record
    // alone: the event row below keeps 15.
    EXPECT_EQ(fault.getNumber("#module_channel"), 30015.0);
    EXPECT_EQ(fault.getText(special::AutoAlg_BitIndex->name), "2");
    EXPECT_EQ(fault.getText(special::SPABUS_RequestType->name), "0");
    EXPECT_EQ(dump(tables::SPABus_EventList, eventTags(), 0), std::vector<std::string>{"15 |  | 9 | 1"});
}

TEST_F(SpaBusTest, AChannelNumberTheTypeDoesNotDescribeIsNamedWithTheDeviceType)
{
    qorInterface* line = spaLine(10, "C");
    devSPABUS* device = spaDevice(line, 11, 1);
    device->processSignal(signal(40, "BI", "77"), false);
    // The signal row belongs to the "Signals" sheet, so its errors are looked up there. The
    // message quotes the channel as entered and the device type.
    EXPECT_EQ(modeltest::ModelTest::rowErrors(40, "Signals"),
              std::vector<std::string>{"Неизвестный идентиф. 'Канала Модуля'  <77>  устройства SPA-RELAY."});
    // A null result means that the table was never created, which is stricter than a table without
    // rows: an unknown channel must not even open one.
    EXPECT_EQ(tableRows(tables::SPABus_ParamList), nullptr);
}

} // namespace
