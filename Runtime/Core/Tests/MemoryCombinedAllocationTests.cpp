#include <gtest/gtest.h>

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/CombinedAllocation.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

namespace memory_combined_allocation_tests
{

namespace
{
    struct Header
    {
        uint32_t count;
        int32_t* parents;
        float* weights;
    };

    TEST(CombinedAllocationTest, EmptyDescriptionStartsAtAlignmentFour)
    {
        CombinedAllocation c;
        EXPECT_EQ(c.GetAlignment(), 4u);
        EXPECT_EQ(c.GetTotalSize(), 0u);
        EXPECT_EQ(c.GetEntryCount(), 0u);
        c.AlignToCacheLine();
        EXPECT_EQ(c.GetAlignment(), 64u);
        EXPECT_EQ(c.GetTotalSize(), 0u);
    }

    TEST(CombinedAllocationTest, EntriesAreLaidOutAtTheirAlignment)
    {
        CombinedAllocation c;
        char* bytes = nullptr;
        double* values = nullptr;
        EXPECT_EQ(c.Add(&bytes, 3, 1), 0);
        EXPECT_EQ(c.GetAlignment(), 4u);  // never below its start
        EXPECT_EQ(c.Add(&values, 2), 1);
        EXPECT_EQ(c.GetEntryOffset(1), 8u);
        EXPECT_EQ(c.GetTotalSize(), 24u);
        EXPECT_EQ(c.GetAlignment(), alignof(double));
        c.AlignToCacheLine();
        EXPECT_EQ(c.GetTotalSize(), 64u);
        EXPECT_EQ(c.GetAlignment(), 64u);
        c.AlignToCacheLine();
        EXPECT_EQ(c.GetTotalSize(), 64u);
    }

    TEST(CombinedAllocationTest, CommitWritesEveryAddressChildrenInsideTheirParent)
    {
        CombinedAllocation c;
        Header* header = nullptr;
        ASSERT_EQ(c.Add(&header, 1), 0);
        ASSERT_EQ(c.Add(offsetof(Header, parents), 0, sizeof(int32_t), 10, 4), 1);
        ASSERT_EQ(c.Add(offsetof(Header, weights), 0, sizeof(float), 10, 16), 2);
        c.AlignToCacheLine();

        BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemDefault);
        const int before = allocator->GetAllocationCount();
        char* block = static_cast<char*>(c.Commit(kMemDefault));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<char*>(header), block);
        EXPECT_EQ(reinterpret_cast<char*>(header->parents), block + c.GetEntryOffset(1));
        EXPECT_EQ(reinterpret_cast<char*>(header->weights), block + c.GetEntryOffset(2));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(header->weights) % 16, 0u);
        EXPECT_GE(reinterpret_cast<char*>(header->parents), block + sizeof(Header));
        EXPECT_LE(reinterpret_cast<char*>(header->weights + 10), block + c.GetTotalSize());
        for (int i = 0; i < 10; ++i)
        {
            header->parents[i] = i - 1;
            header->weights[i] = (float)i;
        }
        EXPECT_EQ(allocator->GetAllocationCount(), before + 1);
        FreeWithLabel(block, kMemDefault);
        EXPECT_EQ(allocator->GetAllocationCount(), before);
    }

    TEST(CombinedAllocationTest, ImpossibleDescriptionsAreLoggedAndCommitNothing)
    {
        struct Case
        {
            const char* what;
            void (*describe)(CombinedAllocation& c);
        };
        static double* target;
        const Case cases[] = {
            { "parent after child", [](CombinedAllocation& c) { c.Add(0, 0, 8, 1, 8); } },
            { "pointer outside parent", [](CombinedAllocation& c) { c.Add(&target, 1, 8); c.Add(8, 0, 4, 1, 4); } },
            { "size overflow", [](CombinedAllocation& c) { c.Add(reinterpret_cast<size_t>(&target), -1, SIZE_MAX / 2, 3, 8); } },
            { "alignment", [](CombinedAllocation& c) { c.Add(reinterpret_cast<size_t>(&target), -1, 1, 1, 12); } },
            { "too many", [](CombinedAllocation& c) { for (int i = 0; i <= CombinedAllocation::kMaxEntries; ++i) c.Add(&target, 1, 8); } },
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.what);
            memory_test::OutputCapture capture;
            CombinedAllocation c;
            k.describe(c);
            EXPECT_EQ(capture.logs.size(), 1u);
            EXPECT_EQ(c.Commit(kMemDefault), nullptr);
        }
    }
}

}  // namespace memory_combined_allocation_tests
