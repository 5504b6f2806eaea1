// Control-prohibition expressions of a command row: a cell that does not parse leaves the row, every number the text
// mentions is remembered with a copy of the row, and after the last sheet the numbers that name no signal are
// reported on the command row while signals of other nodes are brought to this one.
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

// Tests of how prohibition expressions are checked, remembered and later resolved.
// processProhibitionExpression parses one cell of a command row, may remove it, and files a copy
// of the row in m_prohibitionLists under each signal number found. resolveProhibitionSignals then
// walks these lists, so it has to run after the expressions were processed and after the signals
// were added to the model. The two stages meet in that shared map, and errors are read back by the
// sheet number of the command row.
const std::string kOnPrefix = "\"Выраж. запр. управл. (вкл.)\" =  ";
const std::string kOffPrefix = "\"Выраж. запр. управл. (откл.)\" =  ";

class Prohibitions : public SignalTest {
protected:
    // For every remembered number: "n: on" or "n: off" per copy, by the copy's marker.
    std::vector<std::string> remembered() const
    {
        // The marker is present on copies made for the switching-on expression, and its absence
        // means switching off. The lines come in the order of the map and then in the order in
        // which the copies were filed, so the tests compare both.
        std::vector<std::string> lines;
        for (const auto& [number, copies] : controller->m_prohibitionLists) {
            for (const _mapColumnPCell& copy : copies)
                lines.push_back(std::to_string(number) + ": " +
                                (copy.count(special::IsProhibitOn_DataRow->name) ? "on" : "off"));
        }
        return lines;
    }
};

// One cell and its three outcomes, which are independent of each other: whether the cell stays,
// which numbers are remembered and which errors the row gets.
struct ExpressionCase {
    const char* label;
    const char* tag;
    std::string text;
    bool kept;
    std::vector<std::string> remembered;
    std::vector<std::string> errors;
};

class Expression : public Prohibitions, public testing::WithParamInterface<ExpressionCase> {};

TEST_P(Expression, IsKeptOrRemovedAndItsNumbersRemembered)
{
    const ExpressionCase& c = GetParam();
    _mapColumnPCell& row = numberedRow(40, 1000, {{"#signal_type", "BI"}, {c.tag, c.text}});
    controller->processProhibitionExpression(row, c.tag);
    EXPECT_EQ(row.count(c.tag) != 0, c.kept);
    EXPECT_EQ(remembered(), c.remembered);
    EXPECT_EQ(signalErrors(40), c.errors);
}

// A number repeated within one expression yields a single copy, and leading zeros are dropped, so
// d007 is filed under 7. In the last case the second reference starts at position 6, counted from
// 0; it raises two errors and is not remembered, while 5 from the same text is.
INSTANTIATE_TEST_SUITE_P(
    Cases, Expression,
    testing::Values(
        ExpressionCase{"OnWithTwoReferences", "#prohibition_on", "d12 and d15", true, {"12: on", "15: on"}, {}},
        ExpressionCase{"OffWithARepeatedReference", "#prohibition_off", "d12 or not d12", true, {"12: off"}, {}},
        ExpressionCase{"LeadingZeros", "#prohibition_off", "d007", true, {"7: off"}, {}},
        // A syntax error removes the cell, and the numbers are remembered all the same.
        ExpressionCase{"SyntaxError",
                       "#prohibition_on",
                       "d3 and (d7",
                       false,
                       {"3: on", "7: on"},
                       {kOnPrefix + "Не хватает закрывающей скобки = ')'. позиция [конец]."}},
        // A reference to signal 0 is kept, so that its command stays blocked until the number is mended.
        ExpressionCase{"SignalZeroKept", "#prohibition_off", "d0 or d5", true, {"0: off", "5: off"}, {}},
        ExpressionCase{"NumberTooLarge",
                       "#prohibition_on",
                       "d5 or d99999999999",
                       false,
                       {"5: on"},
                       {kOnPrefix + "Неожидаемый символ = 'd'. позиция [6].",
                        kOnPrefix + "Слишком большой номер сигнала <99999999999>."}}),
    [](const testing::TestParamInfo<ExpressionCase>& info) { return std::string(info.param.label); });

// Compares the number of cells as well, since merely looking up a missing column by index could
// add an empty one.
TEST_F(Prohibitions, ARowWithoutTheColumnIsLeftAlone)
{
    _mapColumnPCell& row = numberedRow(40, 1000, {{"#signal_type", "BI"}});
    const std::size_t cells = row.size();
    controller->processProhibitionExpression(row, "#prohibition_on");
    EXPECT_EQ(row.size(), cells);
    EXPECT_TRUE(remembered().empty());
    EXPECT_TRUE(signalErrors(40).empty());
}

// Copies are merged within one expression but not across the two columns: signal 12 keeps one for
// each direction, in the order of the calls, so that a later error can name the right column.
TEST_F(Prohibitions, BothColumnsNamingOneSignalGiveTwoCopies)
{
    _mapColumnPCell& row =
        numberedRow(40, 1000, {{"#signal_type", "BI"}, {"#prohibition_on", "d12"}, {"#prohibition_off", "not d12"}});
    controller->processProhibitionExpression(row, "#prohibition_on");
    controller->processProhibitionExpression(row, "#prohibition_off");
    EXPECT_EQ(remembered(), (std::vector<std::string>{"12: on", "12: off"}));
    // The copies carry the command row's place in the workbook.
    EXPECT_EQ(controller->m_prohibitionLists.at(12).front().m_nRow, 40);
}

// Tests both sides of the limit. The one character too many is reported, yet the cell stays in the
// row, unlike after a syntax error.
TEST_F(Prohibitions, LengthLimitIs65535Characters)
{
    for (const std::size_t length : {std::size_t(65535), std::size_t(65536)}) {
        SCOPED_TRACE(length);
        // Both passes use row 41, so errors are reset to judge each length on its own.
        pellimor::resetErrors(false);
        // Padding with spaces keeps the expression valid at any length, so no parse error can mix
        // with the length error. The two characters of the reference are part of the total.
        const std::string text = "d1" + std::string(length - 2, ' ');
        _mapColumnPCell& row = numberedRow(41, 1000, {{"#signal_type", "BI"}, {"#prohibition_off", text}});
        controller->processProhibitionExpression(row, "#prohibition_off");
        EXPECT_TRUE(row.count("#prohibition_off"));
        const std::vector<std::string> expected =
            length > 65535 ? std::vector<std::string>{kOffPrefix + "Слишком длинное выражение (65536 симв.). Длина "
                                                                   "должна быть не более <65535>."}
                           : std::vector<std::string>{};
        EXPECT_EQ(signalErrors(41), expected);
    }
}

// One expression is good and the other ends in a dangling operator, which shows that they are
// handled separately: the bad one loses its cell without touching the other. Number 22 is
// remembered even so, which also proves that the second column reached the parser.
TEST_F(Prohibitions, ControlGroupHandsBothExpressionsOver)
{
    _mapColumnPCell& row = numberedRow(42, 1000,
                                       {{"#signal_type", "BI"},
                                        {"#signal_name", "Q1"},
                                        {"#on_magistral", "C"},
                                        {"#on_module_num", 4},
                                        {"#on_module_type", "SAB16-T05"},
                                        {"#on_channel", 1},
                                        {"#off_magistral", "C"},
                                        {"#off_module_num", 4},
                                        {"#off_module_type", "SAB16-T05"},
                                        {"#off_channel", 2},
                                        {"#prohibition_on", "d21"},
                                        {"#prohibition_off", "d22 and"}});
    controller->processControlGroup(row);
    EXPECT_TRUE(row.count("#prohibition_on"));
    EXPECT_FALSE(row.count("#prohibition_off"));
    EXPECT_EQ(remembered(), (std::vector<std::string>{"21: on", "22: off"}));
}

// ---- after the last sheet ----

class ProhibitionSignals : public Prohibitions {
protected:
    // A manual discrete of a node, registered with the model as the Signals sheet would.
    _mapColumnPCell& sheetSignal(int number, const char* node, int x, const char* type = "BI")
    {
        _mapColumnPCell& r = signalRow(number, {{"#signal_type", type},
                                                {"#signal_name", "Источник"},
                                                {"#signal_globalnum", x},
                                                {"#signal_disp_name", "Яч.1"}});
        // The owning node is what later decides whether a reference leads to an import, so it is
        // set explicitly here.
        r.setValue("#node_id", std::string(node));
        // The signal's connection, described as the Equipments sheet would.
        r.setValue("#equipment_id", std::string("1"));
        model->m_connections["1"].setValue("#equipment_disp_name", std::string("Яч.1"));
        // Comes last, once the row has its node and its connection is described.
        model->addSignal(r);
        return r;
    }
    std::vector<std::string> imported() const
    {
        return dump(tables::NORIK_Discrets, {"#signal_globalnum", "#signal_name", special::Discret_01_Values->name});
    }
};

// No signal is registered here, so all references are unknown. Signal 3 is reported twice because
// it has a copy for each direction, and 0 is treated like any other unknown number. Nothing may be
// imported for them.
TEST_F(ProhibitionSignals, UnknownNumbersAreReportedOnTheCommandRowWithTheirDirection)
{
    _mapColumnPCell& row =
        numberedRow(50, 1000, {{"#signal_type", "BI"}, {"#prohibition_on", "d0 or d3"}, {"#prohibition_off", "d3"}});
    controller->processProhibitionExpression(row, "#prohibition_on");
    controller->processProhibitionExpression(row, "#prohibition_off");
    std::set<int> importedNumbers;
    controller->resolveProhibitionSignals(importedNumbers);
    EXPECT_EQ(signalErrors(50),
              (std::vector<std::string>{
                  "Сигнал <0>  \"Выраж. запр. управл. (вкл.)\" отсутствует в списке Глобальных Сигналов.",
                  "Сигнал <3>  \"Выраж. запр. управл. (вкл.)\" отсутствует в списке Глобальных Сигналов.",
                  "Сигнал <3>  \"Выраж. запр. управл. (откл.)\" отсутствует в списке Глобальных Сигналов."}));
    EXPECT_TRUE(importedNumbers.empty());
}

// Two command rows name the same pair of signals, so signal 3 has two copies but must give one
// imported row. Signal 4 belongs to the controller's own node and adds none, which is why the
// table grows by exactly one.
TEST_F(ProhibitionSignals, ASignalOfAnotherNodeIsImportedOnceAndOneOfThisNodeNot)
{
    sheetSignal(60, "КП7", 3);
    sheetSignal(61, "КП12", 4);
    // Makes sure that registering the foreign signal raised no error of its own before the
    // resolving is judged.
    ASSERT_EQ(signalErrors(60), std::vector<std::string>{});
    // The table is measured before the call, so rows that it already holds do not matter.
    const std::size_t before = imported().size();
    for (const int number : {70, 71}) {
        _mapColumnPCell& row = numberedRow(number, 1000, {{"#signal_type", "BI"}, {"#prohibition_on", "d3 or d4"}});
        controller->processProhibitionExpression(row, "#prohibition_on");
    }
    std::set<int> importedNumbers;
    controller->resolveProhibitionSignals(importedNumbers);
    EXPECT_TRUE(signalErrors(70).empty());
    const std::vector<std::string> rows = imported();
    ASSERT_EQ(rows.size(), before + 1);
    EXPECT_EQ(rows.back(), "3 | Источник | expr_D");
    // The signal's status number (base - 40) is what the catalogue lists.
    const int status = 100000 + 50 * (3 - 1) + 41 - 40;
    // For signal 3 the base is 100000 + 50 * 2 + 41 = 100141, so the number looked up is 100101.
    EXPECT_EQ(controller->m_baseClientListsPerSignal.count(status), 1u);
}

} // namespace
