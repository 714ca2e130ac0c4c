#include "Runtime/Core/Memory/MemoryManagerImpl.h"

#include <malloc.h>
#include <new>
#include <stdlib.h>
#include <string.h>

#include <assert.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/DebugAllocator.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/MorvaDefaultAllocator.h"
#include "Runtime/Core/Memory/OutOfMemoryReport.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"

// [SECTION] Static arena
namespace
{
    // Holds the manager and every built-in allocator; space is never given back.
    const size_t kArenaSize = 32 * 1024;
    alignas(64) constinit unsigned char s_Arena[kArenaSize] = {};
    constinit size_t s_ArenaUsed = 0;
    constinit MemoryManager* s_MemoryManager = nullptr;

    void* PlaceInArena(size_t size, size_t alignment)
    {
        size_t offset = (s_ArenaUsed + alignment - 1) & ~(alignment - 1);
        if (offset > kArenaSize || size > kArenaSize - offset)
            __builtin_trap();
        s_ArenaUsed = offset + size;
        return s_Arena + offset;
    }

    template<class T, class... Args>
    T* ConstructInArena(Args... args)
    {
        return new (PlaceInArena(sizeof(T), alignof(T))) T(args...);
    }

    typedef DynamicHeapAllocator<LowLevelAllocator> SystemHeap;
    typedef MorvaDefaultAllocator<LowLevelAllocator> DefaultHeap;
    typedef DebugAllocator<SystemVirtualMemory> SystemDebugAllocator;
    typedef TLSAllocator<StackAllocator> ThreadScratchAllocator;

    const int kJobTempBlockSize = 256 * 1024;
    const int kJobTempMaxBlocks = 64;

    const size_t kHeapPoolSize = 1024 * 1024;
    const size_t kOverflowMargin = 65536;
    // Sizes below this pass the overflow test whatever the alignment of the fast route.
    const size_t kFastRouteSize = (size_t)1 << 40;

    // At least 16 and a power of two; 0 when no alignment that large exists.
    size_t RoundAlignment(size_t alignment)
    {
        if (alignment == 0)
            return 16;
        size_t rounded = ((alignment - 1) | 15) + 1;
        if ((rounded & (rounded - 1)) != 0)
        {
            // Not a power of two: the next one up keeps every allocator's masks sound.
            int top = 63 - __builtin_clzll(rounded);
            rounded = top >= 63 ? 0 : size_t(1) << (top + 1);
        }
        return rounded;
    }

    // False (after the overflow message) when size plus alignment plus the margin
    // does not fit a size_t.
    bool FitsWithoutOverflow(size_t size, size_t roundedAlignment, uint32_t options)
    {
        if (roundedAlignment != 0 && size <= SIZE_MAX - kOverflowMargin - roundedAlignment)
            return true;
        int mode = (options & kAllocateOptionMayFail) ? kLogModeScriptingWarning : (kLogModeError | kLogModeFatal);
        LogMessage("Overflow in memory allocator.", 0, "", 0, mode);
        return false;
    }

    bool IsTempLabel(MemLabelIdentifier label)
    {
        return label == kMemTempLabels || label == kMemTempJobAlloc || label == kMemTempOverflow;
    }

    void* TakeReportBuffer(size_t size)
    {
        return AllocateWithLabel(size, 16, kMemTempAlloc, kAllocateOptionMayFail, __FILE__, __LINE__);
    }

    void ReleaseReportBuffer(void* buffer)
    {
        FreeWithLabel(buffer, kMemTempAlloc);
    }
}

namespace
{
    // Out of line, so every allocation call stays a plain jump to the manager.
    __attribute__((noinline, cold)) MemoryManager& ConstructMemoryManager()
    {
        s_MemoryManager = ConstructInArena<MemoryManager>();
        return *s_MemoryManager;
    }
}

MemoryManager& GetMemoryManager()
{
    // No lock: the first allocation comes from static initialisation, on one thread.
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        return ConstructMemoryManager();
    return *s_MemoryManager;
}

constinit NewDeleteAllocator* MemoryManager::s_NewDeleteAllocator = nullptr;

namespace
{
    // Orders a thread attaching or detaching against the main thread's final detach, which
    // destroys the allocators: a thread that ends while the process shuts down (a background
    // thread nobody joins) must see each allocator alive or the list empty, never one halfway.
    constinit LastingMutex s_ThreadAttachMutex;
}

// [SECTION] Construction and lifecycle
MemoryManager::MemoryManager()
    : m_AllocatorCount(0)
    , m_ThreadAllocatorsInitialized(false)
    , m_Initialized(false)
    , m_DebugAllocatorMode(false)
    , m_ThreadScratchAllocator(nullptr)
    , m_NewDeleteAllocator(nullptr)
    , m_FallbackAllocator(nullptr)
    , m_CustomAllocatorFreeHead(0)
{
    memset(m_Allocators, 0, sizeof(m_Allocators));
    memset(m_LabelMap, 0, sizeof(m_LabelMap));
    m_FallbackAllocator = ConstructInArena<SystemHeap>(kHeapPoolSize, (size_t)0, true, "ALLOC_FALLBACK");
    for (uint32_t k = 0; k < kCustomAllocatorSlots; ++k)
        m_CustomAllocators[k] = k + 1;
    PointEveryLabelAt(m_FallbackAllocator);
}

void MemoryManager::CreateAllocators()
{
    if (m_ThreadAllocatorsInitialized)
        return;

    if (HasCommandLineArgument("debugallocator"))
    {
        const core::string value = GetFirstValueForCommandLineArgument("debugallocator");
        int mode = debug_allocator::kProtectionInaccessible;
        if (!value.empty() && value[0] == '0')
            mode = debug_allocator::kProtectionNone;
        else if (!value.empty() && value[0] == '1')
            mode = debug_allocator::kProtectionReadOnly;
        SystemDebugAllocator* debug = ConstructInArena<SystemDebugAllocator>("ALLOC_DEBUG");
        debug->SetProtectionMode(mode);
        AddAllocator(debug);
        PointEveryLabelAt(debug);
        m_DebugAllocatorMode = true;
    }

    if (!m_DebugAllocatorMode)
    {
        DefaultHeap* defaultAllocator = ConstructInArena<DefaultHeap>("ALLOC_DEFAULT", true);
        AddAllocator(defaultAllocator);
        PointEveryLabelAt(defaultAllocator, defaultAllocator->GetFastRoute());

        BaseAllocator* jobTemp = ConstructInArena<ThreadsafeLinearAllocator>(kJobTempBlockSize, kJobTempMaxBlocks, "ALLOC_TEMP_JOB");
        AddAllocator(jobTemp);
        SetLabelAllocator(kMemTempJobAlloc, jobTemp, nullptr);

        NewDeleteAllocator* newDelete = ConstructInArena<NewDeleteAllocator>("IOS new_delete", true);
        AddAllocator(newDelete);
        SetLabelAllocator(kMemNewDelete, newDelete, nullptr);
        m_NewDeleteAllocator = newDelete;
        s_NewDeleteAllocator = newDelete;

        DefaultHeap* gameObject = ConstructInArena<DefaultHeap>("ALLOC_GAMEOBJECT", true);
        AddAllocator(gameObject);
        SetLabelAllocator(kMemBaseObject, gameObject, gameObject->GetFastRoute());

        DefaultHeap* gfx = ConstructInArena<DefaultHeap>("ALLOC_GFX", true);
        AddAllocator(gfx);
        for (MemLabelIdentifier label : { kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                                          kMemBatchedGeometry, kMemTexture })
            SetLabelAllocator(label, gfx, gfx->GetFastRoute());

        DefaultHeap* profiler = ConstructInArena<DefaultHeap>("ALLOC_PROFILER", true);
        AddAllocator(profiler);
        for (MemLabelIdentifier label : { kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString })
            SetLabelAllocator(label, profiler, profiler->GetFastRoute());
    }

    BaseAllocator* threadScratch = ConstructInArena<ThreadScratchAllocator>("ALLOC_TEMP_THREAD");
    m_ThreadScratchAllocator = threadScratch;
    SetLabelAllocator(kMemTempAlloc, threadScratch, nullptr);
    m_LabelMap[kMemTempAlloc].redirect = kMemTempJobAlloc;
    AddAllocator(threadScratch);

    m_ThreadAllocatorsInitialized = true;
    m_Initialized = true;
}

void MemoryManager::AttachThread(size_t scratchSize)
{
    if (Thread::CurrentThreadIsMainThread() && !m_ThreadAllocatorsInitialized)
        CreateAllocators();
    if (m_DebugAllocatorMode)
        return;
    Mutex::AutoLock lock(s_ThreadAttachMutex);
    // Before the allocators exist or after the main thread's final detach there is no
    // scratch allocator; a thread attached already keeps its stack.
    if (m_ThreadScratchAllocator == nullptr || m_ThreadScratchAllocator->ServesCurrentThread())
        return;

    const MemLabelIdentifier overflowLabel = Thread::CurrentThreadIsMainThread() ? kMemTempJobAlloc : kMemTempOverflow;
    // A cache line of its own: threads' stacks sit side by side in label 12.
    void* memory = AllocateWithLabel(sizeof(StackAllocator), alignof(StackAllocator), kMemManager, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return;  // label 1 is then served as label 3
    StackAllocator* stack = new (memory) StackAllocator(scratchSize, overflowLabel, "ALLOC_TEMP_THREAD");
    m_ThreadScratchAllocator->AttachThread(stack);
}

void MemoryManager::DetachThread()
{
    Mutex::AutoLock lock(s_ThreadAttachMutex);
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->DetachThread();
    if (!Thread::CurrentThreadIsMainThread())
        return;

    m_ThreadScratchAllocator = nullptr;
    m_NewDeleteAllocator = nullptr;
    s_NewDeleteAllocator = nullptr;
    m_Initialized = false;
    // Their arena space stays; destruction releases their pools.
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
    {
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    m_AllocatorCount = 0;
    PointEveryLabelAt(m_FallbackAllocator);
}

void MemoryManager::OnFrameEnd(bool cleanup)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->OnFrameEnd(cleanup);
}

void MemoryManager::OnThreadScratchFrameEnd()
{
    if (m_ThreadScratchAllocator != nullptr)
        m_ThreadScratchAllocator->OnFrameEnd(false);
}

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount >= kMaxAllocators)
        __builtin_trap();  // a fixed set, sized for the built-in allocators
    m_Allocators[m_AllocatorCount++] = allocator;
}

void MemoryManager::PointEveryLabelAt(BaseAllocator* allocator, const default_allocator::FastRoute* route)
{
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        m_LabelMap[label].allocator = allocator;
        m_LabelMap[label].route = route;
        m_LabelMap[label].redirect = 0;
    }
}

void MemoryManager::SetLabelAllocator(MemLabelIdentifier label, BaseAllocator* allocator, const default_allocator::FastRoute* route)
{
    m_LabelMap[label].allocator = allocator;
    m_LabelMap[label].route = route;
}

// [SECTION] Label lookup
BaseAllocator* MemoryManager::GetAllocatorForLabel(MemLabelIdentifier label) const
{
    if (label >= kMemLabelCount)
    {
        size_t slot = (size_t)label - kMemLabelCount;
        if (slot >= kCustomAllocatorSlots || m_CustomAllocators[slot] <= kCustomAllocatorSlots)
            return nullptr;
        return reinterpret_cast<BaseAllocator*>(m_CustomAllocators[slot]);
    }
    if (label < 0)
        return nullptr;
    // After the main thread's final detach the list is empty and the map points at the
    // fallback heap again.
    if (m_DebugAllocatorMode && m_AllocatorCount > 0)
        return m_Allocators[0];
    return m_LabelMap[label].allocator;
}

MemLabelIdentifier MemoryManager::GetRedirectedLabel(MemLabelIdentifier label) const
{
    if (label < 0 || label >= kMemLabelCount || m_LabelMap[label].redirect == 0)
        return label;
    return (MemLabelIdentifier)m_LabelMap[label].redirect;
}

// A label without an allocator (an unregistered custom label, a negative id) is served
// like the default label; frees find the block again by ownership.
BaseAllocator* MemoryManager::ServingAllocator(MemLabelIdentifier label) const
{
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    return allocator != nullptr ? allocator : GetAllocatorForLabel(kMemDefault);
}

// [SECTION] Routing
// The common requests first, inline in the engine-wide functions below with nothing but a
// tail call to the rest, so that they save no registers: a built-in label whose
// allocator is a default heap with thread caches, a small size and an alignment of at
// most 16 (which every allocator rounds to 16) take the heap's inline path. Off that
// route, such a request needs no overflow test and goes straight to the label map's
// allocator; label 1 tries the thread's stack. The label map already holds the debug
// allocator (without a route) for every label in that mode.
__attribute__((always_inline)) inline void* MemoryManager::TakeParked(size_t size, size_t alignment, MemLabelIdentifier label) const
{
    // Sizes 1..kMaxCachedSize in one comparison: a size of 0 wraps round.
    if (__builtin_expect(m_Initialized && size - 1 < block_cache::kMaxCachedSize && alignment <= 16 &&
                             (uint32_t)label < (uint32_t)kMemLabelCount, 1))
    {
        if (const default_allocator::FastRoute* route = m_LabelMap[label].route)
            return default_allocator::TakeParked(*route, size);
    }
    return nullptr;
}

__attribute__((always_inline)) inline void* MemoryManager::AllocateFast(size_t size, size_t alignment, MemLabelIdentifier label,
                                                                       uint32_t options, const char* file, int line)
{
    if (void* pointer = TakeParked(size, alignment, label))
        return pointer;
    return AllocateOffRoute(size, alignment, label, options, file, line);
}

void* MemoryManager::AllocateOffRoute(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options, const char* file,
                                     int line)
{
    MemoryManager& manager = GetMemoryManager();
    if (manager.m_Initialized && size - 1 < kFastRouteSize && alignment <= 16)
    {
        if ((uint32_t)label < (uint32_t)kMemLabelCount && label != kMemTempAlloc)
        {
            const LabelEntry& entry = manager.m_LabelMap[label];
            // A route is only ever a default heap's, whose inline path found nothing.
            void* pointer = entry.route != nullptr ? static_cast<DefaultHeap*>(entry.allocator)->AllocateSlow(size, 16)
                                                   : entry.allocator->Allocate(size, 16);
            if (pointer == nullptr)
                manager.ReportFailure(options, size, 16, label, line, file);
            return pointer;
        }
        if (label == kMemTempAlloc && !manager.m_DebugAllocatorMode)
            if (StackAllocator* stack = t_CurrentThreadStack)
                if (void* pointer = stack->TryAllocate(size, alignment))
                    return pointer;
    }
    return manager.AllocateRouted(size, alignment, label, options, file, line);
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options, const char* file, int line)
{
    return AllocateFast(size, alignment, label, options, file, line);
}

void* MemoryManager::AllocateRouted(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options, const char* file, int line)
{
    if (size == 0)
        size = 1;
    alignment = RoundAlignment(alignment);
    if (!FitsWithoutOverflow(size, alignment, options))
        return nullptr;

    if (!m_Initialized)
        return m_FallbackAllocator->Allocate(size, alignment);

    if (label == kMemTempAlloc)
    {
        if (m_ThreadScratchAllocator != nullptr)
            if (void* pointer = m_ThreadScratchAllocator->Allocate(size, alignment))
                return pointer;
        label = kMemTempOverflow;
    }

    void* pointer = ServingAllocator(label)->Allocate(size, alignment);
    if (pointer == nullptr)
        ReportFailure(options, size, alignment, label, line, file);
    return pointer;
}

__attribute__((always_inline)) inline void MemoryManager::DeallocateFast(void* pointer, MemLabelIdentifier label)
{
    if (__builtin_expect(m_Initialized && (uint32_t)label - 4u < (uint32_t)kMemLabelCount - 4u && pointer != nullptr, 1))
    {
        const default_allocator::FastRoute* route = m_LabelMap[label].route;
        if (route != nullptr)
        {
            const default_allocator::ParkAnswer answer = default_allocator::TryParkFreed(*route, pointer);
            if (answer == default_allocator::kParked)
                return;
            if (__builtin_expect(answer == default_allocator::kAskWide, 0))
                return DeallocateWide(pointer, label, route);
        }
    }
    DeallocateOffRoute(pointer, label);
}

void MemoryManager::DeallocateWide(void* pointer, MemLabelIdentifier label, const default_allocator::FastRoute* route)
{
    if (!default_allocator::ParkFreedWide(*route, pointer))
        DeallocateOffRoute(pointer, label);
}

void MemoryManager::DeallocateOffRoute(void* pointer, MemLabelIdentifier label)
{
    MemoryManager& manager = GetMemoryManager();
    // Labels 4..131: the label's allocator if it owns the block, else the owner.
    if (manager.m_Initialized && (uint32_t)label - 4u < (uint32_t)kMemLabelCount - 4u)
    {
        if (pointer == nullptr)
            return;
        const LabelEntry& entry = manager.m_LabelMap[label];
        const bool released = entry.route != nullptr ? static_cast<DefaultHeap*>(entry.allocator)->DeallocateSlow(pointer)
                                                     : entry.allocator->DeallocateIfOwned(pointer);
        if (!released)
            manager.DeallocateByOwner(pointer);
        return;
    }
    if (manager.m_Initialized && !manager.m_DebugAllocatorMode)
    {
        if (label == kMemTempAlloc)
        {
            if (StackAllocator* stack = t_CurrentThreadStack)
                if (stack->TryReleaseTop(pointer))
                    return;
        }
        else if (label == kMemTempJobAlloc && pointer != nullptr)
        {
            BaseAllocator* jobTemp = manager.m_LabelMap[kMemTempJobAlloc].allocator;
            assert(jobTemp->Owns(pointer) && "block freed under a temporary label that did not allocate it");
            jobTemp->Deallocate(pointer);
            return;
        }
    }
    manager.DeallocateRouted(pointer, label);
}

void MemoryManager::Deallocate(void* pointer, MemLabelIdentifier label)
{
    DeallocateFast(pointer, label);
}

void MemoryManager::DeallocateRouted(void* pointer, MemLabelIdentifier label)
{
    if (pointer == nullptr)
        return;
    if (!m_Initialized)
    {
        DeallocateByOwner(pointer);
        return;
    }

    if (label == kMemTempAlloc)
    {
        if (m_ThreadScratchAllocator != nullptr && m_ThreadScratchAllocator->DeallocateIfOwned(pointer))
            return;
        label = kMemTempOverflow;
    }

    if (IsTempLabel(label))
    {
        // No ownership test here: a wrong-label free would corrupt silently, so builds
        // with assertions check it.
        BaseAllocator* allocator = GetAllocatorForLabel(label);
        assert(allocator->Owns(pointer) && "block freed under a temporary label that did not allocate it");
        allocator->Deallocate(pointer);
        return;
    }
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    if (allocator == nullptr || !allocator->DeallocateIfOwned(pointer))
        DeallocateByOwner(pointer);
}

void* MemoryManager::Reallocate(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                                const char* file, int line)
{
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(pointer, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);
    if (!FitsWithoutOverflow(size, alignment, options))
        return nullptr;

    if (!m_Initialized)
        return m_FallbackAllocator->Reallocate(pointer, size, alignment);

    if (label == kMemTempAlloc)
    {
        if (m_ThreadScratchAllocator != nullptr)
            if (void* moved = m_ThreadScratchAllocator->Reallocate(pointer, size, alignment))
                return moved;
        label = kMemTempOverflow;
    }

    BaseAllocator* allocator = ServingAllocator(label);
    if (IsTempLabel(label) || allocator->Owns(pointer))
    {
        void* moved = allocator->Reallocate(pointer, size, alignment);
        if (moved == nullptr)
            ReportFailure(options, size, alignment, label, line, file);
        return moved;
    }

    // Another allocator holds the block: move it into this label's allocator.
    void* moved = Allocate(size, alignment, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    BaseAllocator* owner = FindOwningAllocator(pointer);
    size_t oldSize = owner != nullptr ? owner->GetAllocationSize(pointer) : malloc_usable_size(pointer);
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    DeallocateByOwner(pointer);
    return moved;
}

void MemoryManager::DeallocateByOwner(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (BaseAllocator* owner = FindOwningAllocator(pointer))
        owner->Deallocate(pointer);
    else if (m_Initialized)
        free(pointer);  // a block from the system allocator itself
}

BaseAllocator* MemoryManager::FindOwningAllocator(const void* pointer)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->ServesCurrentThread() && allocator->Owns(pointer))
            return allocator;
    }
    if (m_FallbackAllocator->Owns(pointer))
        return m_FallbackAllocator;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (uint32_t slot = 0; slot < kCustomAllocatorSlots; ++slot)
        {
            if (m_CustomAllocators[slot] <= kCustomAllocatorSlots)
                continue;
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(m_CustomAllocators[slot]);
            if (allocator->Owns(pointer))
                return allocator;
        }
    }
    if (m_ThreadScratchAllocator != nullptr && m_ThreadScratchAllocator->Owns(pointer))
        return m_ThreadScratchAllocator;
    return nullptr;
}

// [SECTION] Failure
void MemoryManager::ReportFailure(uint32_t options, size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file)
{
    if ((options & kAllocateOptionMayFail) == 0)
        OutOfMemoryReport(size, alignment, label, line, file);
}

void MemoryManager::OutOfMemoryReport(size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file)
{
    const OutOfMemoryReportBuffer buffer = { TakeReportBuffer, ReleaseReportBuffer };
    WriteOutOfMemoryReport(size, alignment, label, line, file, m_Allocators, m_AllocatorCount, buffer);
}

void MemoryManager::RouteEveryRequestThroughAllocators()
{
    for (LabelEntry& entry : m_LabelMap)
        entry.route = nullptr;
}

// [SECTION] The engine-wide allocation interface
// Before the manager exists the off-route functions build it (GetMemoryManager): testing
// for it here with a tail call to them keeps the common path free of a frame.
void* AllocateWithLabelRouted(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options, const char* file, int line)
{
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        return MemoryManager::AllocateOffRoute(size, alignment, label, options, file, line);
    return s_MemoryManager->AllocateFast(size, alignment, label, options, file, line);
}

void* ReallocateWithLabel(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                          const char* file, int line)
{
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

void FreeWithLabelRouted(void* pointer, MemLabelIdentifier label)
{
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        return MemoryManager::DeallocateOffRoute(pointer, label);
    s_MemoryManager->DeallocateFast(pointer, label);
}

void* NewWithLabel(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line)
{
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        return MemoryManager::AllocateOffRoute(size, alignment, label, kAllocateOptionNone, file, line);
    return s_MemoryManager->AllocateFast(size, alignment, label, kAllocateOptionNone, file, line);
}

void DeleteWithLabel(void* pointer, MemLabelIdentifier label)
{
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        return MemoryManager::DeallocateOffRoute(pointer, label);
    s_MemoryManager->DeallocateFast(pointer, label);
}

// Before initialisation the manager answers a failure without its report; these
// callers stop the process, so they always write one first.
// A parked block never fails, so only the rest needs the test after the call (and the
// registers kept for it).
void* AllocateOrAbort(size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line)
{
    if (__builtin_expect(s_MemoryManager != nullptr, 1))
        if (void* pointer = s_MemoryManager->TakeParked(size, alignment, label))
            return pointer;
    return MemoryManager::AllocateOffRouteOrAbort(size, alignment, label, file, line);
}

// Placement construction of engine objects in a label (MORVA_NEW): constructing on null
// is not an option, so a failure stops after the report. The same path as
// AllocateOrAbort's, taken here rather than through a call that only reorders arguments.
void* operator new(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line)
{
    if (__builtin_expect(s_MemoryManager != nullptr, 1))
        if (void* pointer = s_MemoryManager->TakeParked(size, alignment, label))
            return pointer;
    return MemoryManager::AllocateOffRouteOrAbort(size, alignment, label, file, line);
}

void* MemoryManager::AllocateOffRouteOrAbort(size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line)
{
    MemoryManager& manager = GetMemoryManager();
    void* pointer = AllocateOffRoute(size, alignment, label, kAllocateOptionNone, file, line);
    if (pointer == nullptr)
    {
        if (!manager.IsInitialized())
            manager.OutOfMemoryReport(size, alignment, label, line, file);
        abort();
    }
    return pointer;
}

void* ReallocateOrAbort(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line)
{
    MemoryManager& manager = GetMemoryManager();
    void* moved = manager.Reallocate(pointer, size, alignment, label, kAllocateOptionNone, file, line);
    if (moved == nullptr && size != 0)
    {
        if (!manager.IsInitialized())
            manager.OutOfMemoryReport(size, alignment, label, line, file);
        abort();
    }
    return moved;
}
