/*
 * Exercises the page allocator, the linear buffer that draws on it, the fixed block pool and the
 * pool registry by watching the memory calls they make. A typical test installs a
 * PoolMemoryRecorder, drives one object and compares the returned pointers with the recorded
 * results, then clears the list so that the frees of a release or destruction stand alone. The
 * recorder is declared ahead of the objects under test, so it is destroyed after them and still
 * sees their last frees. The registry tests share process-wide state and end with a cleanup, so
 * that each can count pools from zero.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Memory/PageAllocator.h"
#include "Runtime/Core/Memory/PagedLinearBuffer.h"
#include "Runtime/Core/Memory/PoolRegistry.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"
#include "Runtime/Core/Tests/PoolTestSupport.h"

namespace pool_tests
{

using pool_test::MemoryCall;
using pool_test::PoolMemoryRecorder;
using memory_test::OutputCapture;

namespace
{
    bool IsAligned(const void* p, size_t alignment)
    {
        return reinterpret_cast<uintptr_t>(p) % alignment == 0;
    }

    // Collects the answered blocks without their order. Equal results collapse into one entry, so
    // compare the number of calls separately where repeats matter.
    std::set<void*> Results(const std::vector<MemoryCall>& calls)
    {
        std::set<void*> out;
        for (const MemoryCall& c : calls)
            out.insert(c.result);
        return out;
    }
}

// [SECTION] PageAllocator

TEST(PageAllocator, RequestsPastTheLastPageLogAndFailAndReleaseFreesTheRecordedPages)
{
    PoolMemoryRecorder memory;
    OutputCapture output;
    auto allocator = std::make_unique<PageAllocator>("RenderNodeQueue", kMemRenderer);

    std::set<void*> pages;
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
    {
        void* page = allocator->AllocatePage(16);
        ASSERT_NE(page, nullptr) << "page " << i;
        ASSERT_TRUE(IsAligned(page, 128)) << "page " << i;
        pages.insert(page);
    }
    // The set drops repeats, so this size proves that no page was handed out twice.
    EXPECT_EQ(pages.size(), 8192u);
    EXPECT_TRUE(output.logs.empty());

    EXPECT_EQ(allocator->AllocatePage(16), nullptr);
    EXPECT_EQ(allocator->AllocatePage(16), nullptr);  // and again until the release
    ASSERT_EQ(output.logs.size(), 2u);
    // 256.0 MB is 8192 pages of 32768 bytes, the size that the buffer test below sees for a first
    // page.
    EXPECT_EQ(output.logs[0].message, "RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
    EXPECT_EQ(output.logs[0].logType, kLogTypeError);
    // The counter follows requests, not pages: 8192 that succeeded plus the 2 that failed.
    EXPECT_EQ(allocator->GetPageRequestCount(), 8194);

    const std::vector<MemoryCall> allocations = memory.Calls(MemoryCall::kAllocate);
    ASSERT_EQ(allocations.size(), 8192u);  // failed requests never reach the label
    for (const MemoryCall& c : allocations)
    {
        ASSERT_EQ(c.alignment, 128u);
        ASSERT_EQ(c.label, kMemRenderer);
    }

    // Cleared so that the list holds only what the release does.
    memory.calls.clear();
    allocator->ReleaseAll();
    const std::vector<void*> freed = memory.FreedPointers();
    EXPECT_EQ(freed.size(), 8192u);
    // Together with the count above, this shows that each page was freed exactly once. The count
    // alone would accept one page freed twice and another forgotten.
    EXPECT_EQ(std::set<void*>(freed.begin(), freed.end()), pages);
    for (const MemoryCall& c : memory.Calls(MemoryCall::kFree))
        ASSERT_EQ(c.label, kMemRenderer);
    EXPECT_EQ(allocator->GetPageRequestCount(), 0);

    // After the release the allocator starts over; destruction frees what it holds then.
    void* again = allocator->AllocatePage(64);
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(output.logs.size() == 2u);
    memory.calls.clear();
    allocator.reset();
    // Comparing whole vectors demands exactly one free, so the pages given back by ReleaseAll must
    // not be freed a second time on destruction.
    EXPECT_EQ(memory.FreedPointers(), std::vector<void*>{ again });
}

TEST(PageAllocator, RefusedPageIsNullAndSkippedOnRelease)
{
    PoolMemoryRecorder memory;
    PageAllocator* allocator = new PageAllocator("ScriptableRenderContext", kMemGfxDevice);
    memory.refuseAllocations = true;
    EXPECT_EQ(allocator->AllocatePage(1024), nullptr);
    memory.refuseAllocations = false;
    void* page = allocator->AllocatePage(1024);
    ASSERT_NE(page, nullptr);
    // The refused request is counted too, so the counter stands at 2 although the allocator holds
    // one page.
    EXPECT_EQ(allocator->GetPageRequestCount(), 2);

    memory.calls.clear();
    delete allocator;
    // Only the real page may appear here. A free recorded for the refused request would add a null
    // entry and break the comparison.
    EXPECT_EQ(memory.FreedPointers(), std::vector<void*>{ page });
}

TEST(PageAllocator, ConcurrentRequestsEachGetTheirOwnPage)
{
    PoolMemoryRecorder memory;
    auto allocator = std::make_unique<PageAllocator>("Concurrent", kMemRenderer);
    enum { kThreads = 4, kPerThread = 500 };
    // Sized before the threads start, so each thread appends only to its own inner vector and
    // needs no lock. The results are read after the joins.
    std::vector<std::vector<void*>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                got[t].push_back(allocator->AllocatePage(32));
        });
    for (std::thread& t : threads)
        t.join();

    std::set<void*> pages;
    for (const std::vector<void*>& v : got)
        for (void* p : v)
        {
            ASSERT_NE(p, nullptr);
            pages.insert(p);
        }
    // 4 threads with 500 requests each give 2000 pages. A page given to two threads would make the
    // set smaller.
    EXPECT_EQ(pages.size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(allocator->GetPageRequestCount(), kThreads * kPerThread);

    memory.calls.clear();
    allocator->ReleaseAll();
    const std::vector<void*> freed = memory.FreedPointers();
    EXPECT_EQ(std::set<void*>(freed.begin(), freed.end()), pages);
    EXPECT_EQ(freed.size(), pages.size());
}

// [SECTION] PagedLinearBuffer

TEST(PagedLinearBuffer, TakesPagesFromItsAllocator)
{
    PoolMemoryRecorder memory;
    auto allocator = std::make_unique<PageAllocator>("Buffer", kMemRenderer);

    PagedLinearBuffer buffer(*allocator);
    // The constructor takes the first page at once, before anything is written to the buffer.
    ASSERT_EQ(memory.Calls(MemoryCall::kAllocate).size(), 1u);
    const MemoryCall first = memory.Calls(MemoryCall::kAllocate)[0];
    EXPECT_EQ(first.size, 32768u);
    EXPECT_EQ(buffer.GetData(), first.result);
    EXPECT_EQ(buffer.GetUsed(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 32768u);
    EXPECT_EQ(buffer.GetPageAllocator(), allocator.get());

    // A nonzero fill level makes the reset visible: the new page must start at 0 used bytes, not
    // at 32000.
    buffer.SetUsed(32000);
    buffer.AllocateNewPage(50000);
    ASSERT_EQ(memory.Calls(MemoryCall::kAllocate).size(), 2u);
    const MemoryCall second = memory.Calls(MemoryCall::kAllocate)[1];
    // A request above the usual 32768 bytes gets a page of its own size.
    EXPECT_EQ(second.size, 50000u);
    EXPECT_EQ(buffer.GetData(), second.result);
    EXPECT_EQ(buffer.GetUsed(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 50000u);
    EXPECT_EQ(allocator->GetPageRequestCount(), 2);

    // Both pages stay with the allocator and go together.
    allocator->ReleaseAll();
    const std::vector<void*> freed = memory.FreedPointers();
    EXPECT_EQ(std::set<void*>(freed.begin(), freed.end()), (std::set<void*>{ first.result, second.result }));
    EXPECT_EQ(freed.size(), 2u);

    // Clear drops the allocator along with the page, so the buffer has no source for another page
    // afterwards. The next test shows what a request then does.
    buffer.Clear();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetUsed(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetPageAllocator(), nullptr);
}

TEST(PagedLinearBuffer, WithoutAPageItIsEmpty)
{
    PoolMemoryRecorder memory;
    auto allocator = std::make_unique<PageAllocator>("Buffer", kMemRenderer);

    memory.refuseAllocations = true;
    PagedLinearBuffer refused(*allocator);
    EXPECT_EQ(refused.GetData(), nullptr);
    EXPECT_EQ(refused.GetCapacity(), 0u);

    PagedLinearBuffer cleared;
    EXPECT_EQ(cleared.GetPageAllocator(), nullptr);
    // Allocations work again from here, so the null data below can only come from the buffer
    // having no allocator.
    memory.refuseAllocations = false;
    cleared.AllocateNewPage(4096);
    EXPECT_EQ(cleared.GetData(), nullptr);
    EXPECT_EQ(cleared.GetCapacity(), 0u);
}

// [SECTION] FixedBlockPool

namespace
{
    // The first three fields go to the pool's constructor, the last three are what its getters
    // must answer.
    struct PoolGeometryCase
    {
        int blockSize;
        int chunkSize;
        int chunkAlignment;
        int expectedBlockSize;
        int expectedChunkSize;
        int expectedBlocksPerChunk;
    };

    // Chunk sizes round up to a multiple of 4096, with 4096 as the least: 5000 and 4097 become
    // 8192, while 0 and 1 become 4096. A block size of 4 is raised to 8. The block count is the
    // whole quotient, so 8192 / 8 gives 1024 and 4096 / 24 gives 170 with 16 bytes left over.
    const PoolGeometryCase kGeometryCases[] = {
        { 4, 5000, 16, 8, 8192, 1024 },
        { 24, 4096, 16, 24, 4096, 170 },
        { 24, 1, 64, 24, 4096, 170 },
        { 8, 4097, 8, 8, 8192, 1024 },
        { 16, 0, 16, 16, 4096, 256 },
        // A chunk holds at least one block.
        { 5000, 4096, 16, 5000, 8192, 1 },
    };
}

TEST(FixedBlockPool, BlockAndChunkSizes)
{
    for (const PoolGeometryCase& c : kGeometryCases)
    {
        SCOPED_TRACE(testing::Message() << "block " << c.blockSize << ", chunk " << c.chunkSize);
        PoolMemoryRecorder memory;
        FixedBlockPool pool(kMemTerrain, false, "test", c.blockSize, c.chunkSize, c.chunkAlignment);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlockSize);
        EXPECT_EQ(pool.GetChunkSize(), c.expectedChunkSize);
        EXPECT_EQ(pool.GetBlocksPerChunk(), c.expectedBlocksPerChunk);
        // Construction takes no chunk; the first Allocate below does, and the recorder must then
        // show exactly one allocation.
        EXPECT_EQ(pool.GetChunkCount(), 0);

        void* block = pool.Allocate();
        ASSERT_NE(block, nullptr);
        const std::vector<MemoryCall> chunks = memory.Calls(MemoryCall::kAllocate);
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].size, size_t(c.expectedChunkSize));
        EXPECT_EQ(chunks[0].alignment, size_t(c.chunkAlignment));
        EXPECT_EQ(chunks[0].label, kMemTerrain);
        // The first block sits at the start of its chunk, so it has the chunk's alignment. Later
        // blocks need not: with 24-byte blocks the second one starts at offset 24.
        EXPECT_TRUE(IsAligned(block, c.chunkAlignment));
    }
}

TEST(FixedBlockPool, ChunkBlocksAreHandedOutInOrderAndTheNextRequestAddsAChunk)
{
    PoolMemoryRecorder memory;
    FixedBlockPool pool(kMemDefault, false, "test", 24, 4096, 16);
    std::vector<uint8_t*> blocks;
    for (int i = 0; i < 170; ++i)
        blocks.push_back(static_cast<uint8_t*>(pool.Allocate(24)));
    ASSERT_EQ(pool.GetChunkCount(), 1);
    uint8_t* chunk = static_cast<uint8_t*>(memory.Calls(MemoryCall::kAllocate).at(0).result);
    // Blocks lie back to back with no header between them. The last starts at 24 * 169 = 4056 and
    // ends at 4080, so the final 16 bytes of the chunk are never handed out.
    for (int i = 0; i < 170; ++i)
        ASSERT_EQ(blocks[i], chunk + 24 * i) << "block " << i;
    // Blocks are usable memory: writing every byte of each must not disturb the others.
    for (int i = 0; i < 170; ++i)
        memset(blocks[i], i, 24);
    // Index 23 is the last byte of a block. The indices stay below 256, so each block has its own
    // fill value and an overlap with the following block would show here.
    for (int i = 0; i < 170; ++i)
        ASSERT_EQ(blocks[i][23], uint8_t(i));

    void* next = pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 2);
    // The new chunk is also used from its start.
    EXPECT_EQ(next, memory.Calls(MemoryCall::kAllocate).at(1).result);
}

TEST(FixedBlockPool, FreedBlocksReturnLastInFirstOut)
{
    FixedBlockPool pool(kMemDefault, false, "test", 16, 4096, 16);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    // The furthest block handed out so far, which marks where the untouched part of the chunk
    // begins.
    void* fresh = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);  // ignored
    pool.Deallocate(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    void* afterReuse = pool.Allocate();
    // The three freed blocks are used up first. Only then does the pool go on in the chunk, one
    // 16-byte block past the furthest one.
    EXPECT_EQ(afterReuse, static_cast<uint8_t*>(fresh) + 16);
    EXPECT_EQ(pool.GetChunkCount(), 1);
}

TEST(FixedBlockPool, OversizeRequestIsLoggedAndRefused)
{
    OutputCapture output;
    FixedBlockPool pool(kMemDefault, false, "test", 24, 4096, 16);
    EXPECT_EQ(pool.Allocate(25), nullptr);
    ASSERT_EQ(output.logs.size(), 1u);
    EXPECT_EQ(output.logs[0].message, "requested larger amount than block size! requested: 25, blocksize: 24");
    EXPECT_EQ(output.logs[0].logType, kLogTypeError);
    // The size is checked before a chunk is taken, so a refused request on a new pool leaves it
    // without one.
    EXPECT_EQ(pool.GetChunkCount(), 0);
    EXPECT_NE(pool.Allocate(24), nullptr);
    EXPECT_NE(pool.Allocate(1), nullptr);
    EXPECT_EQ(output.logs.size(), 1u);
}

TEST(FixedBlockPool, FailedChunkIsLoggedAndLeavesThePoolAsItWas)
{
    PoolMemoryRecorder memory;
    OutputCapture output;
    // 4096 / 2048 gives two blocks per chunk, so two requests fill a chunk and the third needs
    // another.
    FixedBlockPool pool(kMemDefault, false, "test", 2048, 4096, 16);

    memory.refuseAllocations = true;
    EXPECT_EQ(pool.Allocate(), nullptr);
    ASSERT_EQ(output.logs.size(), 1u);
    EXPECT_EQ(output.logs[0].message, "out of memory!");
    EXPECT_EQ(output.logs[0].logType, kLogTypeError);
    EXPECT_EQ(pool.GetChunkCount(), 0);

    memory.refuseAllocations = false;
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(pool.GetChunkCount(), 1);

    // Full: a refused chunk changes nothing, and what is freed still comes back.
    memory.refuseAllocations = true;
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(output.logs.size(), 2u);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    pool.Deallocate(b);
    EXPECT_EQ(pool.Allocate(), b);
    // Taking b back needed no new chunk. With it gone the pool is full again, and this request
    // runs into the refusal.
    EXPECT_EQ(pool.Allocate(), nullptr);

    memory.refuseAllocations = false;
    void* c = pool.Allocate();
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 2);
}

TEST(FixedBlockPool, DestructionFreesEveryChunkInItsLabel)
{
    PoolMemoryRecorder memory;
    std::set<void*> chunks;
    {
        // 4096 / 1024 gives four blocks per chunk, so nine requests need three chunks, filled 4, 4
        // and 1. The inner scope destroys the pool while the recorder is still installed.
        FixedBlockPool pool(kMemParticles, false, "test", 1024, 4096, 16);
        for (int i = 0; i < 9; ++i)
            pool.Allocate();
        EXPECT_EQ(pool.GetChunkCount(), 3);
        chunks = Results(memory.Calls(MemoryCall::kAllocate));
        memory.calls.clear();
    }
    const std::vector<MemoryCall> frees = memory.Calls(MemoryCall::kFree);
    EXPECT_EQ(frees.size(), 3u);
    const std::vector<void*> freed = memory.FreedPointers();
    EXPECT_EQ(std::set<void*>(freed.begin(), freed.end()), chunks);
    for (const MemoryCall& c : frees)
        EXPECT_EQ(c.label, kMemParticles);
}

// [SECTION] Pool registry

TEST(PoolRegistry, IsRegisteredWithTheRegistrar)
{
    EXPECT_TRUE(GetInitializeAndCleanupTable().Find(&InitializePoolRegistry, &CleanupPoolRegistry, nullptr));
}

TEST(PoolRegistry, RegisteredPoolsLiveInPoolAlloc)
{
    PoolMemoryRecorder memory;
    // Drops any registry that startup or an earlier test has left, so that the next call has to
    // build a new one under the recorder's eyes.
    CleanupPoolRegistry(nullptr);
    InitializePoolRegistry(nullptr);
    ASSERT_EQ(memory.Calls(MemoryCall::kAllocate).size(), 1u);  // the empty registry
    EXPECT_EQ(memory.Calls(MemoryCall::kAllocate)[0].label, kMemPoolAlloc);
    EXPECT_EQ(memory.Calls(MemoryCall::kAllocate)[0].alignment, 16u);
    EXPECT_EQ(GetRegisteredPoolCount(), 0);
    InitializePoolRegistry(nullptr);  // keeps the registry it has
    EXPECT_EQ(memory.Calls(MemoryCall::kAllocate).size(), 1u);

    memory.calls.clear();
    FixedBlockPool* pool = CreateRegisteredPool(40);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(GetRegisteredPoolCount(), 1);
    EXPECT_EQ(pool->GetBlockSize(), 40);
    EXPECT_EQ(pool->GetChunkSize(), 32768);
    EXPECT_EQ(pool->GetMemoryLabel(), kMemPoolAlloc);
    ASSERT_NE(pool->Allocate(), nullptr);

    const std::vector<MemoryCall> allocations = memory.Calls(MemoryCall::kAllocate);
    ASSERT_EQ(allocations.size(), 2u);
    // The pool object itself comes first; the second allocation is the chunk that its first
    // Allocate took.
    EXPECT_EQ(allocations[0].result, pool);
    EXPECT_EQ(allocations[0].size, sizeof(FixedBlockPool));
    EXPECT_EQ(allocations[1].size, 32768u);
    for (const MemoryCall& c : allocations)
    {
        EXPECT_EQ(c.label, kMemPoolAlloc);
        EXPECT_EQ(c.alignment, 16u);
    }
    // Without this the pool would stay registered, and the next test would count it along with its
    // own.
    CleanupPoolRegistry(nullptr);
}

TEST(PoolRegistry, CleanupDestroysEveryPool)
{
    PoolMemoryRecorder memory;
    std::vector<FixedBlockPool*> pools;
    std::vector<void*> chunks;
    for (int size : { 8, 24, 100, 256, 12 })
    {
        FixedBlockPool* pool = CreateRegisteredPool(size);
        ASSERT_NE(pool, nullptr);
        ASSERT_NE(pool->Allocate(), nullptr);
        pools.push_back(pool);
        // A new pool has no chunk, so its first Allocate must take one, and that is the last call
        // recorded at this point.
        chunks.push_back(memory.calls.back().result);
    }
    // A pool made elsewhere in PoolAlloc and handed over.
    FixedBlockPool* handedOver = MORVA_NEW(FixedBlockPool, kMemPoolAlloc)(kMemPoolAlloc, false, "test", 16, 4096, 16);
    // Registering hands over ownership: the cleanup destroys the pool and frees it under
    // kMemPoolAlloc, the label it was created with. It has never handed out a block, so it holds
    // no chunk and adds one free, not two.
    RegisterPool(handedOver);
    RegisterPool(nullptr);  // ignored
    EXPECT_EQ(GetRegisteredPoolCount(), 6);

    memory.calls.clear();
    CleanupPoolRegistry(nullptr);
    EXPECT_EQ(GetRegisteredPoolCount(), 0);
    for (size_t i = 0; i < pools.size(); ++i)
    {
        EXPECT_TRUE(memory.WasFreed(pools[i])) << "pool " << i;
        EXPECT_TRUE(memory.WasFreed(chunks[i])) << "chunk of pool " << i;
    }
    EXPECT_TRUE(memory.WasFreed(handedOver));
    // Five pools, their five chunks, the sixth pool and the registry itself.
    EXPECT_EQ(memory.Calls(MemoryCall::kFree).size(), 12u);
    for (const MemoryCall& c : memory.Calls(MemoryCall::kFree))
        EXPECT_EQ(c.label, kMemPoolAlloc);

    // Null-safe when repeated, and a later registration starts a new registry.
    memory.calls.clear();
    CleanupPoolRegistry(nullptr);
    EXPECT_TRUE(memory.calls.empty());
    // No InitializePoolRegistry call comes before this one: creating a pool makes the registry
    // when there is none.
    EXPECT_NE(CreateRegisteredPool(32), nullptr);
    EXPECT_EQ(GetRegisteredPoolCount(), 1);
    CleanupPoolRegistry(nullptr);
    EXPECT_EQ(GetRegisteredPoolCount(), 0);
}

}  // namespace pool_tests
