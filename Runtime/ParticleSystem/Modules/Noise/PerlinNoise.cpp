/*
 * Evaluates gradient noise at four points at once and returns its slopes instead of its value. A
 * coordinate is scaled by the frequency and split into a wrapped lattice cell and a fraction. The
 * cell's corners are hashed through the permutation table, lane by lane, to pick gradients, and
 * the rest is lane arithmetic on the fractions. The one-, two- and three-dimensional functions
 * repeat this over two, four and eight corners. The weight sum at the end lets a caller test the
 * divisor of the header's fractal sum before sampling.
 */
#include "Runtime/ParticleSystem/Modules/Noise/PerlinNoise.h"

#define MORVA_NOISE_PERMUTATION                                                                                    \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37,   \
        240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57,   \
        177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166,   \
        77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, \
        54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188,    \
        159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, \
        82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, \
        154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232,  \
        178, 185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51,   \
        145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45,    \
        127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

// Twice in a row, so a sum of two entries indexes it without wrapping.
const int32_t kNoisePermutation[2 * kNoisePeriod] = {MORVA_NOISE_PERMUTATION, MORVA_NOISE_PERMUTATION};
#undef MORVA_NOISE_PERMUTATION

const float kNoiseGradients1D[2] = {1.0f, -1.0f};

namespace
{
    // 1 / sqrt(2), which gives the diagonal gradients length 1 like the axis ones.
    constexpr float kNoiseDiagonal = 0.70710677f;
    constexpr float kNoiseSqrt2 = 1.4142135f;
}

const float kNoiseGradients2D[8][2] = {
    {1.0f, 0.0f},  {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}, {kNoiseDiagonal, kNoiseDiagonal}, {-kNoiseDiagonal, kNoiseDiagonal},
    {kNoiseDiagonal, -kNoiseDiagonal}, {-kNoiseDiagonal, -kNoiseDiagonal}};

// The twelve edge directions of a cube, then entries 0, 1, 9 and 11 again, so a hash can be masked
// with 15 instead of reduced modulo 12.
const float kNoiseGradients3D[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                        {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                                        {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

namespace
{
    // What a lane comparison yields: all bits set where it holds, zero elsewhere. Masks are
    // therefore joined with & and select per lane with ?:.
    typedef decltype(NoiseLanes{} < NoiseLanes{}) NoiseMask;

    // floor per lane; values of magnitude 2^23 and more are whole already and pass through.
    inline NoiseLanes NoiseFloor(NoiseLanes v)
    {
        const NoiseLanes limit = SplatMotionLanes(8388608.0f);
        const NoiseMask small = (v < limit) & (v > -limit);
        // Large, infinite and NaN lanes are swapped for zero first, because converting a float
        // outside the integer range is undefined.
        const NoiseLanes safe = small ? v : NoiseLanes{};
        NoiseLanes t = __builtin_convertvector(__builtin_convertvector(safe, NoiseLaneInts), NoiseLanes);
        // The conversion cuts toward zero, one too high for negative fractions: -1.25 gives -1,
        // which is above -1.25 and becomes -2.
        t = t > safe ? t - 1.0f : t;
        return small ? t : v;
    }

    // One coordinate's cell index in [0, 256), the next one (not wrapped) and the fraction.
    struct NoiseCell
    {
        NoiseLaneInts i0;
        NoiseLaneInts i1;
        NoiseLanes t;
    };

    inline NoiseCell NoiseLatticeCell(NoiseLanes x)
    {
        const NoiseLanes whole = NoiseFloor(x);
        // Takes out whole multiples of 256. For x = -0.25 whole is -1, the inner floor is -1 and
        // wrapped is 255, with a fraction of 0.75.
        NoiseLanes wrapped = whole - SplatMotionLanes((float)kNoisePeriod) * NoiseFloor(whole * (1.0f / (float)kNoisePeriod));
        // An infinite or NaN x leaves wrapped NaN, which fails both tests, so the table index
        // stays in range.
        const NoiseMask inside = (wrapped >= 0.0f) & (wrapped < (float)kNoisePeriod);
        wrapped = inside ? wrapped : NoiseLanes{};
        NoiseCell cell;
        cell.i0 = __builtin_convertvector(wrapped, NoiseLaneInts);
        // May be 256, where the doubled table repeats entry 0; cell 255 thus meets cell 0 without
        // a second wrap.
        cell.i1 = cell.i0 + 1;
        cell.t = inside ? x - whole : NoiseLanes{};
        return cell;
    }

    // Rises from 0 to 1 with zero slope at both ends, so the noise derivative has no jump at cell
    // borders.
    inline NoiseLanes NoiseFade(NoiseLanes t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
    // The derivative of NoiseFade, 30 t^2 (t - 1)^2, for example 1.875 at t = 0.5. The two must
    // change together, or the results are no longer the slopes of one field.
    inline NoiseLanes NoiseFadeSlope(NoiseLanes t) { return 30.0f * t * t * (t * (t - 2.0f) + 1.0f); }
    inline NoiseLanes NoiseLerp(NoiseLanes p, NoiseLanes q, NoiseLanes w) { return p + w * (q - p); }
}

// The noise is the blend of the corner ramps g0 fx and g1 (fx - 1) by the faded fraction. Its
// slope is the blend of the gradients plus the fade's slope times the ramps' difference. With both
// gradients 1 and fx = 0.5 that is 1 - 1.875 = -0.875, then scaled by 2 f.
NoiseDerivatives PerlinDerivatives1D(const NoiseCoordinates& p, NoiseLanes f)
{
    const NoiseCell x = NoiseLatticeCell(f * p.a);
    NoiseLanes g0, g1;
    for (int k = 0; k < 4; ++k)
    {
        g0[k] = kNoiseGradients1D[kNoisePermutation[x.i0[k]] & 1];
        g1[k] = kNoiseGradients1D[kNoisePermutation[x.i1[k]] & 1];
    }
    const NoiseLanes fx = x.t;
    const NoiseLanes u = NoiseFade(fx);
    const NoiseLanes rise = g1 * (fx - 1.0f) - g0 * fx;
    NoiseDerivatives d;
    d.a = 2.0f * f * (g0 + u * (g1 - g0) + NoiseFadeSlope(fx) * rise);
    d.b = NoiseLanes{};
    return d;
}

NoiseDerivatives PerlinDerivatives2D(const NoiseCoordinates& p, NoiseLanes f)
{
    const NoiseCell x = NoiseLatticeCell(f * p.a);
    const NoiseCell y = NoiseLatticeCell(f * p.b);
    // Corner order 00, 10, 01, 11 (first index along x).
    NoiseLanes gx[4], gy[4];
    for (int k = 0; k < 4; ++k)
    {
        const int32_t px[2] = {kNoisePermutation[x.i0[k]], kNoisePermutation[x.i1[k]]};
        const int32_t py[2] = {y.i0[k], y.i1[k]};
        for (int c = 0; c < 4; ++c)
        {
            // The sum is at most 255 + 256 = 511, the last index of the doubled table.
            const float* g = kNoiseGradients2D[kNoisePermutation[px[c & 1] + py[c >> 1]] & 7];
            gx[c][k] = g[0];
            gy[c][k] = g[1];
        }
    }
    const NoiseLanes fx = x.t, fy = y.t;
    const NoiseLanes fx1 = fx - 1.0f, fy1 = fy - 1.0f;
    // Each k is a corner's gradient dotted with the offset from that corner to the point.
    const NoiseLanes k00 = gx[0] * fx + gy[0] * fy;
    const NoiseLanes k10 = gx[1] * fx1 + gy[1] * fy;
    const NoiseLanes k01 = gx[2] * fx + gy[2] * fy1;
    const NoiseLanes k11 = gx[3] * fx1 + gy[3] * fy1;
    const NoiseLanes u = NoiseFade(fx), v = NoiseFade(fy);
    // The noise value is k00 + u (k10 - k00) + v (k01 - k00) + u v cross, so its slope in u is
    // (k10 - k00) + v cross, and likewise in v.
    const NoiseLanes cross = k00 - k10 - k01 + k11;
    const NoiseLanes lx = NoiseLerp(NoiseLerp(gx[0], gx[1], u), NoiseLerp(gx[2], gx[3], u), v);
    const NoiseLanes ly = NoiseLerp(NoiseLerp(gy[0], gy[1], u), NoiseLerp(gy[2], gy[3], u), v);
    const NoiseLanes scale = kNoiseSqrt2 * f;
    NoiseDerivatives d;
    d.a = scale * (lx + NoiseFadeSlope(fx) * ((k10 - k00) + v * cross));
    d.b = scale * (ly + NoiseFadeSlope(fy) * ((k01 - k00) + u * cross));
    return d;
}

// Follows the two-dimensional scheme with one more table lookup. gz enters the corner values, but
// no slope along the third coordinate is worked out.
NoiseDerivatives PerlinDerivatives3D(const NoiseCoordinates& p, NoiseLanes f)
{
    const NoiseCell x = NoiseLatticeCell(f * p.a);
    const NoiseCell y = NoiseLatticeCell(f * p.b);
    const NoiseCell z = NoiseLatticeCell(f * p.c);
    // Corner c = i + 2 j + 4 l.
    NoiseLanes gx[8], gy[8], gz[8];
    for (int k = 0; k < 4; ++k)
    {
        const int32_t px[2] = {kNoisePermutation[x.i0[k]], kNoisePermutation[x.i1[k]]};
        const int32_t py[2] = {y.i0[k], y.i1[k]};
        const int32_t pz[2] = {z.i0[k], z.i1[k]};
        for (int c = 0; c < 8; ++c)
        {
            const float* g =
                kNoiseGradients3D[kNoisePermutation[kNoisePermutation[px[c & 1] + py[(c >> 1) & 1]] + pz[c >> 2]] & 15];
            gx[c][k] = g[0];
            gy[c][k] = g[1];
            gz[c][k] = g[2];
        }
    }
    const NoiseLanes f0[3] = {x.t, y.t, z.t};
    const NoiseLanes f1[3] = {x.t - 1.0f, y.t - 1.0f, z.t - 1.0f};
    NoiseLanes k[8];
    for (int c = 0; c < 8; ++c)
        k[c] = gx[c] * ((c & 1) ? f1[0] : f0[0]) + gy[c] * ((c & 2) ? f1[1] : f0[1]) + gz[c] * ((c & 4) ? f1[2] : f0[2]);
    const NoiseLanes u = NoiseFade(x.t), v = NoiseFade(y.t), w = NoiseFade(z.t);
    const NoiseLanes one = SplatMotionLanes(1.0f);
    auto trilerp = [&](const NoiseLanes* q) {
        return NoiseLerp(NoiseLerp(NoiseLerp(q[0], q[1], u), NoiseLerp(q[2], q[3], u), v), NoiseLerp(NoiseLerp(q[4], q[5], u), NoiseLerp(q[6], q[7], u), v), w);
    };
    // The slope of the trilinear blend in u: the differences along the four cell edges parallel to
    // x, weighted by v and w. dv does the same with the edges parallel to y.
    const NoiseLanes du = (one - v) * (one - w) * (k[1] - k[0]) + v * (one - w) * (k[3] - k[2]) +
                          (one - v) * w * (k[5] - k[4]) + v * w * (k[7] - k[6]);
    const NoiseLanes dv = (one - u) * (one - w) * (k[2] - k[0]) + u * (one - w) * (k[3] - k[1]) +
                          (one - u) * w * (k[6] - k[4]) + u * w * (k[7] - k[5]);
    NoiseDerivatives d;
    d.a = f * (trilerp(gx) + NoiseFadeSlope(x.t) * du);
    d.b = f * (trilerp(gy) + NoiseFadeSlope(y.t) * dv);
    return d;
}

// Must follow the same recurrence as the loop in FractalPerlinDerivatives, whose divisor it
// predicts. Four octaves at 0.5 give 1.875; two octaves at -1 give 0.
float FractalNoiseWeightSum(int octaves, float multiplier)
{
    float weights = 1.0f, amplitude = 1.0f;
    for (int octave = 1; octave < octaves; ++octave)
    {
        amplitude *= multiplier;
        weights += amplitude;
    }
    return weights;
}
