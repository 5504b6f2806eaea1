/*
 * Keeps an archive's newest records in a circular buffer and packs the waiting ones into answers.
 * init must succeed before append or takeAnswer, since it sets the sizes and storage they share.
 * append advances the write index and takeAnswer the read side; a negative m_sent means reading
 * starts at m_oldest. There is no locking here, so callers have to serialise access.
 */
#include "modules/historian/ArchiveCache.h"

#include <cstring>
#include <new>

namespace tessaly {

namespace {

void putU32(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, sizeof value);
}

} // namespace

bool ArchiveCache::init(uint8_t id, uint8_t typeArc, uint32_t recordSize, uint32_t records)
{
    m_id = id;
    m_typeArc = typeArc;
    m_recordSize = recordSize;
    // The spare slot tells full from empty: equal indexes mean empty, so 3 records need 4 slots.
    m_capacity = records + 1;
    m_oldest = m_next = 0;
    m_sent = -1;
    // Records too large for an answer could never be served; the product is taken in 64 bits.
    if (recordSize == 0 || recordSize > kAnswerRecordBytes || records == 0)
        return false;
    size_t bytes = size_t{m_capacity} * recordSize;
    m_slots.reset(new (std::nothrow) uint8_t[bytes]);
    return m_slots != nullptr;
}

uint8_t* ArchiveCache::append()
{
    uint8_t* slot = m_slots.get() + size_t{m_next} * m_recordSize;
    m_next = (m_next + 1) % m_capacity;
    if (m_next == m_oldest)
        m_oldest = (m_oldest + 1) % m_capacity;
    // Left equal, the two indexes would make pending() report 0 for a ring full of unread records.
    if (m_sent == m_next)
        m_sent = -1; // the client's place was overrun: it starts again from the oldest record
    return slot;
}

uint32_t ArchiveCache::pending() const
{
    uint32_t start = m_sent < 0 ? m_oldest : static_cast<uint32_t>(m_sent);
    return m_next >= start ? m_next - start : m_next + m_capacity - start;
}

size_t ArchiveCache::takeAnswer(uint8_t* answer)
{
    uint32_t start = m_sent < 0 ? m_oldest : static_cast<uint32_t>(m_sent);
    m_oldest = start;
    uint32_t waiting = pending();
    uint32_t count = waiting < maximum() ? waiting : maximum();
    size_t length = kAnswerHeaderSize + size_t{count} * m_recordSize;
    putU32(answer, static_cast<uint32_t>(length));
    answer[4] = count < maximum() ? kAnswerComplete : kAnswerLimited;
    answer[5] = m_typeArc;
    putU32(answer + 6, m_id);
    putU32(answer + 10, count);
    uint8_t* out = answer + kAnswerHeaderSize;
    // The copy splits at the ring's end: with 4 slots, start 3 and count 2, one record comes from
    // slot 3 and one from slot 0.
    uint32_t first = count < m_capacity - start ? count : m_capacity - start;
    std::memcpy(out, m_slots.get() + size_t{start} * m_recordSize, size_t{first} * m_recordSize);
    std::memcpy(out + size_t{first} * m_recordSize, m_slots.get(), size_t{count - first} * m_recordSize);
    if (count > 0)
        m_sent = (start + count) % m_capacity;
    return length;
}

} // namespace tessaly
