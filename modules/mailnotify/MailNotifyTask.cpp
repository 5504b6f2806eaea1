// The mail task's descriptor and the task main the runtime runs on the task's thread.
#include "modules/common/LibInfo.h"
#include "modules/mailnotify/MailNotify.h"
#include "modules/mailnotify/MailTaskData.h"

namespace {

void mailNotifyTaskMain()
{
    mailnotify::MailNotify* task = mailnotify::MailNotify::instance();
    task->init();
    ObjStartComplete();
    task->run();
}

} // namespace

extern "C" void qorBeforeRegistration(void)
{
    TracePrintf("MAIN_NOTIFY!!!!\n");
}

QOR_TASK_FORM(4194304, sizeof(mailnotify::MailTaskData), 1, 0x67, 0, &mailNotifyTaskMain);
