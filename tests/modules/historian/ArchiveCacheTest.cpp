// The archive cache: a ring that keeps the newest records, hands them out request by request within one answer's
// limit, and releases what the previous request handed out.
#include "modules/historian/ArchiveCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using tessaly::ArchiveCache;

// The tests append records that begin with a running number, take answers and compare which
// numbers came back. An answer is a 14-byte header, with length, marker, archive type, id and
// record count, followed by the records. The cache remembers between calls what it has handed out,
// so taking is not repeatable: the next answer goes on behind the last one unless resetSent puts
// the place back.
struct Answer {
    uint32_t length;
    uint8_t marker;
    uint8_t typeArc;
    uint32_t id;
    std::vector<uint32_t> numbers; // the first four bytes of each record
};

void appendNumber(ArchiveCache& cache, uint32_t number)
{
    uint8_t* slot = cache.append();
    // Fill the entire record first, since the number then overwrites its first four bytes. This
    // needs a record size of at least four.
    std::memset(slot, 0xAB, cache.recordSize());
    std::memcpy(slot, &number, sizeof number);
}

Answer take(ArchiveCache& cache)
{
    std::vector<uint8_t> buffer(65536);
    size_t length = cache.takeAnswer(buffer.data());
    Answer a{};
    uint32_t count;
    std::memcpy(&a.length, buffer.data(), 4);
    a.marker = buffer[4];
    a.typeArc = buffer[5];
    std::memcpy(&a.id, buffer.data() + 6, 4);
    std::memcpy(&count, buffer.data() + 10, 4);
    EXPECT_EQ(length, a.length);
    // The length includes the header itself: three records of 18 bytes give 14 + 54 = 68.
    EXPECT_EQ(length, 14 + size_t{count} * cache.recordSize());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t number;
        std::memcpy(&number, buffer.data() + 14 + size_t{i} * cache.recordSize(), 4);
        a.numbers.push_back(number);
    }
    return a;
}

TEST(ArchiveCache, KeepsTheNewestRecordsAndAnswersThemOnce)
{
    ArchiveCache cache;
    // The arguments are id, archive type, record size and ring capacity. With room for three,
    // appending five drops records 1 and 2.
    ASSERT_TRUE(cache.init(200, 3, 18, 3));
    for (uint32_t n = 1; n <= 5; ++n)
        appendNumber(cache, n);
    Answer first = take(cache);
    EXPECT_EQ(first.marker, tessaly::kAnswerComplete);
    EXPECT_EQ(first.typeArc, 3);
    EXPECT_EQ(first.id, 200u);
    EXPECT_EQ(first.numbers, (std::vector<uint32_t>{3, 4, 5}));

    Answer nothing = take(cache);
    EXPECT_EQ(nothing.length, 14u);
    EXPECT_EQ(nothing.marker, tessaly::kAnswerComplete);
    EXPECT_TRUE(nothing.numbers.empty());

    appendNumber(cache, 6);
    EXPECT_EQ(take(cache).numbers, (std::vector<uint32_t>{6}));
}

TEST(ArchiveCache, ALimitedAnswerIsContinuedByTheNextRequest)
{
    ArchiveCache cache;
    ASSERT_TRUE(cache.init(1, 4, 22, 3000));
    // An answer is at most 65535 bytes long: (65535 - 14) / 22 gives 2978 whole records. Of the
    // 2990 appended, 12 are left for the second answer.
    EXPECT_EQ(cache.maximum(), 2978u);
    for (uint32_t n = 0; n < 2990; ++n)
        appendNumber(cache, n);
    Answer first = take(cache);
    EXPECT_EQ(first.marker, tessaly::kAnswerLimited);
    ASSERT_EQ(first.numbers.size(), 2978u);
    EXPECT_EQ(first.numbers.back(), 2977u);
    EXPECT_LE(first.length, 65535u);
    Answer second = take(cache);
    EXPECT_EQ(second.marker, tessaly::kAnswerComplete);
    ASSERT_EQ(second.numbers.size(), 12u);
    EXPECT_EQ(second.numbers.front(), 2978u);
}

TEST(ArchiveCache, AnAnswerOfExactlyTheMaximumSaysMoreMayFollow)
{
    ArchiveCache cache;
    ASSERT_TRUE(cache.init(1, 4, 22, 3000));
    for (uint32_t n = 0; n < 2978; ++n)
        appendNumber(cache, n);
    // A full answer is marked limited even when nothing is left, so the client asks once more and
    // gets an empty, complete one.
    EXPECT_EQ(take(cache).marker, tessaly::kAnswerLimited);
    EXPECT_EQ(take(cache).marker, tessaly::kAnswerComplete);
}

TEST(ArchiveCache, AReconnectingClientGetsAgainWhatItMayHaveLost)
{
    ArchiveCache cache;
    ASSERT_TRUE(cache.init(1, 3, 18, 4));
    for (uint32_t n = 1; n <= 3; ++n)
        appendNumber(cache, n);
    EXPECT_EQ(take(cache).numbers, (std::vector<uint32_t>{1, 2, 3}));
    cache.resetSent();
    EXPECT_EQ(take(cache).numbers, (std::vector<uint32_t>{1, 2, 3}));
    // Taking again releases them.
    appendNumber(cache, 4);
    // This request releases records 1 to 3, so the reset after it goes back only to record 4.
    EXPECT_EQ(take(cache).numbers, (std::vector<uint32_t>{4}));
    cache.resetSent();
    EXPECT_EQ(take(cache).numbers, (std::vector<uint32_t>{4}));
}

TEST(ArchiveCache, AnOverrunClientPlaceStartsAgainFromTheOldest)
{
    ArchiveCache cache;
    ASSERT_TRUE(cache.init(1, 3, 18, 3));
    appendNumber(cache, 1);
    EXPECT_EQ(take(cache).numbers, (std::vector<uint32_t>{1}));
    for (uint32_t n = 2; n <= 5; ++n) // wraps over the place after record 1
        appendNumber(cache, n);
    // The client's next record was 2, which has been overwritten; the answer resumes at 3, the
    // oldest one left.
    EXPECT_EQ(take(cache).numbers, (std::vector<uint32_t>{3, 4, 5}));
}

TEST(ArchiveCache, RecordsThatCannotFitAnAnswerAreRefused)
{
    ArchiveCache cache;
    // One record of 65522 bytes plus the header makes 65536, one byte over the limit. A ring
    // without capacity is refused as well.
    EXPECT_FALSE(cache.init(1, 1, 65522, 2));
    EXPECT_FALSE(cache.init(1, 3, 18, 0));
    EXPECT_TRUE(cache.init(1, 1, 604, 65535));
    // 65521 / 604 is a little over 108, rounded down.
    EXPECT_EQ(cache.maximum(), 108u);
}

} // namespace
