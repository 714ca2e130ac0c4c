// The new/delete allocator on its own, over a system allocator that fails on demand.
// Run under the address sanitizer, Owns on foreign pointers must stay silent.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <map>

#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/MorvaDefaultAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"

namespace
{
    // Forwards to the real heap until s_Fail is set. From then on requests for memory answer null,
    // while freeing and size queries keep working, as they must for blocks already handed out.
    struct FailingSystem
    {
        static void* Malloc(size_t size) { return s_Fail ? nullptr : malloc(size); }
        static void* Realloc(void* p, size_t size) { return s_Fail ? nullptr : realloc(p, size); }
        static void Free(void* p) { free(p); }
        static void* AlignedMalloc(size_t alignment, size_t size) { return s_Fail ? nullptr : LowLevelAllocator::AlignedMalloc(alignment, size); }
        static size_t UsableSize(void* p) { return malloc_usable_size(p); }
        // Static, so it affects each allocator built on this type and outlives a single test.
        static inline bool s_Fail = false;
    };
}

// Explicit instantiation compiles the template's members for this system, including those that no
// test calls.
template class IphoneNewLabelAllocator<FailingSystem>;

namespace
{
    // Hands out every block so that the user pointer at the block's plain offset (16, or
    // the alignment) would start a page: the block ends a page, by that offset.
    struct PageEdgeSystem
    {
        // Remembers what the block pointer alone no longer tells: the address to give to free and
        // the size asked for.
        struct Region
        {
            char* base;
            size_t size;
        };
        static void* AlignedMalloc(size_t alignment, size_t size)
        {
            const size_t page = 4096;
            const size_t lead = alignment < 16 ? 16 : alignment;
            char* base = nullptr;
            // The two extra pages leave room for moving the block forward within the allocation.
            if (posix_memalign((void**)&base, page, size + 2 * page) != 0)
                return nullptr;
            // With alignment 16 the block starts at base + 4080, so block + 16 falls on the page
            // start at base + 4096. With 256 it starts at base + 3840. The alignment may be at
            // most 4096, where the block is base itself; a larger one would put it before the
            // allocation.
            char* block = base + page - lead;
            Regions()[block] = { base, size };
            return block;
        }
        static void* Malloc(size_t size) { return AlignedMalloc(16, size); }
        // Moves the block each time, so contents survive only through the copy, and a failure
        // leaves the old block as it was.
        static void* Realloc(void* p, size_t size)
        {
            void* moved = Malloc(size);
            if (moved != nullptr && p != nullptr)
            {
                const size_t old = Regions()[(char*)p].size;
                memcpy(moved, p, old < size ? old : size);
                Free(p);
            }
            return moved;
        }
        static void Free(void* p)
        {
            if (p == nullptr)
                return;
            auto found = Regions().find((char*)p);
            // An unknown pointer is reported and left alone. The fatal assertion needs a function
            // returning void, which this is.
            ASSERT_NE(found, Regions().end()) << "freed a block it did not hand out";
            free(found->second.base);
            Regions().erase(found);
        }
        // Gives exactly the size asked for and leaves the spare pages out, so the allocator cannot
        // count them as usable.
        static size_t UsableSize(void* p) { return Regions()[(char*)p].size; }
        static std::map<char*, Region>& Regions()
        {
            static std::map<char*, Region> regions;
            return regions;
        }
    };
}

template class IphoneNewLabelAllocator<PageEdgeSystem>;

namespace
{
    typedef IphoneNewLabelAllocator<FailingSystem> TestNewDelete;

    bool IsLabelAligned(const void* p, size_t alignment) { return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0; }

    class NewLabelAllocatorTest : public ::testing::TestWithParam<size_t>
    {
    protected:
        // Clears the switch after each test of the fixture, so that a test ending early cannot
        // make the following ones fail.
        void TearDown() override { FailingSystem::s_Fail = false; }
        TestNewDelete m_Allocator{ "IOS new_delete" };
    };

    TEST_P(NewLabelAllocatorTest, BlocksAreAlignedOwnedAndSized)
    {
        const size_t alignment = GetParam();
        char* p = static_cast<char*>(m_Allocator.Allocate(100, alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsLabelAligned(p, alignment < 16 ? 16 : alignment));
        EXPECT_TRUE(m_Allocator.Owns(p));
        EXPECT_FALSE(m_Allocator.Owns(p + 1));
        EXPECT_GE(m_Allocator.GetAllocationSize(p), 100u);
        // A block whose user pointer would start a page is made one alignment wider.
        EXPECT_LT(m_Allocator.GetAllocationSize(p), 100u + 64 + (alignment > 16 ? alignment : 0));
        // Inside the block the word before a pointer is user data, never its check value
        // (which depends on the address).
        memset(p, 0xCD, 100);
        EXPECT_FALSE(m_Allocator.Owns(p + 16));
        // The word in front of p lands in front of p + 16, just where that pointer's own check
        // word would be. It still does not match, because the expected value is tied to the
        // address.
        memcpy(p + 8, p - 8, 8);  // even a copy of the real check word
        EXPECT_FALSE(m_Allocator.Owns(p + 16));
        // Filling the user bytes must not have touched the word in front of p, or the block would
        // no longer be recognised here.
        EXPECT_TRUE(m_Allocator.DeallocateIfOwned(p));
    }

    TEST_P(NewLabelAllocatorTest, ReallocateKeepsContentsAndAlignment)
    {
        const size_t alignment = GetParam();
        unsigned char* p = static_cast<unsigned char*>(m_Allocator.Allocate(300, alignment));
        for (int i = 0; i < 300; ++i)
            p[i] = (unsigned char)i;
        // The block grows to 5000 bytes, shrinks to 40 and grows again to 1 MiB. Only the first 40
        // bytes survive all three steps, which is why the comparison ends there.
        for (size_t size : { (size_t)5000, (size_t)40, (size_t)1 << 20 })
        {
            p = static_cast<unsigned char*>(m_Allocator.Reallocate(p, size, alignment));
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsLabelAligned(p, alignment < 16 ? 16 : alignment));
            EXPECT_TRUE(m_Allocator.Owns(p));
            EXPECT_GE(m_Allocator.GetAllocationSize(p), size);
            for (int i = 0; i < 40; ++i)
                ASSERT_EQ(p[i], (unsigned char)i);
        }
        m_Allocator.Deallocate(p);
    }

    TEST_P(NewLabelAllocatorTest, FailedReallocateKeepsTheOldBlock)
    {
        char* p = static_cast<char*>(m_Allocator.Allocate(64, GetParam()));
        strcpy(p, "kept");
        FailingSystem::s_Fail = true;
        // The result is not assigned to p. Null would overwrite the only pointer to a block that
        // is still valid and still has to be freed.
        EXPECT_EQ(m_Allocator.Reallocate(p, 1 << 20, GetParam()), nullptr);
        EXPECT_EQ(m_Allocator.Allocate(8, GetParam()), nullptr);
        FailingSystem::s_Fail = false;
        EXPECT_TRUE(m_Allocator.Owns(p));
        EXPECT_STREQ(p, "kept");
        m_Allocator.Deallocate(p);
    }

    // 8 lies below the minimum of 16, and 4096 is a whole page, the case in which the user pointer
    // has to start one.
    INSTANTIATE_TEST_SUITE_P(Alignments, NewLabelAllocatorTest, ::testing::Values(8, 16, 32, 256, 4096));

    TEST(NewLabelAllocatorOwnershipTest, ForeignBlocksAreNotOwned)
    {
        TestNewDelete allocator("IOS new_delete");
        MorvaDefaultAllocator<LowLevelAllocator> heap("ALLOC_DEFAULT");
        StackAllocator stack(4096, kMemTempOverflow, "ALLOC_TEMP_THREAD");

        // Three foreign sources: the system heap, the default allocator's type and a stack
        // allocator. Each block is released by its own source at the end.
        void* fromMalloc = malloc(48);
        void* fromHeap = heap.Allocate(48, 16);
        void* fromStack = stack.Allocate(48, 16);
        EXPECT_FALSE(allocator.Owns(nullptr));
        EXPECT_FALSE(allocator.Owns(fromMalloc));
        EXPECT_FALSE(allocator.Owns(fromHeap));
        EXPECT_FALSE(allocator.Owns(fromStack));
        // A refusal must leave the block alone, since free is called on it below.
        EXPECT_FALSE(allocator.DeallocateIfOwned(fromMalloc));
        stack.Deallocate(fromStack);
        heap.Deallocate(fromHeap);
        free(fromMalloc);
    }

    // Delete asks the system whether the page before a pointer that starts a page can be
    // read: blocks aligned below a page keep their user pointers off a page's start, even
    // where the system's block would put them there, and stay whole and owned.
    TEST(NewLabelAllocatorOwnershipTest, UserPointersAlignedBelowAPageDoNotStartOne)
    {
        // Both modes are run because a block may come straight from the system or out of the
        // thread's cache.
        for (bool caches : { false, true })
        {
            IphoneNewLabelAllocator<PageEdgeSystem> allocator("IOS new_delete", caches);
            for (size_t alignment : { (size_t)16, (size_t)32, (size_t)256, (size_t)2048 })
            {
                for (size_t size : { (size_t)1, (size_t)48, (size_t)4096, (size_t)10000 })
                {
                    char* p = static_cast<char*>(allocator.Allocate(size, alignment));
                    ASSERT_NE(p, nullptr);
                    EXPECT_TRUE(IsLabelAligned(p, alignment));
                    // The low 12 bits are the offset within a 4096-byte page, and zero would mean
                    // that the pointer starts one.
                    EXPECT_NE((uintptr_t)p & 4095, 0u) << "alignment " << alignment << ", size " << size;
                    EXPECT_TRUE(allocator.Owns(p));
                    EXPECT_GE(allocator.GetAllocationSize(p), size);
                    memset(p, 0x5A, size);
                    p = static_cast<char*>(allocator.Reallocate(p, size + 100, alignment));
                    ASSERT_NE(p, nullptr);
                    EXPECT_NE((uintptr_t)p & 4095, 0u) << "reallocated, alignment " << alignment << ", size " << size;
                    EXPECT_TRUE(allocator.Owns(p));
                    // Only the first size bytes were filled; the 100 added by the reallocation
                    // have no defined contents.
                    for (size_t i = 0; i < size; ++i)
                        ASSERT_EQ(p[i], 0x5A) << "byte " << i;
                    EXPECT_TRUE(allocator.DeallocateIfOwned(p));
                }
            }
            // A page's alignment cannot keep off a page's start.
            void* paged = allocator.Allocate(100, 4096);
            ASSERT_NE(paged, nullptr);
            EXPECT_TRUE(IsLabelAligned(paged, 4096));
            EXPECT_TRUE(allocator.Owns(paged));
            allocator.Deallocate(paged);
            // With caches on, freed blocks may still be parked. They have to be handed back before
            // the region map can be expected to be empty.
            allocator.DetachThread();  // parked blocks go back through their offsets
        }
        EXPECT_TRUE(PageEdgeSystem::Regions().empty()) << "every block went back to the system";
    }

    TEST(NewLabelAllocatorOwnershipTest, StatisticsStayZero)
    {
        TestNewDelete allocator("IOS new_delete");
        void* p = allocator.Allocate(1000, 16);
        p = allocator.Reallocate(p, 2000, 64);
        // Read while a 2000-byte block is live, so zero here means that this allocator does not
        // count, not that nothing is allocated.
        EXPECT_EQ(allocator.GetAllocationCount(), 0);
        EXPECT_EQ(allocator.GetUsedBytes(), 0u);
        EXPECT_EQ(allocator.GetReservedBytes(), 0u);
        EXPECT_EQ(allocator.GetBookkeepingBytes(), 0u);
        EXPECT_EQ(allocator.Reallocate(p, 0, 16), nullptr);  // frees
    }
}
