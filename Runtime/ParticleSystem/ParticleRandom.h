#pragma once
// [SECTION] Per-particle random values.
// A particle's random choices are recomputed from its seed every time they are needed: the
// first float draw of a generator (RandomGenerator, Random.h) seeded with the particle's
// seed plus a constant of the purpose, so the same particle gets the same value every step.
// Random01FromSeed computes that draw without building the generator; the additions wrap.

#include <stdint.h>

#include "Runtime/Core/Math/Random.h"

// The purposes' constants, added to the particle's seed.
enum : uint32_t
{
    kParticleRandomStartSpeed = 0x96AA4DE3u,
    kParticleRandomInheritVelocity = 3401255u,
};

// The first GetFloat() after RandomGenerator::SetSeed(seed): w0 = seed * M^3 + (M^2 + M + 1).
inline float Random01FromSeed(uint32_t seed)
{
    const uint32_t w0 = seed * 1790253981u + 1900727103u;
    const uint32_t t = seed ^ (seed << 11);
    const uint32_t value = w0 ^ (w0 >> 19) ^ t ^ (t >> 8);
    return static_cast<float>(value & 0x7FFFFFu) * RandomGenerator::kInverseMax23;
}

// Four lanes: out[i] = Random01FromSeed(seeds[i] + offset).
inline void Random01FromSeed4(const uint32_t* seeds, uint32_t offset, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = Random01FromSeed(seeds[i] + offset);
}
