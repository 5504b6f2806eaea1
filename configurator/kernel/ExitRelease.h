// Memory left to the system when the process ends. A process that ends right after its one run (the console face)
// need not take the run's model apart block by block, tens of millions of blocks of a large workbook: the system
// takes the whole heap back at once. A process that goes on to other runs (the window) frees it as usual.
#pragma once

#include <memory>

namespace pellimor {

// Whether the process ends with its run; false until set.
void setProcessEndsWithRun(bool ends);
bool processEndsWithRun();

// Kept reachable, never destroyed: its memory goes back to the system when the process ends.
void keepUntilExit(const void* object);

// `object` is destroyed now, or, when the process ends with its run, kept until the process ends.
template <class T> void releaseWithProcess(std::unique_ptr<T> object)
{
    if (object && processEndsWithRun())
        keepUntilExit(object.release());
}

} // namespace pellimor
