// The report road end to end: kelmar-host runs Orsalind; a trigger's report is fetched from an archive peer of our own,
// packed by the real archiver and mailed to aiosmtpd. The mails are parsed by Python's email package, the archive
// unpacked with 7za and its table and page read back with Python's csv module and html.parser.
#include "FakeArchivePeer.h"
#include "MailPeers.h"
#include "ReportCheck.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace archivetest;

constexpr uint32_t kEvent = 1741167780; // 2025-03-05 09:43:00 UTC
const std::string kHostile = "a;b \"q\" </script><script>alert(1)</script>";

std::string usersKey()
{
    // The default key of the module's build setting.
    return "5d1e7a0c93b2468f0a7c3e91b4d2f8605c1b9e37a2d4f0681e3c5a7b9d0f2e4a";
}

void writeUsers(const fs::path& file, const std::string& name, bool inPlace)
{
    testsupport::runFixtureScript("mailnotify/users_coder.py", {inPlace ? "usersdic-inplace" : "usersdic", usersKey(),
                                                                "0x4C5553", file.string(), "7=" + name});
}

// The mail's text lines and its attachment stored as a file.
std::vector<std::string> mailText(const fs::path& mail, const fs::path& attachment)
{
    auto result = testsupport::runCommand(
        {testsupport::kPython, "-c",
         "import email,sys\n"
         "m=email.message_from_bytes(open(sys.argv[1],'rb').read())\n"
         "for p in m.walk():\n"
         "  if p.get_content_type()=='text/plain': sys.stdout.write(p.get_payload(decode=True).decode('cp1251'))\n"
         "  elif p.get_filename(): open(sys.argv[2],'wb').write(p.get_payload(decode=True))\n",
         mail.string(), attachment.string()});
    std::vector<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(ReportEndToEnd, TriggeredReportsArriveAsMailsWithTheirArchive)
{
    testsupport::TempDir dir;
    const fs::path root = dir / "root";
    mailtest::makeControllerRoot(root);
    fs::remove(root / "mnt/mtd/bin/7za");
    fs::create_symlink("/usr/bin/7za", root / "mnt/mtd/bin/7za");
    const fs::path users = root / "mnt/user/NORIK/UsersDic.xml";
    fs::create_directories(users.parent_path());
    writeUsers(users, "Иванов И.И.", false);

    Script script;
    const std::string names =
        answerHeader(2) + text("Pe_100002") + text("=HYPERLINK(\"x\")") + text("Pe_100051") + text(kHostile);
    script.answer = {frame(names + text("Pe_100002") + le32(1) + record(kEvent - 5, 1, 0, 0, 7)),
                     frame(text("Pe_100051") + le32(1) + record(kEvent + 2, 7000, 0x10, 0x30, 7))};
    FakeArchivePeer archive(script);
    mailtest::SmtpServer smtp(dir / "smtp");
    ASSERT_NE(smtp.port(), 0);
    const uint16_t closedPort = mailtest::freePort();
    testsupport::writeFile(
        dir / "report.ksc",
        mailtest::fill(testsupport::readFile(testsupport::fixturePath("mailnotify/orsalind-report.ksc")),
                       {{"ROOT", root.string()},
                        {"OSC_PORT", std::to_string(mailtest::freePort())},
                        {"SMTP_PORT", std::to_string(smtp.port())},
                        {"ARC_PORT", std::to_string(archive.port())},
                        {"CLOSED_PORT", std::to_string(closedPort)}}));
    mailtest::Background host({KELMAR_HOST, "--module-dir", MODULE_DIR, (dir / "report.ksc").string()},
                              dir / "host.log");

    // After each mail the users file changes: rewritten in place after the first, replaced after the second.
    std::vector<std::string> names7;
    for (std::size_t n = 1; n <= 3; ++n) {
        for (int i = 0; i < 400 && smtp.mails().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(smtp.mails().size(), n) << testsupport::readFile(dir / "host.log");
        if (n == 1)
            writeUsers(users, "Петров П.П.", true);
        else if (n == 2)
            writeUsers(users, "Сидоров С.С.", false);
    }
    EXPECT_EQ(host.wait(), 0) << testsupport::readFile(dir / "host.log");
    const std::string log = testsupport::readFile(dir / "host.log");

    // The request asked for the window around the first event, byte for byte.
    ASSERT_GE(archive.requests().size(), 1u);
    EXPECT_EQ(archive.requests()[0],
              le32(23) + std::string("\x02\x03\x00", 3) + le32(0) + le32(kEvent - 11) + le32(kEvent + 21) + le32(0));

    const std::vector<std::string> expectedUsers{"Иванов И.И.", "Петров П.П.", "Сидоров С.С."};
    const auto mails = smtp.mails();
    for (std::size_t n = 0; n < 3; ++n) {
        const fs::path zip = dir / ("report" + std::to_string(n) + ".zip");
        const auto text = mailText(mails[n], zip);
        ASSERT_GE(text.size(), 2u) << log;
        EXPECT_EQ(text[0], "Объект: Подстанция 110");
        EXPECT_NE(text[1].find("Отключение \"Q1\" </script>"), std::string::npos) << text[1];
        const std::string refused =
            "Note:     Нет связи с узлом Архивации \"127.0.0.1:" + std::to_string(closedPort) + "\".";
        EXPECT_NE(std::find(text.begin(), text.end(), refused), text.end()) << testing::PrintToString(text);

        const fs::path unpacked = dir / ("unpacked" + std::to_string(n));
        auto unzip = testsupport::runCommand({"/usr/bin/7za", "x", "-bd", "-o" + unpacked.string(), zip.string()});
        ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
        fs::path csv;
        fs::path html;
        for (const auto& e : fs::directory_iterator(unpacked))
            (e.path().extension() == ".csv" ? csv : html) = e.path();
        EXPECT_EQ(csv.stem(), html.stem());
        EXPECT_EQ(csv.filename().string().rfind("EVENT_PS_110_Test_", 0), 0u) << csv;
        const auto report = reporttest::parseReport(csv.string(), ';', html.string());
        ASSERT_EQ(report.csv.size(), 3u) << testsupport::readFile(csv);
        EXPECT_EQ(report.csv[1][0], "05.03.2025  09:42:55.000");
        EXPECT_EQ(report.csv[1][1], "'=HYPERLINK(\"x\")");
        EXPECT_EQ(report.csv[2][1], kHostile);
        EXPECT_EQ(report.csv[2][2], expectedUsers[n]) << n;
        ASSERT_EQ(report.rows.size(), 3u);
        EXPECT_EQ(report.rows[1][1], "=HYPERLINK(\"x\")");
        EXPECT_EQ(report.rows[2][1], kHostile);
        ASSERT_EQ(report.scripts.size(), 1u) << "only the footer script";
    }
    // Nothing of the reports is left behind: request files, archives and report folders are gone.
    EXPECT_TRUE(fs::is_empty(root / "mnt/user/EmailNotify/unprocessed_rq"));
    EXPECT_TRUE(fs::is_empty(root / "tmp/EmailNotify"));
}

} // namespace
