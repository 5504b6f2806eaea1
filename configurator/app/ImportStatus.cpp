/*
 * Decides which process's import result counts for a run. The order is prepare, then expect with
 * the process id, then stop; the mutex keeps each decision whole, while value reads the atomic
 * without it. The first result stored stands until the next prepare.
 */
#include "app/ImportStatus.h"

namespace pellimor {

ImportStatus s_importStatus;

namespace {
// Results from unknown senders kept while the configurator starts; anything beyond a few is not a configurator.
constexpr std::size_t kMaxEarly = 16;
} // namespace

void ImportStatus::prepare()
{
    std::lock_guard lock(m_mutex);
    m_status.store(None);
    m_expected = 0;
    m_early.clear();
    m_taking = true;
}

void ImportStatus::expect(pid_t pid)
{
    std::lock_guard lock(m_mutex);
    m_expected = pid;
    for (const Early& early : m_early) {
        // With lParam 1 and then 0 held for this pid, the first gives Succeeded and the second is
        // skipped.
        if (early.sender == pid && m_status.load() == None)
            store(early.lParam);
    }
    m_early.clear();
}

void ImportStatus::stop()
{
    std::lock_guard lock(m_mutex);
    m_taking = false;
    m_early.clear();
}

bool ImportStatus::offer(pid_t sender, std::int64_t lParam)
{
    std::lock_guard lock(m_mutex);
    if (!m_taking || sender <= 0)
        return false;
    if (m_expected == 0) {
        if (m_early.size() < kMaxEarly)
            m_early.push_back({sender, lParam});
        // False even when the result was kept aside, since nothing is stored yet.
        return false;
    }
    if (sender != m_expected || m_status.load() != None)
        return false;
    store(lParam);
    return true;
}

void ImportStatus::markEnded()
{
    std::lock_guard lock(m_mutex);
    if (m_status.load() == None)
        m_status.store(Ended);
}

void ImportStatus::store(std::int64_t lParam)
{
    m_status.store(lParam == 1 ? Succeeded : Failed);
}

} // namespace pellimor
