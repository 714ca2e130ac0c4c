#pragma once
// [SECTION] The thread-scratch allocator "ALLOC_TEMP_THREAD" (label 1).
// Forwards every request to the calling thread's own stack allocator, found through a
// thread-local pointer. Threads without one get null (the manager then serves the
// request as label 3). The thread-local pointer is one per process, not per instance,
// so only one instance may exist; a second one logs an error (and works, sharing it).
//
// AttachThread binds a stack allocator (allocated in label 12) to the calling thread and
// lists it in a table of 128 entries; a thread beyond that is not listed, so it is
// missing from the statistics, but still has its scratch. DetachThread unbinds, destroys
// and frees it in label 12.
//
// The member definitions live in TLSAllocator.cpp, instantiated for StackAllocator.

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"

template<class StackAllocatorType>
class TLSAllocator : public BaseAllocator
{
public:
    enum { kMaxThreads = 128 };

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool DeallocateIfOwned(void* pointer) override;  // false when the thread has no stack
    bool Owns(const void* pointer) const override;
    size_t GetAllocationSize(const void* pointer) const override;
    bool ServesCurrentThread() const override;  // the thread has a stack
    bool VerifyIntegrity() override { return true; }
    // Sums over the listed stacks.
    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetBookkeepingBytes() const override;
    void AttachThread(BaseAllocator* allocator) override;  // a StackAllocatorType
    void DetachThread() override;
    void OnFrameEnd(bool cleanup) override;  // the calling thread's stack only

    // The calling thread's stack allocator, or null.
    static StackAllocatorType* GetCurrentThreadAllocator();

private:
    template<class Accessor>
    size_t SumOverThreads(Accessor accessor) const;

    StackAllocatorType* m_ThreadAllocators[kMaxThreads];  // null = free entry
};

extern template class TLSAllocator<StackAllocator>;
