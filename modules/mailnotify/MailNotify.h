// The mail notification task: reads its configuration tables into the task data area, creates its folders,
// prepares mail composition and sending, then starts its threads and runs the trigger loop.
#pragma once

#include "modules/common/IBaseTask.h"

namespace mailnotify {

class MailNotify : public IBaseTask {
public:
    static MailNotify* instance();
    void init() override;
    void run() override;

private:
    MailNotify() = default;
};

} // namespace mailnotify
