/*
 * Exercises a byte stream between one writer and one reader, as a ring shared by two threads, a
 * growable recording or a read-only view of outside memory. The early tests play both sides on one
 * thread, so they submit before reading and release before the writer needs the room again;
 * otherwise a ring call would wait with nobody to wake it. The later tests run the reader in a
 * static Entry function on a Thread and join it before looking at its plain result fields.
 * Payloads come from a seed or a sequence number, so the reader rebuilds the expected bytes by
 * itself. Sizes and alignments have to agree on both sides, since each side works out gaps and
 * laps from them.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

// The test seam: a look at the sides' private state, and the totals' starting point.
struct ThreadedStreamBufferTestAccess
{
    static size_t WriterBufferSize(const ThreadedStreamBuffer& b) { return b.m_Writer.bufferSize; }
    static char* Storage(const ThreadedStreamBuffer& b) { return b.m_Storage; }
    // A lap base is the running total at which the side's current lap began, not an offset in the
    // storage: after one wrap of a 256-byte ring it is 256.
    static int64_t ReaderLapBase(const ThreadedStreamBuffer& b) { return b.m_Reader.lapBase; }
    static int64_t WriterLapBase(const ThreadedStreamBuffer& b) { return b.m_Writer.lapBase; }
    static int64_t PublishedRead(const ThreadedStreamBuffer& b) { return b.m_PublishedReadPosition; }
    // As if total bytes had already passed through a fresh ring.
    static void StartTotalsAt(ThreadedStreamBuffer& b, int64_t total)
    {
        // All four totals get the same value, so the ring still looks empty and both sides stand
        // at offset 0 of a lap. That holds only before the first write and before a second thread
        // uses the buffer. The value need not be a multiple of the ring's size.
        b.m_Reader.lapBase = total;
        b.m_Writer.lapBase = total;
        b.m_PublishedReadPosition = total;
        b.m_PublishedWritePosition = total;
    }
};

using Access = ThreadedStreamBufferTestAccess;

namespace
{
    // Byte i is seed + i * 7, cut to 8 bits. The part of a block that starts at offset k therefore
    // matches with seed + k * 7, which lets a test check a slice without keeping a copy of the
    // block. The pattern repeats after 256 bytes.
    void FillBytes(void* target, size_t size, uint8_t seed)
    {
        for (size_t i = 0; i < size; ++i)
            ((uint8_t*)target)[i] = (uint8_t)(seed + i * 7);
    }
    // Seed and size must be those given to FillBytes, with the seed moved on for a slice. A size
    // of 0 matches without touching the pointer's bytes, which the growth cases without a prefix
    // rely on.
    bool Matches(const void* source, size_t size, uint8_t seed)
    {
        for (size_t i = 0; i < size; ++i)
            if (((const uint8_t*)source)[i] != (uint8_t)(seed + i * 7))
                return false;
        return true;
    }

    // Moves the caller's state on and returns a mixed value. The same starting state gives the
    // same sequence, so two threads can produce equal data or sizes without exchanging them.
    uint64_t SplitMix(uint64_t& state)
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // [SECTION] Threaded ring, one thread at a time
    TEST(ThreadedStreamBuffer, ItemCrossingTheEndStartsTheNextLapAtOffsetZeroOnBothSides)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 256, kMemUtility);
        char* storage = Access::Storage(buffer);
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ((uintptr_t)storage % 64, 0u);

        // The 200 bytes are submitted, read and released first because the next item goes over the
        // same storage. It occupies totals 256 to 356, which needs the reader to have released at
        // least the first 100 bytes.
        FillBytes(buffer.GetWriteDataPointer(200, 4), 200, 1);
        buffer.WriteSubmitData();
        EXPECT_TRUE(Matches(buffer.GetReadDataPointer(200, 4), 200, 1));
        buffer.ReadReleaseData();

        // 200 + 100 > 256: both sides move to offset 0 of lap 2; bytes 200..255 are skipped.
        memset(storage + 200, 0xEE, 56);
        void* written = buffer.GetWriteDataPointer(100, 4);
        EXPECT_EQ(written, storage);
        FillBytes(written, 100, 2);
        buffer.WriteValueType<int32_t>(77);
        buffer.WriteSubmitData();
        // The skipped 56 bytes count as passed: the total goes from 200 to 256, and that is where
        // lap 2 begins.
        EXPECT_EQ(Access::WriterLapBase(buffer), 256);

        // The reader reaches offset 0 by the same sum as the writer, 200 + 100 > 256, so it has to
        // ask for the size and alignment that were written. Reading at offset 200 instead would
        // show the 0xEE fill.
        void* read = buffer.GetReadDataPointer(100, 4);
        EXPECT_EQ(read, storage);
        EXPECT_TRUE(Matches(read, 100, 2));
        EXPECT_EQ(buffer.ReadValueType<int32_t>(), 77);
        EXPECT_EQ(Access::ReaderLapBase(buffer), 256);
        buffer.ReadReleaseData();
    }

    TEST(ThreadedStreamBuffer, AlignmentsAboveFourRoundTheStartUp)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 1024, kMemUtility);
        char* storage = Access::Storage(buffer);
        // One byte puts the position at 1, so the roundings below have something to do. The 4
        // bytes end at 5, which 16 rounds up to 16; those 8 bytes end at 24, which 64 rounds up to
        // 64.
        buffer.WriteValueType<uint8_t>(1);
        EXPECT_EQ((char*)buffer.GetWriteDataPointer(4, 4), storage + 1) << "alignment 4 keeps the position";
        EXPECT_EQ((char*)buffer.GetWriteDataPointer(8, 16), storage + 16);
        EXPECT_EQ((char*)buffer.GetWriteDataPointer(1, 64), storage + 64);
        buffer.WriteSubmitData();
        // The reader repeats the same sizes and alignments in the same order, because the gaps are
        // worked out again on this side.
        buffer.ReadValueType<uint8_t>();
        EXPECT_EQ((char*)buffer.GetReadDataPointer(4, 4), storage + 1);
        EXPECT_EQ((char*)buffer.GetReadDataPointer(8, 16), storage + 16);
        EXPECT_EQ((char*)buffer.GetReadDataPointer(1, 64), storage + 64);
    }

    // [SECTION] The writer's room
    TEST(ThreadedStreamBuffer, WriteRoomEndsAtTheLapsEndAndAtTheReadersRelease)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 256, kMemUtility);
        char* storage = Access::Storage(buffer);
        size_t available = 0;
        EXPECT_EQ(buffer.GetWriteRoom(available), storage);
        EXPECT_EQ(available, 256u);

        FillBytes(buffer.GetWriteDataPointer(200, 4), 200, 1);
        EXPECT_EQ(buffer.GetWriteRoom(available), storage + 200);
        EXPECT_EQ(available, 56u) << "up to the lap's end";
        buffer.WriteSubmitData();
        // The reader releases half of it: the next lap may use that half only.
        EXPECT_TRUE(Matches(buffer.GetReadDataPointer(100, 4), 100, 1));
        buffer.ReadReleaseData();
        // 200 + 100 passes the end, so the item takes totals 256 to 356. The reader has released
        // 100, and the writer may go at most one ring ahead of that, to 356, which leaves nothing
        // after the item.
        FillBytes(buffer.GetWriteDataPointer(100, 4), 100, 2);  // wraps
        EXPECT_EQ(buffer.GetWriteRoom(available), storage + 100);
        EXPECT_EQ(available, 0u) << "the reader still holds the rest of lap 1";
        buffer.WriteSubmitData();
        // The second half of the first item: its pattern starts at offset 100, so the seed is 1 +
        // 700 = 701, or 189 in 8 bits.
        EXPECT_TRUE(Matches(buffer.GetReadDataPointer(100, 4), 100, (uint8_t)(1 + 100 * 7)));
        EXPECT_TRUE(Matches(buffer.GetReadDataPointer(100, 4), 100, 2));
        buffer.ReadReleaseData();
    }

    // A reader still using an item it took in place hands back only what came before it:
    // the writer's next lap stops at the item's start.
    TEST(ThreadedStreamBuffer, ReleaseUpToAMarkKeepsTheItemsReadSince)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 256, kMemUtility);
        FillBytes(buffer.GetWriteDataPointer(100, 4), 100, 1);
        FillBytes(buffer.GetWriteDataPointer(100, 4), 100, 2);
        buffer.WriteSubmitData();
        // This item is finished with, so the mark taken after it is the boundary: bytes before
        // total 100 may go back to the writer, while the next item stays in use.
        buffer.GetReadDataPointer(100, 4);
        const int64_t mark = buffer.GetReadTotal();
        EXPECT_EQ(mark, 100);
        const void* held = buffer.GetReadDataPointer(100, 4);
        buffer.ReadReleaseDataUpTo(mark);
        EXPECT_EQ(Access::PublishedRead(buffer), 100);

        // The writer stands at 200, and 60 more bytes pass the end, so they take totals 256 to
        // 316. With 100 released the limit is 356, which leaves 356 - 316 = 40 bytes.
        FillBytes(buffer.GetWriteDataPointer(60, 4), 60, 3);  // wraps
        size_t available = 0;
        buffer.GetWriteRoom(available);
        EXPECT_EQ(available, 40u) << "up to the held item's start";
        EXPECT_TRUE(Matches(held, 100, 2));

        // A mark below what was handed back changes nothing; one past what was read is
        // cut to it.
        buffer.ReadReleaseDataUpTo(50);
        EXPECT_EQ(Access::PublishedRead(buffer), 100);
        buffer.ReadReleaseDataUpTo(1000);
        // Two items of 100 bytes have been read, so a mark of 1000 is cut to 200. From here on the
        // held item belongs to the writer again and must not be used.
        EXPECT_EQ(Access::PublishedRead(buffer), 200);
        buffer.WriteSubmitData();
        // Stands at total 200 and crosses the end as the writer did, so the 60 bytes are taken
        // from offset 0 of the next lap.
        EXPECT_TRUE(Matches(buffer.GetReadDataPointer(60, 4), 60, 3));
        EXPECT_EQ(buffer.GetReadTotal(), 256 + 60) << "the skipped tail counts in the total";
    }

    TEST(ThreadedStreamBuffer, ItemsStoredInTheWriteRoomReadBackAsReservedOnes)
    {
        // Both modes place items by the same rules, so one sequence of stores has to read back the
        // same way from a ring and from a recording.
        for (int mode : {ThreadedStreamBuffer::kModeThreaded, ThreadedStreamBuffer::kModeGrowable})
        {
            SCOPED_TRACE(mode);
            ThreadedStreamBuffer buffer;
            buffer.Create(mode, 1024, kMemUtility);
            buffer.WriteValueType<uint8_t>(9);  // an odd position
            size_t available = 0;
            char* room = buffer.GetWriteRoom(available);
            ASSERT_EQ(available, 1023u);
            // A 4-aligned item stays where it is; an 8-aligned one starts at the next multiple.
            const int32_t word = 0x12345678;
            const int64_t wide = -77;
            memcpy(room, &word, sizeof(word));
            // The room starts at offset 1 and the word ends at 5, so the 8-byte value goes to
            // offset 8. Rounding the address gives the same place as rounding the offset because
            // the storage itself starts on a 64-byte boundary.
            char* aligned = (char*)(((uintptr_t)room + sizeof(word) + 7) & ~(uintptr_t)7);
            memcpy(aligned, &wide, sizeof(wide));
            FillBytes(aligned + sizeof(wide), 30, 5);
            // The advance is counted from the start of the room and includes the alignment gap: 4
            // + 3 + 8 + 30 = 45 bytes. Leaving out the gap would put the next item over the last
            // bytes of this one.
            buffer.AdvanceWritePosition((size_t)(aligned + sizeof(wide) + 30 - room));
            buffer.WriteValueType<int32_t>(4321);
            buffer.WriteSubmitData();

            EXPECT_EQ(buffer.ReadValueType<uint8_t>(), 9);
            // The stored word is found exactly where it was put. In growable mode the pointer is
            // still good because nothing written since went past the 1024 bytes, so the storage
            // did not have to grow.
            EXPECT_EQ(buffer.GetReadDataPointer(4, 4), room);
            EXPECT_EQ(buffer.ReadValueType<int64_t>(), wide);
            EXPECT_TRUE(Matches(buffer.GetReadDataPointer(30, 4), 30, 5));
            EXPECT_EQ(buffer.ReadValueType<int32_t>(), 4321);
        }
    }

    TEST(ThreadedStreamBuffer, GrowableWriteRoomIsTheStorageLeft)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
        // Starts at 1 so that the 0 checked below must have been stored by the call.
        size_t available = 1;
        buffer.GetWriteRoom(available);
        EXPECT_EQ(available, 0u) << "no storage yet";
        buffer.WriteValueType<int32_t>(1);  // grows by the growth step
        // Asked for again after the write, because growing gives the buffer new storage and a
        // pointer from before no longer counts.
        char* room = buffer.GetWriteRoom(available);
        EXPECT_EQ(room, (char*)buffer.GetReadBuffer() + 4);
        EXPECT_EQ(available, Access::WriterBufferSize(buffer) - 4);
    }

    TEST(ThreadedStreamBufferDeathTest, ReservationLargerThanTheRingStopsTheProcess)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 1024, kMemUtility);
        // The statement runs in a child process, which is why log echoing is switched on inside
        // it: the expected text is looked for in that process's stderr. A reservation larger than
        // the ring could never be met by waiting, so it has to end the process.
        EXPECT_DEATH(
            {
                threads_test::EchoLogsToStderrInThisProcess();
                buffer.GetWriteDataPointer(2000, 4);
            },
            "ThreadedStreamBuffer reservation of 2000 bytes exceeds its 1024-byte buffer");
    }

    // [SECTION] Streamed blocks
    TEST(ThreadedStreamBuffer, StreamedBlockLayoutIsLengthThenChunksWithMarkers)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
        std::vector<uint8_t> block(10000);
        FillBytes(block.data(), block.size(), 3);
        // Alignment 16 leaves a gap after the length and after each of the first two markers. The
        // first chunk fills 16 to 4112 and its marker ends at 4116, which rounds up to 4128; the
        // second marker ends at 8228, which rounds up to 8240.
        buffer.WriteStreamingData(block.data(), block.size(), 16, 4096);

        // length at 0; chunks of 4096, 4096, 1808 at the next multiple of 16, each
        // followed by the marker 1234.
        const char* bytes = (const char*)buffer.GetReadBuffer();
        auto at = [&](size_t offset) { int32_t v; memcpy(&v, bytes + offset, 4); return v; };
        EXPECT_EQ(at(0), 10000);
        EXPECT_TRUE(Matches(bytes + 16, 4096, 3));
        EXPECT_EQ(at(16 + 4096), 1234);
        // The seed is moved on by the offset of the chunk in the block. Since 4096 is a multiple
        // of 256, it comes out as 3 again here and for the third chunk.
        EXPECT_TRUE(Matches(bytes + 4128, 4096, (uint8_t)(3 + 4096 * 7)));
        EXPECT_EQ(at(4128 + 4096), 1234);
        EXPECT_TRUE(Matches(bytes + 8240, 1808, (uint8_t)(3 + 8192 * 7)));
        EXPECT_EQ(at(8240 + 1808), 1234);
        // Nothing is added after the last marker, so the recording ends at 10052.
        EXPECT_EQ(buffer.GetRecordedSize(), 8240u + 1808u + 4u);

        std::vector<uint8_t> copy(10000);
        // The block holds its length but neither alignment nor chunk size, so the reader must pass
        // the values used for writing. No WriteSubmitData comes before this read:
        // WriteStreamingData publishes what it writes.
        buffer.ReadStreamingData(copy.data(), copy.size(), 16, 4096);
        EXPECT_EQ(copy, block);
    }

    TEST(ThreadedStreamBuffer, ReadStreamingDataWithoutDestinationConsumesTheBlock)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
        std::vector<uint8_t> block(5000);
        FillBytes(block.data(), block.size(), 9);
        buffer.WriteStreamingData(block.data(), block.size());
        // A value right behind the block shows whether the read without a destination stopped at
        // the block's exact end.
        buffer.WriteValueType<int64_t>(-42);
        buffer.WriteSubmitData();

        // Only the destination is null. The size is still passed, and alignment and chunk size are
        // left at their defaults, as they were for the write.
        buffer.ReadStreamingData(nullptr, block.size());
        EXPECT_EQ(buffer.ReadValueType<int64_t>(), -42);
    }

    // [SECTION] Growable buffer
    struct GrowthCase
    {
        size_t initialSize;
        size_t prefix;         // bytes written first (alignment 1)
        size_t reservation;
        size_t alignment;
        // The larger of the old size plus the 8192-byte step and the end of the new item. For 8190
        // bytes in 8192, 4 more do not fit, giving 8192 + 8192 = 16384. For 100 bytes and 10000
        // more at alignment 64, the item starts at 128 and ends at 10128, which is more than 100 +
        // 8192.
        size_t expectedSize;
    };

    class ThreadedStreamBufferGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

    TEST_P(ThreadedStreamBufferGrowthTest, GrowsByTheStepOrTheItem)
    {
        const GrowthCase& c = GetParam();
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeGrowable, c.initialSize, kMemUtility);
        if (c.prefix > 0)
            FillBytes(buffer.GetWriteDataPointer(c.prefix, 1), c.prefix, 5);
        // This call may move the storage, so earlier bytes are looked up through GetReadBuffer
        // afterwards and not through the pointer they were written with.
        char* item = (char*)buffer.GetWriteDataPointer(c.reservation, c.alignment);
        EXPECT_EQ(Access::WriterBufferSize(buffer), c.expectedSize);
        // The whole item lies inside the storage and the earlier bytes moved with it.
        EXPECT_LE((size_t)(item - (char*)buffer.GetReadBuffer()) + c.reservation, Access::WriterBufferSize(buffer));
        // Writes the whole reservation before the prefix is checked, so an item that overlapped
        // the earlier bytes would show up as a damaged prefix.
        memset(item, 0x5A, c.reservation);
        EXPECT_TRUE(Matches(buffer.GetReadBuffer(), c.prefix, 5));
        EXPECT_EQ((uintptr_t)buffer.GetReadBuffer() % 64, 0u);
    }

    INSTANTIATE_TEST_SUITE_P(Table, ThreadedStreamBufferGrowthTest,
                             ::testing::Values(GrowthCase{ 0, 0, 4, 4, 8192 },
                                               GrowthCase{ 0, 0, 10000, 4, 10000 },
                                               GrowthCase{ 8192, 8190, 4, 4, 16384 },
                                               GrowthCase{ 100, 100, 20, 4, 8292 },
                                               // The aligned start lies past the old end: that gap too.
                                               GrowthCase{ 100, 100, 10000, 64, 10128 }));

    TEST(ThreadedStreamBuffer, ResetGrowableRecordsAfreshOverTheSameStorage)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
        for (int32_t i = 0; i < 100; ++i)
            buffer.WriteValueType<int32_t>(i);
        buffer.WriteSubmitData();
        EXPECT_EQ(buffer.GetRecordedSize(), 400u);
        // Reads one value before the reset, so that the reader is not at the start: the reset has
        // to take back the reading position as well as the writing one.
        EXPECT_EQ(buffer.ReadValueType<int32_t>(), 0);
        void* storage = buffer.GetReadBuffer();

        buffer.ResetGrowable();
        EXPECT_EQ(buffer.GetRecordedSize(), 0u);
        buffer.WriteValueType<int32_t>(-1);
        buffer.WriteSubmitData();
        // The storage is kept across a reset; a recording that fits in it again needs no new
        // allocation.
        EXPECT_EQ(buffer.GetReadBuffer(), storage);
        EXPECT_EQ(buffer.ReadValueType<int32_t>(), -1);
    }

    TEST(ThreadedStreamBufferDeathTest, ReadingPastARecordingStopsInsteadOfWaiting)
    {
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemUtility);
        // The first recording leaves 40 bytes in the storage. After the rewind the old values
        // still lie behind the 8 new bytes, so the limit must come from what was written this time
        // and not from the storage or the earlier recording.
        for (int32_t i = 0; i < 10; ++i)
            buffer.WriteValueType<int32_t>(i);
        buffer.WriteSubmitData();
        for (int32_t i = 0; i < 10; ++i)
            buffer.ReadValueType<int32_t>();
        // A shorter recording after a rewind: its end is where reading stops.
        buffer.ResetGrowable();
        buffer.WriteValueType<int32_t>(1);
        buffer.WriteValueType<int32_t>(2);
        buffer.WriteSubmitData();
        EXPECT_EQ(buffer.ReadValueType<int32_t>(), 1);
        EXPECT_EQ(buffer.ReadValueType<int32_t>(), 2);
        // Two 4-byte values have been taken, so a third would end at byte 12 of 8. A recording has
        // no other thread that could supply more, so waiting would never end.
        EXPECT_DEATH(
            {
                threads_test::EchoLogsToStderrInThisProcess();
                buffer.ReadValueType<int32_t>();
            },
            "ThreadedStreamBuffer read up to byte 12 runs past the 8 bytes written");
    }

    // [SECTION] Read-only buffer
    TEST(ThreadedStreamBuffer, ReadOnlyBufferYieldsItsBytesWithoutWaiting)
    {
        int32_t data[25];
        for (int32_t i = 0; i < 25; ++i)
            data[i] = i * i;
        ThreadedStreamBuffer buffer;
        buffer.CreateReadOnly(data, sizeof(data));
        EXPECT_EQ(buffer.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
        EXPECT_EQ(buffer.GetReadBuffer(), (void*)data);
        // Takes the first value in place, without a copy, which is why the loop below starts at 1.
        EXPECT_EQ(buffer.GetReadDataPointer(4, 4), (void*)&data[0]);
        for (int32_t i = 1; i < 25; ++i)
            EXPECT_EQ(buffer.ReadValueType<int32_t>(), i * i);
        buffer.ReadReleaseData();
        // The array lives on the test's stack, so Destroy must not free it; the value checked
        // below has to be intact.
        buffer.Destroy();  // the bytes are not the buffer's
        EXPECT_EQ(data[24], 24 * 24);
    }

    TEST(ThreadedStreamBufferDeathTest, ReadingPastAReadOnlyBufferStops)
    {
        uint8_t data[100] = {};
        ThreadedStreamBuffer buffer;
        buffer.CreateReadOnly(data, sizeof(data));
        // Takes the full 100 bytes, which is still allowed. The single byte after it would end at
        // 101.
        buffer.GetReadDataPointer(100, 4);
        EXPECT_DEATH(
            {
                threads_test::EchoLogsToStderrInThisProcess();
                buffer.GetReadDataPointer(1, 1);
            },
            "ThreadedStreamBuffer read up to byte 101 runs past the 100 bytes written");
    }

    // [SECTION] Two threads
    // Hooks are plain functions: these record into globals, one test at a time.
    std::atomic<int> s_ReaderSleeps{ 0 };
    // The wait hooks are called with true before a sleep and with false after it, so once the
    // threads have been joined, sleeps and wakes must be equal. The counters are atomic because
    // the hooks run on the waiting thread while the test's thread polls them.
    std::atomic<int> s_ReaderWakes{ 0 };
    std::atomic<int> s_WriterSleeps{ 0 };
    std::atomic<int> s_WriterWakes{ 0 };
    std::atomic<int> s_Polls{ 0 };
    void CountReaderWait(bool sleeping) { (sleeping ? s_ReaderSleeps : s_ReaderWakes).fetch_add(1); }
    void CountWriterWait(bool sleeping) { (sleeping ? s_WriterSleeps : s_WriterWakes).fetch_add(1); }
    bool CountPoll() { s_Polls.fetch_add(1); return false; }
    void ResetCounters()
    {
        // Has to run before a thread with these hooks starts, as the counters carry over from the
        // test before.
        s_ReaderSleeps = s_ReaderWakes = s_WriterSleeps = s_WriterWakes = s_Polls = 0;
    }

    struct ReadOneValue
    {
        ThreadedStreamBuffer* buffer;
        std::atomic<int64_t> value{ 0 };

        static void* Entry(void* data)
        {
            ReadOneValue* self = (ReadOneValue*)data;
            // The value is stored before the release below. After a release the writer may reuse
            // those bytes.
            self->value = self->buffer->ReadValueType<int64_t>();
            self->buffer->ReadReleaseData();
            return nullptr;
        }
    };

    TEST(ThreadedStreamBuffer, ReaderSleepsBetweenItsWaitHooksUntilDataIsSubmitted)
    {
        ResetCounters();
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 4096, kMemUtility);
        // Set before the thread starts, so that its very first wait already goes through the hook.
        buffer.SetReaderWaitHook(CountReaderWait);
        ReadOneValue reader;
        reader.buffer = &buffer;
        Thread thread;
        ASSERT_TRUE(thread.Run(ReadOneValue::Entry, &reader));

        // Nothing has been submitted yet, so the reader has to run out of data and sleep. Writing
        // before this point could let it find the value without ever sleeping.
        ASSERT_TRUE(threads_test::WaitUntil([] { return s_ReaderSleeps.load() > 0; }));
        EXPECT_EQ(s_ReaderWakes.load(), 0);
        buffer.WriteValueType<int64_t>(123456789012345);
        buffer.WriteSubmitData();
        thread.WaitForExit(false);
        EXPECT_EQ(reader.value.load(), 123456789012345);
        // Compared only after the join, when the last sleep has surely been followed by its wake
        // call.
        EXPECT_EQ(s_ReaderWakes.load(), s_ReaderSleeps.load());
    }

    TEST(ThreadedStreamBuffer, ReaderPollHookRunsWhileTheReaderSpins)
    {
        ResetCounters();
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 4096, kMemUtility);
        buffer.SetReaderPollHook(CountPoll);
        ReadOneValue reader;
        reader.buffer = &buffer;
        Thread thread;
        ASSERT_TRUE(thread.Run(ReadOneValue::Entry, &reader));

        // More than 100 calls while the ring is empty show that the hook runs again and again
        // during one wait, not once per read.
        ASSERT_TRUE(threads_test::WaitUntil([] { return s_Polls.load() > 100; }));
        buffer.WriteValueType<int64_t>(-5);
        buffer.WriteSubmitData();
        thread.WaitForExit(false);
        EXPECT_EQ(reader.value.load(), -5);
    }

    // Starts reading once the writer has gone to sleep on the full ring.
    struct DrainOnceTheWriterSleeps
    {
        ThreadedStreamBuffer* buffer;
        int items = 0;
        int64_t sum = 0;

        static void* Entry(void* data)
        {
            DrainOnceTheWriterSleeps* self = (DrainOnceTheWriterSleeps*)data;
            // Holding back the first read is what fills the ring. A reader that started at once
            // might keep up, and the writer would never sleep.
            threads_test::WaitUntil([] { return s_WriterSleeps.load() > 0; });
            for (int i = 0; i < self->items; ++i)
            {
                self->sum += self->buffer->ReadValueType<int64_t>();
                // Released value by value, so the waiting writer gets room back 8 bytes at a time.
                self->buffer->ReadReleaseData();
            }
            return nullptr;
        }
    };

    TEST(ThreadedStreamBuffer, WriterSleepsWhileTheRingIsFull)
    {
        ResetCounters();
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 256, kMemUtility);
        buffer.SetWriterWaitHook(CountWriterWait);
        DrainOnceTheWriterSleeps reader;
        reader.buffer = &buffer;
        // Must equal the number of values written below: with more the reader would wait for ever,
        // and with fewer the writer would.
        reader.items = 100;
        Thread thread;
        ASSERT_TRUE(thread.Run(DrainOnceTheWriterSleeps::Entry, &reader));

        int64_t expected = 0;
        for (int64_t i = 0; i < 100; ++i)
        {
            // 32 values fill the ring; the 33rd waits for the reader.
            buffer.WriteValueType<int64_t>(i);
            buffer.WriteSubmitData();
            expected += i;
            // Checked right after the value that fills the ring, 32 * 8 = 256 bytes. The reader
            // starts only when this same counter rises, so it cannot have made room yet, and 0
            // means the writer used the full ring without sleeping.
            if (i == 31)
            {
                EXPECT_EQ(s_WriterSleeps.load(), 0) << "32 values fit without waiting";
            }
        }
        thread.WaitForExit(false);
        EXPECT_EQ(reader.sum, expected);
        EXPECT_GT(s_WriterSleeps.load(), 0);
        EXPECT_EQ(s_WriterWakes.load(), s_WriterSleeps.load());
    }

    // [SECTION] Streamed blocks through a ring not much larger than one
    // A block's length sits just before a chunk that wraps the 4096-byte ring. The writer
    // waits for room that the reader frees only once it has that length (so the length
    // must be out before the chunk, and its room back at once), and a chunk longer than
    // what came before the skipped tail needs the tail's room as well.
    uint32_t StreamedBlockSize(int pattern, int index)
    {
        if (pattern == 0)
            return 3000;
        // The state depends on the index alone, so both threads get the same size for block i
        // without sharing a generator. The result runs from 1 to 3000 and is never 0.
        uint64_t state = 0xB10C5u + (uint64_t)index;
        return 1 + (uint32_t)(SplitMix(state) % 3000);
    }

    struct StreamedBlockReader
    {
        ThreadedStreamBuffer* buffer;
        int pattern = 0;
        int blocks = 0;
        int corrupted = 0;

        static void* Entry(void* data)
        {
            StreamedBlockReader* self = (StreamedBlockReader*)data;
            // Sized for the largest block StreamedBlockSize returns; a larger size there needs a
            // larger buffer here and in the writer's test.
            std::vector<uint8_t> block(3000);
            for (int i = 0; i < self->blocks; ++i)
            {
                const uint32_t size = StreamedBlockSize(self->pattern, i);
                self->buffer->ReadStreamingData(block.data(), size);
                // The seed is the block's index cut to 8 bits, so a block taken for its neighbour
                // does not match.
                if (!Matches(block.data(), size, (uint8_t)i))
                    ++self->corrupted;
            }
            return nullptr;
        }
    };

    class ThreadedStreamBufferBlockTest : public ::testing::TestWithParam<int> {};

    TEST_P(ThreadedStreamBufferBlockTest, TenThousandBlocksPassThroughA4096ByteRing)
    {
        threads_test::Watchdog watchdog("streamed blocks through a small ring", 120);
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 4096, kMemUtility);
        StreamedBlockReader reader;
        reader.buffer = &buffer;
        reader.pattern = GetParam();
        reader.blocks = 10000;
        Thread thread;
        ASSERT_TRUE(thread.Run(StreamedBlockReader::Entry, &reader));

        std::vector<uint8_t> block(3000);
        // Two blocks of 3000 bytes do not fit in 4096 together, so the writer depends on the
        // reader giving room back while a block is still on its way. No submission is needed in
        // the loop, as WriteStreamingData publishes the block.
        for (int i = 0; i < reader.blocks; ++i)
        {
            const uint32_t size = StreamedBlockSize(GetParam(), i);
            FillBytes(block.data(), size, (uint8_t)i);
            buffer.WriteStreamingData(block.data(), size);
        }
        thread.WaitForExit(false);
        EXPECT_EQ(reader.corrupted, 0);
        // Both sides wrap by the same rule, so after the last block they must stand in the same
        // lap.
        EXPECT_EQ(Access::ReaderLapBase(buffer), Access::WriterLapBase(buffer));
    }

    // 0: every block 3000 bytes; 1: 1 to 3000 bytes, drawn per block.
    INSTANTIATE_TEST_SUITE_P(Sizes, ThreadedStreamBufferBlockTest, ::testing::Values(0, 1));

    // [SECTION] Small messages with both sides racing
    // A reader that caught up waits a little for the writer to get ahead; these cases
    // put that wait at the end of a lap (rings no larger than the lead, items that skip
    // a tail), behind a writer that stalls on room the reader holds back, and behind a
    // writer that stops now and then so that the reader sleeps and is woken.
    struct SmallMessageCase
    {
        // Becomes part of the test's name, so it may hold only letters, digits and underscores,
        // and must differ between the cases.
        const char* name;
        size_t ringBytes;
        uint32_t messageBytes;  // at least 8: a sequence number, then bytes drawn from it
        uint32_t alignment;
        int publishEvery;
        // The messages held back must leave the writer room to go on. With 8 messages of 16 bytes,
        // up to 112 of 256 bytes wait for release before the eighth; if they filled the ring,
        // writer and reader would wait for each other.
        int releaseEvery;
        int writerPauseEvery;   // 0: never
    };

    void FillMessage(uint8_t* target, uint32_t size, uint64_t sequence)
    {
        // Copied bytewise because alignment 4 or less promises no 8-byte boundary. The 8 bytes are
        // written whatever the size, hence the minimum message size.
        memcpy(target, &sequence, 8);
        for (uint32_t i = 8; i < size; ++i)
            target[i] = (uint8_t)(sequence * 31 + i);
    }

    // The stored number is compared first, so a lost, repeated or reordered message fails there.
    // The remaining bytes depend on the number too, which shows a message that is only partly new.
    bool MessageMatches(const uint8_t* source, uint32_t size, uint64_t sequence)
    {
        uint64_t stored;
        memcpy(&stored, source, 8);
        if (stored != sequence)
            return false;
        for (uint32_t i = 8; i < size; ++i)
            if (source[i] != (uint8_t)(sequence * 31 + i))
                return false;
        return true;
    }

    struct SmallMessageReader
    {
        ThreadedStreamBuffer* buffer;
        SmallMessageCase config;
        uint64_t messages = 0;
        uint64_t wrong = 0;  // bad content or a misaligned item
        uint64_t firstWrong = UINT64_MAX;

        static void* Entry(void* data)
        {
            SmallMessageReader* self = (SmallMessageReader*)data;
            const SmallMessageCase& c = self->config;
            for (uint64_t sequence = 0; sequence < self->messages; ++sequence)
            {
                // The message is checked in place in the ring. That is sound only because the
                // release comes after the check; until then the writer cannot reuse the bytes.
                const uint8_t* item = (const uint8_t*)self->buffer->GetReadDataPointer(c.messageBytes, c.alignment);
                // Alignments up to 4 leave the position as it is, so there is no boundary to check
                // for them.
                const bool aligned = c.alignment <= 4 || (uintptr_t)item % c.alignment == 0;
                if (!aligned || !MessageMatches(item, c.messageBytes, sequence))
                {
                    // The old count is tested, so only the first bad message sets firstWrong;
                    // later ones just raise the count.
                    if (self->wrong++ == 0)
                        self->firstWrong = sequence;
                }
                if ((sequence + 1) % (uint64_t)c.releaseEvery == 0)
                    self->buffer->ReadReleaseData();
            }
            // Gives back what is left after the last full group of releaseEvery messages.
            self->buffer->ReadReleaseData();
            return nullptr;
        }
    };

    class ThreadedStreamBufferSmallMessageTest : public ::testing::TestWithParam<SmallMessageCase> {};

    TEST_P(ThreadedStreamBufferSmallMessageTest, EveryMessageArrivesIntactAndInOrder)
    {
        const SmallMessageCase& c = GetParam();
        threads_test::Watchdog watchdog("small messages through a ring", 120);
        ResetCounters();
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, c.ringBytes, kMemUtility);
        buffer.SetReaderWaitHook(CountReaderWait);
        SmallMessageReader reader;
        reader.buffer = &buffer;
        reader.config = c;
        reader.messages = (uint64_t)(200000 * threads_test::kStressScale);
        Thread thread;
        thread.SetName("SmallMessages");
        ASSERT_TRUE(thread.Run(SmallMessageReader::Entry, &reader));

        for (uint64_t sequence = 0; sequence < reader.messages; ++sequence)
        {
            // Filled directly in the ring. The reader cannot see the message until a submission,
            // which may come several messages later.
            FillMessage((uint8_t*)buffer.GetWriteDataPointer(c.messageBytes, c.alignment), c.messageBytes, sequence);
            if ((sequence + 1) % (uint64_t)c.publishEvery == 0)
                buffer.WriteSubmitData();
            if (c.writerPauseEvery > 0 && (sequence + 1) % (uint64_t)c.writerPauseEvery == 0)
            {
                // Out before the pause: the reader must not wait for more to come first. The
                // pause lasts until the reader has gone to sleep (or 0.1 s): a slow reader on a
                // loaded machine may need more than one step to drain the ring.
                buffer.WriteSubmitData();
                // Read after the submission, so that the loop below waits for a sleep that starts
                // from here on. The first step runs in any case, and 50 steps of 2 ms make up the
                // limit.
                const int sleepsBefore = s_ReaderSleeps.load();
                for (int step = 0; step < 50 && (step == 0 || s_ReaderSleeps.load() == sleepsBefore); ++step)
                    Thread::Sleep(0.002);
            }
        }
        // Publishes an unfinished group. With 200000 messages in groups of 3, two are left over;
        // without this the reader would wait for them and the join would not return.
        buffer.WriteSubmitData();
        thread.WaitForExit(false);

        EXPECT_EQ(reader.wrong, 0u) << "first at message " << reader.firstWrong;
        EXPECT_EQ(Access::ReaderLapBase(buffer), Access::WriterLapBase(buffer));
        EXPECT_GT(Access::ReaderLapBase(buffer), (int64_t)c.ringBytes) << "the ring went round more than once";
        if (c.writerPauseEvery > 0)
        {
            EXPECT_GT(s_ReaderSleeps.load(), 0);
        }
        EXPECT_EQ(s_ReaderWakes.load(), s_ReaderSleeps.load());
    }

    // In the 4096-byte ring 170 messages of 24 bytes fill 4080, and the last 16 bytes are skipped.
    // Messages of 40 bytes at alignment 16 start 48 apart: 1365 of them take up 65520 of 65536
    // bytes, and the next does not fit in the remaining 16.
    INSTANTIATE_TEST_SUITE_P(
        Cases, ThreadedStreamBufferSmallMessageTest,
        ::testing::Values(SmallMessageCase{ "Ring16EachPublished", 64 * 1024, 16, 4, 1, 1, 0 },
                          // No larger than the lead: every wait ends at the lap's end.
                          SmallMessageCase{ "RingAsLargeAsTheLead", 4096, 16, 4, 1, 1, 0 },
                          // 24 and 40 do not divide the ring: each lap skips a tail.
                          SmallMessageCase{ "TailSkippedEachLap", 4096, 24, 8, 1, 1, 0 },
                          SmallMessageCase{ "AlignedBatches", 64 * 1024, 40, 16, 32, 32, 0 },
                          // The writer waits for room the reader releases only every 8.
                          SmallMessageCase{ "ReleasesHeldBack", 256, 16, 4, 1, 8, 0 },
                          SmallMessageCase{ "OddPublishAndRelease", 1024, 48, 64, 3, 5, 0 },
                          SmallMessageCase{ "WriterPausesReaderSleeps", 8192, 16, 4, 1, 1, 4096 }),
        [](const ::testing::TestParamInfo<SmallMessageCase>& info) { return std::string(info.param.name); });

    // Each message is answered before the next is written: a reader that waited for the
    // writer to get further ahead than one message would never answer.
    struct Echo
    {
        ThreadedStreamBuffer* in;
        ThreadedStreamBuffer* out;
        int messages = 0;

        static void* Entry(void* data)
        {
            Echo* self = (Echo*)data;
            for (int i = 0; i < self->messages; ++i)
            {
                // The value is copied out before its room is released, and the answer is submitted
                // at once because the other side writes nothing more until it has it.
                const int64_t value = self->in->ReadValueType<int64_t>();
                self->in->ReadReleaseData();
                // Tripled so that, except for 0, an answer cannot be mistaken for the message
                // sent.
                self->out->WriteValueType<int64_t>(value * 3);
                self->out->WriteSubmitData();
            }
            return nullptr;
        }
    };

    TEST(ThreadedStreamBuffer, LoneMessagesAreReadWithoutWaitingForMore)
    {
        threads_test::Watchdog watchdog("messages echoed one at a time", 120);
        // One ring for each direction, since a ring has a single writer and a single reader: the
        // two threads swap those roles between the rings.
        ThreadedStreamBuffer toEcho;
        ThreadedStreamBuffer back;
        toEcho.Create(ThreadedStreamBuffer::kModeThreaded, 4096, kMemUtility);
        back.Create(ThreadedStreamBuffer::kModeThreaded, 4096, kMemUtility);
        Echo echo;
        echo.in = &toEcho;
        echo.out = &back;
        echo.messages = 20000;
        Thread thread;
        ASSERT_TRUE(thread.Run(Echo::Entry, &echo));

        int wrong = 0;
        for (int64_t i = 0; i < echo.messages; ++i)
        {
            toEcho.WriteValueType<int64_t>(i);
            toEcho.WriteSubmitData();
            // Waits for the answer, so there is never more than one 8-byte message in either ring,
            // and the reader has to accept it alone.
            if (back.ReadValueType<int64_t>() != i * 3)
                ++wrong;
            back.ReadReleaseData();
        }
        thread.WaitForExit(false);
        EXPECT_EQ(wrong, 0);
    }

    // [SECTION] Stress: random items and streamed blocks through a 64 KiB ring
    struct StressHeader
    {
        uint32_t kind;  // 0 plain item, 1 streamed block, 2 end
        uint32_t size;
        uint32_t alignment;
        // The chunk size for WriteStreamingData and ReadStreamingData. Plain items leave it at 0.
        uint32_t step;
        // The content itself is not described further: the reader feeds this to Generate and
        // compares the result with what arrived.
        uint64_t seed;
    };

    void Generate(uint8_t* target, size_t size, uint64_t seed)
    {
        uint64_t state = seed;
        for (size_t i = 0; i < size; i += 8)
        {
            uint64_t value = SplitMix(state);
            // The last step copies only what is left: for 13 bytes, 8 and then 5. A size of 0
            // writes nothing.
            memcpy(target + i, &value, size - i < 8 ? size - i : 8);
        }
    }

    // Each side stops for a moment every so many items, half a period apart, so that
    // the other side runs dry (or full) and sleeps.
    const int kPauseEvery = threads_test::kStressScale < 1.0 ? 32 : 128;
    const double kPauseSeconds = 0.002;

    struct StressReader
    {
        ThreadedStreamBuffer* buffer;
        uint64_t items = 0;
        uint64_t bytes = 0;
        uint64_t corrupted = 0;

        static void* Entry(void* data)
        {
            StressReader* self = (StressReader*)data;
            ThreadedStreamBuffer& buffer = *self->buffer;
            // Sizes are drawn modulo 1 << 18, so the largest is one byte less than these buffers.
            std::vector<uint8_t> expected(1 << 18);
            std::vector<uint8_t> received(1 << 18);
            for (;;)
            {
                // A copy of the header, which stays valid after its bytes in the ring have been
                // released.
                StressHeader header = buffer.ReadValueType<StressHeader>();
                if (header.kind == 2)
                {
                    buffer.ReadReleaseData();
                    return nullptr;
                }
                Generate(expected.data(), header.size, header.seed);
                if (header.kind == 0)
                {
                    // Compared in place, so the release has to wait until after memcmp. It then
                    // gives back the header and the item together.
                    const void* item = buffer.GetReadDataPointer(header.size, header.alignment);
                    if (header.alignment > 4 && (uintptr_t)item % header.alignment != 0)
                        ++self->corrupted;
                    if (memcmp(item, expected.data(), header.size) != 0)
                        ++self->corrupted;
                    buffer.ReadReleaseData();
                }
                else
                {
                    // No release follows here. Blocks can be about four times the ring's size, so
                    // ReadStreamingData has to give room back chunk by chunk while the writer is
                    // still inside WriteStreamingData.
                    buffer.ReadStreamingData(received.data(), header.size, header.alignment, header.step);
                    if (memcmp(received.data(), expected.data(), header.size) != 0)
                        ++self->corrupted;
                }
                self->bytes += header.size;
                // With a period of 128 the reader pauses after items 64, 192 and so on, and the
                // writer after 128, 256 and so on, so the pauses fall between each other.
                if (++self->items % kPauseEvery == kPauseEvery / 2)
                    Thread::Sleep(kPauseSeconds);
            }
        }
    };

    struct StressCase
    {
        int64_t startTotal;
        uint64_t megabytes;
    };

    class ThreadedStreamBufferStressTest : public ::testing::TestWithParam<StressCase> {};

    TEST_P(ThreadedStreamBufferStressTest, TwoThreadsPassEveryByteIntact)
    {
        threads_test::Watchdog watchdog("the stream-buffer stress", threads_test::kStressSeconds * 3);
        ResetCounters();
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 64 * 1024, kMemUtility);
        // Done before the thread starts, while nobody else looks at the totals.
        Access::StartTotalsAt(buffer, GetParam().startTotal);
        buffer.SetReaderWaitHook(CountReaderWait);
        buffer.SetWriterWaitHook(CountWriterWait);

        StressReader reader;
        reader.buffer = &buffer;
        Thread thread;
        thread.SetName("StreamReader");
        ASSERT_TRUE(thread.Run(StressReader::Entry, &reader));

        const uint64_t targetBytes = (uint64_t)(GetParam().megabytes * threads_test::kStressScale * 1024 * 1024);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(threads_test::kStressSeconds);
        const uint32_t alignments[] = { 1, 4, 8, 16, 64 };
        const uint32_t steps[] = { 4096, 1000, 16384 };
        // The starting total is part of the seed, so the cases send different sequences, and each
        // case sends the same one on every run.
        uint64_t random = 0x5EED0000ull + (uint64_t)GetParam().startTotal;
        std::vector<uint8_t> block(1 << 18);
        uint64_t items = 0;
        uint64_t bytes = 0;
        // Past the byte target until both sides have slept at least once (a small case can
        // otherwise end before the ring ever filled), within the time limit.
        const auto bothSlept = [] { return s_ReaderSleeps.load() > 0 && s_WriterSleeps.load() > 0; };
        // The clock is read only when the item count is a multiple of 64, so the loop may run up
        // to 63 items past the deadline.
        while ((bytes < targetBytes || !bothSlept()) && (items % 64 != 0 || std::chrono::steady_clock::now() < deadline))
        {
            StressHeader header = {};
            // One draw decides the whole item from separate bits: the low four for the kind, bits
            // 8 and up for the size, 40 and up for the alignment, 44 and up for the chunk size.
            // One item in 16 is a streamed block, but with a mean of about 128 KiB against 1 KiB
            // these carry roughly nine tenths of the bytes.
            uint64_t choice = SplitMix(random);
            header.seed = SplitMix(random);
            if (choice % 16 == 0)
            {
                header.kind = 1;
                header.size = (uint32_t)((choice >> 8) % (1 << 18));
                header.alignment = (choice >> 40) % 2 == 0 ? 4 : 16;
                header.step = steps[(choice >> 44) % 3];
                // Not submitted separately: WriteStreamingData publishes the header along with the
                // start of the block. The reader needs it early, since a block larger than the
                // ring gets through only while the reader is draining it.
                buffer.WriteValueType(header);
                Generate(block.data(), header.size, header.seed);
                buffer.WriteStreamingData(block.data(), header.size, header.alignment, header.step);
            }
            else
            {
                header.kind = 0;
                // 0 to 2048 bytes. An empty item still has its header and a reservation of 0
                // bytes, and the reader makes the matching call.
                header.size = (uint32_t)((choice >> 8) % 2049);
                header.alignment = alignments[(choice >> 40) % 5];
                buffer.WriteValueType(header);
                Generate((uint8_t*)buffer.GetWriteDataPointer(header.size, header.alignment), header.size, header.seed);
                buffer.WriteSubmitData();
            }
            bytes += header.size;
            if (++items % kPauseEvery == 0)
                Thread::Sleep(kPauseSeconds);
        }
        StressHeader end = {};
        // Tells the reader to return. Without it the reader would wait for another header and the
        // join below would not end.
        end.kind = 2;
        buffer.WriteValueType(end);
        buffer.WriteSubmitData();
        thread.WaitForExit(false);

        EXPECT_EQ(reader.corrupted, 0u);
        EXPECT_EQ(reader.items, items);
        EXPECT_EQ(reader.bytes, bytes);
        // Many laps went round, and both sides slept and were woken.
        EXPECT_GT(Access::ReaderLapBase(buffer), GetParam().startTotal + (int64_t)bytes / 2);
        EXPECT_EQ(Access::ReaderLapBase(buffer), Access::WriterLapBase(buffer));
        EXPECT_GT(s_ReaderSleeps.load(), 0);
        EXPECT_GT(s_WriterSleeps.load(), 0);
        EXPECT_EQ(s_ReaderWakes.load(), s_ReaderSleeps.load());
        EXPECT_EQ(s_WriterWakes.load(), s_WriterSleeps.load());
        printf("[ stress   ] %.1f MB in %llu items, reader slept %d times, writer %d times\n",
               (double)bytes / (1024.0 * 1024.0), (unsigned long long)items, s_ReaderSleeps.load(), s_WriterSleeps.load());
    }

    // The writer stores what fits in its room in one go and reserves the rest item by item,
    // the way a command writer does; the reader takes everything item by item.
    TEST(ThreadedStreamBufferRoom, TwoThreadsPassItemsStoredInTheRoomIntact)
    {
        threads_test::Watchdog watchdog("the stream-buffer room stress", threads_test::kStressSeconds * 3);
        ThreadedStreamBuffer buffer;
        buffer.Create(ThreadedStreamBuffer::kModeThreaded, 64 * 1024, kMemUtility);
        StressReader reader;
        reader.buffer = &buffer;
        Thread thread;
        thread.SetName("StreamReader");
        ASSERT_TRUE(thread.Run(StressReader::Entry, &reader));

        const uint32_t alignments[] = { 1, 4, 8, 16, 64 };
        // Has to place items exactly as the reader will look for them: up to 4 the address stays,
        // above that it goes to the next multiple. The mask needs a power of two; offset 30 at
        // alignment 16 gives 45 with the low four bits cleared, which is 32.
        const auto alignUp = [](char* at, uint32_t alignment) {
            return alignment > 4 ? (char*)(((uintptr_t)at + alignment - 1) & ~(uintptr_t)(alignment - 1)) : at;
        };
        uint64_t random = 0x400Dull;
        // The added 1000 keeps the run meaningful when the scale is small.
        const uint64_t items = (uint64_t)(40000 * threads_test::kStressScale) + 1000;
        uint64_t bytes = 0;
        uint64_t inRoom = 0;
        for (uint64_t i = 0; i < items; ++i)
        {
            StressHeader header = {};
            const uint64_t choice = SplitMix(random);
            header.seed = SplitMix(random);
            header.kind = 0;
            header.size = (uint32_t)((choice >> 8) % 600);
            header.alignment = alignments[(choice >> 40) % 5];
            size_t available = 0;
            // Looking at the room reserves nothing. If the item turns out not to fit, the position
            // is unchanged and the other branch can start from it.
            char* room = buffer.GetWriteRoom(available);
            // The header is aligned for its type, as the reader's ReadValueType<StressHeader>
            // expects, and the item is then aligned from the header's end.
            char* at = alignUp(room, alignof(StressHeader));
            char* item = alignUp(at + sizeof(header), header.alignment);
            // Header, gaps and item must fit as a whole. The room stops at the lap's end and at
            // what the reader still holds, so a miss goes to the reserving calls, which can wrap
            // or wait.
            if (item + header.size <= room + available)
            {
                memcpy(at, &header, sizeof(header));
                Generate((uint8_t*)item, header.size, header.seed);
                // Counted from room and not from at, so that the gap before the header is
                // included.
                buffer.AdvanceWritePosition((size_t)(item + header.size - room));
                ++inRoom;
            }
            else
            {
                buffer.WriteValueType(header);
                Generate((uint8_t*)buffer.GetWriteDataPointer(header.size, header.alignment), header.size, header.seed);
            }
            // Publishes for both branches; advancing the position alone does not show the item to
            // the reader.
            buffer.WriteSubmitData();
            bytes += header.size;
            if (i % kPauseEvery == 0)
                Thread::Sleep(kPauseSeconds / 4);
        }
        StressHeader end = {};
        end.kind = 2;
        buffer.WriteValueType(end);
        buffer.WriteSubmitData();
        thread.WaitForExit(false);

        EXPECT_EQ(reader.corrupted, 0u);
        EXPECT_EQ(reader.items, items);
        EXPECT_EQ(reader.bytes, bytes);
        EXPECT_GT(inRoom, items / 2);
        // Both branches have to be taken for the test to mean anything: more than half the items
        // through the room, and at least one by reservation.
        EXPECT_LT(inRoom, items) << "some items met a lap's end or the reader";
        EXPECT_GT(Access::WriterLapBase(buffer), (int64_t)bytes / 2) << "many laps went round";
    }

    // 100000 bytes are about one and a half laps of the 65536-byte ring, so the totals pass the
    // power of two early in the run, and the laps do not begin at multiples of the ring's size.
    INSTANTIATE_TEST_SUITE_P(Totals, ThreadedStreamBufferStressTest,
                             ::testing::Values(StressCase{ 0, 320 },
                                               // Just below 2^31 and 2^32: the totals cross both.
                                               StressCase{ ((int64_t)1 << 31) - 100000, 32 },
                                               StressCase{ ((int64_t)1 << 32) - 100000, 32 }));
}
