#pragma once
// [SECTION] The xorshift128 generator shared by every cloth component.
// Seeded at start-up with x = 1 and each next word = previous × 1812433253 + 1 (mod 2^32);
// each draw t = x ^ (x << 11); x, y, z = y, z, w; w = w ^ (w >> 19) ^ t ^ (t >> 8), answering w.
// A unit draw takes the low 23 bits times 2^-23 × (1 + 2^-23): 0 to 1. Main thread.

#include <stdint.h>

class ClothRandom
{
public:
    explicit ClothRandom(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t Next();
    float NextUnit();

private:
    uint32_t m_X, m_Y, m_Z, m_W;
};

// The generator of the cloth components, seeded with 1 before the first draw.
ClothRandom& GetClothRandom();
