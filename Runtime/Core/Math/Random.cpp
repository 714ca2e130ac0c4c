#include "Runtime/Core/Math/Random.h"

#include <time.h>

static_assert(RandomGenerator().w == RandomGenerator(0).w, "the default state is SetSeed(0)");

void RandomGenerator4::SetSeed(uint32_t seed)
{
    for (int i = 0; i < 4; ++i)
    {
        const RandomGenerator lane(seed + 367u * static_cast<uint32_t>(i));
        x[i] = lane.x;
        y[i] = lane.y;
        z[i] = lane.z;
        w[i] = lane.w;
    }
}

RandomGenerator RandomGenerator4::GetLane(int lane) const
{
    RandomGenerator g;
    g.x = x[lane];
    g.y = y[lane];
    g.z = z[lane];
    g.w = w[lane];
    return g;
}

namespace
{
    // Constant-initialised to a valid state, so a draw from another static initialiser
    // before the seeding below still gets numbers rather than the all-zero fixed point.
    constinit RandomGenerator s_GlobalRandomGenerator;

    struct SeedGlobalRandomGenerator
    {
        SeedGlobalRandomGenerator() { s_GlobalRandomGenerator.SetSeed(static_cast<uint32_t>(time(nullptr))); }
    };
    SeedGlobalRandomGenerator s_SeedGlobalRandomGenerator;
}

RandomGenerator& GetGlobalRandomGenerator()
{
    return s_GlobalRandomGenerator;
}

float RandomRange(RandomGenerator& generator, float min, float max)
{
    const float f = generator.GetFloat();
    return f * min + (1.0f - f) * max;
}

int32_t RandomRangeInt(RandomGenerator& generator, int32_t min, int32_t max)
{
    // The differences and the result wrap as unsigned 32-bit numbers.
    const uint32_t umin = static_cast<uint32_t>(min);
    const uint32_t umax = static_cast<uint32_t>(max);
    if (min < max)
        return static_cast<int32_t>(umin + generator.Get() % (umax - umin));
    if (max < min)
        return static_cast<int32_t>(umin - generator.Get() % (umin - umax));
    return min;
}

float RandomRange(float min, float max)
{
    return RandomRange(GetGlobalRandomGenerator(), min, max);
}

int32_t RandomRangeInt(int32_t min, int32_t max)
{
    return RandomRangeInt(GetGlobalRandomGenerator(), min, max);
}
