// The report cycle: waits until the earliest scheduled request is due, lets every archive client fetch its window,
// turns the gathered events into report rows and hands them to the report writer, then forgets the request.
#pragma once

namespace mailnotify {

void SnapshotThread(void* unused);
// One pass for the earliest request, once it is due; false when none is due (nothing done).
bool runReportPass();

} // namespace mailnotify
