// Routing through the running memory manager (started in the test main).
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Memory/MorvaDefaultAllocator.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

namespace memory_router_tests
{

using memory_test::OutputCapture;

namespace
{
    // The mask test holds for powers of two: 64 gives the mask 63, so the low six address bits
    // must be clear. An alignment of 0 would wrap the mask to all ones and let just a null pointer
    // pass, which is why the tests that ask for less than 16 pass 16 here instead.
    bool IsAligned(const void* p, size_t alignment) { return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0; }

    // The allocator's counts are shared by the whole process, so tests read them at their start
    // and compare differences instead of expecting zero.
    BaseAllocator* DefaultAllocator() { return GetMemoryManager().GetAllocatorForLabel(kMemDefault); }

    TEST(MemoryRouterTest, ZeroSizeRequestsGiveDistinctBlocks)
    {
        // The blocks stay alive together until the loop ends. If each were freed in its own round,
        // the next request could rightly get the same address and insert would report a duplicate.
        std::set<void*> seen;
        for (int i = 0; i < 8; ++i)
        {
            void* p = AllocateWithLabel(0, 16, kMemDefault);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(seen.insert(p).second);
        }
        for (void* p : seen)
            FreeWithLabel(p, kMemDefault);
    }

    // The parameter is the alignment asked for, which may be below what the manager guarantees.
    class MemoryAlignmentTest : public ::testing::TestWithParam<size_t> {};

    TEST_P(MemoryAlignmentTest, AlignmentIsAtLeastSixteen)
    {
        const size_t asked = GetParam();
        // Requests under 16, including 0, are raised to 16; larger ones are kept. Asking for 8
        // expects 16, asking for 256 expects 256.
        const size_t expected = asked < 16 ? 16 : asked;
        void* p = AllocateWithLabel(40, asked, kMemDefault);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, expected));
        // Growing from 40 to 5000 bytes asks for far more than the first block was made for, and
        // the alignment has to hold for the new address as well. The requested value is passed
        // again because it is an argument of each call.
        p = ReallocateWithLabel(p, 5000, asked, kMemDefault);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, expected));
        FreeWithLabel(p, kMemDefault);
    }

    // The values cover no alignment at all, those below the minimum of 16, the minimum itself, and
    // larger ones up to 65536, well past a 4096-byte page.
    INSTANTIATE_TEST_SUITE_P(Alignments, MemoryAlignmentTest, ::testing::Values(0, 1, 2, 4, 8, 16, 32, 64, 256, 4096, 65536));

    TEST(MemoryRouterTest, NonPowerOfTwoAlignmentIsRoundedUpToOne)
    {
        // 48 is no power of two, and the next one above it is 64. The check below uses 64 because
        // the mask in IsAligned has no meaning for 48.
        void* p = AllocateWithLabel(40, 48, kMemDefault);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, 64));
        FreeWithLabel(p, kMemDefault);
    }

    TEST(MemoryRouterTest, FreeOfNullDoesNothingInAnyLabel)
    {
        const int before = DefaultAllocator()->GetAllocationCount();
        // The cast lets plain numbers stand in for labels, -1 among them, so a null pointer has to
        // be harmless whatever the label's value is.
        for (int label : { 0, 1, 2, 3, 5, 8, 131, 132, 600, -1 })
            FreeWithLabel(nullptr, (MemLabelIdentifier)label);
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), before);
    }

    TEST(MemoryRouterTest, ReallocateOfNullAllocatesAndToZeroFrees)
    {
        const int before = DefaultAllocator()->GetAllocationCount();
        // With a null pointer the call acts as an allocation, so the count goes up by exactly one.
        char* p = static_cast<char*>(ReallocateWithLabel(nullptr, 100, 16, kMemDefault));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), before + 1);
        // Size 0 frees the block and answers null. Here null does not mean failure, and p must not
        // be freed again; the count below confirms that the block is gone.
        EXPECT_EQ(ReallocateWithLabel(p, 0, 16, kMemDefault), nullptr);
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), before);
    }

    TEST(MemoryRouterTest, ReallocateKeepsContents)
    {
        // The pattern is the index modulo 256, so byte 255 holds 255, byte 256 holds 0 again and
        // byte 299 holds 43.
        unsigned char* p = static_cast<unsigned char*>(AllocateWithLabel(300, 16, kMemDynamicArray));
        for (int i = 0; i < 300; ++i)
            p[i] = (unsigned char)i;
        // Size and alignment change in the same call, from 300 bytes at 16 to 2 MiB at 64. The 300
        // old bytes must arrive unchanged whichever way the larger block is made.
        p = static_cast<unsigned char*>(ReallocateWithLabel(p, 2 * 1024 * 1024, 64, kMemDynamicArray));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(p[i], (unsigned char)i);
        // Shrinking keeps just the bytes that fit, so the loop below stops at 100 instead of 300.
        p = static_cast<unsigned char*>(ReallocateWithLabel(p, 100, 16, kMemDynamicArray));
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(p[i], (unsigned char)i);
        FreeWithLabel(p, kMemDynamicArray);
    }

    // One row ties the options given to the failing calls to the way the failure must be reported.
    struct OverflowCase
    {
        uint32_t options;
        // Expected type of each captured log entry.
        int logType;
        // Expected kind of the first console write, as the console hook receives it.
        int consoleKind;
    };
    class MemoryOverflowTest : public ::testing::TestWithParam<OverflowCase> {};

    TEST_P(MemoryOverflowTest, OverflowIsLoggedAndAnswersNull)
    {
        const OverflowCase& c = GetParam();
        const int before = DefaultAllocator()->GetAllocationCount();
        // Allocated before the capture starts, this block gives the failing reallocation something
        // real to leave untouched.
        void* existing = AllocateWithLabel(10, 16, kMemDefault);
        {
            // The inner scope ends the capture before the final free, so the hook and the log
            // callback are already removed when the block is released.
            OutputCapture capture;
            // At alignment 16 this size is already refused as an overflow. The test after this one
            // asks for 16 bytes less and gets past the check.
            EXPECT_EQ(AllocateWithLabel(SIZE_MAX - 65536, 16, kMemDefault, c.options), nullptr);
            EXPECT_EQ(ReallocateWithLabel(existing, SIZE_MAX - 65536, 16, kMemDefault, c.options), nullptr);
            // With a 64-bit size_t this asks for 2^63 + 1. Rounding up to a power of two would
            // need 2^64, which size_t cannot hold, so even a one-byte request has to fail.
            EXPECT_EQ(AllocateWithLabel(1, SIZE_MAX / 2 + 2, kMemDefault, c.options), nullptr);  // no such alignment

            // Three failing calls give one entry each. OutputCapture leaves out the default
            // allocator's own notice, which could otherwise turn up here and upset the number.
            ASSERT_EQ(capture.logs.size(), 3u);
            for (const memory_test::LogRecord& log : capture.logs)
            {
                EXPECT_EQ(log.message, "Overflow in memory allocator.");
                EXPECT_EQ(log.logType, c.logType);
            }
            // This has to stop the test when nothing was written, because the next line reads
            // element 0.
            ASSERT_FALSE(capture.console.empty());
            EXPECT_EQ(capture.console[0].kind, c.consoleKind);
            // An overflow is refused as a bad request, so the text for a failed allocation must
            // not appear beside it.
            EXPECT_EQ(capture.AllConsole().find("Could not allocate memory"), std::string::npos);
        }
        FreeWithLabel(existing, kMemDefault);  // the failed reallocation left it alone
        // The count returns to its start only if the failed calls added nothing and the existing
        // block was still there to be freed once.
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), before);
    }

    // Both rows answer null and log the same message. Without options it is an error with console
    // kind 0; with kAllocateOptionMayFail it is a warning with kind 2.
    INSTANTIATE_TEST_SUITE_P(Options, MemoryOverflowTest,
                             ::testing::Values(OverflowCase{ kAllocateOptionNone, kLogTypeError, 0 },
                                               OverflowCase{ kAllocateOptionMayFail, kLogTypeWarning, 2 }));

    TEST(MemoryRouterTest, LargestSizeThatPassesTheOverflowCheckReachesTheAllocator)
    {
        // SIZE_MAX - 65536 - 16 passes the manager's check; the system then refuses it.
        OutputCapture capture;
        // With kAllocateOptionMayFail a refusal by the system stays quiet: null comes back, no log
        // entry is made and the failure text is missing from the console. An overflow, by
        // contrast, is logged even with this option.
        EXPECT_EQ(AllocateWithLabel(SIZE_MAX - 65536 - 16, 16, kMemDefault, kAllocateOptionMayFail), nullptr);
        EXPECT_TRUE(capture.logs.empty());
        EXPECT_EQ(capture.AllConsole().find("Could not allocate memory"), std::string::npos);
    }

    // [SECTION] Ownership search
    TEST(MemoryRouterTest, BlocksOfAnotherAllocatorAreFreedByOwnership)
    {
        // Allocating directly from the fallback allocator gives a block that the label used for
        // the free below did not hand out.
        BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
        const int before = fallback->GetAllocationCount();
        void* p = fallback->Allocate(64, 16);  // as if allocated before initialisation
        ASSERT_EQ(fallback->GetAllocationCount(), before + 1);
        EXPECT_EQ(GetMemoryManager().FindOwningAllocator(p), fallback);
        // The label does not decide who frees. The owner is searched for, and the drop in the
        // fallback's count shows that the block went back where it came from.
        FreeWithLabel(p, kMemBaseObject);
        EXPECT_EQ(fallback->GetAllocationCount(), before);
    }

    TEST(MemoryRouterTest, ReallocateMovesABlockIntoTheLabelsAllocator)
    {
        BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
        const int before = fallback->GetAllocationCount();
        char* p = static_cast<char*>(fallback->Allocate(64, 16));
        // The text has 14 characters, so 15 bytes include the terminator that the string
        // comparison below needs.
        memcpy(p, "fallback block", 15);
        // The block cannot be resized in place, since it must end up in another allocator. The
        // contents have to be copied to a new block from the label's allocator and the old one
        // handed back to the fallback, which the two checks after the string comparison prove.
        char* moved = static_cast<char*>(ReallocateWithLabel(p, 4000, 16, kMemDefault));
        ASSERT_NE(moved, nullptr);
        EXPECT_STREQ(moved, "fallback block");
        EXPECT_TRUE(DefaultAllocator()->Owns(moved));
        EXPECT_EQ(fallback->GetAllocationCount(), before);
        FreeWithLabel(moved, kMemDefault);
    }

    TEST(MemoryRouterTest, SystemBlocksNobodyOwnsGoBackToTheSystem)
    {
        // Run under the sanitizer build, a wrong hand-off shows as a bad free.
        char* p = static_cast<char*>(malloc(100));
        // Null is the answer for a block that no allocator claims, so callers have to handle it;
        // the calls below treat such a block as one from malloc.
        EXPECT_EQ(GetMemoryManager().FindOwningAllocator(p), nullptr);
        strcpy(p, "system");
        // The text moves to a block of the default allocator. From here on the old pointer is gone
        // and must not be passed to free.
        char* moved = static_cast<char*>(ReallocateWithLabel(p, 200, 16, kMemDefault));
        ASSERT_NE(moved, nullptr);
        EXPECT_STREQ(moved, "system");
        EXPECT_TRUE(DefaultAllocator()->Owns(moved));
        FreeWithLabel(moved, kMemDefault);
        // The plain free takes the same way without a reallocation before it, and under a
        // different label.
        FreeWithLabel(malloc(10), kMemString);
    }

    TEST(MemoryRouterTest, CustomLabelsWithoutAllocatorAreServedAsDefault)
    {
        // Numbers from kMemLabelCount upwards are custom labels. This one has had no allocator
        // assigned to it.
        const MemLabelIdentifier custom = (MemLabelIdentifier)(kMemLabelCount + 7);
        MemoryManager& manager = GetMemoryManager();
        EXPECT_EQ(manager.GetAllocatorForLabel(custom), nullptr);
        // A number far beyond the named labels must give null as well, not a lookup past the end
        // of a table.
        EXPECT_EQ(manager.GetAllocatorForLabel((MemLabelIdentifier)(kMemLabelCount + 100000)), nullptr);
        // No redirection is set for either label, so both map to themselves.
        EXPECT_EQ(manager.GetRedirectedLabel(custom), custom);
        EXPECT_EQ(manager.GetRedirectedLabel(kMemDefault), kMemDefault);

        const int before = DefaultAllocator()->GetAllocationCount();
        void* p = AllocateWithLabel(50, 16, custom);
        ASSERT_NE(p, nullptr);
        p = ReallocateWithLabel(p, 500, 16, custom);
        ASSERT_NE(p, nullptr);
        // One block is live after the allocation and the reallocation together. A count of before
        // + 2 would mean that the reallocation left the old block behind.
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), before + 1);
        FreeWithLabel(p, custom);
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), before);
    }

    TEST(MemoryRouterTest, ScratchOnAThreadWithoutAStackIsServedAsOverflowLabel)
    {
        // The allocator is looked up by its own label, so that the worker can test ownership
        // directly instead of inferring it from counts.
        BaseAllocator* overflow = GetMemoryManager().GetAllocatorForLabel(kMemTempOverflow);
        // The scratch label relies on a stack set up for the calling thread. This new thread sets
        // none up, so its requests have to be served elsewhere.
        std::thread worker([overflow]() {
            const int before = overflow->GetAllocationCount();
            void* p = AllocateWithLabel(128, 16, kMemTempAlloc);
            // A fatal assertion leaves just the lambda, so the join below still happens.
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(overflow->Owns(p));
            // The reallocation must also find the block in the overflow allocator and keep it
            // there, although the label still names scratch memory.
            p = ReallocateWithLabel(p, 1024, 16, kMemTempAlloc);
            EXPECT_TRUE(overflow->Owns(p));
            FreeWithLabel(p, kMemTempAlloc);
            EXPECT_EQ(overflow->GetAllocationCount(), before);
        });
        // Joining is required before worker goes out of scope, because destroying a joinable
        // std::thread ends the process.
        worker.join();
    }

    TEST(MemoryRouterTest, PlacementHelpersConstructAndDestroyInTheirLabel)
    {
        // 64 is above the minimum of 16, so the alignment check below shows that the macro passes
        // on the type's own alignment.
        struct alignas(64) Widget
        {
            explicit Widget(int v) : value(v) {}
            int value;
        };
        const int before = DefaultAllocator()->GetAllocationCount();
        // The first parentheses take the type and the label, the second the constructor's
        // arguments.
        Widget* w = MORVA_NEW(Widget, kMemBaseObject)(42);
        EXPECT_TRUE(IsAligned(w, 64));
        EXPECT_EQ(w->value, 42);
        MORVA_DELETE(w, kMemBaseObject);
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), before);
    }

    // The checked allocation behind MORVA_NEW takes the calling thread's parked blocks on
    // its own inline path; every size and alignment must come out as AllocateWithLabel's.
    TEST(MemoryRouterTest, CheckedAllocationMatchesTheRoutedOneInBlocksAndStatistics)
    {
        typedef MorvaDefaultAllocator<LowLevelAllocator> Heap;
        // The cast is unchecked. It is valid as long as the default label is served by exactly
        // this instantiation, so a change of that allocator's type has to be made here too.
        Heap* heap = static_cast<Heap*>(DefaultAllocator());
        // Without thread caches no block would be parked, and the expectations in the table below
        // would mean nothing.
        ASSERT_TRUE(heap->HasThreadCaches());
        struct Case
        {
            size_t size;
            size_t alignment;
            bool parked;  // served from the thread's cache
        };
        // The rows stand on both sides of the limits: 4096 bytes are parked and 4097 are not, 100
        // bytes are parked at alignment 16 but not at 64, and size 0 counts as a small block.
        const Case cases[] = {
            { 1, 16, true }, { 16, 8, true }, { 100, 16, true }, { 256, 16, true }, { 4096, 16, true },
            { 4097, 16, false }, { 65536, 16, false }, { 100, 64, false }, { 0, 16, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "size " << c.size << ", alignment " << c.alignment);
            // Fill the class's list first, so that both requests below find a parked block.
            void* warm = AllocateWithLabel(c.size, c.alignment, kMemDefault);
            FreeWithLabel(warm, kMemDefault);

            // These are read after the warm-up, so what the warm-up itself did to the cache is
            // already included.
            const int countBefore = heap->GetAllocationCount();
            const size_t usedBefore = heap->GetUsedBytes();
            const size_t parkedBefore = heap->GetCurrentThreadCachedBlockCount();
            void* routed = AllocateWithLabel(c.size, c.alignment, kMemDefault);
            ASSERT_NE(routed, nullptr);
            const int routedCount = heap->GetAllocationCount();
            const size_t routedUsed = heap->GetUsedBytes();
            const size_t routedSize = heap->GetAllocationSize(routed);
            // Taking a parked block lowers the thread's number by one: from 5 to 4 gives 4 + 1 ==
            // 5, which is true. If the block came from elsewhere the number stays at 5 and 5 + 1
            // == 5 is false. Adding on the left avoids an unsigned subtraction from zero.
            EXPECT_EQ(heap->GetCurrentThreadCachedBlockCount() + 1 == parkedBefore, c.parked);
            // The routed block goes back before the checked request, so both requests start from
            // the same state and their numbers can be compared directly.
            FreeWithLabel(routed, kMemDefault);
            EXPECT_EQ(heap->GetAllocationCount(), countBefore);

            // Read afresh, because the free above may have put a block back into the cache.
            const size_t parkedBeforeChecked = heap->GetCurrentThreadCachedBlockCount();
            void* checked = AllocateOrAbort(c.size, c.alignment, kMemDefault, "checked.cpp", 1);
            ASSERT_NE(checked, nullptr);
            EXPECT_TRUE(heap->Owns(checked));
            EXPECT_TRUE(IsAligned(checked, c.alignment < 16 ? 16 : c.alignment));
            EXPECT_EQ(heap->GetAllocationCount(), routedCount);
            EXPECT_EQ(heap->GetUsedBytes(), routedUsed);
            // The inline path must pick a block for the same recorded size, not merely one that is
            // big enough.
            EXPECT_EQ(heap->GetAllocationSize(checked), routedSize);
            EXPECT_EQ(heap->GetCurrentThreadCachedBlockCount() + 1 == parkedBeforeChecked, c.parked);
            FreeWithLabel(checked, kMemDefault);
            EXPECT_EQ(heap->GetAllocationCount(), countBefore);
            EXPECT_EQ(heap->GetUsedBytes(), usedBefore);
        }
    }

    // Frees through a label over blocks spread across many 8 KiB and 256 KiB ranges: those
    // whose range the thread's lookups do not remember leave the inline path and must still
    // be released (or parked), each exactly once.
    TEST(MemoryRouterTest, FreesOutsideTheRememberedRangesAreReleasedOnce)
    {
        typedef MorvaDefaultAllocator<LowLevelAllocator> Heap;
        Heap* heap = static_cast<Heap*>(DefaultAllocator());
        ASSERT_TRUE(heap->HasThreadCaches());
        const int countBefore = heap->GetAllocationCount();
        const size_t usedBefore = heap->GetUsedBytes();
        // The vector's storage comes from operator new, which has an allocator of its own, so its
        // growth does not disturb the counts compared here.
        std::vector<void*> blocks;
        size_t total = 0;
        for (int i = 0; i < 2000; ++i)
        {
            // Every seventh block has 9000 bytes, above the 4096 that the table in the previous
            // test gives as the parking limit. The others get 1 to 4096 bytes from a product that
            // wraps in 32 bits: i = 1 gives 2654435761 % 4096 = 2481, so 2482 bytes. The sequence
            // is the same in each run.
            const size_t size = i % 7 == 0 ? 9000 : 1 + (size_t)(i * 2654435761u) % 4096;
            blocks.push_back(AllocateWithLabel(size, 16, kMemDefault));
            ASSERT_NE(blocks.back(), nullptr);
            total += size;
        }
        EXPECT_EQ(heap->GetAllocationCount(), countBefore + 2000);
        // Used bytes count the sizes asked for, not the rounded sizes of the blocks, so the plain
        // sum of the requests has to match exactly.
        EXPECT_EQ(heap->GetUsedBytes(), usedBefore + total);
        // Every third block first, then the rest: the lookups remembered keep moving on.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < blocks.size(); ++i)
                if ((i % 3 == 0) == (pass == 0))
                    FreeWithLabel(blocks[i], kMemDefault);
        // A block released twice would leave the count too low, a forgotten one too high.
        EXPECT_EQ(heap->GetAllocationCount(), countBefore);
        EXPECT_EQ(heap->GetUsedBytes(), usedBefore);
        // A parked block freed again stays parked once: the next two requests differ.
        void* p = AllocateWithLabel(48, 16, kMemDefault);
        FreeWithLabel(p, kMemDefault);
        FreeWithLabel(p, kMemDefault);
        void* a = AllocateWithLabel(48, 16, kMemDefault);
        void* b = AllocateWithLabel(48, 16, kMemDefault);
        EXPECT_NE(a, b);
        FreeWithLabel(a, kMemDefault);
        FreeWithLabel(b, kMemDefault);
        // The repeated free must not have lowered the count: one up and one down for p, nothing
        // for the second free, then two up and two down for a and b.
        EXPECT_EQ(heap->GetAllocationCount(), countBefore);
    }

    TEST(MemoryRouterTest, LabelNames)
    {
        EXPECT_STREQ(GetMemLabelName(kMemTempLabels), "TempLabels");
        EXPECT_STREQ(GetMemLabelName(kMemNewDelete), "NewDelete");
        EXPECT_STREQ(GetMemLabelName(kMemPSP2GXMVertexData), "PSP2GXMVertexData");
        EXPECT_STREQ(GetMemLabelName(kMemAssetReference), "AssetReference");
        // The count itself is the first number without a name. It and -1 get a fixed text instead
        // of null, so the result can be printed directly.
        EXPECT_STREQ(GetMemLabelName(kMemLabelCount), "Custom");
        EXPECT_STREQ(GetMemLabelName((MemLabelIdentifier)-1), "Custom");
    }

    // [SECTION] Global operator new and delete
    TEST(MemoryNewDeleteTest, EveryFormRoutesToTheNewDeleteLabel)
    {
        BaseAllocator* newDelete = GetMemoryManager().GetAllocatorForLabel(kMemNewDelete);
        // The test stops here if the label has some other allocator, since the ownership checks
        // below would then prove something else.
        ASSERT_STREQ(newDelete->GetName(), "IOS new_delete");
        // The new/delete allocator reports no statistics of its own, so routing is shown by
        // ownership, together with a default allocator count that does not move.
        const int defaultBefore = DefaultAllocator()->GetAllocationCount();

        // Zero-size requests through both the plain and the array form must give two different
        // live blocks.
        void* zero = ::operator new(0);
        void* zero2 = ::operator new[](0);
        EXPECT_NE(zero, zero2);
        void* nothrowZero = ::operator new(0, std::nothrow);
        ASSERT_NE(nothrowZero, nullptr);
        // An explicit alignment below the minimum still gives 16.
        void* small = ::operator new(10, std::align_val_t(4));
        void* wide = ::operator new[](10, std::align_val_t(256));
        void* wideNothrow = ::operator new(10, std::align_val_t(1024), std::nothrow);
        void* arrayNothrow = ::operator new[](10, std::nothrow);
        void* arrayAlignedNothrow = ::operator new[](10, std::align_val_t(32), std::nothrow);
        EXPECT_TRUE(IsAligned(small, 16));
        EXPECT_TRUE(IsAligned(wide, 256));
        EXPECT_TRUE(IsAligned(wideNothrow, 1024));
        EXPECT_TRUE(IsAligned(arrayAlignedNothrow, 32));
        // The eight pointers cover plain, array, aligned and nothrow forms. One form left
        // unreplaced would hand out a block that this allocator does not own.
        for (void* p : { zero, zero2, nothrowZero, small, wide, wideNothrow, arrayNothrow, arrayAlignedNothrow })
            EXPECT_TRUE(newDelete->Owns(p));
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), defaultBefore);

        ::operator delete(zero, size_t(0));
        ::operator delete[](zero2);
        ::operator delete(nothrowZero, std::nothrow);
        ::operator delete(small, size_t(10), std::align_val_t(4));
        ::operator delete[](wide, std::align_val_t(256));
        ::operator delete(wideNothrow, std::align_val_t(1024), std::nothrow);
        ::operator delete[](arrayNothrow, std::nothrow);
        ::operator delete[](arrayAlignedNothrow, size_t(10), std::align_val_t(32));
        EXPECT_EQ(DefaultAllocator()->GetAllocationCount(), defaultBefore);
    }

    TEST(MemoryNewDeleteTest, OverAlignedTypesGetTheirAlignment)
    {
        // 128 is above the default alignment of operator new, so the language picks the overloads
        // taking std::align_val_t for these new and delete expressions.
        struct alignas(128) Line
        {
            char bytes[128];
        };
        Line* one = new Line;
        // The size of Line equals its alignment, so when the first element is aligned the
        // following ones are too.
        Line* many = new Line[3];
        EXPECT_TRUE(IsAligned(one, 128));
        EXPECT_TRUE(IsAligned(many, 128));
        delete one;
        delete[] many;
    }
}

}  // namespace memory_router_tests
