// Queue throughput of Orsalind: mails per second from its queue folder through the module (kelmar-host, the mail
// thread, libcurl) to a local aiosmtpd, against a baseline measured in the same run: a bare libcurl loop that sends
// the same mail files to the same server over one connection. The module's deliberate pauses are scaled down
// (ORSALIND_TIME_SCALE=1000), so the figure is the queue's own cost.
//   bench_mail_queue [mails, default 200] [kilobytes per mail, default 20]
#include <curl/curl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts argv[0] with this process's environment and returns without waiting for it; stop() ends
// it. posix_spawn does not search PATH, so argv[0] has to be a path to the program.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the open above: descriptor 2 becomes a copy of the new descriptor 1, so both
    // streams share one file offset and do not overwrite each other in the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the posix_spawn call.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// SIGKILL cannot be caught, so the waitpid after it does not hang on a child that ignores signals,
// and it leaves no zombie. The guard matters: kill(-1) would signal every process this user may
// signal.
void stop(pid_t pid)
{
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// A folder that does not exist yet counts as zero, so polling may begin before anything has been
// delivered.
std::size_t countMails(const fs::path& folder)
{
    std::size_t n = 0;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder))
            n += e.path().extension() == ".eml";
    return n;
}

// Polls every 5 ms until at least `count` mails are there; false means the limit passed first.
// Both measurements end through this function, so they carry the same polling error.
bool waitForCount(const fs::path& folder, std::size_t count, std::chrono::seconds limit)
{
    auto deadline = Clock::now() + limit;
    while (countMails(folder) < count) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The body grows by whole 73-byte lines until the size is reached, so a mail may run up to 72
// bytes over. For i = 0 and 20 KiB: 120 bytes of headers and 279 lines make 20487 bytes, against
// 20480 asked for.
std::string mailText(int i, std::size_t kilobytes)
{
    std::string text = "Date: 1 Jan 2020 00:00:00 +0000\nFrom: (PS_1) orsalind@test.local\nTo: <a@test.local>\n"
                       "MIME-Version: 1.0\nSubject: bench " +
                       std::to_string(i) + "\n\n";
    while (text.size() < kilobytes * 1024)
        text += "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz\n";
    return text;
}

} // namespace

// Both phases deliver to one server and one "received" folder, which is not emptied between them;
// the second therefore waits for the sum of both.
int main(int argc, char** argv)
{
    const int mails = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::size_t kilobytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/orsalind-bench-XXXXXX";
    const fs::path work = ::mkdtemp(pattern);
    const fs::path root = work / "root";
    for (const char* d : {"mnt/mtd/bin", "mnt/mtd/lib", "tmp", "mnt/user/EmailNotify/emailsToBeSent/0"})
        fs::create_directories(root / d);
    fs::create_directories(work / "mails");
    std::ofstream(root / "mnt/mtd/bin/7za");
    std::ofstream(root / "mnt/mtd/lib/libcurl.so");
    const fs::path source = work / "mails";
    for (int i = 0; i < mails; ++i)
        std::ofstream(source / ("email_" + std::to_string(i) + ".eml"), std::ios::binary) << mailText(i, kilobytes);

    pid_t server = spawn({"/usr/bin/python3", FIXTURE_DIR "/smtp_server.py", "--out", (work / "received").string(),
                          "--port-file", (work / "port").string()},
                         work / "server.log");
    // The port file doubles as the sign that the server is up; its port goes into the baseline's
    // URL and into the scenario.
    while (!fs::exists(work / "port"))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string port = [&] {
        std::ifstream in(work / "port");
        std::string p;
        in >> p;
        return p;
    }();

    // Baseline: the same files over one libcurl handle, as bare as a send loop gets.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // libcurl keeps only a pointer to this list, so it is freed after the last transfer and the
    // handle's cleanup.
    curl_slist* rcpt = curl_slist_append(nullptr, "<a@test.local>");
    CURL* curl = curl_easy_init();
    const std::string url = "smtp://127.0.0.1:" + port;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "orsalind@test.local");
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // The mail files have bare LF line ends, while SMTP wants CRLF; libcurl converts them while
    // sending.
    curl_easy_setopt(curl, CURLOPT_CRLF, 1L);
    auto bareStart = Clock::now();
    for (int i = 0; i < mails; ++i) {
        std::FILE* f = std::fopen((source / ("email_" + std::to_string(i) + ".eml")).c_str(), "rb");
        // With no read callback set, libcurl reads this FILE* with fread, so it stays open until
        // the transfer returns.
        curl_easy_setopt(curl, CURLOPT_READDATA, f);
        if (curl_easy_perform(curl) != CURLE_OK)
            std::fprintf(stderr, "bare send %d failed\n", i);
        std::fclose(f);
    }
    // The baseline's clock also runs until the mails are files in "received", the same end point
    // as the module's.
    waitForCount(work / "received", static_cast<std::size_t>(mails), std::chrono::seconds(120));
    const double bare = std::chrono::duration<double>(Clock::now() - bareStart).count();
    curl_easy_cleanup(curl);
    curl_slist_free_all(rcpt);

    // The module: the same files put into its queue, sent by its mail thread.
    for (int i = 0; i < mails; ++i)
        fs::copy_file(source / ("email_" + std::to_string(i) + ".eml"),
                      root / ("mnt/user/EmailNotify/emailsToBeSent/0/email_" + std::to_string(i) + ".eml"));
    const fs::path scenario = work / "bench.ksc";
    // The unnamed stream is closed at the end of this statement, so the scenario is complete on
    // disk before the host starts.
    std::ofstream(scenario) << "module mailnotify\nclock real\nenv ORSALIND_ROOT \"" << root.string()
                            << "\"\nenv ORSALIND_TIME_SCALE \"1000\"\n"
                               "bag 1 \"char[32] id, cp1251[64] name, u16 before, u16 after, u16 port\"\n"
                               "  \"PS_1\", \"PS\", 0, 0, 0\nend\n"
                               "bag 2 \"char[64] host, u16 port, char[64] sender, char[64] user, char[64] password, "
                               "u8 noauth, u8 ssl, u32 link, u32 ignored\"\n  \"127.0.0.1\", "
                            << port
                            << ", \"orsalind@test.local\", \"-\", \"-\", 1, 0, 0, 0\nend\n"
                               "bag 3 \"char[128] address, u8 disabled\"\n  \"a@test.local\", 0\nend\n"
                               "start\npause 600000\n";
    // The queue was filled beforehand, so copying the mails is not part of the time.
    auto moduleStart = Clock::now();
    pid_t host = spawn({KELMAR_HOST, "--module-dir", MODULE_DIR, scenario.string()}, work / "host.log");
    // The baseline's mails are still in the folder: with 200 mails, the module is done at 400.
    const bool all = waitForCount(work / "received", static_cast<std::size_t>(2 * mails), std::chrono::seconds(300));
    const double module = std::chrono::duration<double>(Clock::now() - moduleStart).count();
    stop(host);
    stop(server);

    std::printf("mails: %d of %zu KiB\n", mails, kilobytes);
    std::printf("bare libcurl loop: %.2f s, %.1f mails/s\n", bare, mails / bare);
    std::printf("through the module: %.2f s, %.1f mails/s%s (host start-up included)\n", module, mails / module,
                all ? "" : " (NOT ALL ARRIVED)");
    // The mail count cancels out, leaving the inverse ratio of the times: 2 s bare and 4 s through
    // the module give 0.50.
    std::printf("module / bare throughput: %.2f\n", bare / module);
    fs::remove_all(work);
    return all ? 0 : 1;
}
