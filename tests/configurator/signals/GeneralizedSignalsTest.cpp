// Generalised signals: the expression checked and its numbers recorded while the sheet is read, group lists
// recorded with the configuration, and the resolution after the last sheet (members checked, group lists built,
// members of other nodes imported).
#include "SignalFixture.h"

#include "catalogue/Cfgdefs.h"
#include "signals/ExpressionNumbers.h"
#include "vocabulary/SpecialTags.h"

#include <set>

using namespace pellimor;
using signaltest::SignalTest;

namespace {

// The expected value for a row that must have no errors. It has the type signalErrors is compared
// with, so it also fits as a branch of a conditional.
const std::vector<std::string> kNone;

// Builds rows for the two stages under test. Checking a list records its numbers in the
// controller's m_generalizedLists or the model's m_generalizedUses; resolveGeneralizedSignals
// later works on what was recorded, so it has to run after the signals are added.
class Generalized : public SignalTest {
protected:
    // A generalised discrete of the sheet on node КП12: no module, a list expression.
    _mapColumnPCell& generalizedRow(int number, int x, const char* type, const char* list, const char* node = "КП12")
    {
        // Tests hold several of these references at once and use the earlier ones after adding
        // rows, so the fixture's storage must not move its elements.
        _mapColumnPCell& row = signalRow(
            number, {{"#signal_type", type}, {"#signal_name", "Обобщ"}, {"#signal_globalnum", x}, {"#node_id", node}});
        row.setValue("src_#node_id", std::string(node));
        // The list is written under both the plain and the src_ tag with the same text, so a test
        // that wants the two to differ has to change one afterwards.
        row.setValue("#generalized_signal_list", std::string(list));
        row.setValue("src_#generalized_signal_list", std::string(list));
        return row;
    }
    // A manually kept discrete of the sheet on a node.
    _mapColumnPCell& memberRow(int number, int x, const char* node, const char* type = "BI")
    {
        _mapColumnPCell& row = signalRow(
            number, {{"#signal_type", type}, {"#signal_name", "Член"}, {"#signal_globalnum", x}, {"#node_id", node}});
        row.setValue("src_#node_id", std::string(node));
        return row;
    }
    std::vector<int> listed() const
    {
        // Gives one entry per recorded row, not per key. A number recorded twice therefore shows
        // up twice, which is how "d7 or d3 or d007" proves that 7 was recorded once. A key whose
        // rows are gone adds nothing.
        std::vector<int> numbers;
        for (const auto& [number, rows] : controller->m_generalizedLists)
            for (std::size_t i = 0; i < rows.size(); ++i)
                numbers.push_back(number);
        return numbers;
    }
    // How many lists of the controller's catalogue hold the number.
    static int catalogued(const qorController& node, int number)
    {
        // Adds up over the lists, so a number entered in two of them gives 2 and fails a test that
        // expects 1.
        int count = 0;
        for (const auto& [list, signals] : node.m_baseClientCatalog)
            count += static_cast<int>(signals.count(number));
        return count;
    }
};

// An expression, the number of the signal that carries it, and what checking must leave behind:
// the status cell, the recorded numbers and the messages.
struct ListCase {
    const char* type;
    const char* expression;
    // The signal's own global number. An expression that mentions it is refused, as a signal
    // cannot be computed from itself.
    int own;
    const char* status;
    std::vector<int> numbers;
    std::vector<std::string> errors;
};

// Makes a failing case print its expression instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ListCase& c)
{
    return out << c.expression;
}

class ListTable : public Generalized, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListTable, TheExpressionIsCheckedAndEveryNumberRecorded)
{
    const ListCase& c = GetParam();
    _mapColumnPCell& row = generalizedRow(100, c.own, c.type, c.expression);
    // Called directly rather than through addSignal, so the check and the recording are seen
    // alone. Nothing has been resolved yet, which is why the processed cell must still say
    // "false".
    controller->processGeneralizedList(row);
    EXPECT_EQ(signalErrors(100), c.errors);
    // The status follows the check, but recording does not depend on it: "d3 and (d7" gets "false"
    // here and its numbers 3 and 7 are still listed below.
    EXPECT_EQ(row.getText(special::unitedsignalsstatus->name), c.status);
    EXPECT_EQ(row.getText(special::unitedsignalsisprocessed->name), "false");
    EXPECT_EQ(row.getText(special::Signal_HaveCommand->name), "false");
    // At this stage the mark is the id of the signal's node; resolution may replace it, as the
    // import test shows with -100.
    EXPECT_EQ(row.getText(special::GenSignMark->name), "КП12");
    EXPECT_EQ(row.getText("#generalized_signal_list"), c.expression);
    EXPECT_EQ(listed(), c.numbers);
}

// The second row has 007 and 7 as the same number and expects ascending order although 7 comes
// first in the text. The "a3 + a0" row shows that zero is recorded like other numbers. In the last
// row 9 is the signal's own number: it is reported, yet recorded too.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ListTable,
    ::testing::Values(ListCase{"BI", "d3 and d7", 9, "true", {3, 7}, {}},
                      ListCase{"BI", "d7 or d3 or d007", 9, "true", {3, 7}, {}},
                      ListCase{"BI",
                               "d3 and (d7",
                               9,
                               "false",
                               {3, 7},
                               {"Обобщенные сигналы = Не хватает закрывающей скобки = ')'. позиция [конец]."}},
                      ListCase{"AI", "a3 + a0", 9, "true", {0, 3}, {}},
                      ListCase{"BI",
                               "d3 and d9",
                               9,
                               "false",
                               {3, 9},
                               {"Текущий 'Глобальный номер' <9> не может использоваться в списке 'Обобщенных "
                                "сигналов'."}}));

TEST_F(Generalized, AParserMessageCarriesTheListsPrefix)
{
    _mapColumnPCell& row = generalizedRow(101, 9, "BI", "d3 and (d7");
    controller->processGeneralizedList(row);
    const std::vector<std::string> errors = signalErrors(101);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a test for a prefix;
    // the wording after it is left open.
    EXPECT_EQ(errors.front().rfind("Обобщенные сигналы = ", 0), 0u) << errors.front();
}

TEST_F(Generalized, ARunOfDigitsTooLongForASignalNumberIsReportedNotRecorded)
{
    _mapColumnPCell& row = generalizedRow(102, 9, "BI", "d3 or d99999999999");
    controller->processGeneralizedList(row);
    const std::vector<std::string> errors = signalErrors(102);
    ASSERT_FALSE(errors.empty());
    // Only the last message is fixed, since the expression parser may report something of its own
    // before it. The eleven-digit run exceeds 2147483647, so it is quoted in the message and not
    // recorded, while 3 from the same text is.
    EXPECT_EQ(errors.back(), "Обобщенные сигналы = Слишком большой номер сигнала <99999999999>.");
    EXPECT_EQ(listed(), std::vector<int>{3});
}

TEST_F(Generalized, TheNumberScanSkipsQuotedPartsAndKeepsHugeRunsApart)
{
    // The first pair of quotes hides 22. The double quote before 44 is closed by the single quote
    // after it, so d5 is visible again. 00 counts as 0, the letter before a run does not matter,
    // and 2147483648 is one above the largest int.
    const ExpressionNumbers quoted = scanExpressionNumbers("d1 '22' d3 \"44' d5 00 x2147483647 2147483648", true);
    EXPECT_EQ(quoted.numbers, (std::set<int>{0, 1, 3, 5, 2147483647}));
    EXPECT_EQ(quoted.tooLarge, std::vector<std::string>{"2147483648"});
    const ExpressionNumbers all = scanExpressionNumbers("12, '15', 12", false);
    EXPECT_EQ(all.numbers, (std::set<int>{12, 15}));
    EXPECT_EQ(all.repeated, std::vector<int>{12});
}

TEST_F(Generalized, ALongExpressionIsReportedWithItsLength)
{
    // The two lengths stand on either side of the limit: 65535 characters are still accepted,
    // 65536 are one too many.
    for (const auto& [length, reported] : {std::pair{65535, false}, std::pair{65536, true}}) {
        std::string text = "d3";
        // Pads "d3" with blanks, 65533 of them for the first length, so that the expression stays
        // valid and its length is the only thing that can be reported.
        text.append(static_cast<std::size_t>(length) - text.size(), ' ');
        _mapColumnPCell& row = generalizedRow(103, 9, "BI", text.c_str());
        controller->processGeneralizedList(row);
        const std::string message = "Обобщенные сигналы = Слишком длинное выражение (" + std::to_string(length) +
                                    " симв.). Длина должна быть не более <65535>.";
        EXPECT_EQ(signalErrors(103), reported ? std::vector<std::string>{message} : kNone) << length;
        // Both passes use row 103, so messages left from one would be counted for the other.
        pellimor::resetErrors(true);
    }
}

TEST_F(Generalized, AGroupListRecordsEachNumberOnceAndReportsRepeats)
{
    _mapColumnPCell& row = memberRow(104, 9, "КП12");
    // Quotes hide nothing in a group list, so '9' is read as 9, the signal's own number, and is
    // refused. The second 12 is the repeat that is reported.
    row.setValue("#generalized_signal_group", std::string("12, 15, 12; '9'"));
    controller->processGeneralizedGroup(row);
    EXPECT_EQ(signalErrors(104),
              (std::vector<std::string>{" 'Глобальный номер' <12> уже используется.",
                                        "Текущий 'Глобальный номер' <9> не может использоваться в списке "
                                        "'Обобщенных сигналов'."}));
    // Keys are the listed numbers, values the group signals that name them. The reported numbers
    // are recorded as well: 12 once, and 9 under itself.
    EXPECT_EQ(model->m_generalizedUses,
              (std::map<std::int32_t, std::set<std::int32_t>>{{9, {9}}, {12, {9}}, {15, {9}}}));
}

// Two controllers: КП7 owns the member 3, КП12 the generalised signal 5 that uses it.
TEST_F(Generalized, AMemberOfAnotherNodeIsImportedOnce)
{
    _mapColumnPCell& member = memberRow(105, 3, "КП7");
    _mapColumnPCell& first = generalizedRow(106, 5, "BI", "d3");
    _mapColumnPCell& second = generalizedRow(107, 6, "BI", "not d3");
    // The member goes to КП7, the other two to КП12. Nothing is imported while signals are added;
    // that is left to the resolution below.
    model->addSignal(member);
    model->addSignal(first);
    model->addSignal(second);
    EXPECT_EQ(signalErrors(106), kNone);
    std::set<int> imported;
    controller->resolveGeneralizedSignals(imported);
    EXPECT_EQ(signalErrors(106), kNone);
    // Resolution has replaced the node id, which the list check puts here, because the member 3
    // belongs to another node.
    EXPECT_EQ(first.getText(special::GenSignMark->name), "-100");
    EXPECT_EQ(first.getText(special::unitedsignalsisprocessed->name), "true");
    EXPECT_EQ(second.getText(special::unitedsignalsisprocessed->name), "true");
    // The node's own signals 5 and 6 come first, in the order they were added. The imported 3
    // follows during resolution, once for its two users, and carries a value expression that they
    // lack.
    EXPECT_EQ(dump(tables::NORIK_Discrets, {"#signal_globalnum", special::Discret_01_Values->name}),
              (std::vector<std::string>{"5 | ", "6 | ", "3 | expr_D"}));
    // The member's status number (its base 100141 - 40) enters this node's catalogue once.
    EXPECT_EQ(catalogued(*controller, 100101), 1);
    EXPECT_TRUE(imported.empty());
}

TEST_F(Generalized, AMemberOfTheSameNodeIsNotImported)
{
    _mapColumnPCell& member = memberRow(108, 3, "КП12");
    _mapColumnPCell& row = generalizedRow(109, 5, "BI", "d3");
    model->addSignal(member);
    model->addSignal(row);
    std::set<int> imported;
    controller->resolveGeneralizedSignals(imported);
    EXPECT_EQ(row.getText(special::unitedsignalsisprocessed->name), "true");
    // Signal 3 stands here as the node's own row, before 5 and without the expression an imported
    // row gets. A second row for 3 would mean that it was imported after all.
    EXPECT_EQ(dump(tables::NORIK_Discrets, {"#signal_globalnum", special::Discret_01_Values->name}),
              (std::vector<std::string>{"3 | ", "5 | "}));
    EXPECT_EQ(catalogued(*controller, 100101), 0);
}

TEST_F(Generalized, AnUnknownMemberStopsTheGeneralisedSignal)
{
    _mapColumnPCell& row = generalizedRow(110, 5, "BI", "d3 or d4");
    memberRow(111, 4, "КП12");
    // rows.back() is the member just made by memberRow, so this works only while no other row is
    // created in between.
    model->addSignal(rows.back());
    model->addSignal(row);
    std::set<int> imported;
    // Member 4 exists and 3 does not. One unknown member is enough to leave the signal unprocessed
    // with status "false".
    controller->resolveGeneralizedSignals(imported);
    EXPECT_EQ(signalErrors(110), std::vector<std::string>{" 'Обобщенный Сигнал' под номером <3> отсутствует в "
                                                          "списке Глобальных Сигналов."});
    EXPECT_EQ(row.getText(special::unitedsignalsstatus->name), "false");
    EXPECT_EQ(row.getText(special::unitedsignalsisprocessed->name), "false");
    // The key 3 stays and its rows are removed, so nothing waits for that member any more. at()
    // would throw if the key itself were gone.
    EXPECT_TRUE(controller->m_generalizedLists.at(3).empty());
}

// A group signal collects its members: the synthetic rows of the group are put into the member lists.
TEST_F(Generalized, AGroupSignalListsItsMembersInAscendingOrder)
{
    // A command of 0 means that the "#command_type" cell is left unset. The list is what
    // resolution must write into the group's row.
    struct GroupCase {
        const char* type;
        int command;
        const char* list;
    };
    // The separator depends on type and command: a bar for a discrete, a plus for an analog, and
    // the word "и" for a discrete with command 9.
    for (const GroupCase& c :
         {GroupCase{"BI", 0, "12 | 15 | 40"}, GroupCase{"AI", 0, "12 + 15 + 40"}, GroupCase{"BI", 9, "12 и 15 и 40"}}) {
        SCOPED_TRACE(c.list);
        pellimor::resetErrors(true);
        // Each case reuses the numbers 50, 12, 15 and 40, so it needs an empty model. This
        // destroys the old controllers, and `controller` dangles until it is fetched again below.
        model = std::make_unique<qorConfiguration>(false, false);
        for (const auto& [row, id, address] : {std::tuple{3, "КП12", 12}, std::tuple{4, "КП7", 7}})
            model->addController(modeltest::ModelTest::node(row, id, "RV7", address), 0);
        controller = model->getControllerById("КП12");
        _mapColumnPCell& group = memberRow(112, 50, "КП12", c.type);
        if (c.command)
            group.setValue("#command_type", c.command);
        model->addSignal(group);
        // The order is deliberately not ascending: 40, 12, 15 must come out as 12, 15, 40. The
        // group is added before its members, so its list can be completed only by the resolution.
        for (const int number : {40, 12, 15}) {
            _mapColumnPCell& member = memberRow(113, number, "КП12", c.type);
            model->addSignal(member);
            // Carries the group mark and the group's number, 50, and is stored under the member's
            // number. That is the link by which resolution gets from a member to its group.
            _mapColumnPCell synthetic;
            synthetic.setValue(special::IsGenGroupSignal->name, std::string("true"));
            synthetic.setValue("#signal_globalnum", 50);
            controller->m_generalizedLists[number].push_back(synthetic);
        }
        std::set<int> imported;
        controller->resolveGeneralizedSignals(imported);
        EXPECT_EQ(group.getText("#generalized_signal_list"), c.list);
        EXPECT_EQ(group.getText(special::unitedsignalsstatus->name), "true");
        EXPECT_EQ(group.getText(special::unitedsignalsisprocessed->name), "true");
        EXPECT_EQ(signalErrors(112), kNone);
        // The group's value is computed from now on: it is no longer kept by hand.
        EXPECT_FALSE(group.count(special::Signal_IsHandleSignal->name));
        // The runtime row was made when the group was added, so changing the sheet's row is not
        // enough; the flag in the stored row has to become "false" too.
        _mapColumnPCell* stored = controller->handleRow(group);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->getText(special::Is_CustomHandleSignal->name), "false");
    }
}

} // namespace
