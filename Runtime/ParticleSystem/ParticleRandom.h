#pragma once
// [SECTION] Per-particle random values.
// A particle's random choices are recomputed from its seed every time they are needed: the
// first float draw of a generator seeded with the particle's seed plus a constant of the
// setting (ParticleRandomConstants.h), so the same particle gets the same value every step.
// The generator is the engine's xorshift128 (Random.h) under the particle names;
// Random01FromSeed computes its first draw in closed form without building it. The
// additions wrap modulo 2^32.

#include <stdint.h>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/ParticleSystem/ParticleRandomConstants.h"

typedef RandomGenerator XorshiftRandom;
typedef RandomGenerator4 XorshiftRandom4;

// The seeding multiplier M and the words that SetSeed's chain makes of it:
// z = seed * M^2 + (M + 1), w = seed * M^3 + (M^2 + M + 1).
enum : uint32_t
{
    kXorshiftMultiplier = 1812433253u,
    kXorshiftMultiplierCubed = 1790253981u,
    kXorshiftWOffset = 1900727103u,  // M^2 + M + 1
    kXorshiftDrawMask = 0x7FFFFFu,   // the 23 bits a float draw keeps
};

// The first GetFloat() after XorshiftRandom::SetSeed(seed).
inline float Random01FromSeed(uint32_t seed)
{
    const uint32_t w0 = seed * kXorshiftMultiplierCubed + kXorshiftWOffset;
    const uint32_t t = seed ^ (seed << 11);
    const uint32_t value = w0 ^ (w0 >> 19) ^ t ^ (t >> 8);
    return static_cast<float>(value & kXorshiftDrawMask) * XorshiftRandom::kInverseMax23;
}

// A setting's stream for one particle: its first GetFloat() is Random01FromSeed(seed +
// constant), the following draws continue the same generator.
inline XorshiftRandom ParticleRandomStream(uint32_t particleSeed, uint32_t constant)
{
    return XorshiftRandom(particleSeed + constant);
}

// The same for four particles: lane i seeded with seeds[i] + constant.
inline XorshiftRandom4 ParticleRandomStream4(const uint32_t* seeds, uint32_t constant)
{
    XorshiftRandom4 streams;
    for (int i = 0; i < 4; ++i)
    {
        const XorshiftRandom lane(seeds[i] + constant);
        streams.x[i] = lane.x;
        streams.y[i] = lane.y;
        streams.z[i] = lane.z;
        streams.w[i] = lane.w;
    }
    return streams;
}

// Four lanes: out[i] = Random01FromSeed(seeds[i] + offset).
inline void Random01FromSeed4(const uint32_t* seeds, uint32_t offset, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = Random01FromSeed(seeds[i] + offset);
}
