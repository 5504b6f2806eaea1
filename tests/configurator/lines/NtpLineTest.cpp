// The NTP client line: the controller becomes a time source, the server address and the role are checked, and one
// server row of the "NTP" component is written when the line is finished.
#include "LineFixture.h"

#include "catalogue/Cfgdefs.h"
#include "lines/intfNTP.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;

namespace ntptest {

using Cells = std::vector<std::pair<const char*, Variant>>;

// Lines are created from an interface row through the controller, then finished, and the NTP
// server table is compared before and after. Creation does the checking and marks the controller
// as a time source, while finishLine writes the server row. A test that looks for server rows must
// therefore finish its lines first.
class NtpLineTest : public linetest::LineTest {
protected:
    // The given cells are set after the port and the protocol, so a case may override either, and
    // all of them are in place before addInterface reads the row.
    qorInterface* ntpLine(int number, const char* port, const Cells& cells)
    {
        _mapColumnPCell& r = iface(number, {{"#controller_port", port}, {"#protocol", "ntp"}});
        for (const auto& [tag, value] : cells)
            r.setValue(tag, value);
        return controller->addInterface(r, std::string());
    }
    std::vector<std::string> servers() const
    {
        std::vector<std::string> names;
        if (const TableRows* stored = tableRows(tables::NTP_ServerCONFIG))
            for (const _mapColumnPCell& r : *stored)
                names.push_back(std::to_string(r.m_nRow) + ": <" + r.getText(special::ntp_ip->name) + ">");
        return names;
    }
};

// The errors are those present once the line is created, the servers those present once it is
// finished.
struct NtpCase {
    // GoogleTest takes this as the last part of the test's name, so it must be unique among the
    // cases and hold only letters, digits and underscores.
    const char* name;
    Cells cells;
    std::vector<std::string> errors;
    std::vector<std::string> servers;
};

class NtpRow : public NtpLineTest, public ::testing::WithParamInterface<NtpCase> {};

TEST_P(NtpRow, TheServerRowIsWrittenAsTheLineGivesIt)
{
    qorInterface* line = ntpLine(10, "V5", GetParam().cells);
    // Shows that the protocol cell "ntp" led to the right class. A null line fails here too,
    // before it is dereferenced below.
    ASSERT_NE(dynamic_cast<intfNTP*>(line), nullptr);
    EXPECT_EQ(line->getTypeCode(), 0x10000000u);
    EXPECT_EQ(errorsOf(10), GetParam().errors);
    // The table must still be empty at this point, which proves that the row comes from finishLine
    // and not from addInterface.
    EXPECT_TRUE(servers().empty());
    line->finishLine();
    EXPECT_EQ(servers(), GetParam().servers);
}

const std::string missing = "Не задан Адрес удаленного NTP-сервера в поле \"Прикладной уровеньдрес\".";

// An error does not hold back the server row: a missing address is written as empty, and the slave
// role still writes 10.0.0.1. Blanks alone count as no address, yet the cell is written untrimmed,
// so "   " is both reported and stored.
INSTANTIATE_TEST_SUITE_P(
    Rows, NtpRow,
    ::testing::Values(
        NtpCase{"Address", {{"#role", "Мастер"}, {"#module_addr", "10.0.0.1"}}, {}, {"10: <10.0.0.1>"}},
        NtpCase{"HostName",
                {{"#role", "Мастер"}, {"#module_addr", "ntp.severnaya.example"}},
                {},
                {"10: <ntp.severnaya.example>"}},
        NtpCase{"BlanksAroundAreKept", {{"#role", "Мастер"}, {"#module_addr", " 10.0.0.1 "}}, {}, {"10: < 10.0.0.1 >"}},
        NtpCase{"NoAddress", {{"#role", "Мастер"}}, {missing}, {"10: <>"}},
        NtpCase{"OnlyBlanks", {{"#role", "Мастер"}, {"#module_addr", "   "}}, {missing}, {"10: <   >"}},
        NtpCase{"SlaveRole",
                {{"#role", "Слейв"}, {"#module_addr", "10.0.0.1"}},
                {"Для 'Протокола'  <ntp>  'Роль'  <Слейв>  не поддерживается."},
                {"10: <10.0.0.1>"}}),
    [](const ::testing::TestParamInfo<NtpCase>& info) { return std::string(info.param.name); });

TEST_F(NtpLineTest, TheControllerBecomesATimeSourceOnceForAnyNumberOfLines)
{
    EXPECT_FALSE(controller->m_bTimeSource);
    ASSERT_NE(ntpLine(10, "V5", {{"#role", "Мастер"}, {"#module_addr", "10.0.0.1"}}), nullptr);
    ASSERT_NE(ntpLine(11, "V6", {{"#role", "Мастер"}, {"#module_addr", "10.0.0.2"}}), nullptr);
    EXPECT_TRUE(controller->m_bTimeSource);
    // Two lines leave the mask at 4, so the source kind is recorded once and not added up per
    // line.
    EXPECT_EQ(model->m_timeSourceMask, 4);
    EXPECT_EQ(model->m_timeSourceNodes, (std::set<std::string>{"192.168.10.12"}));
    // Both lines are finished in the order they were added, and each contributes its own row under
    // its own row number.
    for (const char* port : {"V5", "V6"})
        controller->findInterface(port)->finishLine();
    EXPECT_EQ(servers(), (std::vector<std::string>{"10: <10.0.0.1>", "11: <10.0.0.2>"}));
    // The line has no link-layer rows (those of the controller's own link line only) and takes no devices, without
    // a word.
    if (const TableRows* llc = tableRows(tables::LLC_Interfaces)) {
        for (const _mapColumnPCell& r : *llc)
            EXPECT_EQ(r.getText("#controller_port"), "V16") << r.m_nRow;
    }
    _mapColumnPCell& device = iface(12, {{"#controller_port", "V5"}, {"#module_type", "IEC"}, {"#module_addr", 1}});
    // The null result and the empty error list belong together: the device row is passed over
    // silently, not refused with a message.
    EXPECT_EQ(controller->findInterface("V5")->processDeviceRow(device), nullptr);
    EXPECT_EQ(errorsOf(12), std::vector<std::string>{});
}

} // namespace ntptest
