// Constants of the signal handlers that several operations read: the buffer steps of the archive event groups.
#pragma once

namespace pellimor {

// The archive buffer step of an event group: 1 -> 60, 2 and 3 -> 1, 4 -> 10. Any other group is a programming
// error of the caller: it is shown in an error box (through the process's notifier) and gives 0.
int g_groupBufferStep(int groupID);

} // namespace pellimor
