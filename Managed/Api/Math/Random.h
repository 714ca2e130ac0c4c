#pragma once
// [SECTION] MorvaEngine.Random: the engine's random numbers, from its one generator that all
// callers share. Objects of the class carry nothing; the game makes some.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class Random final : public System::Object
    {
        QUORAX_CLASS(Random, "MorvaEngine", "Random", System::Object)

    public:
        Random() = default;

        // Both ends can come out; min > max is allowed.
        static float Range(float min, float max);
        // From min inclusive to max exclusive; from max exclusive to min inclusive when
        // max < min; min when they are equal.
        static int32_t Range(int32_t min, int32_t max);

    private:
        static int32_t RandomRangeInt(int32_t min, int32_t max);
    };
}
