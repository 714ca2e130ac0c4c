#pragma once
// Handles that carry a generation, so a stale handle is recognised after its index has
// been reused.
//
//   handle / entry:  31        24 23                     0
//                   [generation][        index          ]
//
// A used entry holds its own handle; a free entry holds the index of the next free entry
// (with the generation of its last use), and an index equal to the entry count means the
// next allocation appends. Entry 0 is reserved (0x00FFFFFF), so handle 0 is never valid.
// The graphics device, renderers, LOD groups and the UI canvas use it for resource handles.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class VersionedIndexAllocator
{
public:
    enum : uint32_t
    {
        kIndexBits = 24,
        kIndexMask = (1u << kIndexBits) - 1,
        kReservedEntry = 0x00FFFFFF,
    };

    explicit VersionedIndexAllocator(MemLabelIdentifier label);

    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // A handle or index outside the table is ignored (and asserted).
    void Free(uint32_t handle) { FreeIndex(handle & kIndexMask); }
    void FreeIndex(uint32_t index);
    // Frees every used entry, from entry 1 upward.
    void FreeAll();

    // False for handle 0, stale handles and indices outside the table.
    bool IsValid(uint32_t handle) const;

    // Releases the entries; the allocator is unusable until constructed again.
    void Destroy();

    static uint32_t IndexOf(uint32_t handle) { return handle & kIndexMask; }
    static uint32_t GenerationOf(uint32_t handle) { return handle >> kIndexBits; }

private:
    dynamic_array<uint32_t> m_Entries;
    int32_t m_FreeHead;
};
