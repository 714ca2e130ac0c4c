// The TLSF pools and the dynamic heap, over a system allocator that fails on demand.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <random>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/DynamicHeapAllocator.inl"
#include "Runtime/Core/Memory/LargeBlockHeader.h"
#include "Runtime/Core/Memory/Tlsf.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

using memory_test::OutputCapture;
using memory_test::TestSystemAllocator;

typedef DynamicHeapAllocator<TestSystemAllocator> TestHeap;
template class DynamicHeapAllocator<TestSystemAllocator>;

namespace
{
    const size_t kPool = 64 * 1024;

    bool IsAligned(const void* p, size_t alignment) { return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0; }

    class HeapTest : public ::testing::Test
    {
    protected:
        void SetUp() override { TestSystemAllocator::Reset(); }
        void TearDown() override
        {
            TestSystemAllocator::Reset();
            TestSystemAllocator::ReleaseAll();
        }
    };

    // [SECTION] TLSF pools
    struct RegionCase
    {
        size_t bytes;
        bool accepted;
    };
    class TlsfCreateTest : public ::testing::TestWithParam<RegionCase> {};

    TEST_P(TlsfCreateTest, RegionsBelowTheMinimumAreRefusedWithTheMinimumPrinted)
    {
        std::vector<char> region(8192 + 16);
        void* start = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(region.data()) + 15) & ~uintptr_t(15));

        ::testing::internal::CaptureStdout();
        tlsf::Handle heap = tlsf::Create(start, GetParam().bytes);
        fflush(stdout);
        std::string printed = ::testing::internal::GetCapturedStdout();

        if (GetParam().accepted)
        {
            ASSERT_NE(heap, nullptr);
            EXPECT_EQ(printed, "");
            EXPECT_TRUE(tlsf::Check(heap, GetParam().bytes));
            void* block = tlsf::Allocate(heap, 16, 8);
            EXPECT_NE(block, nullptr);
            EXPECT_EQ(tlsf::BlockSize(block), (size_t)tlsf::kMinimumBlockSize);
            EXPECT_TRUE(tlsf::Check(heap, GetParam().bytes));
        }
        else
        {
            EXPECT_EQ(heap, nullptr);
            EXPECT_EQ(printed, "tlsf_create: Pool size must be at least 6576 bytes.\n");
        }
    }

    INSTANTIATE_TEST_SUITE_P(Sizes, TlsfCreateTest,
                             ::testing::Values(RegionCase{ 0, false }, RegionCase{ 4096, false }, RegionCase{ 6575, false },
                                               RegionCase{ 6576, true }, RegionCase{ 6583, true }, RegionCase{ 8192, true }));

    TEST(TlsfTest, MinimumPoolHoldsExactlyOneMinimumBlock)
    {
        alignas(16) static char region[tlsf::kMinimumPoolSize];
        tlsf::Handle heap = tlsf::Create(region, sizeof(region));
        ASSERT_NE(heap, nullptr);
        void* only = tlsf::Allocate(heap, 24, 8);
        ASSERT_NE(only, nullptr);
        EXPECT_EQ(tlsf::Allocate(heap, 1, 8), nullptr);
        tlsf::Free(heap, only);
        EXPECT_NE(tlsf::Allocate(heap, 24, 8), nullptr);
    }

    TEST(TlsfTest, FreeMergesNeighboursBackIntoOneBlock)
    {
        alignas(16) static char region[64 * 1024];
        tlsf::Handle heap = tlsf::Create(region, sizeof(region));
        void* blocks[3];
        for (void*& b : blocks)
            b = tlsf::Allocate(heap, 100, 8);
        tlsf::Free(heap, blocks[0]);
        tlsf::Free(heap, blocks[2]);
        tlsf::Free(heap, blocks[1]);

        int count = 0;
        size_t size = 0;
        auto visit = [](void*, size_t blockSize, bool used, void* user) {
            auto* totals = static_cast<std::pair<int*, size_t*>*>(user);
            ++*totals->first;
            *totals->second = blockSize;
            EXPECT_FALSE(used);
        };
        std::pair<int*, size_t*> totals(&count, &size);
        EXPECT_TRUE(tlsf::WalkPool(heap, sizeof(region), visit, &totals));
        EXPECT_EQ(count, 1);
        EXPECT_EQ(size, sizeof(region) - tlsf::kControlSize - tlsf::kPoolOverhead);
        EXPECT_TRUE(tlsf::Check(heap, sizeof(region)));
    }

    TEST(TlsfTest, ConsistencyCheckFindsCorruption)
    {
        alignas(16) static char region[64 * 1024];
        tlsf::Handle heap = tlsf::Create(region, sizeof(region));
        char* a = static_cast<char*>(tlsf::Allocate(heap, 200, 16));
        char* b = static_cast<char*>(tlsf::Allocate(heap, 200, 16));
        char* c = static_cast<char*>(tlsf::Allocate(heap, 200, 16));
        tlsf::Free(heap, b);
        ASSERT_TRUE(tlsf::Check(heap, sizeof(region)));

        // A size word overwritten by a buffer underrun.
        size_t saved;
        memcpy(&saved, c - 8, sizeof(saved));
        size_t smashed = saved + 64;
        memcpy(c - 8, &smashed, sizeof(smashed));
        EXPECT_FALSE(tlsf::Check(heap, sizeof(region)));
        memcpy(c - 8, &saved, sizeof(saved));

        // A used block's flags claiming it is free.
        memcpy(&saved, a - 8, sizeof(saved));
        size_t flagged = saved | 1;
        memcpy(a - 8, &flagged, sizeof(flagged));
        EXPECT_FALSE(tlsf::Check(heap, sizeof(region)));
        memcpy(a - 8, &saved, sizeof(saved));

        // A free block's list link written after free.
        void* link;
        memcpy(&link, b, sizeof(link));
        void* stray = a;
        memcpy(b, &stray, sizeof(stray));
        EXPECT_FALSE(tlsf::Check(heap, sizeof(region)));
        memcpy(b, &link, sizeof(link));

        EXPECT_TRUE(tlsf::Check(heap, sizeof(region)));
    }

    TEST(TlsfTest, ReallocateGrowsIntoAFreeNeighbourAndMovesOtherwise)
    {
        alignas(16) static char region[64 * 1024];
        tlsf::Handle heap = tlsf::Create(region, sizeof(region));
        char* a = static_cast<char*>(tlsf::Allocate(heap, 64, 16));
        memset(a, 0x5A, 64);
        EXPECT_EQ(tlsf::Reallocate(heap, a, 1000, 16), a);  // the rest of the pool follows it
        EXPECT_GE(tlsf::BlockSize(a), 1000u);
        EXPECT_EQ(tlsf::Reallocate(heap, a, 100, 16), a);
        EXPECT_LT(tlsf::BlockSize(a), 200u);

        char* b = static_cast<char*>(tlsf::Allocate(heap, 64, 16));  // now a's neighbour is in use
        char* moved = static_cast<char*>(tlsf::Reallocate(heap, a, 2000, 16));
        ASSERT_NE(moved, nullptr);
        EXPECT_NE(moved, a);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ((unsigned char)moved[i], 0x5A);
        EXPECT_NE(b, nullptr);
        EXPECT_TRUE(tlsf::Check(heap, sizeof(region)));
        EXPECT_EQ(tlsf::Reallocate(heap, moved, 1u << 20, 16), nullptr);  // beyond the pool: untouched
        EXPECT_EQ((unsigned char)moved[0], 0x5A);
    }

    // [SECTION] Dynamic heap: pools
    TEST_F(HeapTest, FreeingAPoolsLastBlockReleasesItsRegion)
    {
        TestHeap heap(kPool, 0, true, "TEST");
        void* a = heap.Allocate(100, 16);
        void* b = heap.Allocate(200, 16);
        EXPECT_EQ(heap.GetPoolCount(), 1);
        EXPECT_EQ(heap.GetReservedBytes(), kPool);
        EXPECT_EQ(heap.GetAllocationCount(), 2);
        EXPECT_EQ(heap.GetUsedBytes(), tlsf::BlockSize(a) + tlsf::BlockSize(b));

        heap.Deallocate(a);
        EXPECT_EQ(heap.GetReservedBytes(), kPool);
        heap.Deallocate(b);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_EQ(heap.GetPoolCount(), 0);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetAllocationCount(), 0);
        EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 0u);
        EXPECT_GE(heap.GetPeakUsedBytes(), 300u);
    }

    struct RouteCase
    {
        size_t size;
        bool pooled;
    };
    class HeapRouteTest : public HeapTest, public ::testing::WithParamInterface<RouteCase> {};

    TEST_P(HeapRouteTest, SizeDecidesBetweenPoolAndLargePath)
    {
        TestHeap heap(kPool, 0, true, "TEST");
        void* p = heap.Allocate(GetParam().size, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heap.GetPoolCount(), GetParam().pooled ? 1 : 0);
        if (GetParam().pooled)
        {
            EXPECT_EQ(heap.GetReservedBytes(), kPool);
        }
        else
        {
            EXPECT_EQ(heap.GetReservedBytes(), GetParam().size);
            EXPECT_EQ(heap.GetAllocationSize(p), GetParam().size);
            EXPECT_EQ(heap.GetUsedBytes(), GetParam().size);
            EXPECT_EQ(heap.GetBookkeepingBytes(), 16u + 7u);
        }
        EXPECT_TRUE(heap.Owns(p));
        heap.Deallocate(p);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
        EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 0u);
    }

    INSTANTIATE_TEST_SUITE_P(Sizes, HeapRouteTest,
                             ::testing::Values(RouteCase{ kPool, false }, RouteCase{ kPool - 1, false },
                                               RouteCase{ kPool / 2, false }, RouteCase{ kPool / 2 - 1, true },
                                               RouteCase{ kPool / 4 - 1, true }, RouteCase{ 1, true }));

    // The system block (pool region or large block) that holds p.
    void* SystemBlockOf(const void* p)
    {
        for (auto& entry : TestSystemAllocator::Live())
        {
            const char* start = static_cast<const char*>(entry.first);
            if (start <= p && p < start + entry.second)
                return entry.first;
        }
        return nullptr;
    }

    TEST_F(HeapTest, QuarterPoolRequestsTryOnlyTheFirstPoolSmallerOnesTryAll)
    {
        TestHeap heap(kPool, 0, true, "TEST");
        const size_t half = kPool / 2 - 1024;
        void* inA = heap.Allocate(half, 16);
        void* inB = heap.Allocate(half, 16);  // A is too full: pool B, now first
        ASSERT_EQ(heap.GetPoolCount(), 2);
        void* regionA = SystemBlockOf(inA);
        void* regionB = SystemBlockOf(inB);
        ASSERT_NE(regionA, regionB);
        void* fillB = heap.Allocate(20000, 16);
        EXPECT_EQ(SystemBlockOf(fillB), regionB);

        // A still has room, but a quarter-pool request only tries the first pool (B).
        void* quarter = heap.Allocate(20000, 16);
        EXPECT_EQ(heap.GetPoolCount(), 3);
        EXPECT_NE(SystemBlockOf(quarter), regionA);
        heap.Deallocate(quarter);
        EXPECT_EQ(heap.GetPoolCount(), 2);

        // A smaller request walks to A, which then comes first.
        void* small = heap.Allocate(12000, 16);
        EXPECT_EQ(SystemBlockOf(small), regionA);
        void* next = heap.Allocate(5000, 16);  // B could hold it too; A is tried first now
        EXPECT_EQ(SystemBlockOf(next), regionA);
        EXPECT_EQ(heap.GetPoolCount(), 2);

        for (void* p : { inA, inB, fillB, small, next })
            heap.Deallocate(p);
        EXPECT_EQ(heap.GetPoolCount(), 0);
    }

    TEST_F(HeapTest, RefusedRegionIsRetriedAtHalfTheSize)
    {
        struct Case
        {
            size_t refuseFrom;
            size_t request;
            size_t reserved;
            int pools;
        };
        const Case cases[] = {
            { kPool, 100, kPool / 2, 1 },
            { kPool / 2, 100, kPool / 4, 1 },
            { kPool, kPool / 4 + 16, kPool / 4 + 16, 0 },  // would not fit twice into half a pool: large path
            { 1, 100, 0, 0 },                              // nothing at all
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.refuseFrom);
            TestSystemAllocator::Reset();
            TestSystemAllocator::s_RefuseFrom = c.refuseFrom;
            OutputCapture capture;
            TestHeap heap(kPool, 0, true, "TEST");
            void* p = heap.Allocate(c.request, 16);
            EXPECT_EQ(heap.GetPoolCount(), c.pools);
            EXPECT_EQ(heap.GetReservedBytes(), c.reserved);
            EXPECT_EQ(p != nullptr, c.reserved != 0);
            heap.Deallocate(p);
        }
    }

    TEST_F(HeapTest, PoolRegionTooSmallForTlsfFailsOverToLargePath)
    {
        ::testing::internal::CaptureStdout();
        TestHeap heap(4096, 0, true, "TINY");
        void* p = heap.Allocate(100, 16);
        fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heap.GetPoolCount(), 0);
        EXPECT_EQ(heap.GetReservedBytes(), 100u);
        heap.Deallocate(p);
        EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 0u);
    }

    // [SECTION] Dynamic heap: large path
    class LargeHeaderTest : public HeapTest, public ::testing::WithParamInterface<size_t> {};

    TEST_P(LargeHeaderTest, GapIsFilledAndItsLengthSitsBeforeTheHeader)
    {
        const size_t alignment = GetParam();
        const size_t size = kPool + 3;
        TestHeap heap(kPool, 0, true, "TEST");
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(size, alignment));
        ASSERT_NE(p, nullptr);
        unsigned char* block = static_cast<unsigned char*>(SystemBlockOf(p));
        ASSERT_NE(block, nullptr);

        EXPECT_TRUE(IsAligned(p, alignment));
        uintptr_t firstUser = (reinterpret_cast<uintptr_t>(block) + 8 + alignment - 1) & ~(uintptr_t)(alignment - 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p), firstUser);
        size_t gap = (size_t)(p - 8 - block);
        EXPECT_GE(gap, 8u);  // system blocks are 64-aligned in this test
        uint64_t word;
        memcpy(&word, p - 8, sizeof(word));
        EXPECT_EQ(word, (uint64_t)size * 2 | 1);
        uint32_t storedGap;
        memcpy(&storedGap, p - 12, sizeof(storedGap));
        EXPECT_EQ(storedGap, gap);
        for (size_t i = 0; i + 4 < gap; ++i)
            ASSERT_EQ(block[i], 0xAA) << i;
        EXPECT_EQ(large_block::BlockStart(p), block);
        EXPECT_EQ(heap.GetAllocationSize(p), size);
        EXPECT_EQ(heap.GetBookkeepingBytes(), alignment + 7);
        heap.Deallocate(p);
        EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 0u);
    }

    INSTANTIATE_TEST_SUITE_P(Alignments, LargeHeaderTest, ::testing::Values(16, 64, 4096));

    TEST_F(HeapTest, LargeBlockWithoutGapHasTheHeaderAtItsStart)
    {
        uint64_t word = 0;
        alignas(16) unsigned char block[64] = {};
        void* p = large_block::WriteHeader(block + 8, 10, 16);  // block + 8: user pointer at block + 16
        EXPECT_EQ(p, block + 16);
        memcpy(&word, block + 8, sizeof(word));
        EXPECT_EQ(word, 20u);
        EXPECT_EQ(large_block::GapLength(p), 0u);
        EXPECT_EQ(large_block::BlockStart(p), block + 8);
    }

    TEST_F(HeapTest, FailingSystemAllocatorProbesFourTimesThenGivesUp)
    {
        TestSystemAllocator::s_FailAll = true;
        OutputCapture capture;
        TestHeap heap(kPool, 0, true, "TEST");
        EXPECT_EQ(heap.Allocate(kPool, 16), nullptr);

        std::string expected;
        for (int probe = 1; probe <= 4; ++probe)
            expected += "DynamicHeapAllocator allocation probe " + std::to_string(probe) +
                        " failed - Could not get memory for large allocation 65536.\n";
        expected += "DynamicHeapAllocator out of memory - Could not get memory for large allocation 65536!\n";
        EXPECT_EQ(capture.AllConsole(), expected);
        ASSERT_EQ(TestSystemAllocator::Sleeps().size(), 4u);
        for (int probe = 1; probe <= 4; ++probe)
            EXPECT_DOUBLE_EQ(TestSystemAllocator::Sleeps()[probe - 1], probe * 0.05);
        EXPECT_EQ(TestSystemAllocator::s_MallocCalls, 5);
        EXPECT_EQ(heap.GetAllocationCount(), 0);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
    }

    TEST_F(HeapTest, LargeAllocationSucceedsAtALaterProbe)
    {
        TestSystemAllocator::s_FailNext = 2;
        OutputCapture capture;
        TestHeap heap(kPool, 0, true, "TEST");
        void* p = heap.Allocate(kPool, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(capture.console.size(), 2u);
        EXPECT_EQ(TestSystemAllocator::Sleeps().size(), 2u);
        heap.Deallocate(p);
    }

    TEST_F(HeapTest, FailedReallocationKeepsTheBlock)
    {
        TestHeap heap(kPool, 0, true, "TEST");
        char* large = static_cast<char*>(heap.Allocate(kPool, 16));
        char* pooled = static_cast<char*>(heap.Allocate(1000, 16));
        memset(large, 0x11, kPool);
        memset(pooled, 0x22, 1000);
        const size_t used = heap.GetUsedBytes();

        TestSystemAllocator::s_FailAll = true;
        OutputCapture capture;
        EXPECT_EQ(heap.Reallocate(large, 2 * kPool, 16), nullptr);
        EXPECT_EQ(heap.Reallocate(pooled, kPool, 16), nullptr);
        TestSystemAllocator::s_FailAll = false;

        EXPECT_TRUE(heap.Owns(large));
        EXPECT_TRUE(heap.Owns(pooled));
        EXPECT_EQ(heap.GetAllocationSize(large), kPool);
        EXPECT_EQ(heap.GetUsedBytes(), used);
        for (size_t i = 0; i < kPool; ++i)
            ASSERT_EQ(large[i], 0x11);
        for (size_t i = 0; i < 1000; ++i)
            ASSERT_EQ(pooled[i], 0x22);
        heap.Deallocate(large);
        heap.Deallocate(pooled);
        EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 0u);
    }

    TEST_F(HeapTest, ReallocationMovesBetweenPoolAndLargePathKeepingContents)
    {
        TestHeap heap(kPool, 0, true, "TEST");
        char* p = static_cast<char*>(heap.Allocate(500, 16));
        for (int i = 0; i < 500; ++i)
            p[i] = (char)i;
        p = static_cast<char*>(heap.Reallocate(p, 2 * kPool, 64));  // to the large path
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, 64));
        EXPECT_EQ(heap.GetPoolCount(), 0);
        p = static_cast<char*>(heap.Reallocate(p, 300, 16));  // and back into a pool
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heap.GetPoolCount(), 1);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(p[i], (char)i);
        EXPECT_EQ(heap.Reallocate(p, 0, 16), nullptr);
        EXPECT_EQ(heap.GetAllocationCount(), 0);
        EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 0u);
    }

    TEST_F(HeapTest, SizeOverflowIsLoggedAsError)
    {
        OutputCapture capture;
        TestHeap heap(kPool, 0, true, "TEST");
        EXPECT_EQ(heap.Allocate(SIZE_MAX - 8, 16), nullptr);
        ASSERT_EQ(capture.logs.size(), 1u);
        EXPECT_EQ(capture.logs[0].message, "Size overflow in allocator.");
        EXPECT_EQ(capture.logs[0].logType, (int)kLogTypeError);
        EXPECT_EQ(TestSystemAllocator::s_MallocCalls, 0);
    }

    TEST_F(HeapTest, ForeignPointersAreNotOwned)
    {
        TestHeap heap(kPool, 0, true, "TEST");
        void* mine = heap.Allocate(100, 16);
        int local = 0;
        EXPECT_FALSE(heap.Owns(&local));
        EXPECT_FALSE(heap.DeallocateIfOwned(&local));
        EXPECT_EQ(heap.GetAllocationSize(&local), 0u);
        EXPECT_EQ(heap.Reallocate(&local, 10, 16), nullptr);
        EXPECT_TRUE(heap.DeallocateIfOwned(nullptr));
        EXPECT_EQ(heap.GetAllocationCount(), 1);
        heap.Deallocate(mine);
    }

    TEST_F(HeapTest, DestructionReleasesPoolsButNotLargeBlocks)
    {
        void* large;
        {
            TestHeap heap(kPool, 0, true, "TEST");
            heap.Allocate(100, 16);
            large = heap.Allocate(kPool, 16);
            EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 4u);  // region, pool record, block, record
        }
        EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 2u);
        memset(large, 0, kPool);  // still valid memory
    }

    // [SECTION] Dynamic heap: soak
    struct LiveBlock
    {
        unsigned char* pointer;
        size_t size;
        unsigned char seed;
    };

    void Fill(const LiveBlock& b)
    {
        for (size_t i = 0; i < b.size; ++i)
            b.pointer[i] = (unsigned char)(b.seed + i * 7);
    }

    bool Intact(const LiveBlock& b, size_t bytes)
    {
        for (size_t i = 0; i < bytes; ++i)
            if (b.pointer[i] != (unsigned char)(b.seed + i * 7))
                return false;
        return true;
    }

    TEST_F(HeapTest, RandomAllocateFreeReallocateKeepsContentsAndIntegrity)
    {
        const size_t pool = 256 * 1024;
        TestHeap heap(pool, 0, true, "SOAK");
        std::mt19937 random(1234);
        std::vector<LiveBlock> live;

        auto randomSize = [&]() -> size_t {
            switch (random() % 16)
            {
                case 0: return pool + random() % 4096;         // large path
                case 1: case 2: return 1 + random() % (pool / 3);  // first pool only, or large
                default: return 1 + random() % 2048;
            }
        };
        auto randomAlignment = [&]() -> size_t { return size_t(16) << (random() % 9); };  // 16..4096

        for (int step = 0; step < 6000; ++step)
        {
            unsigned op = random() % 10;
            if (op < 5 || live.empty())
            {
                size_t alignment = randomAlignment();
                LiveBlock b = { static_cast<unsigned char*>(heap.Allocate(randomSize(), alignment)), 0, (unsigned char)random() };
                ASSERT_NE(b.pointer, nullptr);
                ASSERT_TRUE(IsAligned(b.pointer, alignment));
                b.size = heap.GetAllocationSize(b.pointer);
                Fill(b);
                live.push_back(b);
            }
            else if (op < 8)
            {
                size_t index = random() % live.size();
                ASSERT_TRUE(Intact(live[index], live[index].size)) << step;
                heap.Deallocate(live[index].pointer);
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                LiveBlock& b = live[random() % live.size()];
                size_t size = randomSize();
                size_t alignment = randomAlignment();
                unsigned char* moved = static_cast<unsigned char*>(heap.Reallocate(b.pointer, size, alignment));
                ASSERT_NE(moved, nullptr);
                ASSERT_TRUE(IsAligned(moved, alignment));
                LiveBlock after = { moved, b.size < size ? b.size : size, b.seed };
                ASSERT_TRUE(Intact(after, after.size)) << step;
                b.pointer = moved;
                b.size = heap.GetAllocationSize(moved);
                ASSERT_GE(b.size, size);
                Fill(b);
            }
            ASSERT_TRUE(heap.VerifyIntegrity()) << step;
            ASSERT_EQ(heap.GetAllocationCount(), (int)live.size());
        }

        for (const LiveBlock& b : live)
        {
            ASSERT_TRUE(Intact(b, b.size));
            heap.Deallocate(b.pointer);
        }
        EXPECT_TRUE(heap.VerifyIntegrity());
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
        EXPECT_EQ(heap.GetPoolCount(), 0);
        EXPECT_EQ(TestSystemAllocator::LiveBlocks(), 0u);
    }

    TEST(HeapThreadsTest, ConcurrentUseOfALockingHeap)
    {
        typedef DynamicHeapAllocator<LowLevelAllocator> SystemHeap;
        SystemHeap heap(kPool, 0, true, "THREADS");
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back([&heap, t]() {
                std::mt19937 random(t);
                std::vector<unsigned char*> mine;
                for (int i = 0; i < 4000; ++i)
                {
                    if (mine.empty() || random() % 3 != 0)
                    {
                        size_t size = 1 + random() % 3000;
                        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(size, 16));
                        p[0] = (unsigned char)t;
                        p[size - 1] = (unsigned char)t;
                        mine.push_back(p);
                    }
                    else
                    {
                        size_t index = random() % mine.size();
                        EXPECT_EQ(mine[index][0], (unsigned char)t);
                        heap.Deallocate(mine[index]);
                        mine[index] = mine.back();
                        mine.pop_back();
                    }
                }
                for (unsigned char* p : mine)
                    heap.Deallocate(p);
            });
        }
        for (std::thread& t : threads)
            t.join();
        EXPECT_TRUE(heap.VerifyIntegrity());
        EXPECT_EQ(heap.GetAllocationCount(), 0);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
    }
}
