// The request schedule: request files as written (read back with Python's struct), merged requests, and the
// schedule rebuilt from the files at start.
#include "modules/mailnotify/RequestSchedule.h"
#include "modules/mailnotify/MailTaskData.h"

#include "TestSupport.h"
#include "norik/TestRuntime.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the request schedule against a temporary root folder and compares what it holds in memory
// with the request files on disk. Tests either let addToSchedule write a file or build its bytes
// by hand, then empty the list and have restoreSheduleList read the folder again. The schedule,
// its semaphore and the task data pointer are shared by the whole process, so the fixture resets
// them before or after each test. The task data must be set before a request is added, because its
// time_after goes into the due time.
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
        // Permits left on the shared semaphore would still be there for the next test, so they are
        // taken until none remains.
        while (mailnotify::scheduleSemaphore().try_acquire()) {
        }
        // The pointer refers to a member of this fixture and must be withdrawn before the fixture
        // is destroyed.
        mailnotify::setTaskData(nullptr);
        rt::reset();
    }
    fs::path folder() const { return m_root / "mnt/user/EmailNotify/unprocessed_rq"; }
    // Counts only names ending in .rq, so a leftover under another extension goes unseen here. The
    // order of a directory listing is unspecified; callers use files[0] only after checking that
    // there is one file.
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
    // The head is six little-endian numbers: due second, due fraction, type, event second, event
    // fraction and text length. Here 36000 + 60 + 960 = 37020, the fraction 250000 is carried over
    // unchanged, and "first" has 5 bytes.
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
    // The merged entry has to point at the file that remains, not at the one the first request
    // wrote.
    EXPECT_EQ(entry.path, files[0].string());
}

// 2025-03-05 09:43:00 UTC, and the due second of a request of it with time_after 60.
constexpr uint32_t kRequestEvent = 1741167780;
// The fixed 960 seconds come on top of time_after, so the due second is 1741167780 + 1020 =
// 1741168800.
constexpr uint32_t kRequestDue = kRequestEvent + 60 + 960;

// Builds a request file's bytes without the module's writer. The length field is computed from the
// text, so a mismatch between the two is made by cutting or extending the result afterwards.
std::string requestFile(uint32_t due, uint32_t dueFraction, uint32_t type, uint32_t event, uint32_t eventFraction,
                        const std::string& text)
{
    std::string bytes;
    // Lowest byte first: 1020 (0x3FC) becomes FC 03 00 00.
    for (uint32_t v : {due, dueFraction, type, event, eventFraction, static_cast<uint32_t>(text.size())})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(v >> (8 * i)));
    return bytes + text;
}

bool tracedInSchedule(const std::string& part)
{
    for (const std::string& line : rt::traces())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

TEST_F(Schedule, RestoreReadsRequestFilesOnly)
{
    mailnotify::addToSchedule(1, kRequestEvent, 0, "kept");
    testsupport::writeFile(folder() / "EVENT_x.zip", "not a request");
    // A folder with the request extension must be passed over, not opened as a request.
    fs::create_directories(folder() / "sub.rq");
    // Empties only the list in memory; the file stays, so whatever appears below was read from
    // disk.
    mailnotify::requestSchedule().clear();

    mailnotify::restoreSheduleList();
    ASSERT_EQ(mailnotify::requestSchedule().size(), 1u);
    EXPECT_EQ(mailnotify::requestSchedule().begin()->second.text, "kept");
    EXPECT_EQ(mailnotify::requestSchedule().begin()->first.seconds, kRequestDue);
    EXPECT_TRUE(fs::exists(folder() / "EVENT_x.zip"));
}

struct DamagedFile {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    std::string bytes;
};

// googletest finds this overload by the argument's type and prints the short name instead of the
// raw bytes.
void PrintTo(const DamagedFile& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedRequestFile : public Schedule, public testing::WithParamInterface<DamagedFile> {};

// A file that is no request addToSchedule wrote never becomes a report: it is refused with a line that names it,
// and stays where it is.
TEST_P(DamagedRequestFile, IsRefusedOnRestore)
{
    const fs::path path = folder() / "1000.rq";
    testsupport::writeFile(path, GetParam().bytes);
    mailnotify::restoreSheduleList();
    EXPECT_TRUE(mailnotify::requestSchedule().empty());
    EXPECT_TRUE(tracedInSchedule("restoreRequestFromFile:  refused (")) << testing::PrintToString(rt::traces());
    EXPECT_TRUE(tracedInSchedule(path.string()));
    EXPECT_TRUE(fs::exists(path));
}

// The valid pattern that several rows damage: 24 bytes of head and 8 of UTF-8 text, 32 in all. The
// row of zeros has exactly this size, so its length alone can't give it away.
const std::string kSoundRequest = requestFile(kRequestDue, 250000, 1, kRequestEvent, 250000, "Пуск");

// The rows built with requestFile each break one rule and keep the others. A due time 959 seconds
// after the event is one short of the 960-second delay, a text of 65537 bytes is one over the cap,
// and event second 36000 lies in 1970 though its due time fits it.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRequestFile,
    testing::Values(
        DamagedFile{"cut_in_the_text", kSoundRequest.substr(0, kSoundRequest.size() - 1)},
        DamagedFile{"cut_in_the_head", kSoundRequest.substr(0, 20)}, DamagedFile{"empty", ""},
        DamagedFile{"one_byte_more", kSoundRequest + "x"},
        DamagedFile{"zeros_of_the_right_size", std::string(kSoundRequest.size(), '\0')},
        DamagedFile{"text_length_beyond_the_cap",
                    requestFile(kRequestDue, 0, 1, kRequestEvent, 0, std::string(64 * 1024 + 1, 'x'))},
        DamagedFile{"type_0", requestFile(kRequestDue, 0, 0, kRequestEvent, 0, "x")},
        DamagedFile{"type_3", requestFile(kRequestDue, 0, 3, kRequestEvent, 0, "x")},
        DamagedFile{"event_before_1980", requestFile(36000 + 1020, 0, 1, 36000, 0, "x")},
        DamagedFile{"due_before_the_report_delay", requestFile(kRequestEvent + 959, 0, 1, kRequestEvent, 0, "x")},
        DamagedFile{"due_beyond_any_time_after", requestFile(kRequestEvent + 960 + 65536, 0, 1, kRequestEvent, 0, "x")},
        DamagedFile{"fractions_differ", requestFile(kRequestDue, 1000, 2, kRequestEvent, 2000, "x")},
        DamagedFile{"fraction_of_a_second_or_more", requestFile(kRequestDue, 1000000, 2, kRequestEvent, 1000000, "x")}),
    [](const testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

// The counterpart of the refused files: the same builder and the same file name are accepted, so
// the refusals come from the damage. The name 1000.rq has nothing to do with the due second, which
// is taken from the contents.
TEST_F(Schedule, SoundFileOfTheSameShapeIsRestored)
{
    testsupport::writeFile(folder() / "1000.rq", kSoundRequest);
    mailnotify::restoreSheduleList();
    ASSERT_EQ(mailnotify::requestSchedule().size(), 1u);
    const auto& [key, entry] = *mailnotify::requestSchedule().begin();
    EXPECT_EQ(key.seconds, kRequestDue);
    EXPECT_EQ(key.microseconds, 250000u);
    EXPECT_EQ(entry.type, 1);
    EXPECT_EQ(entry.seconds, kRequestEvent);
    EXPECT_EQ(entry.text, "Пуск");
}

// A stop of the process in the middle of writing a request file (here: the file size limit, whose signal ends the
// process at the write that crosses it) leaves no request file; the next start removes what it left.
TEST_F(Schedule, WriteCutByAStopLeavesNoRequestFile)
{
    // The signal ends the whole process, so the write runs in a child and the parent looks at what
    // is left in the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ also dumps core; a limit of 0 prevents that file.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The request needs 24 + 100 = 124 bytes, so a limit of 40 cuts it inside the text.
        const rlimit small{40, 40};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        mailnotify::addToSchedule(1, kRequestEvent, 0, std::string(100, 'x').c_str());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the write gone through, the child would have left by _exit(0) and this check would fail,
    // instead of the test passing without a cut.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not cut";
    EXPECT_TRUE(requestFiles().empty());
    mailnotify::restoreSheduleList();
    EXPECT_TRUE(mailnotify::requestSchedule().empty());
    // Looks at the whole folder, not just .rq names, so a partial file under any other name would
    // show.
    EXPECT_TRUE(fs::is_empty(folder()));
}

} // namespace
