// Mail composition and the queue: makeMail against the runtime library, the queued files read back byte by byte and
// with Python's email package.
#include "modules/mailnotify/MailFile.h"
#include "modules/mailnotify/MailTaskData.h"

#include "TestSupport.h"
#include "norik/TestRuntime.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::text::toCp1251;

// Mails are made under a temporary root with one queue folder for each mail server, then read back
// as raw bytes and through Python. The fixture owns the task data and the server rows that the
// module reaches by pointer, so both must stay alive and in place while a test runs. Most tests
// make a mail and look at the folders: the copies must match, names must not clash, and a failed
// copy must leave nothing queued. The last test forks two processes to compare the GUIDs of
// separate starts.
bool tracedPart(const std::string& part)
{
    for (const std::string& line : rt::traces())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

class MailQueue : public testing::Test {
protected:
    // The order matters: the root is set before folders and mails are made, and the server rows
    // are filled before the module gets the data. The fixed header comes last because it contains
    // the object id and the sender.
    void SetUp() override
    {
        m_env.set("ORSALIND_ROOT", m_root.path().string());
        rt::reset();
        rt::start();
        std::memset(&m_data, 0, sizeof m_data);
        std::strcpy(m_data.common.ObjectID, "PS_110_Test");
        std::strcpy(m_data.common.ObjectName, toCp1251("Подстанция 110").c_str());
        setServers(3);
        mailnotify::setTaskData(&m_data);
        mailnotify::prepareFixedHeader({"<a@test.local>"});
    }

    // Takes the pointer to m_data back from the module before the fixture is destroyed.
    void TearDown() override
    {
        mailnotify::setTaskData(nullptr);
        rt::reset();
    }

    // Assigning may move the rows, so the pointer in m_data is renewed afterwards. Folders of an
    // earlier, larger count are left in place.
    void setServers(uint32_t count)
    {
        m_rows.assign(count, mailnotify::SmtpServerRow{});
        for (uint32_t i = 0; i < count; ++i) {
            std::strcpy(m_rows[i].sender, "orsalind@test.local");
            fs::create_directories(queue(i));
        }
        m_data.smtpCount = count;
        m_data.smtpRows = m_rows.data();
    }

    fs::path queue(uint32_t i) const { return m_root / ("mnt/user/EmailNotify/emailsToBeSent/" + std::to_string(i)); }

    // A directory is listed in no particular order; sorting makes indexes such as [0] and [1] mean
    // the same file each time.
    static std::vector<fs::path> files(const fs::path& folder)
    {
        std::vector<fs::path> result;
        for (const auto& entry : fs::directory_iterator(folder))
            result.push_back(entry.path());
        std::sort(result.begin(), result.end());
        return result;
    }

    // The script prints "name: value" lines and body lines marked "text| ". Fields are split at
    // the first ": ", so values may contain colons, and a repeated name keeps its last value. Body
    // lines go to the vector in order, or are dropped when there is none. Reading an absent field
    // through [] gives an empty string.
    std::map<std::string, std::string> parse(const fs::path& mail, std::vector<std::string>* text = nullptr)
    {
        auto result = testsupport::runFixtureScript("mailnotify/parse_mail.py", {mail.string()});
        std::map<std::string, std::string> fields;
        std::istringstream in(result.output);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("text| ", 0) == 0) {
                if (text)
                    text->push_back(line.substr(6));
                continue;
            }
            auto colon = line.find(": ");
            if (colon != std::string::npos)
                fields[line.substr(0, colon)] = line.substr(colon + 2);
        }
        return fields;
    }

    // Keeps the 64 hex digits and cuts the line end that print adds.
    static std::string sha256(const fs::path& file)
    {
        auto result = testsupport::runCommand(
            {testsupport::kPython, "-c",
             "import hashlib,sys;print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())", file.string()});
        return result.output.substr(0, 64);
    }

    testsupport::TempDir m_root;
    testsupport::EnvOverrides m_env;
    mailnotify::MailTaskData m_data{};
    // m_data.smtpRows points into this vector, so its size is changed through setServers, which
    // renews the pointer.
    std::vector<mailnotify::SmtpServerRow> m_rows;
    // 2025-03-05 09:43:00.250 UTC as runtime time
    TTime m_event{250, static_cast<uint32_t>(1741167780u - 315532800u)};
};

TEST_F(MailQueue, OneMailInEveryServersFolderParsedBack)
{
    const fs::path attachment = m_root / "reports/EVENT_PS_110_Test.zip";
    fs::create_directories(attachment.parent_path());
    testsupport::writeFile(attachment, std::string(5000, '\x01') + "PK\x03\x04 tail");
    // Taken before the mail is made, since makeMail deletes the attachment once it has succeeded.
    const std::string digest = sha256(attachment);

    ASSERT_TRUE(
        mailnotify::makeMail(0x101, &m_event, toCp1251("Отключение выключателя").c_str(), attachment.c_str(), nullptr));

    const auto queued = files(queue(0));
    ASSERT_EQ(queued.size(), 1u);
    const std::string name = queued[0].filename().string();
    // The name holds the date, the time and three digits of milliseconds. A suffix is added only
    // if it is taken, so this first mail has none.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(email_\d\d-\d\d-\d{4}_\d\d-\d\d-\d\d_\d{3}\.eml)"))) << name;
    const std::string bytes = testsupport::readFile(queued[0]);
    for (uint32_t i = 1; i < 3; ++i) {
        ASSERT_EQ(files(queue(i)).size(), 1u);
        EXPECT_EQ(testsupport::readFile(queue(i) / name), bytes);
    }
    EXPECT_FALSE(fs::exists(attachment)) << "the attachment is deleted once the mail is queued";

    // The layout as written: Date (the runtime's UTC calendar), the fixed header, the subject, the closing boundary.
    EXPECT_TRUE(std::regex_search(bytes, std::regex(R"(^Date: 1 Jan 2020 00:00:00 \+0000\n)"))) << bytes.substr(0, 80);
    EXPECT_NE(bytes.find("\nFrom: (PS_110_Test) orsalind@test.local\nTo: <a@test.local>\nMIME-Version: 1.0\n"
                         "Subject: EVENT_PS_110_Test_2025-03-05_09-43-00_250\n"),
              std::string::npos);
    // These 41 characters are the line break, the two dashes, the boundary and its closing dashes.
    // Comparing the very end also shows that nothing follows them.
    EXPECT_EQ(bytes.substr(bytes.size() - 41), "\n--|---------78888877778888888881111889--");

    std::vector<std::string> text;
    auto fields = parse(queued[0], &text);
    EXPECT_EQ(fields["multipart"], "True");
    EXPECT_EQ(fields["text-charset"], "windows-1251");
    EXPECT_EQ(fields["text-cte"], "8bit");
    EXPECT_EQ(fields["attachment"], "EVENT_PS_110_Test.zip");
    EXPECT_EQ(fields["attachment-sha256"], digest);
    EXPECT_EQ(fields["defects"], "0");
    // Stops here if the body is too short, because lines up to index 5 are read below.
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text[0], "Объект: Подстанция 110");
    EXPECT_EQ(text[1], "Пусковое_событие: 05-03-25 09:43:00.250 Отключение выключателя");
    EXPECT_TRUE(std::regex_match(text[2], std::regex(R"(GUID: (\d{4}-){5}\d{4})"))) << text[2];
    EXPECT_EQ(text[5], "Note: (*) Данные об осциллограммах отсутствуют.");
}

TEST_F(MailQueue, RecipientsBeyondTheFirstAreNotShownInTheMessage)
{
    // Replaces the header prepared in SetUp, which had a single recipient.
    mailnotify::prepareFixedHeader({"<a@test.local>", "<b@test.local>", "<c@test.local>"});
    ASSERT_TRUE(mailnotify::makeMail(514, &m_event, "osc", nullptr, nullptr));
    const std::string bytes = testsupport::readFile(files(queue(0))[0]);
    EXPECT_EQ(bytes.find("b@test.local"), std::string::npos);
    auto fields = parse(files(queue(0))[0]);
    EXPECT_EQ(fields["To"], "<a@test.local>");
    // The further recipients don't appear in a Bcc field either.
    EXPECT_EQ(fields["Bcc"], "(none)");
    // 514 is 0x202 and gives a subject starting with OSC, where 0x101 gave EVENT.
    EXPECT_EQ(fields["Subject"], "OSC_PS_110_Test_2025-03-05_09-43-00_250");
    EXPECT_EQ(fields["parts"], "1");
}

TEST_F(MailQueue, ReportModeNamesTheObjectByItsId)
{
    // The module reads the task data through its pointer, so a change made after setTaskData still
    // counts for the next mail.
    m_data.reportMode = 50;
    ASSERT_TRUE(mailnotify::makeMail(0x100, &m_event, "e", nullptr, nullptr));
    std::vector<std::string> text;
    parse(files(queue(0))[0], &text);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], "Объект: PS_110_Test");
    EXPECT_EQ(text[5], "") << "no note without flag bit 0";
}

TEST_F(MailQueue, MailsOfTheSameMillisecondGetTheirOwnFiles)
{
    // The clock isn't moved between the calls, so all three mails ask for the same name.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(mailnotify::makeMail(0x100, &m_event, "e", nullptr, nullptr));
    const auto queued = files(queue(0));
    ASSERT_EQ(queued.size(), 3u);
    // "_1" stands where ".eml" begins in the first name. The plain name sorts first because "."
    // comes before "_".
    EXPECT_EQ(queued[1].filename().string().substr(queued[0].filename().string().size() - 4, 2), "_1");
    for (uint32_t i = 1; i < 3; ++i)
        EXPECT_EQ(files(queue(i)).size(), 3u);
}

TEST_F(MailQueue, MailSentInOneFolderIsNotOverwrittenByANewMailOfTheSameName)
{
    ASSERT_TRUE(mailnotify::makeMail(0x100, &m_event, "first", nullptr, nullptr));
    const fs::path name = files(queue(0))[0].filename();
    const std::string first = testsupport::readFile(queue(1) / name);
    // The name is now free in folder 0 but still taken in folder 1. Looking at the first folder
    // alone would choose it again and overwrite a mail that is still waiting.
    fs::remove(queue(0) / name); // server 0 sent it, server 1 not yet
    ASSERT_TRUE(mailnotify::makeMail(0x100, &m_event, "second", nullptr, nullptr));
    EXPECT_EQ(testsupport::readFile(queue(1) / name), first);
    EXPECT_EQ(files(queue(1)).size(), 2u);
}

TEST_F(MailQueue, LongEventTextStillLeavesTheAttachmentReadable)
{
    const fs::path attachment = m_root / "a.bin";
    testsupport::writeFile(attachment, "payload");
    // A text this long must not push the attachment's own headers out of the mail or damage them.
    const std::string longText(700, 'x');
    ASSERT_TRUE(mailnotify::makeMail(514, &m_event, longText.c_str(), attachment.c_str(), nullptr));
    auto fields = parse(files(queue(0))[0]);
    EXPECT_EQ(fields["attachment"], "a.bin");
    EXPECT_EQ(fields["attachment-size"], "7");
}

TEST_F(MailQueue, CopyFailureQueuesNothingAndKeepsTheAttachment)
{
    // A plain file in place of the last server's folder makes the third copy fail after the first
    // two could succeed. Those two must be gone afterwards, and the attachment is kept so that it
    // isn't lost.
    fs::remove_all(queue(2));
    testsupport::writeFile(queue(2), "not a folder");
    const fs::path attachment = m_root / "a.bin";
    testsupport::writeFile(attachment, "payload");
    EXPECT_FALSE(mailnotify::makeMail(514, &m_event, "e", attachment.c_str(), nullptr));
    EXPECT_TRUE(files(queue(0)).empty());
    EXPECT_TRUE(files(queue(1)).empty());
    EXPECT_TRUE(fs::exists(attachment));
    EXPECT_TRUE(tracedPart("Couldn't copy"));
}

TEST_F(MailQueue, UnreadableAttachmentStillQueuesTheMail)
{
    ASSERT_TRUE(mailnotify::makeMail(514, &m_event, "e", (m_root / "missing.zip").c_str(), nullptr));
    // An attachment that can't be opened is traced, but it doesn't hold back the notification
    // itself.
    EXPECT_EQ(files(queue(0)).size(), 1u);
    EXPECT_TRUE(tracedPart("Can't open file"));
}

// Two starts of the module, each a process of its own that queues 500 mails: no two of the 1000 mails carry the
// same GUID, the first ones of the two starts included.
TEST_F(MailQueue, GuidsOfAThousandMailsOverTwoStartsAreDistinct)
{
    // One server means one file for each mail, so the files can be counted as mails.
    setServers(1);
    constexpr int kMailsPerStart = 500;
    std::vector<fs::path> roots;
    for (int start = 0; start < 2; ++start) {
        // Separate roots keep the two processes from seeing each other's files, as both use the
        // same clock values and so the same names.
        roots.push_back(m_root / ("start" + std::to_string(start)));
        fs::create_directories(roots.back() / "mnt/user/EmailNotify/emailsToBeSent/0");
    }
    std::vector<pid_t> children;
    for (const fs::path& root : roots) {
        // Each child starts from a copy of the same memory, so the GUIDs can't differ through
        // state set up before the fork.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, which runs no destructors, so it doesn't remove the
        // temporary folder that the parent still reads.
        if (child == 0) {
            ::setenv("ORSALIND_ROOT", root.c_str(), 1);
            bool queued = true;
            for (int i = 0; i < kMailsPerStart && queued; ++i) {
                rt::advance(1);
                queued = mailnotify::makeMail(0x100, &m_event, "e", nullptr, nullptr);
            }
            ::_exit(queued ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child exits with 0 only when each of its 500 mails was queued.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> guids;
    std::size_t mails = 0;
    const std::regex guidLine(R"(GUID: (\d{4}-\d{4}-\d{4}-\d{4}-\d{4}-\d{4})\n)");
    for (const fs::path& root : roots) {
        for (const fs::path& mail : files(root / "mnt/user/EmailNotify/emailsToBeSent/0")) {
            std::smatch match;
            const std::string text = testsupport::readFile(mail);
            ASSERT_TRUE(std::regex_search(text, match, guidLine)) << mail;
            // The set drops repeated values, so its size equals the number of mails only if no
            // GUID occurs twice, within one start or across both.
            guids.insert(match[1]);
            ++mails;
        }
    }
    // Makes sure that 1000 mails were read, as two empty results would also be equal below.
    EXPECT_EQ(mails, 2u * kMailsPerStart);
    EXPECT_EQ(guids.size(), mails);
}

} // namespace
