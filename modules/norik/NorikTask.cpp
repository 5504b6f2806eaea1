// NORIK's task: the descriptor it registers and the task main the runtime runs on the task's thread.
#include "modules/common/LibInfo.h"
#include "modules/norik/AppComp.h"

namespace {

void norikTaskMain()
{
    AppComp* component = AppComp::instance();
    component->init();
    ObjStartComplete();
    component->run();
}

} // namespace

QOR_TASK_FORM(4194304, 0, 1, 0x67, 4, &norikTaskMain);
