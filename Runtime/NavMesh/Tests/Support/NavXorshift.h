#pragma once
// A fixed-seed xorshift for the navigation tests and benchmarks: the same points on every
// machine.

#include <stdint.h>

namespace navtest
{
class Xorshift
{
public:
    explicit Xorshift(uint32_t seed) : m_State(seed) {}
    // Uniform in [lo, hi), 24 bits.
    float Range(float lo, float hi)
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return lo + (hi - lo) * float(m_State >> 8) * (1.0f / 16777216.0f);
    }

private:
    uint32_t m_State;
};
}  // namespace navtest
