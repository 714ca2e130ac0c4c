#pragma once
// [SECTION] Hashing and bucket storage for hash maps keyed by instance ID: Robert Jenkins'
// 32-bit integer mix, and an allocator that keeps the buckets in one memory label. Shared by
// the instance-ID table and the dense maps of the object rules.

#include <stddef.h>
#include <stdint.h>

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"

struct InstanceIDHasher
{
    size_t operator()(int32_t instanceID) const { return JenkinsIntHash32((uint32_t)instanceID); }
};

// The map's storage in one label. A map cannot go on without its buckets, so a failed
// allocation ends in the out-of-memory report.
template<class T>
class InstanceIDMapAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template<class U> struct rebind { typedef InstanceIDMapAllocator<U> other; };

    explicit InstanceIDMapAllocator(MemLabelIdentifier label) : m_Label(label) {}
    template<class U> InstanceIDMapAllocator(const InstanceIDMapAllocator<U>& other) : m_Label(other.GetLabel()) {}

    pointer address(reference r) const { return &r; }
    const_pointer address(const_reference r) const { return &r; }
    pointer allocate(size_type n, const void* = nullptr)
    {
        return static_cast<pointer>(AllocateOrAbort(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), m_Label, __FILE__, __LINE__));
    }
    void deallocate(pointer p, size_type) { FreeWithLabel(p, m_Label); }
    size_type max_size() const { return (size_type)-1 / sizeof(T); }
    void construct(pointer p, const T& value) { new (p) T(value); }
    void destroy(pointer p) { p->~T(); }
    bool operator==(const InstanceIDMapAllocator& other) const { return m_Label == other.m_Label; }
    bool operator!=(const InstanceIDMapAllocator& other) const { return m_Label != other.m_Label; }

    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
};
