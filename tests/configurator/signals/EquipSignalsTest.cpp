// The equipment signals of the operator station: every one listed in the model document, and with an
// equipment-fault command their publication in the station's catalogue and the fault expression by status.
#include "SignalsFixture.h"

#include "../model/RegisterTestSupport.h"

#include <algorithm>
#include <tuple>

using namespace pellimor;
using namespace signalstest;

namespace {

class EquipSignals : public SignalsTest {
protected:
    void SetUp() override
    {
        SignalsTest::SetUp();
        station = addNode(3, "ARM", "КЛН_ВС", 80);
        kp = addNode(4, "КП1", "RV7", 1);
        ASSERT_EQ(model->m_operatorStation, station);
    }
    // An equipment status signal of a node, as the model lists it.
    void equipment(int number, const char* nodeId, int status)
    {
        _mapColumnPCell r(number, "Signals");
        r.setValue("#signal_type", std::string("BI"));
        r.setValue("#signal_globalnum", number);
        r.setValue("#signal_name", "Связь " + std::to_string(number));
        r.setValue("#node_id", std::string(nodeId));
        r.setValue(special::NORIK_DeviceStatus->name, status);
        model->appendSystemSignalRow(r);
    }
    // The equipment signals the model document lists; they are written into it first, as a build writes them.
    std::vector<std::string> equips() const
    {
        model->writeModelEquipments(*model->m_norikSettings, TXMLItemOutlet::keep());
        std::vector<std::string> lines;
        for (const std::string& line : modeltest::outline(model->m_norikSettings->ownerDocument()->saveToString())) {
            if (const auto at = line.find("Equip "); at != std::string::npos)
                lines.push_back(line.substr(at));
        }
        return lines;
    }

    qorController* station = nullptr;
    qorController* kp = nullptr;
};

TEST_F(EquipSignals, WithoutAFaultCommandTheSignalsAreOnlyListed)
{
    equipment(101, "КП1", 3);
    equipment(102, "КП9", 0);
    station->processEquipSignals();
    EXPECT_EQ(equips(),
              (std::vector<std::string>{"Equip num=101 Node=1 name=Связь 101", "Equip num=102 name=Связь 102"}));
    EXPECT_TRUE(registertest::catalogueEntries(*station).empty());
    EXPECT_FALSE(station->m_equipmentFaultRow.count(special::EquipmentDiagExpr->name));
    EXPECT_TRUE(rowErrors(102, "Signals").empty());
}

// The same in a build and in a check, but that a check, which writes no model document, lists nothing in it.
class EquipSignalsByMode : public EquipSignals, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        EquipSignals::SetUp();
        if (!GetParam())
            return;
        model.reset();
        model = std::make_unique<qorConfiguration>(true, false);
        station = addNode(3, "ARM", "КЛН_ВС", 80);
        kp = addNode(4, "КП1", "RV7", 1);
        ASSERT_EQ(model->m_operatorStation, station);
    }
};

TEST_P(EquipSignalsByMode, AFaultCommandGathersTheSignalsByStatus)
{
    station->m_equipmentFaultRow.setValue("#signal_name", std::string("Неисправность оборудования"));
    for (const auto& [number, nodeId, status] :
         {std::tuple{101, "КП1", 3}, std::tuple{102, "КП1", 0}, std::tuple{105, "КП1", 3}, std::tuple{106, "ARM", 5},
          std::tuple{107, "КП9", 2}})
        equipment(number, nodeId, status);
    station->processEquipSignals();

    EXPECT_EQ(station->m_equipmentFaultRow.getText(special::EquipmentDiagExpr->name), "0=102;2=107;3=101,105;5=106");
    // Signals of other nodes, and a status discrete beside each of a status other than 0; the station's own signal
    // and the one of an unknown node are not published.
    EXPECT_EQ(registertest::catalogueEntries(*station),
              (std::vector<std::string>{"773:3", "773:101", "773:102", "773:105"}));
    const auto stationSignals = registertest::registeredDiscrets(*station);
    EXPECT_EQ(std::count(stationSignals.begin(), stationSignals.end(), "3 | 3\\Статус"), 1);
    EXPECT_EQ(
        rowErrors(107, "Signals"),
        std::vector<std::string>{"contrKLNVS::processEquipSignals =  Не найден Контроллер  <КП9>  для сигнала  <107>"});
    if (GetParam()) {
        EXPECT_TRUE(equips().empty());
        return;
    }
    ASSERT_EQ(equips().size(), 5u);
    EXPECT_EQ(equips()[3], "Equip num=106 Node=80 name=Связь 106");
    EXPECT_EQ(equips()[4], "Equip num=107 name=Связь 107");
}

INSTANTIATE_TEST_SUITE_P(Modes, EquipSignalsByMode, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "check" : "build"; });

TEST_F(EquipSignals, AFaultCommandWithoutSignalsGetsAnEmptyExpression)
{
    station->m_equipmentFaultRow.setValue("#signal_name", std::string("Неисправность оборудования"));
    station->processEquipSignals();
    ASSERT_TRUE(station->m_equipmentFaultRow.count(special::EquipmentDiagExpr->name));
    EXPECT_EQ(station->m_equipmentFaultRow.getText(special::EquipmentDiagExpr->name), "");
    EXPECT_TRUE(equips().empty());
}

} // namespace
