/*
 * Routes the storage of standard containers through one stateless allocator, so that persistence
 * code gets maps, sets, vectors and hash maps whose memory is allocated and freed under
 * kMemSerialization.
 */
#pragma once
// [SECTION] Standard containers in the Serialization label, for the persistence units only
// (not for widely included headers).

#include <stddef.h>

#include <functional>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"

template<class T>
class SerializationAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    // Maps and sets allocate their own node type rather than the value type, and get the allocator
    // for it through this.
    template<class U> struct rebind { typedef SerializationAllocator<U> other; };

    SerializationAllocator() = default;
    template<class U> SerializationAllocator(const SerializationAllocator<U>&) {}

    T* allocate(size_t n)
    {
        // Never below 16: a type aligned to 4 gets 16, one aligned to 32 keeps 32.
        return static_cast<T*>(AllocateOrAbort(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), kMemSerialization,
                                               __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { FreeWithLabel(p, kMemSerialization); }

    // Any instance may free what another allocated, so containers can swap or move their storage
    // without copying elements.
    template<class U> bool operator==(const SerializationAllocator<U>&) const { return true; }
    template<class U> bool operator!=(const SerializationAllocator<U>&) const { return false; }
};

template<class Key, class Value, class Compare = std::less<Key>>
using SerializationMap = std::map<Key, Value, Compare, SerializationAllocator<std::pair<const Key, Value>>>;

template<class Key, class Compare = std::less<Key>>
using SerializationSet = std::set<Key, Compare, SerializationAllocator<Key>>;

template<class T>
using SerializationVector = std::vector<T, SerializationAllocator<T>>;

template<class Key, class Value, class Hash = std::hash<Key>>
using SerializationHashMap =
    std::unordered_map<Key, Value, Hash, std::equal_to<Key>, SerializationAllocator<std::pair<const Key, Value>>>;
