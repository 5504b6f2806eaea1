// The EmailNotify sheet: parameter and recipient rows collected, each mail server checked and written with its link
// signal and device, the component's tables on its node, and the signals that ask for e-mail reports.
#include "ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using modeltest::ModelTest;
using modeltest::Variant;

namespace {

// Sheet rows go one at a time to addEmailSettings, which gathers their values in one settings row
// of the model and keeps recipients apart. completeEmailSettings then checks that row as a whole,
// picks the node that runs the component and writes the tables there. The tests therefore add
// nodes and set the substation's number and name before completion, and afterwards read the node's
// tables and the errors noted per sheet row. Signals that ask for reports take a separate path,
// which needs the gathered settings but not the completion.
class EmailNotify : public ModelTest {
protected:
    // One EmailNotify row: a parameter code and its value (nothing for an empty Variant).
    static _mapColumnPCell param(int number, const char* code, Variant value = Variant(),
                                 const char* recipient = nullptr)
    {
        _mapColumnPCell r(number, "EmailNotify");
        if (code)
            r.setValue("#param_code", std::string(code));
        // An empty Variant leaves the column out, so the row looks like one whose value cell was
        // not filled in.
        if (!value.isEmpty())
            r.setValue("#param_value", value);
        if (recipient)
            r.setValue("#receiver_mail", std::string(recipient));
        return r;
    }

    // Records are looked up under table number 1. Null means that the table or that number is
    // absent, so tests that dereference the result expect the component to have been written.
    static const TableRows* rows(const qorController& node, const TaskTable& table)
    {
        const _mapTableNumbers* numbers = node.findTable(table);
        return numbers && numbers->count(1) ? &numbers->at(1) : nullptr;
    }

    // A table that was not made counts as 0, so the tests can ask for "nothing written" without a
    // null check.
    static std::size_t count(const qorController& node, const TaskTable& table)
    {
        const TableRows* list = rows(node, table);
        return list ? list->size() : 0;
    }

    // A model with a node KP1 at address 1 and the rows given to the EmailNotify handler, completed.
    struct Model {
        qorConfiguration model{false, false};
        qorController* node = nullptr;
    };
    static void fill(Model& m, const std::vector<_mapColumnPCell>& sheetRows)
    {
        m.node = m.model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
        // Completion builds the object's id and full name from these two. Left unset, they would
        // add two errors on row 4 to every test that uses this helper.
        m.model.m_substationNumber = 17;
        m.model.m_substationName = "Северная";
        for (const _mapColumnPCell& row : sheetRows)
            m.model.addEmailSettings(row);
        // Completion must follow the last row, since one parameter is judged by another: a host
        // name in row 4 is acceptable if row 5 gives its DNS.
        m.model.completeEmailSettings();
    }
};

TEST_F(EmailNotify, CodesAreTrimmedAndLowerCasedAndTheLaterRowWins)
{
    qorConfiguration model(false, false);
    model.addEmailSettings(param(4, nullptr, "x", "lost@example")); // no code: neither parameter nor recipient
    model.addEmailSettings(param(5, "  #SMTP_Port ", "25"));
    model.addEmailSettings(param(6, "#smtp_port", Variant())); // no value: only the row is noted
    model.addEmailSettings(param(7, "#unknown", "1", "ops@example"));
    model.addEmailSettings(param(8, "#time_before", 10));
    model.addEmailSettings(param(9, "#time_before", 20));

    // The settings row takes its number from row 5, the first with a code that is known; row 4 has
    // no code and does not count.
    EXPECT_EQ(model.m_emailSettingsRow.m_nRow, 5);
    EXPECT_EQ(model.m_emailSettingsRow.getText("#smtp_port"), "25");
    // Row 6 has no value, so the port stays 25, but the noted source row moves from 5 to 6. A
    // later message about the port would point to row 6.
    EXPECT_EQ(model.m_emailSettingsRow.getText("src_#smtp_port"), "6");
    EXPECT_EQ(model.m_emailSettingsRow.getText("#time_before"), "20");
    EXPECT_FALSE(model.m_emailSettingsRow.contains("#unknown"));
    ASSERT_EQ(model.m_extraEmailRows.size(), 1u);
    // An unknown code loses the parameter but not the recipient in the same row, unlike row 4,
    // where the missing code drops both.
    EXPECT_EQ(model.m_extraEmailRows.front().getText("#receiver_mail"), "ops@example");
    EXPECT_EQ(sheetErrors().count("EmailNotify"), 0u);
}

TEST_F(EmailNotify, LooksLikeIpAddressTellsAddressesFromHostNames)
{
    // The function tells which kind of text was meant, not whether it is a valid address. "10.0.0"
    // counts as an address here and is then refused as an incorrect one in the server cases below;
    // were it taken for a host name, the user would be asked for a DNS instead.
    const struct {
        const char* text;
        bool ipLike;
    } cases[] = {{"10.0.0.1", true}, {"10.0.0", true},    {"1.2.3.4.mail", true}, {"", true},
                 {"mail.ru", false}, {"10.0.0.x", false}, {"smtp", false},        {"10..0.1", true}};
    for (const auto& c : cases)
        EXPECT_EQ(looksLikeIpAddress(c.text), c.ipLike) << c.text;
}

// The parameters are laid out on rows 4, 5 and so on in the order given, and the errors refer to
// those rows.
struct ServerCase {
    std::vector<std::pair<const char*, Variant>> params;
    std::vector<std::pair<int, std::string>> errors; // row, message
    bool written;
    bool dnsRow;
};

class EmailServers : public EmailNotify, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(EmailServers, ServerSettingsAreCheckedBeforeAnythingIsWritten)
{
    const ServerCase& c = GetParam();
    std::vector<_mapColumnPCell> sheet;
    int number = 4;
    for (const auto& [code, value] : c.params)
        sheet.push_back(param(number++, code, value));
    // The node row comes after the parameters, on row 6 when there are two of them. The model has
    // no station, so without this row no node would be chosen and no server could be written.
    sheet.push_back(param(number, "#comp_node", "KP1"));
    Model m;
    fill(m, sheet);
    for (const auto& [row, message] : c.errors)
        EXPECT_EQ(rowErrors(row, "EmailNotify"), (std::vector<std::string>{message})) << row;
    EXPECT_EQ(count(*m.node, tables::MailNotify_SMTP_Config), c.written ? 1u : 0u);
    EXPECT_EQ(count(*m.node, tables::Ethernet_ConfigIPv4_DNS), c.dnsRow ? 1u : 0u);
    // The device record goes with the server record: a refused server leaves neither.
    EXPECT_EQ(count(*m.node, tables::NORIK_Devices), c.written ? 1u : 0u);
}

// An unneeded DNS is reported on its row 5 but does not stop the server, whereas the other errors
// do. A message about a parameter that no row gave goes to the first data row: a password on row 5
// without a login is reported on row 4. Spaces around a host name do no harm, and a DNS record is
// made just for the valid host name.
INSTANTIATE_TEST_SUITE_P(
    Servers, EmailServers,
    ::testing::Values(
        ServerCase{{{"#smtp_address", "10.0.0.5"}}, {}, true, false},
        ServerCase{{{"#smtp_address", "10.0.0.5"}, {"#smtp_dns", "10.0.0.1"}},
                   {{5, "Для текущего \"Адреса сервера\" DNS задавать не требуется."}},
                   true,
                   false},
        ServerCase{{{"#smtp_address", "10.0.0"}}, {{4, "Некорректный IP-адрес сервера <10.0.0>"}}, false, false},
        ServerCase{{{"#smtp_address", "mail.example"}},
                   {{4, "Для текущего \"Адреса сервера\" необходимо задать DNS."}},
                   false,
                   false},
        ServerCase{{{"#smtp_address", "mail.example"}, {"#smtp_dns", "10.0.300.1"}},
                   {{5, "Некорректный DNS-адрес сервера <10.0.300.1>"}},
                   false,
                   false},
        ServerCase{{{"#smtp_address", " mail.example "}, {"#smtp_dns", "10.0.0.1"}}, {}, true, true},
        ServerCase{{{"#smtp_port", "25"}}, {{4, "Необходимо заполнить \"Адрес сервера\" SMTP."}}, false, false},
        ServerCase{{{"#smtp_address", "10.0.0.5"}, {"#smtp_pwd", "secret"}},
                   {{4, "Кроме 'Пароля' необходимо заполнить поле \"Логин\"."}},
                   false,
                   false}));

TEST_F(EmailNotify, EachServerHasItsOwnLinkSignalAndDeviceWhicheverAreWritten)
{
    Model m;
    // The second server is left out on purpose, so that a server's own number differs from its
    // place among those written.
    fill(m, {param(4, "#smtp_address", "10.0.0.5"), param(5, "#smtp_address_3", "10.0.0.7"),
             param(6, "#smtp_port_3", 465), param(7, "#smtp_lgn_3", "ps17"), param(8, "#smtp_pwd_3", "Secret-1"),
             param(9, "#smtp_sender", "ps@example"), param(10, "#comp_node", "KP1")});
    const TableRows* servers = rows(*m.node, tables::MailNotify_SMTP_Config);
    ASSERT_NE(servers, nullptr);
    ASSERT_EQ(servers->size(), 2u);
    // The third server's values are written under the first server's codes, with the shared sender.
    const _mapColumnPCell& third = servers->back();
    EXPECT_EQ(third.getText("#smtp_address"), "10.0.0.7");
    EXPECT_EQ(third.getText("#smtp_port"), "465");
    EXPECT_EQ(third.getText("#smtp_pwd"), "Secret-1");
    EXPECT_EQ(third.getText("#smtp_sender"), "ps@example");
    // The third server has a login, so the anonymous flag is written as "false". The first has
    // none, and its column is left out, not set to "true".
    EXPECT_EQ(third.getText(special::SMTP_Anonymous->name), "false");
    // The signal number grows by 5 per server: 99905 + 5 * (3 - 1) = 99915. Numbering by place
    // would give 99910, and the signal would change as soon as a second server was filled in.
    EXPECT_EQ(third.getText(special::link_discret->name), "99915");
    EXPECT_EQ(servers->front().getText(special::link_discret->name), "99905");
    EXPECT_FALSE(servers->front().contains(special::SMTP_Anonymous->name));

    std::vector<std::string> devices;
    for (const _mapColumnPCell& device : *rows(*m.node, tables::NORIK_Devices))
        devices.push_back(device.getText(special::NORIK_DeviceIndex->name) + "/" + device.getText("#module_num"));
    // Device numbers keep the server's number as well: 60000 + 3 = 60003 with module 3, although
    // it is the second device in the list.
    EXPECT_EQ(devices, (std::vector<std::string>{"60001/1", "60003/3"}));
    std::vector<std::string> links;
    for (const _mapColumnPCell& signal : m.node->m_registeredDiscrets) {
        // The link signals lie above 99900; the limit keeps the node's own signals, which have low
        // numbers, out of the list.
        if (signal.getInteger("#signal_globalnum") > 99900)
            links.push_back(signal.getText("#signal_globalnum") + " " + signal.getText("#signal_name"));
    }
    EXPECT_NE(std::find(links.begin(), links.end(), "99905 Связь с 'Почтовым сервером' [10.0.0.5]"), links.end());
    EXPECT_NE(std::find(links.begin(), links.end(), "99915 Связь с 'Почтовым сервером' [10.0.0.7]"), links.end());
    // The password is the workbook's: no message and no log line shows it.
    for (const std::string& line : log.texts())
        EXPECT_EQ(line.find("Secret-1"), std::string::npos) << line;
}

TEST_F(EmailNotify, TheComponentGetsItsDefaultsBoundedTimesAndOptions)
{
    Model m;
    // Row 4 carries a parameter and a recipient together, and both are taken. The remaining rows
    // stand at or past a limit or have spaces to trim.
    fill(m, {param(4, "#smtp_address", "10.0.0.5", "ops@example"), param(5, "#time_before", 50000),
             param(6, "#time_after", 12.9), param(7, "#add_report_fmt", "  отчет бреслер  "),
             param(8, "#add_max_rows_count", 1000), param(9, "#add_csv_delim", "   "), param(10, "#comp_node", "KP1")});
    EXPECT_EQ(m.model.m_compNode, m.node);
    EXPECT_EQ(rowErrors(5, "EmailNotify"),
              (std::vector<std::string>{"\"Время до события\" не может быть больше <43000> сек."}));
    const TableRows* params = rows(*m.node, tables::MailNotify_Params);
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->size(), 1u);
    const _mapColumnPCell& settings = params->front();
    // A time over the limit is reported and cut down to it, so 50000 becomes 43000 and the
    // component is still written.
    EXPECT_EQ(settings.getText("#time_before"), "43000");
    // The fraction is dropped, not rounded: 12.9 gives 12, where rounding would give 13.
    EXPECT_EQ(settings.getText("#time_after"), "12");
    EXPECT_EQ(settings.getText("#object_id"), "PS17");
    EXPECT_EQ(settings.getText("#object_full_name"), "ПС 17 - Северная");
    EXPECT_EQ(settings.getText("#general_ip"), m.node->nodeRow().getText("#general_ip"));

    std::vector<std::string> options;
    for (const _mapColumnPCell& option : *rows(*m.node, tables::MailNotify_ExtraParams))
        options.push_back(option.getText(special::BufferValue1->name) + "=" +
                          option.getText(special::BufferValue2->name));
    // The delimiter of three spaces is trimmed to nothing, yet its option is still written, with
    // an empty value. The report format is recognised in spite of the spaces around it.
    EXPECT_EQ(options, (std::vector<std::string>{"50=true", "30=1000", "5="}));
    EXPECT_EQ(count(*m.node, tables::MailNotify_RecipientsList), 1u);
}

TEST_F(EmailNotify, MissingDescriptionAndTimesOfZeroOrLess)
{
    // The fill helper is not used here, since it would set the substation's number and name, whose
    // absence is being tested.
    qorConfiguration model(false, false);
    qorController* kp = model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
    model.addEmailSettings(param(4, "#smtp_address", "10.0.0.5"));
    model.addEmailSettings(param(5, "#time_before", 0));
    model.addEmailSettings(param(6, "#time_after", -3));
    model.addEmailSettings(param(7, "#comp_node", "KP1"));
    model.addEmailSettings(param(8, "#add_report_fmt", "csv"));
    model.completeEmailSettings();
    // Errors about parameters no row gave are shown on the sheet's first data row, never on a code row or a row 0.
    EXPECT_EQ(rowErrors(4, "EmailNotify"),
              (std::vector<std::string>{"На листе \"Описание ПС\" не задан \"Диспетчерский номер ПС\"",
                                        "На листе \"Описание ПС\" не задано \"Наименование ПС\""}));
    for (const int row : {0, 1})
        EXPECT_TRUE(rowErrors(row, "EmailNotify").empty()) << row;
    // The message shows the format in capitals although the row gave "csv", and an unknown format
    // adds no option record.
    EXPECT_EQ(rowErrors(8, "EmailNotify"), (std::vector<std::string>{"Неизвестный тип \"Формата отчета\" = <CSV>"}));
    const _mapColumnPCell& settings = rows(*kp, tables::MailNotify_Params)->front();
    // The id is "PS" followed by the number, which is -1 while none is set.
    EXPECT_EQ(settings.getText("#object_id"), "PS-1");
    // Times of 0 and -3 are left out without a message on their rows; they are not written as
    // zero.
    EXPECT_FALSE(settings.contains("#time_before"));
    EXPECT_FALSE(settings.contains("#time_after"));
    EXPECT_EQ(count(*kp, tables::MailNotify_ExtraParams), 0u);
}

TEST_F(EmailNotify, TheComponentNodeIsTheStationOrTheNamedNode)
{
    // A station outranks the named node: in the last case the sheet names KP1, but the component
    // goes to ARM.
    const struct {
        const char* compNode;
        bool station;
        const char* expectedNode;
        std::vector<std::string> errors;
    } cases[] = {
        {"KP1", false, "KP1", {}},
        {"KP9", false, nullptr, {"Не найден контроллер с 'Идентификатором узла'  <KP9>."}},
        {nullptr,
         false,
         nullptr,
         {"Т.к в системе отсутствует узел типа \"КЛН_ВС\", то не задан \"Узел расположения\" для компонента."}},
        {"KP1", true, "ARM", {}},
    };
    for (const auto& c : cases) {
        // The errors are kept outside the model and the cases use the same rows 4 and 5. Without
        // the reset, the message about KP9 on row 5 would turn up again in the last case, which
        // expects none.
        resetErrors(true);
        qorConfiguration model(false, false);
        model.m_substationNumber = 17;
        model.m_substationName = "Северная";
        qorController* kp = model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
        if (c.station)
            model.addController(node(5, "ARM", "КЛН_ВС", 80), kOriginWorkbook);
        model.addEmailSettings(param(4, "#smtp_address", "10.0.0.5"));
        if (c.compNode)
            model.addEmailSettings(param(5, "#comp_node", c.compNode));
        model.completeEmailSettings();
        // A wrong node name is reported on the row that gave it; when no row names a node, the
        // message goes to the first data row, 4.
        const int errorRow = c.compNode ? 5 : 4;
        EXPECT_EQ(rowErrors(errorRow, "EmailNotify"), c.errors) << (c.compNode ? c.compNode : "-");
        // Without a node there is nowhere to write, so even a server with a correct address leaves
        // no record.
        if (!c.expectedNode) {
            EXPECT_EQ(model.m_compNode, nullptr);
            EXPECT_EQ(count(*kp, tables::MailNotify_Params), 0u);
            EXPECT_EQ(count(*kp, tables::MailNotify_SMTP_Config), 0u);
        } else {
            ASSERT_NE(model.m_compNode, nullptr);
            EXPECT_EQ(getNodeIdText(*model.m_compNode), c.expectedNode);
        }
    }
}

TEST_F(EmailNotify, ParametersWithoutValuesMakeNoComponent)
{
    qorConfiguration model(false, false);
    model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
    model.addEmailSettings(param(4, "#smtp_address", Variant()));
    model.addEmailSettings(param(5, "#comp_node", Variant()));
    model.completeEmailSettings();
    // Rows with codes but no values leave the settings row empty, and completion then does
    // nothing. That is why the missing server address is no error here, while a port alone brings
    // one in the server cases.
    EXPECT_TRUE(model.m_emailSettingsRow.empty());
    EXPECT_EQ(model.m_compNode, nullptr);
    EXPECT_EQ(sheetErrors().count("EmailNotify"), 0u);
}

TEST_F(EmailNotify, ArchiveNodesAreListedInTheOrderTheyWereMade)
{
    qorConfiguration model(false, false);
    // ARC2 has the higher address, 30 against 20, but is made first. A list in address order would
    // start with ARC1, so the two orders cannot be confused.
    model.addController(node(5, "ARC2", "ЗНЕВ", 30), kOriginWorkbook);
    model.addController(node(6, "ARC1", "KVR_СЕРВЕР", 20), kOriginWorkbook);
    model.addEmailSettings(param(4, "#smtp_address", "10.0.0.5"));
    model.completeEmailSettings();
    // The first archive node is also the operator station, which runs the component.
    ASSERT_NE(model.m_compNode, nullptr);
    EXPECT_EQ(getNodeIdText(*model.m_compNode), "ARC2");
    std::vector<std::string> archives;
    for (const _mapColumnPCell& row : *rows(*model.m_compNode, tables::MailNotify_ArcParams))
        archives.push_back(row.getText("#node_id"));
    EXPECT_EQ(archives, (std::vector<std::string>{"ARC2", "ARC1"}));
}

// A signal is refused for one reason at a time. Each failing case breaks a single condition, so
// the message shows which check caught it.
TEST_F(EmailNotify, ReportSignalsMustBeAlarmDiscretesOfAConfiguredNotification)
{
    const struct {
        bool configured;
        const char* type;
        bool alarm;
        const char* error;
    } cases[] = {
        {false, "BI", true, "\"Уведомления по EMail\" не настроены."},
        {true, "AI", true, "Для \"Аналогов (AI)\" нельзя получать отчеты."},
        {true, "BI", false, "Для получения отчетов сигнал должен быть Аварийным (АПТС)."},
        {true, "BI", true, nullptr},
    };
    int number = 10;
    for (const auto& c : cases) {
        qorConfiguration model(false, false);
        qorController* kp = model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
        // The settings are gathered but not completed: one collected parameter is enough for the
        // notification to count as configured.
        if (c.configured)
            model.addEmailSettings(param(4, "#smtp_address", "10.0.0.5"));
        // Each case takes a new row, 11 to 14, so messages left by earlier cases do not mix in and
        // no reset is needed.
        _mapColumnPCell signal = row(++number, {{"#signal_type", c.type}, {"#email_on_alarm", "да"}}, "Signals");
        if (c.alarm)
            signal.setValue("#apts", std::string("да"));
        model.addEmailReportSignal(*kp, signal);
        model.addEmailReportSignal(*kp, signal);
        if (c.error) {
            // The signal is passed twice, and each refusal is reported on its own, so the same
            // message is expected two times.
            EXPECT_EQ(rowErrors(number, "Signals"), (std::vector<std::string>{c.error, c.error})) << number;
            EXPECT_TRUE(model.m_emailReportSignals.empty());
        } else {
            // The same row passed twice is collected twice.
            ASSERT_EQ(model.m_emailReportSignals.count(kp), 1u);
            // The model keeps pointers to the caller's rows, as the comparison of addresses shows,
            // so a signal row must outlive the collected list.
            EXPECT_EQ(model.m_emailReportSignals[kp], (std::list<const _mapColumnPCell*>{&signal, &signal}));
        }
    }
}

} // namespace
