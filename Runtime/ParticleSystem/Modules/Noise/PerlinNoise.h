#pragma once
// [SECTION] The noise field behind the noise module: fractal gradient noise (quintic fade,
// the reference permutation of improved gradient noise stored twice, fixed gradient sets) in
// one, two or three dimensions, four points per call. The functions return the closed-form
// partial derivatives along the first two coordinates, scaled: 2 f in one dimension, sqrt(2) f
// in two, f in three (B is 0 in one dimension). They keep no state; the tables are constant
// data, so any thread may call them.
//
// Each lattice coordinate f x a is taken modulo 256 in floating point before it becomes a
// cell index (exactly: the floor is wrapped, the fraction comes from the unwrapped value), so
// the field keeps its period of 256 / f for any input and a coordinate past the 32-bit range
// never reaches an integer conversion. A non-finite coordinate reads cell 0 at fraction 0.

#include <stdint.h>

#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"

typedef MotionLanes NoiseLanes;
typedef MotionLaneInts NoiseLaneInts;

struct NoiseCoordinates
{
    NoiseLanes a;
    NoiseLanes b;
    NoiseLanes c;
};

struct NoiseDerivatives
{
    NoiseLanes a;  // along the first coordinate
    NoiseLanes b;  // along the second
};

enum : int
{
    kNoisePeriod = 256,
    kNoiseMaxOctaves = 4,
};

extern const int32_t kNoisePermutation[2 * kNoisePeriod];
extern const float kNoiseGradients1D[2];
extern const float kNoiseGradients2D[8][2];
extern const float kNoiseGradients3D[16][3];

NoiseDerivatives PerlinDerivatives1D(const NoiseCoordinates& p, NoiseLanes frequency);
NoiseDerivatives PerlinDerivatives2D(const NoiseCoordinates& p, NoiseLanes frequency);
NoiseDerivatives PerlinDerivatives3D(const NoiseCoordinates& p, NoiseLanes frequency);

// The weight sum of the octaves: 1 + m + m^2 + ... over octaves terms (1 below two octaves).
float FractalNoiseWeightSum(int octaves, float multiplier);

// The octaves' sum at frequencies f, f s, f s^2, ... with weights 1, m, m^2, ..., divided by
// the weight sum. The caller keeps a zero weight sum away (FractalNoiseWeightSum).
template<int Dimension>
NoiseDerivatives FractalPerlinDerivatives(const NoiseCoordinates& p, NoiseLanes frequency, int octaves,
                                          NoiseLanes octaveScale, NoiseLanes octaveMultiplier)
{
    NoiseDerivatives (*const primitive)(const NoiseCoordinates&, NoiseLanes) =
        Dimension == 1 ? PerlinDerivatives1D : (Dimension == 2 ? PerlinDerivatives2D : PerlinDerivatives3D);
    NoiseDerivatives sum = primitive(p, frequency);
    NoiseLanes weights = SplatMotionLanes(1.0f);
    NoiseLanes amplitude = weights;
    NoiseLanes q = frequency;
    for (int octave = 1; octave < octaves; ++octave)
    {
        q = q * octaveScale;
        amplitude = amplitude * octaveMultiplier;
        weights = weights + amplitude;
        const NoiseDerivatives layer = primitive(p, q);
        sum.a = sum.a + amplitude * layer.a;
        sum.b = sum.b + amplitude * layer.b;
    }
    sum.a = sum.a / weights;
    sum.b = sum.b / weights;
    return sum;
}
