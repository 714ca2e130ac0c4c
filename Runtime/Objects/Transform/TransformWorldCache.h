#pragma once
// Internal to Runtime/Objects/Transform: the world values a hierarchy remembers per slot.
// A cached value is exactly what the walk over the ancestors computes, so a read answers
// the same bits whether it hits or not; it only skips the walk.
//
// Validity: every change of local values or of the tree's shape advances the hierarchy's
// worldGeneration (TransformHierarchy::InvalidateWorldCache); a record is valid only for
// the generation it was filled in. Reads may run on many threads at once (writes never
// run beside reads of the same hierarchy), so a read fills a record only after taking the
// record's fill bit, and publishes it with a release store:
//   state = generation << 3 | filling 4 | position ready 2 | matrix ready 1
// The matrix and the position occupy separate bytes, so a fill of one never overlaps a
// read of the other.

#include <atomic>
#include <stdint.h>

#include "Runtime/Objects/Transform/TransformHierarchy.h"

struct alignas(64) TransformWorldCache
{
    // The 3x4 part of the local-to-world matrix, column by column (x, y, z of each).
    float matrix[12];
    float position[3];
    std::atomic<uint32_t> state;

    enum : uint32_t
    {
        kMatrixReady = 1,
        kPositionReady = 2,
        kFilling = 4,
        kGenerationShift = 3,
    };
};
static_assert(sizeof(TransformWorldCache) == 64, "one cache line per slot");
static_assert(kWorldGenerationLimit == (1u << (32 - TransformWorldCache::kGenerationShift)) - 1,
              "generations fill the state above the flags");
