// The one state of the task. It sits in the core library rather than beside the task main, so that the connection
// handling can be driven in-process without the task around it.
#include "modules/historian/Tessaly.h"

namespace tessaly {

State& state()
{
    // The task's state lives as long as the process: the runtime ends the task only when it stops.
    static State s;
    return s;
}

} // namespace tessaly
