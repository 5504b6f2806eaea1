// The request schedule: request files as written (read back with Python's struct), merged requests, and the
// schedule rebuilt from the files at start.
#include "modules/mailnotify/RequestSchedule.h"
#include "modules/mailnotify/MailTaskData.h"

#include "TestSupport.h"
#include "norik/TestRuntime.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class Schedule : public testing::Test {
protected:
    void SetUp() override
    {
        rt::reset();
        rt::start();
        m_env.set("ORSALIND_ROOT", m_root.path().string());
        fs::create_directories(folder());
        m_data.common.time_after = 60;
        mailnotify::setTaskData(&m_data);
        mailnotify::requestSchedule().clear();
    }
    void TearDown() override
    {
        mailnotify::requestSchedule().clear();
        while (mailnotify::scheduleSemaphore().try_acquire()) {
        }
        mailnotify::setTaskData(nullptr);
        rt::reset();
    }
    fs::path folder() const { return m_root / "mnt/user/EmailNotify/unprocessed_rq"; }
    std::vector<fs::path> requestFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder()))
            if (e.path().extension() == ".rq")
                files.push_back(e.path());
        return files;
    }

    testsupport::TempDir m_root;
    testsupport::EnvOverrides m_env;
    mailnotify::MailTaskData m_data{};
};

TEST_F(Schedule, RequestsAreDueAfterTheWindowAndMergeByKey)
{
    // A trigger at 10:00:00 with time_after 60 is due at 10:17:00.
    mailnotify::addToSchedule(1, 36000, 250000, "first");
    auto files = requestFiles();
    ASSERT_EQ(files.size(), 1u);
    auto fields = testsupport::runCommand(
        {testsupport::kPython, "-c",
         "import struct,sys;d=open(sys.argv[1],'rb').read();print(struct.unpack('<6I',d[:24]),d[24:].decode())",
         files[0].string()});
    EXPECT_EQ(fields.output, "(37020, 250000, 1, 36000, 250000, 5) first\n");

    // The same due key: one entry with the later text, and only its file remains.
    mailnotify::addToSchedule(2, 36000, 250000, "second");
    ASSERT_EQ(mailnotify::requestSchedule().size(), 1u);
    const auto& [key, entry] = *mailnotify::requestSchedule().begin();
    EXPECT_EQ(key.seconds, 37020u);
    EXPECT_EQ(entry.type, 2);
    EXPECT_EQ(entry.text, "second");
    files = requestFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(entry.path, files[0].string());
}

TEST_F(Schedule, RestoreReadsRequestFilesOnly)
{
    mailnotify::addToSchedule(1, 36000, 0, "kept");
    mailnotify::addToSchedule(1, 36001, 0, "cut short");
    testsupport::writeFile(folder() / "EVENT_x.zip", "not a request");
    fs::create_directories(folder() / "sub.rq");
    // A file that ends inside its text keeps what is there.
    const fs::path shortFile = mailnotify::requestSchedule().rbegin()->second.path;
    std::string bytes = testsupport::readFile(shortFile);
    testsupport::writeFile(shortFile, bytes.substr(0, bytes.size() - 6));
    mailnotify::requestSchedule().clear();

    mailnotify::restoreSheduleList();
    ASSERT_EQ(mailnotify::requestSchedule().size(), 2u);
    EXPECT_EQ(mailnotify::requestSchedule().begin()->second.text, "kept");
    EXPECT_EQ(mailnotify::requestSchedule().rbegin()->second.text, "cut");
    EXPECT_EQ(mailnotify::requestSchedule().rbegin()->second.seconds, 36001u);
    EXPECT_TRUE(fs::exists(folder() / "EVENT_x.zip"));
}

} // namespace
