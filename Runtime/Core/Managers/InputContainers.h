/*
 * A stateless allocator sends the element storage of both container aliases to AllocateOrAbort and
 * returns it through FreeWithLabel, both under kMemInput.
 */
#pragma once
// Standard containers in the Input label, for the input units (not for widely included
// headers).

#include <stddef.h>

#include <deque>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"

template<class T>
class InputAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template<class U> struct rebind { typedef InputAllocator<U> other; };

    InputAllocator() = default;
    template<class U> InputAllocator(const InputAllocator<U>&) {}

    // The requested alignment is at least 16, so a block of 4-aligned floats still asks for 16.
    T* allocate(size_t n)
    {
        return static_cast<T*>(
            AllocateOrAbort(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), kMemInput, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { FreeWithLabel(p, kMemInput); }

    // Instances hold no state, so one may free what another allocated.
    template<class U> bool operator==(const InputAllocator<U>&) const { return true; }
    template<class U> bool operator!=(const InputAllocator<U>&) const { return false; }
};

template<class T>
using InputVector = std::vector<T, InputAllocator<T>>;
template<class T>
using InputDeque = std::deque<T, InputAllocator<T>>;
