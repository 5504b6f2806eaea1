#include "modules/mailnotify/ArcClient.h"

#include "modules/mailnotify/ErrorCodes.h"
#include "modules/mailnotify/ExternDict.h"
#include "modules/mailnotify/ListenThread.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/ReportCycle.h"
#include "modules/mailnotify/SocketReader.h"
#include "modules/mailnotify/UsersDic.h"

#include "platform/kelmar/Kelmar.h"
#include "platform/text/Text.h"

#include <cerrno>
#include <cstring>

namespace mailnotify {

namespace {

constexpr const char* kOp = "ArcClientThread";
constexpr uint32_t kUnixFrom1980 = 315532800u;
constexpr uint8_t kConnectionAnswer = 1;
constexpr uint8_t kProtocolVersion = 1;
constexpr uint8_t DARC_CMD_VIEW_GET_DATA = 2;
constexpr uint8_t DARC_CMD_VIEW_RECV_DATA = 3;
constexpr uint8_t kArchiveEvents = 3; // DArc::Event
constexpr std::size_t kMaxJobBytes = 64u << 20;

#pragma pack(push, 1)
struct DArcViewGetData {
    uint32_t length;
    uint8_t command;
    uint8_t kind;
    uint8_t zero;
    uint32_t reserved;
    uint32_t begin;
    uint32_t end;
    uint32_t reserved2;
};
struct DArcAnswerHeader {
    uint8_t command;
    uint8_t kind;
    uint8_t unread[5];
    uint32_t begin;
    uint32_t end;
    uint32_t count;
};
#pragma pack(pop)
static_assert(sizeof(DArcViewGetData) == 23 && sizeof(DArcAnswerHeader) == 19);

std::string dateText(uint32_t unixSeconds)
{
    TTime t{0, unixSeconds - kUnixFrom1980};
    TBinTime b{};
    ZTimeToBin(&t, &b);
    return formatText(32, "%02d.%02d.%02d %02d:%02d:%02d", b.day, b.month, b.year % 100, b.hour, b.minute, b.second);
}

enum class Failure { None, NoConnection, Lost, Incorrect };

std::string statusText(Failure failure, const ArcPeer& peer)
{
    const char* text = failure == Failure::NoConnection ? "Нет связи с узлом Архивации \"%s:%d\"."
                       : failure == Failure::Lost ? "Потеряно соединение с узлом Архивации \"%s:%d\"."
                                                  : "С узла Архивации \"%s:%d\" полученны некорректные данные.";
    return platform::text::toCp1251(formatText(255, text, peer.host.c_str(), peer.port));
}

// The job's reading of the answer: frames are read as the parsing reaches their ends.
class AnswerReader {
public:
    AnswerReader(int socket, SocketReader& reader) : m_socket(socket), m_reader(reader) {}

    bool atFrameEnd() const { return m_reader.readPos >= m_reader.bodyLength; }
    bool nextFrame()
    {
        if (m_bytes > kMaxJobBytes)
            return false;
        if (readAllFromSocket(m_socket, m_reader, 15, true, kMaxArchiveFrame) != 0)
            return false;
        m_bytes += m_reader.bodyLength;
        return true;
    }

private:
    int m_socket;
    SocketReader& m_reader;
    std::size_t m_bytes = 0;
};

Failure readEvents(ArcPeer& peer, SocketReader& reader, uint32_t count)
{
    AnswerReader answer(peer.socket, reader);
    std::size_t records = 0;
    for (uint32_t left = count; left > 0; --left) {
        if (answer.atFrameEnd() && !answer.nextFrame()) {
            logPrintf("%s, %s:  countParams(%d), err(%d, %s), sstatus(%d)", kComponent, kOp, static_cast<int>(left),
                      errno, std::strerror(errno), 0);
            return Failure::Lost;
        }
        std::string code;
        bool beyond = false;
        uint32_t n = 0;
        if (!reader.takeText(code, beyond) || !reader.takeU32(n)) {
            logPrintf("%s, %s:  readData: Invalid size pack", kComponent, "readData");
            return Failure::Incorrect;
        }
        if (n == 0) {
            logPrintf("%s, %s:  отсутствуют данные для (%s)", kComponent, kOp, logText(code).c_str());
            continue;
        }
        auto& list = peer.eventsByCode[code];
        if (!list.empty()) {
            logPrintf("%s, %s:  повтор кода параметра (%s)", kComponent, kOp, logText(code).c_str());
            return Failure::Incorrect;
        }
        for (uint32_t i = 0; i < n; ++i) {
            if (answer.atFrameEnd() && !answer.nextFrame()) {
                logPrintf("%s, %s:  countParams(%d), codeParam(%s), countData(%d), i(%d)", kComponent, kOp,
                          static_cast<int>(left), logText(code).c_str(), static_cast<int>(n), static_cast<int>(i));
                if (list.empty())
                    peer.eventsByCode.erase(code);
                return Failure::Lost;
            }
            DArcEventRecord record;
            if (++records > kMaxJobRecords || !reader.take(&record, sizeof record)) {
                logPrintf("%s, %s:  readData: Invalid size pack", kComponent, "readData");
                if (list.empty())
                    peer.eventsByCode.erase(code);
                return Failure::Incorrect;
            }
            list.push_back(record);
        }
    }
    logPrintf("%s, %s:  paramNamesByCode(%d)", kComponent, kOp, static_cast<int>(peer.paramNamesByCode.size()));
    logPrintf("%s, %s:  OK", kComponent, kOp);
    return Failure::None;
}

Failure fetch(ArcPeer& peer, const tRequestData& request, uint32_t timeBefore, uint32_t timeAfter)
{
    SocketReader reader;
    if (peer.socket >= 0)
        readAllFromSocket(peer.socket, reader, 15, true, kMaxArchiveFrame); // what the last job left unread
    if (connectTo(&peer.socket, peer.host.c_str(), peer.port) != 0)
        return Failure::NoConnection;
    logPrintf("%s, %s:  connected to %s:%d", kComponent, kOp, peer.host.c_str(), peer.port);

    if (readAllFromSocket(peer.socket, reader, 15, true, kMaxArchiveFrame) != 0)
        return Failure::Lost;
    if (reader.bodyLength < 2)
        return Failure::Incorrect;
    if (reader.body[0] != kConnectionAnswer) {
        logPrintf("%s, %s:  Receive UNKNOWN connection answer (%d). Wait_for(%d)", kComponent, kOp, reader.body[0],
                  kConnectionAnswer);
        return Failure::Incorrect;
    }
    if (reader.body[1] != kProtocolVersion) {
        logPrintf("%s, %s:  version=%d", kComponent, kOp, reader.body[1]);
        logPrintf("%s, %s:  !!!ОШИБКА!!! Ver(%d). Неподдерживаемая версия протокола обмена (%d)", kComponent, kOp,
                  kProtocolVersion, reader.body[1]);
        return Failure::Incorrect;
    }

    DArcViewGetData get{};
    get.length = sizeof get;
    get.command = DARC_CMD_VIEW_GET_DATA;
    get.kind = kArchiveEvents;
    get.begin = request.seconds - timeBefore - 1;
    get.end = request.seconds + timeAfter + 1;
    logPrintf("%s, %s:  print DArcViewGetData:", kComponent, kOp);
    logPrintf("%s, %s:  beginDate: %s", kComponent, kOp, dateText(get.begin).c_str());
    logPrintf("%s, %s:  endDate: %s", kComponent, kOp, dateText(get.end).c_str());
    logPrintf("%s, %s:  write 'DArcViewGetData' ...", kComponent, kOp);
    if (!sendAll(peer.socket, &get, sizeof get, 15))
        return Failure::Lost;

    logPrintf("%s, %s:  wait for data ...", kComponent, kOp);
    if (readAllFromSocket(peer.socket, reader, 120, true, kMaxArchiveFrame) != 0)
        return Failure::Lost;
    if (reader.bodyLength == 0)
        return Failure::Incorrect;
    if (reader.body[0] != DARC_CMD_VIEW_RECV_DATA) {
        logPrintf("%s, %s:  bad answer cmd(%d)", kComponent, kOp, reader.body[0]);
        return Failure::None;
    }
    logPrintf("%s, %s:  DARC_CMD_VIEW_RECV_DATA", kComponent, kOp);
    DArcAnswerHeader header{};
    if (!reader.take(&header, sizeof header))
        return Failure::Incorrect;
    if (header.kind != kArchiveEvents) {
        logPrintf("%s, %s:  paramNamesByCode(%d)", kComponent, kOp, static_cast<int>(peer.paramNamesByCode.size()));
        logPrintf("%s, %s:  OK", kComponent, kOp);
        return Failure::None;
    }
    logPrintf("%s, %s:  DArc::Event", kComponent, kOp);
    logPrintf("%s, %s:  Архив событий с %s по %s\n", kComponent, kOp, dateText(header.begin).c_str(),
              dateText(header.end).c_str());
    logPrintf("%s, %s:  Количество параметров: %d\n", kComponent, kOp, static_cast<int>(header.count));
    for (uint32_t i = 0; i < header.count; ++i) {
        std::string code;
        std::string name;
        bool beyond = false;
        if (!reader.takeText(code, beyond) || !reader.takeText(name, beyond)) {
            logPrintf("%s, %s:  readData: Invalid size pack", kComponent, "readData");
            return Failure::Incorrect;
        }
        peer.paramNamesByCode.emplace(code, name);
    }
    return readEvents(peer, reader, header.count);
}

} // namespace

void runArcJob(ArcPeer& peer, const tRequestData& request, uint32_t timeBefore, uint32_t timeAfter)
{
    logPrintf("%s, %s:  start to read...", kComponent, kOp);
    const Failure failure = fetch(peer, request, timeBefore, timeAfter);
    if (failure != Failure::None) {
        peer.status = statusText(failure, peer);
        logPrintf("%s, %s:  break on (%s, %d)", kComponent, kOp, "arcWatcher", static_cast<int>(failure));
        logPrintf("%s, %s:  connection ERROR.", kComponent, kOp);
    }
}

std::vector<std::unique_ptr<ArcPeer>>& arcPeers()
{
    static std::vector<std::unique_ptr<ArcPeer>> peers;
    return peers;
}

tRequestData& currentRequest()
{
    static tRequestData request;
    return request;
}

std::mutex& requestMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::counting_semaphore<>& doneSemaphore()
{
    static std::counting_semaphore<> semaphore{0};
    return semaphore;
}

void ArcClientThread(void* argument)
{
    auto& peer = *static_cast<ArcPeer*>(argument);
    logPrintf("%s, %s:  Thread started", kComponent, kOp);
    logPrintf("%s, %s:  data initialied, td(%p), arc_data(%p)", kComponent, kOp, static_cast<void*>(&taskData()),
              argument);
    try {
        for (;;) {
            acquireOrStop(peer.job);
            logPrintf("%s, %s:  new job!!!", kComponent, kOp);
            tRequestData request;
            {
                const tRequestData& current = currentRequest();
                if (current.type == RT_Unknown)
                    logPrintf("%s, %s:  g_CurrentRequest.type == RT_Unknown", kComponent, kOp);
                request.type = current.type;
                request.seconds = current.seconds;
                request.microseconds = current.microseconds;
                request.text = current.text;
            }
            logPrintf("%s, %s:  request copied", kComponent, kOp);
            {
                std::lock_guard wake(requestMutex());
            }
            const MailTaskData& data = taskData();
            runArcJob(peer, request, data.common.time_before, data.common.time_after);
            doneSemaphore().release();
        }
    } catch (const ThreadStop&) {
        closeSocketVar(&peer.socket);
    }
}

void StartWatchA()
{
    const char* op = "StartWatchA";
    waitMs(5000);
    logPrintf("%s, %s:  Parse XMLs...", kComponent, op);
    parseExternDict();
    parseErrorCodes();
    logPrintf("%s, %s:  Create 'ArcClient' threads...", kComponent, op);
    const MailTaskData& data = taskData();
    auto& peers = arcPeers();
    for (uint32_t i = 0; i < data.archivePeerCount; ++i) {
        const uint8_t* row = data.archivePeerRows + std::size_t{i} * kArchivePeerRowSize;
        auto peer = std::make_unique<ArcPeer>();
        peer->host = fieldText(reinterpret_cast<const char*>(row), 15);
        peer->port = static_cast<uint16_t>(row[15] | (row[16] << 8));
        peers.push_back(std::move(peer));
    }
    for (auto& peer : peers)
        ThreadCreate(32768, 0, nullptr, &ArcClientThread, peer.get());
    logPrintf("%s, %s:  Create 'CheckUserIDsThread', 'SnapshotThread', and 'ListenThread'...", kComponent, op);
    ThreadCreate(16384, 0, nullptr, &CheckUserIDsThread, nullptr);
    ThreadCreate(32768, 0, nullptr, &SnapshotThread, nullptr);
    ThreadCreate(32768, 0, "EN-Listen", &ListenThread, nullptr);
}

} // namespace mailnotify
