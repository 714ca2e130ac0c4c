/*
 * Hands range requests to the engine's generator without computing or checking anything here; the
 * integer overload goes through the private RandomRangeInt.
 */
#include "Managed/Api/Math/Random.h"

namespace MorvaEngine
{
    float Random::Range(float min, float max)
    {
        return QUORAX_ICALL("MorvaEngine.Random::Range(System.Single,System.Single)", float (*)(float, float))(min, max);
    }

    // With the upper end excluded, Range(0, 3) gives 0, 1 or 2, which suits picking an array
    // index.
    int32_t Random::Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }

    int32_t Random::RandomRangeInt(int32_t min, int32_t max)
    {
        return QUORAX_ICALL("MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)", int32_t (*)(int32_t, int32_t))(min, max);
    }
}

QUORAX_REGISTER(MorvaEngine::Random, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(Range, float(float, float));
    QUORAX_OVERLOAD(Range, int32_t(int32_t, int32_t));
    QUORAX_METHOD(RandomRangeInt, QUORAX_PRIVATE);
}
