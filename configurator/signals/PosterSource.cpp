/*
 * Holds the process-wide poster source and balloon pause in atomics, so threads can read and
 * replace them without a lock.
 */
#include "signals/PosterSource.h"

#include <atomic>

namespace pellimor {

namespace {

std::atomic<PosterSource*> g_posterSource{nullptr};
std::atomic<std::int64_t> g_balloonPauseMs{3500};

} // namespace

PosterSource* posterSource()
{
    return g_posterSource.load();
}

PosterSource* setPosterSource(PosterSource* source)
{
    // The exchange hands back the old pointer in one step, letting a caller restore it later.
    return g_posterSource.exchange(source);
}

std::chrono::milliseconds posterBalloonPause()
{
    return std::chrono::milliseconds(g_balloonPauseMs.load());
}

void setPosterBalloonPause(std::chrono::milliseconds pause)
{
    g_balloonPauseMs.store(pause.count());
}

} // namespace pellimor
