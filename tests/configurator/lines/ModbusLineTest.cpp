// The Modbus line and its devices: role and speed of the line, numbering of the built-in task's devices, the
// register binding of signal rows into parameter rows (access marks, shared bit registers, acknowledgement
// discretes), the period rows and the shared parameter table 200 written when the line is finished.
#include "LineFixture.h"

#include "catalogue/DeviceData.h"
#include "controller/ControllerTagSets.h"
#include "devices/devMODBUS.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using linetest::LineTest;

namespace {

// The gateway component keeps its devices in a table of its own, so an MB-GATE device is looked
// for here and not in the built-in task's device table.
const TaskTable kGatewayDevices{"MB_Gateway", "DeviceCONFIG"};

// Fixture of the Modbus tests. A test opens a line with modbusLine, puts devices on it with meter,
// feeds Signals rows to the devices and, where the outcome depends on it, calls finishLine last.
// Results are read back from the controller's stored tables and from the error lists of the rows.
// All rows live in the inherited std::list, whose elements keep their addresses while more are
// appended, so the references returned by the helpers stay valid for the whole test.
class ModbusLine : public LineTest {
protected:
    // Without withSpeed the row has no #line_speed cell at all, which is what lets a test observe
    // the default; with it the cell holds 9600, a value that cannot be mistaken for that default
    // of 38400.
    qorInterface* modbusLine(int number, const char* port, const char* role, bool withSpeed = false)
    {
        _mapColumnPCell& r =
            iface(number,
                  {{"#controller_port", port}, {"#protocol", "MODBUS"}, {"#role", role}, {"#interface_type", "RS485"}});
        if (withSpeed)
            r.setValue("#line_speed", 9600);
        return controller->addInterface(r, std::string());
    }
    // A device of a type on the line at an address (numbered as its address).
    qorDevice* meter(qorInterface* line, const char* port, const char* type, int address)
    {
        // The row number is 100 plus the address, so the errors of the device at address 5 are
        // found with errorsOf(105), clear of the line rows 10 and 11 on the same sheet.
        _mapColumnPCell& r = device(100 + address, port, type, address);
        r.setValue("#module_num", address);
        return line->processDeviceRow(r);
    }
    // A register description of the device's type, as the Devices sheet gives it.
    static _mapColumnPCell& describe(qorDevice* device, const std::string& id, const char* type,
                                     std::initializer_list<std::pair<const std::string, Variant>> cells)
    {
        // The description goes straight into the device object, not through a sheet. It must be
        // there before processSignal receives a row naming this id, because that is when the id is
        // looked up and an unknown one reported.
        _mapColumnPCell& d = device->m_signalDescriptions[id];
        d.setValue("#signal_type", std::string(type));
        for (const auto& [tag, value] : cells)
            d.setValue(tag, value);
        return d;
    }
    // A Signals row naming a channel of an MB-METER device.
    _mapColumnPCell& signal(int number, const char* type, const char* channel, int globalNumber)
    {
        // These rows belong to the "Signals" sheet, so their errors are read with signalErrors;
        // errorsOf looks at the Interface sheet.
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        r.setValue("#signal_type", std::string(type));
        r.setValue("#module_type", std::string("MB-METER"));
        // The typed "src_" texts are written by hand here, since iface() adds them just for its
        // own three columns.
        r.setValue("src_#module_type", std::string("MB-METER"));
        r.setValue("#module_channel", std::string(channel));
        r.setValue("src_#module_channel", std::string(channel));
        r.setValue("#signal_globalnum", globalNumber);
        r.setValue("src_#signal_globalnum", globalNumber);
        r.setValue("#signalglobalnum_base", globalNumber);
        r.setValue("#signal_name", std::string("Сигнал ") + channel);
        r.setValue("src_#signal_name", std::string("Сигнал ") + channel);
        return r;
    }
    // One text per parameter row of the numbered table: signal type, request type, register, data
    // type, channel and processing, separated by spaces. An empty cell leaves its separator
    // behind, so a row without a signal type starts with a space. A table that was not created
    // gives an empty list, the same as one without rows.
    std::vector<std::string> parameters(int table) const
    {
        std::vector<std::string> lines;
        if (const TableRows* stored = tableRows(tables::MODBUS_M_ParamCONFIG, 0, table)) {
            for (const _mapColumnPCell& r : *stored)
                lines.push_back(r.getText("#signal_type") + " " + r.getText(special::MBUS_TypeRequest->name) + " " +
                                r.getText(special::MBUS_Register->name) + " " +
                                r.getText(special::MBUS_DataType->name) + " " + r.getText("#module_channel") + " " +
                                r.getText(special::MBUS_ProcID->name));
        }
        return lines;
    }
    static std::vector<std::string> signalErrors(int number)
    {
        return modeltest::ModelTest::rowErrors(number, "Signals");
    }
};

// The refused role is an error on the row, yet the line is still created, keeps a type code
// different from a master's and gets the default speed. A speed given in the row is left as it is.
TEST_F(ModbusLine, OnlyTheMasterRoleIsAcceptedAndTheLineSpeedDefaultsTo38400)
{
    qorInterface* slave = modbusLine(10, "B", "Слейв");
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getTypeCode(), 0x90000000u);
    EXPECT_EQ(errorsOf(10), std::vector<std::string>{"Для 'Протокола'  <MODBUS>  'Роль'  <Слейв>  не поддерживается."});
    EXPECT_EQ(slave->row().getText("#line_speed"), "38400");

    qorInterface* master = modbusLine(11, "C", "Мастер", true);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->getTypeCode(), 0xA0000000u);
    EXPECT_TRUE(errorsOf(11).empty());
    EXPECT_EQ(master->row().getText("#line_speed"), "9600");
}

// The device number is a position on the line, not the address: addresses 5, 6 and 7 take
// positions 1, 2 and 3. The gateway uses up number 2 although its own row shows no number, so the
// second meter gets 3 and not 2.
TEST_F(ModbusLine, BuiltInTaskDevicesAreNumberedInRowOrderCountingOtherTasksDevices)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    qorDevice* first = meter(line, "C", "MB-METER", 5);
    qorDevice* gateway = meter(line, "C", "MB-GATE", 6);
    qorDevice* second = meter(line, "C", "MB-METER", 7);
    ASSERT_TRUE(first && gateway && second);
    EXPECT_EQ(first->getKindCode(), 0x80000000u);
    EXPECT_EQ(gateway->getKindCode(), 0x81000000u);
    EXPECT_EQ(dump(tables::MODBUS_M_DeviceCONFIG,
                   {"#module_addr", special::MBUS_DeviceNumber->name, special::CustomMBUS_Task->name}),
              (std::vector<std::string>{"5 | 1 | MODBUS_M", "7 | 3 | MODBUS_M"}));
    EXPECT_EQ(dump(kGatewayDevices, {"#module_addr", special::MBUS_DeviceNumber->name, special::CustomMBUS_Task->name}),
              (std::vector<std::string>{"6 |  | MB_Gateway"}));
    for (int row : {105, 106, 107})
        EXPECT_TRUE(errorsOf(row).empty()) << row;
}

// The number in a period row names the parameter table the device reads. A device with signals
// uses the table of its own device number, here 3, while both idle ones point to 200, which holds
// a single filler row however many devices share it.
TEST_F(ModbusLine, DevicesWithoutParametersShareTableTwoHundredWrittenOnce)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    qorDevice* idle1 = meter(line, "C", "MB-METER", 1);
    qorDevice* idle2 = meter(line, "C", "MB-METER", 2);
    qorDevice* busy = meter(line, "C", "MB-METER", 3);
    ASSERT_TRUE(idle1 && idle2 && busy);
    // The signal has to be processed before finishLine, which is when it is settled which devices
    // have no parameters and need the shared table.
    busy->processSignal(signal(20, "AI", "Ua", 1000), false);
    line->finishLine();

    EXPECT_EQ(dump(tables::MODBUS_M_PeriodCONFIG, {"#module_addr", special::MBUS_DeviceNumber->name}),
              (std::vector<std::string>{"1 | 200", "2 | 200", "3 | 3"}));
    EXPECT_EQ(parameters(200), std::vector<std::string>{" 1 1 WORD 1 Обработка ДИСКРЕТОВ"});
    EXPECT_EQ(parameters(3), std::vector<std::string>{"AI 3 100 FLOAT 100 Обработка АНАЛОГОВ"});
}

TEST_F(ModbusLine, ALineWhoseDevicesAllHaveParametersWritesNoSharedTable)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    qorDevice* busy = meter(line, "C", "MB-METER", 3);
    ASSERT_NE(busy, nullptr);
    busy->processSignal(signal(20, "AI", "Ua", 1000), false);
    line->finishLine();
    EXPECT_TRUE(parameters(200).empty());
    EXPECT_TRUE(errorsOf(10).empty());
}

// Sharing depends on the bit index, not on the register alone. W1 and W2 both read register 50 but
// have channels 11 and 12 and no bit index, so each keeps its own row. B1 and B2 read bits 1 and 2
// of register 60 and end in one row, whose channel is the register number 60.
TEST_F(ModbusLine, RowsReadingOneRegisterBitByBitShareOneParameterRow)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    qorDevice* device = meter(line, "C", "MB-METER", 4);
    ASSERT_NE(device, nullptr);
    describe(device, "W1", "BI",
             {{special::MBUS_Register->name, 50}, {special::MBUS_TypeRequest->name, 1}, {"#module_channel", 11}});
    describe(device, "W2", "BI",
             {{special::MBUS_Register->name, 50}, {special::MBUS_TypeRequest->name, 1}, {"#module_channel", 12}});
    describe(device, "B1", "BI",
             {{special::MBUS_Register->name, 60},
              {special::MBUS_TypeRequest->name, 1},
              {special::AutoAlg_BitIndex->name, 1}});
    describe(device, "B2", "BI",
             {{special::MBUS_Register->name, 60},
              {special::MBUS_TypeRequest->name, 1},
              {special::AutoAlg_BitIndex->name, 2}});

    // In these tests the second argument is true for the BI rows and false for the AI ones.
    device->processSignal(signal(20, "BI", "W1", 1000), true);
    device->processSignal(signal(21, "BI", "W2", 1001), true);
    // These two rows are held by reference because processSignal writes its result into the row
    // itself, and that is checked below.
    _mapColumnPCell& bit1 = signal(22, "BI", "B1", 1002);
    _mapColumnPCell& bit2 = signal(23, "BI", "B2", 1003);
    device->processSignal(bit1, true);
    device->processSignal(bit2, true);

    // The table is number 1 because the device is the first on its line, although its address and
    // module number are 4.
    EXPECT_EQ(parameters(1),
              (std::vector<std::string>{"BI 1 50 WORD 11 Обработка ДИСКРЕТОВ", "BI 1 50 WORD 12 Обработка ДИСКРЕТОВ",
                                        "BI 1 60 WORD 60 Обработка СЧЕТЧИКОВ"}));
    // The row that opened the shared parameter row refers to no other signal; the one that joined
    // it points back to the first, 2 × 1002, not to its own 1003.
    EXPECT_FALSE(bit1.count(special::BitBufferSignalNum->name));
    EXPECT_EQ(bit2.getText(special::BitBufferSignalNum->name), "2004"); // twice the first row's own global number
    for (int row : {20, 21, 22, 23})
        EXPECT_TRUE(signalErrors(row).empty()) << row;
}

// One request type with the access it must lead to.
struct AccessCase {
    int typeRequest;
    const char* mark; // empty: no mark
    // Whether the signal's global number must also appear as its command channel.
    bool commandChannel;
};

class ModbusAccessMark : public ModbusLine, public ::testing::WithParamInterface<AccessCase> {};

// The mark's value is the channel id "R", and the three marks exclude one another. A write or
// read-write register also makes the signal its own command channel, 1234 here, and the
// description's table type is copied to the row for the read-write mark alone.
TEST_P(ModbusAccessMark, TheRegistersTypeRequestDecidesHowTheSignalIsAccessed)
{
    const AccessCase& c = GetParam();
    qorInterface* line = modbusLine(10, "C", "Мастер");
    qorDevice* device = meter(line, "C", "MB-METER", 4);
    ASSERT_NE(device, nullptr);
    describe(device, "R", "AI",
             {{special::MBUS_Register->name, 70},
              {special::MBUS_TypeRequest->name, c.typeRequest},
              {"#ds_mbus_table_type", "T"}});
    _mapColumnPCell& row = signal(20, "AI", "R", 1234);
    device->processSignal(row, false);

    // Checking all three tags also proves that no second mark was set; with an empty expected mark
    // each of them must be absent.
    for (std::string_view mark : {kReadMarkTag, kWriteMarkTag, kReadWriteMarkTag}) {
        if (mark == c.mark)
            EXPECT_EQ(row.getText(mark), "R") << mark;
        else
            EXPECT_FALSE(row.count(mark)) << mark;
    }
    EXPECT_EQ(row.getText(special::signal_command_channel->name), c.commandChannel ? "1234" : "");
    EXPECT_EQ(row.count("#ds_mbus_table_type"), std::string_view(c.mark) == kReadWriteMarkTag ? 1u : 0u);
}

// Request types 2 and 11 stand for values outside the three groups: the signal gets neither a mark
// nor a command channel.
INSTANTIATE_TEST_SUITE_P(
    TypeRequests, ModbusAccessMark,
    ::testing::Values(AccessCase{1, "&&mbus_read_mark", false}, AccessCase{3, "&&mbus_read_mark", false},
                      AccessCase{7, "&&mbus_write_mark", true}, AccessCase{10, "&&mbus_write_mark", true},
                      AccessCase{0, "&&mbus_rw_mark", true}, AccessCase{5, "&&mbus_rw_mark", true},
                      AccessCase{6, "&&mbus_rw_mark", true}, AccessCase{2, "", false}, AccessCase{11, "", false}));

// Each acknowledged signal yields an output discrete on channel 30000 plus its register, so
// registers 80 and 81 give 30080 and 30081, and a global number 11 below the signal's own: 2000
// gives 1989. Without a value in the description the acknowledging value comes from the bit index
// counted from 1, so bit 3 gives 4; Alarm2 names 9 and that wins.
TEST_F(ModbusLine, ARegisterWantingAcknowledgementGetsOneOutputDiscrete)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    qorDevice* device = meter(line, "C", "MB-METER", 4);
    ASSERT_NE(device, nullptr);
    // Two registers acknowledged through bit 3 of one register; the second names its acknowledgement value.
    describe(device, "Alarm", "BI",
             {{special::MBUS_Register->name, 80},
              {special::MBUS_TypeRequest->name, 3},
              {special::AutoAlg_BitIndex->name, 3},
              {"#ds_mbus_fun_kvit", 6},
              {"#ds_mbus_signal_kvit", 500}});
    describe(device, "Alarm2", "BI",
             {{special::MBUS_Register->name, 81},
              {special::MBUS_TypeRequest->name, 3},
              {special::AutoAlg_BitIndex->name, 3},
              {"#ds_mbus_fun_kvit", 6},
              {"#ds_mbus_signal_kvit", 500},
              {"#ds_mbus_kvit_value", 9}});
    _mapColumnPCell& row = signal(20, "BI", "Alarm", 2000);
    // The flag is set beforehand so that the test can see processSignal take it off the row.
    row.setValue(special::SignalFlag_KvitVal->name, 1);
    device->processSignal(row, true);
    device->processSignal(signal(21, "BI", "Alarm2", 2100), true);

    EXPECT_FALSE(row.count(special::SignalFlag_KvitVal->name));
    EXPECT_EQ(dump(tables::DiscretProc_OutDiscrConfig,
                   {"#signal_globalnum", "#signal_name", "#module_channel", special::MBUS_TypeRequest->name,
                    special::MBUS_Register->name, special::signal_command_channel->name}),
              (std::vector<std::string>{"1989 | Сигнал Alarm\\Квитация | 30080 | 6 | 500 | 30080",
                                        "2089 | Сигнал Alarm2\\Квитация | 30081 | 6 | 500 | 30081"}));
    // An acknowledgement's own parameter row is keyed by its channel, bit index or not; it is acknowledged no
    // further.
    EXPECT_EQ(parameters(1), (std::vector<std::string>{
                                 "BI 3 80 WORD 80 Обработка СЧЕТЧИКОВ", "BI 6 500 WORD 30080 Обработка ДИСКРЕТОВ",
                                 "BI 3 81 WORD 81 Обработка СЧЕТЧИКОВ", "BI 6 500 WORD 30081 Обработка ДИСКРЕТОВ"}));
    // The values that acknowledge: bit 3 of the register, and the value the description gives.
    EXPECT_EQ(dump(tables::NORIK_SignalsExtraParams, {special::BufferValue1->name, special::BufferValue2->name}),
              (std::vector<std::string>{"2 | 4", "2 | 9"}));
    EXPECT_TRUE(signalErrors(20).empty());
    EXPECT_TRUE(signalErrors(21).empty());
}

// An unknown channel id is an error on the signal's row, and no parameter row is written for it.
TEST_F(ModbusLine, AModbusSignalMustNameADescribedRegister)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    qorDevice* device = meter(line, "C", "MB-METER", 4);
    ASSERT_NE(device, nullptr);
    device->processSignal(signal(20, "AI", "17", 1000), false);
    EXPECT_EQ(signalErrors(20),
              std::vector<std::string>{"Неизвестный идентиф. 'Канала Модуля'  <17>  устройства MBMeter."});
    EXPECT_TRUE(parameters(1).empty());
}

TEST_F(ModbusLine, RetranslationOnADeviceRowIsRemovedWithAnError)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    // The row is built without meter() because the retranslation cell must be in it before
    // processDeviceRow runs. The cell is dropped with an error, but the device itself is still
    // created.
    _mapColumnPCell& r = device(105, "C", "MB-METER", 5);
    r.setValue("#retranslate_id", std::string("ВУ"));
    ASSERT_NE(line->processDeviceRow(r), nullptr);
    EXPECT_FALSE(r.count("#retranslate_id"));
    EXPECT_EQ(errorsOf(105), std::vector<std::string>{"Ретрансляция не может быть задана для Устройства."});
}

// The error lands on the line's own row, since there is no device row to carry it.
TEST_F(ModbusLine, ALineWithoutDevicesIsReportedAtItsFinish)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    line->finishLine();
    EXPECT_EQ(errorsOf(10), std::vector<std::string>{"На Магистрале не описано ни одного Устройства."});
}

// Device number 200 would make the device's own parameter table the same as the shared one. The
// addresses 1 to 200 all lie within the permitted 1 to 255, so no address error interferes; device
// 199 on row 299 is still accepted without an error, and device 200 is reported on row 300.
TEST_F(ModbusLine, TheTwoHundredthDeviceIsReportedForItsNumberIsTheSharedTables)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    for (int address = 1; address <= 200; ++address)
        meter(line, "C", "MB-METER", address);
    EXPECT_TRUE(errorsOf(299).empty());
    EXPECT_EQ(errorsOf(300),
              std::vector<std::string>{"На Магистрале MODBUS номер Устройства <200> совпадает с номером общей Таблицы "
                                       "параметров."});
}

// The address is a Variant so that one suite covers integers, a floating-point number and text.
struct HostileAddress {
    Variant address;
    const char* error;
};

class ModbusHostileAddress : public ModbusLine, public ::testing::WithParamInterface<HostileAddress> {};

// An address past the range, below it or not a number is a row error of the device row, and the device is refused:
// nothing of it reaches the tables, so no number wraps on its way there either.
TEST_P(ModbusHostileAddress, IsARowErrorAndNeverAWrappedNumber)
{
    qorInterface* line = modbusLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    _mapColumnPCell& r = device(105, "C", "MB-METER", GetParam().address);
    EXPECT_EQ(line->processDeviceRow(r), nullptr);
    // A text is reported by every reading of the cell; nothing else is.
    const std::vector<std::string> errors = errorsOf(105);
    // The loop below would pass on an empty list, so the presence of at least one error is
    // required first.
    ASSERT_FALSE(errors.empty());
    for (const std::string& error : errors)
        EXPECT_EQ(error, GetParam().error);
    // Period rows are written when the line is finished, so without this call their absence would
    // prove nothing.
    line->finishLine();
    EXPECT_TRUE(dump(tables::MODBUS_M_DeviceCONFIG, {special::MBUS_DeviceNumber->name}).empty());
    EXPECT_EQ(count(tables::MODBUS_M_PeriodCONFIG), 0u);
    EXPECT_EQ(count(tables::NORIK_Devices), 0u);
}

// 256 and -3 lie just outside either end or below the range, 1e12 does not fit into 32 bits and
// must still be quoted in full, and the text fails as a number before any range applies, hence its
// different message.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ModbusHostileAddress,
    ::testing::Values(HostileAddress{256, "Недопустимый 'Адрес' <256>. Адрес может быть от 1 до 255."},
                      HostileAddress{-3, "Недопустимый 'Адрес' <-3>. Адрес может быть от 1 до 255."},
                      HostileAddress{1e12, "Недопустимый 'Адрес' <1000000000000>. Адрес может быть от 1 до 255."},
                      HostileAddress{"десять", "Некорректное число = <десять>."}));

// The device is accepted on the slave line, but even after finishLine neither a period row nor a
// device row of the master task exists for it.
TEST_F(ModbusLine, OnASlaveLineDevicesWriteNoPeriodRow)
{
    qorInterface* line = modbusLine(10, "B", "Слейв");
    ASSERT_NE(meter(line, "B", "MB-METER", 5), nullptr);
    line->finishLine();
    EXPECT_TRUE(dump(tables::MODBUS_M_PeriodCONFIG, {"#module_addr"}).empty());
    EXPECT_TRUE(dump(tables::MODBUS_M_DeviceCONFIG, {"#module_addr"}).empty());
}

} // namespace
