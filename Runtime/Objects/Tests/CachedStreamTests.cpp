// Cached streams: the reader's block edges, bounds and direct reads, the writer, the
// memory back ends and the file back end over the asynchronous reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/Serialize/CachedReader.h"
#include "Runtime/Objects/Serialize/CachedWriter.h"
#include "Runtime/Objects/Serialize/FileCacherRead.h"
#include "Runtime/Objects/Serialize/MemoryCacheWriter.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace cached_stream_tests
{

using serializetest::CorruptionMessage;
using serializetest::LogCapture;
using serializetest::PatternBytes;
using serializetest::RecordingCacheReader;

namespace
{
    // The word a typed read should give at a position of the pattern, where the byte at p is p &
    // 0xFF. The lowest address goes into the lowest bits.
    uint32_t PatternWord(uint64_t position)
    {
        // Each byte is cut to 8 bits by itself, so the pattern wraps inside a word: position 254
        // gives FE, FF, 00, 01 and thus 0x0100FFFE.
        return (uint32_t)(uint8_t)position | (uint32_t)(uint8_t)(position + 1) << 8 |
               (uint32_t)(uint8_t)(position + 2) << 16 | (uint32_t)(uint8_t)(position + 3) << 24;
    }
}

// [SECTION] Reader
TEST(CachedReader, FourByteReadAcrossABlockEdgeKeepsOrderAndMovesToTheNextBlock)
{
    RecordingCacheReader cacher(PatternBytes(1024), 256);
    CachedReader reader;
    reader.InitRead(cacher, 0, 1024);
    // Two bytes of the word, 254 and 255, lie in block 0 and the other two in block 1, so the read
    // has to join two windows.
    reader.SetPosition(254);
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_EQ(PatternWord(254), value);
    EXPECT_EQ(258u, reader.GetPosition());
    EXPECT_EQ(1, cacher.lockedBlocks.back());
    EXPECT_EQ(1, cacher.lockCount);  // block 0 was unlocked
    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(2, next);  // 258 & 0xFF
    // End gives the final position and unlocks the block the reader still held, which the lock
    // count confirms.
    EXPECT_EQ(259u, reader.End());
    EXPECT_EQ(0, cacher.lockCount);
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(CachedReader, ReadingToTheMaximumWorksOneByteMoreFailsOnceThenZeros)
{
    LogCapture log;
    RecordingCacheReader cacher(PatternBytes(1024), 256);
    CachedReader reader;
    reader.InitRead(cacher, 100, 300);  // [100, 400): crosses into block 1
    std::vector<uint8_t> range(300);
    // The read ends exactly at the maximum, 400, which is still allowed and must log nothing.
    reader.Read(range.data(), range.size());
    for (size_t i = 0; i < range.size(); ++i)
        ASSERT_EQ((uint8_t)(100 + i), range[i]) << i;
    EXPECT_TRUE(log.entries.empty());

    // The preset 0xAA proves that a failed read writes zeros instead of leaving the caller's value
    // as it was.
    uint8_t past = 0xAA;
    reader.Read(past);
    EXPECT_EQ(0, past);
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ(CorruptionMessage("recording"), log.entries[0].message);
    EXPECT_EQ(kLogTypeError, log.entries[0].logType);
    EXPECT_TRUE(reader.IsOutOfBounds());

    // Later reads, even of bytes that exist, are zeros and log nothing.
    reader.SetPosition(120);
    uint32_t word = 0xFFFFFFFF;
    reader.Read(word);
    EXPECT_EQ(0u, word);
    uint8_t bytes[600];
    // 600 bytes span whole blocks, the case in which ReadDirect otherwise asks the source
    // directly. A failed reader must fill these with zeros as well.
    memset(bytes, 0xAA, sizeof(bytes));
    reader.ReadDirect(bytes, sizeof(bytes));
    for (uint8_t b : bytes)
        ASSERT_EQ(0, b);
    EXPECT_EQ(0x0000u, reader.ReadUInt16At(130));
    reader.End();
    // The count is taken after End, so neither the later reads nor End may have added a message to
    // the first.
    EXPECT_EQ(1u, log.entries.size());
}

TEST(CachedReader, AFastPathReadNeverPassesTheMaximumInALaterBlock)
{
    LogCapture log;
    RecordingCacheReader cacher(PatternBytes(1024), 256);
    CachedReader reader;
    // The maximum, 300, lies inside block 1 (256 to 511). The window must therefore stop at the
    // maximum and not at the block's end, or the quick path would hand out bytes beyond the range.
    reader.InitRead(cacher, 0, 300);
    reader.SetPosition(296);
    uint32_t last = 0;
    // The word covers 296 to 299, the last four bytes of the range.
    reader.Read(last);
    EXPECT_EQ(PatternWord(296), last);
    EXPECT_TRUE(log.entries.empty());
    uint32_t beyond = 0xFFFFFFFF;
    reader.Read(beyond);  // 300..303 lie in block 1, which the source has
    EXPECT_EQ(0u, beyond);
    EXPECT_EQ(1, log.Count(CorruptionMessage("recording")));
}

TEST(CachedReader, PassingTheMaximumAndTheSourceEndAtOnceLogsTwice)
{
    LogCapture log;
    RecordingCacheReader cacher(PatternBytes(1024), 256);
    CachedReader reader;
    reader.InitRead(cacher, 1000, 100);  // the range claims 76 bytes the source lacks
    std::vector<uint8_t> bytes(200, 0xAA);
    // The read would run to 1200, past both the maximum at 1100 and the source's end at 1024, and
    // each bound reports for itself. The whole buffer becomes zero, even the part for 1000 to 1023
    // that the source does have.
    reader.Read(bytes.data(), bytes.size());
    EXPECT_EQ(2, log.Count(CorruptionMessage("recording")));
    for (uint8_t b : bytes)
        ASSERT_EQ(0, b);
}

TEST(CachedReader, ASeekBelowTheMinimumFails)
{
    LogCapture log;
    RecordingCacheReader cacher(PatternBytes(1024), 256);
    CachedReader reader;
    reader.InitRead(cacher, 500, 100);
    // Position 499 exists in the source and lies in the same block as 500, so the minimum is the
    // one thing that can reject it. The failure comes from the seek itself, before any read.
    reader.SetPosition(499);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(1, log.Count(CorruptionMessage("recording")));
}

TEST(CachedReader, ReadDirectGoesThroughTheCacheAroundWholeDirectBlocks)
{
    const size_t kBlock = 256;
    RecordingCacheReader cacher(PatternBytes(8 * kBlock), kBlock);
    CachedReader reader;
    reader.InitRead(cacher, 0, 8 * kBlock);
    // Position 507, five bytes before block 2.
    const uint64_t start = 2 * kBlock - 5;
    reader.SetPosition(start);
    EXPECT_EQ(1, cacher.lockedBlocks.back());
    // The seek has already locked block 1. Clearing the record leaves just the locks that
    // ReadDirect takes.
    cacher.lockedBlocks.clear();
    // 778 bytes, from 507 up to 1285: the tail of block 1, blocks 2 to 4 whole, and the first five
    // bytes of block 5.
    std::vector<uint8_t> bytes(3 * kBlock + 10);
    reader.ReadDirect(bytes.data(), bytes.size());

    // 5 bytes from block 1 (locked already), 3 blocks direct, 5 bytes from block 5.
    ASSERT_EQ(1u, cacher.directReads.size());
    // The three whole blocks must come as one request of 768 bytes at 512, not as one request per
    // block.
    EXPECT_EQ(2 * kBlock, cacher.directReads[0].position);
    EXPECT_EQ(3 * kBlock, cacher.directReads[0].size);
    EXPECT_EQ(std::vector<int32_t>{5}, cacher.lockedBlocks);
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ((uint8_t)(start + i), bytes[i]) << i;
    EXPECT_EQ(start + bytes.size(), reader.End());
}

TEST(CachedReader, TypedReadsAtAPositionInsideAndOutsideTheWindow)
{
    RecordingCacheReader cacher(PatternBytes(1024), 256);
    CachedReader reader;
    reader.InitRead(cacher, 0, 1024);
    EXPECT_EQ(PatternWord(8), reader.ReadUInt32At(8));
    // Position 700 is in block 2, outside the window on block 0, so the reader has to change
    // blocks first.
    EXPECT_EQ(PatternWord(700), reader.ReadUInt32At(700));
    EXPECT_EQ(PatternWord(254), reader.ReadUInt32At(254));
    // Reads at a position move the reader: after four bytes at 254 it stands at 258.
    EXPECT_EQ(258u, reader.GetPosition());
    // This goes back from block 1 to block 0, and the word at the lower address forms the low
    // half.
    EXPECT_EQ(PatternWord(16) | (uint64_t)PatternWord(20) << 32, reader.ReadUInt64At(16));
}

TEST(CachedReader, SkipAndAlignCountFromTheStreamStart)
{
    RecordingCacheReader cacher(PatternBytes(1024), 256);
    CachedReader reader;
    reader.InitRead(cacher, 0, 1024);
    reader.Skip(13);
    reader.Align();
    EXPECT_EQ(16u, reader.GetPosition());
    // A position that is already a multiple of four must stay where it is.
    reader.Align();
    EXPECT_EQ(16u, reader.GetPosition());
    // From 16 to 266, which is byte 10 of block 1, so the skip leaves the current window.
    reader.Skip(250);
    EXPECT_EQ(266u, reader.GetPosition());
    uint8_t b = 0;
    reader.Read(b);
    EXPECT_EQ((uint8_t)266, b);
    // The one-byte read moved the reader to 267, and 200 back from there is 67, in block 0 again.
    reader.Skip(-200);
    EXPECT_EQ(67u, reader.GetPosition());
}

TEST(CachedReader, CheckReadLengthFailsTheReaderForCountsPastTheRange)
{
    LogCapture log;
    RecordingCacheReader cacher(PatternBytes(64), 256);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    // Four of the 64 bytes are used up, so 60 is the largest count that still fits.
    reader.Skip(4);
    EXPECT_TRUE(reader.CheckReadLength(60));
    EXPECT_FALSE(reader.CheckReadLength(61));
    EXPECT_TRUE(reader.IsOutOfBounds());
    // Once the reader has failed, even a count of zero is refused, and this adds no second
    // message.
    EXPECT_FALSE(reader.CheckReadLength(0));
    EXPECT_EQ(1, log.Count(CorruptionMessage("recording")));
}

namespace
{
    // One read of a range: where it starts, its size, how many 4-byte words are read from
    // its start (typed reads), and where the source ends for the fresh reader's check.
    struct KeptRead
    {
        uint64_t position;
        uint64_t size;
        // The count may ask for more than size holds: {0, 8, 3} reads 12 bytes from a range of 8,
        // so the third word fails.
        int words;
    };

    // Everything a caller can observe of one read. The test compares a kept and a fresh reader
    // field by field.
    struct KeptReadResult
    {
        std::vector<uint32_t> words;
        uint64_t end;
        bool outOfBounds;
        size_t messages;
    };

    // Runs one read from InitRead to End, on a kept block when kept is given and with the reader's
    // own lock when it is null. Both ways share the same steps, so any difference in the results
    // comes from the kept block.
    KeptReadResult ReadRange(CachedReader& reader, CachedReaderKeptBlock* kept, CacheReaderBase& cacher,
                             const KeptRead& read)
    {
        // A capture for this read alone, so the message count does not include earlier steps.
        LogCapture log;
        KeptReadResult result;
        if (kept != nullptr)
            reader.InitRead(*kept, cacher, read.position, read.size);
        else
            reader.InitRead(cacher, read.position, read.size);
        for (int i = 0; i < read.words; ++i)
        {
            uint32_t word = 0xAAAAAAAA;
            reader.Read(word);
            result.words.push_back(word);
        }
        // Taken before End, which tests the final position and may log something of its own.
        result.outOfBounds = reader.IsOutOfBounds();
        // End with a kept block leaves the block locked for the next reader, while plain End
        // unlocks it.
        result.end = kept != nullptr ? reader.End(*kept) : reader.End();
        // Counted after End, so that its messages are included.
        result.messages = log.entries.size();
        return result;
    }
}

TEST(CachedReader, AKeptBlockReadsWhatAFreshLockReads)
{
    struct Case
    {
        const char* name;
        std::vector<KeptRead> reads;
        // A step served by the block already held adds no entry, which is how the test sees that
        // keeping it saves a lock.
        std::vector<int32_t> keptLocks;  // the blocks the kept reads lock, in order
        size_t sourceSize;
    };
    // In "the range ends inside the kept block", step 0 locks block 0 and step 1 reuses it. The
    // second word of step 1 passes the maximum at 12, the failure releases the block, and step 2
    // must lock it again, hence {0, 0}. In "across an edge, then inside the next block", the read
    // of 240 to 271 moves on to block 1, which serves the last two steps without a new lock.
    const Case cases[] = {
        {"one block, in order", {{0, 16, 4}, {16, 16, 4}, {32, 8, 2}}, {0}, 1024},
        {"across an edge, then inside the next block", {{0, 16, 4}, {240, 32, 8}, {272, 8, 2}, {280, 8, 2}}, {0, 1}, 1024},
        {"back to an earlier block", {{300, 8, 2}, {100, 8, 2}, {104, 8, 2}}, {1, 0}, 1024},
        {"the range ends inside the kept block", {{0, 8, 2}, {8, 4, 2}, {12, 4, 1}}, {0, 0}, 1024},
        {"a range of nothing", {{0, 8, 2}, {8, 0, 0}, {8, 4, 1}}, {0}, 1024},
        {"the block past the source's end", {{1016, 8, 2}, {1024, 8, 1}, {1020, 4, 1}}, {3, 4, 3}, 1024},
        {"a failed read lets go of its block", {{0, 8, 3}, {8, 8, 2}, {600, 8, 2}, {604, 4, 1}}, {0, 0, 2}, 1024},
        {"a start past the bytes the block has", {{990, 100, 2}, {1004, 40, 1}, {992, 8, 2}}, {3, 3}, 1000},
    };
    for (const Case& c : cases)
    {
        // Two back ends over equal bytes keep the lock records of the two ways apart.
        RecordingCacheReader keptCacher(PatternBytes(c.sourceSize), 256);
        RecordingCacheReader freshCacher(PatternBytes(c.sourceSize), 256);
        // Lives through all steps of a case, while the readers are new in every step, so the kept
        // block is the sole state carried over.
        CachedReaderKeptBlock kept;
        for (size_t step = 0; step < c.reads.size(); ++step)
        {
            CachedReader keptReader;
            CachedReader freshReader;
            const KeptReadResult got = ReadRange(keptReader, &kept, keptCacher, c.reads[step]);
            const KeptReadResult want = ReadRange(freshReader, nullptr, freshCacher, c.reads[step]);
            EXPECT_EQ(want.words, got.words) << c.name << ", step " << step;
            EXPECT_EQ(want.end, got.end) << c.name << ", step " << step;
            EXPECT_EQ(want.outOfBounds, got.outOfBounds) << c.name << ", step " << step;
            EXPECT_EQ(want.messages, got.messages) << c.name << ", step " << step;
            EXPECT_EQ(0, freshCacher.lockCount) << c.name << ", step " << step;
            // Only the kept block stays locked between reads.
            EXPECT_EQ(kept.block != -1 ? 1 : 0, keptCacher.lockCount) << c.name << ", step " << step;
        }
        // Compared before Release, and in order: a missed reuse would show as an extra entry even
        // though the bytes read are right.
        EXPECT_EQ(c.keptLocks, keptCacher.lockedBlocks) << c.name;
        // Release unlocks a block still held and sets the number to -1. It must also work when a
        // failed read has let go of the block already.
        kept.Release();
        EXPECT_EQ(0, keptCacher.lockCount) << c.name;
        EXPECT_EQ(-1, kept.block) << c.name;
    }
}

TEST(CachedReader, AKeptBlockOfAnotherBackEndIsLetGoOf)
{
    RecordingCacheReader first(PatternBytes(1024), 256);
    RecordingCacheReader second(PatternBytes(1024), 256);
    CachedReaderKeptBlock kept;
    CachedReader reader;
    reader.InitRead(kept, first, 0, 8);
    reader.End(kept);
    // After End the block stays locked in the first back end, waiting for the next reader.
    EXPECT_EQ(1, first.lockCount);
    CachedReader other;
    other.InitRead(kept, second, 4, 8);  // the same block number, another source
    // A kept block belongs to one back end and one number, and comparing numbers alone would lend
    // the first source's memory here. Both sources hold the same bytes, so the lock counts are
    // what reveals the mix-up.
    EXPECT_EQ(0, first.lockCount);
    EXPECT_EQ(1, second.lockCount);
    EXPECT_EQ(PatternWord(4), other.ReadUInt32At(4));
    other.End(kept);
    kept.Release();
    EXPECT_EQ(0, second.lockCount);
}

// [SECTION] Writer and memory back ends
TEST(CachedReader, CheckReadLengthCountsTheRangeBeyondTheWindow)
{
    LogCapture log;
    RecordingCacheReader cacher(PatternBytes(1024), 256);
    CachedReader reader;
    reader.InitRead(cacher, 0, 1024);
    // From 250 there are 6 bytes left in the window on block 0, but 774 left in the range. The
    // check has to measure against the range.
    reader.SetPosition(250);
    EXPECT_TRUE(reader.CheckReadLength(6));    // the window's last bytes
    EXPECT_TRUE(reader.CheckReadLength(500));  // into later blocks
    EXPECT_TRUE(reader.CheckReadLength(774));  // to the maximum
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_FALSE(reader.CheckReadLength(775));
    EXPECT_EQ(1, log.Count(CorruptionMessage("recording")));
}

TEST(CachedReader, ShortDirectReadsCopyExactlyTheirBytes)
{
    const std::vector<uint8_t> source = PatternBytes(512);
    RecordingCacheReader cacher(source, 256);
    // From 230 and 250 the longer reads cross the block edge at 256, while those from 0, 3 and 100
    // stay inside block 0.
    for (uint64_t start : {0u, 3u, 100u, 230u, 250u})
    {
        // Zero is included: such a read must write nothing and leave the position as it was.
        for (size_t n = 0; n <= 40; ++n)
        {
            CachedReader reader;
            reader.InitRead(cacher, 0, source.size());
            reader.SetPosition(start);
            // Eight guard bytes on either side of the target show a copy that writes too much, for
            // instance one that moves wider chunks than were asked for.
            std::vector<uint8_t> out(n + 16, 0xAA);
            reader.ReadDirect(out.data() + 8, n);
            for (size_t i = 0; i < 8; ++i)
                ASSERT_EQ(0xAA, out[i]) << start << " " << n;
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(source[start + i], out[8 + i]) << start << " " << n << " " << i;
            for (size_t i = 8 + n; i < out.size(); ++i)
                ASSERT_EQ(0xAA, out[i]) << start << " " << n;
            // A direct read advances the position by its size, like a typed read.
            EXPECT_EQ(start + n, reader.End());
        }
    }
}

// End's own test of the final position: inside the range and the source it says nothing;
// past the maximum, past the source or below the minimum it reports, once per bound.
TEST(CachedReader, EndReportsAFinalPositionOutsideTheRangeOrTheSource)
{
    // One path to a final position: seek, read a byte, skip, align. Both end and messages describe
    // the state after End.
    struct Case
    {
        const char* name;
        size_t sourceBytes;
        uint64_t minimum;
        uint64_t size;
        uint64_t seek;      // then a 1-byte read
        int64_t skip;       // then Skip, then Align
        uint64_t end;
        int messages;
    };
    // For "aligned past the maximum and the source", the read leaves 1021 and Align moves to 1024,
    // beyond 1022, which is both bounds, so there are two messages. For "skipped back below the
    // minimum", 105 minus 10 is 95, aligned to 96, still under 100, so there is one. With a skip
    // of -5 the reader lands exactly on 100, which is allowed.
    const Case cases[] = {
        {"at the maximum", 1024, 0, 1024, 1020, 0, 1024, 0},  // 1021, aligned to 1024
        {"inside", 1024, 0, 1024, 500, 0, 504, 0},
        {"aligned past the maximum and the source", 1022, 0, 1022, 1020, 0, 1024, 2},
        {"aligned past the source only", 1022, 0, 1100, 1020, 0, 1024, 1},
        {"aligned past the maximum only", 1024, 0, 1022, 1020, 0, 1024, 1},
        {"skipped back below the minimum", 1024, 100, 100, 104, -10, 96, 1},
        {"at the minimum", 1024, 100, 100, 104, -5, 100, 0},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        RecordingCacheReader cacher(PatternBytes(c.sourceBytes), 256);
        CachedReader reader;
        reader.InitRead(cacher, c.minimum, c.size);
        reader.SetPosition(c.seek);
        uint8_t byte = 0;
        reader.Read(byte);
        EXPECT_EQ((uint8_t)c.seek, byte) << c.name;
        if (c.skip != 0)
            reader.Skip(c.skip);
        reader.Align();
        // End returns the position reached even when it lies outside the range; it does not clamp
        // it.
        EXPECT_EQ(c.end, reader.End()) << c.name;
        EXPECT_EQ(c.messages, log.Count(CorruptionMessage("recording"))) << c.name;
        // The lock must be given back on the reporting paths too.
        EXPECT_EQ(0, cacher.lockCount) << c.name;
    }
}

TEST(CachedWriter, AlignWritesZeroBytesToAMultipleOfFour)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter cacher(bytes);
    CachedWriter writer;
    writer.InitWrite(cacher);
    // 13 bytes need three zeros to reach 16. The non-zero fill makes the padding stand out from
    // the data.
    const std::vector<uint8_t> pattern(13, 0xEE);
    writer.Write(pattern.data(), pattern.size());
    writer.Align();
    EXPECT_EQ(16u, writer.GetPosition());
    // Already aligned, so this call must not add four more bytes.
    writer.Align();
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0xEE, bytes[12]);
    EXPECT_EQ(0, bytes[13]);
    EXPECT_EQ(0, bytes[14]);
    EXPECT_EQ(0, bytes[15]);
}

TEST(MemoryCacheWriter, ThreeHundredBytesLeaveLengthAndCapacityThreeHundred)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter cacher(bytes);
    CachedWriter writer;
    writer.InitWrite(cacher);
    const std::vector<uint8_t> pattern = PatternBytes(300);
    writer.Write(pattern.data(), pattern.size());
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(300u, bytes.size());
    // Capacity equal to length means CompleteWriting leaves no spare room in the caller's array,
    // whatever the writer took on the way.
    EXPECT_EQ(300u, bytes.capacity());
    EXPECT_EQ(pattern, serializetest::ToVector(bytes));
    // Completing also gives back the blocks the writer had locked.
    EXPECT_EQ(0, cacher.GetLockCount());
}

TEST(MemoryCacheWriter, TypedWritesAcrossBlockEdgesReadBackThroughMemoryCacheReader)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    {
        // The inner scope ends the writer and its back end before a reader is set on the same
        // array.
        MemoryCacheWriter cacher(bytes);
        CachedWriter writer;
        writer.InitWrite(cacher);
        // A round writes 1 + 4 + 8 = 13 bytes, 13000 in all. As 13 is odd, the values shift
        // against the block edges from round to round, and edges fall inside values at different
        // places.
        for (uint32_t i = 0; i < 1000; ++i)
        {
            writer.Write((uint8_t)i);
            writer.Write(i * 7u);
            // Shifting by 33 puts the value in the upper half alone, so a split write that loses
            // or swaps halves would show.
            writer.Write((uint64_t)i << 33);
        }
        writer.CompleteWriting();
    }
    ASSERT_EQ(13000u, bytes.size());
    MemoryCacheReader cacher(bytes);
    // The reader lends the array's own memory and makes no copy, so the array must outlive it and
    // keep its storage.
    EXPECT_EQ(bytes.data(), cacher.GetAddressOfMemory());
    CachedReader reader;
    reader.InitRead(cacher, 0, bytes.size());
    for (uint32_t i = 0; i < 1000; ++i)
    {
        uint8_t b;
        uint32_t w;
        uint64_t d;
        reader.Read(b);
        reader.Read(w);
        reader.Read(d);
        ASSERT_EQ((uint8_t)i, b);
        ASSERT_EQ(i * 7u, w);
        ASSERT_EQ((uint64_t)i << 33, d);
    }
    EXPECT_EQ(13000u, reader.End());
    EXPECT_EQ(0, cacher.GetLockCount());
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(BlockMemoryCacheWriter, CompleteWritingKeepsSizeOver256PlusOneBlocks)
{
    BlockMemoryCacheWriter cacher(kMemDefault);
    CachedWriter writer;
    writer.InitWrite(cacher);
    const std::vector<uint8_t> pattern = PatternBytes(900);  // four blocks locked
    // Just the first 512 bytes of the pattern are written, which is exactly two blocks.
    writer.Write(pattern.data(), 512);
    EXPECT_TRUE(writer.CompleteWriting());
    // 512 / 256 + 1 = 3: a size that is a multiple of 256 still keeps one block more than its
    // bytes fill.
    EXPECT_EQ(3u, cacher.GetBlockCount());
    EXPECT_EQ(512u, cacher.GetWrittenSize());

    // The block size passed here has to match the writer's 256, as it decides which block a
    // position falls in.
    MemoryCacherReadBlocks blocks(cacher.GetBlocks(), (int32_t)cacher.GetWrittenSize(), 256);
    // The address is that of the first block. The blocks are separate allocations, so it is no way
    // to reach the bytes after the first 256.
    EXPECT_EQ(cacher.GetBlocks()[0], blocks.GetAddressOfMemory());
    EXPECT_EQ(core::string("none"), blocks.GetPathName());
    CachedReader reader;
    reader.InitRead(blocks, 0, 512);
    std::vector<uint8_t> back(512);
    reader.ReadDirect(back.data(), back.size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), pattern.begin()));
    EXPECT_EQ(512u, reader.End());
}

TEST(BlockMemoryCacheWriter, BlocksReadBackAtAnyPosition)
{
    BlockMemoryCacheWriter cacher(kMemDefault);
    CachedWriter writer;
    writer.InitWrite(cacher);
    const std::vector<uint8_t> pattern = PatternBytes(700);
    writer.Write(pattern.data(), pattern.size());
    writer.CompleteWriting();
    // 700 / 256 is 2, plus one is 3; here the last block holds the remaining 188 bytes.
    EXPECT_EQ(3u, cacher.GetBlockCount());
    MemoryCacherReadBlocks blocks(cacher.GetBlocks(), 700, 256);
    std::vector<uint8_t> middle(400);
    // The bytes 150 to 549 start in the middle of block 0, take all of block 1 and end in block 2.
    ReadFromCacher(blocks, middle.data(), 150, middle.size());
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), pattern.begin() + 150));
}

TEST(CacheBackEnds, GetAddressOfMemoryWithoutContiguousMemoryLogsAndAnswersNull)
{
    LogCapture log;
    RecordingCacheReader reader(PatternBytes(16), 256);
    // Without contiguous memory to offer, the call reports an error and answers null instead of
    // failing hard, so callers have to handle null.
    EXPECT_EQ(nullptr, reader.GetAddressOfMemory());
    BlockMemoryCacheWriter writer(kMemDefault);
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());
    EXPECT_EQ(1, log.Count("GetAddressOfMemory called on CacheReaderBase which does not support it"));
    EXPECT_EQ(1, log.Count("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(CacheBackEnds, ReadFromCacherZeroFillsPastTheSourceEnd)
{
    // A named array, because the reader uses its memory directly and a temporary would be gone by
    // the first read.
    const dynamic_array<uint8_t> bytes = serializetest::ToDynamicArray(PatternBytes(300));
    MemoryCacheReader cacher(bytes);
    std::vector<uint8_t> out(100, 0xAA);
    // The request covers 250 to 349 and the source ends at 300, so 50 bytes are copied and the
    // other 50 must overwrite the 0xAA with zeros.
    ReadFromCacher(cacher, out.data(), 250, out.size());
    for (size_t i = 0; i < 50; ++i)
        ASSERT_EQ((uint8_t)(250 + i), out[i]);
    for (size_t i = 50; i < 100; ++i)
        ASSERT_EQ(0, out[i]);
}

// [SECTION] File back end
namespace
{
    // Gives every test its own file of three whole blocks and a fourth of 100 bytes, and keeps the
    // same bytes in m_Bytes for comparison.
    class FileCacher : public ::testing::Test
    {
    protected:
        // 28 times 256, so the byte pattern starts anew at each block edge.
        enum { kBlock = 7168 };

        void SetUp() override
        {
            // The engine starts both; they stay for the rest of the process.
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            if (!AsyncReadManager::IsRunning())
                CreateAsyncReadManager();
            // The process ID and the test's name keep test processes running side by side from
            // sharing a file.
            m_Path = (std::filesystem::temp_directory_path() /
                      ("morva_filecacher_" + std::to_string(getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                         .string();
            m_Bytes = PatternBytes(3 * kBlock + 100);
            // The stream closes at the end of SetUp, so the bytes are written out before a test
            // opens the file.
            std::ofstream out(m_Path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(m_Bytes.data()), (std::streamsize)m_Bytes.size());
        }
        void TearDown() override
        {
            // With an error code, remove does not throw, so a file that is already gone cannot
            // fail the teardown.
            std::error_code ignored;
            std::filesystem::remove(m_Path, ignored);
        }

        std::string m_Path;
        std::vector<uint8_t> m_Bytes;
    };
}

TEST_F(FileCacher, SequentialTypedReadsAcrossEveryBlockMatchTheFile)
{
    FileCacherRead cacher(m_Path.c_str(), kBlock, 2);
    EXPECT_EQ(m_Bytes.size(), cacher.GetFileLength());
    EXPECT_EQ(core::string(m_Path.c_str()), cacher.GetPathName());
    CachedReader reader;
    reader.InitRead(cacher, 0, m_Bytes.size());
    // The file has 21604 bytes, a multiple of four, so the loop of 5401 words reads right up to
    // its last byte.
    for (uint64_t position = 0; position + 4 <= m_Bytes.size(); position += 4)
    {
        uint32_t word = 0;
        reader.Read(word);
        ASSERT_EQ(PatternWord(position), word) << position;
    }
    reader.SetPosition(10);
    std::vector<uint8_t> all(m_Bytes.size() - 10);
    // Starting at 10 and ending in the short last block, the read has partial blocks at both ends
    // and whole ones between them.
    reader.ReadDirect(all.data(), all.size());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), m_Bytes.begin() + 10));
    EXPECT_EQ(m_Bytes.size(), reader.End());
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST_F(FileCacher, BackwardSeeksReReadEvictedBlocks)
{
    FileCacherRead cacher(m_Path.c_str(), kBlock, 2);
    CachedReader reader;
    reader.InitRead(cacher, 0, m_Bytes.size());
    // The jumps go back and forth over all four blocks. kBlock - 2 makes a word that straddles
    // blocks 0 and 1, and 3 * kBlock + 96 is the last word of the file.
    const uint64_t positions[] = {3 * kBlock + 50, 12, 2 * kBlock + 4, kBlock - 2, 8, 3 * kBlock + 96};
    for (uint64_t position : positions)
        EXPECT_EQ(PatternWord(position), reader.ReadUInt32At(position)) << position;
    reader.End();
}

TEST_F(FileCacher, ADirectReadPastTheEndLogsAndLeavesZeros)
{
    LogCapture log;
    FileCacherRead cacher(m_Path.c_str(), kBlock, 2);
    std::vector<uint8_t> out(200, 0xAA);
    // 100 bytes remain where 200 are asked for. The logged text is the condition that held, 100 <
    // 200.
    cacher.DirectRead(out.data(), m_Bytes.size() - 100, out.size());
    EXPECT_EQ(1, log.Count("m_FileSize - position < size"));
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(m_Bytes[m_Bytes.size() - 100 + i], out[i]);
    // The part past the end is written with zeros, not left at 0xAA.
    for (size_t i = 100; i < 200; ++i)
        ASSERT_EQ(0, out[i]);
}

TEST_F(FileCacher, TheCorruptionMessageNamesTheFile)
{
    LogCapture log;
    FileCacherRead cacher(m_Path.c_str(), kBlock, 2);
    CachedReader reader;
    // The range claims 8 bytes more than the file has, so the maximum does not stop the read
    // below; the end of the file does, and a single message follows.
    reader.InitRead(cacher, 0, m_Bytes.size() + 8);
    reader.SetPosition(m_Bytes.size() - 2);
    uint32_t word = 1;
    reader.Read(word);
    // Two of the four bytes exist, but a failed read gives zero for the whole value, not a partial
    // word.
    EXPECT_EQ(0u, word);
    EXPECT_EQ(1, log.Count(CorruptionMessage(m_Path)));
}

namespace
{
    // Bytes that differ from block to block (the pattern repeats every 256 bytes, and a
    // block is a multiple of that), written over the fixture's file.
    std::vector<uint8_t> WriteBlockDistinctBytes(const std::string& path, size_t size, size_t blockSize)
    {
        std::vector<uint8_t> bytes(size);
        // The block number times 61 sets the blocks apart: with blocks of 7168 bytes the first
        // bytes of blocks 0 to 3 are 1, 62, 123 and 184. A lock that lends another block's bytes
        // is then noticed, as is one that lends zeros.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (uint8_t)(i * 7 + (i / blockSize) * 61 + 1);
        // Truncating replaces the fixture's file, so a FileCacherRead must be created after this
        // call to take the right length.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        return bytes;
    }
}

TEST_F(FileCacher, EveryLockLendsTheBlocksBytesWhateverCameBefore)
{
    // m_Bytes is replaced along with the file, as the comparisons below rely on the two being
    // equal.
    m_Bytes = WriteBlockDistinctBytes(m_Path, 3 * kBlock + 100, kBlock);
    struct Case
    {
        const char* name;
        std::vector<int32_t> blocks;
    };
    // Block 3 has 100 bytes, and blocks 4 and 5 lie past the end. The sequences mix repeats, steps
    // back and jumps, since what a lock finds in the cache depends on the locks before it.
    const Case cases[] = {
        {"in order", {0, 1, 2, 3}},
        {"each block again", {0, 0, 0, 1, 1, 2, 2, 2, 3, 3}},
        {"backwards", {3, 2, 1, 0, 0}},
        {"past the end and back", {3, 4, 4, 5, 5, 3, 0}},
        {"alternating", {0, 2, 0, 2, 1, 3, 1, 1}},
        {"past the read-ahead", {0, 2, 2, 1, 1, 3, 3}},
    };
    for (const Case& c : cases)
    {
        // A new back end for each case, so no block cached by an earlier sequence can help or
        // disturb.
        FileCacherRead cacher(m_Path.c_str(), kBlock, 2);
        for (size_t step = 0; step < c.blocks.size(); ++step)
        {
            const int32_t block = c.blocks[step];
            const uint64_t start = (uint64_t)block * kBlock;
            // The start is compared first because the subtraction is unsigned and would wrap:
            // block 4 starts at 28672, past 21604. For block 3, 21604 - 21504 leaves 100.
            const size_t expected =
                start >= m_Bytes.size() ? 0 : (size_t)std::min<uint64_t>(kBlock, m_Bytes.size() - start);
            uint8_t* begin = nullptr;
            uint8_t* end = nullptr;
            cacher.LockCacheBlock(block, &begin, &end);
            ASSERT_EQ(expected, (size_t)(end - begin)) << c.name << ", step " << step;
            // An empty block has nothing to compare, and m_Bytes.begin() + start would point
            // beyond the vector.
            if (expected != 0)
            {
                ASSERT_TRUE(std::equal(begin, end, m_Bytes.begin() + start)) << c.name << ", step " << step;
            }
            cacher.UnlockCacheBlock(block);
        }
    }
}

TEST_F(FileCacher, BlocksTheFileNoLongerHoldsReadAsZerosOnEveryLock)
{
    m_Bytes = WriteBlockDistinctBytes(m_Path, 3 * kBlock + 100, kBlock);
    FileCacherRead cacher(m_Path.c_str(), kBlock, 2);  // the length is taken here
    // The file shrinks to 7178 bytes after its length was taken: block 0 is whole, block 1 has 10
    // bytes left, and blocks 2 and 3 are gone.
    std::filesystem::resize_file(m_Path, kBlock + 10);
    // Repeated blocks check that a second lock does not lend leftovers of an incomplete read, and
    // the return to block 0 that good data is still read after failures.
    const int32_t blocks[] = {0, 1, 1, 2, 0, 3, 3};
    for (int32_t block : blocks)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        cacher.LockCacheBlock(block, &begin, &end);
        const uint64_t start = (uint64_t)block * kBlock;
        // Sizes still follow the old length, so block 3 lends 100 bytes although the file no
        // longer reaches it.
        const size_t expected = (size_t)std::min<uint64_t>(kBlock, m_Bytes.size() - start);
        ASSERT_EQ(expected, (size_t)(end - begin)) << block;
        if (block == 0)
        {
            EXPECT_TRUE(std::equal(begin, end, m_Bytes.begin())) << block;
        }
        else
        {
            // This holds for block 1 as well: its first 10 bytes are still in the file, yet an
            // incomplete read turns the whole block into zeros.
            EXPECT_TRUE(std::all_of(begin, end, [](uint8_t b) { return b == 0; })) << block;
        }
        cacher.UnlockCacheBlock(block);
    }
}

}  // namespace cached_stream_tests
