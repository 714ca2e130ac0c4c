// The noise field: its tables, the one-dimensional values, the cell of a negative coordinate,
// the period, the closed-form derivatives against finite differences of a noise value built
// here from the same tables, the octave sum and coordinates far outside the integer range.

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "Runtime/ParticleSystem/Modules/Noise/PerlinNoise.h"

namespace particle_noise_field_tests
{
    // Gives each lane its own coordinate, so one call checks four points at once.
    NoiseLanes Lanes(float a, float b, float c, float d) { return NoiseLanes{a, b, c, d}; }
    // Puts the same point in all four lanes, which is why the tests that use it read lane 0 only.
    NoiseCoordinates At(float a, float b = 0.0f, float c = 0.0f)
    {
        return NoiseCoordinates{SplatMotionLanes(a), SplatMotionLanes(b), SplatMotionLanes(c)};
    }

    // The noise value itself, in double precision, from the tables.
    double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
    // Returns p at w = 0 and q at w = 1. It works in double so that the finite differences below
    // are not drowned in float rounding.
    double LerpD(double p, double q, double w) { return p + w * (q - p); }
    // The floor has to come before the mask: -0.25 floors to -1, and -1 & 255 is 255, while a
    // plain cast would give cell 0. Going through long long keeps large coordinates from
    // overflowing before they are masked.
    int Cell(double x) { return (int)((long long)floor(x) & 255); }
    // Takes no mask because the table holds the permutation twice. The largest index formed below
    // is 255 + 255 + 1 = 511, a table entry plus a cell plus the far corner.
    int Perm(int i) { return kNoisePermutation[i]; }

    // Each end of the cell contributes its gradient times the signed distance to it, and Fade
    // blends the two. The value is 0 at every lattice point, since fx is 0 and the far end has
    // weight 0 there.
    double Noise1(double x)
    {
        const int x0 = Cell(x);
        const double fx = x - floor(x);
        const double g0 = kNoiseGradients1D[Perm(x0) & 1], g1 = kNoiseGradients1D[Perm(x0 + 1) & 1];
        return LerpD(g0 * fx, g1 * (fx - 1.0), Fade(fx));
    }
    // The first index of k is the corner along x, the second the corner along y; the blend below
    // relies on that order.
    double Noise2(double x, double y)
    {
        const int x0 = Cell(x), y0 = Cell(y);
        const double fx = x - floor(x), fy = y - floor(y);
        double k[2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                // The hash chain runs x first, then y. Swapping them would pick other gradients
                // and describe a different field from the one under test.
                const float* g = kNoiseGradients2D[Perm(Perm(x0 + i) + y0 + j) & 7];
                k[i][j] = g[0] * (fx - i) + g[1] * (fy - j);
            }
        // Blends along x on both y edges, then blends the two results along y.
        return LerpD(LerpD(k[0][0], k[1][0], Fade(fx)), LerpD(k[0][1], k[1][1], Fade(fx)), Fade(fy));
    }
    // Same construction as Noise2 over eight corners, with z hashed last and blended last.
    double Noise3(double x, double y, double z)
    {
        const int x0 = Cell(x), y0 = Cell(y), z0 = Cell(z);
        const double fx = x - floor(x), fy = y - floor(y), fz = z - floor(z);
        double k[2][2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int l = 0; l < 2; ++l)
                {
                    // The mask picks one of sixteen table rows, against eight in two dimensions.
                    const float* g = kNoiseGradients3D[Perm(Perm(Perm(x0 + i) + y0 + j) + z0 + l) & 15];
                    k[i][j][l] = g[0] * (fx - i) + g[1] * (fy - j) + g[2] * (fz - l);
                }
        const double u = Fade(fx), v = Fade(fy), w = Fade(fz);
        return LerpD(LerpD(LerpD(k[0][0][0], k[1][0][0], u), LerpD(k[0][1][0], k[1][1][0], u), v),
                     LerpD(LerpD(k[0][0][1], k[1][0][1], u), LerpD(k[0][1][1], k[1][1][1], u), v), w);
    }

    TEST(ParticleNoiseField, ThePermutationIsTheReferenceOneStoredTwice)
    {
        const int32_t head[8] = {151, 160, 137, 91, 90, 15, 131, 13};
        const int32_t tail[4] = {215, 61, 156, 180};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(head[i], kNoisePermutation[i]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tail[i], kNoisePermutation[252 + i]);
        // Sorting a copy of the first half proves that it holds each of 0..255 once: a duplicate
        // would shift an entry away from its index.
        std::vector<int32_t> sorted(kNoisePermutation, kNoisePermutation + kNoisePeriod);
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < kNoisePeriod; ++i)
        {
            EXPECT_EQ(i, sorted[i]) << "a permutation of 0..255";
            // The second copy is what lets a lookup at cell 255 go on to index 256 without
            // wrapping.
            EXPECT_EQ(kNoisePermutation[i], kNoisePermutation[i + kNoisePeriod]);
        }
        // Compared as bits, so a value one rounding step away fails where a tolerance would let it
        // pass.
        uint32_t diagonal;
        memcpy(&diagonal, &kNoiseGradients2D[4][0], sizeof(diagonal));
        EXPECT_EQ(0x3F3504F3u, diagonal);
    }

    TEST(ParticleNoiseField, OneDimensionGivesTheKnownValues)
    {
        // The results are twice the slope of Noise1. For 5.5 both ends of the cell use gradient
        // entry 1, as table entries 15 and 131 are odd; the slope at fraction 0.5 is -0.875 times
        // that gradient, so a gradient of -1 gives 2 * 0.875 = 1.75.
        const NoiseDerivatives d = PerlinDerivatives1D(NoiseCoordinates{Lanes(0.3f, 1.7f, -2.2f, 5.5f), {}, {}}, SplatMotionLanes(1.0f));
        const float expected[4] = {-2.40608f, -2.40608f, 2.68992f, 1.75f};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(expected[k], d.a[k], 2e-5f) << k;
            EXPECT_EQ(0.0f, d.b[k]);
        }
    }

    TEST(ParticleNoiseField, ALatticePointGivesTwiceTheFrequencyTimesItsGradient)
    {
        // f 2: a = k / 2 lands on cell k.
        const NoiseDerivatives d = PerlinDerivatives1D(At(0.0f), SplatMotionLanes(2.0f));
        for (int cell : {0, 3, 200, 255})
        {
            // At fraction 0 both the fade and its slope are 0, so the far corner drops out and 2 *
            // f * gradient = 4 * gradient remains, exactly. Cell 255 also has its far corner at
            // index 256, in the second copy of the table.
            const NoiseDerivatives at = PerlinDerivatives1D(At(cell * 0.5f), SplatMotionLanes(2.0f));
            EXPECT_EQ(4.0f * kNoiseGradients1D[kNoisePermutation[cell] & 1], at.a[0]) << cell;
        }
        EXPECT_EQ(4.0f * kNoiseGradients1D[kNoisePermutation[0] & 1], d.a[0]);
    }

    TEST(ParticleNoiseField, ANegativeCoordinateReadsTheLastCellAndTheFieldRepeats)
    {
        // a = -0.25 lies in cell 255 with the fraction 0.75, as 255.75 does.
        const NoiseDerivatives negative = PerlinDerivatives1D(At(-0.25f), SplatMotionLanes(1.0f));
        const NoiseDerivatives shifted = PerlinDerivatives1D(At(255.75f), SplatMotionLanes(1.0f));
        EXPECT_EQ(shifted.a[0], negative.a[0]);
        // A central difference across the same point; the factor 2 in the next check is the scale
        // the one-dimensional function applies to its slope.
        const double slope = (Noise1(-0.25 + 1e-4) - Noise1(-0.25 - 1e-4)) / 2e-4;
        EXPECT_NEAR(2.0 * slope, negative.a[0], 1e-3);

        // Period 256 / f along every coordinate, in every dimension.
        const float f = 4.0f, period = 256.0f / f;
        for (int dimension = 1; dimension <= 3; ++dimension)
        {
            auto sample = [&](const NoiseCoordinates& p) {
                const NoiseLanes q = SplatMotionLanes(f);
                return dimension == 1 ? PerlinDerivatives1D(p, q) : dimension == 2 ? PerlinDerivatives2D(p, q) : PerlinDerivatives3D(p, q);
            };
            const NoiseDerivatives base = sample(At(1.3125f, 2.6875f, -3.0625f));  // exact in float, and so are the shifts
            // Moves one coordinate at a time, y downwards. With f = 4, x goes from 5.25 to 261.25,
            // which is cell 5 with fraction 0.25 both times, so the results can be compared for
            // exact equality.
            for (const NoiseCoordinates& moved :
                 {At(1.3125f + period, 2.6875f, -3.0625f), At(1.3125f, 2.6875f - period, -3.0625f), At(1.3125f, 2.6875f, -3.0625f + period)})
            {
                const NoiseDerivatives d = sample(moved);
                EXPECT_EQ(base.a[0], d.a[0]) << dimension;
                EXPECT_EQ(base.b[0], d.b[0]) << dimension;
            }
        }
    }

    // Field a is checked as the slope along x and b as the slope along y.
    TEST(ParticleNoiseField, TwoAndThreeDimensionsAreTheDerivativesOfTheNoise)
    {
        const double h = 1e-4;
        const float f = 0.7f;
        const float points[][3] = {{0.3f, 0.6f, 0.9f}, {-5.25f, 17.5f, 3.125f}, {101.7f, -44.4f, 8.8f}, {2.0f, 3.5f, -7.75f}};
        for (const auto& pt : points)
        {
            const NoiseCoordinates p = At(pt[0], pt[1], pt[2]);
            // The reference noise takes coordinates already multiplied by the frequency, so h is a
            // step in cells, not in position.
            const double x = (double)f * pt[0], y = (double)f * pt[1], z = (double)f * pt[2];
            const NoiseDerivatives d2 = PerlinDerivatives2D(p, SplatMotionLanes(f));
            // By the chain rule the slope per unit of position is f times the slope per cell. The
            // two-dimensional result carries a further factor of 1.4142135, which the
            // three-dimensional one below does not have.
            EXPECT_NEAR(1.4142135 * f * (Noise2(x + h, y) - Noise2(x - h, y)) / (2 * h), d2.a[0], 1e-3) << pt[0];
            EXPECT_NEAR(1.4142135 * f * (Noise2(x, y + h) - Noise2(x, y - h)) / (2 * h), d2.b[0], 1e-3) << pt[0];
            const NoiseDerivatives d3 = PerlinDerivatives3D(p, SplatMotionLanes(f));
            EXPECT_NEAR(f * (Noise3(x + h, y, z) - Noise3(x - h, y, z)) / (2 * h), d3.a[0], 1e-3) << pt[0];
            EXPECT_NEAR(f * (Noise3(x, y + h, z) - Noise3(x, y - h, z)) / (2 * h), d3.b[0], 1e-3) << pt[0];
        }
    }

    TEST(ParticleNoiseField, OctavesAreWeightedAndNormalised)
    {
        const NoiseCoordinates p = At(0.37f, 1.91f, -2.46f);
        const NoiseLanes f = SplatMotionLanes(0.8f);
        const NoiseDerivatives one = PerlinDerivatives3D(p, f);
        const NoiseDerivatives two = PerlinDerivatives3D(p, f * 2.0f);
        const NoiseDerivatives four = PerlinDerivatives3D(p, f * 4.0f);
        // Three octaves with scale 2 and multiplier 0.5 sample at 0.8, 1.6 and 3.2 with weights 1,
        // 0.5 and 0.25. Dividing by their sum, 1.75, keeps the strength from growing with the
        // octave count.
        const NoiseDerivatives sum =
            FractalPerlinDerivatives<3>(p, f, 3, SplatMotionLanes(2.0f), SplatMotionLanes(0.5f));
        EXPECT_NEAR((one.a[0] + 0.5f * two.a[0] + 0.25f * four.a[0]) / 1.75f, sum.a[0], 1e-5f);
        EXPECT_NEAR((one.b[0] + 0.5f * two.b[0] + 0.25f * four.b[0]) / 1.75f, sum.b[0], 1e-5f);
        EXPECT_EQ(1.75f, FractalNoiseWeightSum(3, 0.5f));

        for (int dimension = 1; dimension <= 3; ++dimension)
        {
            // With multiplier 0 the weights are 1, 0, 0, 0 and their sum is 1, so four octaves
            // must equal a single one to the last bit.
            const NoiseLanes scale = SplatMotionLanes(3.0f), none = SplatMotionLanes(0.0f);
            const NoiseDerivatives single = dimension == 1 ? PerlinDerivatives1D(p, f)
                                            : dimension == 2 ? PerlinDerivatives2D(p, f) : PerlinDerivatives3D(p, f);
            const NoiseDerivatives silent = dimension == 1 ? FractalPerlinDerivatives<1>(p, f, 4, scale, none)
                                            : dimension == 2 ? FractalPerlinDerivatives<2>(p, f, 4, scale, none)
                                                             : FractalPerlinDerivatives<3>(p, f, 4, scale, none);
            EXPECT_EQ(single.a[0], silent.a[0]) << "multiplier 0: one octave, dimension " << dimension;
            EXPECT_EQ(single.b[0], silent.b[0]) << dimension;
        }
        // Weights 1 and -1 cancel to 0, a sum that cannot be divided by.
        EXPECT_EQ(0.0f, FractalNoiseWeightSum(2, -1.0f));
        // Zero octaves still weigh 1, so that count never leads to a division by 0.
        EXPECT_EQ(1.0f, FractalNoiseWeightSum(0, 0.5f));
    }

    TEST(ParticleNoiseField, CoordinatesPastTheIntegerRangeStayPeriodicAndFinite)
    {
        // 3e9 is a multiple of 256: the same cell and fraction as 0.
        const NoiseLanes f = SplatMotionLanes(1.0f);
        // 1e12f is not exactly 1e12, but floats of that size lie 65536 apart, so it is still a
        // multiple of 256 and lands on cell 0 with fraction 0.
        const NoiseDerivatives far = PerlinDerivatives3D(At(3.0e9f, -3.0e9f, 1.0e12f), f);
        const NoiseDerivatives origin = PerlinDerivatives3D(At(0.0f, 0.0f, 0.0f), f);
        EXPECT_EQ(origin.a[0], far.a[0]);
        EXPECT_EQ(origin.b[0], far.b[0]);
        // Mixes coordinates close to the largest float with ordinary ones, so one bad lane cannot
        // hide behind the others.
        const NoiseCoordinates huge{Lanes(1e12f, -1e12f, 3.4e38f, -3.4e38f), Lanes(1e12f, 7.5f, -1e30f, 0.5f), SplatMotionLanes(1e20f)};
        // The last sample multiplies 3.4e38 by 100000, which no float can hold, and its result
        // must be finite all the same.
        for (const NoiseDerivatives& d : {PerlinDerivatives1D(huge, f), PerlinDerivatives2D(huge, f), PerlinDerivatives3D(huge, f),
                                          PerlinDerivatives3D(huge, SplatMotionLanes(100000.0f))})
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_TRUE(isfinite(d.a[k])) << k;
                EXPECT_TRUE(isfinite(d.b[k])) << k;
            }
    }
}
