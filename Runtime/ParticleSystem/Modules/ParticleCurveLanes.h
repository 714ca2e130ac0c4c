#pragma once
// [SECTION] The lane loops of the motion modules (velocity, force, limit velocity, inherit
// velocity, rotation): a MinMaxCurve read for a run of particles, or its integral since birth.
// The evaluation path (constant, two constants, one or two polynomial forms, the key curves)
// is chosen once per call from the curve's own mode and optimised flag, so a curve never
// reads a slot its mode does not use and the inner loop runs four particles per step without
// a branch on the mode. Runs are whole groups of four; the motion modules work in chunks of
// kParticleCurveChunk particles on stack scratch.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/ParticleSystem/Curves/PolynomialCurve.h"

class MinMaxCurve;

constexpr size_t kParticleCurveChunk = 256;

// f(first, n) for the chunks of [from, to) rounded up to whole groups of four: n is at most
// kParticleCurveChunk and a multiple of 4.
template<class F>
void ForEachParticleChunk(size_t from, size_t to, F&& f)
{
    if (to <= from)
        return;
    const size_t end = from + ((to - from + 3) & ~size_t(3));
    for (size_t first = from; first < end; first += kParticleCurveChunk)
        f(first, end - first < kParticleCurveChunk ? end - first : kParticleCurveChunk);
}

// [SECTION] Four lanes
typedef float MotionLanes __attribute__((vector_size(16)));
typedef int32_t MotionLaneInts __attribute__((vector_size(16)));
typedef uint32_t MotionLaneWords __attribute__((vector_size(16)));

inline MotionLanes LoadMotionLanes(const float* p)
{
    MotionLanes v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}
inline void StoreMotionLanes(float* p, MotionLanes v) { __builtin_memcpy(p, &v, sizeof(v)); }
inline MotionLanes SplatMotionLanes(float value) { return MotionLanes{value, value, value, value}; }

// 1 / sqrt(x) per lane: the estimate refined by two Newton steps (x * result is 0 for 0).
inline MotionLanes MotionReciprocalSqrt(MotionLanes x)
{
    MotionLaneWords bits;
    __builtin_memcpy(&bits, &x, sizeof(bits));
    bits = 0x5F375A86u - (bits >> 1);
    MotionLanes y;
    __builtin_memcpy(&y, &bits, sizeof(y));
    const MotionLanes half = x * 0.5f;
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return y;
}

// Random01FromSeed(seeds[k] + constant) of four particles.
MotionLanes MotionFirstDraws(const uint32_t* seeds, uint32_t constant);

// True for the modes that take a random value per particle.
bool ParticleCurveUsesRandom(const MinMaxCurve& curve);

// out[k] = curve at times[k] with randoms[k], k < n (a multiple of 4); randoms may be null
// when the mode draws none.
void EvaluateParticleCurve(const MinMaxCurve& curve, const float* times, const float* randoms, size_t n, float* out);

// The integral (order 1) or double integral (order 2) of a curve from 0 to t, lerped by the
// random value between its two curves, built once for a closed-form pass.
class ParticleCurveIntegral
{
public:
    enum Order : int
    {
        kIntegral = 1,
        kDoubleIntegral = 2,
    };

    ParticleCurveIntegral(const MinMaxCurve& curve, Order order);
    void Evaluate(const float* times, const float* randoms, size_t n, float* out) const;

private:
    enum Path : int
    {
        kPathConstant = 0,
        kPathTwoConstants = 1,
        kPathOptimized = 2,
        kPathPiecewise = 3,
    };
    Order m_Order;
    Path m_Path;
    float m_Low;
    float m_Span;
    MinMaxOptimizedPolynomialCurves m_Optimized;
    MinMaxPolynomialCurves m_Piecewise;
};

// times[k] = agePercent[k] * 0.01, k < n.
void ParticleNormalizedAges(const float* agePercent, size_t n, float* times);
// draws[d][k] = the (d + 1)-th float draw of the stream seeds[k] + constant, d < 3, k < n.
void ParticleStreamDraws3(const uint32_t* seeds, uint32_t constant, size_t n, float* const draws[3]);
// draws[k] = Random01FromSeed(seeds[k] + constant), k < n (a multiple of 4).
void ParticleFirstDraws(const uint32_t* seeds, uint32_t constant, size_t n, float* draws);

struct Matrix3x3f;
struct Matrix4x4f;
struct Vector3f;

// dst[a][k] += (rotation values)[a][k] * laneScale[k & 3] for k < n; a null rotation is the
// identity, a null laneScale 1. values may be overwritten.
void AddParticleVectors(float* const dst[3], float* const values[3], const Matrix3x3f* rotation, const float* laneScale,
                        size_t n);
// The box (min, max) replaced by the box of its eight corners under the 3x3 part of m.
void RotateParticleDisplacementBox(const Matrix4x4f& m, Vector3f& min, Vector3f& max);
// The box of what three axis curves add within lifetime seconds: lifetime^order times each
// curve's range of its integral (order 1) or double integral (order 2), turned by
// worldToLocal's 3x3 part when the curves are in world space.
void ParticleDisplacementBox(const MinMaxCurve* const curves[3], ParticleCurveIntegral::Order order, float lifetime,
                             bool inWorldSpace, const Matrix4x4f& worldToLocal, Vector3f& min, Vector3f& max);

struct ParticleSystemUpdateData;
// The rotation from a module's space (world with inWorldSpace, else the simulation frame)
// into the simulation frame of the update; false (the identity) when they agree.
bool SelectUpdateModuleSpace(const ParticleSystemUpdateData& data, bool inWorldSpace, Matrix3x3f& rotation);

// Scratch of a chunk of the three-axis modules: times, three draws, values and integrals.
struct ParticleAxisScratch
{
    alignas(16) float times[kParticleCurveChunk];
    alignas(16) float draws[3][kParticleCurveChunk];
    alignas(16) float values[3][kParticleCurveChunk];
    alignas(16) float integrals[3][kParticleCurveChunk];
    float* drawRows[3] = {draws[0], draws[1], draws[2]};
    float* valueRows[3] = {values[0], values[1], values[2]};
    float* integralRows[3] = {integrals[0], integrals[1], integrals[2]};
};
