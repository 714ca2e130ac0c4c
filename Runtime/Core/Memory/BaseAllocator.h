/*
 * Defines the abstract interface through which callers allocate, resize, free and query memory
 * without knowing the allocator behind it. Subclasses implement the pure virtuals and report each
 * block through the Register calls, which feed the default statistics getters. The other virtuals
 * have neutral defaults that a subclass overrides only where it needs to.
 */
#pragma once
// The interface behind every memory label. Virtual slot order is part of the design:
// keep it. Requests that reach an allocator from the manager have an alignment of at
// least 16 (a power of two).

#include <stddef.h>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    // Takes two slots under the Itanium C++ ABI: the complete-object destructor and the deleting
    // one.
    virtual ~BaseAllocator();                                                   // slots 0, 1

    virtual void* Allocate(size_t size, size_t alignment) = 0;                  // 2
    virtual void* Reallocate(void* pointer, size_t size, size_t alignment) = 0; // 3
    virtual void Deallocate(void* pointer) = 0;                                 // 4
    virtual bool DeallocateIfOwned(void* pointer);                              // 5: Owns, then Deallocate
    virtual bool Owns(const void* pointer) const = 0;                           // 6
    virtual size_t GetAllocationSize(const void* pointer) const = 0;            // 7
    virtual bool ServesCurrentThread() const { return true; }                   // 8
    virtual bool VerifyIntegrity() { return true; }                             // 9
    virtual size_t GetUsedBytes() const { return m_UsedBytes; }                 // 10
    virtual size_t GetReservedBytes() const { return m_ReservedBytes; }         // 11
    virtual size_t GetPeakUsedBytes() const { return m_PeakUsedBytes; }         // 12
    virtual size_t GetBookkeepingBytes() const { return m_BookkeepingBytes; }   // 13
    virtual int GetAllocationCount() const { return m_NumAllocations; }         // 14
    // Does nothing but hold its slot; removing it would shift every later virtual.
    virtual void ReservedHook0() {}                                             // 15
    virtual void ReservedHook1() {}                                             // 16
    virtual void AttachThread(BaseAllocator* /*allocator*/) {}                  // 17
    virtual void DetachThread() {}                                              // 18
    virtual void OnFrameEnd(bool /*cleanup*/) {}                                // 19
    virtual size_t ReservedQuery0() const { return 0; }                         // 20
    virtual bool ReservedQuery1() const { return true; }                        // 21

    const char* GetName() const { return m_Name; }
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Both sizes must be passed again unchanged to RegisterDeallocation, or the unsigned totals
    // drift and can wrap below zero.
    void RegisterAllocation(size_t usedBytes, size_t bookkeepingBytes);
    void RegisterDeallocation(size_t usedBytes, size_t bookkeepingBytes);

    // Only the pointer is kept, so the string must outlive the allocator.
    const char* m_Name;
    int m_AllocatorIdentifier;
    int m_NumAllocations;
    size_t m_UsedBytes;
    // Not touched by the Register calls; a subclass has to maintain it itself.
    size_t m_ReservedBytes;
    // High-water mark of m_UsedBytes; frees do not lower it.
    size_t m_PeakUsedBytes;
    size_t m_BookkeepingBytes;
};
