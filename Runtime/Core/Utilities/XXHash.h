#pragma once
// The engine's 32-bit hash: xxHash's XXH32 from the system library (XXH3 beside it where
// short keys are hashed on a hot path). Engine code includes
// this header rather than <xxhash.h> so the library and the engine's seed live in one place.
// Method lookup, shader property sheets and keyword keys, animation binding keys, archive
// block names and particle batch keys all hash with the engine seed; chained hashes pass the
// previous result as the seed.

#include <stddef.h>
#include <stdint.h>

#include <xxhash.h>

enum : uint32_t { kXXHashEngineSeed = 0x8f37154bu };

// XXH32 of length bytes at data (any alignment). Pure; any thread.
inline uint32_t ComputeXXHash32(const void* data, size_t length, uint32_t seed = kXXHashEngineSeed)
{
    return static_cast<uint32_t>(XXH32(data, length, seed));
}

// XXH3's 64-bit hash of length bytes at data, seeded. Pure; any thread.
inline uint64_t ComputeXXHash3_64(const void* data, size_t length, uint64_t seed)
{
    return static_cast<uint64_t>(XXH3_64bits_withSeed(data, length, seed));
}
