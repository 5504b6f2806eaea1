// References moved for inserted columns, as Excel moves them.
#include "platform/excel/ReferenceShift.h"

#include <gtest/gtest.h>

using namespace platform::excel;

TEST(ReferenceShiftTest, MovesReferencesToTheShiftedSheetOnly)
{
    // One column inserted before column 2 of Data: B becomes C, while A stays. References without
    // a sheet name belong to the host sheet, so on Other a plain B1 stays put while Data!B1 moves
    // to C1. Sheet names match without regard to case.
    const std::vector<ColumnInsert> atB{{"Data", 2, 1}};
    struct Case {
        const char* host;
        const char* formula;
        const char* moved;
    } cases[] = {
        {"Data", "SUM(B2:B5)", "SUM(C2:C5)"},
        {"Data", "SUM($C$2:C5)", "SUM($D$2:D5)"},
        {"Data", "A1+B1", "A1+C1"},
        {"Data", "SUM(A1:C5)", "SUM(A1:D5)"}, // a range over the insertion grows
        {"Data", "A:C", "A:D"},
        {"Data", "$B:$B", "$C:$C"},
        {"Data", "SUM(1:3)", "SUM(1:3)"},
        {"Data", "\"B2\"&B2", "\"B2\"&C2"},
        {"Data", "LOG10(B2)+ATAN2(A1,B1)", "LOG10(C2)+ATAN2(A1,C1)"},
        {"Data", "Total+1.5E+3*B2", "Total+1.5E+3*C2"},
        {"Data", "IF(TRUE,Other!B1,#REF!)", "IF(TRUE,Other!B1,#REF!)"},
        {"Other", "Data!C2*2", "Data!D2*2"},
        {"Other", "SUM(data!B2:C5)", "SUM(data!C2:D5)"},
        {"Other", "B1+Data!B1", "B1+Data!C1"},
        {"Other", "[1]Data!B2+Table1[Col]", "[1]Data!B2+Table1[Col]"},
        {"", "Data!$C$7", "Data!$D$7"},
        {"", "'Data'!$A$1:$D$5", "'Data'!$A$1:$E$5"},
        // a range that reaches the last column keeps it: the columns pushed off the sheet leave the range
        {"Data", "SUM(C1:XFD1)", "SUM(D1:XFD1)"},
        {"Data", "A1:XFD1", "A1:XFD1"},
        {"Data", "$C:$XFD", "$D:$XFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shiftFormula(c.formula, c.host, atB), c.moved) << c.formula;

    // Two columns inserted before column 1, so A1 moves to C1. The sheet name is given here
    // without the quotes it has in the formula.
    const std::vector<ColumnInsert> quoted{{"My Data", 1, 2}};
    EXPECT_EQ(shiftFormula("'My Data'!A1+'Other one'!A1", "X", quoted), "'My Data'!C1+'Other one'!A1");
    EXPECT_EQ(shiftReferenceList("C2:C5 E1", "Data", atB), "D2:D5 F1");
    EXPECT_EQ(shiftReferenceList("A1", "Data", atB), "A1");
}

// A reference that cannot keep its meaning must throw and not come back unchanged or cut short,
// since a caller could not tell such a result from a correct one. XFD is the last column, so XFD1
// has nowhere to go.
TEST(ReferenceShiftTest, RefusesWhatItCannotMoveFaithfully)
{
    const std::vector<ColumnInsert> atB{{"Data", 2, 1}};
    EXPECT_THROW(shiftFormula("SUM(Data:Other!B1)", "X", atB), UnmovableReference); // several sheets
    EXPECT_THROW(shiftFormula("$C$7", "", atB), UnmovableReference);                // a name without its sheet
    EXPECT_THROW(shiftFormula("XFD1", "Data", atB), UnmovableReference);            // off the sheet
    EXPECT_THROW(shiftFormula("SUM(XFD1:XFD2)", "Data", atB), UnmovableReference);  // all of it off the sheet
    // Caught by hand because the message matters too: it has to quote the reference together with
    // its sheet.
    try {
        shiftFormula("1+Data!$XFD$3", "Other", atB);
        ADD_FAILURE() << "no refusal";
    } catch (const UnmovableReference& e) {
        EXPECT_NE(std::string(e.what()).find("Data!$XFD$3"), std::string::npos) << e.what();
    }
    EXPECT_THROW(shiftReferenceList("B2 junk!", "Data", atB), UnmovableReference);
}
