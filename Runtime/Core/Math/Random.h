#pragma once
// [SECTION] The engine's pseudo-random numbers: xorshift128.
// One process-wide generator serves the scripting API's random functions (main thread,
// unlocked); the four-lane form belongs to whoever owns it (particles).

#include <stdint.h>

class RandomGenerator
{
public:
    uint32_t x, y, z, w;  // the xorshift128 state

    constexpr RandomGenerator() : x(0), y(1), z(1812433254u), w(1900727103u) {}  // SetSeed(0)
    constexpr explicit RandomGenerator(uint32_t seed) : x(0), y(0), z(0), w(0) { SetSeed(seed); }

    // x = seed, and each following word is the previous * 1812433253 + 1.
    constexpr void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // [0, 1], both ends included: the low 23 bits times the float nearest to 1/8388607.
    float GetFloat() { return static_cast<float>(Get() & 0x7FFFFFu) * kInverseMax23; }

    static constexpr float kInverseMax23 = 1.0f / 8388607.0f;
};

// Four independent generators; the words are stored lane-interleaved (x of lanes 0..3,
// then y, z, w) so the lanes step together.
class RandomGenerator4
{
public:
    uint32_t x[4], y[4], z[4], w[4];

    // Lane i gets RandomGenerator::SetSeed(seed + 367 * i).
    void SetSeed(uint32_t seed);
    // One step of every lane; out[i] is lane i's Get(). Inline and through locals, so the
    // four lanes step as one vector (out may not alias the words).
    void Get(uint32_t out[4])
    {
        uint32_t t[4], next[4];
        for (int i = 0; i < 4; ++i)
        {
            t[i] = x[i] ^ (x[i] << 11);
            next[i] = w[i] ^ (w[i] >> 19) ^ t[i] ^ (t[i] >> 8);
        }
        for (int i = 0; i < 4; ++i)
        {
            x[i] = y[i];
            y[i] = z[i];
            z[i] = w[i];
            w[i] = next[i];
        }
        for (int i = 0; i < 4; ++i)
            out[i] = next[i];
    }
    // Lane i's GetFloat().
    void GetFloat(float out[4])
    {
        uint32_t bits[4];
        Get(bits);
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<float>(static_cast<int32_t>(bits[i] & 0x7FFFFFu)) * RandomGenerator::kInverseMax23;
    }

    RandomGenerator GetLane(int lane) const;
};

// The process-wide generator, seeded with the current time in seconds before main.
RandomGenerator& GetGlobalRandomGenerator();

// Native bodies of the scripting API's MorvaEngine.Random::Range (floats) and
// MorvaEngine.Random::RandomRangeInt.
// f * min + (1 - f) * max with f = GetFloat(): both ends can come out.
float RandomRange(RandomGenerator& generator, float min, float max);
// min < max: [min, max); max < min: (max, min]; min == max: min, and nothing is drawn.
int32_t RandomRangeInt(RandomGenerator& generator, int32_t min, int32_t max);
float RandomRange(float min, float max);
int32_t RandomRangeInt(int32_t min, int32_t max);
