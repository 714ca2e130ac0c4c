// The default heap on its own, over a system allocator that can place the next block at a
// chosen address (inside a mapping the test owns) and fail on demand.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>
#include <sys/mman.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/MorvaDefaultAllocator.inl"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

using memory_test::OutputCapture;

namespace
{
    // Thread-safe like the system allocator it stands for: the heap calls it outside its
    // own lock.
    struct PlacingSystemAllocator
    {
        // A placed block is handed out even while s_FailMalloc refuses everything else.
        static void* Malloc(size_t size)
        {
            {
                std::lock_guard<std::mutex> lock(Lock());
                // The placement serves one call only. The heap requests the block first, so the
                // block takes the chosen address and any tables created in the same Allocate come
                // from malloc.
                if (s_Next != nullptr)
                {
                    void* placed = s_Next;
                    s_Next = nullptr;
                    // Remembered so that Realloc and Free can tell this address from one that
                    // malloc returned.
                    Placed().insert(placed);
                    return placed;
                }
            }
            return s_FailMalloc ? nullptr : malloc(size);
        }
        static void* Realloc(void* pointer, size_t size)
        {
            {
                std::lock_guard<std::mutex> lock(Lock());
                // A placed address did not come from malloc, so passing it to realloc would be
                // undefined; the heap sees an ordinary failure instead.
                if (s_FailRealloc || Placed().count(pointer) != 0)
                    return nullptr;
            }
            return realloc(pointer, size);
        }
        static void Free(void* pointer)
        {
            bool placed;
            {
                std::lock_guard<std::mutex> lock(Lock());
                // Looking up and forgetting the address is one step under the lock, while the call
                // to free happens outside it. A placed block is merely forgotten, since its memory
                // belongs to the test's mapping.
                placed = Placed().erase(pointer) != 0;
            }
            if (!placed)
                free(pointer);
        }

        static void Reset()
        {
            std::lock_guard<std::mutex> lock(Lock());
            s_Next = nullptr;
            s_FailMalloc = s_FailRealloc = false;
            Placed().clear();
        }
        // As function-local statics, the set and the mutex are constructed on first use, which the
        // language makes thread-safe.
        static std::set<void*>& Placed() { static std::set<void*> placed; return placed; }
        static std::mutex& Lock() { static std::mutex mutex; return mutex; }

        static inline void* s_Next = nullptr;
        static inline bool s_FailMalloc = false;
        static inline bool s_FailRealloc = false;
    };
}

template class MorvaDefaultAllocator<PlacingSystemAllocator>;

namespace
{
    typedef MorvaDefaultAllocator<PlacingSystemAllocator> TestHeap;
    using default_allocator::kBlockBookkeeping;

    // The tables that a first block brings into being, 2464 bytes in total. The last two, 264 and
    // 136, serve a single 256 KiB range and go away with its last block; the others can be shared
    // by blocks further apart.
    const size_t kTablesForOneBlock = 1032 + 1032 + 264 + 136;
    using memory_test::kAllocatorWindowsNotice;

    // Anonymous memory at an exact address (never replacing a mapping); Valid() is false
    // when that address range is taken.
    class FixedMapping
    {
    public:
        FixedMapping(uintptr_t address, size_t size) : m_Size(size)
        {
            // MAP_FIXED_NOREPLACE fails when the range is occupied, whereas plain MAP_FIXED would
            // silently replace whatever is mapped there.
            void* p = mmap(reinterpret_cast<void*>(address), size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (p != MAP_FAILED && p != reinterpret_cast<void*>(address))
            {
                munmap(p, size);  // an old kernel that took the address as a hint
                p = MAP_FAILED;
            }
            // Null stands for failure from here on: Valid() tests for it and the destructor then
            // unmaps nothing.
            m_Address = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
        }
        ~FixedMapping()
        {
            if (m_Address != nullptr)
                munmap(m_Address, m_Size);
        }
        // A copy would unmap the same range a second time.
        FixedMapping(const FixedMapping&) = delete;
        FixedMapping& operator=(const FixedMapping&) = delete;

        bool Valid() const { return m_Address != nullptr; }
        char* Get() const { return m_Address; }

    private:
        char* m_Address;
        size_t m_Size;
    };

    // A mapping anywhere, with the first address inside it aligned to `alignment`.
    class AlignedRegion
    {
    public:
        // The extra `alignment` bytes guarantee that `size` bytes remain after the aligned start,
        // which is at most alignment - 1 bytes into the mapping.
        AlignedRegion(size_t size, size_t alignment) : m_Size(size + alignment)
        {
            m_Mapping = static_cast<char*>(mmap(nullptr, m_Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            // Rounds up, for a power-of-two alignment: a mapping at 0x7000 with alignment 0x2000
            // gives 0x8000.
            m_Aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(m_Mapping) + alignment - 1) & ~(uintptr_t)(alignment - 1));
        }
        // munmap needs the original start, not the aligned one.
        ~AlignedRegion() { munmap(m_Mapping, m_Size); }
        char* Get() const { return m_Aligned; }

    private:
        size_t m_Size;
        char* m_Mapping;
        char* m_Aligned;
    };

    class DefaultAllocatorTest : public ::testing::Test
    {
    protected:
        // Placement and failure flags are static, so they are cleared on both sides of each test.
        // Heaps local to a test body are destroyed before TearDown runs, so their frees still find
        // the placed addresses.
        void SetUp() override { PlacingSystemAllocator::Reset(); }
        void TearDown() override { PlacingSystemAllocator::Reset(); }

        // Allocates with the system block placed at `block`.
        void* AllocateAt(TestHeap& heap, void* block, size_t size, size_t alignment = 16)
        {
            PlacingSystemAllocator::s_Next = block;
            void* p = heap.Allocate(size, alignment);
            // The placement must have been consumed; otherwise the heap never asked the system for
            // a block, and a later allocation would pick it up.
            EXPECT_EQ(PlacingSystemAllocator::s_Next, nullptr);
            return p;
        }

        // Bookkeeping includes the lookup tables, so zero here means that the last table was
        // released too, not just the last block.
        static void ExpectEmpty(const TestHeap& heap)
        {
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
            EXPECT_EQ(heap.GetReservedBytes(), 0u);
            EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
        }
    };

    bool SkipFixedAddresses()
    {
#if defined(MORVA_TSAN)
        return true;  // the thread sanitizer owns most of the address space
#else
        return false;
#endif
    }

    // [SECTION] Ownership
    TEST_F(DefaultAllocatorTest, OwnershipIsPerSixteenByteGranule)
    {
        TestHeap heap("test");
        // Two blocks whose user pointers are 16 bytes apart: the first starts on a granule
        // (8 gap bytes), the second 8 bytes into one (no gap).
        AlignedRegion region(4096, 4096);
        // The user pointer is the first 16-byte boundary at least 8 bytes into the system block:
        // offset 0 gives 16, and offset 24 gives 32. The neighbours thus have adjacent granules,
        // the tightest spacing the heap can produce.
        char* a = static_cast<char*>(AllocateAt(heap, region.Get(), 1));
        char* b = static_cast<char*>(AllocateAt(heap, region.Get() + 24, 1));
        ASSERT_EQ(a, region.Get() + 16);
        ASSERT_EQ(b, a + 16);
        EXPECT_TRUE(heap.Owns(a));
        EXPECT_TRUE(heap.Owns(b));

        // Only the granule of a may be cleared; b sits right beside it.
        heap.Deallocate(a);
        EXPECT_FALSE(heap.Owns(a));
        EXPECT_TRUE(heap.Owns(b));
        EXPECT_EQ(heap.GetAllocationCount(), 1);

        char* c = static_cast<char*>(heap.Allocate(1000, 16));
        // Ownership is recorded for the granule holding the block's start. c + 8 falls in that
        // granule and counts as owned, whereas c + 16 does not, although it is inside the
        // 1000-byte block.
        EXPECT_TRUE(heap.Owns(c + 8));
        EXPECT_FALSE(heap.Owns(c + 16));
        EXPECT_FALSE(heap.Owns(c - 16));
        EXPECT_EQ(heap.GetAllocationSize(c), 1000u);

        heap.Deallocate(b);
        heap.Deallocate(c);
        ExpectEmpty(heap);
    }

    TEST_F(DefaultAllocatorTest, PointersItDoesNotHoldAreNeitherOwnedNorFreed)
    {
        TestHeap heap("test");
        // With one block live the heap has tables, so the foreign pointer goes through a real
        // lookup rather than meeting an empty heap.
        void* mine = heap.Allocate(64, 16);
        void* foreign = malloc(64);
        EXPECT_FALSE(heap.Owns(foreign));
        EXPECT_FALSE(heap.Owns(nullptr));
        EXPECT_FALSE(heap.DeallocateIfOwned(foreign));
        heap.Deallocate(foreign);  // ignored: freeing it as a block here would corrupt the system heap
        // A refused reallocation must not fall back to allocating a new block either; the count
        // below stays at 1.
        EXPECT_EQ(heap.Reallocate(foreign, 128, 16), nullptr);
        EXPECT_EQ(heap.GetAllocationCount(), 1);
        free(foreign);
        EXPECT_TRUE(heap.DeallocateIfOwned(mine));
        ExpectEmpty(heap);
    }

    // [SECTION] Statistics and tables
    TEST_F(DefaultAllocatorTest, EachBlockAddsItsSizeAndTwentyThreeBytes)
    {
        TestHeap heap("test");
        AlignedRegion region(8192, 8192);  // one level-4 table covers it all
        void* first = AllocateAt(heap, region.Get(), 100);
        // The tables count as bookkeeping but not as reserved bytes, which cover just the block
        // and its fixed overhead.
        EXPECT_EQ(heap.GetBookkeepingBytes(), kTablesForOneBlock + kBlockBookkeeping);
        EXPECT_EQ(heap.GetReservedBytes(), 100 + kBlockBookkeeping);

        size_t sizes[] = { 1, 200, 3000 };
        // The blocks start at offsets 256, 3456 and 6656. All are below 8192 and only a block's
        // start is marked, so none of them needs a new table and each adds just the fixed
        // overhead.
        char* at = region.Get() + 256;
        std::vector<void*> blocks;
        size_t reserved = heap.GetReservedBytes();
        for (size_t size : sizes)
        {
            const size_t bookkeeping = heap.GetBookkeepingBytes();
            blocks.push_back(AllocateAt(heap, at, size));
            at += 3200;
            EXPECT_EQ(heap.GetBookkeepingBytes(), bookkeeping + kBlockBookkeeping) << size;
            reserved += size + kBlockBookkeeping;
            EXPECT_EQ(heap.GetReservedBytes(), reserved) << size;
        }
        EXPECT_EQ(heap.GetUsedBytes(), 100u + 1 + 200 + 3000);
        EXPECT_EQ(heap.GetPeakUsedBytes(), heap.GetUsedBytes());
        EXPECT_EQ(heap.GetAllocationCount(), 4);

        for (void* p : blocks)
            heap.Deallocate(p);
        // The tables stay as long as one block in their range is left; freeing the first block
        // then releases them too.
        EXPECT_EQ(heap.GetBookkeepingBytes(), kTablesForOneBlock + kBlockBookkeeping);
        heap.Deallocate(first);
        ExpectEmpty(heap);
        EXPECT_EQ(heap.GetPeakUsedBytes(), 100u + 1 + 200 + 3000);
    }

    TEST_F(DefaultAllocatorTest, FreeingTheOnlyBlockOfA256KiBRangeReleasesItsLowerTables)
    {
        TestHeap heap("test");
        // Both blocks in one 32 MiB range (one level-2 table), in different 256 KiB ranges.
        AlignedRegion region(512 * 1024, 512 * 1024);
        // The region is aligned to its own 512 KiB, so it cannot straddle a 32 MiB boundary, and
        // its two halves are separate 256 KiB ranges. The second block therefore adds only the two
        // lower tables, 400 bytes.
        void* kept = AllocateAt(heap, region.Get(), 64);
        void* alone = AllocateAt(heap, region.Get() + 256 * 1024, 64);
        EXPECT_EQ(heap.GetBookkeepingBytes(), kTablesForOneBlock + 264 + 136 + 2 * kBlockBookkeeping);

        const size_t before = heap.GetBookkeepingBytes();
        heap.Deallocate(alone);
        // The two upper tables remain, because the other block still needs them.
        EXPECT_EQ(before - heap.GetBookkeepingBytes(), kBlockBookkeeping + 136 + 264);
        EXPECT_TRUE(heap.Owns(kept));
        heap.Deallocate(kept);
        ExpectEmpty(heap);
    }

    TEST_F(DefaultAllocatorTest, FailedTableCreationFailsTheAllocation)
    {
        TestHeap heap("test");
        AlignedRegion region(4096, 4096);
        // The block comes from the placement; the tables then find no memory.
        PlacingSystemAllocator::s_FailMalloc = true;
        // The heap obtains the block and then fails to record it. It has to return the block,
        // since one it cannot find again could never be freed.
        EXPECT_EQ(AllocateAt(heap, region.Get(), 32), nullptr);
        PlacingSystemAllocator::s_FailMalloc = false;
        EXPECT_TRUE(PlacingSystemAllocator::Placed().empty());  // the block went back
        ExpectEmpty(heap);
    }

    // [SECTION] Windows
    class DefaultAllocatorWindowTest : public DefaultAllocatorTest
    {
    protected:
        static constexpr size_t kMappingSize = 64 * 1024;
        // High enough for every sanitizer's application range, far from the heap and
        // the shared libraries.
        static uintptr_t HighWindow(int k) { return (uintptr_t)(0x2000 + k) << 32; }

        // Maps count windows starting at HighWindow(first); false (skip) if any is taken.
        bool MapWindows(int first, int count)
        {
            for (int k = first; k < first + count; ++k)
            {
                // Stored before the check, so that TearDown also deletes a mapping that failed.
                m_Mappings.emplace_back(new FixedMapping(HighWindow(k), kMappingSize));
                if (!m_Mappings.back()->Valid())
                    return false;
            }
            return true;
        }
        char* Window(int index) const { return m_Mappings[index]->Get(); }
        // Runs after the test's heaps are gone, so no heap still refers to the ranges being
        // unmapped.
        void TearDown() override
        {
            for (FixedMapping* m : m_Mappings)
                delete m;
            DefaultAllocatorTest::TearDown();
        }
        // Counts only the notice about windows and checks that it is logged as an error; other
        // messages are passed over.
        static int CountWindowMessages(const OutputCapture& capture)
        {
            int count = 0;
            for (const memory_test::LogRecord& log : capture.logs)
                if (log.message == kAllocatorWindowsNotice)
                {
                    ++count;
                    EXPECT_EQ(log.logType, (int)kLogTypeError);
                }
            return count;
        }

        // Owning pointers, deleted in TearDown; FixedMapping cannot be copied, so the vector does
        // not hold the objects themselves.
        std::vector<FixedMapping*> m_Mappings;
    };

    TEST_F(DefaultAllocatorWindowTest, SixthWindowIsLoggedOnceAndStillOwnedAndFreed)
    {
        if (SkipFixedAddresses() || !MapWindows(0, 7))
            GTEST_SKIP() << "fixed test addresses unavailable";
        TestHeap heap("test");
        OutputCapture capture(OutputCapture::kWithAllocatorNotice);

        void* blocks[7];
        // Five different 4 GiB ranges take up all the windows without any notice.
        for (int k = 0; k < 5; ++k)
            blocks[k] = AllocateAt(heap, Window(k), 100);
        EXPECT_EQ(CountWindowMessages(capture), 0);
        EXPECT_EQ(heap.GetSideSetCount(), 0u);

        // No window is left for a sixth range, so this block is tracked in the side set, and the
        // notice appears for the first time.
        blocks[5] = AllocateAt(heap, Window(5), 100);
        EXPECT_EQ(CountWindowMessages(capture), 1);
        blocks[6] = AllocateAt(heap, Window(6), 100);
        // A second block in the range of blocks[5] goes to the side set as well, which makes three
        // entries with blocks[6].
        void* second = AllocateAt(heap, Window(5) + 4096, 100);
        EXPECT_EQ(CountWindowMessages(capture), 1);  // once per allocator
        EXPECT_EQ(heap.GetSideSetCount(), 3u);

        for (void* p : blocks)
        {
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(heap.Owns(p));
        }
        EXPECT_TRUE(heap.Owns(second));
        EXPECT_FALSE(heap.Owns(static_cast<char*>(blocks[5]) + 16));
        EXPECT_EQ(heap.GetAllocationCount(), 8);

        // Removing one side-set entry must not affect the other block in the same 4 GiB range.
        heap.Deallocate(blocks[5]);
        EXPECT_FALSE(heap.Owns(blocks[5]));
        EXPECT_TRUE(heap.Owns(second));
        for (int k : { 0, 1, 2, 3, 4, 6 })
            heap.Deallocate(blocks[k]);
        heap.Deallocate(second);
        EXPECT_EQ(heap.GetSideSetCount(), 0u);
        ExpectEmpty(heap);
    }

    TEST_F(DefaultAllocatorWindowTest, AWindowWhoseTablesWentCanServeAnotherRange)
    {
        if (SkipFixedAddresses() || !MapWindows(0, 6))
            GTEST_SKIP() << "fixed test addresses unavailable";
        TestHeap heap("test");
        OutputCapture capture(OutputCapture::kWithAllocatorNotice);
        void* blocks[5];
        for (int k = 0; k < 5; ++k)
            blocks[k] = AllocateAt(heap, Window(k), 100);
        heap.Deallocate(blocks[2]);  // its window keeps the tag but has no table now

        // With all five tags in use, the new range can only be served by taking over the window
        // whose tables are gone.
        void* sixth = AllocateAt(heap, Window(5), 100);
        EXPECT_EQ(CountWindowMessages(capture), 0);
        EXPECT_EQ(heap.GetSideSetCount(), 0u);
        EXPECT_TRUE(heap.Owns(sixth));

        // The old range comes back: every window is held again, so it goes to the side set.
        void* back = AllocateAt(heap, Window(2) + 256, 100);
        // The windows now hold ranges 0, 1, 3, 4 and 5, so the returning range 2 is the one too
        // many and triggers this heap's first notice.
        EXPECT_EQ(CountWindowMessages(capture), 1);
        EXPECT_TRUE(heap.Owns(back));
        for (int k : { 0, 1, 3, 4 })
            heap.Deallocate(blocks[k]);
        heap.Deallocate(sixth);
        heap.Deallocate(back);
        ExpectEmpty(heap);
    }

    TEST_F(DefaultAllocatorWindowTest, LowAddressesUseWindowZeroAndNeverAliasAClaimedOne)
    {
        if (SkipFixedAddresses() || !MapWindows(0, 5))
            GTEST_SKIP() << "fixed test addresses unavailable";
        // Below 4 GiB, and below every sanitizer's shadow.
        FixedMapping low(0x40000000, kMappingSize);
        if (!low.Valid())
            GTEST_SKIP() << "fixed low address unavailable";

        {
            // Low first: window 0 is its, four windows remain for the high ranges.
            TestHeap heap("test");
            OutputCapture capture(OutputCapture::kWithAllocatorNotice);
            void* lowBlock = AllocateAt(heap, low.Get(), 100);
            void* blocks[5];
            for (int k = 0; k < 4; ++k)
                blocks[k] = AllocateAt(heap, Window(k), 100);
            EXPECT_EQ(CountWindowMessages(capture), 0);
            // The low range and four high ones hold all five windows, so the fifth high range is
            // the one that spills over.
            blocks[4] = AllocateAt(heap, Window(4), 100);
            EXPECT_EQ(CountWindowMessages(capture), 1);
            EXPECT_EQ(heap.GetSideSetCount(), 1u);
            EXPECT_TRUE(heap.Owns(lowBlock));
            heap.Deallocate(lowBlock);
            for (void* p : blocks)
                heap.Deallocate(p);
            ExpectEmpty(heap);
        }
        {
            // High first: a high range claims window 0. A low block with the same low 32
            // bits must not share its bits; it goes to the side set.
            FixedMapping aliased(HighWindow(0) + 0x40000000, kMappingSize);
            if (!aliased.Valid())
                GTEST_SKIP() << "fixed test addresses unavailable";
            TestHeap heap("test");
            OutputCapture capture(OutputCapture::kWithAllocatorNotice);
            void* high = AllocateAt(heap, aliased.Get(), 100);
            // The address with the same offset in the low mapping: it matches the high block in
            // its low 32 bits and differs only above them.
            void* lowTwin = low.Get() + ((char*)high - aliased.Get());
            // The lookup has to compare the upper bits too, or the low twin would appear owned
            // through the high block's mark.
            EXPECT_FALSE(heap.Owns(lowTwin));
            void* lowBlock = AllocateAt(heap, low.Get(), 100);
            ASSERT_EQ(lowBlock, lowTwin);
            // Four windows are still free here, yet the low block goes to the side set: a low
            // address can use window 0 only, and a high range has claimed it.
            EXPECT_EQ(heap.GetSideSetCount(), 1u);
            EXPECT_EQ(CountWindowMessages(capture), 1);
            // The two blocks are recorded in different places, so releasing the high one leaves
            // its low twin owned.
            heap.Deallocate(high);
            EXPECT_FALSE(heap.Owns(high));
            EXPECT_TRUE(heap.Owns(lowBlock));
            heap.Deallocate(lowBlock);
            ExpectEmpty(heap);
        }
    }

    // [SECTION] Reallocation
    TEST_F(DefaultAllocatorTest, FailedReallocateLeavesTheOldBlockValidAndOwned)
    {
        TestHeap heap("test");
        char* p = static_cast<char*>(heap.Allocate(100, 16));
        memset(p, 0x5C, 100);
        const size_t used = heap.GetUsedBytes(), reserved = heap.GetReservedBytes(), bookkeeping = heap.GetBookkeepingBytes();

        // A failed realloc leaves the original block intact, so the heap must keep it registered
        // with unchanged statistics and contents.
        PlacingSystemAllocator::s_FailRealloc = true;
        EXPECT_EQ(heap.Reallocate(p, 100000, 64), nullptr);
        PlacingSystemAllocator::s_FailRealloc = false;

        EXPECT_TRUE(heap.Owns(p));
        EXPECT_EQ(heap.GetAllocationSize(p), 100u);
        EXPECT_EQ(heap.GetUsedBytes(), used);
        EXPECT_EQ(heap.GetReservedBytes(), reserved);
        EXPECT_EQ(heap.GetBookkeepingBytes(), bookkeeping);
        EXPECT_EQ(heap.GetAllocationCount(), 1);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ((unsigned char)p[i], 0x5C);
        heap.Deallocate(p);
        ExpectEmpty(heap);
    }

    struct ReallocateCase
    {
        size_t fromSize, fromAlignment, toSize, toAlignment;
    };
    class DefaultAllocatorReallocateTest : public DefaultAllocatorTest, public ::testing::WithParamInterface<ReallocateCase> {};

    // The data must survive whatever the old and new alignment gaps are, including a
    // shrink out of a large alignment gap.
    TEST_P(DefaultAllocatorReallocateTest, ContentsFollowTheBlock)
    {
        const ReallocateCase& c = GetParam();
        TestHeap heap("test");
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(c.fromSize, c.fromAlignment));
        ASSERT_NE(p, nullptr);
        // The pattern depends on the position, so misplaced data is noticed: contents shifted by
        // 16 bytes differ by 112 at each position.
        for (size_t i = 0; i < c.fromSize; ++i)
            p[i] = (unsigned char)(i * 7 + 1);

        unsigned char* q = static_cast<unsigned char*>(heap.Reallocate(p, c.toSize, c.toAlignment));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) & (c.toAlignment - 1), 0u);
        EXPECT_TRUE(heap.Owns(q));
        EXPECT_EQ(heap.GetAllocationSize(q), c.toSize);
        // Only the smaller of the two sizes is guaranteed to carry over; bytes gained by growing
        // are not checked.
        const size_t kept = c.fromSize < c.toSize ? c.fromSize : c.toSize;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(q[i], (unsigned char)(i * 7 + 1)) << i;
        EXPECT_EQ(heap.GetUsedBytes(), c.toSize);
        // The reserved figure uses the same fixed overhead for every alignment, including 4096.
        EXPECT_EQ(heap.GetReservedBytes(), c.toSize + kBlockBookkeeping);
        EXPECT_EQ(heap.GetAllocationCount(), 1);
        heap.Deallocate(q);
        ExpectEmpty(heap);
    }

    // In the shrink from alignment 4096 to 16, the old data can start almost 4 KiB into the system
    // block, beyond the end of the 2000-byte result. It has to be moved forward before the block
    // is cut down, or it would be lost.
    INSTANTIATE_TEST_SUITE_P(Gaps, DefaultAllocatorReallocateTest,
                             ::testing::Values(ReallocateCase{ 100, 16, 5000, 16 }, ReallocateCase{ 100, 16, 5000, 256 },
                                               ReallocateCase{ 5000, 256, 100, 16 }, ReallocateCase{ 3000, 4096, 2000, 16 },
                                               ReallocateCase{ 64, 16, 1 << 20, 4096 }, ReallocateCase{ 1 << 20, 64, 10, 32 }));

    TEST_F(DefaultAllocatorTest, ReallocateOfNullAllocatesAndToZeroFrees)
    {
        TestHeap heap("test");
        void* p = heap.Reallocate(nullptr, 10, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(heap.Owns(p));
        // Null is the normal result of a reallocation to zero; the empty statistics show that the
        // block was freed and the call did not simply fail.
        EXPECT_EQ(heap.Reallocate(p, 0, 16), nullptr);
        ExpectEmpty(heap);
    }

    // [SECTION] Threads
    TEST_F(DefaultAllocatorTest, ConcurrentUseKeepsTablesAndStatisticsConsistent)
    {
        TestHeap heap("test");
        const int kThreads = 4, kRounds = 3000;
        // The workers only count mismatches here, and the main thread judges the total after
        // joining them.
        std::atomic<int> bad{ 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&heap, &bad, t]() {
                // Fixed seeds give each thread the same sequence of random numbers on every run;
                // only the interleaving varies.
                std::mt19937 random(t + 1);
                std::vector<unsigned char*> live;
                for (int round = 0; round < kRounds; ++round)
                {
                    // At most 64 blocks are live per thread. At the limit, or on the other half of
                    // the draws, an existing block is reallocated or freed instead.
                    if (live.size() < 64 && (random() & 1))
                    {
                        size_t size = 1 + random() % 2000;
                        // The alignments are 16, 32 and 64.
                        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(size, 16u << (random() % 3)));
                        memset(p, t, size);
                        live.push_back(p);
                    }
                    else if (!live.empty())
                    {
                        size_t at = random() % live.size();
                        unsigned char* p = live[at];
                        // The first byte always holds the owner's index, so another value means
                        // that two threads were given overlapping memory.
                        if (!heap.Owns(p) || p[0] != (unsigned char)t)
                            ++bad;
                        if (random() % 4 == 0)
                        {
                            size_t size = 1 + random() % 4000;
                            p = static_cast<unsigned char*>(heap.Reallocate(p, size, 16));
                            // Refilled because the bytes gained by growing have no defined
                            // contents, and so that p[0] stays valid for the next check.
                            memset(p, t, size);
                            live[at] = p;
                        }
                        else
                        {
                            heap.Deallocate(p);
                            // Order does not matter in the list, so the last entry fills the hole
                            // instead of shifting the rest.
                            live[at] = live.back();
                            live.pop_back();
                        }
                    }
                }
                // Each thread frees what it still holds, so after the joins the heap must be
                // completely empty, tables included.
                for (unsigned char* p : live)
                    heap.Deallocate(p);
            });
        }
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(bad.load(), 0);
        ExpectEmpty(heap);
    }
}
