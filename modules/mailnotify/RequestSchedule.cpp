#include "modules/mailnotify/RequestSchedule.h"

#include "modules/mailnotify/MailOs.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/MailUtils.h"

#include "platform/kelmar/Kelmar.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace mailnotify {

namespace {

constexpr uint32_t kUnixFrom1980 = 315532800u;
constexpr int kMaxNameCounter = 32767;
constexpr std::size_t kHeadSize = 24;

std::string timeText(uint32_t unixSeconds, uint32_t microseconds)
{
    TTime t{static_cast<uint16_t>(microseconds / 1000 % 1000), unixSeconds - kUnixFrom1980};
    TBinTime b{};
    ZTimeToBin(&t, &b);
    return formatText(32, "%02d.%02d.%d  %02d:%02d:%02d.%03d", b.day, b.month, b.year, b.hour, b.minute, b.second,
                      b.ms);
}

void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

uint32_t get32(const std::string& in, std::size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
    return v;
}

// An entry takes the request file of its latest request; a file it had before is removed, so that a request merged
// into another one is not restored and reported once more after a restart.
void replacePath(tRequestData& entry, const std::string& path)
{
    if (!entry.path.empty() && entry.path != path)
        removeFile(entry.path);
    entry.path = path;
}

void logTaskAdded(const char* prefix, const DDateTime& key, const tRequestData& entry, const char* suffix)
{
    logPrintf("%s:  task added(%s, %s, tr= %s, %s)%s", prefix, requestTypeText(entry.type),
              timeText(entry.seconds, entry.microseconds).c_str(), timeText(key.seconds, key.microseconds).c_str(),
              logText(entry.text).c_str(), suffix);
}

// What makes a request file's bytes no request that addToSchedule wrote: a file cut short or grown, a type it never
// writes, or times that do not fit together. A file cut by a stop of the process, or left as zeros by the file
// system, would otherwise become a request of some year no event had and be mailed as a report. Empty when sound.
std::string requestFileDamage(const std::string& bytes)
{
    if (bytes.size() < kHeadSize)
        return formatText(62, "size %zu, shorter than its head", bytes.size());
    const uint32_t length = get32(bytes, 20);
    if (length > kMaxRequestText || bytes.size() != kHeadSize + length)
        return formatText(62, "size %zu, its text length %u", bytes.size(), length);
    const uint32_t type = get32(bytes, 8);
    if (type != RT_Trigger && type != RT_Oscillogram)
        return formatText(62, "type %u", type);
    const uint32_t due = get32(bytes, 0);
    const uint32_t dueFraction = get32(bytes, 4);
    const uint32_t event = get32(bytes, 12);
    const uint32_t eventFraction = get32(bytes, 16);
    // The due time is the event time plus the report delay and a 16-bit time_after, with the same fraction.
    const bool timesFit = eventFraction < 1000000 && dueFraction == eventFraction && event >= kUnixFrom1980 &&
                          due >= event && due - event >= kReportDelay && due - event - kReportDelay <= 0xFFFF;
    if (!timesFit)
        return formatText(62, "times %u.%06u, due %u.%06u", event, eventFraction, due, dueFraction);
    return {};
}

} // namespace

std::map<DDateTime, tRequestData>& requestSchedule()
{
    static std::map<DDateTime, tRequestData> schedule;
    return schedule;
}

std::mutex& scheduleMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::counting_semaphore<>& scheduleSemaphore()
{
    static std::counting_semaphore<> semaphore{0};
    return semaphore;
}

const char* requestTypeText(int type)
{
    return type == RT_Trigger ? "TRIG" : type == RT_Oscillogram ? "OSC" : "Uknown";
}

void addToSchedule(int type, uint32_t unixSeconds, uint32_t microseconds, const char* text)
{
    const DDateTime key{unixSeconds + taskData().common.time_after + kReportDelay, microseconds};
    tRequestData request;
    request.type = type;
    request.seconds = unixSeconds;
    request.microseconds = microseconds;
    request.text = text ? text : "";
    logTaskAdded("ArcClient::addToSchedule", key, request, "");

    std::string file;
    put32(file, key.seconds);
    put32(file, key.microseconds);
    put32(file, static_cast<uint32_t>(type));
    put32(file, unixSeconds);
    put32(file, microseconds);
    put32(file, static_cast<uint32_t>(request.text.size()));
    file += request.text;

    std::lock_guard lock(scheduleMutex());
    tRequestData& entry = requestSchedule()[key];
    entry.type = request.type;
    entry.seconds = request.seconds;
    entry.microseconds = request.microseconds;
    entry.text = request.text;
    // A free name is one that can be created anew: the test and the creation are one step.
    const std::string stem = controllerPath(kRequestDir) + "/" + std::to_string(TimeAxisUs());
    std::string path = stem + ".rq";
    int error = writeNewFileSynced(path, file);
    for (int i = 1; error == EEXIST && i <= kMaxNameCounter; ++i) {
        path = stem + "_" + std::to_string(i) + ".rq";
        error = writeNewFileSynced(path, file);
    }
    if (error) {
        logPrintf("%s, %s:  open(%d, %s) : %s\n", kComponent, "addToSchedule", error, std::strerror(error),
                  path.c_str());
    } else {
        replacePath(entry, path);
    }
    scheduleSemaphore().release();
}

void ArcClientInit()
{
    logPrintf("%s, %s:  ArcClient: Thu Sep  1 19:55:41 2016", kComponent, "Init");
    logPrintf("%s, %s:  Init...", kComponent, "Init");
    restoreSheduleList();
}

void restoreSheduleList()
{
    const char* op = "restoreSheduleList";
    logPrintf("%s, %s:  in", kComponent, op);
    const std::string folder = controllerPath(kRequestDir);
    std::vector<FolderEntry> entries;
    int error = 0;
    bool complete = listFolder(folder, entries, error);
    if (!complete && entries.empty()) {
        logPrintf("%s, %s:  can't open dir(%d, %s)=  %s", kComponent, op, error, std::strerror(error), folder.c_str());
        return;
    }
    for (const auto& entry : entries) {
        if (!entry.regular)
            continue;
        const std::string path = folder + "/" + entry.name;
        const std::string last = path.substr(path.size() - std::min<std::size_t>(3, path.size()));
        logPrintf("%s, %s:  founded(%s)", kComponent, op, last.c_str());
        if (last == ".rq") {
            restoreRequestFromFile(path);
        } else if (entry.name.size() > 7 && entry.name.compare(entry.name.size() - 7, 7, ".rq.tmp") == 0) {
            // A request file whose write a stop of the process cut off before it got its name.
            const int removed = removeFile(path);
            logPrintf("%s, %s:  removed(%d) : %s", kComponent, op, removed, path.c_str());
        }
    }
    if (!complete)
        logPrintf("%s, %s:  lstat(%d).", kComponent, op, error);
    logPrintf("%s, %s:  out", kComponent, op);
}

void restoreRequestFromFile(const std::string& path)
{
    const char* op = "restoreRequestFromFile";
    std::string bytes;
    int error = 0;
    // One byte more than the largest request file, to see a longer one.
    const bool opened = readFileBounded(path, kHeadSize + kMaxRequestText + 1, bytes, error);
    logPrintf("%s, %s:  opened(%d) : %s", kComponent, op, opened ? 1 : 0, path.c_str());
    if (!opened) {
        logPrintf("%s, %s:  open(%d, %s):  %s\n", kComponent, op, error, std::strerror(error), path.c_str());
        return;
    }
    const std::string damage = requestFileDamage(bytes);
    if (!damage.empty()) {
        logPrintf("%s, %s:  refused (%s) : %s", kComponent, op, damage.c_str(), path.c_str());
        return;
    }
    const DDateTime key{get32(bytes, 0), get32(bytes, 4)};
    {
        std::lock_guard lock(scheduleMutex());
        tRequestData& entry = requestSchedule()[key];
        entry.type = static_cast<int32_t>(get32(bytes, 8));
        entry.seconds = get32(bytes, 12);
        entry.microseconds = get32(bytes, 16);
        entry.text = bytes.substr(kHeadSize);
        replacePath(entry, path);
        logTaskAdded("ArcClient::restoreRequestFromFile", key, entry, "\n");
    }
    scheduleSemaphore().release();
}

} // namespace mailnotify
