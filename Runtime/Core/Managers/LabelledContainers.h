/*
 * Gives standard containers an allocator whose memory label is part of its type. The container
 * aliases below plug it in, so growth and release go through the memory manager under one label
 * with no allocator object to pass around.
 */
#pragma once
// Standard containers whose memory names a label, for the project-wide managers' units
// (not for widely included headers).

#include <stddef.h>

#include <functional>
#include <map>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"

template<class T, MemLabelIdentifier Label>
class LabelledAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    // Needed because the default rebinding of std::allocator_traits handles only type parameters,
    // and Label is a value.
    template<class U> struct rebind { typedef LabelledAllocator<U, Label> other; };

    LabelledAllocator() = default;
    template<class U> LabelledAllocator(const LabelledAllocator<U, Label>&) {}

    T* allocate(size_t n)
    {
        // Alignment is at least 16: int gets 16, a 32-aligned type keeps 32.
        return static_cast<T*>(
            AllocateOrAbort(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), Label, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { FreeWithLabel(p, Label); }

    // No state, so equal labels can free one another's blocks.
    template<class U> bool operator==(const LabelledAllocator<U, Label>&) const { return true; }
    template<class U> bool operator!=(const LabelledAllocator<U, Label>&) const { return false; }
};

template<class T, MemLabelIdentifier Label>
using LabelledVector = std::vector<T, LabelledAllocator<T, Label>>;

template<class Key, class Value, MemLabelIdentifier Label, class Compare = std::less<Key>>
using LabelledMultimap = std::multimap<Key, Value, Compare, LabelledAllocator<std::pair<const Key, Value>, Label>>;
