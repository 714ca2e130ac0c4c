// The engine's growable array: growth rules, external storage and labels.
#include <gtest/gtest.h>

#include <stdint.h>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace dynamic_array_tests
{

namespace
{
    // An array built without a label gets kMemDynamicArray, so using a different label here shows
    // whether a copy, move or growth carried the label along or fell back to the default.
    const MemLabelIdentifier kOtherLabel = kMemDefault;

    // Holds 0, 1, 2 and so on, the pattern IsCounting looks for. Keep size at or below capacity:
    // the pushes then never grow the array, and its capacity stays exactly what reserve asked for.
    dynamic_array<int> MakeWithCapacity(size_t capacity, size_t size)
    {
        dynamic_array<int> a;
        a.reserve(capacity);
        for (size_t i = 0; i < size; ++i)
            a.PushBack(static_cast<int>(i));
        return a;
    }

    // The block behind p comes from the allocator serving label and holds at least bytes.
    ::testing::AssertionResult HeldInLabel(const void* p, MemLabelIdentifier label, size_t bytes)
    {
        BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(label);
        // Ownership is settled first, because the size query below is only meaningful for a block
        // this allocator handed out.
        if (allocator == nullptr || !allocator->Owns(p))
            return ::testing::AssertionFailure() << "block not owned by the allocator of label " << label;
        const size_t size = allocator->GetAllocationSize(p);
        if (size < bytes)
            return ::testing::AssertionFailure() << "block of " << size << " bytes, wanted " << bytes;
        return ::testing::AssertionSuccess();
    }

    // Also true for an empty array, so it says nothing about the size.
    bool IsCounting(const dynamic_array<int>& a)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != static_cast<int>(i))
                return false;
        return true;
    }
}

TEST(DynamicArray, StartsEmptyInItsLabel)
{
    dynamic_array<int> a;
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.get_memory_label(), kMemDynamicArray);

    dynamic_array<int> b(kOtherLabel);
    EXPECT_EQ(b.get_memory_label(), kOtherLabel);
    // Pins the object to four pointers, 32 bytes where a pointer takes 8, so a member that
    // enlarges it fails here.
    EXPECT_EQ(sizeof(b), 4 * sizeof(void*));
}

TEST(DynamicArray, PushBackDoubles)
{
    dynamic_array<int> a;
    // Capacity after each push. It changes only when the array is full: push 3 finds 2 of 2 used
    // and goes to 4, push 9 finds 8 of 8 used and goes to 16.
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        a.PushBack(static_cast<int>(i));
        EXPECT_EQ(a.capacity(), expected[i]) << "after push " << i + 1;
    }
    EXPECT_EQ(a.size(), 9u);
    EXPECT_TRUE(IsCounting(a));
}

// a[0] lives in the very block that growth replaces, so its value has to be read before that block
// is released. Starting from one element, ten pushes cross several growths rather than just one.
TEST(DynamicArray, PushBackOfOwnElementWhileGrowing)
{
    dynamic_array<int> a;
    a.PushBack(7);
    for (int i = 0; i < 10; ++i)
        a.push_back(a[0]);
    ASSERT_EQ(a.size(), 11u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], 7);
}

// One row of the growth table. The array starts full, so capacity is also its initial size, and n
// is the size asked for.
struct ResizeCase
{
    size_t capacity;
    size_t n;
    // True asks for exactly n elements when growing, which turns off the doubling.
    bool exact;
    size_t expectedCapacity;
};

class DynamicArrayResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(DynamicArrayResize, GrowsPerRule)
{
    const ResizeCase& c = GetParam();
    dynamic_array<int> a = MakeWithCapacity(c.capacity, c.capacity);
    a.resize_without_fill(c.n, c.exact);
    EXPECT_EQ(a.capacity(), c.expectedCapacity);
    EXPECT_EQ(a.size(), c.n);
    // Going back to the original size makes the old values comparable. After growth it cuts off
    // the new elements, which were never written; after the shrink from 8 to 5 it uncovers
    // elements 5 to 7, still in the kept storage.
    a.resize_without_fill(c.capacity);
    EXPECT_TRUE(IsCounting(a));
}

// Growth takes the larger of n and twice the capacity: from 8, asking for 10 gives 16, while 20 is
// beyond 16 and gives 20. From 0 the double is still 0, so n decides.
INSTANTIATE_TEST_SUITE_P(Table, DynamicArrayResize, ::testing::Values(
    ResizeCase{8, 10, false, 16},
    ResizeCase{8, 10, true, 10},
    ResizeCase{8, 16, false, 16},
    ResizeCase{8, 20, false, 20},  // at least twice: exactly n
    ResizeCase{8, 5, false, 8},    // shrinking keeps the storage
    ResizeCase{0, 3, false, 3}));

TEST(DynamicArray, ResizeFillsOnlyNewElements)
{
    dynamic_array<int> a = MakeWithCapacity(4, 4);
    a.resize(10, -1);
    ASSERT_EQ(a.size(), 10u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], static_cast<int>(i));
    for (size_t i = 4; i < 10; ++i)
        EXPECT_EQ(a[i], -1);
    // Twice the old capacity is only 8, so the requested 10 wins.
    EXPECT_EQ(a.capacity(), 10u);

    // The fill value may be one of the array's own elements.
    a.resize(100, a[3], true);
    EXPECT_EQ(a.capacity(), 100u);
    // a[3] sat in the 10-element block that was replaced on the way to 100, so a 3 at the far end
    // shows the fill value outlived the move.
    EXPECT_EQ(a[99], 3);
}

TEST(DynamicArray, ReserveAtOrBelowCapacityDoesNothing)
{
    dynamic_array<int> a = MakeWithCapacity(8, 3);
    // Comparing the address later catches a reallocation that ends up with the same capacity.
    const int* storage = a.data();
    a.reserve(8);
    a.reserve(2);
    a.reserve(0);
    EXPECT_EQ(a.data(), storage);
    EXPECT_EQ(a.capacity(), 8u);

    int buffer[4] = {1, 2, 3, 4};
    dynamic_array<int> e;
    e.assign_external(buffer, buffer + 4);
    // Asking for no more than the external range holds must not trigger the copy into an owned
    // block, even when the request equals the capacity.
    e.reserve(4);
    e.reserve(1);
    EXPECT_EQ(e.data(), buffer);
    EXPECT_FALSE(e.owns_storage());
    EXPECT_EQ(e.capacity(), 4u);
    EXPECT_EQ(e.size(), 4u);

    a.reserve(20);
    EXPECT_EQ(a.capacity(), 20u);
    EXPECT_TRUE(IsCounting(a));
}

// Each way of outgrowing external storage copies into an owned block; the caller's
// buffer (on the stack: freeing it would crash) keeps its contents.
struct OutgrowCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and limited
    // to characters valid in an identifier.
    const char* name;
    void (*grow)(dynamic_array<int>& a);
    size_t expectedCapacity;
    size_t expectedSize;
};

class DynamicArrayOutgrowExternal : public ::testing::TestWithParam<OutgrowCase> {};

TEST_P(DynamicArrayOutgrowExternal, CopiesIntoOwnedStorage)
{
    int buffer[4] = {0, 1, 2, 3};
    {
        // The inner scope destroys the array before the buffer is checked, so its destructor is
        // covered too.
        dynamic_array<int> a(kOtherLabel);
        a.assign_external(buffer, buffer + 4);
        GetParam().grow(a);
        EXPECT_NE(a.data(), buffer);
        EXPECT_TRUE(a.owns_storage());
        EXPECT_EQ(a.capacity(), GetParam().expectedCapacity);
        EXPECT_TRUE(HeldInLabel(a.data(), kOtherLabel, GetParam().expectedCapacity * sizeof(int)));
        EXPECT_EQ(a.size(), GetParam().expectedSize);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a[i], i);
        a[0] = 100;
    }
    // The 100 went to the owned copy, and neither growth nor destruction touched the buffer.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[3], 3);
}

// All rows start with 4 of 4 used. PushBack, insert and the plain resize to 6 double to 8; reserve
// and the exact resize get just what they ask for, and reserve leaves the size at 4.
INSTANTIATE_TEST_SUITE_P(Ways, DynamicArrayOutgrowExternal, ::testing::Values(
    OutgrowCase{"PushBack", [](dynamic_array<int>& a) { a.PushBack(4); }, 8, 5},
    OutgrowCase{"Reserve", [](dynamic_array<int>& a) { a.reserve(5); }, 5, 4},
    OutgrowCase{"ResizeWithoutFill", [](dynamic_array<int>& a) { a.resize_without_fill(6); }, 8, 6},
    OutgrowCase{"ResizeExact", [](dynamic_array<int>& a) { a.resize(6, 9, true); }, 6, 6},
    OutgrowCase{"Insert", [](dynamic_array<int>& a) { a.insert(a.end(), 4); }, 8, 5}),
    [](const ::testing::TestParamInfo<OutgrowCase>& info) { return info.param.name; });

TEST(DynamicArray, EmptyExternalStorageGrowsOnPush)
{
    int buffer[1] = {42};
    dynamic_array<int> a;
    // An empty range at a real address: there is a pointer but no room. The push has to go by
    // capacity, and the 42 left in the buffer shows the 5 was not written there.
    a.assign_external(buffer, buffer);
    a.PushBack(5);
    EXPECT_NE(a.data(), buffer);
    EXPECT_EQ(a.capacity(), 1u);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(buffer[0], 42);
}

TEST(DynamicArray, CopyKeepsSourceLabelAndExactCapacity)
{
    dynamic_array<int> source(kOtherLabel);
    source.reserve(8);
    for (int i = 0; i < 3; ++i)
        source.PushBack(i);

    dynamic_array<int> copy(source);
    EXPECT_EQ(copy.get_memory_label(), kOtherLabel);
    // The copy is sized by the 3 elements, not by the 8 reserved in the source.
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_NE(copy.data(), source.data());
    EXPECT_TRUE(HeldInLabel(copy.data(), kOtherLabel, 3 * sizeof(int)));
    EXPECT_TRUE(IsCounting(copy));

    dynamic_array<int> empty(kOtherLabel);
    dynamic_array<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data(), nullptr);
    EXPECT_EQ(emptyCopy.capacity(), 0u);
    EXPECT_EQ(emptyCopy.get_memory_label(), kOtherLabel);
}

// Unlike copy construction, assignment leaves the target in its own label and takes over just the
// elements.
TEST(DynamicArray, AssignKeepsDestinationLabel)
{
    dynamic_array<int> source = MakeWithCapacity(8, 5);

    dynamic_array<int> target(kOtherLabel);
    target = source;
    EXPECT_EQ(target.get_memory_label(), kOtherLabel);
    EXPECT_EQ(target.capacity(), 5u);
    EXPECT_TRUE(IsCounting(target));

    // Enough room: no new storage.
    dynamic_array<int> roomy = MakeWithCapacity(16, 0);
    const int* storage = roomy.data();
    roomy = source;
    EXPECT_EQ(roomy.data(), storage);
    EXPECT_EQ(roomy.capacity(), 16u);
    EXPECT_EQ(roomy.size(), 5u);

    // Self-assignment must not clear the array before reading from it.
    roomy = roomy;
    EXPECT_EQ(roomy.size(), 5u);
    EXPECT_TRUE(IsCounting(roomy));
}

TEST(DynamicArray, MoveTakesStorage)
{
    dynamic_array<int> source = MakeWithCapacity(8, 3);
    const int* storage = source.data();
    // The cast does what std::move does. Both arrays use the default label, so the block can
    // change hands without copying.
    dynamic_array<int> moved(static_cast<dynamic_array<int>&&>(source));
    EXPECT_EQ(moved.data(), storage);
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.capacity(), 0u);

    // Storage in another label is copied into the target's label instead.
    dynamic_array<int> other(kOtherLabel);
    // Here the labels differ. Taking the pointer would leave the target with a block from another
    // label than the one it reports.
    other = static_cast<dynamic_array<int>&&>(moved);
    EXPECT_EQ(other.get_memory_label(), kOtherLabel);
    EXPECT_NE(other.data(), storage);
    EXPECT_TRUE(IsCounting(other));
}

TEST(DynamicArray, FreeMemory)
{
    int buffer[3] = {7, 8, 9};
    dynamic_array<int> e;
    e.assign_external(buffer, buffer + 3);
    e.free_memory();
    EXPECT_EQ(e.data(), nullptr);
    EXPECT_EQ(e.size(), 0u);
    EXPECT_EQ(e.capacity(), 0u);
    // Letting go of an external buffer returns the array to the owning state, ready to allocate
    // for itself.
    EXPECT_TRUE(e.owns_storage());
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[2], 9);

    dynamic_array<int> a = MakeWithCapacity(8, 8);
    a.free_memory();
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.capacity(), 0u);
    // Growth starts over from 1; nothing remembers the earlier capacity of 8.
    a.PushBack(1);
    EXPECT_EQ(a.capacity(), 1u);
}

TEST(DynamicArray, StorageHonoursAlignment)
{
    dynamic_array<char, 64> a;
    a.PushBack('x');
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 64, 0u);
    // The 101 elements force repeated reallocation, so alignment is checked on a regrown block as
    // well as on the first. One-byte elements need no alignment themselves, which leaves the
    // template argument as the only reason for it.
    for (int i = 0; i < 100; ++i)
        a.PushBack('y');
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 64, 0u);
    EXPECT_EQ(a[0], 'x');
}

TEST(DynamicArray, EraseAndInsert)
{
    dynamic_array<int> a = MakeWithCapacity(8, 6);  // 0 1 2 3 4 5
    int* next = a.erase(a.begin() + 1);              // 0 2 3 4 5
    EXPECT_EQ(*next, 2);
    a.erase(a.begin() + 2, a.begin() + 4);           // 0 2 5
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[2], 5);

    // The inserted value is an element of the array itself. Making room moves the 5 from index 2
    // to index 3, so it has to be copied out before the shift; read afterwards, index 2 would give
    // 2.
    a.insert(a.begin(), a[2]);                       // 5 0 2 5
    a.insert(a.begin() + 2, 9);                      // 5 0 9 2 5
    const int expected[] = {5, 0, 9, 2, 5};
    ASSERT_EQ(a.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], expected[i]);
    EXPECT_EQ(a.back(), 5);

    a.pop_back();
    EXPECT_EQ(a.size(), 4u);
    a.clear();
    EXPECT_TRUE(a.empty());
    // Popping an empty array leaves the size at 0 instead of wrapping below it.
    a.pop_back();
    EXPECT_EQ(a.size(), 0u);
}

}  // namespace dynamic_array_tests
