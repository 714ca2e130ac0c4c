#pragma once
// [SECTION] A heap of TLSF pools with a large-block path.
// Requests below a quarter of the pool size are carved from pool regions; anything the
// pools cannot serve comes straight from the system allocator with a size header (see
// LargeBlockHeader.h). A pool region goes back to the system as soon as its last block
// is freed. The fallback instance "ALLOC_FALLBACK" runs before anything else in the
// engine exists, so this uses no engine service but the console and the log.
//
// LowLevel: static Malloc/Realloc/Free (LowLevelAllocator.h); optionally static
// Sleep(double seconds) for the pauses between large-block retries.
// The member definitions are in DynamicHeapAllocator.inl; the system-allocator
// instance is compiled once in DynamicHeapAllocator.cpp.

#include <stdint.h>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

template<class LowLevel>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t splitThreshold, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool DeallocateIfOwned(void* pointer) override;
    bool Owns(const void* pointer) const override;
    size_t GetAllocationSize(const void* pointer) const override;
    // TLSF consistency check and block walk over every pool.
    bool VerifyIntegrity() override;

    size_t GetPoolSize() const { return m_PoolSize; }
    int GetPoolCount() const;

private:
    struct Pool
    {
        Pool* previous;
        Pool* next;
        void* heap;  // tlsf::Handle
        char* region;
        uint32_t regionSize;
        uint32_t liveAllocations;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* block;
        void* pointer;
        size_t blockSize;
        size_t requestedSize;
    };
    // Sentinel-headed list; first is tried first.
    struct PoolList
    {
        Pool sentinel;
        Pool* First() { return sentinel.next; }
        Pool* Last() { return sentinel.previous; }
        bool IsEmpty() const { return sentinel.next == &sentinel; }
        Pool* End() { return &sentinel; }
    };

    class Lock
    {
    public:
        Lock(Mutex& mutex, bool on) : m_Mutex(on ? &mutex : nullptr) { if (m_Mutex) m_Mutex->Lock(); }
        ~Lock() { if (m_Mutex) m_Mutex->Unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    private:
        Mutex* m_Mutex;
    };

    void* AllocateFromPools(PoolList& list, size_t size, size_t alignment);
    void* AllocateFromPool(Pool* pool, size_t size, size_t alignment);
    Pool* CreatePool(PoolList& list, size_t size);
    void ReleasePool(Pool* pool);
    void* AllocateLarge(size_t size, size_t alignment);
    Pool* FindPool(const void* pointer) const;
    LargeAllocation* FindLarge(const void* pointer, LargeAllocation** previous) const;
    void LinkFront(PoolList& list, Pool* pool);
    static void Unlink(Pool* pool);
    void UpdatePeak();
    bool LockForQuery() const;

    size_t m_SplitThreshold;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
