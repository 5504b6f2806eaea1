#include "app/ImportStatus.h"

namespace pellimor {

ImportStatus s_importStatus;

void ImportStatus::expect(pid_t pid)
{
    m_taking.store(false);
    m_status.store(None);
    m_expected.store(pid);
    m_taking.store(true);
}

void ImportStatus::stop() { m_taking.store(false); }

bool ImportStatus::offer(pid_t sender, std::int64_t lParam)
{
    if (!m_taking.load() || sender <= 0 || sender != m_expected.load())
        return false;
    std::int32_t expected = None;
    return m_status.compare_exchange_strong(expected, lParam == 1 ? Succeeded : Failed);
}

void ImportStatus::markEnded()
{
    std::int32_t expected = None;
    m_status.compare_exchange_strong(expected, Ended);
}

} // namespace pellimor
