// Routing over the real allocator set of the running manager (started in the test main):
// which allocator serves which label, wrong-label frees found by ownership, scratch
// stacks of attached threads, frame maintenance.
#include <gtest/gtest.h>

#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeaderWordRead.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

namespace allocator_routing_tests
{

using memory_test::OutputCapture;

namespace
{
    MemoryManager& Manager() { return GetMemoryManager(); }
    BaseAllocator* For(MemLabelIdentifier label) { return Manager().GetAllocatorForLabel(label); }
    // Searches the listed allocators only. The fallback allocator is not among them, so tests
    // fetch it with GetFallbackAllocator. An unknown name gives null, which callers must not
    // dereference.
    BaseAllocator* Named(const char* name)
    {
        for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
            if (strcmp(Manager().GetAllocator(i)->GetName(), name) == 0)
                return Manager().GetAllocator(i);
        return nullptr;
    }

    // [SECTION] The allocator set
    TEST(AllocatorRoutingTest, AllocatorsAreListedInCreationOrder)
    {
        const char* const expected[] = { "ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT",
                                         "ALLOC_GFX", "ALLOC_PROFILER", "ALLOC_TEMP_THREAD" };
        // An assertion that ends the test, because the loop below indexes seven allocators and
        // must not run past a shorter list.
        ASSERT_EQ(Manager().GetAllocatorCount(), 7);
        for (int i = 0; i < 7; ++i)
        {
            EXPECT_STREQ(Manager().GetAllocator(i)->GetName(), expected[i]);
            if (i > 0)
            {
                // Strictly rising identifiers also mean that no two listed allocators share one.
                EXPECT_GT(Manager().GetAllocator(i)->GetAllocatorIdentifier(), Manager().GetAllocator(i - 1)->GetAllocatorIdentifier());
            }
        }
        EXPECT_FALSE(Manager().IsDebugAllocatorMode());
        EXPECT_STREQ(Manager().GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
        EXPECT_EQ(Manager().GetFallbackAllocator()->GetAllocatorIdentifier(), 17);
    }

    TEST(AllocatorRoutingTest, EachLabelMapsToItsAllocator)
    {
        // Labels are written as plain numbers, so a shift in the enum's values makes a row fail
        // instead of moving along with it.
        struct Row
        {
            int label;
            const char* allocator;
        };
        const Row rows[] = {
            { 0, "ALLOC_DEFAULT" }, { 1, "ALLOC_TEMP_THREAD" }, { 2, "ALLOC_TEMP_JOB" }, { 3, "ALLOC_DEFAULT" },
            { 5, "ALLOC_DEFAULT" }, { 8, "IOS new_delete" }, { 12, "ALLOC_DEFAULT" }, { 13, "ALLOC_GFX" },
            { 14, "ALLOC_GFX" }, { 15, "ALLOC_GFX" }, { 16, "ALLOC_GFX" }, { 17, "ALLOC_GFX" }, { 18, "ALLOC_DEFAULT" },
            { 19, "ALLOC_GFX" }, { 20, "ALLOC_DEFAULT" }, { 50, "ALLOC_GAMEOBJECT" }, { 56, "ALLOC_DEFAULT" },
            { 57, "ALLOC_PROFILER" }, { 58, "ALLOC_PROFILER" }, { 59, "ALLOC_PROFILER" }, { 60, "ALLOC_DEFAULT" },
            { 66, "ALLOC_DEFAULT" }, { 131, "ALLOC_DEFAULT" },
        };
        for (const Row& row : rows)
        {
            // Stops before GetName is called on a null allocator; the streamed label tells which
            // row failed.
            ASSERT_NE(For((MemLabelIdentifier)row.label), nullptr) << row.label;
            EXPECT_STREQ(For((MemLabelIdentifier)row.label)->GetName(), row.allocator) << row.label;
        }
        // Of the labels tried here only the scratch label redirects, to job-temporary memory; the
        // others must come back unchanged.
        EXPECT_EQ(Manager().GetRedirectedLabel(kMemTempAlloc), kMemTempJobAlloc);
        for (MemLabelIdentifier label : { kMemTempLabels, kMemTempJobAlloc, kMemTempOverflow, kMemDefault, kMemGeometry })
            EXPECT_EQ(Manager().GetRedirectedLabel(label), label);
    }

    // [SECTION] Wrong-label frees
    struct WrongLabelCase
    {
        // The label the block is made under. The owner field names the allocator that must hold
        // it, whatever label the free is given.
        MemLabelIdentifier allocated;
        MemLabelIdentifier freed;
        const char* owner;
    };
    class WrongLabelTest : public ::testing::TestWithParam<WrongLabelCase> {};

    TEST_P(WrongLabelTest, FreedByTheAllocatorThatOwnsIt)
    {
        const WrongLabelCase& c = GetParam();
        BaseAllocator* owner = Named(c.owner);
        ASSERT_NE(owner, nullptr);
        BaseAllocator* wrong = For(c.freed);
        // Both counts are taken before the allocation, so the end must equal the start. The
        // owner's count shows that the free reached it, and the other allocator's count shows that
        // it did not book a release for a block it never made.
        const int ownerBefore = owner->GetAllocationCount(), wrongBefore = wrong->GetAllocationCount();
        void* p = AllocateWithLabel(300, 16, c.allocated);
        ASSERT_TRUE(owner->Owns(p));
        EXPECT_EQ(Manager().FindOwningAllocator(p), owner);
        FreeWithLabel(p, c.freed);
        EXPECT_EQ(owner->GetAllocationCount(), ownerBefore);
        // Where both labels lead to one allocator, the check above has already covered it.
        if (wrong != owner)
        {
            EXPECT_EQ(wrong->GetAllocationCount(), wrongBefore);
        }
    }

    // Each of the seven listed allocators is the owner in exactly one row. The last row needs a
    // scratch stack on the thread that runs the test.
    INSTANTIATE_TEST_SUITE_P(Labels, WrongLabelTest,
                             ::testing::Values(WrongLabelCase{ kMemGeometry, kMemBaseObject, "ALLOC_GFX" },
                                               WrongLabelCase{ kMemDefault, kMemNewDelete, "ALLOC_DEFAULT" },
                                               WrongLabelCase{ kMemBaseObject, kMemDefault, "ALLOC_GAMEOBJECT" },
                                               WrongLabelCase{ kMemProfiler, kMemTexture, "ALLOC_PROFILER" },
                                               WrongLabelCase{ kMemNewDelete, kMemVertexData, "IOS new_delete" },
                                               WrongLabelCase{ kMemTempJobAlloc, kMemString, "ALLOC_TEMP_JOB" },
                                               WrongLabelCase{ kMemTempAlloc, kMemDynamicArray, "ALLOC_TEMP_THREAD" }));

    TEST(AllocatorRoutingTest, ReallocateUnderAnotherLabelMovesTheBlockIntoIt)
    {
        BaseAllocator* gfx = Named("ALLOC_GFX");
        BaseAllocator* gameObject = Named("ALLOC_GAMEOBJECT");
        const int gfxBefore = gfx->GetAllocationCount(), objectBefore = gameObject->GetAllocationCount();
        char* p = static_cast<char*>(AllocateWithLabel(100, 16, kMemTexture));
        strcpy(p, "texels");
        // The new label belongs to another allocator, so the block cannot grow in place: it has to
        // be allocated in the game object heap, the text copied over and the old block released in
        // ALLOC_GFX. The checks below cover each of these parts.
        char* moved = static_cast<char*>(ReallocateWithLabel(p, 5000, 16, kMemBaseObject));
        ASSERT_NE(moved, nullptr);
        EXPECT_STREQ(moved, "texels");
        EXPECT_TRUE(gameObject->Owns(moved));
        EXPECT_EQ(gfx->GetAllocationCount(), gfxBefore);
        EXPECT_EQ(gameObject->GetAllocationCount(), objectBefore + 1);

        // From new/delete into the default heap, size taken from the new/delete block.
        char* fromNew = static_cast<char*>(::operator new(64));
        memset(fromNew, 'n', 64);
        char* intoDefault = static_cast<char*>(ReallocateWithLabel(fromNew, 64 * 1024, 16, kMemDefault));
        ASSERT_NE(intoDefault, nullptr);
        EXPECT_TRUE(For(kMemDefault)->Owns(intoDefault));
        // Only the first 64 bytes were ever written; the rest of the 64 KiB has no defined content
        // and is not looked at.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(intoDefault[i], 'n');
        FreeWithLabel(intoDefault, kMemDefault);
        FreeWithLabel(moved, kMemBaseObject);
        EXPECT_EQ(gameObject->GetAllocationCount(), objectBefore);
    }

    TEST(AllocatorRoutingTest, FallbackBlocksAreFreedThroughAnyRouteAfterInitialisation)
    {
        BaseAllocator* fallback = Manager().GetFallbackAllocator();
        const int before = fallback->GetAllocationCount();
        void* viaDelete = fallback->Allocate(48, 16);  // as if made before initialisation
        void* viaLabel = fallback->Allocate(48, 16);
        ASSERT_EQ(fallback->GetAllocationCount(), before + 2);
        ::operator delete(viaDelete);
        // Neither this label nor operator delete names the fallback allocator, so its count
        // returns to the start only if both routes find the owner from the pointer.
        FreeWithLabel(viaLabel, kMemGeometry);
        EXPECT_EQ(fallback->GetAllocationCount(), before);
    }

    TEST(AllocatorRoutingTest, BlocksStraightFromMallocReachFree)
    {
        for (MemLabelIdentifier label : { kMemDefault, kMemNewDelete, kMemBaseObject, kMemString })
        {
            void* p = malloc(100);
            // No allocator of the manager claims the block, so the label alone must not decide
            // where it goes: the free has to pass it on to the system.
            EXPECT_EQ(Manager().FindOwningAllocator(p), nullptr);
            FreeWithLabel(p, label);  // a leak or a bad free here shows under the sanitizer
        }
#if !defined(MORVA_SANITIZER_BUILD)
        // A block too large for the heap arenas is its own mapping: its bytes leave the
        // count at once when free sees it.
        const size_t kLarge = 64u * 1024 * 1024;
        void* large = malloc(kLarge);
        ASSERT_NE(large, nullptr);
        // In glibc, hblkhd counts the bytes in blocks that have their own mapping. It is read
        // while the block lives, so the drop must reach at least 67108864 bytes; headers and page
        // rounding can make it larger. A sanitizer replaces malloc, which leaves this figure
        // without meaning there.
        const size_t mapped = mallinfo2().hblkhd;
        FreeWithLabel(large, kMemDefault);
        EXPECT_GE(mapped - mallinfo2().hblkhd, kLarge);
#endif
    }

    // A pointer at the start of a page whose previous page cannot be read, as a sanitizer's
    // heap hands out at the start of a region: the ownership tests look before pointers,
    // and must answer "not mine" instead of faulting.
    TEST(AllocatorRoutingTest, OwnershipTestsSurviveAnUnreadablePageBeforeThePointer)
    {
        const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        char* pages = (char*)mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(pages, (char*)MAP_FAILED);
        const uint64_t kWord = 0x0123456789ABCDEFull;
        // Three pages are laid out: the first loses its access, the pointer under test starts the
        // second, and the third gives a boundary with a readable page before it. With 4096-byte
        // pages the two words lie at offsets 8184 and 4104, so they end just before 8192 and 4112.
        memcpy(pages + 2 * page - 8, &kWord, sizeof(kWord));
        memcpy(pages + page + 8, &kWord, sizeof(kWord));
        ASSERT_EQ(mprotect(pages, page, PROT_NONE), 0);

        uint64_t word = 0;
        // The word before this pointer lies in the protected page, so a plain read would fault;
        // the helper must report failure instead.
        EXPECT_FALSE(ReadWordBefore(pages + page, word));
        EXPECT_TRUE(ReadWordBefore(pages + page + 16, word));
        EXPECT_EQ(word, kWord);
        // Reset so that the value left from the previous read cannot satisfy the next comparison.
        word = 0;
        EXPECT_TRUE(ReadWordBefore(pages + 2 * page, word)) << "a readable page before is read";
        EXPECT_EQ(word, kWord);

        // Asks through the manager first and then each allocator on its own, so a faulting or
        // wrong ownership test is pinned to its allocator by name.
        EXPECT_EQ(Manager().FindOwningAllocator(pages + page), nullptr);
        for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
            EXPECT_FALSE(Manager().GetAllocator(i)->Owns(pages + page)) << Manager().GetAllocator(i)->GetName();
        munmap(pages, 3 * page);
    }

    // Every built-in allocator and the system hand blocks back and forth under labels that
    // never made them, on several threads, some blocks crossing threads.
    TEST(AllocatorRoutingTest, WrongLabelSoak)
    {
        const MemLabelIdentifier labels[] = { kMemDefault, kMemNewDelete, kMemManager, kMemGeometry, kMemTexture,
                                              kMemBaseObject, kMemProfiler, kMemString, kMemDynamicArray,
                                              kMemTempJobAlloc, kMemTempAlloc };
        const int kLabelCount = sizeof(labels) / sizeof(labels[0]);
        // These heaps must end with the allocation counts they began with. The new/delete
        // allocator is not among them, as the test's own vectors still hold storage from operator
        // new when the counts are compared.
        const char* const counted[] = { "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER" };
        int before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = Named(counted[i])->GetAllocationCount();
        const size_t jobUsedBefore = Named("ALLOC_TEMP_JOB")->GetUsedBytes();

        struct Block
        {
            unsigned char* p;
            size_t size;
            unsigned char fill;
            bool scratch;  // label 1: must stay on its thread
            bool system;   // straight from malloc
        };
        std::mutex exchangeMutex;
        std::vector<Block> exchange;
        std::atomic<int> corrupt{ 0 };
        const int kThreads = 4, kOperations = 6000;

        // The work of one thread. The seed fixes its random draws, but which blocks it gets from
        // the exchange still depends on how the threads interleave.
        auto body = [&](int seed) {
            // Needed before the first scratch allocation, so that this thread has a stack of its
            // own; requests that do not fit its 64 KiB are served elsewhere.
            Manager().AttachThread(64 * 1024);
            std::mt19937 random(seed);
            std::vector<Block> live;
            // Samples every 97th byte to stay quick: a block of 300 bytes is tested at 0, 97, 194
            // and 291. A damaged block counts once.
            auto check = [&](const Block& b) {
                for (size_t i = 0; i < b.size; i += 97)
                    if (b.p[i] != b.fill)
                    {
                        ++corrupt;
                        return;
                    }
            };
            // Draws one of the nine labels whose frees are tested for ownership. The draw may hit
            // the label that made the block, so correct frees are mixed in with the wrong ones.
            auto wrongLabel = [&]() {
                MemLabelIdentifier label;
                do
                    label = labels[random() % kLabelCount];
                while (label == kMemTempJobAlloc || label == kMemTempAlloc);  // 1 and 2 are not ownership-tested
                return label;
            };
            for (int op = 0; op < kOperations; ++op)
            {
                // Values 0 to 4 allocate, 5 reallocates, 6 passes a block to the exchange and 7 to
                // 9 free. A thread without live blocks allocates whatever the draw. Blocks barred
                // from 5 or 6 fall through to the free at the end.
                const unsigned choice = random() % 10;
                if (choice < 5 || live.empty())
                {
                    Block b;
                    // One block in four may reach 40000 bytes, the others stay within 300. The
                    // added 1 rules out empty blocks, whose fill could not be checked.
                    b.size = 1 + (random() % 4 == 0 ? random() % 40000 : random() % 300);
                    b.fill = (unsigned char)random();
                    b.system = random() % 16 == 0;
                    MemLabelIdentifier label = labels[random() % kLabelCount];
                    if (label == kMemTempJobAlloc && random() % 8 == 0)
                        b.size = 300 * 1024;  // larger than a job-temporary block: label 3 serves it
                    b.scratch = !b.system && label == kMemTempAlloc;
                    // The shift gives alignments of 16, 32 or 64. Blocks from malloc ignore both
                    // the alignment and the label.
                    b.p = static_cast<unsigned char*>(b.system ? malloc(b.size) : AllocateWithLabel(b.size, 16u << (random() % 3), label));
                    memset(b.p, b.fill, b.size);
                    live.push_back(b);
                }
                else
                {
                    size_t at = random() % live.size();
                    Block b = live[at];
                    check(b);
                    // Scratch blocks stay out because they belong to the thread's stack, and
                    // malloc blocks because they came from none of the allocators; either kind is
                    // freed below instead.
                    if (choice == 5 && !b.scratch && !b.system)
                    {
                        b.size = 1 + random() % 3000;
                        b.p = static_cast<unsigned char*>(ReallocateWithLabel(b.p, b.size, 16, wrongLabel()));
                        // Filled afresh because a grown block has undefined bytes past its old
                        // size. The old contents were checked before the call.
                        memset(b.p, b.fill, b.size);
                        live[at] = b;
                        continue;
                    }
                    // The last block takes the freed place, which avoids shifting the vector; the
                    // order of live blocks does not matter.
                    live[at] = live.back();
                    live.pop_back();
                    if (choice == 6 && !b.scratch)
                    {
                        // Guards the shared vector through both the push and the removal, so that
                        // no two threads can take the same block.
                        std::lock_guard<std::mutex> lock(exchangeMutex);
                        exchange.push_back(b);
                        if (exchange.size() > 1)
                        {
                            // The range leaves out the last element, which is the block just
                            // pushed: with two blocks held, the index is always 0. One block
                            // therefore stays behind after each swap.
                            b = exchange[random() % (exchange.size() - 1)];
                            exchange.erase(std::find_if(exchange.begin(), exchange.end(), [&](const Block& e) { return e.p == b.p; }));
                            live.push_back(b);  // freed later by this thread
                        }
                        continue;
                    }
                    FreeWithLabel(b.p, wrongLabel());
                }
            }
            // Everything still live is checked and freed before the thread detaches, since its
            // scratch blocks lie on the stack that goes away with it.
            for (const Block& b : live)
            {
                check(b);
                FreeWithLabel(b.p, wrongLabel());
            }
            Manager().DetachThread();
        };

        // Alive throughout: the job-temporary allocator then also asks label 3 about
        // every pointer it does not hold, which reads the word before it.
        void* jobOverflow = AllocateWithLabel(300 * 1024, 16, kMemTempJobAlloc);
        std::vector<std::thread> threads;
        // Seeds run from 1 to 4, so the threads follow different sequences.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(body, t + 1);
        for (std::thread& t : threads)
            t.join();
        // Blocks nobody picked up again. The threads have been joined, so the vector needs no lock
        // here.
        for (const Block& b : exchange)
            FreeWithLabel(b.p, kMemDefault);
        FreeWithLabel(jobOverflow, kMemTempJobAlloc);

        EXPECT_EQ(corrupt.load(), 0);
        // A block released into the wrong heap, or not at all, would leave one of these counts off
        // its starting value.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Named(counted[i])->GetAllocationCount(), before[i]) << counted[i];
        EXPECT_EQ(Named("ALLOC_TEMP_JOB")->GetUsedBytes(), jobUsedBefore);
    }

#if !defined(NDEBUG)
    TEST(AllocatorRoutingDeathTest, WrongBlockUnderATemporaryLabelStopsWhereAssertionsAreOn)
    {
        // Each EXPECT_DEATH runs its free in a child process. In this process the object stays
        // allocated throughout and is freed once, under its own label, at the end.
        void* object = AllocateWithLabel(64, 16, kMemBaseObject);
        EXPECT_DEATH(FreeWithLabel(object, kMemTempOverflow), "temporary label");
        EXPECT_DEATH(FreeWithLabel(object, kMemTempJobAlloc), "temporary label");
        FreeWithLabel(object, kMemBaseObject);
    }
#endif

    // [SECTION] Scratch stacks
    TEST(AllocatorRoutingTest, MainThreadScratchOverflowsToJobTemporaryMemory)
    {
        BaseAllocator* scratch = For(kMemTempAlloc);
        BaseAllocator* jobTemp = For(kMemTempJobAlloc);
        // The sizes below are chosen for the main thread's 1 MiB stack; on a thread with another
        // stack the requests would spill at different points.
        ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
        ASSERT_TRUE(scratch->ServesCurrentThread());

        const size_t used = scratch->GetUsedBytes();
        void* small = AllocateWithLabel(1000, 16, kMemTempAlloc);
        EXPECT_TRUE(scratch->Owns(small));
        // Used bytes count the requested size alone, without the block's header.
        EXPECT_EQ(scratch->GetUsedBytes(), used + 1000);

        // Fill the 1 MiB stack, then one more request lands in a job-temporary block.
        void* filler = AllocateWithLabel(1000 * 1024, 16, kMemTempAlloc);
        const size_t jobUsed = jobTemp->GetUsedBytes();
        // The two blocks take 1000 + 1024000 of the stack's 1048576 bytes. At most 23576 remain,
        // too few for the 102400 asked for here.
        void* spilled = AllocateWithLabel(100 * 1024, 16, kMemTempAlloc);
        ASSERT_NE(spilled, nullptr);
        EXPECT_TRUE(jobTemp->Owns(spilled));
        EXPECT_GT(jobTemp->GetUsedBytes(), jobUsed);
        // Freed under the scratch label although the block lies in job-temporary memory, so the
        // release has to follow the pointer to its real place.
        FreeWithLabel(spilled, kMemTempAlloc);
        EXPECT_EQ(jobTemp->GetUsedBytes(), jobUsed);

        // Too large for a job-temporary block too: label 3 serves it.
        BaseAllocator* overflow = For(kMemTempOverflow);
        const int overflowCount = overflow->GetAllocationCount();
        void* huge = AllocateWithLabel(2 * 1024 * 1024, 16, kMemTempAlloc);
        EXPECT_EQ(overflow->GetAllocationCount(), overflowCount + 1);
        FreeWithLabel(huge, kMemTempAlloc);
        EXPECT_EQ(overflow->GetAllocationCount(), overflowCount);

        // Released from the top down, so each free pops its block at once and the used bytes
        // return to the start.
        FreeWithLabel(filler, kMemTempAlloc);
        FreeWithLabel(small, kMemTempAlloc);
        EXPECT_EQ(scratch->GetUsedBytes(), used);
    }

    // Label 1 given as a constant takes the thread's stack inline, a label in a variable
    // goes through the manager: both keep the stack's rules and its figures.
    TEST(AllocatorRoutingTest, ScratchByConstantAndByVariableLabelKeepsTheStacksRules)
    {
        StackAllocator* stack = t_CurrentThreadStack;
        ASSERT_NE(stack, nullptr);
        // Volatile keeps the compiler from treating the label as a known constant, which would
        // turn this route into the other one.
        volatile MemLabelIdentifier variable = kMemTempAlloc;
        const size_t used = stack->GetUsedBytes();
        const int count = stack->GetAllocationCount();

        char* a = static_cast<char*>(AllocateWithLabel(0, 16, kMemTempAlloc));
        char* b = static_cast<char*>(AllocateWithLabel(0, 1, variable));
        char* c = static_cast<char*>(AllocateWithLabel(40, 8, kMemTempAlloc));
        char* d = static_cast<char*>(AllocateWithLabel(40, 64, kMemTempAlloc));  // the general way
        // Requests for an alignment of 1 or 8 still give addresses on 16 bytes.
        for (char* p : { a, b, c })
            EXPECT_EQ((uintptr_t)p % 16, 0u);
        EXPECT_EQ((uintptr_t)d % 64, 0u);
        EXPECT_TRUE(a < b && b < c && c < d) << "one stack, bottom up";
        EXPECT_EQ(stack->GetAllocationSize(a), 1u) << "a size of 0 becomes 1";
        EXPECT_EQ(stack->GetAllocationSize(b), 1u);
        // A total of 82 bytes: the gap left to align d is not counted as used, and the headers of
        // the four blocks appear only in the bookkeeping figure below.
        EXPECT_EQ(stack->GetUsedBytes(), used + 1 + 1 + 40 + 40);
        EXPECT_EQ(stack->GetAllocationCount(), count + 4);
        EXPECT_EQ(stack->GetBookkeepingBytes(), (size_t)StackAllocator::kHeaderSize * (count + 4));

        // Below the top a release only flags; releasing the top pops everything flagged.
        FreeWithLabel(b, variable);
        FreeWithLabel(c, kMemTempAlloc);
        FreeWithLabel(a, kMemTempAlloc);
        // Flagged blocks leave the figures at once: 82 - 40 - 1 - 1 leaves the 40 bytes of d.
        // Their space comes back only when d, on top of them, is released.
        EXPECT_EQ(stack->GetUsedBytes(), used + 40);
        EXPECT_EQ(stack->GetAllocationCount(), count + 1);
        FreeWithLabel(d, kMemTempAlloc);
        EXPECT_EQ(stack->GetUsedBytes(), used);
        EXPECT_EQ(stack->GetAllocationCount(), count);
        void* again = AllocateWithLabel(16, 16, kMemTempAlloc);
        EXPECT_EQ(again, a) << "the popped space is taken again";
        FreeWithLabel(again, kMemTempAlloc);
    }

    // Filled in on the engine thread and read by the test after that thread has ended. The
    // defaults are failing values: an overflowDelta of -1 shows that the thread function never got
    // to its end.
    struct EngineThreadReport
    {
        bool hadStack = false;
        bool smallOnStack = false;
        bool largeInOverflow = false;
        int overflowDelta = -1;
    };

    void* ScratchOnEngineThread(void* data)
    {
        EngineThreadReport* report = static_cast<EngineThreadReport*>(data);
        BaseAllocator* scratch = For(kMemTempAlloc);
        BaseAllocator* overflow = For(kMemTempOverflow);
        report->hadStack = scratch->ServesCurrentThread();
        void* small = AllocateWithLabel(512, 16, kMemTempAlloc);
        // Both allocators are asked, so that a block spilled to the overflow label cannot pass for
        // one on the stack.
        report->smallOnStack = scratch->Owns(small) && !overflow->Owns(small);
        // Counted after the small allocation, so the difference covers the large block alone: one
        // allocation and one release must leave 0.
        const int before = overflow->GetAllocationCount();
        void* large = AllocateWithLabel(128 * 1024, 16, kMemTempAlloc);  // beyond the 64 KiB stack
        report->largeInOverflow = overflow->Owns(large);
        FreeWithLabel(large, kMemTempAlloc);
        FreeWithLabel(small, kMemTempAlloc);
        report->overflowDelta = overflow->GetAllocationCount() - before;
        return nullptr;
    }

    TEST(AllocatorRoutingTest, EngineThreadsGetAStackThatOverflowsToLabelThree)
    {
        BaseAllocator* scratch = For(kMemTempAlloc);
        const size_t reserved = scratch->GetReservedBytes();
        const int managerObjects = For(kMemManager)->GetAllocationCount();
        EngineThreadReport report;
        Thread thread;
        thread.SetName("ScratchTest");
        // Set before Run, because the thread function never attaches itself: the stack it finds
        // has to come from the Thread object and this size.
        thread.SetTemporaryAllocatorSize(64 * 1024);
        ASSERT_TRUE(thread.Run(ScratchOnEngineThread, &report));
        // The report and the figures below are read only once the thread has ended and given its
        // stack back.
        thread.WaitForExit(false);
        EXPECT_TRUE(report.hadStack);
        EXPECT_TRUE(report.smallOnStack);
        EXPECT_TRUE(report.largeInOverflow);
        EXPECT_EQ(report.overflowDelta, 0);
        // Detached: its stack and the stack object (label 12) are gone.
        EXPECT_EQ(scratch->GetReservedBytes(), reserved);
        EXPECT_EQ(For(kMemManager)->GetAllocationCount(), managerObjects);
    }

    // Holds 130 threads attached at once, each with a live scratch block. Together with the main
    // thread that makes 131 stacks for a table of 128, so at least three go unlisted and must work
    // all the same.
    TEST(AllocatorRoutingTest, EveryAttachedThreadHasScratchBeyondTheTableSize)
    {
        BaseAllocator* scratch = For(kMemTempAlloc);
        const size_t reserved = scratch->GetReservedBytes();
        const int kThreads = 130;  // the table lists 128 stacks, the main thread's among them
        std::atomic<int> attached{ 0 }, withScratch{ 0 };
        std::atomic<bool> release{ false };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&]() {
                Manager().AttachThread(16 * 1024);
                void* p = AllocateWithLabel(256, 16, kMemTempAlloc);
                if (scratch->ServesCurrentThread() && scratch->Owns(p) && !For(kMemTempOverflow)->Owns(p))
                    ++withScratch;
                ++attached;
                // Keeps the stack and its block alive until the main thread has looked at the
                // reserved bytes; without this wait, early threads would free their places for
                // later ones.
                while (!release.load())
                    std::this_thread::yield();
                FreeWithLabel(p, kMemTempAlloc);
                Manager().DetachThread();
            });
        while (attached.load() < kThreads)
            std::this_thread::yield();
        EXPECT_EQ(withScratch.load(), kThreads);
        EXPECT_GT(scratch->GetReservedBytes(), reserved);
        // Only listed stacks count as reserved. The main thread holds one of the 128 places, so
        // the new threads add at most 127 * 16384 = 2080768 bytes.
        EXPECT_LE(scratch->GetReservedBytes(), reserved + 127u * 16 * 1024);
        release = true;
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(scratch->GetReservedBytes(), reserved);
    }

    TEST(AllocatorRoutingTest, AttachingTwiceKeepsTheThreadsStack)
    {
        BaseAllocator* scratch = For(kMemTempAlloc);
        void* first = AllocateWithLabel(64, 16, kMemTempAlloc);
        const size_t reserved = scratch->GetReservedBytes();
        const int managerObjects = For(kMemManager)->GetAllocationCount();
        // Asks for a size on a thread that already has a stack. Replacing the stack would strand
        // the block allocated above, so neither the reserved bytes nor the number of manager
        // objects may change.
        Manager().AttachThread(1024 * 1024);
        EXPECT_EQ(scratch->GetReservedBytes(), reserved);
        EXPECT_EQ(For(kMemManager)->GetAllocationCount(), managerObjects);
        EXPECT_TRUE(scratch->Owns(first));
        FreeWithLabel(first, kMemTempAlloc);
    }

    // [SECTION] Frame maintenance
    TEST(AllocatorRoutingTest, FrameEndAgesJobTemporaryMemory)
    {
        const char kOld[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
        // Runs before the capture starts, so that warnings about blocks left by other tests are
        // not counted here.
        for (int i = 0; i < 4; ++i)
            Manager().OnFrameEnd(false);  // forget whatever earlier frames left

        OutputCapture capture;
        auto warnings = [&capture, &kOld]() {
            int count = 0;
            for (const memory_test::LogRecord& log : capture.logs)
                count += log.message == kOld;
            return count;
        };
        void* kept = AllocateWithLabel(100, 16, kMemTempJobAlloc);
        void* freedEarly = AllocateWithLabel(100, 16, kMemTempJobAlloc);
        for (int frame = 1; frame <= 3; ++frame)
        {
            if (frame == 2)
                FreeWithLabel(freedEarly, kMemTempJobAlloc);
            Manager().OnFrameEnd(false);
            // Three frame ends must pass in silence for both blocks; the fourth, after the loop,
            // brings the warning.
            EXPECT_EQ(warnings(), 0) << frame;
        }
        Manager().OnFrameEnd(false);
        // Exactly one warning: freedEarly was released before the second frame end and must not be
        // reported along with the block still held.
        EXPECT_EQ(warnings(), 1);
        // The warning leaves the block valid, so it is still freed in the normal way.
        FreeWithLabel(kept, kMemTempJobAlloc);
    }

    TEST(AllocatorRoutingTest, JobTemporaryBlocksMayBeFreedOnAnotherThread)
    {
        BaseAllocator* jobTemp = For(kMemTempJobAlloc);
        const size_t used = jobTemp->GetUsedBytes();
        std::vector<void*> blocks;
        for (int i = 0; i < 100; ++i)
            blocks.push_back(AllocateWithLabel(1000, 16, kMemTempJobAlloc));
        // This thread never attaches to the manager, so the frees must work without a scratch
        // stack of its own.
        std::thread other([&blocks]() {
            for (void* p : blocks)
                FreeWithLabel(p, kMemTempJobAlloc);
        });
        other.join();
        // Read after the join, when all 100 blocks of 1000 bytes must have left the count again.
        EXPECT_EQ(jobTemp->GetUsedBytes(), used);
    }
}

}  // namespace allocator_routing_tests
