#include "Runtime/Terrain/Wind/PerlinNoise.h"

#include <math.h>

#include <algorithm>

#define MORVA_PERLIN_TABLE \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, \
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148, \
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, \
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, \
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, \
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, \
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, \
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, \
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, \
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, \
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, \
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, \
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, \
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, \
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, \
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180, \

const uint8_t kPerlinPermutation[512] = {MORVA_PERLIN_TABLE MORVA_PERLIN_TABLE};

#undef MORVA_PERLIN_TABLE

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
    const uint8_t* P = kPerlinPermutation;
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
