// Threads attaching to and detaching from the memory manager while the main thread's final
// detach destroys the allocators, as threads that end during the client's quit do (a
// background thread nobody joins, a transport worker finishing its request). Each attach or
// detach must see every allocator alive or the list empty: one racing the tear-down reached
// a destroyed heap or an emptied slot.
#include <pthread.h>
#include <sched.h>
#include <stdio.h>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace memory_late_detach
{
    int s_Failures = 0;

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            printf("FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    const int kThreads = 4;
    const int kRoundsAfterTearDown = 200;  // attaches and detaches once the heaps are gone
    const size_t kScratchBytes = 16 * 1024;

    int s_Started = 0;     // atomic: threads in their loop
    bool s_TornDown = false;  // atomic: set once the main thread's final detach returned

    void* AttachAndDetachUntilAfterTearDown(void*)
    {
        MemoryManager& manager = GetMemoryManager();
        manager.AttachThread(kScratchBytes);
        manager.DetachThread();
        __atomic_fetch_add(&s_Started, 1, __ATOMIC_ACQ_REL);
        while (!__atomic_load_n(&s_TornDown, __ATOMIC_ACQUIRE))
        {
            manager.AttachThread(kScratchBytes);
            manager.DetachThread();
        }
        for (int i = 0; i < kRoundsAfterTearDown; ++i)
        {
            manager.AttachThread(kScratchBytes);
            manager.DetachThread();
        }
        return nullptr;
    }
}

int main()
{
    using namespace memory_late_detach;
    MemoryManager& manager = GetMemoryManager();
    manager.AttachThread(1024 * 1024);
    Check(manager.IsInitialized() && manager.GetAllocatorCount() > 0, "the main thread made the allocators");

    pthread_t threads[kThreads];
    for (pthread_t& thread : threads)
        pthread_create(&thread, nullptr, AttachAndDetachUntilAfterTearDown, nullptr);
    while (__atomic_load_n(&s_Started, __ATOMIC_ACQUIRE) < kThreads)
        sched_yield();

    manager.OnFrameEnd(true);
    manager.DetachThread();
    __atomic_store_n(&s_TornDown, true, __ATOMIC_RELEASE);
    Check(!manager.IsInitialized() && manager.GetAllocatorCount() == 0, "the final detach took the allocators down");

    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);
    Check(manager.GetAllocatorCount() == 0 && manager.GetAllocatorForLabel(kMemDefault) == manager.GetFallbackAllocator(),
          "late attaches bring nothing back");

    if (s_Failures != 0)
        return 1;
    printf("memory late detach: all checks passed\n");
    return 0;
}
