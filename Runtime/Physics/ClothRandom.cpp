/*
 * Seeds and steps a four-word generator and hands out one shared instance, so the order in which
 * callers draw decides the values each gets.
 */
#include "Runtime/Physics/ClothRandom.h"

namespace
{
    const uint32_t kClothSeedMultiplier = 1812433253u;
    const uint32_t kClothDrawMask = 0x7FFFFFu;
    const float kClothDrawScale = 1.1920930e-7f;  // 2^-23 × (1 + 2^-23)
}

void ClothRandom::Seed(uint32_t seed)
{
    m_X = seed;
    m_Y = m_X * kClothSeedMultiplier + 1;
    m_Z = m_Y * kClothSeedMultiplier + 1;
    m_W = m_Z * kClothSeedMultiplier + 1;
}

uint32_t ClothRandom::Next()
{
    // Taken first, because the shift below overwrites m_X.
    const uint32_t t = m_X ^ (m_X << 11);
    m_X = m_Y;
    m_Y = m_Z;
    m_Z = m_W;
    m_W = m_W ^ (m_W >> 19) ^ t ^ (t >> 8);
    return m_W;
}

// The largest masked draw, 8388607, scales to 1 after rounding, so both ends can occur.
float ClothRandom::NextUnit() { return (float)(Next() & kClothDrawMask) * kClothDrawScale; }

ClothRandom& GetClothRandom()
{
    static ClothRandom s_Random;
    return s_Random;
}
