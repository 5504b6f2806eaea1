// Orsalind as the runtime loads it (kelmar-host), against real peers: aiosmtpd servers (plain, and SMTPS with AUTH
// and a certificate of a private CA made by the test) and an oscillogram sender in Python. Mails are parsed back
// with Python's email package.
#include "MailPeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using mailtest::Background;

constexpr const char* kPassword = "s3cret-Pa55word";

std::string python(const std::string& code, const std::vector<std::string>& args = {})
{
    std::vector<std::string> argv{testsupport::kPython, "-c", code};
    argv.insert(argv.end(), args.begin(), args.end());
    auto result = testsupport::runCommand(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string out = result.output;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string sha256(const fs::path& file)
{
    return python("import hashlib,sys;print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())",
                  {file.string()});
}

std::map<std::string, std::vector<std::string>> parseMail(const fs::path& mail)
{
    auto result = testsupport::runFixtureScript("mailnotify/parse_mail.py", {mail.string()});
    std::map<std::string, std::vector<std::string>> fields;
    std::istringstream in(result.output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("text| ", 0) == 0) {
            fields["text"].push_back(line.substr(6));
            continue;
        }
        auto colon = line.find(": ");
        if (colon != std::string::npos)
            fields[line.substr(0, colon)].push_back(line.substr(colon + 2));
    }
    return fields;
}

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> result;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            result.push_back(e.path());
    return result;
}

class MailNotifyEndToEnd : public testing::Test {
protected:
    void SetUp() override { mailtest::makeControllerRoot(m_root); }

    testsupport::CommandResult sender(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{testsupport::kPython,
                                      testsupport::fixturePath("mailnotify/osc_sender.py").string(),
                                      std::to_string(m_oscPort)};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runCommand(argv);
    }

    std::unique_ptr<Background> startHost(const std::string& scenario, const std::map<std::string, std::string>& values)
    {
        auto filled = values;
        filled["ROOT"] = m_root.string();
        filled["OSC_PORT"] = std::to_string(m_oscPort);
        filled["CLOSED_PORT"] = std::to_string(mailtest::freePort());
        testsupport::writeFile(
            m_dir / scenario,
            mailtest::fill(testsupport::readFile(testsupport::fixturePath("mailnotify/" + scenario)), filled));
        return std::make_unique<Background>(
            std::vector<std::string>{KELMAR_HOST, "--module-dir", MODULE_DIR, (m_dir / scenario).string()},
            m_dir / "host.log");
    }

    fs::path queue(int i) const { return m_root / ("mnt/user/EmailNotify/emailsToBeSent/" + std::to_string(i)); }

    testsupport::TempDir m_dir;
    fs::path m_root = m_dir / "root";
    uint16_t m_oscPort = mailtest::freePort();
};

TEST_F(MailNotifyEndToEnd, OscillogramsAreMailedToPlainAndSmtpsServers)
{
    testsupport::runFixtureScript("mailnotify/make_certs.py", {(m_dir / "certs").string()});
    mailtest::SmtpServer plain(m_dir / "plain");
    mailtest::SmtpServer secure(m_dir / "secure",
                                {"--tls", (m_dir / "certs/server.pem").string(), (m_dir / "certs/server.key").string(),
                                 "--auth", "mailer", kPassword});
    ASSERT_NE(plain.port(), 0);
    ASSERT_NE(secure.port(), 0);
    std::string archive;
    for (int i = 0; i < 3000; ++i)
        archive += static_cast<char>((i * 7919) & 0xFF);
    testsupport::writeFile(m_dir / "osc.zip", archive);
    const std::string digest = sha256(m_dir / "osc.zip");

    // What a previous run left: a complete mail is sent after the restart, a half-written one never.
    fs::create_directories(queue(0));
    testsupport::writeFile(queue(0) / "email_01-01-2020_00-00-00_000.eml", "Subject: before restart\n\nleft over\n");
    testsupport::writeFile(queue(0) / "email_01-01-2020_00-00-00_001.eml.tmp", "Subject: half\n\n");
    auto host = startHost("orsalind-mail.ksc", {{"SMTP_PORT", std::to_string(plain.port())},
                                                {"SMTPS_PORT", std::to_string(secure.port())},
                                                {"CA", (m_dir / "certs/ca.pem").string()},
                                                {"PASSWORD", kPassword}});
    auto sent = sender({"send", (m_dir / "osc.zip").string(), "Пуск Q1", "Пуск Q2"});
    EXPECT_EQ(sent.output, "greeting 0101\nanswer1 11\nanswer2 11\nanswer1 11\nanswer2 11\n");
    const int hostExit = host->wait();
    const std::string log = testsupport::readFile(m_dir / "host.log");
    EXPECT_EQ(hostExit, 0) << log;

    auto plainMails = plain.mails();
    ASSERT_EQ(plainMails.size(), 4u) << log;
    auto leftOver = std::find_if(plainMails.begin(), plainMails.end(), [](const fs::path& mail) {
        return testsupport::readFile(mail).find("before restart") != std::string::npos;
    });
    ASSERT_NE(leftOver, plainMails.end());
    plainMails.erase(leftOver);
    // The trigger's report is due at once (its event lies years before the runtime's clock); without archive peers
    // it says that the archive holds no data for the window.
    auto secureMails = secure.mails();
    for (auto* mails : {&plainMails, &secureMails}) {
        auto report = std::find_if(mails->begin(), mails->end(), [](const fs::path& mail) {
            return testsupport::readFile(mail).find("Subject: EVENT_") != std::string::npos;
        });
        ASSERT_NE(report, mails->end());
        auto parsed = parseMail(*report);
        EXPECT_EQ(parsed["attachment"].size(), 0u);
        const std::string note = "Note: (*) Архивные данные за период времени с \"01.01.80 00:20:23\" по \"01.01.80 "
                                 "00:20:55\" отсутствуют.";
        EXPECT_NE(std::find(parsed["text"].begin(), parsed["text"].end(), note), parsed["text"].end())
            << testing::PrintToString(parsed["text"]);
        mails->erase(report);
    }
    for (const auto& mails : {plainMails, secureMails}) {
        ASSERT_EQ(mails.size(), 2u) << log;
        // Mails go out in the queue folder's order: compare the pairs of event and attachment as a set.
        std::set<std::pair<std::string, std::string>> events;
        for (const auto& path : mails) {
            auto mail = parseMail(path);
            EXPECT_EQ(mail["Subject"], std::vector<std::string>{"OSC_PS_110_Test_2025-03-05_09-43-00_250"});
            EXPECT_EQ(mail["To"], std::vector<std::string>{"<a@test.local>"});
            EXPECT_EQ(mail["defects"], std::vector<std::string>{"0"});
            EXPECT_EQ(mail["attachment-sha256"], std::vector<std::string>{digest});
            ASSERT_GE(mail["text"].size(), 2u);
            EXPECT_EQ(mail["text"][0], "Объект: Подстанция 110");
            events.emplace(mail["text"][1], mail["attachment"].empty() ? "" : mail["attachment"][0]);
        }
        const std::string prefix = "Пусковое_событие: 05-03-25 09:43:00.250 появление осциллограммы =  ";
        const std::set<std::pair<std::string, std::string>> expected{
            {prefix + "Пуск Q1", "OSC_PS_110_Test_2025-03-05_09-43-00_250.zip"},
            {prefix + "Пуск Q2", "OSC_PS_110_Test_2025-03-05_09-43-00_250.zip"}};
        EXPECT_EQ(events, expected);
        std::string envelope = mails[0].string();
        envelope.replace(envelope.size() - 4, 4, ".env");
        EXPECT_EQ(testsupport::readFile(envelope), "from orsalind@test.local\nto a@test.local\nto b@test.local\n");
    }
    // Sent mails left their queues; the closed server keeps its copies and shows the connection failure.
    EXPECT_EQ(filesIn(queue(0)), std::vector<fs::path>{queue(0) / "email_01-01-2020_00-00-00_001.eml.tmp"});
    EXPECT_TRUE(filesIn(queue(1)).empty());
    EXPECT_EQ(filesIn(queue(2)).size(), 3u);
    EXPECT_TRUE(filesIn(m_root / "mnt/user/EmailNotify/comtradeTMP").empty());

    // The password is in no log and no protocol trace, neither plain nor encoded.
    const std::string trace = testsupport::readFile(m_root / "mnt/user/EmailNotify/curl1.log");
    EXPECT_NE(trace.find("AUTH"), std::string::npos) << trace;
    const std::string encoded = python(
        "import base64,sys;u,p=sys.argv[1],sys.argv[2];"
        "print(base64.b64encode(p.encode()).decode());print(base64.b64encode(('\\0'+u+'\\0'+p).encode()).decode())",
        {"mailer", kPassword});
    std::istringstream forms(encoded + "\n" + kPassword);
    for (std::string form; std::getline(forms, form);) {
        EXPECT_EQ(log.find(form), std::string::npos) << form;
        EXPECT_EQ(trace.find(form), std::string::npos) << form;
    }
    EXPECT_NE(log.find("'curl_easy_perform' failed: Couldn't connect to server"), std::string::npos);
}

TEST_F(MailNotifyEndToEnd, RefusedSendersAreLoggedWithTheirAddress)
{
    testsupport::writeFile(m_dir / "osc.zip", "zip");
    auto host = startHost("orsalind-refusals.ksc", {});
    EXPECT_EQ(sender({"command3"}).output, "greeting 0101\nanswer1 ee\nthen closed\n");
    EXPECT_EQ(sender({"break", (m_dir / "osc.zip").string()}).output, "greeting 0101\nanswer1 11\nanswer2 ee\n");
    EXPECT_EQ(sender({"oversize"}).output, "greeting 0101\nanswer1 11\nanswer2 ee\n");
    EXPECT_EQ(sender({"stall"}).output, "greeting 0101\nstalled-then closed\n");
    EXPECT_EQ(sender({"idle", "8"}).output, "greeting 0101\nclosed-at-once 1\n");
    host->stop();
    const std::string log = testsupport::readFile(m_dir / "host.log");
    EXPECT_NE(log.find("Bad read 'command' = 3 (127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find("can't read attachment"), std::string::npos);
    EXPECT_NE(log.find("file too big"), std::string::npos);
    EXPECT_NE(log.find("readAllFromSocket(-1u) == -1 (127.0.0.1:"), std::string::npos);
    EXPECT_NE(log.find("receivers already run"), std::string::npos);
    EXPECT_TRUE(filesIn(queue(0)).empty()) << "nothing is mailed for a refused request";
    EXPECT_TRUE(filesIn(m_root / "mnt/user/EmailNotify/comtradeTMP").empty());
}

// Eight senders that trickle a request a byte at a time hold every receiver, but only until their message's time
// is up: a real sender that keeps connecting gets in and has its oscillogram queued.
TEST_F(MailNotifyEndToEnd, SlowSendersDoNotLockOutARealOne)
{
    testsupport::writeFile(m_dir / "osc.zip", std::string(3000, 'z'));
    auto host = startHost("orsalind-receivers.ksc", {{"OBJECT_ID", "PS_110"}});
    const auto sent = sender({"slow", "8", (m_dir / "osc.zip").string(), "Пуск Q1"});
    host->stop();
    const std::string log = testsupport::readFile(m_dir / "host.log");
    EXPECT_EQ(sent.output, "answer1 11\nanswer2 11\nslow closed 8\n") << log;
    EXPECT_NE(log.find("receivers already run"), std::string::npos);
    EXPECT_EQ(filesIn(queue(0)).size(), 1u);
}

// An object id with separators and dots names the stored oscillogram as one file name in the module's own folder.
TEST_F(MailNotifyEndToEnd, ObjectIdOfSeparatorsNamesOneFileInTheOwnFolder)
{
    testsupport::writeFile(m_dir / "osc.zip", std::string(100, 'z'));
    fs::create_directories(m_root / "mnt/user/EmailNotify/comtradeTMP");
    auto host = startHost("orsalind-receivers.ksc", {{"OBJECT_ID", "../../x/y"}});
    const auto sent = sender({"send", (m_dir / "osc.zip").string(), "Пуск Q1"});
    host->stop();
    const std::string log = testsupport::readFile(m_dir / "host.log");
    EXPECT_EQ(sent.output, "greeting 0101\nanswer1 11\nanswer2 11\n") << log;
    const auto queued = filesIn(queue(0));
    ASSERT_EQ(queued.size(), 1u) << log;
    EXPECT_EQ(parseMail(queued[0])["attachment"],
              std::vector<std::string>{"OSC__._.._x_y_2025-03-05_09-43-00_250.zip"});
    // Nothing was written beside the controller's folders.
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(m_root))
        top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"mnt", "tmp"}));
    EXPECT_FALSE(fs::exists(m_root / "mnt/user/EmailNotify/x"));
}

} // namespace

namespace {

// Start-up of the task on a configuration: a scenario of tests/fixtures/mailnotify/ with its controller root.
class MailNotifyStart : public testing::TestWithParam<const char*> {};

TEST_P(MailNotifyStart, Holds)
{
    const testsupport::TempDir dir;
    const fs::path root = dir / "root";
    mailtest::makeControllerRoot(root);
    const std::string scenario = GetParam();
    if (scenario == "orsalind-no-archiver.ksc")
        fs::remove(root / "mnt/mtd/bin/7za");
    const fs::path requests = root / "mnt/user/EmailNotify/unprocessed_rq";
    if (scenario == "orsalind-odd-requests.ksc")
        testsupport::runFixtureScript("mailnotify/odd_requests.py", {root.string()});
    const fs::path fixtures = testsupport::fixturePath("mailnotify");
    testsupport::writeFile(dir / "common.bags", testsupport::readFile(fixtures / "common.bags"));
    testsupport::writeFile(dir / scenario,
                           mailtest::fill(testsupport::readFile(fixtures / scenario), {{"ROOT", root.string()}}));
    auto result = testsupport::runCommand({KELMAR_HOST, "--module-dir", MODULE_DIR, (dir / scenario).string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    if (scenario == "orsalind-init.ksc") {
        for (const char* folder : {"mnt/user/EmailNotify/emailsToBeSent/0", "mnt/user/EmailNotify/unprocessed_rq",
                                   "mnt/user/EmailNotify/comtradeTMP", "tmp/EmailNotify"}) {
            EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
            EXPECT_EQ(fs::status(root / folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
        }
    }
    if (scenario == "orsalind-odd-requests.ksc") {
        // Not even the link named like a left-over temporary request file was taken away.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(requests / "1.rq")));
        for (const char* link : {"2.rq", "3.rq.tmp"})
            EXPECT_TRUE(fs::is_symlink(requests / link)) << link;
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, MailNotifyStart,
                         testing::Values("orsalind-init.ksc", "orsalind-no-smtp.ksc", "orsalind-no-recipient.ksc",
                                         "orsalind-trigger-range.ksc", "orsalind-no-archiver.ksc",
                                         "orsalind-odd-requests.ksc"));

} // namespace
