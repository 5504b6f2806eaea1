// The Server61850 control blocks by name and the feeder rows by id, as the server model builder reads them back.
#include "ModelTestSupport.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// The model is a plain member, so it is built with the fixture object, before SetUp runs, and each
// test gets a new one.
class ControlBlockTable : public ModelTest {
protected:
    qorConfiguration model{false, false};
};

// Row 5 has no name and row 7 repeats "CB", so both are reported and left out. "cb" differs in
// case and counts as a name of its own, which leaves two blocks.
TEST_F(ControlBlockTable, BlocksAreKeptByExactNameAndTheFirstRowWins)
{
    model.addControlBlock(row(5, {{"#dataset_name", "X"}}, "Server61850"));
    model.addControlBlock(row(6, {{"#ctrl_block_name", "CB"}, {"#rpt_id", "1"}}, "Server61850"));
    model.addControlBlock(row(7, {{"#ctrl_block_name", "CB"}, {"#rpt_id", "2"}}, "Server61850"));
    model.addControlBlock(row(8, {{"#ctrl_block_name", "cb"}}, "Server61850"));
    EXPECT_EQ(rowErrors(5, "Server61850"), std::vector<std::string>{"Не задано \"Имя управляющего блока\""});
    EXPECT_EQ(rowErrors(6, "Server61850"), std::vector<std::string>{});
    EXPECT_EQ(rowErrors(7, "Server61850"),
              std::vector<std::string>{"\"Имя управляющего блока\" <CB> уже используется."});
    EXPECT_EQ(rowErrors(8, "Server61850"), std::vector<std::string>{});

    auto blocks = model.getControlBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks.at("CB").getText("#rpt_id"), "1");
    EXPECT_EQ(blocks.at("CB").m_nRow, 6);
    // A copy's cells are its own: a change reaches neither the table nor the next copy.
    blocks.at("CB").setValue("#rpt_id", std::string("changed"));
    // This tag is not in the row at all, so the check covers an added cell as well as a changed
    // one.
    blocks.at("CB").setValue(special::Report_LDev->name, std::string("ROOT"));
    EXPECT_EQ(model.m_controlBlocks.at("CB").getText("#rpt_id"), "1");
    EXPECT_FALSE(model.m_controlBlocks.at("CB").contains(special::Report_LDev->name));
    EXPECT_EQ(model.getControlBlocks().at("CB").getText("#rpt_id"), "1");
}

// Rows are put straight into the register, past the checks of addConnection, to allow keys such as
// "7.5". Looking up 7 must match the whole key and not stop at that one.
TEST_F(ControlBlockTable, FeedersAreFoundByTheDecimalTextOfTheirId)
{
    model.m_connections.emplace("7", row(3, {{"#ldevice_suf", "A"}}, "Equipments"));
    model.m_connections.emplace("7.5", row(4, {{"#ldevice_suf", "B"}}, "Equipments"));
    model.m_connections.emplace("-2", row(5, {{"#ldevice_suf", "C"}}, "Equipments"));
    ASSERT_NE(model.getConnectionRow(7), nullptr);
    EXPECT_EQ(model.getConnectionRow(7), &model.m_connections.at("7")); // the table's own row
    EXPECT_EQ(model.getConnectionRow(-2)->getText("#ldevice_suf"), "C");
    EXPECT_EQ(model.getConnectionRow(8), nullptr);
    // Zero finds nothing merely because no row has the key "0" here; addConnection files a row
    // without an id under exactly that key.
    EXPECT_EQ(model.getConnectionRow(0), nullptr);
}

} // namespace
