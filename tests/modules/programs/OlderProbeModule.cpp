// A task module with the older entry (LibWrap(context), unnamed registration), built for the older runtime
// interface. Its task traces every message it receives as that interface lays it out and answers it.
#include "modules/common/LibInfo.h"

namespace {

// Callback for ScanAndFreeNotify, shared by the three list message types; it reads an item as
// TNotifyItem, the type whose size is passed along with it.
void listItem(const void* item)
{
    const auto* change = static_cast<const TNotifyItem*>(item);
    TracePrintf("item %u %04X %u.%06u %u\n", change->number, change->value, change->time.s, change->time.us,
                change->word);
}

void olderTaskMain()
{
    const TSysDataOld* counts = _SYSDATA();
    TracePrintf("counts %u %u %u\n", counts->maxDiscret, counts->maxAnalog, counts->maxCounter);
    uint8_t channels[3];
    // The index is the signal kind: channels 0, 1 and 2 serve the discrete, analog and counter
    // subscriptions below, which are made before the task reports its start complete.
    for (uint32_t kind = 0; kind < 3; ++kind)
        channels[kind] = NotifyControlEx(kind, Home());
    NotifySet(KELMAR_KIND_DISCRET, channels[0], 5, 1);
    NotifySet(KELMAR_KIND_ANALOG, channels[1], 6, 1);
    NotifySet(KELMAR_KIND_COUNTER, channels[2], 7, 1);
    ObjStartComplete();
    for (;;) {
        // Takes a message that is already there and waits only when there is none; an empty wait
        // starts the loop again.
        HMESSAGE message = MessageAccept(Home());
        if (!message)
            message = MessageWait(Home(), 0);
        if (!message)
            continue;
        // Set before the switch so that the known types answer 1; the default branch replaces it
        // with 0xFFFF before the common ResponseSend.
        message->result = 1;
        switch (message->type) {
        case KELMAR_MSG_DISCRET: {
            const auto* m = reinterpret_cast<const TMsgDiscretOld*>(message);
            TracePrintf("D %u %04X %u.%06u %u\n", m->number, m->value, m->time.s, m->time.us, m->word);
            break;
        }
        case KELMAR_MSG_ANALOG:
        case KELMAR_MSG_COUNTER: {
            // Both kinds share this layout, and the value is traced as eight hex digits, so an
            // analog shows its raw bits.
            const auto* m = reinterpret_cast<const TMsgValueOld*>(message);
            TracePrintf("%c %u %04X %08X\n", message->type == KELMAR_MSG_ANALOG ? 'A' : 'C', m->number, m->status,
                        m->value);
            break;
        }
        case KELMAR_MSG_DISCRET_LIST:
        case KELMAR_MSG_ANALOG_LIST:
        case KELMAR_MSG_COUNTER_LIST:
            ScanAndFreeNotify(message, sizeof(TNotifyItem), listItem);
            break;
        default:
            WatchPointLog(1552, message->type);
            message->result = 0xFFFF;
            break;
        }
        ResponseSend(message, 0);
    }
}

} // namespace

QOR_TASK_FORM(1024, 59, 1, 0x67, 0, &olderTaskMain);
