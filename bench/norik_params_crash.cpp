// Crash safety of NORIK's parameter files, measured by hand (not part of CI):
//   bench_norik_params_crash [kill trials] [folder]
// A writer process restores the discrete-parameter kind, then writes one new state after another (each state fills
// every record with its sequence number) and logs every completed write. The harness kills the writer with
// SIGKILL at random instants; after each kill it restores the kind itself and checks that the restored state is
// one of the last two completed writes, that write counters only grow, and that never both copies are invalid.
// A second round preloads a fault shim that makes write() come back short or fsync() fail at chosen points.
// The figures: trials, restored-latest, restored-previous, lost (must be 0).
#include "DumpManager.h"
#include "mainClass.h"

#include "platform/kelmar/Runtime.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRecords = 200;

void noMain() {}
const tag_TaskForm kForm = {0x8522, 4194304, 0, 1, 0x67, 0x8522, 4, &noMain, {0, 0}};

// Collects what a restore hands over.
class Collector : public norik::IMainClass {
public:
    int storeDiscretParam(const uint8_t* record) override
    {
        records.emplace_back(record, record + sizeof(norik::TSaveDiscretParam));
        return 1;
    }
    int storeAnalogParam(const uint8_t*) override { return 0; }
    int storeAppParam(const uint8_t*) override { return 0; }
    int storeDeviceParam(const uint8_t*) override { return 0; }
    int storeDiscretState(const uint8_t*) override { return 0; }
    int storeAnalogValue(const uint8_t*) override { return 0; }
    std::vector<std::vector<uint8_t>> records;
};

norik::ParamsSaver discretKind()
{
    return norik::ParamsSaver(1001, 5, sizeof(norik::TSaveDiscretParam), &norik::IMainClass::storeDiscretParam,
                              &norik::discretParamSize, nullptr);
}

// The sequence number of a restored state: every record carries it at bytes 2-5; -1 when the records disagree.
long long sequenceOf(const Collector& restored)
{
    if (restored.records.size() != kRecords)
        return -1;
    uint32_t first = 0;
    std::memcpy(&first, restored.records[0].data() + 2, 4);
    for (const auto& record : restored.records) {
        uint32_t seq = 0;
        std::memcpy(&seq, record.data() + 2, 4);
        if (seq != first)
            return -1;
    }
    return first;
}

struct Restored {
    long long seq = -1;
    uint32_t counter = 0;
    int validCopies = 0;
};

Restored restore()
{
    kelmar::Runtime runtime{kelmar::Options{}};
    auto binding = runtime.bindThread(runtime.addTask(&kForm, "NORIK"));
    norik::ParamsSaver kind = discretKind();
    Restored result;
    result.validCopies = int{kind.scanExFile(0).isValid} + int{kind.scanExFile(1).isValid};
    Collector collector;
    if (kind.restoreNewest(collector))
        result.seq = sequenceOf(collector);
    result.counter = kind.writeCounter;
    return result;
}

// The writer: continues from the restored state, `limit` writes (0: until killed), each logged when complete.
int writer(const std::string& log, long limit)
{
    kelmar::Runtime runtime{kelmar::Options{}};
    auto binding = runtime.bindThread(runtime.addTask(&kForm, "NORIK"));
    norik::ParamsSaver kind = discretKind();
    Collector collector;
    uint32_t seq = 0;
    if (kind.restoreNewest(collector) && sequenceOf(collector) >= 0)
        seq = static_cast<uint32_t>(sequenceOf(collector));
    TTime now{0, 0};
    kind.allocate(kRecords, now);
    FILE* out = std::fopen(log.c_str(), "a");
    for (long attempt = 0; limit == 0 || attempt < limit; ++attempt) {
        ++seq;
        for (uint32_t i = 0; i < kRecords; ++i) {
            norik::TSaveDiscretParam record;
            std::memset(&record, 0, sizeof record);
            record.globalNumber = static_cast<uint16_t>(i + 1);
            record.endTime = seq;
            std::memcpy(kind.record(i), &record, sizeof record);
        }
        // The write may complete on disk and the process die before it logs that: the state it began is logged
        // first, so that the check knows it.
        std::fprintf(out, "B %u 0\n", seq);
        std::fflush(out);
        if (kind.dumpData(now)) {
            std::fprintf(out, "C %u %u\n", seq, kind.writeCounter);
            std::fflush(out);
            kind.current = 1 - kind.current;
        } else {
            --seq; // the same state is tried again
        }
    }
    std::fclose(out);
    return 0;
}

struct Logged {
    uint32_t seq;
    uint32_t counter;
};

// The completed writes in order, and the state of the last write begun.
std::vector<Logged> readLog(const std::string& log, uint32_t& lastBegun)
{
    std::vector<Logged> entries;
    std::ifstream in(log);
    std::string mark;
    Logged entry{};
    while (in >> mark >> entry.seq >> entry.counter) {
        if (mark == "C")
            entries.push_back(entry);
        else
            lastBegun = entry.seq;
    }
    return entries;
}

struct Tally {
    int trials = 0;
    int latest = 0;
    int previous = 0;
    int lost = 0;
    int counterFaults = 0;
};

void check(const std::string& log, Tally& tally, std::size_t& checkedUpTo)
{
    ++tally.trials;
    uint32_t lastBegun = 0;
    const std::vector<Logged> done = readLog(log, lastBegun);
    const Restored restored = restore();
    if (restored.validCopies == 0 && !done.empty()) {
        ++tally.lost;
        return;
    }
    if (done.empty())
        return;
    // Every completed write, across all writers, carries a larger counter than the one before it.
    for (std::size_t i = checkedUpTo; i < done.size(); ++i) {
        if (i > 0 && done[i].counter <= done[i - 1].counter)
            ++tally.counterFaults;
    }
    checkedUpTo = done.size();
    // A state begun after the last logged completion may have completed on disk before the kill (its log line
    // never written): restoring it, or the last logged one, restores the latest completed write.
    const long long last = done.back().seq;
    if (restored.seq >= last && restored.seq <= std::max<long long>(lastBegun, last))
        ++tally.latest;
    else if (done.size() >= 2 && restored.seq == done[done.size() - 2].seq)
        ++tally.previous;
    else {
        ++tally.lost;
        if (std::getenv("PARAMS_CRASH_VERBOSE"))
            std::printf("lost: restored seq %lld counter %u, valid copies %d; last done seq %u counter %u, begun %u\n",
                        restored.seq, restored.counter, restored.validCopies, done.back().seq, done.back().counter,
                        lastBegun);
    }
}

pid_t spawn(const char* self, const std::string& folder, const std::string& log, long limit,
            const std::vector<std::string>& env)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& setting : env)
            ::putenv(const_cast<char*>(setting.c_str()));
        const std::string limitText = std::to_string(limit);
        ::execl(self, self, "--writer", folder.c_str(), log.c_str(), limitText.c_str(), nullptr);
        std::_Exit(127);
    }
    return pid;
}

void print(const char* what, const Tally& tally)
{
    std::printf("%s: trials %d, restored-latest %d, restored-previous %d, lost %d, counter faults %d\n", what,
                tally.trials, tally.latest, tally.previous, tally.lost, tally.counterFaults);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--writer") {
        ::setenv("QOR_ARCHIVE_DIR", argv[2], 1);
        return writer(argv[3], std::atol(argv[4]));
    }
    const int trials = argc > 1 ? std::atoi(argv[1]) : 200;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "norik-params-crash";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::setenv("QOR_ARCHIVE_DIR", folder.c_str(), 1);
    const std::string log = (folder / "completed.log").string();

    std::mt19937 random(20261217);
    Tally kills;
    std::size_t highest = 0;
    for (int i = 0; i < trials; ++i) {
        const pid_t pid = spawn(argv[0], folder.string(), log, 0, {});
        std::this_thread::sleep_for(std::chrono::microseconds(5000 + random() % 60000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        check(log, kills, highest);
    }
    print("SIGKILL during writes", kills);

    Tally faults;
    const long fileSize = 24 + 58 * kRecords;
    for (long offset = 0; offset < 3 * fileSize; offset += fileSize / 7 + 1) {
        const pid_t pid = spawn(argv[0], folder.string(), log, 6,
                                {"LD_PRELOAD=" PARAMS_IO_SHIM, "PARAMS_SHIM_SHORT=" + std::to_string(offset)});
        ::waitpid(pid, nullptr, 0);
        check(log, faults, highest);
    }
    for (int nth = 1; nth <= 8; ++nth) {
        const pid_t pid = spawn(argv[0], folder.string(), log, 6,
                                {"LD_PRELOAD=" PARAMS_IO_SHIM, "PARAMS_SHIM_FSYNC=" + std::to_string(nth)});
        ::waitpid(pid, nullptr, 0);
        check(log, faults, highest);
    }
    print("short writes and failed fsync", faults);
    return kills.lost == 0 && faults.lost == 0 && kills.counterFaults == 0 && faults.counterFaults == 0 ? 0 : 1;
}
