/*
 * Supplies repeatable random numbers for shuffling: HandSeed makes a seed, DealRandom steps
 * through its stream, and Shuffle draws from it. A deal depends on the number and order of draws,
 * so an extra draw changes the cards that follow.
 */
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace tablehost
{
    namespace
    {
        // SplitMix64's increment (the golden ratio) and its finalising multipliers.
        constexpr uint64_t kSplitMixStep = 0x9e3779b97f4a7c15ull;
        constexpr uint64_t kSplitMixMultiplierA = 0xbf58476d1ce4e5b9ull;
        constexpr uint64_t kSplitMixMultiplierB = 0x94d049bb133111ebull;

        uint64_t MixBits(uint64_t z)
        {
            z = (z ^ (z >> 30)) * kSplitMixMultiplierA;
            z = (z ^ (z >> 27)) * kSplitMixMultiplierB;
            return z ^ (z >> 31);
        }
    }

    uint64_t DealRandom::Next()
    {
        m_State += kSplitMixStep;
        return MixBits(m_State);
    }

    uint32_t DealRandom::Below(uint32_t bound)
    {
        if (bound == 0)
            return 0;
        // Draws in the last incomplete block of the 32-bit range are drawn again.
        const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
        for (;;)
        {
            // For a bound of 52 the limit is 4294967248, so the top 48 values are redrawn.
            const uint32_t draw = (uint32_t)(Next() >> 32);
            if (draw < limit)
                return draw % bound;
        }
    }

    // MixBits(0) is 0; adding the step first keeps hand number 0 from contributing nothing.
    uint64_t HandSeed(uint64_t platformSeed, uint64_t handNumber) { return MixBits(platformSeed ^ MixBits(handNumber + kSplitMixStep)); }

    void Shuffle(DealRandom& random, std::vector<int>& values)
    {
        for (size_t i = values.size(); i > 1; --i)
        {
            // j may equal i - 1, leaving the element in place.
            const size_t j = random.Below((uint32_t)i);
            const int swap = values[i - 1];
            values[i - 1] = values[j];
            values[j] = swap;
        }
    }
}
