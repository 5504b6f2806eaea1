// Bit-coded discretes: the scan row that reads the discrete from a bit of a counter, the counter number (even for
// the ON point, odd for the generated OFF point), and the counter row the discrete input makes when it is new.
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

// A typed empty list, because EXPECT_EQ cannot take a bare {} as its second argument.
const std::vector<std::string> kNone;

struct BitCase {
    bool generated;
    int existingCounter; // 0: none
    const char* scan;    // "$BufferValue1 | $BufferValue2 | bit"
    const char* row;     // the row's number and name afterwards
    // The expected return value: true when the call turned the row into that of a new counter.
    bool newCounter;
};

// The suite has no name generator, so its tests are named by index alone and this text tells the
// cases apart. It must stay in the namespace of BitCase for gtest to find it.
std::ostream& operator<<(std::ostream& out, const BitCase& c)
{
    return out << (c.generated ? "generated" : "sheet") << " counter " << c.existingCounter;
}

class BitCoded : public SignalTest, public ::testing::WithParamInterface<BitCase> {
protected:
    _mapColumnPCell& bitRow(int number)
    {
        _mapColumnPCell& row =
            numberedRow(number, 100341, {{"#signal_type", "BI"}, {"#signal_name", "Реле"}, {"#signal_globalnum", 7}});
        // Replaces the 7 given above: the discrete is expected under 100341, while the counter
        // number 14 is twice the 7.
        row.setValue("#signal_globalnum", 100341);
        row.setValue(special::AutoAlg_BitIndex->name, 3);
        return row;
    }
};

TEST_P(BitCoded, TheScanRowReadsTheBitOfTheCounter)
{
    const BitCase& c = GetParam();
    _mapColumnPCell& row = bitRow(80);
    // For 0 the cell is left out altogether instead of holding a zero.
    if (c.existingCounter)
        row.setValue(special::BitBufferSignalNum->name, c.existingCounter);
    EXPECT_EQ(controller->addBitCodedDiscrets(row, c.generated), c.newCounter);
    EXPECT_EQ(dump(tables::AnalogSets_CfgScanCounter,
                   {special::BufferValue1->name, special::BufferValue2->name, special::AutoAlg_BitIndex->name}),
              std::vector<std::string>{c.scan});
    // The call changes the row in place, so its number and name are read only afterwards.
    EXPECT_EQ(row.getText("#signal_globalnum") + " | " + row.getText("#signal_name"), c.row);
    // The discrete itself is registered under its own number and name.
    EXPECT_TRUE(registered("100341 | Реле"));
    const int counter = 14 + (c.generated ? 1 : 0);
    // A lower bound of 14 + 50 = 64, or 65 for a generated point; the case on counter 20 is held
    // to the same 64.
    EXPECT_GE(controller->m_counterCountLimit, counter + 50);
    EXPECT_EQ(signalErrors(80), kNone);
}

// The first two cases differ only in the generated flag, which moves the counter from 14 to 15 and
// the row from 100336 to 100337. With counter 20 given, the scan row reads 20 and the row keeps
// its number and name.
INSTANTIATE_TEST_SUITE_P(
    Forms, BitCoded,
    ::testing::Values(BitCase{false, 0, "14 | 100341 | 3", "100336 | Реле\\ТС Вкл (битовое)", true},
                      BitCase{true, 0, "15 | 100341 | 3", "100337 | Реле\\ТС Откл (битовое)", true},
                      BitCase{false, 20, "20 | 100341 | 3", "100341 | Реле", false}));

TEST_F(BitCoded, ABitCodedInputGetsItsCounterRowAndNoInputRow)
{
    _mapColumnPCell& row = discreteInput(81, 7, "Реле", 4);
    row.setValue(special::AutoAlg_BitIndex->name, 2);
    // Goes through the model's entry point, so the choice between an input row and a counter row
    // is tested too.
    model->addSignal(row);
    EXPECT_EQ(signalErrors(81), kNone);
    EXPECT_TRUE(dump(tables::DiscretProc_InDiscrConfig, {"#signal_globalnum"}).empty());
    EXPECT_EQ(dump(tables::CounterProc_CounterCfg, {"#signal_globalnum", "#signal_name"}),
              std::vector<std::string>{"14 | Реле\\ТС Вкл (битовое)"});
    EXPECT_EQ(dump(tables::AnalogSets_CfgScanCounter, {special::BufferValue1->name, special::BufferValue2->name}),
              std::vector<std::string>{"14 | 100341"});
    EXPECT_EQ(controller->m_counterCountLimit, 64);
}

TEST_F(BitCoded, AnInputOnAnExistingCounterMakesNoCounterRow)
{
    _mapColumnPCell& row = discreteInput(82, 7, "Реле", 4);
    row.setValue(special::AutoAlg_BitIndex->name, 2);
    // A counter given in the row is used as it is: 20 goes to the scan row in place of 14.
    row.setValue(special::BitBufferSignalNum->name, 20);
    model->addSignal(row);
    EXPECT_TRUE(dump(tables::CounterProc_CounterCfg, {"#signal_globalnum"}).empty());
    EXPECT_EQ(dump(tables::AnalogSets_CfgScanCounter, {special::BufferValue1->name}), std::vector<std::string>{"20"});
}

} // namespace
