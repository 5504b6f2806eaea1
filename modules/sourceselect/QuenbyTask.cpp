// Quenby's task: the descriptor it registers and the task main, which loads the configuration and then copies
// source changes for ever.
#include "modules/common/LibInfo.h"
#include "modules/sourceselect/SourceSelect.h"

namespace {

void quenbyTaskMain()
{
    quenby::loadSources();
    ObjStartComplete();
    for (;;) {
        HMESSAGE message = MessageAccept(Home());
        if (!message)
            message = MessageWait(Home(), 0);
        if (!message)
            continue;
        quenby::handleMessage(message);
        ResponseSend(message, 0);
    }
}

// Quenby announces itself as soon as the library is loaded.
__attribute__((constructor)) void traceLoaded()
{
    Trace('W', "Module loaded, LibID=", QOR_LIB_ID);
}

} // namespace

// The state holds three tables with pointer-sized row addresses, so the data area is sized by the state itself.
QOR_TASK_FORM(1024, sizeof(quenby::QuenbyData), 1, 0x67, 0, &quenbyTaskMain);
