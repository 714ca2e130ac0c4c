// The job-temporary allocator as standalone instances, overflowing to a recording
// allocator. Routing of label 2 through the memory manager is tested with the manager.
#include <gtest/gtest.h>

#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/ThreadBlockCache.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"
#include "Runtime/Core/Tests/RecordingAllocator.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace threadsafe_linear_allocator_tests
{

using memory_test::OutputCapture;
using memory_test::ScopedRecordingOverflow;
using memory_test::WithRecordingOverflow;

namespace
{
    const char* const kInvalidPointer = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";
    const char* const kFourFramesOld =
        "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
    const char* const kRemaining =
        "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";

    const int kBlockSize = 256 * 1024;
    const int kMaxBlocks = 64;

    bool IsAligned(const void* p, size_t alignment) { return ((uintptr_t)p & (alignment - 1)) == 0; }

    int CountLogs(const OutputCapture& capture, const char* message, int logType)
    {
        int count = 0;
        for (const memory_test::LogRecord& record : capture.logs)
            count += record.message == message && record.logType == logType;
        return count;
    }

    // Blocks from the system allocator, refusable once the allocator is built.
    std::atomic<bool> s_RefuseBlocks{false};
    void* TestSystemMalloc(size_t size) { return s_RefuseBlocks ? nullptr : malloc(size); }

    ThreadsafeLinearAllocator::Services TestServices()
    {
        ThreadsafeLinearAllocator::Services services = WithRecordingOverflow(ThreadsafeLinearAllocator::kDefaultServices);
        services.systemMalloc = &TestSystemMalloc;
        return services;
    }

    class JobTempAllocatorTest : public ::testing::Test
    {
    protected:
        JobTempAllocatorTest() : jobTemp(kBlockSize, kMaxBlocks, "ALLOC_TEMP_JOB", TestServices()) {}
        ~JobTempAllocatorTest() override { s_RefuseBlocks = false; }

        // Every block given back, from the blocks and from the overflow, leaves nothing used
        // and nothing logged.
        void FreeAllAndExpectNothingLeft(void* reused, const std::vector<void*>& live, const std::vector<void*>& spilled)
        {
            jobTemp.Deallocate(reused);
            for (void* p : live)
                jobTemp.Deallocate(p);
            for (void* p : spilled)
                jobTemp.Deallocate(p);
            EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
            EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
            EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
        }

        OutputCapture capture;
        ScopedRecordingOverflow overflow;  // outlives the allocator
        ThreadsafeLinearAllocator jobTemp;
    };

    TEST_F(JobTempAllocatorTest, BlockAllocationsAreAlignedDisjointAndOwned)
    {
        EXPECT_EQ(jobTemp.GetReservedBytes(), (size_t)kBlockSize);
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        std::vector<char*> blocks;
        for (size_t alignment : { 16, 32, 64, 256, 4096 })
        {
            char* p = (char*)jobTemp.Allocate(100, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, alignment)) << alignment;
            EXPECT_TRUE(jobTemp.Owns(p));
            EXPECT_EQ(jobTemp.GetAllocationSize(p), 100u);
            memset(p, (int)blocks.size(), 100);
            blocks.push_back(p);
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            for (int b = 0; b < 100; ++b)
                ASSERT_EQ(blocks[i][b], (char)i);
        EXPECT_GT(jobTemp.GetUsedBytes(), 500u);
        EXPECT_EQ(overflow.allocator.allocateCalls, 0);
        int local = 0;
        EXPECT_FALSE(jobTemp.Owns(&local));
        for (char* p : blocks)
            EXPECT_TRUE(jobTemp.DeallocateIfOwned(p));
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        EXPECT_EQ(jobTemp.GetAllocationCount(), 0);  // the base counters are not kept
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
    }

    TEST_F(JobTempAllocatorTest, DoubleFreeIsLoggedAndChangesNothing)
    {
        void* first = jobTemp.Allocate(100, 16);
        void* second = jobTemp.Allocate(100, 16);
        jobTemp.Deallocate(first);
        jobTemp.Deallocate(first);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 1);
        // Had the second free counted, the block would look idle and the frame slot empty.
        EXPECT_GT(jobTemp.GetUsedBytes(), 0u);
        for (int frame = 0; frame < 4; ++frame)
            jobTemp.OnFrameEnd(false);
        EXPECT_EQ(CountLogs(capture, kFourFramesOld, kLogTypeWarning), 1);
        jobTemp.Deallocate(second);
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 1);
    }

    class JobTempFrameAgeTest : public JobTempAllocatorTest, public ::testing::WithParamInterface<int> {};

    // Param: the frame end before which the allocation is freed (0 = never).
    TEST_P(JobTempFrameAgeTest, WarnsAtTheFourthFrameEndAnAllocationSurvives)
    {
        const int freeBefore = GetParam();
        void* p = jobTemp.Allocate(64, 16);
        for (int frame = 1; frame <= 6; ++frame)
        {
            if (frame == freeBefore)
                jobTemp.Deallocate(p);
            jobTemp.OnFrameEnd(false);
            const int expected = (freeBefore == 0 && frame >= 4) ? 1 : 0;
            EXPECT_EQ(CountLogs(capture, kFourFramesOld, kLogTypeWarning), expected) << "frame end " << frame;
        }
        if (freeBefore == 0)
            jobTemp.Deallocate(p);
    }

    INSTANTIATE_TEST_SUITE_P(FreedOrNot, JobTempFrameAgeTest, ::testing::Values(0, 1, 3, 4));

    TEST_F(JobTempAllocatorTest, AllocationsInLaterFramesAreAgedFromTheirOwnFrame)
    {
        jobTemp.OnFrameEnd(false);
        jobTemp.OnFrameEnd(false);
        void* p = jobTemp.Allocate(64, 16);  // frame slot 2
        for (int frame = 0; frame < 3; ++frame)
            jobTemp.OnFrameEnd(false);
        EXPECT_EQ(CountLogs(capture, kFourFramesOld, kLogTypeWarning), 0);
        jobTemp.OnFrameEnd(false);
        EXPECT_EQ(CountLogs(capture, kFourFramesOld, kLogTypeWarning), 1);
        jobTemp.Deallocate(p);
    }

    TEST_F(JobTempAllocatorTest, WithEveryBlockFullAndLiveRequestsGoToLabelThree)
    {
        // Each of these needs a block of its own.
        const size_t big = kBlockSize / 2 + 1;
        std::vector<void*> live;
        for (int i = 0; i < kMaxBlocks; ++i)
            live.push_back(jobTemp.Allocate(big, 16));
        EXPECT_EQ(jobTemp.GetBlockCount(), kMaxBlocks);
        EXPECT_EQ(jobTemp.GetReservedBytes(), (size_t)kMaxBlocks * kBlockSize);
        EXPECT_EQ(overflow.allocator.allocateCalls, 0);

        char* spilled = (char*)jobTemp.Allocate(big, 64);
        ASSERT_NE(spilled, nullptr);
        EXPECT_EQ(memory_test::g_LastOverflowLabel, (int)kMemTempOverflow);
        EXPECT_EQ(overflow.allocator.allocateCalls, 1);
        EXPECT_EQ(overflow.allocator.lastSize, big + 64 + 15);
        EXPECT_EQ(overflow.allocator.lastAlignment, 16u);
        EXPECT_TRUE(IsAligned(spilled, 64));
        EXPECT_TRUE(jobTemp.Owns(spilled));
        EXPECT_EQ(jobTemp.GetAllocationSize(spilled), big);
        memset(spilled, 0x77, big);
        jobTemp.Deallocate(spilled);
        EXPECT_EQ(overflow.allocator.deallocateCalls, 1);
        EXPECT_EQ(overflow.allocator.unknownFrees, 0);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
        EXPECT_FALSE(jobTemp.Owns(spilled));

        // Freeing a block's only allocation makes it current again.
        jobTemp.Deallocate(live[10]);
        live[10] = jobTemp.Allocate(big, 16);
        EXPECT_EQ(overflow.allocator.allocateCalls, 1);
        EXPECT_TRUE(jobTemp.Owns(live[10]));

        for (void* p : live)
            jobTemp.Deallocate(p);
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        EXPECT_EQ(jobTemp.GetBlockCount(), kMaxBlocks);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
    }

    // With every block full, a block is not idle until its last allocation goes, and then
    // the next request takes it at once, however few releases came before.
    TEST_F(JobTempAllocatorTest, WithEveryBlockFullTheBlockOfTheLastReleaseServesTheNextRequest)
    {
        const size_t third = 87000;  // three to a block
        std::vector<void*> live;
        for (int i = 0; i < kMaxBlocks * 3; ++i)
            live.push_back(jobTemp.Allocate(third, 16));
        ASSERT_EQ(jobTemp.GetBlockCount(), kMaxBlocks);
        ASSERT_EQ(overflow.allocator.allocateCalls, 0);
        std::vector<void*> spilled;
        spilled.push_back(jobTemp.Allocate(third, 16));
        EXPECT_EQ(overflow.allocator.allocateCalls, 1);
        void* const blockFiveStart = live[15];

        for (int i : { 15, 16 })  // block 5 keeps one
        {
            jobTemp.Deallocate(live[i]);
            live[i] = nullptr;
            spilled.push_back(jobTemp.Allocate(third, 16));
            EXPECT_EQ(overflow.allocator.allocateCalls, (int)spilled.size()) << "after releasing " << i;
        }
        jobTemp.Deallocate(live[17]);
        live[17] = nullptr;
        void* reused = jobTemp.Allocate(third, 16);
        EXPECT_EQ(overflow.allocator.allocateCalls, (int)spilled.size()) << "block 5 is idle";
        EXPECT_EQ(reused, blockFiveStart) << "block 5 starts again";

        FreeAllAndExpectNothingLeft(reused, live, spilled);
    }

    // A request that finds the locks taken by another thread does not wait for them to
    // look for an idle block: it overflows, and the look falls to the next request, which
    // must still take the idle block (chunk claims and requests too large for a chunk).
    class JobTempSkippedLookTest : public JobTempAllocatorTest, public ::testing::WithParamInterface<size_t> {};

    TEST_P(JobTempSkippedLookTest, TheNextRequestTakesTheIdleBlock)
    {
        const size_t request = GetParam();
        const size_t third = 87000;  // three to a block
        std::vector<void*> live;
        for (int i = 0; i < kMaxBlocks * 3; ++i)
            live.push_back(jobTemp.Allocate(third, 16));
        std::vector<void*> spilled;
        spilled.push_back(jobTemp.Allocate(third, 16));  // no block current now
        ASSERT_EQ(overflow.allocator.allocateCalls, 1);
        void* const blockFiveStart = live[15];
        for (int i : { 15, 16, 17 })
        {
            jobTemp.Deallocate(live[i]);
            live[i] = nullptr;
        }

        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        std::thread holder([&] {
            ThreadBlockCacheOwner::RegistryLock registry;
            held = true;
            while (!release)
                std::this_thread::yield();
        });
        while (!held)
            std::this_thread::yield();
        spilled.push_back(jobTemp.Allocate(request, 16));
        EXPECT_EQ(overflow.allocator.allocateCalls, 2) << "the look was skipped";
        release = true;
        holder.join();

        void* reused = jobTemp.Allocate(request, 16);
        EXPECT_EQ(overflow.allocator.allocateCalls, 2) << "block 5 is idle";
        EXPECT_EQ(reused, blockFiveStart) << "block 5 starts again";

        FreeAllAndExpectNothingLeft(reused, live, spilled);
    }
    // A chunk's request, one too large for a chunk.
    INSTANTIATE_TEST_SUITE_P(ChunkOrShared, JobTempSkippedLookTest, ::testing::Values(100, 20000));

    // Blocks at chosen addresses: runs of neighbouring blocks in regions a power of two
    // apart, as the system hands them out from its per-thread regions. Other requests
    // (the allocator's tables) come from malloc.
    struct PlacedBlocks
    {
        static const int kBlock = 16 * 1024;
        static const int kRuns = 5;
        static const int kPerRun = 12;
        static const size_t kRunDistance = (size_t)kBlock * 512 * 2;  // a multiple of every window period
        static const size_t kSpacing = kBlock + 64;  // a gap after each block
        static char* s_Region;
        static int s_Handed;

        static void* Malloc(size_t size)
        {
            if (size != (size_t)kBlock)
                return malloc(size);
            if (s_Handed >= kRuns * kPerRun)
                return nullptr;
            const int run = s_Handed % kRuns;  // the runs grow side by side
            const int step = s_Handed / kRuns;
            ++s_Handed;
            return s_Region + (size_t)run * kRunDistance + 4096 + (size_t)step * kSpacing;
        }
        static void Free(void* pointer)
        {
            if ((char*)pointer < s_Region || (char*)pointer >= s_Region + kRuns * kRunDistance)
                free(pointer);
        }
    };
    char* PlacedBlocks::s_Region = nullptr;
    int PlacedBlocks::s_Handed = 0;

    TEST(JobTempBlockLookupTest, EveryAddressOfEveryBlockIsFoundAndNoOther)
    {
        const size_t regionBytes = PlacedBlocks::kRuns * PlacedBlocks::kRunDistance;
        void* region = mmap(nullptr, regionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(region, MAP_FAILED);
        PlacedBlocks::s_Region = (char*)region;
        PlacedBlocks::s_Handed = 0;
        {
            OutputCapture capture;
            ScopedRecordingOverflow overflow;
            ThreadsafeLinearAllocator::Services services = WithRecordingOverflow(ThreadsafeLinearAllocator::kDefaultServices);
            services.systemMalloc = &PlacedBlocks::Malloc;
            services.systemFree = &PlacedBlocks::Free;
            const int blocks = PlacedBlocks::kRuns * PlacedBlocks::kPerRun;
            ThreadsafeLinearAllocator jobTemp(PlacedBlocks::kBlock, blocks, "ALLOC_TEMP_JOB", services);

            // One allocation fills a block: each makes the next.
            const size_t fill = PlacedBlocks::kBlock - 16 - 15 - 1;
            std::vector<char*> live;
            for (int i = 0; i < blocks; ++i)
                live.push_back((char*)jobTemp.Allocate(fill, 16));
            ASSERT_EQ(jobTemp.GetBlockCount(), blocks);
            ASSERT_EQ(overflow.allocator.allocateCalls, 0);

            for (int run = 0; run < PlacedBlocks::kRuns; ++run)
            {
                char* runStart = PlacedBlocks::s_Region + (size_t)run * PlacedBlocks::kRunDistance + 4096;
                for (int step = 0; step < PlacedBlocks::kPerRun; ++step)
                {
                    char* block = runStart + (size_t)step * PlacedBlocks::kSpacing;
                    for (size_t offset : { (size_t)0, (size_t)1, (size_t)PlacedBlocks::kBlock / 2, (size_t)PlacedBlocks::kBlock - 1 })
                        EXPECT_TRUE(jobTemp.Owns(block + offset)) << "run " << run << " block " << step << " +" << offset;
                    for (char* outside : { block - 1, block + PlacedBlocks::kBlock, block + PlacedBlocks::kBlock + 63 })
                        EXPECT_FALSE(jobTemp.Owns(outside)) << "run " << run << " block " << step << " outside";
                }
            }
            for (char* p : live)
                jobTemp.Deallocate(p);
            EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
            EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
        }
        munmap(region, regionBytes);
    }

    TEST_F(JobTempAllocatorTest, IdleBlocksAreReusedBeforeNewOnesAreMade)
    {
        const size_t quarter = kBlockSize / 4 - 64;
        std::vector<void*> firstBlock;
        for (int i = 0; i < 4; ++i)
            firstBlock.push_back(jobTemp.Allocate(quarter, 16));
        void* secondBlock = jobTemp.Allocate(quarter, 16);  // block 0 is full
        EXPECT_EQ(jobTemp.GetBlockCount(), 2);
        for (void* p : firstBlock)
            jobTemp.Deallocate(p);
        std::vector<void*> more;
        for (int i = 0; i < 6; ++i)  // fills block 1, then block 0 takes over
            more.push_back(jobTemp.Allocate(quarter, 16));
        EXPECT_EQ(jobTemp.GetBlockCount(), 2);
        EXPECT_EQ(overflow.allocator.allocateCalls, 0);
        jobTemp.Deallocate(secondBlock);
        for (void* p : more)
            jobTemp.Deallocate(p);
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
    }

    TEST_F(JobTempAllocatorTest, WhenNoNewBlockCanBeMadeRequestsOverflow)
    {
        s_RefuseBlocks = true;
        const size_t half = kBlockSize / 2;
        void* a = jobTemp.Allocate(half, 16);
        void* b = jobTemp.Allocate(half, 16);
        EXPECT_EQ(jobTemp.GetBlockCount(), 1);
        EXPECT_EQ(overflow.allocator.allocateCalls, 1);
        overflow.allocator.refuse = true;
        EXPECT_EQ(jobTemp.Allocate(half, 16), nullptr);
        overflow.allocator.refuse = false;
        jobTemp.Deallocate(b);
        // With no overflow block live (the refused one included), label 3's blocks are not
        // taken for ours.
        void* foreign = overflow.allocator.Allocate(32, 16);
        EXPECT_FALSE(jobTemp.Owns(foreign));
        overflow.allocator.Deallocate(foreign);
        jobTemp.Deallocate(a);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
    }

    class JobTempBoundaryTest : public ::testing::TestWithParam<size_t> {};

    TEST_P(JobTempBoundaryTest, BlockSizeMinusAlignmentMinusFifteenOverflows)
    {
        const size_t alignment = GetParam();
        const size_t limit = kBlockSize - alignment - 15;
        ScopedRecordingOverflow overflow;
        ThreadsafeLinearAllocator jobTemp(kBlockSize, kMaxBlocks, "ALLOC_TEMP_JOB", TestServices());

        void* fits = jobTemp.Allocate(limit - 1, alignment);
        EXPECT_EQ(overflow.allocator.allocateCalls, 0);
        EXPECT_TRUE(IsAligned(fits, alignment));
        jobTemp.Deallocate(fits);

        void* spills = jobTemp.Allocate(limit, alignment);
        EXPECT_EQ(overflow.allocator.allocateCalls, 1);
        EXPECT_TRUE(IsAligned(spills, alignment));
        jobTemp.Deallocate(spills);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
        EXPECT_EQ(jobTemp.GetBlockCount(), 1);
    }

    INSTANTIATE_TEST_SUITE_P(Alignments, JobTempBoundaryTest, ::testing::Values(16, 64, 4096));

    TEST_F(JobTempAllocatorTest, ReallocateKeepsWhatFitsAndMovesTheRest)
    {
        char* p = (char*)jobTemp.Allocate(1000, 16);
        for (int i = 0; i < 1000; ++i)
            p[i] = (char)(i * 7);
        EXPECT_EQ(jobTemp.Reallocate(p, 10, 16), p);
        EXPECT_EQ(jobTemp.GetAllocationSize(p), 1000u);

        char* grown = (char*)jobTemp.Reallocate(p, 5000, 16);
        ASSERT_NE(grown, p);
        EXPECT_EQ(jobTemp.GetAllocationSize(grown), 5000u);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(grown[i], (char)(i * 7)) << i;

        // A stricter alignment than the block has moves it too (unless it already fits).
        char* realigned = (char*)jobTemp.Reallocate(grown, 100, 8192);
        EXPECT_TRUE(IsAligned(realigned, 8192));
        EXPECT_EQ(realigned[99], (char)(99 * 7));

        // Nowhere to move: null, and the old block stays.
        overflow.allocator.refuse = true;
        EXPECT_EQ(jobTemp.Reallocate(realigned, 2 * kBlockSize, 16), nullptr);
        EXPECT_EQ(jobTemp.GetAllocationSize(realigned), realigned == grown ? 5000u : 100u);
        jobTemp.Deallocate(realigned);
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
    }

    TEST_F(JobTempAllocatorTest, ShutDownWithLiveBlocksWarnsOnce)
    {
        jobTemp.OnFrameEnd(true);
        EXPECT_EQ(CountLogs(capture, kRemaining, kLogTypeWarning), 0);
        // Live allocations in two blocks still give one warning.
        void* a = jobTemp.Allocate(kBlockSize / 2, 16);
        void* b = jobTemp.Allocate(kBlockSize / 2, 16);
        EXPECT_EQ(jobTemp.GetBlockCount(), 2);
        jobTemp.OnFrameEnd(true);
        EXPECT_EQ(CountLogs(capture, kRemaining, kLogTypeWarning), 1);
        jobTemp.Deallocate(a);
        jobTemp.Deallocate(b);
        jobTemp.OnFrameEnd(true);
        EXPECT_EQ(CountLogs(capture, kRemaining, kLogTypeWarning), 1);
    }

    // A thread carves small allocations from a chunk of its own. When it ends, the chunk
    // goes back: what it made and handed over still counts until freed, the rest of the
    // chunk frees its block, and its allocations age from their frame as any other.
    TEST_F(JobTempAllocatorTest, AThreadEndingWithAChunkLeavesOnlyWhatItHandedOver)
    {
        std::vector<void*> handed;
        std::thread worker([&] {
            std::vector<void*> own;
            for (int i = 0; i < 20; ++i)
                (i % 2 == 0 ? own : handed).push_back(jobTemp.Allocate(64, 16));
            for (void* p : own)
                jobTemp.Deallocate(p);
        });
        worker.join();
        EXPECT_GT(jobTemp.GetUsedBytes(), 0u);
        EXPECT_LE(jobTemp.GetUsedBytes(), 20u * (64 + 31)) << "the chunk's uncarved room does not count";
        for (int frame = 1; frame <= 4; ++frame)
            jobTemp.OnFrameEnd(false);
        EXPECT_EQ(CountLogs(capture, kFourFramesOld, kLogTypeWarning), 1) << "the ended thread's allocations still age";
        for (void* p : handed)
            jobTemp.Deallocate(p);
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        jobTemp.OnFrameEnd(true);
        EXPECT_EQ(CountLogs(capture, kRemaining, kLogTypeWarning), 0);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
        // The block is whole again: a request as large as the block allows fits it.
        void* large = jobTemp.Allocate(kBlockSize - 16 - 15 - 1, 16);
        EXPECT_EQ(overflow.allocator.allocateCalls, 0);
        EXPECT_EQ(jobTemp.GetBlockCount(), 1);
        jobTemp.Deallocate(large);
    }

    // [SECTION] Concurrency
    // Threads allocate, hand their blocks to a shared pool and free blocks others made,
    // while frames end on this thread. Small blocks force switching, reuse and overflow.
    TEST(JobTempAllocatorStressTest, BlocksFreedOnOtherThreadsComeBackWhole)
    {
        const int kThreads = 6;
        const int kMaxIterations = 40000;
        const auto kBudget = std::chrono::milliseconds(400);

        OutputCapture capture;
        ScopedRecordingOverflow overflow;
        ThreadsafeLinearAllocator jobTemp(16 * 1024, 8, "ALLOC_TEMP_JOB", TestServices());

        struct Item
        {
            unsigned char* data;
            size_t size;
            unsigned char seed;
        };
        std::mutex poolMutex;
        std::deque<Item> pool;
        std::atomic<int> corrupted{0};
        std::atomic<int> failed{0};
        std::atomic<bool> stop{false};

        auto check = [&](const Item& item) {
            for (size_t i = 0; i < item.size; ++i)
                if (item.data[i] != (unsigned char)(item.seed + i))
                {
                    corrupted.fetch_add(1);
                    return;
                }
        };

        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, t] {
                std::mt19937 random(1234 + t);
                for (int i = 0; i < kMaxIterations && !stop.load(std::memory_order_relaxed); ++i)
                {
                    const unsigned roll = random() % 64;
                    const size_t size = roll == 0 ? 20000 : 1 + random() % 2000;  // some overflow
                    const size_t alignment = size_t(16) << (random() % 3);
                    unsigned char* data = (unsigned char*)jobTemp.Allocate(size, alignment);
                    if (data == nullptr || !IsAligned(data, alignment))
                    {
                        failed.fetch_add(1);
                        continue;
                    }
                    const unsigned char seed = (unsigned char)random();
                    for (size_t b = 0; b < size; ++b)
                        data[b] = (unsigned char)(seed + b);

                    Item victim = { nullptr, 0, 0 };
                    {
                        std::lock_guard<std::mutex> lock(poolMutex);
                        pool.push_back({ data, size, seed });
                        if (pool.size() > 24)
                        {
                            const size_t pick = random() % pool.size();
                            victim = pool[pick];
                            pool.erase(pool.begin() + (long)pick);
                        }
                    }
                    if (victim.data != nullptr)
                    {
                        check(victim);
                        jobTemp.Deallocate(victim.data);
                    }
                }
            });
        }

        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < kBudget)
        {
            jobTemp.OnFrameEnd(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        for (const Item& item : pool)
        {
            check(item);
            jobTemp.Deallocate(item.data);
        }

        EXPECT_EQ(corrupted.load(), 0);
        EXPECT_EQ(failed.load(), 0);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
        // No block has a live allocation left, and nothing is left in label 3.
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        jobTemp.OnFrameEnd(true);
        EXPECT_EQ(CountLogs(capture, kRemaining, kLogTypeWarning), 0);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
        EXPECT_EQ(overflow.allocator.unknownFrees, 0);
        EXPECT_GT(overflow.allocator.allocateCalls, 0);
        EXPECT_LE(jobTemp.GetBlockCount(), 8);
    }
}

namespace
{
    // Requests too large for a chunk are carved from the current block without the lock,
    // while threads that found it full switch or reset it under the lock. With pairs freed
    // at once the block goes idle all the time: a reset must never hand out room another
    // thread is still using.
    TEST(JobTempAllocatorStressTest, IdleBlockResetsNeverOverlapLiveAllocations)
    {
        const int kThreads = 16;  // more than cores: threads are preempted inside the lock
        const int kIterations = 60000;

        OutputCapture capture;
        ScopedRecordingOverflow overflow;
        ThreadsafeLinearAllocator jobTemp(8 * 1024, 8, "ALLOC_TEMP_JOB", TestServices());
        std::atomic<int> corrupted{0};
        std::atomic<int> failed{0};

        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, t] {
                std::mt19937 random(777 + t);
                unsigned char* live[2] = { nullptr, nullptr };
                size_t sizes[2] = { 0, 0 };
                unsigned char seeds[2] = { 0, 0 };
                for (int i = 0; i < kIterations; ++i)
                {
                    const int slot = i & 1;
                    if (live[slot] != nullptr)
                    {
                        for (size_t b = 0; b < sizes[slot]; ++b)
                            if (live[slot][b] != (unsigned char)(seeds[slot] + b))
                            {
                                corrupted.fetch_add(1);
                                break;
                            }
                        jobTemp.Deallocate(live[slot]);
                        live[slot] = nullptr;
                    }
                    const size_t size = 500 + random() % 1000;  // past a quarter of a chunk
                    unsigned char* data = (unsigned char*)jobTemp.Allocate(size, 16);
                    if (data == nullptr)
                    {
                        failed.fetch_add(1);
                        continue;
                    }
                    const unsigned char seed = (unsigned char)random();
                    for (size_t b = 0; b < size; ++b)
                        data[b] = (unsigned char)(seed + b);
                    live[slot] = data;
                    sizes[slot] = size;
                    seeds[slot] = seed;
                }
                for (unsigned char* p : live)
                    jobTemp.Deallocate(p);
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        EXPECT_EQ(corrupted.load(), 0);
        EXPECT_EQ(failed.load(), 0);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
        EXPECT_EQ(overflow.allocator.unknownFrees, 0);
    }
}

namespace
{
    // As jobs free what other threads allocated: each thread hands its blocks to the next
    // through a ring and frees what the previous one handed it, with sizes on both sides
    // of every edge (a chunk's share, a chunk, the block, past the block) and more alive
    // than the blocks hold, so that threads find no block current, skip looks another
    // thread runs, and overflow. Once all is freed the blocks serve again.
    TEST(JobTempAllocatorStressTest, MixedSizesHandedBetweenThreadsWithEveryBlockFull)
    {
        const int kThreads = 4;
        const int kIterations = 30000;
        const int kBlock = 16 * 1024;  // chunks of 4 KiB: up to 1 KiB from a chunk
        const size_t kRing = 64;
        const size_t kEdges[] = { 1000, 1024, 1100, 4096, 5000, (size_t)kBlock - 31, (size_t)kBlock - 32, (size_t)kBlock + 1 };

        OutputCapture capture;
        ScopedRecordingOverflow overflow;
        ThreadsafeLinearAllocator jobTemp(kBlock, 4, "ALLOC_TEMP_JOB", TestServices());

        struct Item
        {
            unsigned char* data;
            size_t size;
            unsigned char seed;
        };
        struct Ring
        {
            std::mutex mutex;
            std::deque<Item> items;
        };
        std::vector<Ring> rings(kThreads);
        std::atomic<int> corrupted{0};
        std::atomic<int> failed{0};

        auto release = [&](const Item& item) {
            for (size_t b = 0; b < item.size; ++b)
                if (item.data[b] != (unsigned char)(item.seed + b))
                {
                    corrupted.fetch_add(1);
                    break;
                }
            jobTemp.Deallocate(item.data);
        };

        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&, t] {
                std::mt19937 random(4321 + t);
                Ring& out = rings[t];
                Ring& in = rings[(t + kThreads - 1) % kThreads];
                for (int i = 0; i < kIterations; ++i)
                {
                    const unsigned roll = random() % 16;
                    const size_t size = roll < 8 ? kEdges[roll] + random() % 3 - 1 : 16 + random() % 900;
                    unsigned char* data = (unsigned char*)jobTemp.Allocate(size, 16);
                    if (data == nullptr || !IsAligned(data, 16))
                    {
                        failed.fetch_add(1);
                        continue;
                    }
                    const unsigned char seed = (unsigned char)random();
                    for (size_t b = 0; b < size; ++b)
                        data[b] = (unsigned char)(seed + b);
                    Item own = { data, size, seed };
                    {
                        std::lock_guard<std::mutex> lock(out.mutex);
                        if (out.items.size() < kRing)
                        {
                            out.items.push_back(own);
                            own.data = nullptr;
                        }
                    }
                    if (own.data != nullptr)
                        release(own);
                    Item handed = { nullptr, 0, 0 };
                    {
                        std::lock_guard<std::mutex> lock(in.mutex);
                        if (!in.items.empty())
                        {
                            handed = in.items.front();
                            in.items.pop_front();
                        }
                    }
                    if (handed.data != nullptr)
                        release(handed);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (Ring& ring : rings)
            for (const Item& item : ring.items)
                release(item);

        EXPECT_EQ(corrupted.load(), 0);
        EXPECT_EQ(failed.load(), 0);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
        EXPECT_EQ(overflow.allocator.unknownFrees, 0);
        EXPECT_GT(overflow.allocator.allocateCalls, 0);
        EXPECT_LE(jobTemp.GetBlockCount(), 4);

        // Every block is idle: requests on both sides of the chunk edge are served by blocks.
        const int spilledBefore = overflow.allocator.allocateCalls;
        void* small = jobTemp.Allocate(100, 16);
        void* shared = jobTemp.Allocate(5000, 16);
        EXPECT_EQ(overflow.allocator.allocateCalls, spilledBefore);
        jobTemp.Deallocate(small);
        jobTemp.Deallocate(shared);
        jobTemp.OnFrameEnd(true);
        EXPECT_EQ(CountLogs(capture, kRemaining, kLogTypeWarning), 0);
    }
}

namespace
{
    // A thread may still allocate after its caches were given back at its end: in the
    // destructor of a thread-specific value that runs after theirs, up to the last round
    // the system makes. It must not take a cache again then: its record would stay linked
    // while the thread's storage goes to the next thread, which would link it again, into
    // itself or over others' records (counts lost: a block started again under live
    // allocations).
    struct LateUse
    {
#if defined(MORVA_TSAN)
        // The thread sanitizer ends its own record of a thread in the last round: nothing
        // instrumented may run there.
        static const int kRounds = PTHREAD_DESTRUCTOR_ITERATIONS - 1;
#else
        static const int kRounds = PTHREAD_DESTRUCTOR_ITERATIONS;
#endif
        static inline ThreadsafeLinearAllocator* s_JobTemp = nullptr;
        static inline pthread_key_t s_Key;
        static inline std::mutex s_Mutex;
        static inline std::vector<void*> s_Handed;  // freed by the test's thread

        static void Destructor(void* value)
        {
            const intptr_t round = (intptr_t)value;
            void* kept = s_JobTemp->Allocate(48, 16);
            s_JobTemp->Deallocate(s_JobTemp->Allocate(64, 16));
            {
                std::lock_guard<std::mutex> lock(s_Mutex);
                s_Handed.push_back(kept);
            }
            if (round < kRounds)
                pthread_setspecific(s_Key, (void*)(round + 1));
        }
    };

    TEST(JobTempAllocatorStressTest, ThreadsUsingItInTheirLastExitHooksLeaveNoRecordBehind)
    {
        threads_test::Watchdog watchdog("a thread's record linked after its end", 60);
        OutputCapture capture;
        ScopedRecordingOverflow overflow;
        ThreadsafeLinearAllocator jobTemp(16 * 1024, 8, "ALLOC_TEMP_JOB", TestServices());
        // This thread takes a record first, so the exit hook's key precedes the one below.
        jobTemp.Deallocate(jobTemp.Allocate(64, 16));
        LateUse::s_JobTemp = &jobTemp;
        ASSERT_EQ(pthread_key_create(&LateUse::s_Key, LateUse::Destructor), 0);

        for (int i = 0; i < 24; ++i)
        {
            std::thread thread([&] {
                jobTemp.Deallocate(jobTemp.Allocate(100, 16));
                pthread_setspecific(LateUse::s_Key, (void*)1);
            });
            thread.join();
            jobTemp.OnFrameEnd(false);  // counts over every linked record
        }
        pthread_key_delete(LateUse::s_Key);

        EXPECT_GT(jobTemp.GetUsedBytes(), 0u) << "the kept allocations";
        for (void* p : LateUse::s_Handed)
            jobTemp.Deallocate(p);
        LateUse::s_Handed.clear();
        EXPECT_EQ(jobTemp.GetUsedBytes(), 0u);
        jobTemp.OnFrameEnd(true);
        EXPECT_EQ(CountLogs(capture, kRemaining, kLogTypeWarning), 0);
        EXPECT_EQ(CountLogs(capture, kInvalidPointer, kLogTypeError), 0);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
    }
}

}  // namespace threadsafe_linear_allocator_tests
