#pragma once
// [SECTION] Dense hash maps keyed by instance ID, with their buckets in a memory label.
// The unloading of unused assets and the asset reference storage keep instance IDs in
// sparsehash's dense hash map, hashed with Robert Jenkins' 32-bit integer mix. This header
// pulls in the library: include it from .cpp files only.
//
//   InstanceIDDenseHashMap<int32_t> map(kMemTempAlloc);
//   map.set_empty_key(-1);
//   map.set_deleted_key(-2);

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <new>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/InstanceIDHashing.h"

template<class Value>
class InstanceIDDenseHashMap
    : public google::dense_hash_map<int32_t, Value, InstanceIDHasher, std::equal_to<int32_t>,
                                    InstanceIDMapAllocator<std::pair<const int32_t, Value>>>
{
    typedef google::dense_hash_map<int32_t, Value, InstanceIDHasher, std::equal_to<int32_t>,
                                   InstanceIDMapAllocator<std::pair<const int32_t, Value>>>
        Base;

public:
    // No buckets are allocated before set_empty_key.
    explicit InstanceIDDenseHashMap(MemLabelIdentifier label, size_t expectedElements = 0)
        : Base(expectedElements, InstanceIDHasher(), std::equal_to<int32_t>(),
               InstanceIDMapAllocator<std::pair<const int32_t, Value>>(label))
    {
    }
};
