#include "Runtime/Terrain/Wind/PerlinNoise.h"

#include <math.h>

#include <algorithm>

#include "Runtime/ParticleSystem/Modules/Noise/PerlinNoise.h"

namespace perlin_noise
{
    // fmodf(x, 256) for finite x >= 0, without its slow general path: x / 256 and the
    // multiple of 256 below x are exact, and so is the difference (fmodf's own result is
    // representable).
    float Repeat256(float x)
    {
        return x - 256.0f * floorf(x * (1.0f / 256.0f));
    }

    float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
    float Lerp(float w, float a, float b) { return a + w * (b - a); }

    // The reference gradient with z = 0.
    float Gradient(int hash, float a, float b)
    {
        const int h = hash & 15;
        const float p = h < 8 ? a : b;
        const float q = h < 4 ? b : (h == 12 || h == 14 ? a : 0.0f);
        return ((h & 1) == 0 ? p : -p) + ((h & 2) == 0 ? q : -q);
    }
}

float PerlinNoise2D(float x, float y)
{
    using namespace perlin_noise;
    const int32_t* P = kNoisePermutation;  // shared with the particle noise
    if (!isfinite(x) || !isfinite(y))
        return 0.0f;
    // The lattice repeats every 256: reducing first keeps the cell in int range, exactly.
    x = Repeat256(fabsf(x)), y = Repeat256(fabsf(y));
    const int X = (int)x, Y = (int)y;
    const float fx = std::min(x - (float)X, 1.0f), fy = std::min(y - (float)Y, 1.0f);
    const float u = Fade(fx), v = Fade(fy);
    const int A = P[X & 255] + (Y & 255), B = P[(X & 255) + 1] + (Y & 255);
    const int AA = P[A], AB = P[A + 1], BA = P[B], BB = P[B + 1];
    return Lerp(v, Lerp(u, Gradient(P[AA], fx, fy), Gradient(P[BA], fx - 1.0f, fy)),
                Lerp(u, Gradient(P[AB], fx, fy - 1.0f), Gradient(P[BB], fx - 1.0f, fy - 1.0f)));
}
