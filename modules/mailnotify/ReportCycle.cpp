/*
 * Runs the scheduled reports one at a time: it waits for the earliest request to fall due, has
 * every archive peer collect its data, then builds and exports the report. SnapshotThread supplies
 * the timing and runReportPass does the work. The request leaves the schedule only after the
 * export.
 */
#include "modules/mailnotify/ReportCycle.h"

#include "modules/mailnotify/ArcClient.h"
#include "modules/mailnotify/EventReport.h"
#include "modules/mailnotify/ExternDict.h"
#include "modules/mailnotify/MailOs.h"
#include "modules/mailnotify/MailTaskData.h"
#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/ReportRows.h"
#include "modules/mailnotify/RequestSchedule.h"

#include "platform/kelmar/Kelmar.h"

#include <cstring>

namespace mailnotify {

namespace {

constexpr const char* kOp = "SnapshotThread";
constexpr uint32_t kUnixFrom1980 = 315532800u;

DDateTime now()
{
    TTimeUs t{};
    TimeGetUs(&t);
    // Shifts seconds counted from 1980 to the Unix epoch of 1970.
    return {t.s + kUnixFrom1980, t.us};
}

} // namespace

// Returns false at once when nothing is due. A stop during the wait for the peers leaves through
// ThreadStop, with the schedule entry and the request file still in place.
bool runReportPass()
{
    DDateTime key;
    {
        std::lock_guard lock(scheduleMutex());
        auto& schedule = requestSchedule();
        if (schedule.empty() || !(schedule.begin()->first < now()))
            return false;
        key = schedule.begin()->first;
        currentRequest() = schedule.begin()->second;
    }
    logPrintf("%s, %s:  'new_request' time passed. Start work...", kComponent, kOp);

    std::vector<ArcPeer*> peers;
    for (auto& peer : arcPeers())
        peers.push_back(peer.get());
    {
        std::lock_guard wake(requestMutex());
        for (ArcPeer* peer : peers)
            peer->job.release();
    }
    // Takes one count for each peer woken, so the results are read only after as many completions
    // as there were jobs.
    for (std::size_t i = 0; i < peers.size(); ++i)
        acquireOrStop(doneSemaphore());
    logPrintf("%s, %s:  All threads completed. Start processing...", kComponent, kOp);

    static ReportBuilder builder(externDict()); // its parameter-text cache lives as long as the task
    ReportData report;
    const MailTaskData& data = taskData();
    builder.build(peers, data.reportMaxRecords, data.reportMode, report);
    logPrintf("%s, %s:  Всего данных (%d), визуальных данных(%d)", kComponent, kOp, static_cast<int>(report.total),
              static_cast<int>(report.rows.size()));
    // A copy, because the shared request is reset below.
    const tRequestData request = currentRequest();
    exportDataNZip(report.rows, request, peers);

    if (!request.path.empty())
        if (int error = removeFile(request.path))
            logPrintf("%s, %s:  can't remove(%d, %s) = %s", kComponent, kOp, error, std::strerror(error),
                      request.path.c_str());
    currentRequest() = tRequestData{};
    {
        std::lock_guard lock(scheduleMutex());
        // Erased by key, not as the first entry: the lock was free during the work, and an earlier
        // request may have been added.
        requestSchedule().erase(key);
    }
    // Emptied only after the export, which is given the peers, so that the next pass starts
    // without old results.
    for (ArcPeer* peer : peers) {
        peer->eventsByCode.clear();
        peer->paramNamesByCode.clear();
        peer->status.clear();
    }
    return true;
}

void SnapshotThread(void*)
{
    try {
        for (;;) {
            acquireOrStop(scheduleSemaphore());
            logPrintf("%s, %s:  'new_request' accepted. Wait, when time will pass...", kComponent, kOp);
            // One semaphore count is spent per completed pass. The due time is checked every 5
            // seconds, so a report can start about that much late.
            while (!runReportPass())
                waitMs(5000);
        }
    } catch (const ThreadStop&) {
    }
}

} // namespace mailnotify
