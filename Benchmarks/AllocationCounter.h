#pragma once
// An allocation counter for benchmarks (one program includes it once): counts every
// allocation made through the memory manager's allocators once InstallAllocationCounter
// has answered true, in all and per allocator.
// With the manager's inline routes turned off, every engine allocation ends in slot 2
// (Allocate) or 3 (Reallocate) of one of the manager's allocators. The hook gives each
// allocator object a copy of its virtual table with those two slots pointing at counting
// forwarders, once, before any benchmark thread starts. (The global operator new calls its allocator directly and
// is not seen; engine code allocates through labels.)
// Each thread counts in a block of its own (one cache line apart from every other), so that
// counting moves no line between processors while the workers allocate; the totals add the
// blocks up.

#include <string.h>

#include <atomic>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace benchalloc
{
    namespace
    {
        thread_local uint64_t t_Allocations = 0;

        enum { kCopiedSlots = 22, kTableHead = 2 };  // offset-to-top and type info before slot 0
        struct HookedAllocator
        {
            BaseAllocator* allocator;
            void* const* originalTable;
            void* table[kTableHead + kCopiedSlots];
        };
        enum { kMaxHooked = MemoryManager::kMaxAllocators + 1 };
        HookedAllocator s_Hooked[kMaxHooked];
        int s_HookedCount = 0;

        // A thread's counts: all its allocations, and those of each hooked allocator.
        constexpr size_t kCacheLine = 64;
        struct alignas(kCacheLine) ThreadCounts
        {
            std::atomic<uint64_t> all;
            std::atomic<uint64_t> of[kMaxHooked];
        };
        // Threads past the blocks share the last one.
        enum { kCountingThreads = 256 };
        ThreadCounts s_ThreadCounts[kCountingThreads];
        std::atomic<int> s_CountingThreadsTaken{0};
        thread_local ThreadCounts* t_Counts = nullptr;

        ThreadCounts& ThisThreadCounts()
        {
            if (t_Counts == nullptr)
            {
                const int slot = s_CountingThreadsTaken.fetch_add(1, std::memory_order_relaxed);
                t_Counts = &s_ThreadCounts[slot < kCountingThreads ? slot : kCountingThreads - 1];
            }
            return *t_Counts;
        }
        int CountingThreads()
        {
            const int taken = s_CountingThreadsTaken.load(std::memory_order_relaxed);
            return taken < kCountingThreads ? taken : kCountingThreads;
        }
        uint64_t AllCounted()
        {
            uint64_t total = 0;
            for (int t = 0, n = CountingThreads(); t < n; ++t)
                total += s_ThreadCounts[t].all.load(std::memory_order_relaxed);
            return total;
        }
        uint64_t CountedOf(int hooked)
        {
            uint64_t total = 0;
            for (int t = 0, n = CountingThreads(); t < n; ++t)
                total += s_ThreadCounts[t].of[hooked].load(std::memory_order_relaxed);
            return total;
        }

        typedef void* (*AllocateSlot)(BaseAllocator*, size_t, size_t);
        typedef void* (*ReallocateSlot)(BaseAllocator*, void*, size_t, size_t);

        int HookedIndex(BaseAllocator* allocator)
        {
            for (int i = 0; i < s_HookedCount && i < kMaxHooked; ++i)
                if (s_Hooked[i].allocator == allocator)
                    return i;
            return -1;
        }
        void* const* Count(BaseAllocator* allocator)
        {
            ThreadCounts& counts = ThisThreadCounts();
            counts.all.fetch_add(1, std::memory_order_relaxed);
            ++t_Allocations;
            const int i = HookedIndex(allocator);
            if (i < 0 || i >= kMaxHooked)
                return nullptr;
            counts.of[i].fetch_add(1, std::memory_order_relaxed);
            return s_Hooked[i].originalTable;
        }
        void* const* OriginalTable(BaseAllocator* allocator)
        {
            const int i = HookedIndex(allocator);
            return i >= 0 && i < kMaxHooked ? s_Hooked[i].originalTable : nullptr;
        }
        void* CountingAllocate(BaseAllocator* self, size_t size, size_t alignment)
        {
            return reinterpret_cast<AllocateSlot>(Count(self)[2])(self, size, alignment);
        }
        void* CountingReallocate(BaseAllocator* self, void* pointer, size_t size, size_t alignment)
        {
            return reinterpret_cast<ReallocateSlot>(Count(self)[3])(self, pointer, size, alignment);
        }
        void Hook(BaseAllocator* allocator)
        {
            if (allocator == nullptr || OriginalTable(allocator) != nullptr)
                return;
            HookedAllocator& hooked = s_Hooked[s_HookedCount++];
            void* const** object = reinterpret_cast<void* const**>(allocator);
            hooked.allocator = allocator;
            hooked.originalTable = *object;
            memcpy(hooked.table, hooked.originalTable - kTableHead, sizeof(hooked.table));
            hooked.table[kTableHead + 2] = reinterpret_cast<void*>(&CountingAllocate);
            hooked.table[kTableHead + 3] = reinterpret_cast<void*>(&CountingReallocate);
            *reinterpret_cast<void**>(allocator) = &hooked.table[kTableHead];
        }
        bool InstallAllocationCounter()
        {
            MemoryManager& manager = GetMemoryManager();
            // The default heaps' inline paths would pass the hooked tables by.
            manager.RouteEveryRequestThroughAllocators();
            for (int i = 0; i < manager.GetAllocatorCount(); ++i)
                Hook(manager.GetAllocator(i));
            Hook(manager.GetFallbackAllocator());
            // The hook must see a label allocation, or its zero means nothing.
            const uint64_t before = AllCounted();
            FreeWithLabel(AllocateWithLabel(64, 16, kMemFile), kMemFile);
            return AllCounted() == before + 1;
        }
    }

    inline uint64_t CountedAllocations()
    {
        return AllCounted();
    }

    // Those made on the calling thread: what a measured step does itself, whatever threads of
    // other modules allocate meanwhile (a worker that starts late under load, say).
    inline uint64_t CountedAllocationsOnThisThread()
    {
        return t_Allocations;
    }

    // Those made by the allocator serving label.
    inline uint64_t CountedAllocationsOf(MemLabelIdentifier label)
    {
        const int i = HookedIndex(GetMemoryManager().GetAllocatorForLabel(label));
        return i >= 0 && i < kMaxHooked ? CountedOf(i) : 0;
    }
}
