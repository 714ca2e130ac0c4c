/*
 * Checks how VersionedIndexAllocator packs, recycles and refuses 32-bit handles, which hold the
 * index in the low 24 bits and a generation in the top 8. Each test builds its own allocator, so
 * indices start at 1 and the expected numbers follow from the order of calls alone. Freed entries
 * come back through a free list, and the generation tells a stale handle from the current one.
 * Tests that misuse the allocator open an output capture before doing so.
 */
#include <gtest/gtest.h>

#include "MemoryTestSupport.h"
#include "Runtime/Core/Utilities/VersionedIndexAllocator.h"

namespace versioned_index_allocator_tests
{

namespace
{
    typedef VersionedIndexAllocator VIA;
}

TEST(VersionedIndexAllocator, ReusedIndexGetsTheNextGeneration)
{
    VIA allocator(kMemDefault);
    const uint32_t first = allocator.Allocate();
    EXPECT_EQ(VIA::IndexOf(first), 1u);
    EXPECT_EQ(VIA::GenerationOf(first), 1u);
    EXPECT_TRUE(allocator.IsValid(first));

    allocator.Free(first);
    EXPECT_FALSE(allocator.IsValid(first));

    const uint32_t second = allocator.Allocate();
    EXPECT_EQ(VIA::IndexOf(second), 1u);
    EXPECT_EQ(VIA::GenerationOf(second), 2u);
    EXPECT_TRUE(allocator.IsValid(second));
    EXPECT_FALSE(allocator.IsValid(first));
}

TEST(VersionedIndexAllocator, FreeListIsLastInFirstOutAndAppendsWhenEmpty)
{
    VIA allocator(kMemDefault);
    const uint32_t a = allocator.Allocate();
    const uint32_t b = allocator.Allocate();
    const uint32_t c = allocator.Allocate();
    EXPECT_EQ(VIA::IndexOf(a), 1u);
    EXPECT_EQ(VIA::IndexOf(b), 2u);
    EXPECT_EQ(VIA::IndexOf(c), 3u);

    allocator.Free(a);
    // The later free goes on top, so the list hands out 3, then 1. The third allocation finds it
    // empty and appends entry 4, while b keeps index 2 throughout.
    allocator.FreeIndex(VIA::IndexOf(c));
    EXPECT_EQ(allocator.AllocateIndex(), 3u);
    EXPECT_EQ(allocator.AllocateIndex(), 1u);
    EXPECT_EQ(allocator.AllocateIndex(), 4u);
    EXPECT_TRUE(allocator.IsValid(b));
}

TEST(VersionedIndexAllocator, GenerationWrapsAt256)
{
    VIA allocator(kMemDefault);
    uint32_t handle = 0;
    // Use n of index 1 carries generation n mod 256: 1 on the first pass, 255 on the 255th, 0 on
    // the last.
    for (int i = 0; i < 256; ++i)
    {
        handle = allocator.Allocate();
        allocator.Free(handle);
    }
    EXPECT_EQ(VIA::GenerationOf(handle), 0u);  // 256th use of index 1
    const uint32_t next = allocator.Allocate();
    // The 257th handle is 0x01000001, bit for bit the first one again.
    EXPECT_EQ(next, 1u | 1u << 24);
}

TEST(VersionedIndexAllocator, HandleZeroAndReservedEntryAreNeverValid)
{
    VIA allocator(kMemDefault);
    EXPECT_FALSE(allocator.IsValid(0));
    EXPECT_FALSE(allocator.IsValid(VIA::kReservedEntry));
    allocator.Allocate();
    EXPECT_FALSE(allocator.IsValid(0));

    // Freeing the null handle must not hand out index 0 later.
    memory_test::OutputCapture capture;
    allocator.Free(0);
    // Index 1 is still in use, so had the free of 0 been linked into the free list, the first of
    // these allocations would return it.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(VIA::IndexOf(allocator.Allocate()), 0u);
    EXPECT_FALSE(allocator.IsValid(0));
}

TEST(VersionedIndexAllocator, HandlesPastTheTableAreInvalidAndTheirFreeChangesNothing)
{
    VIA allocator(kMemDefault);
    const uint32_t a = allocator.Allocate();
    const uint32_t b = allocator.Allocate();
    const uint32_t garbage = 0x05000000u | 9000u;
    EXPECT_FALSE(allocator.IsValid(garbage));
    // Generation 0 with index 16777214, far past the two entries in use.
    EXPECT_FALSE(allocator.IsValid(0x00FFFFFEu));

    memory_test::OutputCapture capture;
    allocator.Free(garbage);
    // Index 3 is the next one never handed out; linking it here would make the list and the append
    // path compete for it.
    allocator.FreeIndex(3);
#if !defined(NDEBUG)
    ASSERT_EQ(capture.logs.size(), 2u);
    EXPECT_EQ(capture.logs[0].logType, kLogTypeAssert);
#endif
    EXPECT_TRUE(allocator.IsValid(a));
    EXPECT_TRUE(allocator.IsValid(b));
    EXPECT_EQ(allocator.AllocateIndex(), 3u);  // the free list was not touched
}

TEST(VersionedIndexAllocator, FreeAllFreesEveryUsedEntry)
{
    VIA allocator(kMemDefault);
    uint32_t handles[5];
    for (uint32_t& h : handles)
        h = allocator.Allocate();
    // FreeAll now meets an entry that is already free. Linking it twice would repeat index 2
    // below, and advancing it twice would give generation 3.
    allocator.Free(handles[1]);
    allocator.FreeAll();
    for (uint32_t h : handles)
        EXPECT_FALSE(allocator.IsValid(h));
    // Every index comes back, each one generation on from its last use.
    bool seen[6] = {};
    for (int i = 0; i < 5; ++i)
    {
        const uint32_t h = allocator.Allocate();
        ASSERT_GE(VIA::IndexOf(h), 1u);
        ASSERT_LE(VIA::IndexOf(h), 5u);
        EXPECT_FALSE(seen[VIA::IndexOf(h)]);
        seen[VIA::IndexOf(h)] = true;
        EXPECT_EQ(VIA::GenerationOf(h), 2u);
    }
    EXPECT_EQ(allocator.AllocateIndex(), 6u);
}

TEST(VersionedIndexAllocator, DestroyReleasesTheEntries)
{
    VIA allocator(kMemDefault);
    const uint32_t a = allocator.Allocate();
    allocator.Destroy();
    EXPECT_FALSE(allocator.IsValid(a));
    memory_test::OutputCapture capture;
    // With the entries gone, allocation answers the null handle.
    EXPECT_EQ(allocator.Allocate(), 0u);
    allocator.Free(a);
    EXPECT_FALSE(capture.logs.empty());
}

}  // namespace versioned_index_allocator_tests
