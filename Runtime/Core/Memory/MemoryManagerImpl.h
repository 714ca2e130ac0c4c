#pragma once
// [SECTION] The process-wide memory manager.
// Routes every request by its label to an allocator. The manager and its allocators sit
// in a static zero-initialised arena, built on the first GetMemoryManager() call, so
// they work before main and never allocate themselves.
//
// Lifecycle:
//   static initialisation          every label served by the fallback heap "ALLOC_FALLBACK"
//   AttachThread on the main thread  creates the allocators (once per process)
//   OnFrameEnd(false) every frame, OnFrameEnd(true) at shut-down
//   DetachThread on the main thread  destroys them; the fallback heap serves again and
//                                    frees of pointers nobody owns are ignored
// Routing takes no lock: the tables change only while one thread runs.
//
// The allocators, in list order (the ownership search and the report follow it):
//   ALLOC_DEFAULT      every label without its own, scratch overflow (3) among them
//   ALLOC_TEMP_JOB     2, job-temporary memory
//   IOS new_delete     8, the global operator new and delete
//   ALLOC_GAMEOBJECT   50
//   ALLOC_GFX          13-17, 19
//   ALLOC_PROFILER     57-59
//   ALLOC_TEMP_THREAD  1 (redirected to 2), the calling thread's scratch stack
// Under the "-debugallocator" switch only ALLOC_DEBUG (every label) and
// ALLOC_TEMP_THREAD exist, and threads get no scratch stack.

#include <stdint.h>
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

class BaseAllocator;
struct LowLevelAllocator;
namespace default_allocator { struct FastRoute; }
template<class System> class IphoneNewLabelAllocator;
typedef IphoneNewLabelAllocator<LowLevelAllocator> NewDeleteAllocator;

class MemoryManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kCustomAllocatorSlots = 512,
    };

    MemoryManager();  // only GetMemoryManager() builds one

    // [SECTION] Routing
    void* Allocate(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options, const char* file, int line);
    void* Reallocate(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                     const char* file, int line);
    void Deallocate(void* pointer, MemLabelIdentifier label);
    // Frees a pointer without its label: by ownership, else the system's free while
    // initialised, else ignored.
    void DeallocateByOwner(void* pointer);
    BaseAllocator* FindOwningAllocator(const void* pointer);
    // A custom label's slot (null while free); in debug allocator mode the first listed
    // allocator; else the label map.
    BaseAllocator* GetAllocatorForLabel(MemLabelIdentifier label) const;
    MemLabelIdentifier GetRedirectedLabel(MemLabelIdentifier label) const;

    // [SECTION] Lifecycle
    void CreateAllocators();
    void AttachThread(size_t scratchSize);
    void DetachThread();
    void OnFrameEnd(bool cleanup);
    // Frame maintenance of the calling thread's scratch stack only (loading thread).
    void OnThreadScratchFrameEnd();
    // Around the marking phase of unloading unused assets.
    void EnterCollectionHook() {}
    void LeaveCollectionHook() {}

    // [SECTION] Failure
    void OutOfMemoryReport(size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file);

    // [SECTION] Queries
    bool IsInitialized() const { return m_Initialized; }
    bool AreThreadAllocatorsInitialized() const { return m_ThreadAllocatorsInitialized; }
    bool IsDebugAllocatorMode() const { return m_DebugAllocatorMode; }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetAllocator(int index) const { return (index >= 0 && index < m_AllocatorCount) ? m_Allocators[index] : nullptr; }
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    // The allocator of label 8 while the manager is initialised and not in debug
    // allocator mode, else null: the global operator new and delete call it directly
    // (the same allocator the label map names, without the routing).
    NewDeleteAllocator* GetNewDeleteAllocator() const { return m_NewDeleteAllocator; }
    // The same, without reaching the manager first (the global operator new and delete).
    static NewDeleteAllocator* CurrentNewDeleteAllocator() { return s_NewDeleteAllocator; }

    // [SECTION] Counting
    // Every later request of a label reaches its allocator's virtual Allocate, Reallocate and
    // Deallocate: the default heaps' inline paths are no longer taken, so an allocation
    // counter hooked on the allocators sees them all. For benchmarks; call while one thread
    // runs, after the allocators exist. There is no way back.
    void RouteEveryRequestThroughAllocators();

private:
    struct LabelEntry
    {
        BaseAllocator* allocator;
        // The inline paths of a default heap with thread caches, taken before the call to
        // the allocator; null for every other allocator.
        const default_allocator::FastRoute* route;
        int32_t redirect;  // 0: none
    };

    BaseAllocator* ServingAllocator(MemLabelIdentifier label) const;
    // The common requests, inlined into the engine-wide functions of MemoryManager.cpp.
    friend void* AllocateWithLabelRouted(size_t, size_t, MemLabelIdentifier, uint32_t, const char*, int);
    friend void FreeWithLabelRouted(void*, MemLabelIdentifier);
    friend void* NewWithLabel(size_t, MemLabelIdentifier, size_t, const char*, int);
    friend void DeleteWithLabel(void*, MemLabelIdentifier);
    friend void* AllocateOrAbort(size_t, size_t, MemLabelIdentifier, const char*, int);
    friend void* operator new(size_t, MemLabelIdentifier, size_t, const char*, int);
    // A parked block of the calling thread's cache for a request on a label's route, or null.
    void* TakeParked(size_t size, size_t alignment, MemLabelIdentifier label) const;
    void* AllocateFast(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options, const char* file, int line);
    void DeallocateFast(void* pointer, MemLabelIdentifier label);
    __attribute__((noinline)) void* AllocateRouted(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                                                   const char* file, int line);
    __attribute__((noinline)) void DeallocateRouted(void* pointer, MemLabelIdentifier label);
    // Everything the inline paths do not take. Static, so that the inline paths reach them
    // with every argument in a register.
    __attribute__((noinline)) static void* AllocateOffRoute(size_t size, size_t alignment, MemLabelIdentifier label,
                                                            uint32_t options, const char* file, int line);
    __attribute__((noinline)) static void DeallocateOffRoute(void* pointer, MemLabelIdentifier label);
    // A block of a route whose 8 KiB range the thread's lookups do not remember.
    __attribute__((noinline)) static void DeallocateWide(void* pointer, MemLabelIdentifier label,
                                                         const default_allocator::FastRoute* route);
    __attribute__((noinline)) static void* AllocateOffRouteOrAbort(size_t size, size_t alignment, MemLabelIdentifier label,
                                                                   const char* file, int line);
    void AddAllocator(BaseAllocator* allocator);
    void PointEveryLabelAt(BaseAllocator* allocator, const default_allocator::FastRoute* route = nullptr);
    void SetLabelAllocator(MemLabelIdentifier label, BaseAllocator* allocator, const default_allocator::FastRoute* route);
    void ReportFailure(uint32_t options, size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file);

    BaseAllocator* m_Allocators[kMaxAllocators];  // ownership search and maintenance order
    int32_t m_AllocatorCount;
    bool m_ThreadAllocatorsInitialized;  // set once, never cleared
    bool m_Initialized;
    bool m_DebugAllocatorMode;
    BaseAllocator* m_ThreadScratchAllocator;
    NewDeleteAllocator* m_NewDeleteAllocator;
    static NewDeleteAllocator* s_NewDeleteAllocator;  // m_NewDeleteAllocator of the one manager
    BaseAllocator* m_FallbackAllocator;
    Mutex m_Mutex;  // guards the custom slots
    // A free slot holds the index of the next free one (<= 512); a used one an allocator.
    uintptr_t m_CustomAllocators[kCustomAllocatorSlots];
    uint32_t m_CustomAllocatorFreeHead;
    LabelEntry m_LabelMap[kMemLabelCount];
};
