/*
 * Serves one sender's connection until a read fails, a step goes wrong or the request is refused.
 * In a round it reads a frame with the event's command, time and name, answers it, takes the
 * oscillogram archive into a file, adds a report to the schedule and queues a mail, and then
 * answers a second time. The first answer goes out before the archive is read; the second tells
 * whether the mail was queued. Leaving the loop always ends in closing the socket, so the caller
 * must not close it again.
 */
#include "modules/mailnotify/ComtradeRequestReceiver.h"

#include "modules/mailnotify/MailFile.h"
#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/RequestSchedule.h"
#include "modules/mailnotify/SocketReader.h"

#include "platform/text/Text.h"

#include <cstring>
#include <sys/stat.h>

namespace mailnotify {

namespace {

constexpr uint8_t kAccepted = 0x11;
constexpr uint8_t kRefused = 0xEE;
constexpr uint32_t kMaxRequestBody = 64u << 10;
// Unix time of 1 January 1980, from which the seconds of TTime are counted here.
constexpr uint32_t kUnixFrom1980 = 315532800u;

#pragma pack(push, 1)
struct DRequestData {
    uint8_t command;
    uint8_t id;
    uint32_t seconds;
    uint32_t microseconds;
};
#pragma pack(pop)
static_assert(sizeof(DRequestData) == 10);

// An answer goes out whole or the connection ends: a part of a frame sent twice would break the stream.
bool answer(int socket, uint8_t result)
{
    const uint8_t frame[5] = {5, 0, 0, 0, result};
    return sendAll(socket, frame, sizeof frame, 15);
}

bool exists(const std::string& path)
{
    // lstat does not follow links, so a name held by a dangling link also counts as taken.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

int ComtradeRequestReceiver(int socket, MailTaskData* data, const std::string& peer)
{
    const char* op = "ComtradeRequestReceiver";
    logPrintf("%s, %s:  Thread started", kComponent, op);
    logPrintf("%s, %s:  data initialized", kComponent, op);
    // Becomes part of a file name, hence safeNameComponent. It is read once, so a changed id takes
    // effect with the next connection.
    const std::string objectId = safeNameComponent(fieldText(data->common.ObjectID, sizeof data->common.ObjectID));
    SocketReader reader;
    for (;;) {
        if (readAllFromSocket(socket, reader, kRequestIdleSec, true, kMaxRequestBody) != 0) {
            logPrintf("%s, %s:  readAllFromSocket(-1u) == -1 (%s)", kComponent, op, peer.c_str());
            break;
        }
        logPrintf("%s, %s:  First data readed.", kComponent, op);
        if (reader.bodyLength == 0) {
            logPrintf("%s, %s:  readData: Invalid size pack", kComponent, op);
            logPrintf("%s, %s:  can't read 'command'", kComponent, op);
            break;
        }
        // Another command is not refused at once: the rest of the frame is still read and logged,
        // then the refusal goes out and the connection ends. The byte is also the first field of
        // DRequestData.
        bool refused = reader.body[0] != 2;
        if (refused)
            logPrintf("%s, %s:  Bad read 'command' = %d (%s)", kComponent, op, reader.body[0], peer.c_str());
        DRequestData request{};
        if (!reader.take(&request, sizeof request)) {
            logPrintf("%s, %s:  readData: Invalid size pack", kComponent, op);
            logPrintf("%s, %s:  can't read 'DRequestData'", kComponent, op);
            break;
        }
        // Milliseconds within the second: 250000 microseconds give 250, and the remainder keeps
        // larger input inside 0 to 999.
        TTime eventTime{static_cast<uint16_t>(request.microseconds / 1000 % 1000), request.seconds - kUnixFrom1980};
        TBinTime t{};
        ZTimeToBin(&eventTime, &t);
        logPrintf("%s, %s:  'DRequestData' readed.", kComponent, op);
        const std::string when = formatText(30, "%02d.%02d.%d  %02d:%02d:%02d.%03d", t.day, t.month, t.year, t.hour,
                                            t.minute, t.second, t.ms);
        logPrintf("%s, %s:  DRequestData: command(%d), id(%d), dateTime(%s)", kComponent, op, request.command,
                  request.id, when.c_str());
        std::string eventName;
        bool beyond = false;
        if (!reader.takeText(eventName, beyond)) {
            if (beyond)
                logPrintf("%s, %s:  readData: Invalid size pack", kComponent, op);
            logPrintf("%s, %s:  can't read string(pEventName)", kComponent, op);
            break;
        }
        if (!answer(socket, refused ? kRefused : kAccepted) || refused)
            break;
        logPrintf("%s, %s:  string(pEventName) readed = %s", kComponent, op, logText(eventName).c_str());
        const std::string mailText = platform::text::toCp1251("появление осциллограммы =  ") + eventName;
        // Two senders may report the same moment: the archive takes the first free name.
        const std::string stem = controllerPath(kComtradeDir) + "/" +
                                 formatText(126, "OSC_%s_%d-%02d-%02d_%02d-%02d-%02d_%03d", objectId.c_str(), t.year,
                                            t.month, t.day, t.hour, t.minute, t.second, t.ms);
        std::string archive = stem + ".zip";
        // Tries stem.zip, stem_1.zip, stem_2.zip and so on. A name also counts as taken when just
        // its .tmp file exists.
        for (int n = 1; (exists(archive) || exists(archive + ".tmp")) && n < 1000; ++n)
            archive = stem + "_" + std::to_string(n) + ".zip";

        bool stored = readFileFromSocket2(socket, reader, archive);
        if (stored)
            logPrintf("%s, %s:  Attachment readed.", kComponent, op);
        else
            logPrintf("%s, %s:  can't read attachment = %s (%s)", kComponent, op, archive.c_str(), peer.c_str());
        // The mail is queued before the sender hears "stored": once it has that answer the oscillogram is on disk
        // in the queue, whatever happens to the controller afterwards.
        bool queued = false;
        if (stored) {
            logPrintf("%s, %s:  adding to schedule...", kComponent, op);
            addToSchedule(2, request.seconds, request.microseconds, mailText.c_str());
            queued = makeMail(514, &eventTime, mailText.c_str(), archive.c_str(), nullptr);
        }
        // The connection stays open for a further request only when the mail is queued and the
        // answer went out; after a refusal nothing more is read.
        if (!answer(socket, queued ? kAccepted : kRefused) || !queued)
            break;
    }
    reader.reset();
    closeSocket(socket);
    return -1;
}

} // namespace mailnotify
