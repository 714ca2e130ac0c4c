#pragma once
// [SECTION] Two-level segregated fit heap over one pool region.
// Constant-time allocate and free inside a caller-owned region. The region starts with
// the control structure (free-list heads and their bitmaps), followed by one free block
// and a zero-size sentinel. Destroying a heap is just releasing the region.
//
// Block layout (8-byte granularity):
//   [size word | user data ...........................]
//   size word: payload bytes, bit 0 = this block is free, bit 1 = previous block is free.
//   A free block keeps its free-list links at the start of its payload and its own
//   address in its last payload word (boundary tag), so freeing can merge backwards.
// Not thread-safe: the owner serialises.

#include <stddef.h>

namespace tlsf
{
    struct Control;  // lives at the start of the region
    typedef Control* Handle;

    enum : size_t
    {
        kControlSize = 6536,
        kPoolOverhead = 16,  // the first block's size word and the sentinel
        kMinimumBlockSize = 24,
        kMinimumPoolSize = kControlSize + kPoolOverhead + kMinimumBlockSize,  // 6576
        kMaximumBlockSize = (size_t(1) << 32) - 8,
        kMaximumPoolSize = kControlSize + kPoolOverhead + kMaximumBlockSize,
    };

    // Builds a heap on region (8-byte aligned); bytes are rounded down to a multiple of 8.
    // Too small or too large a region prints the minimum pool size and answers null.
    Handle Create(void* region, size_t bytes);

    void* Allocate(Handle heap, size_t size, size_t alignment);
    void Free(Handle heap, void* pointer);
    // Grows in place into a free neighbour, shrinks in place, or moves within this heap.
    // Null when the heap cannot serve the size; the old block is then untouched.
    void* Reallocate(Handle heap, void* pointer, size_t size, size_t alignment);
    size_t BlockSize(const void* pointer);

    // Free lists, bitmaps and physical layout agree; regionBytes is what Create got.
    bool Check(Handle heap, size_t regionBytes);
    // Visits every block in address order; false when the chain of blocks is broken.
    typedef void (*BlockVisitor)(void* pointer, size_t size, bool used, void* userData);
    bool WalkPool(Handle heap, size_t regionBytes, BlockVisitor visitor, void* userData);
}
