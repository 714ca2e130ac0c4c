// The per-thread scratch stack and the thread-scratch allocator, as standalone instances.
// Routing of label 1 through the memory manager is tested with the manager.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <barrier>
#include <thread>
#include <vector>

#if defined(MORVA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"
#include "Runtime/Core/Tests/RecordingAllocator.h"

namespace stack_allocator_tests
{

using memory_test::OutputCapture;
using memory_test::ScopedRecordingOverflow;
using memory_test::WithRecordingOverflow;

namespace
{
    typedef TLSAllocator<StackAllocator> ThreadScratchAllocator;

    // Works only for powers of two: alignment - 1 is then a mask of the low bits, for example 63
    // (0x3F) for 64, and an aligned address has all of them clear.
    bool IsAligned(const void* p, size_t alignment) { return ((uintptr_t)p & (alignment - 1)) == 0; }

    // Blocks 64-byte aligned, so where the first allocation lands is known; can refuse.
    std::atomic<bool> s_RefuseBlocks{false};
    // aligned_alloc wants a size that is a multiple of the alignment, so the request is rounded up
    // to the next 64: 1024 stays 1024, while 1000 would become 1024.
    void* TestBlockMalloc(size_t size)
    {
        if (s_RefuseBlocks)
            return nullptr;
        return aligned_alloc(64, (size + 63) & ~size_t(63));
    }

    // Only the block allocation is replaced here; the overflow calls stay routed to the recorder
    // that ScopedRecordingOverflow sets up, so a stack built with these services needs one in
    // scope.
    StackAllocator::Services TestServices()
    {
        StackAllocator::Services services = WithRecordingOverflow(StackAllocator::kDefaultServices);
        services.systemMalloc = &TestBlockMalloc;
        return services;
    }

    // Each test gets a fresh 1024-byte stack. Members are destroyed in reverse order of
    // declaration, so the recorder has to stay declared before the stack that may still call it.
    class StackAllocatorTest : public ::testing::Test
    {
    protected:
        static constexpr size_t kBlockSize = 1024;

        StackAllocatorTest() : stack(kBlockSize, kMemTempOverflow, "ALLOC_TEMP_THREAD", TestServices()) {}

        ScopedRecordingOverflow overflow;  // outlives the stack
        StackAllocator stack;
    };

    TEST_F(StackAllocatorTest, LowerFreeKeepsItsSpaceUntilTheTopGoes)
    {
        EXPECT_EQ(stack.GetReservedBytes(), kBlockSize);
        char* a = (char*)stack.Allocate(100, 16);
        char* b = (char*)stack.Allocate(200, 16);
        ASSERT_TRUE(stack.IsInBlock(a));
        ASSERT_TRUE(stack.IsInBlock(b));
        // A lower bound, because alignment adds padding: 100 + 16 = 116 is rounded up to 128 for a
        // 16-aligned address.
        EXPECT_GE(b, a + 100 + StackAllocator::kHeaderSize);
        // Used bytes are the requested sizes, 100 + 200. Headers are reported apart as
        // bookkeeping, 16 bytes for each live block, and padding shows up in neither figure.
        EXPECT_EQ(stack.GetUsedBytes(), 300u);
        EXPECT_EQ(stack.GetBookkeepingBytes(), 32u);
        EXPECT_EQ(stack.GetAllocationCount(), 2);

        // Freeing a block below the top takes it out of the figures at once, but the stack cannot
        // move its top down past b, which is still live.
        EXPECT_TRUE(stack.DeallocateIfOwned(a));
        EXPECT_EQ(stack.GetUsedBytes(), 200u);
        EXPECT_EQ(stack.GetAllocationCount(), 1);
        // A's space is still taken: the next block goes above B.
        char* c = (char*)stack.Allocate(50, 16);
        EXPECT_GT(c, b);
        stack.Deallocate(c);

        // b is the top now that c is gone. Popping it also takes the already freed a beneath it,
        // so the stack falls back to empty in one call.
        stack.Deallocate(b);
        EXPECT_EQ(stack.GetUsedBytes(), 0u);
        EXPECT_EQ(stack.GetBookkeepingBytes(), 0u);
        EXPECT_EQ(stack.GetAllocationCount(), 0);
        // The peak follows live bytes, not the extent of the stack: a and b together made 300,
        // while b and c made only 250 although c lay higher.
        EXPECT_EQ(stack.GetPeakUsedBytes(), 300u);
        // Empty again: nothing in the block is owned, and the next block starts at the bottom.
        EXPECT_FALSE(stack.Owns(b));
        EXPECT_FALSE(stack.Owns(nullptr));
        // Getting the address of a again shows that the top went back to the start of the block
        // and not merely to the end of a.
        EXPECT_EQ(stack.Allocate(8, 16), a);
        EXPECT_EQ(overflow.allocator.allocateCalls, 0);
    }

    TEST(StackAllocatorAlignmentTest, AlignedRequestsLandAlignedInsideTheBlock)
    {
        ScopedRecordingOverflow overflow;
        StackAllocator stack(8192, kMemTempOverflow, "ALLOC_TEMP_THREAD", TestServices());
        // The blocks are not freed between rounds, so each request starts from an uneven top.
        // After the first block ends at offset 40, the 32-aligned one needs 40 + 16 = 56 and lands
        // at 64.
        for (size_t alignment : { 16, 32, 64, 128, 256 })
        {
            char* p = (char*)stack.Allocate(24, alignment);
            ASSERT_TRUE(stack.IsInBlock(p)) << alignment;
            EXPECT_TRUE(IsAligned(p, alignment)) << alignment;
            // The size comes back as asked for, without the padding that the alignment cost.
            EXPECT_EQ(stack.GetAllocationSize(p), 24u);
            memset(p, 0x5A, 24);
        }
        EXPECT_EQ(overflow.allocator.allocateCalls, 0);
    }

    TEST_F(StackAllocatorTest, ExactFitStaysAndOneByteMoreOverflows)
    {
        // A 64-aligned block: the first allocation's header starts at the block start.
        void* fits = stack.Allocate(kBlockSize - StackAllocator::kHeaderSize, 16);
        EXPECT_TRUE(stack.IsInBlock(fits));
        stack.Deallocate(fits);
        // The block holds 1024 - 16 = 1008 bytes after one header, so 1009 is the smallest
        // 16-aligned request that an empty stack has to pass on.
        void* spills = stack.Allocate(kBlockSize - StackAllocator::kHeaderSize + 1, 16);
        EXPECT_FALSE(stack.IsInBlock(spills));
        EXPECT_EQ(overflow.allocator.allocateCalls, 1);
        stack.Deallocate(spills);
    }

    class StackOverflowLabelTest : public ::testing::TestWithParam<MemLabelIdentifier> {};

    // The label given to the constructor must reach the overflow call unchanged. The spilled block
    // then goes through the stack's own Owns, size and free calls, so a caller need not know where
    // it came from.
    TEST_P(StackOverflowLabelTest, OversizeGoesToTheOverflowLabelAndComesBack)
    {
        ScopedRecordingOverflow overflow;
        StackAllocator stack(1024, GetParam(), "ALLOC_TEMP_THREAD", TestServices());
        // Takes offsets 16 to 616 and leaves 408 bytes, too few for a second block of 600 with its
        // header.
        void* inBlock = stack.Allocate(600, 16);
        ASSERT_TRUE(stack.IsInBlock(inBlock));

        // Does not fit what is left; the overflow allocator gets at least alignment 16.
        char* spilled = (char*)stack.Allocate(600, 8);
        ASSERT_NE(spilled, nullptr);
        EXPECT_FALSE(stack.IsInBlock(spilled));
        EXPECT_EQ(memory_test::g_LastOverflowLabel, (int)GetParam());
        EXPECT_EQ(overflow.allocator.lastSize, 600u);
        EXPECT_EQ(overflow.allocator.lastAlignment, 16u);
        EXPECT_EQ(stack.GetUsedBytes(), 600u);  // only what the block holds

        // Ownership covers spilled blocks as well as those in the block, and it ends with the
        // free, as the check after the release shows.
        EXPECT_TRUE(stack.Owns(spilled));
        EXPECT_EQ(stack.GetAllocationSize(spilled), 600u);
        EXPECT_TRUE(stack.DeallocateIfOwned(spilled));
        EXPECT_EQ(overflow.allocator.deallocateCalls, 1);
        EXPECT_EQ(overflow.allocator.unknownFrees, 0);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
        EXPECT_FALSE(stack.Owns(spilled));

        // With the overflow refusing, a request larger than the whole block has nowhere left to
        // go, and the caller gets null.
        overflow.allocator.refuse = true;
        EXPECT_EQ(stack.Allocate(5000, 16), nullptr);
        stack.Deallocate(inBlock);
    }

    INSTANTIATE_TEST_SUITE_P(MainAndOtherThreads, StackOverflowLabelTest, ::testing::Values(kMemTempJobAlloc, kMemTempOverflow));

    TEST_F(StackAllocatorTest, TopGrowsInPlaceWhileTheBlockHasRoom)
    {
        char* a = (char*)stack.Allocate(100, 16);
        memset(a, 0x11, 100);
        // The top block has nothing above it, so a new size only moves the end of the stack and
        // the address stays the same.
        EXPECT_EQ(stack.Reallocate(a, 512, 16), a);
        EXPECT_EQ(stack.GetAllocationSize(a), 512u);
        EXPECT_EQ(stack.GetUsedBytes(), 512u);
        // The largest in-place size is one below what is left of the block.
        const size_t largest = kBlockSize - StackAllocator::kHeaderSize - 1;
        // The limit works out as 1024 - 16 - 1 = 1007 bytes.
        EXPECT_EQ(stack.Reallocate(a, largest, 16), a);
        // Growing in place replaces the old size in the figures: the peak is 1007, not 512 + 1007
        // as it would be if both sizes had been held at once.
        EXPECT_EQ(stack.GetPeakUsedBytes(), largest);
        EXPECT_EQ(stack.Reallocate(a, 200, 16), a);
        EXPECT_EQ(stack.GetUsedBytes(), 200u);

        // 1024 bytes plus a header cannot fit in a 1024-byte block, so this request has to leave
        // the stack, and the contents are copied to the overflow block.
        char* moved = (char*)stack.Reallocate(a, kBlockSize, 16);
        ASSERT_NE(moved, nullptr);
        EXPECT_FALSE(stack.IsInBlock(moved));
        // Only the first 100 bytes were ever written; the growth and the shrink to 200 in between
        // must have left them alone.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(moved[i], 0x11) << i;
        // The old top was released with the move.
        EXPECT_EQ(stack.GetUsedBytes(), 0u);
        EXPECT_EQ(stack.GetAllocationCount(), 0);
        stack.Deallocate(moved);
    }

    TEST_F(StackAllocatorTest, LowerBlockMovesToGrowAndShrinksInPlace)
    {
        char* a = (char*)stack.Allocate(100, 16);
        char* b = (char*)stack.Allocate(100, 16);
        for (int i = 0; i < 100; ++i)
            a[i] = (char)i;

        // Shrinking needs no room above the block, so it works in place even under a live
        // neighbour. It also makes 60 the number of bytes that a later move has to preserve.
        EXPECT_EQ(stack.Reallocate(a, 60, 16), a);
        EXPECT_EQ(stack.GetAllocationSize(a), 60u);

        // b sits directly above, so a cannot grow where it is. The data goes to a new block on top
        // of b, and the old a is released but keeps its space until b goes.
        char* grown = (char*)stack.Reallocate(a, 200, 16);
        ASSERT_NE(grown, a);
        EXPECT_GT(grown, b);
        EXPECT_TRUE(stack.IsInBlock(grown));
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(grown[i], (char)i) << i;
        // b's 100 plus the moved block's 200. The old copy of a no longer counts, although its
        // space below b is still taken.
        EXPECT_EQ(stack.GetUsedBytes(), 300u);
        EXPECT_EQ(stack.GetAllocationCount(), 2);
        stack.Deallocate(grown);
        stack.Deallocate(b);
        EXPECT_EQ(stack.GetUsedBytes(), 0u);
    }

    // Reallocate follows the rule of realloc: a null result means nothing has changed, so the
    // caller still owns the old pointer, with its size and contents, and must free it.
    TEST_F(StackAllocatorTest, FailedMoveKeepsTheOldBlock)
    {
        char* a = (char*)stack.Allocate(100, 16);
        void* b = stack.Allocate(100, 16);
        memset(a, 0x33, 100);
        overflow.allocator.refuse = true;
        // 4000 bytes fit neither in place nor elsewhere in the 1024-byte block, and the overflow
        // refuses, so every route fails.
        EXPECT_EQ(stack.Reallocate(a, 4000, 16), nullptr);
        EXPECT_TRUE(stack.Owns(a));
        EXPECT_EQ(stack.GetAllocationSize(a), 100u);
        EXPECT_EQ(a[99], 0x33);
        EXPECT_EQ(stack.GetUsedBytes(), 200u);
        stack.Deallocate(b);
        stack.Deallocate(a);
    }

    TEST_F(StackAllocatorTest, ReallocateOfNullAllocatesAndOfAForeignBlockAsksTheOverflow)
    {
        void* p = stack.Reallocate(nullptr, 40, 16);
        EXPECT_TRUE(stack.IsInBlock(p));
        char* spilled = (char*)stack.Allocate(4000, 16);
        memset(spilled, 0x44, 4000);
        // A block that already lives in the overflow is resized by one reallocate call there,
        // rather than by an allocation and a copy made by the stack.
        char* respilled = (char*)stack.Reallocate(spilled, 8000, 16);
        ASSERT_NE(respilled, nullptr);
        EXPECT_EQ(overflow.allocator.reallocateCalls, 1);
        // Index 3999 is the last byte of the old 4000, so this checks that the whole content came
        // along.
        EXPECT_EQ(respilled[3999], 0x44);
        stack.Deallocate(respilled);
        stack.Deallocate(p);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
    }

    TEST(StackAllocatorBlockTest, WithoutItsBlockEveryRequestOverflows)
    {
        ScopedRecordingOverflow overflow;
        // The stack asks for its block in the constructor, so the flag is needed only around that
        // line. It is a global, and is cleared before any assertion can leave the test early, or
        // later stacks would be refused too.
        s_RefuseBlocks = true;
        StackAllocator stack(4096, kMemTempOverflow, "ALLOC_TEMP_THREAD", TestServices());
        s_RefuseBlocks = false;
        EXPECT_EQ(stack.GetReservedBytes(), 0u);
        // Even 16 bytes, which any real block would hold, go to the overflow, since the stack has
        // no room at all.
        void* p = stack.Allocate(16, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(overflow.allocator.allocateCalls, 1);
        stack.Deallocate(p);
        EXPECT_EQ(overflow.allocator.LiveBlocks(), 0u);
    }

#if defined(MORVA_ASAN)
    // [SECTION] Poisoning under the address sanitizer
    bool Poisoned(const void* from, size_t size) { return __asan_region_is_poisoned((void*)from, size) != nullptr; }

    // Live bytes stay usable; freed, popped and never-used bytes are poisoned, including a
    // lower block freed while the top keeps its space and the tail a shrink gave back.
    TEST_F(StackAllocatorTest, FreeSpaceAndFreedBlocksArePoisoned)
    {
        char* a = (char*)stack.TryAllocate(40, 16);
        char* b = (char*)stack.Allocate(24, 16);
        ASSERT_TRUE(stack.IsInBlock(a) && stack.IsInBlock(b));
        EXPECT_FALSE(Poisoned(a, 40));
        EXPECT_FALSE(Poisoned(b, 24));
        // Poisoned is true as soon as one byte of the range is poisoned, so a true result for a
        // range does not prove that all of it is. A false result does prove that every byte is
        // usable.
        EXPECT_TRUE(Poisoned(b + 24, 8));  // above the top

        stack.Deallocate(a);  // lower: flagged only
        // First and last byte are probed one by one, which shows that the poison reaches both ends
        // of the freed 40 bytes.
        EXPECT_TRUE(Poisoned(a, 1));
        EXPECT_TRUE(Poisoned(a + 39, 1));
        EXPECT_FALSE(Poisoned(b, 24));

        ASSERT_EQ(stack.Reallocate(b, 8, 16), b);  // shrinks in place
        EXPECT_FALSE(Poisoned(b, 8));
        // These 16 bytes were b's own tail until the shrink from 24 to 8. The growth to 100 below
        // has to unpoison them again.
        EXPECT_TRUE(Poisoned(b + 8, 16));
        ASSERT_EQ(stack.Reallocate(b, 100, 16), b);  // the top grows in place
        EXPECT_FALSE(Poisoned(b, 100));

        EXPECT_TRUE(stack.TryReleaseTop(b));  // pops b and the flagged a below it
        EXPECT_TRUE(Poisoned(b, 1));
        // The header of a is poisoned too, which shows that the pop went past a and did not stop
        // at b.
        EXPECT_TRUE(Poisoned(a - StackAllocator::kHeaderSize, 1));

        // The space comes back usable for the next block.
        char* c = (char*)stack.Allocate(64, 16);
        // c has to land exactly where a was, so that its 64 bytes cover memory that has just been
        // poisoned.
        EXPECT_EQ(c, a);
        EXPECT_FALSE(Poisoned(c, 64));
        memset(c, 0x11, 64);
        stack.Deallocate(c);
        EXPECT_TRUE(Poisoned(c, 1));
    }

    // The three ways to touch memory the stack does not currently lend out, each run as its own
    // death test.
    enum UseAfter
    {
        kAfterPopOfTheTop,
        kAfterFreeOfALowerBlock,
        kPastTheTopsEnd,
    };

    class StackAllocatorPoisonDeathTest : public ::testing::TestWithParam<UseAfter>
    {
    };

    // Makes one bad write per run. The pointers are volatile because the compiler could otherwise
    // drop a write whose value is never read, and then nothing would be reported.
    void TouchAfter(UseAfter use)
    {
        StackAllocator stack(1024, kMemTempOverflow, "ALLOC_TEMP_THREAD", TestServices());
        volatile char* lower = (volatile char*)stack.Allocate(32, 16);
        volatile char* top = (volatile char*)stack.Allocate(32, 16);
        if (use == kAfterPopOfTheTop)
        {
            stack.Deallocate((void*)top);
            top[0] = 1;
        }
        else if (use == kAfterFreeOfALowerBlock)
        {
            stack.Deallocate((void*)lower);
            // The last byte of the lower block, freed while top is still live: its space is not
            // given back yet, but it must already be poisoned.
            lower[31] = 1;
        }
        else
        {
            // Nothing is freed here; index 32 is the first byte after a 32-byte block.
            top[32] = 1;
        }
    }

    TEST_P(StackAllocatorPoisonDeathTest, IsReportedWhereItHappens)
    {
        // In this style the child process starts the test binary again and runs just this test,
        // instead of going on from a fork of a process that may have other threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The pattern is matched against the child's error output, so a crash of some other kind
        // does not pass.
        EXPECT_DEATH(TouchAfter(GetParam()), "use-after-poison");
    }

    INSTANTIATE_TEST_SUITE_P(Uses, StackAllocatorPoisonDeathTest,
                             ::testing::Values(kAfterPopOfTheTop, kAfterFreeOfALowerBlock, kPastTheTopsEnd));
#endif

    // [SECTION] Inline paths against the general ones
    // The same script runs on two stacks: one allocates with TryAllocate and releases with
    // TryReleaseTop where they take the request (the label-1 route), the other only with
    // Allocate and DeallocateIfOwned. Both must place every block alike and report the
    // figures of a model that sums the live in-block blocks, after every step, on their own
    // thread and on another one.
    enum class Step { kAllocate, kFree, kReallocate };
    struct ScriptStep
    {
        Step step;
        // Index into the arrays of eight slots in the test. A slot may be used again after it is
        // freed.
        int slot;
        size_t size;  // allocate, reallocate
        size_t alignment;
    };
    struct Script
    {
        // Becomes part of the test's name, so it must be unique and hold only characters that are
        // valid in an identifier.
        const char* name;
        std::vector<ScriptStep> steps;
    };

    ScriptStep Alloc(int slot, size_t size, size_t alignment = 16) { return { Step::kAllocate, slot, size, alignment }; }
    ScriptStep Free(int slot) { return { Step::kFree, slot, 0, 0 }; }
    ScriptStep Realloc(int slot, size_t size) { return { Step::kReallocate, slot, size, 16 }; }

    const size_t kScriptBlockSize = 1024;
    // Each script must free whatever it allocates, because the test ends by expecting no live
    // block. In the last one 900 bytes leave too little room for 200, which overflow, but the 10
    // bytes after that still fit in the block.
    const Script kScripts[] = {
        { "PairsOnAnEmptyStack", { Alloc(0, 100), Free(0), Alloc(1, 1), Free(1), Alloc(2, 256), Free(2) } },
        { "NestedPairs", { Alloc(0, 100), Alloc(1, 30), Free(1), Alloc(2, 40), Alloc(3, 7), Free(3), Free(2), Free(0) } },
        { "LowerFreedFirstThenTheTopPopsBoth", { Alloc(0, 100), Alloc(1, 200), Free(0), Free(1), Alloc(2, 10), Free(2) } },
        { "FlaggedBetweenLiveOnes", { Alloc(0, 50), Alloc(1, 60), Alloc(2, 70), Free(1), Free(2), Alloc(3, 5), Free(3), Free(0) } },
        { "AlignedBottom", { Alloc(0, 100, 64), Alloc(1, 20), Free(1), Free(0), Alloc(2, 20), Free(2) } },
        { "TopGrowsAndShrinksInPlace", { Alloc(0, 100), Realloc(0, 300), Alloc(1, 16), Free(1), Realloc(0, 50), Free(0) } },
        { "LowerShrinksInPlace", { Alloc(0, 200), Alloc(1, 10), Realloc(0, 100), Free(1), Alloc(2, 1), Free(2), Free(0) } },
        { "LowerMovesToGrow", { Alloc(0, 20), Alloc(1, 10), Realloc(0, 40), Free(1), Free(0) } },
        { "ExactFitThenOverflow", { Alloc(0, kScriptBlockSize - StackAllocator::kHeaderSize), Alloc(1, 1), Free(1), Free(0),
                                    Alloc(2, kScriptBlockSize), Free(2), Alloc(3, 8), Free(3) } },
        { "OverflowUnderALiveBlock", { Alloc(0, 900), Alloc(1, 200), Alloc(2, 10), Free(2), Free(1), Free(0) } },
    };

    // The four figures compared as one value. The defaulted operator compares every member, and
    // the stream operator lets a failed check print both sides.
    struct Figures
    {
        size_t used, bookkeeping, peak;
        int count;
        bool operator==(const Figures&) const = default;
    };
    std::ostream& operator<<(std::ostream& out, const Figures& f)
    {
        return out << "used " << f.used << ", count " << f.count << ", bookkeeping " << f.bookkeeping << ", peak " << f.peak;
    }
    Figures FiguresOf(const StackAllocator& stack)
    {
        // The values follow the order of declaration, with count last, unlike the printed order.
        // Three of them are size_t, so a swap would still compile.
        return { stack.GetUsedBytes(), stack.GetBookkeepingBytes(), stack.GetPeakUsedBytes(), stack.GetAllocationCount() };
    }

    class StackInlinePathTest : public ::testing::TestWithParam<Script> {};

    TEST_P(StackInlinePathTest, PlacesAndCountsLikeTheGeneralPaths)
    {
        // Both stacks spill into this one recorder, so its counts are for the two together.
        ScopedRecordingOverflow overflow;
        StackAllocator inlined(kScriptBlockSize, kMemTempOverflow, "ALLOC_TEMP_THREAD", TestServices());
        StackAllocator general(kScriptBlockSize, kMemTempOverflow, "ALLOC_TEMP_THREAD", TestServices());
        char* inlineSlots[8] = {};
        char* generalSlots[8] = {};
        size_t sizes[8] = {};
        char* inlineBase = nullptr;  // the first in-block block of each, to compare places
        char* generalBase = nullptr;
        size_t modelPeak = 0;
        // Computes the expected used bytes from the test's own records and asks the stack only
        // whether an address is in the block. It reads the slots at the time of the call, so they
        // must be up to date.
        auto modelUsed = [&] {
            size_t used = 0;
            for (int slot = 0; slot < 8; ++slot)
                if (generalSlots[slot] != nullptr && general.IsInBlock(generalSlots[slot]))
                    used += sizes[slot];
            return used;
        };

        int index = 0;
        for (const ScriptStep& step : GetParam().steps)
        {
            SCOPED_TRACE(::testing::Message() << "step " << index++);
            // References into the slot arrays: assigning to a or b below also updates what the
            // model sees.
            char*& a = inlineSlots[step.slot];
            char*& b = generalSlots[step.slot];
            if (step.step == Step::kAllocate)
            {
                // Null here only means that the short path did not take the request; the general
                // call then serves it, from the block or the overflow.
                a = (char*)inlined.TryAllocate(step.size, step.alignment);
                if (a == nullptr)
                    a = (char*)inlined.Allocate(step.size, step.alignment);
                b = (char*)general.Allocate(step.size, step.alignment);
                sizes[step.slot] = step.size;
            }
            else if (step.step == Step::kFree)
            {
                // Refuses a block that it cannot pop as the top, such as a lower one or a spilled
                // one, and leaves it untouched for the general call.
                if (!inlined.TryReleaseTop(a))
                {
                    EXPECT_TRUE(inlined.DeallocateIfOwned(a));
                }
                EXPECT_TRUE(general.DeallocateIfOwned(b));
                // Clearing the slots takes the block out of the model's sums and lets the script
                // use the slot again.
                a = b = nullptr;
            }
            else
            {
                // Must be taken before the call, while the slot still holds the old size. In
                // LowerMovesToGrow it is 20 + 10 = 30, and moving to 40 bytes gives a peak of 30 +
                // 40 = 70, though only 50 are in use afterwards.
                const size_t usedBefore = modelUsed();
                char* const old = b;
                a = (char*)inlined.Reallocate(a, step.size, step.alignment);
                b = (char*)general.Reallocate(b, step.size, step.alignment);
                // A move inside the block holds both copies for a moment.
                if (b != old && general.IsInBlock(old) && general.IsInBlock(b))
                    modelPeak = std::max(modelPeak, usedBefore + step.size);
                sizes[step.slot] = step.size;
            }
            if (step.step != Step::kFree)
            {
                ASSERT_NE(a, nullptr);
                ASSERT_NE(b, nullptr);
                // The two stacks must agree on which requests spill. Spilled addresses come from
                // the overflow allocator, so the comparison of places below is limited to the
                // block.
                ASSERT_EQ(inlined.IsInBlock(a), general.IsInBlock(b));
                EXPECT_TRUE(IsAligned(a, step.alignment));
                if (inlined.IsInBlock(a))
                {
                    if (inlineBase == nullptr)
                    {
                        inlineBase = a;
                        generalBase = b;
                    }
                    // The two blocks lie at different addresses, so distances from each stack's
                    // own first block are compared. They can be negative: in AlignedBottom the
                    // first block sits at offset 64 and the last at 16, giving -48 on both.
                    EXPECT_EQ(a - inlineBase, b - generalBase);
                    EXPECT_EQ(inlined.GetAllocationSize(a), step.size);
                }
                memset(a, 0x3C, step.size);
            }

            Figures model = { modelUsed(), 0, 0, 0 };
            for (int slot = 0; slot < 8; ++slot)
                model.count += generalSlots[slot] != nullptr && general.IsInBlock(generalSlots[slot]);
            // The peak has to take in this step's sum before it is copied into the model, and it
            // is never lowered.
            modelPeak = std::max(modelPeak, model.used);
            model.peak = modelPeak;
            // One header for each live block in the stack. A lower block that was freed but still
            // holds its space adds nothing.
            model.bookkeeping = StackAllocator::kHeaderSize * (size_t)model.count;
            EXPECT_EQ(FiguresOf(inlined), model);
            EXPECT_EQ(FiguresOf(general), model);
            // Another thread reads the same sums while this one waits.
            Figures elsewhere = {};
            std::thread([&] { elsewhere = FiguresOf(inlined); }).join();
            EXPECT_EQ(elsewhere, model);
        }
        EXPECT_EQ(FiguresOf(inlined).count, 0);
        // Each pointer handed to the overflow for release was one that it had given out, so
        // neither path passed on a block of the stack.
        EXPECT_EQ(overflow.allocator.unknownFrees, 0);
    }
    INSTANTIATE_TEST_SUITE_P(Scripts, StackInlinePathTest, ::testing::ValuesIn(kScripts),
                             [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

    // [SECTION] Thread-scratch allocator

    // A stack allocator object as the manager makes it: in label 12.
    StackAllocator* NewStack(size_t size, MemLabelIdentifier overflowLabel = kMemTempOverflow)
    {
        // No services are passed, so spills from these stacks reach the memory manager's real
        // overflow label, whose allocation count the tests below watch.
        return MORVA_NEW(StackAllocator, kMemManager)(size, overflowLabel, "ALLOC_TEMP_THREAD");
    }

    int CountLogs(const OutputCapture& capture, const char* message)
    {
        int count = 0;
        for (const memory_test::LogRecord& record : capture.logs)
            count += record.message == message;
        return count;
    }

    TEST(TLSAllocatorTest, ASecondInstanceLogsTheOneInstanceError)
    {
        const char* message = "Only one instance of the TLS allocator is allowed because of TLS implementation";
        OutputCapture capture;
        ThreadScratchAllocator first("ALLOC_TEMP_THREAD");
        // A baseline makes the test independent of whether another instance is already alive; what
        // follows checks only the increase.
        const int before = CountLogs(capture, message);  // 1 when the engine's own instance exists
        {
            ThreadScratchAllocator second("ALLOC_TEMP_THREAD");
            EXPECT_EQ(CountLogs(capture, message), before + 1);
            ASSERT_FALSE(capture.logs.empty());
            EXPECT_EQ(capture.logs.back().message, message);
            EXPECT_EQ(capture.logs.back().logType, kLogTypeError);
        }
        // Destroyed instances no longer count.
        ThreadScratchAllocator third("ALLOC_TEMP_THREAD");
        // first is still alive, so third logs one message of its own: one from second and one from
        // third make before + 2.
        EXPECT_EQ(CountLogs(capture, message), before + 2);
    }

    TEST(TLSAllocatorTest, AThreadWithoutAStackIsNotServed)
    {
        OutputCapture quiet;  // the engine's own instance makes this a second one
        ThreadScratchAllocator scratch("ALLOC_TEMP_THREAD");
        // A new thread starts with no stack attached, whatever the thread running the tests may
        // have.
        std::thread([&] {
            EXPECT_FALSE(scratch.ServesCurrentThread());
            EXPECT_EQ(ThreadScratchAllocator::GetCurrentThreadAllocator(), nullptr);
            // Without a stack the request is turned down with null and is not passed to an
            // overflow, so the caller has to find another allocator.
            EXPECT_EQ(scratch.Allocate(16, 16), nullptr);
            EXPECT_EQ(scratch.Reallocate(nullptr, 16, 16), nullptr);
            int local = 0;
            EXPECT_FALSE(scratch.Owns(&local));
            // A false result means that the pointer was left alone and is still the caller's to
            // release.
            EXPECT_FALSE(scratch.DeallocateIfOwned(&local));
            scratch.DetachThread();  // nothing to detach
        }).join();
    }

    TEST(TLSAllocatorTest, AttachedThreadIsServedByItsOwnStackUntilDetached)
    {
        OutputCapture quiet;
        ThreadScratchAllocator scratch("ALLOC_TEMP_THREAD");
        std::thread([&] {
            BaseAllocator* managerLabel = GetMemoryManager().GetAllocatorForLabel(kMemManager);
            // Counted before the stack object is made, so the comparison after the detach shows
            // whether it was destroyed.
            const int managerObjects = managerLabel->GetAllocationCount();
            StackAllocator* stack = NewStack(4096);
            // Hands the stack over: nothing here deletes it, and DetachThread destroys it, so the
            // local pointer must not be used after that call.
            scratch.AttachThread(stack);
            EXPECT_TRUE(scratch.ServesCurrentThread());
            EXPECT_EQ(ThreadScratchAllocator::GetCurrentThreadAllocator(), stack);
            EXPECT_EQ(scratch.GetReservedBytes(), 4096u);

            char* p = (char*)scratch.Allocate(100, 16);
            ASSERT_TRUE(stack->IsInBlock(p));
            EXPECT_TRUE(scratch.Owns(p));
            EXPECT_EQ(scratch.GetUsedBytes(), 100u);
            EXPECT_EQ(scratch.GetBookkeepingBytes(), 16u);
            p = (char*)scratch.Reallocate(p, 300, 16);
            EXPECT_EQ(scratch.GetAllocationSize(p), 300u);

            // Another thread is not served, and reads the size from the header.
            std::thread([&] {
                EXPECT_FALSE(scratch.ServesCurrentThread());
                EXPECT_FALSE(scratch.Owns(p));
                EXPECT_EQ(scratch.GetAllocationSize(p), 300u);
            }).join();

            // Too large for the stack: label 3, and freed back through the scratch allocator.
            BaseAllocator* overflow = GetMemoryManager().GetAllocatorForLabel(kMemTempOverflow);
            // This is the manager's live allocator, which may already hold blocks, so the checks
            // compare against its count at this point.
            const int overflowBlocks = overflow->GetAllocationCount();
            void* spilled = scratch.Allocate(10000, 16);
            ASSERT_NE(spilled, nullptr);
            EXPECT_FALSE(stack->IsInBlock(spilled));
            EXPECT_EQ(overflow->GetAllocationCount(), overflowBlocks + 1);
            EXPECT_TRUE(scratch.Owns(spilled));
            EXPECT_TRUE(scratch.DeallocateIfOwned(spilled));
            EXPECT_EQ(overflow->GetAllocationCount(), overflowBlocks);

            EXPECT_TRUE(scratch.DeallocateIfOwned(p));
            EXPECT_EQ(scratch.GetUsedBytes(), 0u);
            scratch.OnFrameEnd(false);
            scratch.DetachThread();
            EXPECT_FALSE(scratch.ServesCurrentThread());
            EXPECT_EQ(scratch.GetReservedBytes(), 0u);
            // The stack object went back to label 12.
            EXPECT_EQ(managerLabel->GetAllocationCount(), managerObjects);
        }).join();
    }

    TEST(TLSAllocatorTest, ThreadsBeyondTheTableKeepTheirScratch)
    {
        // One thread more than the table has entries, so exactly one attached stack finds no place
        // in it.
        const int kThreads = ThreadScratchAllocator::kMaxThreads + 1;
        const size_t kStackSize = 4096;
        OutputCapture quiet;
        ThreadScratchAllocator scratch("ALLOC_TEMP_THREAD");
        // Two meeting points, each counting the main thread as well. The first holds the main
        // thread back until every worker has attached and allocated; the second keeps the stacks
        // attached until the sums have been read.
        std::barrier attached(kThreads + 1);
        std::barrier checked(kThreads + 1);
        std::atomic<int> servedFromOwnStack{0};

        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            // t is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference and outlives the threads, which are joined before the test
            // ends.
            threads.emplace_back([&, t] {
                StackAllocator* stack = NewStack(kStackSize);
                scratch.AttachThread(stack);
                char* p = (char*)scratch.Allocate(100, 16);
                if (p != nullptr && stack->IsInBlock(p) && scratch.ServesCurrentThread())
                {
                    memset(p, t, 100);
                    servedFromOwnStack.fetch_add(1);
                }
                attached.arrive_and_wait();
                checked.arrive_and_wait();
                // Freed by the thread that allocated it, and before the detach, which takes away
                // the stack that p lies in.
                scratch.Deallocate(p);
                scratch.DetachThread();
            });
        }
        attached.arrive_and_wait();
        // Counts all 129 threads, the unlisted one included: a missing table entry affects the
        // sums but not the service. The checks up to the second barrier must not leave the test
        // early, or the workers would wait there for ever.
        EXPECT_EQ(servedFromOwnStack.load(), kThreads);
        // One thread is not listed: the sums cover 128 stacks.
        EXPECT_EQ(scratch.GetReservedBytes(), ThreadScratchAllocator::kMaxThreads * kStackSize);
        EXPECT_EQ(scratch.GetUsedBytes(), ThreadScratchAllocator::kMaxThreads * 100u);
        EXPECT_EQ(scratch.GetBookkeepingBytes(), ThreadScratchAllocator::kMaxThreads * 16u);
        checked.arrive_and_wait();
        for (std::thread& thread : threads)
            thread.join();
        // Every thread has detached by the time it is joined, so no listed stack may be left in
        // the sum.
        EXPECT_EQ(scratch.GetReservedBytes(), 0u);
    }
}

}  // namespace stack_allocator_tests
