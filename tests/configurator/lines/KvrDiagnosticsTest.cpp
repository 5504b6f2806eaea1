// The generated KVR diagnostics node of a retranslation device: its id and address, its IEC master line with one
// device per common address and a capture line, the retranslated signals it receives; and the base-bus variant with
// its catalogue lists.
#include "IecFixture.h"

#include "vocabulary/SpecialTags.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <tuple>

using namespace pellimor;
using iectest::IecTest;

namespace {

// Each test runs in the same order: the helpers put rows into the shared model, a build call turns
// them into a node, and the lookups read that node back. The rows have to be in place before the
// build call, since the node is made from what the model holds then.
class KvrDiagnostics : public IecTest {
protected:
    // The device row of the retranslating slave line on a port of КП12, V3 unless told.
    _mapColumnPCell& slaveDevice(int moduleAddress, const char* port = "V3")
    {
        // The retranslate id "up" set on the device row is also the key under which directionRow
        // files its rows. The two must stay equal, or the device would find no signals for its
        // direction.
        iecLine(10, port, "Слейв");
        return deviceRow(11, port, {{"#module_addr", moduleAddress}, {"#retranslate_id", "up"}});
    }
    // A direction row under a common address: a discrete with its signal base.
    void directionRow(int commonAddress, int base, int ioa)
    {
        // The two names differ by a space, "ТС1041" against "ТС 1041", so a test can tell which of
        // them the node took.
        _mapColumnPCell r(20, "Signals");
        r.setValue("#signal_type", std::string("BI"));
        r.setValue("#signal_name", std::string("ТС") + std::to_string(base));
        r.setValue("src_#signal_name", std::string("ТС ") + std::to_string(base));
        r.setValue("#signalglobalnum_base", base);
        r.setValue("#module_type", std::string("IEC"));
        r.setValue("#module_channel", ioa);
        // The module number repeats the common address that keys the map below, so row and key
        // agree.
        r.setValue("#module_num", commonAddress);
        model->m_retranslationRowsByCa["up"][commonAddress].push_back(r);
    }
    // The id holds two spaces after KVR and the direction in capitals. The result is null when no
    // such node was built, so callers assert on it before use.
    qorController* diagnosticsNode(const char* direction = "UP") const
    {
        return model->getControllerById(std::string("KVR  ") + direction + " = КП12");
    }
    // The module addresses of the devices of a line of the node, ascending.
    static std::vector<int> deviceAddresses(const qorController& node, const std::string& port)
    {
        std::vector<int> addresses;
        for (const auto& [key, row] : node.m_deviceAddresses) {
            // Only a match at position 0 counts, and the underscore ends the port name: "V1_" does
            // not pick up a key that starts with "V16_".
            if (key.rfind(port + "_", 0) == 0)
                addresses.push_back(static_cast<int>(row->getNumber("#module_addr")));
        }
        // Sorting frees the expected lists from the order of the map's keys, where as text "V3_10"
        // would come before "V3_5".
        std::sort(addresses.begin(), addresses.end());
        return addresses;
    }
};

TEST_F(KvrDiagnostics, NodesAreNamedByDirectionAndNumberedFrom15000)
{
    const _mapColumnPCell& device = slaveDevice(5);
    model->buildIecDiagnosticsLink("up", device, controller);
    model->buildBusDiagnosticsLink("вверх", device, controller);
    // A second device row of the same direction on the same controller makes the same id: refused, counted.
    model->buildIecDiagnosticsLink("up", device, controller);
    model->buildIecDiagnosticsLink("down", device, controller);

    // Four build calls use up four addresses from 15000 on. The third is refused but still takes
    // 15002, so DOWN lands on 15003. The Cyrillic direction shows that capitals are not limited to
    // Latin letters.
    const struct {
        const char* id;
        int address;
    } expected[] = {{"KVR  UP = КП12", 15000}, {"KVR  ВВЕРХ = КП12", 15001}, {"KVR  DOWN = КП12", 15003}};
    for (const auto& e : expected) {
        qorController* node = model->getControllerById(e.id);
        ASSERT_NE(node, nullptr) << e.id;
        EXPECT_EQ(static_cast<int>(node->nodeRow().getNumber("#net_address")), e.address) << e.id;
        EXPECT_EQ(node->nodeRow().getText("#descr"), "Диагностика");
        EXPECT_EQ(getControllerKind(*node, false), 2);
        EXPECT_EQ(node->m_origin, kOriginGenerated);
    }
    // The address of the refused node stays a gap and is not handed to the next one.
    EXPECT_EQ(model->getControllerByAddress(15002), nullptr);
    EXPECT_EQ(model->m_nextGeneratedAddress, 15004);
}

TEST_F(KvrDiagnostics, EachOtherCommonAddressGetsItsOwnDevice)
{
    const _mapColumnPCell& device = slaveDevice(5);
    // Address 0 and the device's own address 5 both end up at device 5, while 7 needs a device of
    // its own: three rows, two devices.
    directionRow(0, 1041, 101);
    directionRow(5, 1091, 102);
    directionRow(7, 1141, 103);
    model->buildIecDiagnosticsLink("up", device, controller);

    qorController* node = diagnosticsNode();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->findInterface("V3"), nullptr);
    EXPECT_EQ(deviceAddresses(*node, "V3"), (std::vector<int>{5, 7}));
    // Each row becomes a signal of the node numbered from its base, named by its raw name, read through the device
    // of its common address.
    std::vector<std::string> signals;
    // Without the table the list stays empty and the comparison below fails, so a missing table
    // cannot pass unnoticed.
    if (const auto* read = node->findTable(tables::IEC101_104_Master_ParamCONFIG_READ)) {
        for (const auto& [number, stored] : *read) {
            for (const _mapColumnPCell& r : stored)
                signals.push_back(r.getText("#signal_globalnum") + " " + r.getText("#signal_name") + " " +
                                  r.getText("#module_num"));
        }
    }
    // The numbers all have four digits, so text order is also numeric order. Each is its base less
    // 40: 1041 gives 1001.
    std::sort(signals.begin(), signals.end());
    EXPECT_EQ(signals, (std::vector<std::string>{"1001 ТС 1041 5", "1051 ТС 1091 5", "1101 ТС 1141 7"}));
}

struct BaseCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and made of
    // letters and digits.
    const char* name;
    const char* ignoreBase; // "$MekSlave_IgnoreBaseASDU" of the device row, "" for none
    // Ascending, as deviceAddresses returns them.
    std::vector<int> devices;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BaseCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const BaseCase& c, std::ostream* out)
{
    *out << c.name;
}

class BaseAddress : public KvrDiagnostics, public ::testing::WithParamInterface<BaseCase> {};

TEST_P(BaseAddress, IsTheFirstOtherCommonAddressOnlyWhenExactlyTrue)
{
    _mapColumnPCell& device = slaveDevice(5);
    // An empty text leaves the field unset, which is a different case from setting it to an empty
    // value.
    if (*GetParam().ignoreBase)
        device.setValue(special::MekSlave_IgnoreBaseASDU->name, std::string(GetParam().ignoreBase));
    // Neither row uses address 5, so whether device 5 appears depends on the flag alone. With
    // "true" the first other address, 3, takes its place and leaves 3 and 9; otherwise 5 is kept
    // beside them.
    directionRow(3, 1041, 101);
    directionRow(9, 1091, 102);
    model->buildIecDiagnosticsLink("up", device, controller);
    qorController* node = diagnosticsNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(deviceAddresses(*node, "V3"), GetParam().devices);
}

// "True" behaves like an absent flag, which pins the comparison as case-sensitive.
INSTANTIATE_TEST_SUITE_P(Cases, BaseAddress,
                         ::testing::Values(BaseCase{"ignored", "true", {3, 9}},
                                           BaseCase{"capitalised", "True", {3, 5, 9}},
                                           BaseCase{"absent", "", {3, 5, 9}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The port of the mirrored master line and the virtual port the capture line then takes.
struct CapturePortCase {
    const char* name;
    const char* masterPort;
    const char* capturePort;
};

class CapturePort : public KvrDiagnostics, public ::testing::WithParamInterface<CapturePortCase> {};

TEST_P(CapturePort, TheCaptureRowGetsALineOnTheFirstFreeVirtualPort)
{
    const CapturePortCase& c = GetParam();
    _mapColumnPCell& device = slaveDevice(5, c.masterPort);
    // This number has to come back as the "#port_transport" of the capture row.
    device.setValue("#port_tu_transport", 2406);
    directionRow(0, 1041, 101);
    model->m_retranslationRowsByCa["up"][0].back().setValue(special::Retr_Direction_TU->name, std::string());
    model->buildIecDiagnosticsLink("up", device, controller);

    qorController* node = diagnosticsNode();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->findInterface(c.masterPort), nullptr);
    ASSERT_NE(node->findInterface(c.capturePort), nullptr);
    EXPECT_NE(node->findInterface(c.capturePort), node->findInterface(c.masterPort));
    // The capture device's own address is not fixed by the test: it is read from the node and then
    // used to find the row.
    const std::vector<int> addresses = deviceAddresses(*node, c.capturePort);
    ASSERT_EQ(addresses.size(), 1u);
    const _mapColumnPCell* capture = node->findDeviceRow(c.capturePort, addresses[0]);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(static_cast<int>(capture->getNumber("#module_num")), 6);
    EXPECT_EQ(static_cast<int>(capture->getNumber("#port_transport")), 2406);
    EXPECT_TRUE(errorsOf(11).empty());
}

// With the master on V3 the first virtual port is free, so capture gets V1; with the master on V1
// it moves on to V2.
INSTANTIATE_TEST_SUITE_P(Cases, CapturePort,
                         ::testing::Values(CapturePortCase{"MasterOffTheVirtualPorts", "V3", "V1"},
                                           CapturePortCase{"MasterOnV1", "V1", "V2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KvrDiagnostics, ABusLinkListsTheSignalsByClass)
{
    _mapColumnPCell& device = deviceRow(11, "A", {{"#module_addr", 7}, {"#retranslate_id", "up"}});
    for (const auto& [type, number, tu] :
         {std::tuple{"BI", 1001, false}, std::tuple{"AI", 2001, false}, std::tuple{"BI", 1051, true}}) {
        // These rows carry the final signal number, where directionRow gives a base to be
        // converted, so 1001 is expected back unchanged.
        _mapColumnPCell r(20, "Signals");
        r.setValue("#signal_type", std::string(type));
        r.setValue("#signal_globalnum", number);
        r.setValue("src_#signal_name", std::string("С") + std::to_string(number));
        if (tu)
            r.setValue(special::Retr_TU_Mark->name, std::string("true"));
        model->m_retranslationRowsByCa["up"][0].push_back(r);
    }
    // No controller is passed, yet the node is still found under КП12, so its id does not depend
    // on that argument.
    model->buildBusDiagnosticsLink("up", device, nullptr);

    qorController* node = diagnosticsNode();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->findInterface("V16"), nullptr);
    // The catalogue knows its lists by number only, so the key-to-number map is turned round first
    // to give each list's type.
    std::map<int, std::string> listTypeOf;
    for (const auto& [key, number] : node->m_baseClientListNumbers) {
        // The type is the part of the key between its first two underscores: "a_517_b" gives
        // "517". With no second underscore, substr runs to the end of the key.
        const auto at = key.find('_');
        const auto next = key.find('_', at + 1);
        listTypeOf[number] = key.substr(at + 1, next - at - 1);
    }
    // A list number missing from the first map would give an empty type here and fail the
    // comparison.
    std::map<int, std::string> typeOfSignal;
    for (const auto& [list, signals] : node->m_baseClientCatalog) {
        for (const auto& [number, row] : signals)
            typeOfSignal[number] = listTypeOf[list];
    }
    // 1001 and 1051 are both BI and differ only in the mark, which alone moves 1051 from type 517
    // to 521.
    EXPECT_EQ(typeOfSignal, (std::map<int, std::string>{{1001, "517"}, {1051, "521"}, {2001, "774"}}));
}

} // namespace
