// The companions of a signal in its block of runtime numbers: the command-result signal a client reads, and the
// command discrete that the status signals of every signal name.
#include "SignalFixture.h"

#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using signaltest::SignalTest;

namespace {

// Each test builds one row, hands it to the controller's companion-signal methods, and then reads
// back the row and the controller's list of registered discretes. The expected numbers lie at
// fixed distances from the row's base: for 100041 the command discrete is 100012 (29 below) and
// the completion discrete 100026 (15 below).
class CommandStatus : public SignalTest {
protected:
    _mapColumnPCell& statusRow(int number)
    {
        _mapColumnPCell& row = numberedRow(number, 100041, {{"#signal_type", "BI"}, {"#signal_name", "Q1"}});
        row.setValue("#signal_globalnum", 100001);
        return row;
    }
};

TEST_F(CommandStatus, TheStatusRowGetsItsCommandDiscreteOnce)
{
    _mapColumnPCell& row = statusRow(80);
    controller->addCommandStatusSignals(row);
    EXPECT_EQ(row.getText(special::Signal_CommandTU_Num->name), "100012");
    // The repeated call on a row that already carries its command number must leave the list as it
    // was, with one pair of discretes and not two.
    controller->addCommandStatusSignals(row);
    EXPECT_EQ(registeredDiscrets(), (std::vector<std::string>{"100012 | Q1\\Команда",
                                                              "100026 | Q1\\Дискрет завершения для МЭК-Слейв (алг)"}));
}

TEST_F(CommandStatus, ANodeThatAcceptsTimeSynchronisationOverALineKeepsNoCompanions)
{
    controller->m_bAcceptsTimeSync = true;
    _mapColumnPCell& row = statusRow(81);
    controller->addCommandStatusSignals(row);
    EXPECT_EQ(row.count(special::Signal_CommandTU_Num->name), 0u);
    EXPECT_TRUE(controller->m_registeredDiscrets.empty());
}

TEST_F(CommandStatus, TheCommandResultIsRegisteredOnTheControllerOnlyForAClient)
{
    _mapColumnPCell& row = numberedRow(82, 100041, {{"#signal_type", "BI"}, {"#signal_name", "Q1"}});
    // Without a client nothing is registered; with one, the result discrete 100010 (100041 − 31)
    // appears in the list of the controller that was called.
    controller->commandWriteTags(row, nullptr, g_tuCommandDescr);
    EXPECT_TRUE(controller->m_registeredDiscrets.empty());
    controller->commandWriteTags(row, model->m_defaultController, g_tuCommandDescr);
    EXPECT_EQ(registeredDiscrets(), std::vector<std::string>{"100010 | Q1\\Результат команды"});
}

} // namespace
