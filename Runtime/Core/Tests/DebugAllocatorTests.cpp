// The debug allocator on its own: over the system's mappings (guard pages, never reused
// addresses) and over a fake that refuses every hint.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/DebugAllocator.inl"

namespace
{
    // Hands out nothing usable: either no mapping at all, or one far below every hint.
    struct RefusingVirtualMemory
    {
        static size_t PageSize() { return 4096; }
        // No memory is mapped here. A non-null hint is recorded before it is refused, so a test
        // can read back the exact sequence of attempts in both failure modes.
        static void* Map(void* hint, size_t size)
        {
            if (hint == nullptr)
                return reinterpret_cast<void*>(kProbe);  // the constructor's probe page
            s_Hints.push_back((uintptr_t)hint);
            s_Sizes.push_back(size);
            // There are two kinds of refusal. Null means no mapping at all, while kBelow lies
            // under the first hint and the rising ones after it, so the allocator has to turn it
            // down and hand it back through Unmap.
            return s_FailMap ? nullptr : reinterpret_cast<void*>(kBelow);
        }
        static void Unmap(void* address, size_t) { s_Unmapped.push_back((uintptr_t)address); }
        static void Protect(void*, size_t, int) { ++s_Protects; }

        // The records are static, hence shared by all allocators built on this fake, so a test
        // resets them before it constructs one.
        static void Reset(bool failMap)
        {
            s_FailMap = failMap;
            s_Hints.clear();
            s_Sizes.clear();
            s_Unmapped.clear();
            s_Protects = 0;
        }

        static constexpr uintptr_t kProbe = 0x700000000000;
        static constexpr uintptr_t kBelow = 0x10000;
        static inline bool s_FailMap = false;
        static inline std::vector<uintptr_t> s_Hints, s_Unmapped;
        static inline std::vector<size_t> s_Sizes;
        static inline int s_Protects = 0;
    };

    // Real memory in one reserved range whose top is a ceiling no mapping may pass: the
    // end of the address space, reached after a long run. A hint over pages still mapped
    // is refused, as the system would place such a mapping elsewhere.
    struct CeilingVirtualMemory
    {
        static size_t PageSize() { return kPage; }
        static void* Map(void* hint, size_t size)
        {
            // The range is mapped on first use and kept for the rest of the process; later
            // allocators built on this fake get the same base address from their probe.
            if (s_Range == nullptr)
                s_Range = static_cast<char*>(mmap(nullptr, kRangeSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            if (hint == nullptr)
                return s_Range;  // the constructor's probe page
            char* at = static_cast<char*>(hint);
            // A mapping that ends exactly at the ceiling still fits; one byte more is refused.
            if (at < s_Range || at + size > s_Range + s_Ceiling)
                return nullptr;
            const size_t first = (size_t)(at - s_Range) / kPage, count = size / kPage;
            // All pages are checked before any is marked, so a refused request leaves s_Taken as
            // it was.
            for (size_t i = first; i < first + count; ++i)
            {
                if (s_Taken[i])
                    return nullptr;
            }
            for (size_t i = first; i < first + count; ++i)
                s_Taken[i] = true;
            return at;
        }
        // Only the flags are cleared. The pages stay mapped in s_Range, which lets a later Map
        // hand out the same address again.
        static void Unmap(void* address, size_t size)
        {
            const size_t first = (size_t)(static_cast<char*>(address) - s_Range) / kPage;
            for (size_t i = first; i < first + size / kPage; ++i)
                s_Taken[i] = false;
        }
        // Guard pages have no effect over this fake, so tests that use it look at addresses only.
        static void Protect(void*, size_t, int) {}

        static constexpr size_t kPage = 4096;
        static constexpr size_t kRangeSize = 64 * kPage;
        static inline char* s_Range = nullptr;
        static inline size_t s_Ceiling = kRangeSize;
        static inline bool s_Taken[kRangeSize / kPage] = {};
    };
}

// An explicit instantiation compiles every member of the allocator against the fake, including
// those that no test below calls.
template class DebugAllocator<RefusingVirtualMemory>;
template class DebugAllocator<CeilingVirtualMemory>;

namespace
{
    typedef DebugAllocator<SystemVirtualMemory> SystemDebug;
    const size_t kPage = (size_t)getpagesize();

    // Rounds down to the start of the page. The mask relies on kPage being a power of two: with
    // 4096-byte pages, 0x12345 becomes 0x12000.
    char* PageOf(const void* p) { return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t)(kPage - 1)); }
    // msync reports ENOMEM for a page that is not mapped, and it wants a page-aligned address,
    // hence PageOf. Any other error still counts as mapped. The pointer is never dereferenced, so
    // this also works on freed blocks.
    bool IsMapped(const void* p) { return msync(PageOf(p), kPage, MS_ASYNC) == 0 || errno != ENOMEM; }

    TEST(DebugAllocatorTest, HeaderStatisticsAndRelease)
    {
        SystemDebug debug("ALLOC_DEBUG");
        EXPECT_EQ(debug.GetProtectionMode(), 2);
        char* p = static_cast<char*>(debug.Allocate(100, 16));
        ASSERT_NE(p, nullptr);
        uint32_t tag;
        uint64_t size;
        // The header lies directly before the user pointer: the 8-byte size at p - 16 and the
        // 4-byte tag at p - 4. memcpy reads them without assuming anything about their type or
        // alignment.
        memcpy(&tag, p - 4, 4);
        memcpy(&size, p - 16, 8);
        EXPECT_EQ(tag, 0xD09F00Du);
        EXPECT_EQ(size, 100u);
        EXPECT_TRUE(debug.Owns(p));
        EXPECT_EQ(debug.GetAllocationSize(p), 100u);

        // Room for the block, a 16-byte header, two pages and up to 15 bytes of alignment, rounded
        // to whole pages. With 4096-byte pages the sum before masking is 12418, which gives 12288,
        // or three pages, of which 12188 bytes count as bookkeeping.
        const size_t mapping = (100 + 16 + 2 * kPage + 15 + kPage - 1) & ~(kPage - 1);
        EXPECT_EQ(debug.GetUsedBytes(), 100u);
        EXPECT_EQ(debug.GetReservedBytes(), mapping);
        EXPECT_EQ(debug.GetBookkeepingBytes(), mapping - 100);
        EXPECT_EQ(debug.GetAllocationCount(), 1);

        debug.Deallocate(p);
        EXPECT_FALSE(IsMapped(p));
        EXPECT_EQ(debug.GetUsedBytes(), 0u);
        EXPECT_EQ(debug.GetReservedBytes(), 0u);
        EXPECT_EQ(debug.GetBookkeepingBytes(), 0u);
        EXPECT_EQ(debug.GetAllocationCount(), 0);
        // The peak is the one statistic that outlives the release.
        EXPECT_EQ(debug.GetPeakUsedBytes(), 100u);
    }

    TEST(DebugAllocatorTest, ForeignPointersAreNotOwnedAndFreeingThemDoesNothing)
    {
        SystemDebug debug("ALLOC_DEBUG");
        void* foreign = malloc(64);
        EXPECT_FALSE(debug.Owns(foreign));
        EXPECT_FALSE(debug.Owns(nullptr));
        EXPECT_FALSE(debug.DeallocateIfOwned(foreign));
        // The pointer must be left untouched, because the system heap still owns it and frees it
        // below.
        debug.Deallocate(foreign);
        EXPECT_EQ(debug.GetAllocationCount(), 0);
        free(foreign);
    }

    // [SECTION] Guard pages
    struct GuardCase
    {
        int mode;
        bool writeFaults;
        bool readFaults;
    };
    class DebugAllocatorGuardTest : public ::testing::TestWithParam<GuardCase> {};

    // Places a block as close to its guard page as the alignment permits, then probes that page in
    // each protection mode: mode 0 lets everything through, mode 1 stops writes, and mode 2 stops
    // reads as well.
    TEST_P(DebugAllocatorGuardTest, OneByteBlockEndsAtItsGuardPage)
    {
        const GuardCase& c = GetParam();
        SystemDebug debug("ALLOC_DEBUG");
        debug.SetProtectionMode(c.mode);
        // volatile keeps the compiler from dropping the stray reads and writes, whose only purpose
        // is to fault or not.
        volatile char* p = static_cast<char*>(debug.Allocate(1, 16));
        ASSERT_NE(p, nullptr);
        const uintptr_t end = reinterpret_cast<uintptr_t>(p) + 1;
        // The guard starts at the first page boundary at or after the block's end. With alignment
        // 16, a one-byte block can start 16 bytes before it, which leaves a gap of 15.
        const uintptr_t guard = (end + kPage - 1) & ~(uintptr_t)(kPage - 1);
        EXPECT_LT(guard - end, 16u);
        p[0] = 7;

        // p lies in the last 16 bytes of its page, so adding one page lands in the last 16 bytes
        // of the guard page.
        volatile char* pastByAPage = p + kPage;  // inside the guard page
        if (c.writeFaults)
            EXPECT_DEATH(pastByAPage[0] = 1, "");
        else
            pastByAPage[0] = 1;
        // EXPECT_DEATH runs its statement in a child process, so a write that faulted there never
        // reached this one. In mode 1 the guard byte therefore still reads as the 0 of a fresh
        // mapping, while in mode 0 the write above went through and reads back as 1.
        if (c.readFaults)
            EXPECT_DEATH({ char v = pastByAPage[0]; (void)v; }, "");
        else
            EXPECT_EQ(pastByAPage[0], c.writeFaults ? 0 : 1);
        debug.Deallocate(const_cast<char*>(p));
    }

    INSTANTIATE_TEST_SUITE_P(Modes, DebugAllocatorGuardTest,
                             ::testing::Values(GuardCase{ 0, false, false }, GuardCase{ 1, true, false }, GuardCase{ 2, true, true }));

    // [SECTION] Addresses
    class DebugAllocatorModeTest : public ::testing::TestWithParam<int> {};

    TEST_P(DebugAllocatorModeTest, FreedAddressesNeverComeBack)
    {
        SystemDebug debug("ALLOC_DEBUG");
        debug.SetProtectionMode(GetParam());
        std::set<uintptr_t> seen;
        for (int i = 0; i < 200; ++i)
        {
            // Sizes run from 16 to 4916 bytes and repeat every 50 rounds, so the same size is
            // requested again after its earlier mapping was freed, when reuse would be most
            // likely.
            char* p = static_cast<char*>(debug.Allocate(16 + 100 * (i % 50), 16));
            ASSERT_NE(p, nullptr);
            // insert reports false in second when the address was already in the set.
            EXPECT_TRUE(seen.insert((uintptr_t)p).second) << i;
            p[0] = 1;
            debug.Deallocate(p);
            EXPECT_FALSE(IsMapped(p));
        }
        EXPECT_EQ(debug.GetReservedBytes(), 0u);
    }

    // The whole mapping goes away on release, so even mode 0, which has no active guard page,
    // faults on a read through the old pointer.
    TEST_P(DebugAllocatorModeTest, StalePointerFaults)
    {
        SystemDebug debug("ALLOC_DEBUG");
        debug.SetProtectionMode(GetParam());
        volatile char* p = static_cast<char*>(debug.Allocate(64, 16));
        debug.Deallocate(const_cast<char*>(p));
        EXPECT_DEATH({ char v = p[0]; (void)v; }, "");
    }

    INSTANTIATE_TEST_SUITE_P(Modes, DebugAllocatorModeTest, ::testing::Values(0, 1, 2));

    TEST(DebugAllocatorTest, AlignmentsBeyondTheHeaderFieldsStillReleaseTheWholeMapping)
    {
        SystemDebug debug("ALLOC_DEBUG");
        for (size_t alignment : { (size_t)32768, (size_t)65536, (size_t)1 << 20 })
        {
            volatile char* p = static_cast<char*>(debug.Allocate(1000, alignment));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) & (alignment - 1), 0u);
            EXPECT_TRUE(debug.Owns(const_cast<char*>(p)));
            p[999] = 1;

            // Both fields are 16 bits wide: the distance from the mapping's start to the block,
            // and the mapping's length beyond the requested size. A 1 MiB alignment gap does not
            // fit in either, so the checks below require them to describe the whole mapping
            // regardless of the alignment.
            uint16_t offset, overhead;
            memcpy(&offset, const_cast<char*>(p) - 8, 2);
            memcpy(&overhead, const_cast<char*>(p) - 6, 2);
            char* start = const_cast<char*>(p) - offset;
            const size_t length = 1000 + overhead;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(start) & (kPage - 1), 0u);
            EXPECT_EQ(length % kPage, 0u);
            EXPECT_EQ(debug.GetReservedBytes(), length);
            // The guard page is the mapping's last; with a large alignment the block may
            // end up to a page before it.
            volatile char* guard = start + length - kPage;
            if (alignment > 32768)
            {
                EXPECT_LT((size_t)(guard - (p + 1000)), kPage);
            }
            EXPECT_DEATH(guard[0] = 1, "");

            debug.Deallocate(const_cast<char*>(p));
            // Each page is checked on its own, so a release that missed the front or the tail of
            // the mapping would show.
            for (size_t at = 0; at < length; at += kPage)
                EXPECT_FALSE(IsMapped(start + at)) << alignment << " " << at;
            EXPECT_EQ(debug.GetReservedBytes(), 0u);
        }
    }

    // Grows from 100 to 5000 bytes and then shrinks to 10, so the amount to copy is once the old
    // size and once the new one. The statistics must end up describing the last block alone.
    TEST(DebugAllocatorTest, ReallocateCopiesAndReleasesTheOldMapping)
    {
        SystemDebug debug("ALLOC_DEBUG");
        char* p = static_cast<char*>(debug.Allocate(100, 16));
        for (int i = 0; i < 100; ++i)
            p[i] = (char)i;
        char* q = static_cast<char*>(debug.Reallocate(p, 5000, 64));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) & 63, 0u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(q[i], (char)i);
        EXPECT_FALSE(IsMapped(p));
        char* r = static_cast<char*>(debug.Reallocate(q, 10, 16));
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(r[i], (char)i);
        EXPECT_EQ(debug.GetAllocationCount(), 1);
        EXPECT_EQ(debug.GetUsedBytes(), 10u);
        debug.Deallocate(r);
    }

    // Each thread fills its blocks with its own index, and the contents are compared only after
    // all threads have finished. Had two mappings overlapped, the later fill would have
    // overwritten the earlier one.
    TEST(DebugAllocatorTest, ConcurrentThreadsGetDisjointMappings)
    {
        SystemDebug debug("ALLOC_DEBUG");
        std::vector<std::thread> threads;
        std::vector<std::vector<char*>> blocks(4);
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&debug, &blocks, t]() {
                // Each thread appends only to its own blocks[t], so the vectors need no lock; t is
                // captured by value because the loop goes on changing it.
                for (int i = 0; i < 100; ++i)
                {
                    char* p = static_cast<char*>(debug.Allocate(200, 16));
                    memset(p, t, 200);
                    blocks[t].push_back(p);
                }
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(debug.GetAllocationCount(), 400);
        for (int t = 0; t < 4; ++t)
            for (char* p : blocks[t])
            {
                for (int i = 0; i < 200; ++i)
                    ASSERT_EQ(p[i], (char)t);
                // The blocks are released by a different thread from the one that allocated them.
                debug.Deallocate(p);
            }
        EXPECT_EQ(debug.GetReservedBytes(), 0u);
    }

    // [SECTION] Reservation
    TEST(DebugAllocatorReserveTest, GivesUpAfter33RefusedHints)
    {
        typedef DebugAllocator<RefusingVirtualMemory> Refused;
        for (bool failMap : { false, true })
        {
            RefusingVirtualMemory::Reset(failMap);
            Refused debug("ALLOC_DEBUG");
            // The constructor's null hint is not recorded in s_Hints, so only the unmap list needs
            // clearing.
            RefusingVirtualMemory::s_Unmapped.clear();  // the probe page
            EXPECT_EQ(debug.Allocate(100, 16), nullptr);

            const size_t page = 4096, mapping = 3 * page;
            ASSERT_EQ(RefusingVirtualMemory::s_Hints.size(), 33u);
            EXPECT_EQ(RefusingVirtualMemory::s_Hints[0], RefusingVirtualMemory::kProbe + page);
            // The 33 hints give 32 distances. With three-page mappings the first step is 12288
            // bytes, directly behind the refused range, the next is 16384 and the third 24576, as
            // the skipped part doubles.
            for (size_t i = 0; i + 1 < 33; ++i)
            {
                EXPECT_EQ(RefusingVirtualMemory::s_Sizes[i], mapping);
                // Attempt i skips 2^i - 1 pages beyond the mapping.
                EXPECT_EQ(RefusingVirtualMemory::s_Hints[i + 1] - RefusingVirtualMemory::s_Hints[i], mapping - page + (page << i)) << i;
            }
            // A null result leaves nothing to give back, whereas each of the 33 mappings at the
            // wrong address must be unmapped.
            EXPECT_EQ(RefusingVirtualMemory::s_Unmapped.size(), failMap ? 0u : 33u);
            EXPECT_EQ(RefusingVirtualMemory::s_Protects, 0);
            EXPECT_EQ(debug.GetAllocationCount(), 0);
            EXPECT_EQ(debug.GetReservedBytes(), 0u);

            // Refused attempts leave the next address where it was.
            RefusingVirtualMemory::s_Hints.clear();
            EXPECT_EQ(debug.Allocate(100, 16), nullptr);
            EXPECT_EQ(RefusingVirtualMemory::s_Hints[0], RefusingVirtualMemory::kProbe + page);
        }
    }

    TEST(DebugAllocatorReserveTest, AddressesStartAgainAtTheFirstOnceTheRangeAboveIsUsedUp)
    {
        typedef DebugAllocator<CeilingVirtualMemory> Ceiling;
        const size_t page = 4096, mapping = 3 * page;  // a 100-byte block, its header and guard
        // Page 0 belongs to the probe, so four three-page mappings fill pages 1 to 12 and end
        // exactly at the ceiling of 13 pages.
        CeilingVirtualMemory::s_Ceiling = page + 4 * mapping;
        Ceiling debug("ALLOC_DEBUG");
        std::vector<char*> blocks;
        for (int i = 0; i < 4; ++i)
        {
            blocks.push_back(static_cast<char*>(debug.Allocate(100, 16)));
            ASSERT_NE(blocks.back(), nullptr) << i;
            if (i > 0)
            {
                EXPECT_GT(blocks[i], blocks[i - 1]) << "no address twice while the range lasts";
            }
        }
        // Nothing is left above: the addresses start again at the first, passing over the
        // first block, which is still in use.
        for (size_t i = 1; i < blocks.size(); ++i)
            debug.Deallocate(blocks[i]);
        // The search restarts at page 1, finds blocks[0] still there, and takes page 4, which is
        // where blocks[1] was.
        char* again = static_cast<char*>(debug.Allocate(100, 16));
        EXPECT_EQ(again, blocks[1]);
        char* after = static_cast<char*>(debug.Allocate(100, 16));
        EXPECT_EQ(after, blocks[2]);
        // A size no range can take fails without moving the addresses.
        EXPECT_EQ(debug.Allocate(8 * mapping, 16), nullptr);
        char* last = static_cast<char*>(debug.Allocate(100, 16));
        EXPECT_EQ(last, blocks[3]);
        for (char* block : {blocks[0], again, after, last})
            debug.Deallocate(block);
        // The ceiling is static, so it is put back for later users of this fake.
        CeilingVirtualMemory::s_Ceiling = CeilingVirtualMemory::kRangeSize;
    }

    TEST(DebugAllocatorReserveTest, ARequestNoSystemCanMapDoesNotSpoilLaterOnes)
    {
        SystemDebug debug("ALLOC_DEBUG");
        char* first = static_cast<char*>(debug.Allocate(64, 16));
        // 2^60 bytes is more than the address space of a process can hold. The failed attempts
        // must not push the next address to a place where ordinary requests fail too.
        EXPECT_EQ(debug.Allocate((size_t)1 << 60, 16), nullptr);
        char* second = static_cast<char*>(debug.Allocate(64, 16));
        ASSERT_NE(second, nullptr);
        EXPECT_GT(second, first);
        debug.Deallocate(first);
        debug.Deallocate(second);
    }
}
