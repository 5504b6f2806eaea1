// Tessaly's task: the descriptor it registers and the task main: start-up, then the message loop for ever.
#include "modules/common/LibInfo.h"
#include "modules/historian/ConfigImage.h"
#include "modules/historian/TcpSocket.h"
#include "modules/historian/Tessaly.h"

#include <new>

namespace tessaly {

namespace {

constexpr uint32_t kUnknownMessage = 1552;
constexpr uint32_t kDataSize = 66456;
static_assert(kDataSize >= kAnswerBufferSize);

void startUp()
{
    State& s = state();
    s.answer = static_cast<uint8_t*>(Data());
    s.channels[0] = NotifyControlEx(KELMAR_KIND_DISCRET, Home());
    s.channels[1] = NotifyControl(KELMAR_KIND_ANALOG, Home());
    s.channels[2] = NotifyControl(KELMAR_KIND_COUNTER, Home());
    if (smGetValue(18, &s.setting18, nullptr) != 1)
        ObjFatalError(523, 0);
    loadSettingsBag();
    loadEventArchives();
    loadPeriodArchives();
    s.image = buildConfigImage(GetSystemDir(0), s.setting18, s.events, s.periods);
    s.listener = listenOn(s.settings.port);
    if (s.listener < 0)
        ObjFatalError(1163, s.settings.port);
    ObjStartComplete();
}

void handle(HMESSAGE message)
{
    State& s = state();
    switch (message->type) {
    case kMsgClientReady:
        s.client.wait = nullptr;
        serveClientRequest(message->result);
        break;
    case kMsgListenReady:
        s.fresh.wait = nullptr;
        acceptConnection(message->result);
        break;
    case kMsgGreetingReady:
        s.fresh.wait = nullptr;
        serveNewConnection(message->result);
        break;
    case KELMAR_MSG_DISCRET:
    case KELMAR_MSG_ANALOG:
    case KELMAR_MSG_COUNTER:
        onSignalChange(message);
        break;
    case KELMAR_MSG_DISCRET_LIST:
        splitNotifyList(message);
        break;
    default:
        WatchPointLog(kUnknownMessage, message->type);
        message->result = 0xFFFF;
        ResponseSend(message, 0);
        return;
    }
    MessageDelete(message);
}

void tessalyTaskMain()
{
    startUp();
    for (;;) {
        uint32_t keeper = maintainConnections();
        uint32_t tick = periodTick();
        uint32_t wait = keeper != 0 && keeper < tick ? keeper : tick;
        HMESSAGE message = MessageWait(Home(), wait);
        if (message)
            handle(message);
    }
}

} // namespace

} // namespace tessaly

QOR_TASK_FORM(1024, tessaly::kDataSize, 1, 0x67, 0, &tessaly::tessalyTaskMain);
