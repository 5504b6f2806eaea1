// Oscillogram signals: the device a row names and why none does, a device that delivers no oscillogram files, the
// cells a discrete or analog signal of an oscillogram needs (the first missing one reported), and the rows that
// reach the device.
#include "../lines/LineFixture.h"

#include "devices/devIEC_103.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using linetest::LineTest;

namespace {

// Feeds Oscillograms rows of one node to the model and checks both outcomes: the error text filed
// under the row's number, or the row stored in the device. SetUp puts a relay that delivers
// oscillograms on line C and a module that does not on line D, so a case can fail at a chosen
// step. The test runs its whole table against that one model, then compares what the relay kept
// with the rows that had no error.
class Oscillograms : public LineTest {
protected:
    void SetUp() override
    {
        LineTest::SetUp();
        // The binding a run's workbook decoder makes: the type's COMTRADE preset reaches the device row's flag.
        cfgEncoder::appendCustomField(tables::IEC103_Master_DeviceCONFIG, "FlgComtrade", *special::MEK103_ReadComtrade,
                                      true, Variant());
        qorInterface* relays = controller->addInterface(iface(10, {{"#controller_port", "C"},
                                                                   {"#protocol", "мэк-103"},
                                                                   {"#role", "Мастер"},
                                                                   {"#interface_type", "RS485"}}),
                                                        std::string());
        ASSERT_NE(relays, nullptr);
        _mapColumnPCell& r = device(104, "C", "IEC103-RELAY", 4);
        r.setValue("#module_num", 4);
        // The cast gives null for any other device class. The fatal assert then ends SetUp and the
        // test body is skipped, so relay is never used as null.
        relay = dynamic_cast<devIEC_103*>(relays->processDeviceRow(r));
        ASSERT_NE(relay, nullptr);
        ASSERT_TRUE(relay->deliversOscillograms());
        // The module at address 3 of line D has to exist, so that row 7 is refused for its kind of
        // device and not for a missing address.
        qorInterface* bus = busLine(11, "D", "Мастер");
        ASSERT_NE(bus, nullptr);
        _mapColumnPCell& m = device(105, "D", "VEK16-24", 3);
        m.setValue("#module_num", 3);
        ASSERT_NE(bus->processDeviceRow(m), nullptr);
    }

    // An Oscillograms row of node КП12; null texts leave their cells out.
    static _mapColumnPCell oscillogram(int number, const char* type, std::initializer_list<const char*> cells,
                                       const char* line = "C", int address = 4, const char* nodeId = "КП12")
    {
        _mapColumnPCell r(number, "Oscillograms");
        // A missing cell and an empty one are different inputs. Row 4 passes null to get the
        // message about an identifier that is not set.
        if (nodeId)
            r.setValue("#oscillo_node_id", std::string(nodeId));
        r.setValue("#oscillo_magistral", std::string(line));
        r.setValue("#oscillo_module_num", address);
        // The type follows the address: 3 gives VEK16-24, every other number gives IEC103-RELAY.
        // Row 6 with address 9 thus names a known type at an address where line C has no device.
        r.setValue("#oscillo_module_type", std::string(address == 3 ? "VEK16-24" : "IEC103-RELAY"));
        if (type)
            r.setValue("#signal_type", std::string(type));
        // The position in cells picks the tag: FUN, INF, channel, units, name. The index is not
        // checked, so a list may hold five texts at most; a shorter one, as in row 14, leaves the
        // last cells out.
        const char* tags[] = {"#oscillo_discret_func", "#oscillo_discret_inf", "#oscillo_analog_channel",
                              "#oscillo_analog_units", "#oscillo_signal_name"};
        std::size_t i = 0;
        for (const char* value : cells) {
            if (value)
                r.setValue(tags[i], std::string(value));
            // Nulls advance the index too: in {null, null, "3", "кА", "Ia"} the 3 lands under the
            // channel tag.
            ++i;
        }
        return r;
    }

    devIEC_103* relay = nullptr;
};

TEST_F(Oscillograms, ARowReachesItsDeviceOnlyWhenComplete)
{
    struct Case {
        _mapColumnPCell row;
        const char* error; // null: the row reaches the device
    };
    // Row numbers must differ, because errors are looked up by row number. Row 8 lacks both FUN
    // and INF and expects only the FUN message.
    const Case cases[] = {
        {oscillogram(3, "BI", {"1", "2", nullptr, nullptr, "Пуск"}, "C", 4, "КП99"),
         "Не найден контроллер с 'Идентификатором узла'  <КП99>."},
        {oscillogram(4, "BI", {"1", "2", nullptr, nullptr, "Пуск"}, "C", 4, nullptr), "Не задан 'Идентификатор узла'."},
        {oscillogram(5, "BI", {"1", "2", nullptr, nullptr, "Пуск"}, "Z", 4),
         "На Контроллере <КП12> не найдена Магистраль <Z>."},
        {oscillogram(6, "BI", {"1", "2", nullptr, nullptr, "Пуск"}, "C", 9),
         "Устройство с 'Адресом' <9> отсутствует на  Магистрале <C>,  Контроллера <КП12>."},
        // The device is judged before the row's type.
        {oscillogram(7, "XX", {}, "D", 3), "Устройство <VEK16-24> не поставляет файлы 'Осциллограмм'."},
        {oscillogram(8, "BI", {nullptr, nullptr, nullptr, nullptr, "Пуск"}),
         "Не задана \"FUN\" (Номер функции) Дискретного синала осциллограммы."},
        {oscillogram(9, "BO", {"1", nullptr, nullptr, nullptr, "Пуск"}),
         "Не задана \"INF\" (Номер информации) Дискретного синала осциллограммы."},
        {oscillogram(10, "AI", {nullptr, nullptr, nullptr, "кА", "Ia"}),
         "Не задан \"Номер канала\" Аналогово сигнала осциллограммы."},
        {oscillogram(11, "AO", {nullptr, nullptr, "3", nullptr, "Ia"}),
         "Не заданы \"Ед. измерения\" Аналогово сигнала осциллограммы."},
        {oscillogram(12, "XX", {"1", "2", "3", "кА", "Ia"}), "Не задан 'Тип Сигнала'."},
        {oscillogram(13, nullptr, {"1", "2", "3", "кА", "Ia"}), "Не задан 'Тип Сигнала'."},
        {oscillogram(14, "BI", {"1", "2"}), "Не задано \"Наименование сигнала для осциллограммы\"."},
        {oscillogram(15, "BI", {"1", "2", nullptr, nullptr, "Пуск МТЗ"}), nullptr},
        {oscillogram(16, "AI", {nullptr, nullptr, "3", "кА", "Ia"}), nullptr},
    };
    std::vector<std::string> reached;
    for (const Case& c : cases) {
        model->addOscillogramSignal(c.row);
        // The whole list is compared, so a second message on a refused row, or any message on an
        // accepted one, fails the case.
        const std::vector<std::string> expected =
            c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{};
        EXPECT_EQ(modeltest::ModelTest::rowErrors(c.row.m_nRow, "Oscillograms"), expected) << c.row.m_nRow;
        if (!c.error)
            reached.push_back(c.row.getText("#oscillo_signal_name"));
    }
    std::vector<std::string> kept;
    for (const _mapColumnPCell& r : relay->m_oscillogramRows)
        kept.push_back(r.getText("#oscillo_signal_name"));
    // Order and count matter as well: the relay must hold exactly "Пуск МТЗ" and "Ia", from rows
    // 15 and 16. A refused row that still got through would show up here as an extra name.
    EXPECT_EQ(kept, reached);
}

} // namespace
