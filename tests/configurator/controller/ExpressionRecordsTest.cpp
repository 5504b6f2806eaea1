// The expression records of a controller: which column gives which kind, the 255-character pieces and the global
// number each piece carries.
#include "../signals/SignalsFixture.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <ostream>

using namespace pellimor;
using namespace signalstest;

namespace {

// Tag and cell are separate so that a case can ask for a column the row does not hold. Empty
// lengths mean that no record is expected; type and number are then not compared and stay empty.
struct ExpressionCase {
    // Also becomes the suffix of the generated test name, so it must be unique among the cases and
    // consist of letters, digits or underscores.
    const char* name;
    std::string tag;          // the tag handed over
    std::string cell;         // the column the row holds the expression in
    std::string text;         // the expression
    bool sourceNumber;        // the row keeps its sheet number as typed ("src_#signal_globalnum" = "12")
    std::vector<int> lengths; // characters of each "Expressions" row, in order
    const char* type;         // "Type" of every row
    const char* number;       // "#signal_globalnum" of every row
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExpressionCase; otherwise a failure would print the raw bytes of the struct.
void PrintTo(const ExpressionCase& c, std::ostream* out)
{
    *out << c.name;
}

// Repeats whole pieces, so a piece may be a multi-byte letter: 300 times "Ж" is 300 characters but
// 600 bytes in UTF-8.
std::string repeated(const char* piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class ExpressionRecords : public SignalsTest, public ::testing::WithParamInterface<ExpressionCase> {};

TEST_P(ExpressionRecords, TheColumnGivesTheKindAndTheTextIsCutIn255Characters)
{
    const ExpressionCase& c = GetParam();
    qorController* node = addNode(3, "КП1", "RV7", 1);
    // The 100591 given here is the number the records carry unless the row also holds its number
    // as typed.
    _mapColumnPCell r = signal(40, "BI", 100591);
    r.setValue(c.cell, c.text);
    // Set in one case only, the generalized list, where the typed "12" must replace 100591 in the
    // record.
    if (c.sourceNumber)
        r.setValue("src_#signal_globalnum", std::string("12"));

    node->appendExpressionRecord(r, c.tag);

    const std::vector<_mapColumnPCell> made = rows(*node, tables::NORIK_Expressions);
    // Has to stop the test on a mismatch, because the loop below uses the same index for made and
    // lengths.
    ASSERT_EQ(made.size(), c.lengths.size());
    std::string joined;
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string piece = made[i].getText(special::BufferValue2->name);
        // Counted in characters, since a byte count would give 510 for the first piece of the
        // Cyrillic case.
        EXPECT_EQ(platform::text::length(piece), static_cast<std::size_t>(c.lengths[i]));
        EXPECT_EQ(made[i].getText(special::BufferValue1->name), c.type);
        EXPECT_EQ(made[i].getText("#signal_globalnum"), c.number);
        EXPECT_EQ(made[i].m_nRow, 40);
        EXPECT_EQ(made[i].m_strSheet, "Signals");
        // Only the record's own cells: no other cell of the signal row travels along.
        EXPECT_EQ(made[i].count("#signal_name"), 0u);
        joined += piece;
    }
    // The cases without records may still have a text, such as a column that holds no expression,
    // so comparing it with the empty joined string would fail.
    if (!made.empty()) {
        EXPECT_EQ(joined, c.text);
    }
}

// In the first case "1|2 & " has 6 characters, and 100 of them make 600 = 255 + 255 + 90. Exactly
// 255 characters must give one record with no empty piece after it. The last three cases cover the
// ways to get no record: an empty text, a column of no expression kind and a tag whose cell is
// absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionRecords,
    ::testing::Values(
        ExpressionCase{"prohibitionOff600",
                       "#prohibition_off",
                       "#prohibition_off",
                       repeated("1|2 & ", 100),
                       false,
                       {255, 255, 90},
                       "2",
                       "100591"},
        ExpressionCase{
            "exactly255", "#prohibition_on", "#prohibition_on", repeated("7", 255), false, {255}, "1", "100591"},
        ExpressionCase{"sourceTagOfProhibitionOn",
                       "src_#prohibition_on",
                       "src_#prohibition_on",
                       "5 & 6",
                       false,
                       {5},
                       "1",
                       "100591"},
        ExpressionCase{"generalizedListNumberAsTyped",
                       "#generalized_signal_list",
                       "#generalized_signal_list",
                       "1 | 2",
                       true,
                       {5},
                       "3",
                       "12"},
        ExpressionCase{"equipmentDiagnostics",
                       special::EquipmentDiagExpr->name,
                       special::EquipmentDiagExpr->name,
                       "1=Авария",
                       false,
                       {8},
                       "4",
                       "100591"},
        ExpressionCase{"freeExpression",
                       special::Generalized_FreeExpr->name,
                       special::Generalized_FreeExpr->name,
                       "D9501 > 0",
                       false,
                       {9},
                       "5",
                       "100591"},
        // Letters, not bytes: 300 Cyrillic letters are 255 + 45, none of them split.
        ExpressionCase{"cyrillicCutBetweenLetters",
                       "#prohibition_on",
                       "#prohibition_on",
                       repeated("Ж", 300),
                       false,
                       {255, 45},
                       "1",
                       "100591"},
        ExpressionCase{"emptyText", "#prohibition_on", "#prohibition_on", "", false, {}, "", ""},
        ExpressionCase{"columnWithoutExpression", "#signal_disp_name", "#signal_disp_name", "Текст", false, {}, "", ""},
        ExpressionCase{"rowWithoutTheCell", "#prohibition_off", "#prohibition_on", "1", false, {}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The same row object is handed over twice and changed in between, so records that still referred
// to its cells would show up as altered pieces.
TEST_F(SignalsTest, ExpressionRecordsDoNotShareTheirTextWithEachOther)
{
    qorController* node = addNode(3, "КП1", "RV7", 1);
    _mapColumnPCell r = signal(40, "BI", 100591);
    r.setValue("#prohibition_on", repeated("a", 300));
    node->appendExpressionRecord(r, "#prohibition_on");
    // A later record of the same row must not rewrite the pieces already filed.
    r.setValue("#prohibition_off", std::string("b"));
    // The row still holds "#prohibition_on" here, but only the column named by the tag is read;
    // otherwise its two pieces would be filed again.
    node->appendExpressionRecord(r, "#prohibition_off");
    // The 300 characters give two records of type 1, 255 and 45 long, and the later call adds its
    // record of type 2 behind them.
    EXPECT_EQ(column(rows(*node, tables::NORIK_Expressions), special::BufferValue1->name),
              (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(column(rows(*node, tables::NORIK_Expressions), special::BufferValue2->name),
              (std::vector<std::string>{repeated("a", 255), repeated("a", 45), "b"}));
}

} // namespace
