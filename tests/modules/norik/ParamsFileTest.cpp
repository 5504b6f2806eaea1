// Parameter files: what a run writes, which copy a restart restores, the copies a damaged or foreign file loses
// to, the pause between writes (with a clock that steps back), failed writes, and the older record layouts.
#include "NorikFixture.h"

#include "TestSupport.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace norik {
namespace {

namespace fs = std::filesystem;

// A parameter file as the format lays it out.
std::string paramFile(uint32_t counter, uint16_t ver, uint16_t id, uint32_t recordSize,
                      const std::vector<std::string>& records, std::optional<uint32_t> trailer = std::nullopt)
{
    // The head takes 20 bytes: counter at 0, version at 4, id at 6, header size at 8, record size
    // at 12, record count at 16. The records follow, and a 4-byte trailing counter ends the file,
    // so a file is 24 bytes plus its records.
    std::string out;
    const auto put = [&out](uint32_t value, int bytes) {
        // Low byte first: 1001 (0x03E9) in two bytes becomes E9 03.
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(counter, 4);
    put(ver, 2);
    put(id, 2);
    put(8, 4);
    put(recordSize, 4);
    put(static_cast<uint32_t>(records.size()), 4);
    // Records go in as given. Their length is not checked against recordSize, so the caller must
    // keep the two in step.
    for (const std::string& record : records)
        out += record;
    // The trailer repeats the counter unless the caller passes another one; a copy whose two
    // counters differ is not restored.
    put(trailer.value_or(counter), 4);
    return out;
}

// A discrete parameter record (version 5) of signal `number` whose block type tells the copies apart (types that a
// restore keeps as they are: not those of the ban expressions).
std::string discretParams(uint16_t number, uint16_t blockType)
{
    TSaveDiscretParam record;
    // Zeroing first makes every field not set below 0 in the file as well.
    std::memset(&record, 0, sizeof record);
    record.globalNumber = number;
    record.blockType = blockType;
    record.isLastHandleUndef = 1;
    // The raw bytes of the struct are the record, so its size has to be the 58 that callers pass
    // as recordSize.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Reads the leading counter in the byte order of the host. The file must hold at least four bytes,
// which is why tests that may find no file assert its existence first.
uint32_t counterOf(const std::string& file)
{
    uint32_t counter = 0;
    std::memcpy(&counter, file.data(), 4);
    return counter;
}

// Gives each test an archive folder of its own, so the parameter files it finds are those it wrote
// itself or left through an earlier start() in the same test.
class ParamsFileTest : public NorikFixture {
protected:
    ParamsFileTest() : m_env("QOR_ARCHIVE_DIR", m_dir.path().string()) {}

    // The number is printed as four hex digits: 0x3E9 gives 0000852203E9.arx. For the discrete
    // parameters 0x3E9 is copy 0 and 0x3EA copy 1.
    fs::path file(uint16_t number) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "00008522%04X.arx", number);
        return m_dir / name;
    }
    // A second call within a test acts as a restart: init() drops the old component and builds a
    // new one over the same folder. References into the old component's dumps do not survive it.
    void start(uint16_t signals = 2)
    {
        std::vector<TBaseInitD> rows;
        for (uint16_t n = 1; n <= signals; ++n)
            rows.push_back(discretRow(n));
        rt::addBag<TSettingsInit2>(BAG_Config, {settingRow(1, "1")});
        rt::addBag<TBaseInitD>(BAG_Discrets, rows);
        // An exception ends the whole test, whereas a failed ASSERT here would only leave this
        // helper and let the test go on without a running task.
        if (!init())
            throw std::runtime_error("the task did not start");
    }
    uint16_t restoredBlockType() { return discret(0).blockType; }

    // The folder must be declared before the variable that names it: members are built in this
    // order, and m_env takes its value from m_dir.
    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_env;
};

TEST_F(ParamsFileTest, RunWritesCopyZeroAfterTenSecondsAndARestartRestoresIt)
{
    start(3);
    EXPECT_TRUE(rt::traced("DumpManager::RestoreDatas:  allSuccess(false)\n"));
    tact(1000);
    EXPECT_FALSE(fs::exists(file(0x3E9))) << "the first write waits 10 s";
    // With the tact above this makes 11 s, past the 10 s pause before the first write.
    for (int i = 0; i < 10; ++i)
        tact(1000);
    ASSERT_TRUE(fs::exists(file(0x3E9)));
    const std::string written = testsupport::readFile(file(0x3E9));
    // 20 bytes of head, 4 of trailing counter and three records of 58 bytes: 198 in all.
    EXPECT_EQ(written.size(), 24u + 58u * 3u);
    EXPECT_EQ(counterOf(written), 1u);
    // Counter, version 5, id 1001, header size 8, record size 58 and 3 records, as the format lays out the head.
    const std::string head = paramFile(1, 5, 1001, 58, std::vector<std::string>(3, std::string(58, 'r'))).substr(0, 20);
    EXPECT_EQ(testing::PrintToString(written.substr(0, 20)), testing::PrintToString(head));
    EXPECT_EQ(written.substr(written.size() - 4), written.substr(0, 4));
    EXPECT_FALSE(fs::exists(file(0x3EA)));
    EXPECT_TRUE(fs::exists(file(0x44C))) << "the discrete states";

    source(1, kDefined + 5, OFS_CMD_INPUT); // block: the discrete parameters change
    for (int i = 0; i < 11; ++i)
        tact(1000);
    ASSERT_TRUE(fs::exists(file(0x3EA)));
    EXPECT_EQ(counterOf(testsupport::readFile(file(0x3EA))), 2u) << "the next change goes to copy 1";

    // Both copies now exist with counters 1 and 2. The block is found again only if the start
    // picks copy 1, since copy 0 was written before the command.
    start(3);
    EXPECT_TRUE(rt::traced("DumpManager::RestoreDatas:  allSuccess(true)\n"));
    EXPECT_EQ(discret(0).blockType, BLOCK_TYPE_ARM_CMD);
    EXPECT_EQ(discret(0).isBlock, 1);
}

// Both copies of the discrete parameters, each (ver, counter); which one a start restores.
struct ChoiceCase {
    uint16_t ver0;
    uint32_t counter0;
    uint16_t ver1;
    uint32_t counter1;
    int restored; // copy, or -1 for none
};

class RestoreChoiceTest : public ParamsFileTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(RestoreChoiceTest, NewestValidCopyWins)
{
    const ChoiceCase& c = GetParam();
    // A version-4 record is 54 bytes with the block type at 48.
    const auto record = [](uint16_t ver, uint16_t blockType) {
        if (ver == 5)
            return discretParams(1, blockType);
        // Byte 0 is the low byte of the signal number, so the record belongs to signal 1, the only
        // one start(1) configures.
        std::string older(54, '\0');
        older[0] = 1;
        older[48] = static_cast<char>(blockType);
        return older;
    };
    testsupport::writeFile(file(0x3E9),
                           paramFile(c.counter0, c.ver0, 1001, c.ver0 == 5 ? 58 : 54, {record(c.ver0, 3)}));
    testsupport::writeFile(file(0x3EA),
                           paramFile(c.counter1, c.ver1, 1001, c.ver1 == 5 ? 58 : 54, {record(c.ver1, 4)}));
    start(1);
    // Block type 3 marks copy 0 and 4 marks copy 1; 0 is what the signal keeps when neither is
    // restored.
    EXPECT_EQ(restoredBlockType(), c.restored == 0 ? 3 : c.restored == 1 ? 4 : 0);
    EXPECT_EQ(main().dumps.discretParams.restoredCopy, c.restored);
}

// With equal versions the higher counter wins (8 over 7), and a tie goes to copy 0. The version
// outranks the counter: version 5 with counter 1 beats version 4 with counter 9, whichever copy
// holds it.
INSTANTIATE_TEST_SUITE_P(Copies, RestoreChoiceTest,
                         testing::Values(ChoiceCase{5, 7, 5, 8, 1}, ChoiceCase{5, 8, 5, 7, 0},
                                         ChoiceCase{5, 7, 5, 7, 0}, ChoiceCase{4, 9, 5, 1, 1},
                                         ChoiceCase{5, 1, 4, 9, 0}));

TEST_F(ParamsFileTest, FirstWriteAfterARestartSparesTheRestoredCopy)
{
    testsupport::writeFile(file(0x3E9), paramFile(8, 5, 1001, 58, {discretParams(1, 3)}));
    testsupport::writeFile(file(0x3EA), paramFile(7, 5, 1001, 58, {discretParams(1, 4)}));
    start(1);
    EXPECT_EQ(main().dumps.discretParams.restoredCopy, 0);
    // No command is sent: the first write falls due after the restart even without a change from
    // the test. It continues from the restored counter, 8, and so writes 9.
    for (int i = 0; i < 11; ++i)
        tact(1000);
    EXPECT_EQ(counterOf(testsupport::readFile(file(0x3EA))), 9u) << "written over the older copy";
    EXPECT_EQ(counterOf(testsupport::readFile(file(0x3E9))), 8u) << "the restored copy is intact";
}

TEST_F(ParamsFileTest, LeftoversOfACutOffWriteAreRemovedAtStart)
{
    // A leftover is named with a dot, the parameter file's name and a suffix. Both copies'
    // leftovers must go, even an empty one, while an unrelated file in the folder stays.
    testsupport::writeFile(m_dir / ".0000852203E9.arx.Ab12Cd", "half a file");
    testsupport::writeFile(m_dir / ".0000852203EA.arx.Xy34Zw", "");
    testsupport::writeFile(m_dir / "other.arx", "kept");
    start(1);
    EXPECT_FALSE(fs::exists(m_dir / ".0000852203E9.arx.Ab12Cd"));
    EXPECT_FALSE(fs::exists(m_dir / ".0000852203EA.arx.Xy34Zw"));
    EXPECT_TRUE(fs::exists(m_dir / "other.arx"));
}

TEST_F(ParamsFileTest, WrongIdMakesACopyInvalid)
{
    // Counter 9 would beat 3, so copy 1 can be restored only if the foreign id rules copy 0 out.
    testsupport::writeFile(file(0x3E9), paramFile(9, 5, 1002, 58, {discretParams(1, 3)}));
    testsupport::writeFile(file(0x3EA), paramFile(3, 5, 1001, 58, {discretParams(1, 4)}));
    start(1);
    EXPECT_EQ(restoredBlockType(), 4);
    EXPECT_TRUE(rt::traced("scanExFile, ID(1002), wc1(9), wc2(9)\n"));
}

// A copy cut at any length is invalid (the other copy is restored), and never read past its end.
TEST_F(ParamsFileTest, TruncationAtEveryLength)
{
    // 24 + 2 * 58 = 140 bytes, so the loop tries lengths 0 to 139. The whole file would win with
    // counter 9 against 3, which makes each restore of copy 1 proof that the cut was noticed.
    const std::string whole = paramFile(9, 5, 1001, 58, {discretParams(1, 3), discretParams(2, 3)});
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        testsupport::writeFile(file(0x3E9), whole.substr(0, length));
        testsupport::writeFile(file(0x3EA), paramFile(3, 5, 1001, 58, {discretParams(1, 4), discretParams(2, 4)}));
        start(2);
        EXPECT_EQ(main().dumps.discretParams.restoredCopy, 1);
        EXPECT_EQ(restoredBlockType(), 4);
    }
}

// A flipped byte of the head or the trailing counter: the copy loses to the other one (the header size is not
// checked; a flipped version wins the choice but cannot be read, so the other copy is taken).
TEST_F(ParamsFileTest, SingleByteFlipsOfTheFrame)
{
    const std::string whole = paramFile(9, 5, 1001, 58, {discretParams(1, 3)});
    // Bytes 8 to 11, the header size, are left out. Record bytes are not flipped either; only the
    // frame around them is under test.
    std::vector<std::size_t> offsets{0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19};
    for (std::size_t i = whole.size() - 4; i < whole.size(); ++i)
        offsets.push_back(i);
    for (const std::size_t offset : offsets) {
        SCOPED_TRACE(offset);
        std::string flipped = whole;
        // XOR with a nonzero value changes the byte every time. At offset 0 the counter 9 becomes
        // 0x53, which no longer matches the trailing 9.
        flipped[offset] = static_cast<char>(flipped[offset] ^ 0x5A);
        testsupport::writeFile(file(0x3E9), flipped);
        testsupport::writeFile(file(0x3EA), paramFile(3, 5, 1001, 58, {discretParams(1, 4)}));
        start(1);
        EXPECT_EQ(restoredBlockType(), 4);
    }
}

TEST_F(ParamsFileTest, SteppedBackClockWritesAtOnce)
{
    start(1);
    ParamsSaver& kind = main().dumps.discretParams;
    tact(1000);
    const TTime now = rt::now();
    // TTime takes the milliseconds first, then the seconds. Only about a second has run since the
    // start, so the ordinary 10 s pause cannot explain the write expected below.
    kind.lastDumpTime = TTime{now.ms, now.s + 60}; // the last write seems a minute ahead: the clock went back
    source(1, kDefined + 5, OFS_CMD_INPUT);
    tact(1000);
    ASSERT_TRUE(fs::exists(file(0x3E9)));
    EXPECT_EQ(counterOf(testsupport::readFile(file(0x3E9))), 1u);
    kind.lastDumpTime = TTime{now.ms, now.s + 10}; // 9 s ahead of the next tact: the change waits
    source(1, kDefined + 6, OFS_CMD_INPUT);
    tact(1000);
    // Copy 0 was written last, so a write that did not wait would show up as copy 1.
    EXPECT_FALSE(fs::exists(file(0x3EA)));
}

TEST_F(ParamsFileTest, KindWithoutRecordsIsNeverWritten)
{
    start(1);
    // 25 s leave ample time for a first write; the discrete file checked at the end shows that
    // writing did take place.
    for (int i = 0; i < 25; ++i)
        tact(1000);
    EXPECT_FALSE(fs::exists(file(0x7D1))) << "no analog signals";
    EXPECT_FALSE(fs::exists(file(0x7D2)));
    EXPECT_TRUE(fs::exists(file(0x3E9)));
}

TEST_F(ParamsFileTest, FailedWriteKeepsTheKindChangedAndRetriesTheSameCopy)
{
    // Overrides the fixture's folder until the test ends. It has to precede start(), and the
    // folder it names does not exist yet.
    testsupport::ScopedEnv missing("QOR_ARCHIVE_DIR", (m_dir / "missing").string());
    start(1);
    ParamsSaver& kind = main().dumps.discretParams;
    for (int i = 0; i < 13; ++i) {
        tact(1000);
        EXPECT_EQ(kind.current, 0) << "not flipped after tact " << i;
    }
    EXPECT_TRUE(kind.changed);
    EXPECT_EQ(kind.writeCounter, 0u);
    EXPECT_NE(rt::lastTrace("ParamsSaver::dumpData:ERR"), "");
    fs::create_directory(m_dir / "missing");
    // One tact is enough once the folder exists: a failed write is retried without another 10 s
    // pause. The counter is 1 because failed attempts did not advance it.
    tact(1000);
    EXPECT_EQ(counterOf(testsupport::readFile(m_dir / "missing" / "0000852203E9.arx")), 1u);
    EXPECT_FALSE(kind.changed);
    EXPECT_FALSE(fs::exists(m_dir / "missing" / "0000852203EA.arx"));
}

// ---- Older record layouts -------------------------------------------------------------------------------------------

// Each older byte i holds i + 1; the converted record must hold exactly the bytes the layout moves, 0 elsewhere.
struct ConversionCase {
    bool analog;
    uint16_t version;
    std::size_t size;
    std::vector<std::array<std::size_t, 3>> moves; // from, to, length
};

class ConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, MovesTheTabledRanges)
{
    const ConversionCase& c = GetParam();
    // Values run from 1 to at most 63, so none is 0 and none repeats: a 0 in the result means
    // nothing was moved there, and any other value tells which older byte it came from.
    std::vector<uint8_t> older(c.size);
    for (std::size_t i = 0; i < older.size(); ++i)
        older[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> expected(c.analog ? 63 : 58, 0);
    for (const auto& move : c.moves) {
        // For discrete version 1 the move {34, 52, 2} puts older bytes 34 and 35, holding 35 and
        // 36, at 52 and 53.
        for (std::size_t i = 0; i < move[2]; ++i)
            expected[move[1] + i] = older[move[0] + i];
    }
    std::vector<uint8_t> converted(expected.size());
    if (c.analog) {
        EXPECT_EQ(analogParamSize(c.version), c.size);
        const TSaveAnalogParam record = convertAnalogParam(c.version, older.data());
        // The copy relies on the record being exactly as long as the buffer, 63 bytes for analog
        // and 58 for discrete.
        std::memcpy(converted.data(), &record, sizeof record);
    } else {
        EXPECT_EQ(discretParamSize(c.version), c.size);
        const TSaveDiscretParam record = convertDiscretParam(c.version, older.data());
        std::memcpy(converted.data(), &record, sizeof record);
    }
    EXPECT_EQ(converted, expected);
}

// The newest version of each kind, 5 for discrete and 4 for analog, moves its record unchanged.
// Some older bytes are dropped: byte 40 of discrete versions 2 and 3, byte 47 of version 4, and
// byte 29 of analog versions 2 and 3.
INSTANTIATE_TEST_SUITE_P(Versions, ConversionTest,
                         testing::Values(ConversionCase{false, 1, 42, {{0, 0, 34}, {34, 52, 2}, {36, 45, 6}}},
                                         ConversionCase{false, 2, 45, {{0, 0, 34}, {34, 45, 6}, {41, 52, 4}}},
                                         ConversionCase{false, 3, 47, {{0, 0, 34}, {34, 45, 6}, {41, 52, 6}}},
                                         ConversionCase{false, 4, 54, {{0, 0, 41}, {41, 45, 6}, {48, 52, 6}}},
                                         ConversionCase{false, 5, 58, {{0, 0, 58}}},
                                         ConversionCase{
                                             true, 1, 51, {{0, 0, 20}, {20, 37, 2}, {22, 20, 9}, {31, 43, 20}}},
                                         ConversionCase{true, 2, 54, {{0, 0, 29}, {30, 37, 4}, {34, 43, 20}}},
                                         ConversionCase{true, 3, 56, {{0, 0, 29}, {30, 37, 26}}},
                                         ConversionCase{true, 4, 63, {{0, 0, 63}}}));

TEST(SavedRecordVersions, UnknownVersionsAreNotRead)
{
    // Size 0 stands for a version that cannot be read, on either side of the known range: 1 to 5
    // for discrete, 1 to 4 for analog.
    EXPECT_EQ(discretParamSize(0), 0u);
    EXPECT_EQ(discretParamSize(6), 0u);
    EXPECT_EQ(analogParamSize(5), 0u);
}

TEST_F(ParamsFileTest, VersionOneDiscreteFileIsConverted)
{
    std::string older(42, '\0');
    older[0] = 1;
    // Version 1 moves byte 34 to 52, where the current record keeps the block type.
    older[34] = 3; // block type
    older[41] = 1; // lands at 50: isBlock
    testsupport::writeFile(file(0x3E9), paramFile(4, 1, 1001, 42, {older}));
    start(1);
    EXPECT_EQ(discret(0).blockType, 3);
    EXPECT_EQ(discret(0).isBlock, 1);
    EXPECT_EQ(discret(0).isBlockIgnored, 0);
}

TEST_F(ParamsFileTest, RecordSizeNotOfItsVersionIsRefused)
{
    // The file agrees with itself, 54 in the head and 54 bytes of record, so only the comparison
    // with the 58 bytes of version 5 can refuse it.
    testsupport::writeFile(file(0x3E9), paramFile(4, 5, 1001, 54, {std::string(54, '\1')}));
    start(1);
    EXPECT_TRUE(rt::traced("ParamsSaver::restoreFile:  vi.size(58) != tmpHeader.recordSize(54)\n"));
    EXPECT_EQ(main().dumps.discretParams.restoredCopy, -1);
}

} // namespace
} // namespace norik
