// The in-memory cache of one archive: a ring of fixed-size records that a client drains request by request. A
// request releases what the previous one handed out, so a client that reconnects gets again what it may have lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessaly {

// Header of an answer: total length, marker, archive kind, archive ID, count of records.
inline constexpr size_t kAnswerHeaderSize = 14;
// Every answer stays within 65535 bytes.
inline constexpr size_t kAnswerRecordBytes = 65535 - kAnswerHeaderSize;
inline constexpr uint8_t kAnswerComplete = 5;
inline constexpr uint8_t kAnswerLimited = 4;

class ArchiveCache {
public:
    // Allocates `records` + 1 slots (one stays free); false when the storage cannot be had.
    bool init(uint8_t id, uint8_t typeArc, uint32_t recordSize, uint32_t records);

    // The slot of a new record, which the caller fills completely; overwrites the oldest record when full.
    uint8_t* append();
    // Writes an answer (header and records) into `answer`, which holds at least 65535 bytes; its length.
    size_t takeAnswer(uint8_t* answer);
    // A new client starts from the oldest record kept.
    void resetSent() { m_sent = -1; }

    uint32_t recordSize() const { return m_recordSize; }
    // Records an answer can carry at most.
    uint32_t maximum() const { return static_cast<uint32_t>(kAnswerRecordBytes / m_recordSize); }
    uint32_t pending() const;

private:
    uint8_t m_id = 0;
    uint8_t m_typeArc = 0;
    std::unique_ptr<uint8_t[]> m_slots;
    uint32_t m_recordSize = 0;
    uint32_t m_capacity = 0;
    uint32_t m_oldest = 0;
    uint32_t m_next = 0;
    int64_t m_sent = -1;
};

} // namespace tessaly
