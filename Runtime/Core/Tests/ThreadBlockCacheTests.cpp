// The per-thread caches in front of the default heap and the new/delete allocator, each
// as a standalone instance over a system allocator that counts its live blocks: what a
// parked block counts for, double frees, blocks freed on other threads, threads that end
// with parked blocks, heaps that go while a thread still has some, and more aligned blocks
// that park like class blocks.
#include <gtest/gtest.h>

#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/MorvaDefaultAllocator.inl"
#include "Runtime/Core/Memory/ThreadBlockCache.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace
{
    // The system allocator, counting the blocks it has out (thread-safe like malloc).
    struct CountingSystem
    {
        static void* Malloc(size_t size)
        {
            void* p = malloc(size);
            if (p != nullptr)
                s_Live.fetch_add(1);
            return p;
        }
        static void* Realloc(void* pointer, size_t size)
        {
            void* p = realloc(pointer, size);
            if (pointer == nullptr && p != nullptr)
                s_Live.fetch_add(1);
            return p;
        }
        static void Free(void* pointer)
        {
            if (pointer != nullptr)
                s_Live.fetch_sub(1);
            free(pointer);
        }
        static void* AlignedMalloc(size_t alignment, size_t size)
        {
            void* p = LowLevelAllocator::AlignedMalloc(alignment, size);
            if (p != nullptr)
                s_Live.fetch_add(1);
            return p;
        }
        static size_t UsableSize(void* pointer) { return malloc_usable_size(pointer); }
        static inline std::atomic<long> s_Live{ 0 };
    };
}

namespace
{
    // Blocks where the test puts them, in a 256 KiB-aligned arena; every other request (the
    // heap's tables, class blocks) from malloc.
    struct PlacedSystem
    {
        static void* Malloc(size_t size)
        {
            void* p = s_Place;
            s_Place = nullptr;
            return p != nullptr ? p : malloc(size);
        }
        static void* Realloc(void* pointer, size_t size) { return InArena(pointer) ? nullptr : realloc(pointer, size); }
        static void Free(void* pointer)
        {
            if (!InArena(pointer))
                free(pointer);
        }
        static bool InArena(const void* p) { return p >= s_Arena && p < s_Arena + kArenaSize; }

        static const size_t kArenaSize = 256 * 1024;
        static inline unsigned char* s_Arena = nullptr;
        static inline void* s_Place = nullptr;
    };
}

template class MorvaDefaultAllocator<CountingSystem>;
template class IphoneNewLabelAllocator<CountingSystem>;
template class MorvaDefaultAllocator<PlacedSystem>;

namespace
{
    // The system allocator, counting its live blocks, and apart its live blocks of one
    // size: the system blocks of the one class a reserve test uses (no table or list of the
    // heap has that size). The size sits in 16 bytes before each block.
    struct SizeCountingSystem
    {
        static void* Malloc(size_t size)
        {
            char* p = static_cast<char*>(malloc(size + 16));
            if (p == nullptr)
                return nullptr;
            memcpy(p, &size, sizeof(size));
            Count(size, 1);
            return p + 16;
        }
        static void* Realloc(void* pointer, size_t size)
        {
            if (pointer == nullptr)
                return Malloc(size);
            const size_t old = SizeOf(pointer);
            char* p = static_cast<char*>(realloc(static_cast<char*>(pointer) - 16, size + 16));
            if (p == nullptr)
                return nullptr;
            Count(old, -1);
            memcpy(p, &size, sizeof(size));
            Count(size, 1);
            return p + 16;
        }
        static void Free(void* pointer)
        {
            if (pointer == nullptr)
                return;
            Count(SizeOf(pointer), -1);
            free(static_cast<char*>(pointer) - 16);
        }
        static size_t SizeOf(void* pointer)
        {
            size_t size;
            memcpy(&size, static_cast<char*>(pointer) - 16, sizeof(size));
            return size;
        }
        static void Count(size_t size, long delta)
        {
            s_Live.fetch_add(delta);
            if (size == s_Watched.load())
                s_WatchedLive.fetch_add(delta);
        }
        static inline std::atomic<size_t> s_Watched{ 0 };
        static inline std::atomic<long> s_Live{ 0 };
        static inline std::atomic<long> s_WatchedLive{ 0 };
    };
}
template class MorvaDefaultAllocator<SizeCountingSystem>;

namespace
{
    // The system allocator with every block starting 48 bytes past a 64-byte boundary (a
    // 64-aligned request then gets the 8-byte gap of a class block), at one (a 56-byte gap),
    // or alternating between the two. It knows the starts it handed out: a free of any
    // other address is counted and not passed on. The starts sit in a fixed table, since
    // the heap calls in here under the cache registry's lock and the table's own lock must
    // not allocate.
    struct OffsetSystem
    {
        enum : size_t { kLine = 64, kClassLikeStart = 48, kHeader = 16, kMaxStarts = 65536 };
        enum Mode { kClassLike, kLineStart, kAlternate };

        static void* Malloc(size_t size)
        {
            size_t offset = kClassLikeStart;
            const Mode mode = s_Mode.load();
            if (mode == kLineStart || (mode == kAlternate && (s_Count.fetch_add(1) & 1) != 0))
                offset = 0;
            char* raw = static_cast<char*>(aligned_alloc(kLine, (kLine + offset + size + kLine - 1) / kLine * kLine));
            if (raw == nullptr)
                return nullptr;
            char* start = raw + kLine + offset;  // room for the raw pointer and size before it
            memcpy(start - kHeader, &raw, sizeof(raw));
            memcpy(start - kHeader + sizeof(raw), &size, sizeof(size));
            std::lock_guard<std::mutex> lock(s_Mutex);
            if (s_StartCount == kMaxStarts)
            {
                free(raw);
                return nullptr;
            }
            s_Starts[s_StartCount++] = start;
            return start;
        }
        static void* Realloc(void* pointer, size_t size)
        {
            void* grown = Malloc(size);
            if (grown != nullptr && pointer != nullptr)
            {
                size_t old;
                memcpy(&old, static_cast<char*>(pointer) - kHeader + sizeof(void*), sizeof(old));
                memcpy(grown, pointer, old < size ? old : size);
                Free(pointer);
            }
            return grown;
        }
        static void Free(void* pointer)
        {
            if (pointer == nullptr)
                return;
            {
                std::lock_guard<std::mutex> lock(s_Mutex);
                void** end = s_Starts + s_StartCount;
                void** it = std::find(s_Starts, end, pointer);
                if (it == end)
                {
                    ++s_BadFrees;
                    return;
                }
                *it = s_Starts[--s_StartCount];
            }
            void* raw;
            memcpy(&raw, static_cast<char*>(pointer) - kHeader, sizeof(raw));
            free(raw);
        }
        static size_t Live()
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            return s_StartCount;
        }
        static inline std::mutex s_Mutex;
        static inline void* s_Starts[kMaxStarts];
        static inline size_t s_StartCount = 0;
        static inline std::atomic<Mode> s_Mode{ kClassLike };
        static inline std::atomic<unsigned> s_Count{ 0 };
        static inline std::atomic<int> s_BadFrees{ 0 };
    };
}
template class MorvaDefaultAllocator<OffsetSystem>;

namespace
{
    typedef MorvaDefaultAllocator<CountingSystem> CachedHeap;
    typedef IphoneNewLabelAllocator<CountingSystem> CachedNewDelete;
    using default_allocator::kBlockBookkeeping;

    const size_t kTables = 1032 + 1032 + 264 + 136;

    void Fill(void* p, size_t size, unsigned char seed) { memset(p, seed, size); }
    bool Holds(const void* p, size_t size, unsigned char seed)
    {
        for (size_t i = 0; i < size; ++i)
            if (((const unsigned char*)p)[i] != seed)
                return false;
        return true;
    }

    class ThreadBlockCacheTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_LiveAtStart = CountingSystem::s_Live.load(); }
        // Every system block the test's heaps took went back.
        void ExpectNoSystemBlocksLeft() { EXPECT_EQ(CountingSystem::s_Live.load(), m_LiveAtStart); }

        long m_LiveAtStart = 0;
    };

    // [SECTION] One thread
    TEST_F(ThreadBlockCacheTest, AParkedBlockIsNeitherOwnedNorCounted)
    {
        {
            CachedHeap heap("cached", true);
            ASSERT_TRUE(heap.HasThreadCaches());
            char* p = (char*)heap.Allocate(100, 16);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(heap.Owns(p));
            EXPECT_EQ(heap.GetAllocationSize(p), 100u);
            EXPECT_EQ(heap.GetAllocationCount(), 1);
            EXPECT_EQ(heap.GetUsedBytes(), 100u);
            // The first request of a class makes a few blocks of the class size (112) at
            // once; the others wait in this thread's cache and count for nothing.
            const size_t parkedAtStart = heap.GetCurrentThreadCachedBlockCount();
            EXPECT_GT(parkedAtStart, 0u);
            const size_t held = parkedAtStart + 1;
            EXPECT_EQ(heap.GetReservedBytes(), 100 + kBlockBookkeeping);
            EXPECT_EQ(heap.GetBookkeepingBytes(), kTables + kBlockBookkeeping);

            heap.Deallocate(p);
            EXPECT_FALSE(heap.Owns(p));
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
            EXPECT_EQ(heap.GetPeakUsedBytes(), 100u);
            EXPECT_EQ(heap.GetCurrentThreadCachedBlockCount(), held);
            EXPECT_EQ(heap.GetReservedBytes(), 0u);
            EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);  // the tables only hold parked blocks

            // The next request of the class takes a parked block, at its own size.
            char* q = (char*)heap.Allocate(97, 16);
            EXPECT_EQ(heap.GetAllocationSize(q), 97u);
            EXPECT_EQ(heap.GetCurrentThreadCachedBlockCount(), held - 1);
            EXPECT_EQ(heap.GetReservedBytes(), 97 + kBlockBookkeeping);
            EXPECT_EQ(heap.GetBookkeepingBytes(), kTables + kBlockBookkeeping);
            heap.Deallocate(q);
            EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
        }
        ExpectNoSystemBlocksLeft();
    }

    // Tables count while a live block is under them, wherever the parked ones lie.
    TEST_F(ThreadBlockCacheTest, TablesCountOnlyOnThePathsOfLiveBlocks)
    {
        {
            CachedHeap heap("cached", true);
            // Blocks of 4 KiB spread over several 8 KiB ranges.
            std::vector<void*> blocks;
            for (int i = 0; i < 16; ++i)
                blocks.push_back(heap.Allocate(4000, 16));
            const size_t allLive = heap.GetBookkeepingBytes();
            EXPECT_GT(allLive, kTables + 136 + 16 * kBlockBookkeeping);  // more than one level-4 table
            for (size_t i = 1; i < blocks.size(); ++i)
                heap.Deallocate(blocks[i]);
            EXPECT_EQ(heap.GetAllocationCount(), 1);
            EXPECT_EQ(heap.GetReservedBytes(), 4000 + kBlockBookkeeping);
            EXPECT_EQ(heap.GetBookkeepingBytes(), kTables + kBlockBookkeeping);
            heap.Deallocate(blocks[0]);
            EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
        }
        ExpectNoSystemBlocksLeft();
    }

    TEST_F(ThreadBlockCacheTest, FreeingAParkedBlockAgainChangesNothing)
    {
        {
            CachedHeap heap("cached", true);
            void* p = heap.Allocate(64, 16);
            heap.Deallocate(p);
            const size_t parked = heap.GetCurrentThreadCachedBlockCount();
            EXPECT_TRUE(heap.DeallocateIfOwned(p)) << "still the heap's block, so taken, and ignored";
            EXPECT_EQ(heap.GetCurrentThreadCachedBlockCount(), parked);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            void* a = heap.Allocate(64, 16);
            void* b = heap.Allocate(64, 16);
            EXPECT_NE(a, b) << "a block parked twice would be handed out twice";
            heap.Deallocate(a);
            heap.Deallocate(b);
        }
        ExpectNoSystemBlocksLeft();
    }

    // Without a reserve, a thread that frees more than a list holds gives the excess back to
    // the system; the shared lists are for caches of ending threads only.
    TEST_F(ThreadBlockCacheTest, AnOverfullListGivesItsExcessBackToTheSystem)
    {
        {
            CachedHeap heap("cached", true, 0);
            const uint32_t limit = block_cache::ClassLimit(block_cache::ClassOf(100));
            for (int round = 0; round < 2; ++round)
            {
                std::vector<char*> blocks;
                for (uint32_t i = 0; i < 4 * limit; ++i)
                {
                    blocks.push_back((char*)heap.Allocate(100, 16));
                    ASSERT_NE(blocks.back(), nullptr);
                    Fill(blocks.back(), 100, (unsigned char)i);
                }
                EXPECT_EQ(heap.GetAllocationCount(), (int)(4 * limit));
                EXPECT_EQ(heap.GetUsedBytes(), 4 * limit * 100u);
                const long allTaken = CountingSystem::s_Live.load();
                for (uint32_t i = 0; i < blocks.size(); ++i)
                {
                    EXPECT_TRUE(Holds(blocks[i], 100, (unsigned char)i)) << i;
                    heap.Deallocate(blocks[i]);
                }
                EXPECT_LE(heap.GetCurrentThreadCachedBlockCount(), (size_t)limit);
                EXPECT_EQ(heap.GetSharedCachedBlockCount(), 0u);
                // Every block beyond one list went back (its tables may have too).
                EXPECT_LE(CountingSystem::s_Live.load(), allTaken - (long)(3 * limit));
                EXPECT_EQ(heap.GetAllocationCount(), 0);
                EXPECT_EQ(heap.GetUsedBytes(), 0u);
                EXPECT_EQ(heap.GetReservedBytes(), 0u);
                EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
                EXPECT_EQ(heap.GetPeakUsedBytes(), 4 * limit * 100u);
            }
        }
        ExpectNoSystemBlocksLeft();
    }

    // The first new blocks of a class are a few, for a thread that needs one or two; once
    // the list ran empty, new blocks fill it to half.
    TEST_F(ThreadBlockCacheTest, AListThatRanEmptyIsRefilledToHalf)
    {
        {
            CachedHeap heap("cached", true);
            const uint32_t limit = block_cache::ClassLimit(block_cache::ClassOf(100));
            std::vector<void*> taken{ heap.Allocate(100, 16) };
            const size_t few = heap.GetCurrentThreadCachedBlockCount();
            EXPECT_GT(few, 0u);
            EXPECT_LE(few, (size_t)limit / 8);
            for (size_t i = 0; i < few + 1; ++i)
                taken.push_back(heap.Allocate(100, 16));
            EXPECT_EQ(heap.GetCurrentThreadCachedBlockCount(), (size_t)limit / 2 - 1);
            EXPECT_EQ(heap.GetAllocationCount(), (int)taken.size());
            EXPECT_EQ(heap.GetUsedBytes(), taken.size() * 100u);
            // Another class starts small again.
            void* other = heap.Allocate(1000, 16);
            EXPECT_LE(heap.GetCurrentThreadCachedBlockCount(), (size_t)limit / 2 - 1 + block_cache::ClassLimit(block_cache::ClassOf(1000)) / 8);
            heap.Deallocate(other);
            for (void* p : taken)
                heap.Deallocate(p);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
        }
        ExpectNoSystemBlocksLeft();
    }

    // Requests the caches do not take: larger than 4 KiB, or more aligned than 16 bytes.
    // Reallocation keeps contents across the class boundary in both directions.
    TEST_F(ThreadBlockCacheTest, OtherRequestsAndReallocationKeepTheRules)
    {
        {
            CachedHeap heap("cached", true);
            char* large = (char*)heap.Allocate(10000, 16);
            char* aligned = (char*)heap.Allocate(100, 64);
            EXPECT_EQ((uintptr_t)aligned % 64, 0u);
            EXPECT_EQ(heap.GetAllocationCount(), 2);
            Fill(large, 10000, 1);
            char* small = (char*)heap.Reallocate(large, 50, 16);
            ASSERT_NE(small, nullptr);
            EXPECT_TRUE(Holds(small, 50, 1));
            EXPECT_EQ(heap.GetAllocationSize(small), 50u);
            Fill(small, 50, 2);
            char* grown = (char*)heap.Reallocate(small, 60, 16);
            EXPECT_EQ(grown, small) << "within the class the block stays";
            char* big = (char*)heap.Reallocate(grown, 20000, 16);
            ASSERT_NE(big, nullptr);
            EXPECT_TRUE(Holds(big, 50, 2));
            EXPECT_EQ(heap.GetUsedBytes(), 20000u + 100u);
            heap.Deallocate(big);
            heap.Deallocate(aligned);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
        }
        ExpectNoSystemBlocksLeft();
    }

    // Release through the inline paths (a remembered 8 KiB range, a remembered 256 KiB one,
    // neither) must end where the general release ends, free after free: two heaps get the
    // same requests, one frees through DeallocateIfOwned, the other through DeallocateSlow.
    // Sizes reach both ends of the caches and past them; blocks spread over many ranges;
    // among the frees are blocks freed twice and pointers the heaps never made.
    TEST_F(ThreadBlockCacheTest, InlineReleaseEndsWhereTheGeneralReleaseEnds)
    {
        {
            CachedHeap fast("fast", true);
            CachedHeap general("general", true);
            std::mt19937 random(7);
            const size_t edgeSizes[] = { 1, 15, 16, 17, 255, 256, 257, 4095, 4096, 4097, 9000 };
            std::vector<size_t> sizes;
            for (int i = 0; i < 3000; ++i)
                sizes.push_back(i % 4 == 0 ? edgeSizes[(i / 4) % 11] : 1 + random() % 4096);
            std::vector<void*> fastBlocks, generalBlocks;
            for (size_t size : sizes)
            {
                fastBlocks.push_back(fast.Allocate(size, 16));
                generalBlocks.push_back(general.Allocate(size, 16));
                ASSERT_NE(fastBlocks.back(), nullptr);
                ASSERT_NE(generalBlocks.back(), nullptr);
            }
            std::vector<size_t> order(sizes.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), random);

            void* foreign = malloc(64);
            auto expectSameFigures = [&](size_t step) {
                ASSERT_EQ(fast.GetAllocationCount(), general.GetAllocationCount()) << "step " << step;
                ASSERT_EQ(fast.GetUsedBytes(), general.GetUsedBytes()) << "step " << step;
                ASSERT_EQ(fast.GetReservedBytes(), general.GetReservedBytes()) << "step " << step;
                ASSERT_EQ(fast.GetCurrentThreadCachedBlockCount(), general.GetCurrentThreadCachedBlockCount()) << "step " << step;
            };
            for (size_t step = 0; step < order.size(); ++step)
            {
                const size_t i = order[step];
                EXPECT_TRUE(fast.DeallocateIfOwned(fastBlocks[i]));
                EXPECT_TRUE(general.DeallocateSlow(generalBlocks[i]));
                expectSameFigures(step);
                if (step % 97 == 0)
                {
                    // Freed again: a parked one is taken and ignored, a released one (too
                    // large for the caches, or beyond a full list) is no longer the heap's.
                    EXPECT_EQ(fast.DeallocateIfOwned(fastBlocks[i]), general.DeallocateSlow(generalBlocks[i])) << "step " << step;
                    expectSameFigures(step);
                    EXPECT_FALSE(fast.DeallocateIfOwned(foreign));
                    EXPECT_FALSE(general.DeallocateSlow(foreign));
                    expectSameFigures(step);
                }
            }
            free(foreign);
            EXPECT_EQ(fast.GetAllocationCount(), 0);
            EXPECT_EQ(fast.GetUsedBytes(), 0u);
        }
        ExpectNoSystemBlocksLeft();
    }

    // [SECTION] Several threads
    // Each thread allocates and hands every block to the next thread through a ring of
    // slots, and frees what the previous one handed it: every block is freed on a thread
    // that did not make it, and parks there.
    TEST_F(ThreadBlockCacheTest, ThreadsFreeEachOthersBlocks)
    {
        threads_test::Watchdog watchdog("threads freeing each other's blocks", 120);
        {
            CachedHeap heap("cached", true);
            const int kThreads = 4;
            const int kRounds = (int)(20000 * threads_test::kStressScale);
            struct Slot
            {
                std::atomic<char*> block{ nullptr };
                size_t size = 0;
            };
            std::vector<Slot> slots(kThreads);
            std::atomic<int> corrupted{ 0 };
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
            {
                threads.emplace_back([&, t] {
                    std::mt19937 random(100 + t);
                    Slot& out = slots[t];
                    Slot& in = slots[(t + kThreads - 1) % kThreads];
                    for (int round = 0; round < kRounds; ++round)
                    {
                        const size_t size = 1 + random() % 4096;
                        char* p = (char*)heap.Allocate(size, 16);
                        Fill(p, size, (unsigned char)size);
                        // Hand over, or free it here when the last one was not taken yet.
                        if (out.block.load(std::memory_order_acquire) == nullptr)
                        {
                            out.size = size;
                            out.block.store(p, std::memory_order_release);
                        }
                        else
                        {
                            heap.Deallocate(p);
                        }
                        if (char* q = in.block.load(std::memory_order_acquire))
                        {
                            const size_t qSize = in.size;
                            in.block.store(nullptr, std::memory_order_release);  // its only taker
                            if (!heap.Owns(q) || !Holds(q, qSize, (unsigned char)qSize))
                                ++corrupted;
                            heap.Deallocate(q);
                        }
                    }
                });
            }
            for (std::thread& thread : threads)
                thread.join();
            for (Slot& slot : slots)
                if (char* q = slot.block.load())
                    heap.Deallocate(q);
            EXPECT_EQ(corrupted.load(), 0);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
        }
        ExpectNoSystemBlocksLeft();
    }

    // One thread makes blocks, another frees them: the freeing thread's lists overflow again
    // and again and give the maker's blocks back to the system (tables going with them),
    // while the maker takes new ones and frees some of its own through its remembered
    // lookups.
    TEST_F(ThreadBlockCacheTest, AThreadFreeingAnothersBlocksGivesThemBackWhileItMakesMore)
    {
        threads_test::Watchdog watchdog("a thread freeing another's blocks", 120);
        {
            CachedHeap heap("cached", true);
            const int kBlocks = (int)(200000 * threads_test::kStressScale);
            const unsigned kRing = 256;
            std::vector<std::atomic<char*>> ring(kRing);
            std::atomic<unsigned> head{ 0 }, tail{ 0 };
            std::atomic<int> corrupted{ 0 };
            std::atomic<bool> makerDone{ false };
            std::thread maker([&] {
                std::mt19937 random(7);
                for (int i = 0; i < kBlocks; ++i)
                {
                    const size_t size = 16 + random() % 241;
                    char* p = (char*)heap.Allocate(size, 16);
                    Fill(p, size, (unsigned char)size);
                    const unsigned t = tail.load(std::memory_order_relaxed);
                    if ((i & 3) == 0 || t - head.load(std::memory_order_acquire) == kRing)
                    {
                        if (!Holds(p, size, (unsigned char)size))
                            ++corrupted;
                        heap.Deallocate(p);
                        continue;
                    }
                    ring[t % kRing].store(p, std::memory_order_relaxed);
                    tail.store(t + 1, std::memory_order_release);
                }
                makerDone.store(true, std::memory_order_release);
            });
            std::thread freer([&] {
                for (;;)
                {
                    const unsigned h = head.load(std::memory_order_relaxed);
                    if (h == tail.load(std::memory_order_acquire))
                    {
                        if (makerDone.load(std::memory_order_acquire) && h == tail.load(std::memory_order_acquire))
                            break;
                        std::this_thread::yield();
                        continue;
                    }
                    char* p = ring[h % kRing].load(std::memory_order_relaxed);
                    head.store(h + 1, std::memory_order_release);
                    const size_t size = heap.GetAllocationSize(p);
                    if (!heap.Owns(p) || size < 16 || size > 256 || !Holds(p, size, (unsigned char)size))
                        ++corrupted;
                    heap.Deallocate(p);
                }
            });
            maker.join();
            freer.join();
            EXPECT_EQ(head.load(), tail.load());
            EXPECT_EQ(corrupted.load(), 0);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
            EXPECT_EQ(heap.GetReservedBytes(), 0u);
        }
        ExpectNoSystemBlocksLeft();
    }

    // A thread that ends gives its parked blocks back: the heap holds them in its shared
    // lists (or gave them to the system), and another thread takes them from there.
    TEST_F(ThreadBlockCacheTest, AThreadEndingWithParkedBlocksGivesThemBack)
    {
        {
            CachedHeap heap("cached", true);
            size_t parkedThere = 0;
            std::thread worker([&] {
                std::vector<void*> blocks;
                for (int i = 0; i < 40; ++i)
                    blocks.push_back(heap.Allocate(200, 16));
                for (void* p : blocks)
                    heap.Deallocate(p);
                parkedThere = heap.GetCurrentThreadCachedBlockCount();
            });
            worker.join();
            EXPECT_GT(parkedThere, 0u);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
            EXPECT_EQ(heap.GetSharedCachedBlockCount(), parkedThere);
            // They serve this thread now: no new system block for the next request.
            const long live = CountingSystem::s_Live.load();
            void* p = heap.Allocate(200, 16);
            EXPECT_EQ(CountingSystem::s_Live.load(), live);
            heap.Deallocate(p);
        }
        ExpectNoSystemBlocksLeft();
    }

    // A heap that goes first takes back what every live thread has parked; the thread's
    // cache slot then serves the next heap.
    TEST_F(ThreadBlockCacheTest, AHeapThatGoesFirstTakesBackEveryThreadsBlocks)
    {
        std::atomic<int> stage{ 0 };
        CachedHeap* heap = new CachedHeap("cached", true);
        std::thread worker([&] {
            void* p = heap->Allocate(64, 16);
            heap->Deallocate(p);
            stage = 1;
            threads_test::WaitUntil([&] { return stage.load() == 2; });
            CachedHeap next("next", true);
            void* q = next.Allocate(64, 16);
            EXPECT_TRUE(next.Owns(q));
            next.Deallocate(q);
            stage = 3;
        });
        ASSERT_TRUE(threads_test::WaitUntil([&] { return stage.load() == 1; }));
        delete heap;  // the worker still lives, with parked blocks of it
        stage = 2;
        worker.join();
        EXPECT_EQ(stage.load(), 3);
        ExpectNoSystemBlocksLeft();
    }

    // A thread remembers the tables of its recent lookups. Once a block's tables are
    // released and taken again for another range, with the other block's bit where the
    // first one's was, what the thread remembered must not make the freed address its own.
    TEST_F(ThreadBlockCacheTest, RememberedLookupsDieWithTheirTables)
    {
        PlacedSystem::s_Arena = static_cast<unsigned char*>(aligned_alloc(PlacedSystem::kArenaSize, PlacedSystem::kArenaSize));
        ASSERT_NE(PlacedSystem::s_Arena, nullptr);
        {
            MorvaDefaultAllocator<PlacedSystem> heap("placed", true);
            heap.Deallocate(heap.Allocate(64, 16));  // this thread's cache serves the heap now

            // Too large for the caches: released to the system, and its tables with it. The
            // release looks the address up first, and remembers what it found.
            PlacedSystem::s_Place = PlacedSystem::s_Arena;
            void* first = heap.Allocate(8000, 16);
            ASSERT_EQ(first, PlacedSystem::s_Arena + 16);
            EXPECT_TRUE(heap.DeallocateIfOwned(first));
            EXPECT_FALSE(heap.Owns(first));

            // 64 KiB further on, at the same place in its 8 KiB: the released tables serve it.
            PlacedSystem::s_Place = PlacedSystem::s_Arena + 65536;
            void* second = heap.Allocate(8000, 16);
            ASSERT_EQ(second, PlacedSystem::s_Arena + 65536 + 16);
            EXPECT_FALSE(heap.Owns(first));
            EXPECT_FALSE(heap.DeallocateIfOwned(first)) << "a lookup remembered from the old tables answered";
            EXPECT_TRUE(heap.Owns(second));
            EXPECT_EQ(heap.GetAllocationCount(), 1);
            EXPECT_TRUE(heap.DeallocateIfOwned(second));
            EXPECT_EQ(heap.GetAllocationCount(), 0);
        }
        free(PlacedSystem::s_Arena);
        PlacedSystem::s_Arena = nullptr;
    }

    // [SECTION] Reserves
    // One class (requests of 97..112 bytes, blocks of 112): a full list hands on batches of
    // limit + 1 - limit / 2 blocks.
    class ThreadBlockCacheReserveTest : public ::testing::Test
    {
    protected:
        typedef MorvaDefaultAllocator<SizeCountingSystem> Heap;

        void SetUp() override
        {
            SizeCountingSystem::s_Watched = large_block::BlockBytes(kClassSize, 16);
            m_LiveAtStart = SizeCountingSystem::s_Live.load();
            m_WatchedAtStart = SizeCountingSystem::s_WatchedLive.load();
        }
        void TearDown() override
        {
            EXPECT_EQ(SizeCountingSystem::s_Live.load(), m_LiveAtStart) << "every system block went back";
            EXPECT_EQ(SizeCountingSystem::s_WatchedLive.load(), m_WatchedAtStart);
        }
        // Class blocks the test's heaps hold from the system now.
        long ClassBlocks() const { return SizeCountingSystem::s_WatchedLive.load() - m_WatchedAtStart; }

        static std::vector<char*> Make(Heap& heap, size_t count, unsigned char seed)
        {
            std::vector<char*> blocks;
            for (size_t i = 0; i < count; ++i)
            {
                const size_t size = 97 + i % 16;
                char* p = static_cast<char*>(heap.Allocate(size, 16));
                if (p == nullptr)
                    break;
                Fill(p, size, (unsigned char)(seed + i));
                blocks.push_back(p);
            }
            return blocks;
        }
        // The bytes Make asks for in its first count blocks.
        static size_t SizeOfFirst(size_t count)
        {
            size_t bytes = 0;
            for (size_t i = 0; i < count; ++i)
                bytes += 97 + i % 16;
            return bytes;
        }
        // Every block still holds its own bytes (no two share memory), then goes.
        static int FreeAndCountDamaged(Heap& heap, const std::vector<char*>& blocks, unsigned char seed)
        {
            int damaged = 0;
            for (size_t i = 0; i < blocks.size(); ++i)
                if (!Holds(blocks[i], 97 + i % 16, (unsigned char)(seed + i)))
                    ++damaged;
            for (char* p : blocks)
                heap.Deallocate(p);
            return damaged;
        }

        static constexpr size_t kClassSize = 112;
        const uint32_t m_Limit = block_cache::ClassLimit(block_cache::ClassOf(100));
        const size_t m_Batch = m_Limit + 1 - m_Limit / 2;
        const size_t m_BatchBytes = m_Batch * kClassSize;

    private:
        long m_LiveAtStart = 0;
        long m_WatchedAtStart = 0;
    };

    // A thread frees many blocks of a class and then makes as many again: what its reserve
    // kept (up to the cap, in whole batches) serves the second round without the system,
    // each block once, with its header and figures as for a new one; what the reserve had
    // no room for went back to the system.
    TEST_F(ThreadBlockCacheReserveTest, TheReserveKeepsWhatItsCapAllowsAndServesItAgain)
    {
        ASSERT_EQ(block_cache::ClassSize(block_cache::ClassOf(100)), kClassSize);
        struct Row
        {
            const char* name;
            size_t cap;
            int batches;  // kept in the reserve; -1: every batch the list handed on after the first ones
        };
        const Row rows[] = {
            { "no reserve", 0, 0 },
            { "one batch less a byte", m_BatchBytes - 1, 0 },
            { "exactly two batches", 2 * m_BatchBytes, 2 },
            { "two and a half batches", 2 * m_BatchBytes + m_BatchBytes / 2, 2 },
            { "the default cap", default_allocator::kDefaultReserveBytes, -1 },
        };
        const size_t kBlocks = 8 * m_Limit;
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            Heap heap("reserve", true, row.cap);
            ASSERT_EQ(heap.GetReserveLimit(), row.cap);
            size_t peak = 0;  // the most that was live at once
            for (int round = 0; round < 2; ++round)
            {
                SCOPED_TRACE(testing::Message() << "round " << round);
                std::vector<char*> blocks = Make(heap, kBlocks, 1);
                ASSERT_EQ(blocks.size(), kBlocks);
                peak = std::max(peak, SizeOfFirst(kBlocks));
                const long held = ClassBlocks();
                const size_t parked = heap.GetCurrentThreadCachedBlockCount();
                EXPECT_EQ((size_t)held, kBlocks + parked);
                EXPECT_EQ(heap.GetReserveBytes(), 0u) << "the first round's reserve was taken up again";

                EXPECT_EQ(FreeAndCountDamaged(heap, blocks, 1), 0);
                const size_t reserveBytes = heap.GetReserveBytes();
                EXPECT_LE(reserveBytes, row.cap);
                if (row.batches >= 0)
                    EXPECT_EQ(reserveBytes, row.batches * m_BatchBytes);
                else
                    EXPECT_EQ(held - ClassBlocks(), (long)(default_allocator::kReserveStreak * m_Batch))
                        << "only the drains before the run of drains went back to the system";
                const size_t kept = heap.GetCurrentThreadCachedBlockCount();
                EXPECT_LE(kept - reserveBytes / kClassSize, (size_t)m_Limit) << "the list itself";
                EXPECT_EQ(ClassBlocks(), (long)kept) << "what is not kept went back to the system";
                EXPECT_EQ(heap.GetSharedCachedBlockCount(), 0u);
                EXPECT_EQ(heap.GetAllocationCount(), 0);
                EXPECT_EQ(heap.GetUsedBytes(), 0u);
                EXPECT_EQ(heap.GetReservedBytes(), 0u);
                EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
                EXPECT_EQ(heap.GetPeakUsedBytes(), peak);

                // As many as are kept come back without the system, every one live and its own.
                std::vector<char*> again = Make(heap, kept, 7);
                ASSERT_EQ(again.size(), kept);
                peak = std::max(peak, SizeOfFirst(kept));
                EXPECT_EQ(ClassBlocks(), (long)kept);
                EXPECT_EQ(heap.GetReserveBytes(), 0u);
                EXPECT_EQ(heap.GetCurrentThreadCachedBlockCount(), 0u);
                for (size_t i = 0; i < again.size(); ++i)
                {
                    EXPECT_TRUE(heap.Owns(again[i]));
                    EXPECT_EQ(heap.GetAllocationSize(again[i]), 97 + i % 16);
                }
                const size_t used = SizeOfFirst(kept);
                std::vector<char*> sorted = again;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a block handed out twice";
                EXPECT_EQ(heap.GetAllocationCount(), (int)kept);
                EXPECT_EQ(heap.GetUsedBytes(), used);
                EXPECT_EQ(heap.GetReservedBytes(), used + kept * kBlockBookkeeping);
                EXPECT_EQ(FreeAndCountDamaged(heap, again, 7), 0);
            }
        }
    }

    // While blocks wait in the reserve, the figures count only the live ones, and the
    // tables only on the paths of live blocks.
    TEST_F(ThreadBlockCacheReserveTest, ReservedBlocksCountForNothing)
    {
        Heap heap("reserve", true);
        std::vector<char*> blocks = Make(heap, 8 * m_Limit, 3);
        char* live = static_cast<char*>(heap.Allocate(4000, 16));  // a class of its own, alone in its ranges
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(FreeAndCountDamaged(heap, blocks, 3), 0);
        ASSERT_GT(heap.GetReserveBytes(), 0u);
        EXPECT_FALSE(heap.Owns(blocks[0]));
        EXPECT_TRUE(heap.DeallocateIfOwned(blocks[0])) << "a reserved block freed again is ignored";
        EXPECT_EQ(heap.GetAllocationCount(), 1);
        EXPECT_EQ(heap.GetUsedBytes(), 4000u);
        EXPECT_EQ(heap.GetReservedBytes(), 4000 + kBlockBookkeeping);
        EXPECT_EQ(heap.GetBookkeepingBytes(), kTables + kBlockBookkeeping);
        heap.Deallocate(live);
        EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);
        std::vector<char*> again = Make(heap, 2, 4);
        EXPECT_NE(again[0], again[1]) << "the block freed twice was reserved once";
        EXPECT_EQ(FreeAndCountDamaged(heap, again, 4), 0);
    }

    // Threads share one cap: with every thread's reserve full at once the heap holds no more
    // than the cap. A thread that ends hands its reserve to the shared lists, which keep
    // one list's worth and give the rest back to the system.
    TEST_F(ThreadBlockCacheReserveTest, ThreadsShareTheCapAndEndingThreadsGiveTheirReservesBack)
    {
        threads_test::Watchdog watchdog("threads filling their reserves", 120);
        const size_t cap = 5 * m_BatchBytes;
        Heap heap("reserve", true, cap);
        const int kThreads = 4;
        std::atomic<int> filled{ 0 };
        std::atomic<bool> release{ false };
        std::atomic<int> damaged{ 0 };
        std::vector<size_t> kept(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, t] {
                std::vector<char*> blocks = Make(heap, 8 * m_Limit, (unsigned char)t);
                damaged += FreeAndCountDamaged(heap, blocks, (unsigned char)t);
                kept[t] = heap.GetCurrentThreadCachedBlockCount();
                ++filled;
                threads_test::WaitUntil([&] { return release.load(); });
            });
        }
        ASSERT_TRUE(threads_test::WaitUntil([&] { return filled.load() == kThreads; }));
        EXPECT_EQ(heap.GetReserveBytes(), cap) << "whole batches fill the cap exactly";
        size_t keptByAll = 0;
        for (size_t k : kept)
            keptByAll += k;
        EXPECT_EQ(ClassBlocks(), (long)keptByAll);
        EXPECT_LE(keptByAll, kThreads * (size_t)m_Limit + cap / kClassSize);
        EXPECT_EQ(heap.GetAllocationCount(), 0);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        release = true;
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(damaged.load(), 0);
        EXPECT_EQ(heap.GetReserveBytes(), 0u);
        EXPECT_EQ(heap.GetSharedCachedBlockCount(), (size_t)m_Limit);
        EXPECT_EQ(ClassBlocks(), (long)m_Limit);
        // The shared blocks serve this thread now.
        std::vector<char*> taken = Make(heap, m_Limit / 2, 9);
        EXPECT_EQ(ClassBlocks(), (long)m_Limit);
        EXPECT_EQ(FreeAndCountDamaged(heap, taken, 9), 0);
    }

    // An engine thread's detach gives the reserve back at once; a heap that goes while a
    // thread still has a reserve takes it back, and the thread's slot then serves the next
    // heap with an empty reserve.
    TEST_F(ThreadBlockCacheReserveTest, DetachAndAHeapGoingFirstTakeTheReserveBack)
    {
        {
            Heap heap("reserve", true);
            std::vector<char*> blocks = Make(heap, 8 * m_Limit, 5);
            EXPECT_EQ(FreeAndCountDamaged(heap, blocks, 5), 0);
            ASSERT_GT(heap.GetReserveBytes(), 0u);
            heap.DetachThread();
            EXPECT_EQ(heap.GetReserveBytes(), 0u);
            EXPECT_EQ(heap.GetCurrentThreadCachedBlockCount(), 0u);
            EXPECT_EQ(heap.GetSharedCachedBlockCount(), (size_t)m_Limit);
            EXPECT_EQ(ClassBlocks(), (long)m_Limit);
        }
        EXPECT_EQ(ClassBlocks(), 0);

        std::atomic<int> stage{ 0 };
        Heap* heap = new Heap("reserve", true);
        std::thread worker([&] {
            std::vector<char*> blocks = Make(*heap, 8 * m_Limit, 6);
            EXPECT_EQ(FreeAndCountDamaged(*heap, blocks, 6), 0);
            EXPECT_GT(heap->GetReserveBytes(), 0u);
            stage = 1;
            threads_test::WaitUntil([&] { return stage.load() == 2; });
            Heap next("next", true);
            char* p = static_cast<char*>(next.Allocate(100, 16));
            EXPECT_TRUE(next.Owns(p));
            EXPECT_LE(next.GetCurrentThreadCachedBlockCount(), (size_t)m_Limit / 8) << "nothing of the old reserve";
            EXPECT_EQ(next.GetReserveBytes(), 0u);
            next.Deallocate(p);
            stage = 3;
        });
        ASSERT_TRUE(threads_test::WaitUntil([&] { return stage.load() == 1; }));
        delete heap;  // the worker still lives, with a reserve of it
        EXPECT_EQ(ClassBlocks(), 0);
        stage = 2;
        worker.join();
        EXPECT_EQ(stage.load(), 3);
    }

    // Reserve ages, read from the thread's cache record of the heap's slot.
    class ThreadBlockCacheReserveAgeTest : public ThreadBlockCacheReserveTest
    {
    protected:
        const uint32_t m_Class = block_cache::ClassOf(100);

        static const ThreadBlockCache& Record(Heap& heap) { return CurrentThreadBlockCache(heap.GetFastRoute()->cacheSlot); }

        // New blocks of another class (48 bytes), kept live in *made, until the thread's
        // refills aged its reserves once more; false if they never aged.
        static bool MakeOthersUntilAged(Heap& heap, std::vector<void*>& made)
        {
            const ThreadBlockCache& cache = Record(heap);
            const uint32_t limit = block_cache::ClassLimit(block_cache::ClassOf(48));
            for (uint32_t i = 0; i < 4 * default_allocator::kReserveAgeEvents * limit; ++i)
            {
                const uint32_t before = cache.reserveEvents;
                void* p = heap.Allocate(48, 16);
                if (p == nullptr)
                    return false;
                made.push_back(p);
                if (cache.reserveEvents < before)
                    return true;
            }
            return false;
        }
        static void FreeAll(Heap& heap, std::vector<void*>& made)
        {
            for (void* p : made)
                heap.Deallocate(p);
            made.clear();
        }

        // Frees blocks in order; their order numbers continue from *order.
        static void FreeInOrder(Heap& heap, const std::vector<char*>& blocks, std::map<char*, int>& freedAt, int& order)
        {
            for (char* p : blocks)
            {
                freedAt[p] = order++;
                heap.Deallocate(p);
            }
        }
    };

    // Blocks freed before an age and after it: once the list's own blocks are gone, the
    // reserve serves the last freed first, every fresh block before the aged ones, and
    // every reserved block of the class comes back without the system.
    TEST_F(ThreadBlockCacheReserveAgeTest, TheReserveServesTheLastBatchHandedOnFirst)
    {
        Heap heap("reserve", true);
        const ThreadBlockCache& cache = Record(heap);
        std::vector<char*> later = Make(heap, 12 * m_Limit, 1);
        std::vector<char*> earlier = Make(heap, 8 * m_Limit, 2);
        std::map<char*, int> freedAt;
        int order = 0;
        FreeInOrder(heap, earlier, freedAt, order);
        std::vector<void*> others;
        ASSERT_TRUE(MakeOthersUntilAged(heap, others));
        const uint32_t aged = cache.reserves[m_Class].agedCount;
        EXPECT_GT(aged, 0u);
        EXPECT_EQ(aged, cache.reserves[m_Class].count) << "every reserved block turned aged";
        FreeInOrder(heap, later, freedAt, order);
        EXPECT_GT(cache.reserves[m_Class].count, aged) << "fresh blocks joined the aged ones";
        EXPECT_EQ(cache.reserves[m_Class].agedCount, aged);

        const long held = ClassBlocks();
        const size_t inList = cache.lists[m_Class].count;
        const size_t reserved = cache.reserves[m_Class].count;
        ASSERT_EQ((size_t)held, inList + reserved);
        std::vector<char*> again = Make(heap, (size_t)held, 3);
        ASSERT_EQ(again.size(), (size_t)held);
        EXPECT_EQ(ClassBlocks(), held) << "served without the system";
        EXPECT_EQ(cache.reserves[m_Class].count, 0u);
        int misordered = 0;
        for (size_t i = inList + 1; i < again.size(); ++i)
        {
            ASSERT_EQ(freedAt.count(again[i]), 1u);
            if (freedAt[again[i]] >= freedAt[again[i - 1]])
                ++misordered;
        }
        EXPECT_EQ(misordered, 0) << "reserved blocks come back last freed first";
        EXPECT_EQ(heap.GetAllocationCount(), (int)(held + others.size()));
        EXPECT_EQ(FreeAndCountDamaged(heap, again, 3), 0);
        FreeAll(heap, others);
    }

    // Lists that swing between full and empty (a drain, then a refill, over and over) and
    // short runs of drains keep nothing in the reserve: their excess goes back to the system.
    TEST_F(ThreadBlockCacheReserveAgeTest, ListsSwingingBetweenFullAndEmptyKeepNothingInTheReserve)
    {
        Heap heap("reserve", true);
        std::vector<char*> blocks = Make(heap, 4 * m_Limit, 1);
        ASSERT_EQ(blocks.size(), 4 * (size_t)m_Limit);
        for (uint32_t round = 0; round < 4 * default_allocator::kReserveStreak; ++round)
        {
            SCOPED_TRACE(testing::Message() << "round " << round);
            // One list's worth and one more: the list overflows at least once.
            std::vector<char*> part(blocks.end() - (m_Limit + 1), blocks.end());
            blocks.resize(blocks.size() - part.size());
            for (char* p : part)
                heap.Deallocate(p);
            EXPECT_EQ(heap.GetReserveBytes(), 0u);
            std::vector<char*> again = Make(heap, m_Limit + 1, 1);
            ASSERT_EQ(again.size(), (size_t)m_Limit + 1);
            EXPECT_EQ(heap.GetReserveBytes(), 0u);
            blocks.insert(blocks.end(), again.begin(), again.end());
        }
        const size_t parked = heap.GetCurrentThreadCachedBlockCount();
        EXPECT_EQ(ClassBlocks(), (long)(blocks.size() + parked)) << "no block waits anywhere else";
        // Fewer drains in a row than the run that starts a reserve.
        const size_t fewer = (default_allocator::kReserveStreak - 1) * m_Batch;
        std::vector<char*> part(blocks.end() - fewer, blocks.end());
        blocks.resize(blocks.size() - fewer);
        for (char* p : part)
            heap.Deallocate(p);
        EXPECT_EQ(heap.GetReserveBytes(), 0u);
        for (char* p : blocks)
            heap.Deallocate(p);
    }

    // A reserved block that waits unused through two ages goes back to the system, one
    // that waited through one stays; the heap's figures and the cap's count follow.
    TEST_F(ThreadBlockCacheReserveAgeTest, UnusedReservedBlocksGoBackAfterTwoAges)
    {
        Heap heap("reserve", true);
        const ThreadBlockCache& cache = Record(heap);
        std::vector<char*> later = Make(heap, 12 * m_Limit, 4);
        std::vector<char*> earlier = Make(heap, 8 * m_Limit, 5);
        EXPECT_EQ(FreeAndCountDamaged(heap, earlier, 5), 0);
        const uint32_t first = cache.reserves[m_Class].count;
        ASSERT_GT(first, 0u);
        std::vector<void*> others;
        ASSERT_TRUE(MakeOthersUntilAged(heap, others));
        EXPECT_EQ(ClassBlocks(), (long)(later.size() + cache.lists[m_Class].count + first)) << "one age: all kept";
        EXPECT_EQ(FreeAndCountDamaged(heap, later, 4), 0);
        const uint32_t second = cache.reserves[m_Class].count - first;
        ASSERT_GT(second, 0u);

        ASSERT_TRUE(MakeOthersUntilAged(heap, others));
        EXPECT_EQ(cache.reserves[m_Class].count, second) << "the first blocks went, the second ones turned aged";
        EXPECT_EQ(cache.reserves[m_Class].agedCount, second);
        EXPECT_EQ(ClassBlocks(), (long)(cache.lists[m_Class].count + second));
        ASSERT_TRUE(MakeOthersUntilAged(heap, others));
        EXPECT_EQ(cache.reserves[m_Class].count, 0u);
        EXPECT_EQ(ClassBlocks(), (long)cache.lists[m_Class].count);
        EXPECT_EQ(heap.GetReserveBytes(), 0u) << "the other class's blocks are all live";
        EXPECT_EQ(heap.GetAllocationCount(), (int)others.size());
        FreeAll(heap, others);
        EXPECT_EQ(heap.GetAllocationCount(), 0);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetBookkeepingBytes(), 0u);

        // What is left still serves, and new blocks come from the system again.
        std::vector<char*> again = Make(heap, 4 * m_Limit, 6);
        EXPECT_EQ(again.size(), 4 * (size_t)m_Limit);
        EXPECT_EQ(heap.GetAllocationCount(), 4 * (int)m_Limit);
        EXPECT_EQ(FreeAndCountDamaged(heap, again, 6), 0);
    }

    // A block more aligned than 16 whose gap happens to be a class block's parks when it is
    // freed and serves a request of alignment 16 of its class; with any other gap it goes
    // straight back. Threads make and free both kinds and end with blocks parked: each one
    // goes back to the system at the start the system handed out.
    TEST(ThreadBlockCacheAlignedTest, AlignedBlocksGoBackToTheSystemAtTheirOwnStart)
    {
        const size_t liveAtStart = OffsetSystem::Live();
        const int badFreesAtStart = OffsetSystem::s_BadFrees.load();
        {
            MorvaDefaultAllocator<OffsetSystem> heap("aligned", true);
            OffsetSystem::s_Mode = OffsetSystem::kClassLike;
            char* classLike = (char*)heap.Allocate(100, 64);
            ASSERT_NE(classLike, nullptr);
            EXPECT_EQ((uintptr_t)classLike % 64, 0u);
            const size_t parkedBefore = heap.GetCurrentThreadCachedBlockCount();
            heap.Deallocate(classLike);
            EXPECT_EQ(heap.GetCurrentThreadCachedBlockCount(), parkedBefore + 1) << "parked like a class block";
            char* served = (char*)heap.Allocate(110, 16);
            EXPECT_EQ(served, classLike) << "the parked block serves its class";
            Fill(served, 110, 7);
            EXPECT_EQ(heap.GetAllocationSize(served), 110u);

            OffsetSystem::s_Mode = OffsetSystem::kLineStart;
            char* wideGap = (char*)heap.Allocate(100, 64);
            ASSERT_NE(wideGap, nullptr);
            EXPECT_EQ((uintptr_t)wideGap % 64, 0u);
            heap.Deallocate(wideGap);
            EXPECT_EQ(heap.GetCurrentThreadCachedBlockCount(), parkedBefore) << "another gap goes straight back";
            EXPECT_TRUE(Holds(served, 110, 7));
            heap.Deallocate(served);

            OffsetSystem::s_Mode = OffsetSystem::kAlternate;
            const int kThreads = 4;
            const int kRounds = (int)(400 * threads_test::kStressScale) + 10;
            std::atomic<int> damaged{ 0 };
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
            {
                threads.emplace_back([&, t] {
                    std::mt19937 random(300 + t);
                    std::vector<std::pair<char*, size_t>> blocks;
                    for (int round = 0; round < kRounds; ++round)
                    {
                        const size_t size = 1 + random() % 4096;
                        const size_t alignment = random() % 2 == 0 ? 64 : 16;
                        char* p = (char*)heap.Allocate(size, alignment);
                        if (p == nullptr || (uintptr_t)p % alignment != 0)
                        {
                            ++damaged;
                            continue;
                        }
                        Fill(p, size, (unsigned char)size);
                        blocks.emplace_back(p, size);
                        if (blocks.size() > 16)
                        {
                            const size_t at = random() % blocks.size();
                            if (!Holds(blocks[at].first, blocks[at].second, (unsigned char)blocks[at].second))
                                ++damaged;
                            heap.Deallocate(blocks[at].first);
                            blocks[at] = blocks.back();
                            blocks.pop_back();
                        }
                    }
                    for (const auto& block : blocks)
                        heap.Deallocate(block.first);
                });
            }
            for (std::thread& thread : threads)
                thread.join();
            EXPECT_EQ(damaged.load(), 0);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
            EXPECT_GT(heap.GetSharedCachedBlockCount(), 0u) << "the ended threads' parked blocks";
        }
        OffsetSystem::s_Mode = OffsetSystem::kClassLike;
        EXPECT_EQ(OffsetSystem::s_BadFrees.load(), badFreesAtStart) << "a free of an address the system never handed out";
        EXPECT_EQ(OffsetSystem::Live(), liveAtStart) << "system blocks left";
    }

    // [SECTION] The new/delete allocator
    TEST_F(ThreadBlockCacheTest, NewDeleteBlocksParkUnownedAndAreReused)
    {
        {
            CachedNewDelete newDelete("IOS new_delete", true);
            char* p = (char*)newDelete.Allocate(100, 16);
            EXPECT_TRUE(newDelete.Owns(p));
            EXPECT_GE(newDelete.GetAllocationSize(p), 112u) << "made for its class";
            EXPECT_TRUE(newDelete.DeallocateIfOwned(p));
            EXPECT_FALSE(newDelete.Owns(p));
            EXPECT_TRUE(newDelete.DeallocateIfOwned(p)) << "deleting a parked block again is ignored";
            const long live = CountingSystem::s_Live.load();
            char* q = (char*)newDelete.Allocate(110, 16);
            EXPECT_EQ(q, p) << "the parked block serves the next request of its class";
            EXPECT_EQ(CountingSystem::s_Live.load(), live);
            EXPECT_TRUE(newDelete.Owns(q));
            newDelete.Deallocate(q);
            EXPECT_EQ(newDelete.GetAllocationCount(), 0) << "no statistics";
        }
        ExpectNoSystemBlocksLeft();
    }

    TEST_F(ThreadBlockCacheTest, NewDeleteBlocksOfEndedThreadsGoBackToTheSystem)
    {
        {
            CachedNewDelete newDelete("IOS new_delete", true);
            std::vector<void*> handed(64);
            std::thread maker([&] {
                for (void*& p : handed)
                    p = newDelete.Allocate(48, 16);
            });
            maker.join();
            const long live = CountingSystem::s_Live.load();
            std::thread freer([&] {
                for (void* p : handed)
                    newDelete.Deallocate(p);  // parked on a thread that then ends
            });
            freer.join();
            EXPECT_EQ(CountingSystem::s_Live.load(), live - 64);
        }
        ExpectNoSystemBlocksLeft();
    }
}
