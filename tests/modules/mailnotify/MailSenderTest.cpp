// The mail threads as the runtime runs them (kelmar-host), against a real SMTP server (aiosmtpd) that refuses at a
// chosen step: what leaves the queue, what stays for the next cycle, what is set aside, and what the server saw of
// the credentials.
#include "MailPeers.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using mailtest::Background;

constexpr const char* kMailerPassword = "s3cret-Pa55word";
constexpr const char* kWrongMailerPassword = "Wr0ng-Pa55word";
constexpr const char* kRefusedMark = "REFUSE-ME";

// The mails an earlier run left: "1" and "2" are ordinary, "X" holds the mark a server may refuse at DATA.
std::string mailName(char mail)
{
    return std::string("email_01-01-2020_00-00-00_00") + mail + ".eml";
}

std::string mailText(char mail)
{
    std::string text = std::string("Subject: mail ") + mail + "\n\nbody of " + mail + "\n";
    if (mail == 'X')
        text += std::string(kRefusedMark) + "\n";
    return text;
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file())
                names.insert(e.path().filename().string());
    return names;
}

std::set<std::string> named(const std::string& mails)
{
    std::set<std::string> names;
    for (char mail : mails)
        names.insert(mailName(mail));
    return names;
}

class MailQueueRun : public testing::Test {
protected:
    void SetUp() override
    {
        mailtest::makeControllerRoot(m_root);
        testsupport::runFixtureScript("mailnotify/make_certs.py", {(m_dir / "certs").string()});
    }

    struct Row {
        std::string user = "-";
        std::string password = "-";
        int noAuth = 1;
        int ssl = 0;
    };

    // Arguments of the server that name the test's certificate.
    std::vector<std::string> serverArgs(const std::vector<std::string>& args) const
    {
        std::vector<std::string> result;
        for (const auto& a : args) {
            if (a == "@STARTTLS@") {
                result.insert(result.end(), {"--starttls", (m_dir / "certs/server.pem").string(),
                                             (m_dir / "certs/server.key").string()});
            } else {
                result.push_back(a);
            }
        }
        return result;
    }

    void queueMails(const std::string& queued, const std::string& setAside)
    {
        fs::create_directories(queue() / "failed");
        for (char mail : queued)
            testsupport::writeFile(queue() / mailName(mail), mailText(mail));
        for (char mail : setAside)
            testsupport::writeFile(queue() / "failed" / mailName(mail), mailText(mail));
    }

    // One run of the module against the server; the host's output.
    std::string run(uint16_t port, const Row& row, int link)
    {
        const std::string scenario = "orsalind-queue.ksc";
        const std::string text =
            mailtest::fill(testsupport::readFile(testsupport::fixturePath("mailnotify/" + scenario)),
                           {{"ROOT", m_root.string()},
                            {"CA", (m_dir / "certs/ca.pem").string()},
                            {"SMTP_PORT", std::to_string(port)},
                            {"USER", row.user},
                            {"PASSWORD", row.password},
                            {"NOAUTH", std::to_string(row.noAuth)},
                            {"SSL", std::to_string(row.ssl)},
                            {"CHECK_LINK", link < 0 ? std::string() : "check D 900 " + std::to_string(link)}});
        testsupport::writeFile(m_dir / scenario, text);
        ++m_runs;
        const fs::path log = m_dir / ("host" + std::to_string(m_runs) + ".log");
        Background host({KELMAR_HOST, "--module-dir", MODULE_DIR, (m_dir / scenario).string()}, log);
        const int exit = host.wait();
        const std::string output = testsupport::readFile(log);
        EXPECT_EQ(exit, 0) << output;
        return output;
    }

    // The subjects of the mails the server accepted, one entry per delivery.
    static std::multiset<std::string> delivered(const mailtest::SmtpServer& server)
    {
        std::multiset<std::string> subjects;
        for (const auto& mail : server.mails()) {
            const std::string text = testsupport::readFile(mail);
            const auto start = text.find("Subject: mail ");
            subjects.insert(start == std::string::npos ? text : text.substr(start + 14, 1));
        }
        return subjects;
    }

    fs::path queue() const { return m_root / "mnt/user/EmailNotify/emailsToBeSent/0"; }

    testsupport::TempDir m_dir;
    fs::path m_root = m_dir / "root";
    int m_runs = 0;
};

struct RefusalCase {
    const char* name;
    std::vector<std::string> server; // arguments of the server; "@STARTTLS@" offers TLS with the test's certificate
    bool credentials;                // the row gives the user and kMailerPassword (else no authentication)
    const char* password;            // the password the row gives, when it gives credentials
    std::string queued;              // mails in the queue before the run
    std::string setAsideBefore;      // mails an earlier run set aside
    std::string delivered;           // mails the server accepts
    std::string stay;                // mails still queued after the run
    std::string setAside;            // mails set aside after the run
    int link;                        // the link word of the last attempt; -1: not checked
    const char* authResult;          // "ok" or "refused": every AUTH the server saw ended so; "": it saw none
    const char* logged;              // a part of a log line the run writes; "": none asked for
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class SmtpRefusal : public MailQueueRun, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SmtpRefusal, OnlyARefusedMessageLeavesTheQueueUnsent)
{
    const RefusalCase& c = GetParam();
    mailtest::SmtpServer server(m_dir / "server", serverArgs(c.server));
    ASSERT_NE(server.port(), 0);
    queueMails(c.queued, c.setAsideBefore);
    Row row;
    if (c.credentials)
        row = Row{"mailer", c.password, 0, 0};
    const std::string log = run(server.port(), row, c.link);

    std::multiset<std::string> expected;
    for (char mail : c.delivered)
        expected.insert(std::string(1, mail));
    EXPECT_EQ(delivered(server), expected) << log;
    EXPECT_EQ(namesIn(queue()), named(c.stay)) << log;
    EXPECT_EQ(namesIn(queue() / "failed"), named(c.setAside)) << log;
    // One AUTH per connection, and a run makes one or more connections.
    const fs::path authLog = m_dir / "server/mails/auth.log";
    std::set<std::string> authResults;
    std::istringstream attempts(fs::exists(authLog) ? testsupport::readFile(authLog) : "");
    for (std::string result, user; attempts >> result >> user;)
        authResults.insert(result + " " + user);
    const std::set<std::string> expectedAuth =
        *c.authResult ? std::set<std::string>{std::string(c.authResult) + " mailer"} : std::set<std::string>{};
    EXPECT_EQ(authResults, expectedAuth);
    if (*c.logged) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    // Whatever happened, the password is in no log line.
    if (c.credentials) {
        EXPECT_EQ(log.find(c.password), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SmtpRefusal,
    testing::Values(
        // A wrong password is refused for every mail alike: all of them wait for the corrected one.
        RefusalCase{"wrong_password",
                    {"@STARTTLS@", "--auth", "mailer", kMailerPassword},
                    true,
                    kWrongMailerPassword,
                    "12",
                    "",
                    "",
                    "12",
                    "",
                    0x8000 | (0x1100 + 67),
                    "refused",
                    ""},
        // A server that offers AUTH but no STARTTLS never sees the password.
        RefusalCase{"auth_without_tls",
                    {"--auth", "mailer", kMailerPassword},
                    true,
                    kMailerPassword,
                    "12",
                    "",
                    "",
                    "12",
                    "",
                    0x8000 | (0x1100 + 64),
                    "",
                    "offers no STARTTLS: the credentials are not sent"},
        RefusalCase{"auth_after_starttls",
                    {"@STARTTLS@", "--auth", "mailer", kMailerPassword},
                    true,
                    kMailerPassword,
                    "12",
                    "",
                    "12",
                    "",
                    "",
                    1,
                    "ok",
                    ""},
        // The message refused at DATA is set aside and the others go; one set aside by an earlier run is queued
        // again at the start and goes too.
        RefusalCase{"message_refused",
                    {"--refuse-data", kRefusedMark},
                    false,
                    "",
                    "1X",
                    "2",
                    "12",
                    "",
                    "X",
                    -1,
                    "",
                    "refused by the server, moved to"},
        RefusalCase{"recipient_refused",
                    {"--refuse-rcpt", "b@test.local"},
                    false,
                    "",
                    "12",
                    "",
                    "",
                    "",
                    "12",
                    0x8000 | (0x1100 + 55),
                    "",
                    ""},
        RefusalCase{
            "sender_refused", {"--refuse-mail"}, false, "", "12", "", "", "12", "", 0x8000 | (0x1100 + 55), "", ""}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(MailQueueRun, WrongPasswordThenTheRightOneDeliversEveryMailOnce)
{
    mailtest::SmtpServer server(m_dir / "server", serverArgs({"@STARTTLS@", "--auth", "mailer", kMailerPassword}));
    ASSERT_NE(server.port(), 0);
    queueMails("12", "");
    run(server.port(), Row{"mailer", kWrongMailerPassword, 0, 0}, 0x8000 | (0x1100 + 67));
    EXPECT_TRUE(server.mails().empty());
    const std::string log = run(server.port(), Row{"mailer", kMailerPassword, 0, 0}, 1);
    EXPECT_EQ(delivered(server), (std::multiset<std::string>{"1", "2"})) << log;
    EXPECT_TRUE(namesIn(queue()).empty()) << log;
    EXPECT_TRUE(namesIn(queue() / "failed").empty()) << log;
}

} // namespace
