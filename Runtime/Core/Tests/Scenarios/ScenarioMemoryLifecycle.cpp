// The memory manager from static initialisation to after the main thread's detach:
// fallback heap, allocator creation, threads attaching and detaching, frames, shut-down,
// fallback again. Every step checks the statistics of every allocator.
#include <malloc.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#if defined(MORVA_ASAN) || defined(MORVA_TSAN)
// The sanitizer's allocator statistics (g++ ships no header declaring them): its malloc
// bypasses glibc's arenas, which mallinfo2 counts.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
    int s_Failures = 0;

    void Check(bool condition, const char* what, int line)
    {
        if (!condition)
        {
            printf("FAILED (line %d): %s\n", line, what);
            ++s_Failures;
        }
    }
#define CHECK(condition) Check((condition), #condition, __LINE__)

    // Made during static initialisation, before the engine starts.
    void* s_StaticBlock = AllocateWithLabel(100, 16, kMemDefault);
    char* s_StaticArray = new char[50];

    const size_t kMiB = 1024 * 1024;
    const size_t kBlock = 23;                              // per-block bookkeeping of the default heaps
    const size_t kTables = 1032 + 1032 + 264 + 136;        // the address tables of a first block
    const size_t kJobBlock = 256 * 1024;
    const char kFourFramesOld[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
    const char kRemaining[] = "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";

    // Bytes the system allocator has handed out and not had back.
    size_t SystemAllocatedBytes()
    {
#if defined(MORVA_ASAN) || defined(MORVA_TSAN)
        return __sanitizer_get_current_allocated_bytes();
#else
        return mallinfo2().uordblks;
#endif
    }

    void* AttachAndDetachWorker(void*)
    {
        MemoryManager& manager = GetMemoryManager();
        manager.AttachThread(64 * 1024);
        void* p = AllocateWithLabel(32, 16, kMemTempAlloc);
        FreeWithLabel(p, kMemTempAlloc);
        manager.DetachThread();
        return p;
    }

    struct Stats
    {
        size_t used, peak, reserved, bookkeeping;
        int count;
        bool operator==(const Stats& o) const
        {
            return used == o.used && peak == o.peak && reserved == o.reserved && bookkeeping == o.bookkeeping && count == o.count;
        }
    };
    Stats StatsOf(const BaseAllocator* a)
    {
        return { a->GetUsedBytes(), a->GetPeakUsedBytes(), a->GetReservedBytes(), a->GetBookkeepingBytes(), a->GetAllocationCount() };
    }

    enum { kDefault, kJobTemp, kNewDelete, kGameObject, kGfx, kProfiler, kScratch, kListed };
    const char* const kNames[kListed] = { "ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT",
                                          "ALLOC_GFX", "ALLOC_PROFILER", "ALLOC_TEMP_THREAD" };
    BaseAllocator* s_Listed[kListed];
    void* volatile s_Orphan = nullptr;
    // Held in a global, as a static object's block is: g++ takes a replaceable delete of a
    // block no one else can see to touch nothing else, and may then read the system's
    // statistics before the delete has run.
    char* volatile s_OutlivesTheHeaps = nullptr;

    int Bit(int index) { return 1 << index; }
    const int kIgnorePeaks = 1 << 30;

    // Every listed allocator outside the mask still shows `expected`; with kIgnorePeaks
    // their peaks may have risen (a thread's stack object was alive in between).
    void CheckUnchanged(const Stats* expected, int line, int mask = 0)
    {
        const bool ignorePeak = (mask & kIgnorePeaks) != 0;
        for (int i = 0; i < kListed; ++i)
        {
            if (mask & Bit(i))
                continue;
            Stats now = StatsOf(s_Listed[i]);
            if (ignorePeak && now.peak >= expected[i].peak)
                now.peak = expected[i].peak;
            if (!(now == expected[i]))
                Check(false, (std::string(kNames[i]) + " statistics changed").c_str(), line);
        }
    }
    void Snapshot(Stats* into)
    {
        for (int i = 0; i < kListed; ++i)
            into[i] = StatsOf(s_Listed[i]);
    }

    struct EngineThreadResult
    {
        size_t scratchReservedInside;
        int defaultCountInside;
        bool smallOnStack;
        bool largeToOverflow;
    };
    void* EngineThreadBody(void* data)
    {
        EngineThreadResult* result = static_cast<EngineThreadResult*>(data);
        result->scratchReservedInside = s_Listed[kScratch]->GetReservedBytes();
        result->defaultCountInside = s_Listed[kDefault]->GetAllocationCount();
        void* small = AllocateWithLabel(200, 16, kMemTempAlloc);
        result->smallOnStack = s_Listed[kScratch]->Owns(small) && s_Listed[kScratch]->GetUsedBytes() == 200;
        void* large = AllocateWithLabel(100 * 1024, 16, kMemTempAlloc);
        result->largeToOverflow = s_Listed[kDefault]->Owns(large);
        FreeWithLabel(large, kMemTempAlloc);
        FreeWithLabel(small, kMemTempAlloc);
        return nullptr;
    }

    int CountLogs(const memory_test::OutputCapture& capture, const char* message)
    {
        int count = 0;
        for (const memory_test::LogRecord& log : capture.logs)
            count += log.message == message;
        return count;
    }
}

int main()
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* fallback = manager.GetFallbackAllocator();

    // [SECTION] Static initialisation: everything comes from the fallback heap.
    CHECK(!manager.IsInitialized());
    CHECK(!manager.AreThreadAllocatorsInitialized());
    CHECK(manager.GetAllocatorCount() == 0);
    CHECK(strcmp(fallback->GetName(), "ALLOC_FALLBACK") == 0);
    CHECK(fallback->GetAllocatorIdentifier() == 17);
    CHECK(s_StaticBlock != nullptr && s_StaticArray != nullptr);
    CHECK(fallback->Owns(s_StaticBlock));
    CHECK(fallback->Owns(s_StaticArray));
    CHECK(manager.GetAllocatorForLabel(kMemDefault) == fallback);
    const Stats fallbackAtStart = StatsOf(fallback);
    CHECK(fallbackAtStart.count >= 2);
    CHECK(fallbackAtStart.reserved == kMiB);
    CHECK(fallbackAtStart.peak >= fallbackAtStart.used);

    // A thread other than the main one creates nothing.
    pthread_t early;
    pthread_create(&early, nullptr, AttachAndDetachWorker, nullptr);
    pthread_join(early, nullptr);
    CHECK(!manager.IsInitialized());
    CHECK(manager.GetAllocatorCount() == 0);

    // [SECTION] Engine start-up on the main thread.
    manager.AttachThread(kMiB);
    CHECK(manager.IsInitialized());
    CHECK(manager.AreThreadAllocatorsInitialized());
    CHECK(!manager.IsDebugAllocatorMode());
    CHECK(manager.GetAllocatorCount() == kListed);
    for (int i = 0; i < kListed; ++i)
    {
        s_Listed[i] = manager.GetAllocator(i);
        CHECK(strcmp(s_Listed[i]->GetName(), kNames[i]) == 0);
        CHECK(s_Listed[i]->GetAllocatorIdentifier() == 18 + i);
    }
    CHECK(manager.GetAllocatorForLabel(kMemDefault) == s_Listed[kDefault]);
    CHECK(manager.GetAllocatorForLabel(kMemTempOverflow) == s_Listed[kDefault]);
    CHECK(manager.GetAllocatorForLabel(kMemTempAlloc) == s_Listed[kScratch]);
    CHECK(manager.GetRedirectedLabel(kMemTempAlloc) == kMemTempJobAlloc);

    // The only allocations so far: the main thread's stack object (label 12) and block,
    // and the first job-temporary block.
    Stats start[kListed];
    Snapshot(start);
    const size_t stackObject = sizeof(StackAllocator);
    CHECK(start[kDefault].count == 1);
    CHECK(start[kDefault].used == stackObject);
    CHECK(start[kDefault].reserved == stackObject + kBlock);
    CHECK(start[kDefault].bookkeeping == kTables + kBlock);
    CHECK(start[kJobTemp].reserved == kJobBlock && start[kJobTemp].used == 0);
    CHECK(start[kScratch].reserved == kMiB && start[kScratch].used == 0 && start[kScratch].bookkeeping == 0);
    for (int i : { kNewDelete, kGameObject, kGfx, kProfiler })
        CHECK(start[i] == Stats{});

    // [SECTION] One allocation per allocator.
    void* a = AllocateWithLabel(1000, 16, kMemDefault);
    CHECK(s_Listed[kDefault]->Owns(a) && !fallback->Owns(a));
    Stats s = StatsOf(s_Listed[kDefault]);
    CHECK(s.count == 2 && s.used == stackObject + 1000 && s.peak == s.used);
    CHECK(s.reserved == start[kDefault].reserved + 1000 + kBlock);
    CHECK(s.bookkeeping >= start[kDefault].bookkeeping + kBlock);
    CheckUnchanged(start, __LINE__, Bit(kDefault));

    Stats afterDefault[kListed];
    Snapshot(afterDefault);
    void* geometry = AllocateWithLabel(300, 64, kMemGeometry);
    void* object = AllocateWithLabel(200, 16, kMemBaseObject);
    void* profile = AllocateWithLabel(100, 16, kMemProfiler);
    CHECK((StatsOf(s_Listed[kGfx]) == Stats{ 300, 300, 300 + kBlock, kTables + kBlock, 1 }));
    CHECK((StatsOf(s_Listed[kGameObject]) == Stats{ 200, 200, 200 + kBlock, kTables + kBlock, 1 }));
    CHECK((StatsOf(s_Listed[kProfiler]) == Stats{ 100, 100, 100 + kBlock, kTables + kBlock, 1 }));
    CheckUnchanged(afterDefault, __LINE__, Bit(kGfx) | Bit(kGameObject) | Bit(kProfiler));

    Snapshot(afterDefault);
    int* boxed = new int(7);
    void* scratch = AllocateWithLabel(500, 16, kMemTempAlloc);
    void* job = AllocateWithLabel(700, 16, kMemTempJobAlloc);
    CHECK(s_Listed[kNewDelete]->Owns(boxed) && StatsOf(s_Listed[kNewDelete]) == Stats{});  // keeps no statistics
    s = StatsOf(s_Listed[kScratch]);
    CHECK(s.used == 500 && s.bookkeeping == 16 && s.reserved == kMiB);
    CHECK(s_Listed[kJobTemp]->Owns(job) && s_Listed[kJobTemp]->GetUsedBytes() >= 700);
    CHECK(s_Listed[kJobTemp]->GetReservedBytes() == kJobBlock);
    CheckUnchanged(afterDefault, __LINE__, Bit(kScratch) | Bit(kJobTemp));
    FreeWithLabel(scratch, kMemTempAlloc);
    CHECK(s_Listed[kScratch]->GetUsedBytes() == 0 && s_Listed[kScratch]->GetBookkeepingBytes() == 0);
    delete boxed;

    // Blocks from static initialisation are still found and freed by the fallback heap.
    const Stats beforeFree = StatsOf(fallback);
    FreeWithLabel(s_StaticBlock, kMemDefault);
    delete[] s_StaticArray;
    Stats f = StatsOf(fallback);
    CHECK(f.count == beforeFree.count - 2);
    CHECK(f.used < beforeFree.used);
    CHECK(f.peak == beforeFree.peak);

    // Allocators are created once; the main thread keeps its stack.
    Stats running[kListed];
    Snapshot(running);
    manager.AttachThread(kMiB);
    manager.CreateAllocators();
    CHECK(manager.GetAllocatorCount() == kListed && manager.GetAllocator(0) == s_Listed[kDefault]);
    CheckUnchanged(running, __LINE__);

    // [SECTION] Threads attach and detach.
    pthread_t plain;
    pthread_create(&plain, nullptr, AttachAndDetachWorker, nullptr);
    pthread_join(plain, nullptr);
    CheckUnchanged(running, __LINE__, kIgnorePeaks);

    EngineThreadResult inside = {};
    Thread engineThread;
    engineThread.SetName("LifecycleWorker");
    engineThread.SetTemporaryAllocatorSize(64 * 1024);
    engineThread.Run(EngineThreadBody, &inside);
    engineThread.WaitForExit(false);
    CHECK(inside.scratchReservedInside == kMiB + 64 * 1024);
    CHECK(inside.defaultCountInside == running[kDefault].count + 1);  // its stack object
    CHECK(inside.smallOnStack);
    CHECK(inside.largeToOverflow);
    CheckUnchanged(running, __LINE__, kIgnorePeaks);

    // [SECTION] Frames: the job-temporary block ages, the others do not notice.
    {
        memory_test::OutputCapture capture;
        Snapshot(running);
        for (int frame = 1; frame <= 3; ++frame)
        {
            manager.OnFrameEnd(false);
            CHECK(CountLogs(capture, kFourFramesOld) == 0);
        }
        manager.OnFrameEnd(false);
        CHECK(CountLogs(capture, kFourFramesOld) == 1);
        manager.OnThreadScratchFrameEnd();
        CheckUnchanged(running, __LINE__);
    }
    FreeWithLabel(job, kMemTempJobAlloc);
    CHECK(s_Listed[kJobTemp]->GetUsedBytes() == 0);

    // Everything freed: back to the start figures, peaks kept.
    const size_t peak = StatsOf(s_Listed[kDefault]).peak;
    FreeWithLabel(a, kMemDefault);
    FreeWithLabel(geometry, kMemBaseObject);  // wrong label: found by ownership
    FreeWithLabel(object, kMemBaseObject);
    FreeWithLabel(profile, kMemMemoryProfiler);
    s = StatsOf(s_Listed[kDefault]);
    CHECK(s.count == start[kDefault].count && s.used == start[kDefault].used && s.reserved == start[kDefault].reserved);
    CHECK(s.bookkeeping == start[kDefault].bookkeeping && s.peak == peak);
    for (int i : { kGfx, kGameObject, kProfiler })
    {
        s = StatsOf(s_Listed[i]);
        CHECK(s.count == 0 && s.used == 0 && s.reserved == 0 && s.bookkeeping == 0 && s.peak > 0);
    }

    // Left alive over shut-down: afterwards nobody frees it. Kept in a global, so a leak
    // checker sees it is still referenced.
    s_Orphan = AllocateWithLabel(64, 16, kMemDefault);
    void* orphan = s_Orphan;
    CHECK(s_Listed[kDefault]->Owns(orphan));

    // [SECTION] Engine shut-down.
    // A static object's or the shell's, deleted after. Large enough that its free is seen in the
    // system's counts: a small block may sit in the C library's per-thread cache, which counts as
    // in use.
    s_OutlivesTheHeaps = new char[64 * 1024];
    {
        memory_test::OutputCapture capture;
        void* leaked = AllocateWithLabel(64, 16, kMemTempJobAlloc);
        manager.OnFrameEnd(false);
        manager.OnFrameEnd(true);
        CHECK(CountLogs(capture, kRemaining) == 1);
        FreeWithLabel(leaked, kMemTempJobAlloc);
    }
    manager.DetachThread();
    CHECK(!manager.IsInitialized());
    CHECK(manager.AreThreadAllocatorsInitialized());
    CHECK(manager.GetAllocatorCount() == 0);
    CHECK(manager.GetAllocatorForLabel(kMemDefault) == fallback);
    CHECK(manager.GetAllocatorForLabel(kMemNewDelete) == fallback);
    CHECK(manager.GetAllocatorForLabel(kMemTempAlloc) == fallback);
    CHECK(manager.GetRedirectedLabel(kMemTempAlloc) == kMemTempAlloc);

    // A block of the new/delete layer deleted now still goes back to the system.
    const size_t systemBytes = SystemAllocatedBytes();
    delete[] s_OutlivesTheHeaps;
    CHECK(SystemAllocatedBytes() < systemBytes);

    // Frees of pointers nobody owns are ignored now: neither heap nor system sees them.
    f = StatsOf(fallback);
    FreeWithLabel(orphan, kMemDefault);
    char* system = static_cast<char*>(malloc(32));
    FreeWithLabel(system, kMemString);
    strcpy(system, "still mine");  // not freed by the manager
    CHECK(strcmp(system, "still mine") == 0);
    free(system);
    CHECK(StatsOf(fallback).count == f.count);

    // Allocation still works, from the fallback heap, scratch included.
    void* late = AllocateWithLabel(256, 16, kMemDefault);
    char* lateNew = new char[16];
    void* lateScratch = AllocateWithLabel(64, 16, kMemTempAlloc);
    CHECK(late != nullptr && fallback->Owns(late) && fallback->Owns(lateNew) && fallback->Owns(lateScratch));
    CHECK(StatsOf(fallback).count == f.count + 3);
    late = ReallocateWithLabel(late, 4096, 16, kMemDefault);
    CHECK(late != nullptr && fallback->Owns(late));
    FreeWithLabel(late, kMemDefault);
    FreeWithLabel(lateScratch, kMemTempAlloc);
    delete[] lateNew;
    CHECK(StatsOf(fallback).count == f.count);

    // A later attach, on this thread or another, brings nothing back.
    manager.AttachThread(kMiB);
    pthread_t late_thread;
    pthread_create(&late_thread, nullptr, AttachAndDetachWorker, nullptr);
    pthread_join(late_thread, nullptr);
    CHECK(!manager.IsInitialized());
    CHECK(manager.GetAllocatorCount() == 0);
    CHECK(StatsOf(fallback).count == f.count);

    if (s_Failures != 0)
    {
        printf("%d check(s) failed\n", s_Failures);
        return 1;
    }
    printf("memory lifecycle: all checks passed\n");
    return 0;
}
