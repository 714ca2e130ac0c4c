/*
 * Lane helpers for particle modules: they evaluate curves and their integrals, make per-particle
 * ages and random draws, add vectors and bound displacements. The stream loops take particles in
 * groups of four and don't treat a short last group specially, so their arrays need room up to the
 * next multiple of four. Curve evaluation picks a path once per call from the curve's mode, then
 * runs it over the whole stream. ParticleCurveIntegral does its preparation in the constructor,
 * and Evaluate only reads the result.
 */
#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    // This and the following structs are the paths RunCurveLanes can take. They share one call
    // signature, four times and four randoms in and four values out, and leave unused inputs
    // unnamed.
    struct CurveLaneConstant
    {
        float value;
        void operator()(const float*, const float*, float* out) const { StoreMotionLanes(out, SplatMotionLanes(value)); }
    };

    // Random 0 gives low and 1 gives low + span: constants 2 and 5 at 0.5 give 2 + 0.5 * 3 = 3.5.
    struct CurveLaneTwoConstants
    {
        float low, span;
        void operator()(const float*, const float* r, float* out) const { StoreMotionLanes(out, low + LoadMotionLanes(r) * span); }
    };

    struct CurveLaneOneCurve
    {
        const OptimizedPolynomialCurve* curve;
        void operator()(const float* t, const float*, float* out) const { curve->Evaluate4(t, out); }
    };

    // Blends from the low curve at random 0 to the high curve at 1. The high curve comes first in
    // the initializer, and swapping the two would invert the draws.
    struct CurveLaneTwoCurves
    {
        const OptimizedPolynomialCurve* high;
        const OptimizedPolynomialCurve* low;
        void operator()(const float* t, const float* r, float* out) const
        {
            float hi[4], lo[4];
            high->Evaluate4(t, hi);
            low->Evaluate4(t, lo);
            const MotionLanes l = LoadMotionLanes(lo);
            StoreMotionLanes(out, l + LoadMotionLanes(r) * (LoadMotionLanes(hi) - l));
        }
    };

    // The key curves, through the curve's own four-lane evaluation (no shared cache).
    struct CurveLaneKeyCurves
    {
        const MinMaxCurve* curve;
        void operator()(const float* t, const float* r, float* out) const { curve->Evaluate4(t, r, out); }
    };

    // Stands in for a missing random stream. The same four zeros serve each group, so a two-valued
    // curve then yields its lower end.
    const float kCurveLaneNoRandoms[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // For n = 5 this runs twice and touches eight floats of times and out, and of randoms when
    // given.
    template<class Path>
    void RunCurveLanes(const Path& path, const float* times, const float* randoms, size_t n, float* out)
    {
        for (size_t k = 0; k < n; k += 4)
            path(times + k, randoms != nullptr ? randoms + k : kCurveLaneNoRandoms, out + k);
    }
}

// Lets a caller pass no randoms for curves that ignore them.
bool ParticleCurveUsesRandom(const MinMaxCurve& curve)
{
    const MinMaxCurveMode mode = curve.GetMode();
    return mode == kMinMaxCurveTwoConstants || mode == kMinMaxCurveTwoCurves;
}

void EvaluateParticleCurve(const MinMaxCurve& curve, const float* times, const float* randoms, size_t n, float* out)
{
    // The mode is settled out here, so the loop over the particles has no branch on it.
    switch (curve.GetMode())
    {
    case kMinMaxCurveTwoConstants:
        RunCurveLanes(CurveLaneTwoConstants{curve.minScalar, curve.scalar - curve.minScalar}, times, randoms, n, out);
        return;
    case kMinMaxCurveCurve:
        // The polynomial form is used only if the curve could be brought into it; otherwise the
        // keys are evaluated directly.
        if (curve.IsOptimized())
            RunCurveLanes(CurveLaneOneCurve{&curve.GetOptimizedMaxCurve()}, times, randoms, n, out);
        else
            RunCurveLanes(CurveLaneKeyCurves{&curve}, times, randoms, n, out);
        return;
    case kMinMaxCurveTwoCurves:
        if (curve.IsOptimized())
            RunCurveLanes(CurveLaneTwoCurves{&curve.GetOptimizedMaxCurve(), &curve.GetOptimizedMinCurve()}, times, randoms, n, out);
        else
            RunCurveLanes(CurveLaneKeyCurves{&curve}, times, randoms, n, out);
        return;
    default:
        // The constant, and a stored mode outside the four.
        RunCurveLanes(CurveLaneConstant{curve.scalar}, times, randoms, n, out);
        return;
    }
}

// [SECTION] Integrals since birth
ParticleCurveIntegral::ParticleCurveIntegral(const MinMaxCurve& curve, Order order)
    : m_Order(order), m_Path(kPathConstant), m_Low(curve.scalar), m_Span(0.0f), m_Optimized(), m_Piecewise()
{
    const MinMaxCurveMode mode = curve.GetMode();
    if (mode == kMinMaxCurveTwoConstants)
    {
        m_Path = kPathTwoConstants;
        m_Low = curve.minScalar;
        m_Span = curve.scalar - curve.minScalar;
    }
    else if ((mode == kMinMaxCurveCurve || mode == kMinMaxCurveTwoCurves) && curve.IsOptimized())
    {
        // Build fills the object's own member, which is then integrated in place. Evaluate must
        // therefore read it with the same order; m_Order keeps the two in step.
        m_Path = kPathOptimized;
        m_Optimized.Build(curve);
        if (order == kDoubleIntegral)
            m_Optimized.DoubleIntegrate();
        else
            m_Optimized.Integrate();
    }
    else if (mode == kMinMaxCurveCurve || mode == kMinMaxCurveTwoCurves)
    {
        m_Path = kPathPiecewise;
        m_Piecewise.Build(curve);
        if (order == kDoubleIntegral)
            m_Piecewise.DoubleIntegrate();
        else
            m_Piecewise.Integrate();
    }
}

void ParticleCurveIntegral::Evaluate(const float* times, const float* randoms, size_t n, float* out) const
{
    // Times are fractions of the lifetime, so the results still have to be scaled by the lifetime,
    // or by its square for the double integral, as ParticleDisplacementBox does.
    const bool twice = m_Order == kDoubleIntegral;
    for (size_t k = 0; k < n; k += 4)
    {
        const MotionLanes t = LoadMotionLanes(times + k);
        const MotionLanes r = LoadMotionLanes(randoms != nullptr ? randoms + k : kCurveLaneNoRandoms);
        // The constant's integrals: c t and c t^2 / 2.
        const MotionLanes power = twice ? t * t * 0.5f : t;
        switch (m_Path)
        {
        case kPathConstant: StoreMotionLanes(out + k, power * m_Low); break;
        case kPathTwoConstants: StoreMotionLanes(out + k, power * (m_Low + r * m_Span)); break;
        case kPathOptimized:
        {
            float hi[4], lo[4];
            // The optimized form is integrated one lane at a time here, while the piecewise form
            // below takes four times per call.
            for (int lane = 0; lane < 4; ++lane)
            {
                const float u = times[k + lane];
                hi[lane] = twice ? m_Optimized.max.EvaluateDoubleIntegral(u) : m_Optimized.max.EvaluateIntegral(u);
                lo[lane] = twice ? m_Optimized.min.EvaluateDoubleIntegral(u) : m_Optimized.min.EvaluateIntegral(u);
            }
            const MotionLanes l = LoadMotionLanes(lo);
            // A particle's random value is fixed over its life, so blending the two integrals
            // equals integrating the blended curve.
            StoreMotionLanes(out + k, l + r * (LoadMotionLanes(hi) - l));
            break;
        }
        case kPathPiecewise:
        {
            float hi[4], lo[4];
            if (twice)
            {
                m_Piecewise.max.EvaluateDoubleIntegral4(times + k, hi);
                m_Piecewise.min.EvaluateDoubleIntegral4(times + k, lo);
            }
            else
            {
                m_Piecewise.max.EvaluateIntegral4(times + k, hi);
                m_Piecewise.min.EvaluateIntegral4(times + k, lo);
            }
            const MotionLanes l = LoadMotionLanes(lo);
            StoreMotionLanes(out + k, l + r * (LoadMotionLanes(hi) - l));
            break;
        }
        }
    }
}

// [SECTION] Ages and draws
void ParticleNormalizedAges(const float* agePercent, size_t n, float* times)
{
    // Ages are stored in percent: 25 becomes 0.25.
    for (size_t k = 0; k < n; k += 4)
        StoreMotionLanes(times + k, LoadMotionLanes(agePercent + k) * 0.01f);
}

void ParticleStreamDraws3(const uint32_t* seeds, uint32_t constant, size_t n, float* const draws[3])
{
    for (size_t k = 0; k < n; k += 4)
    {
        // The streams are rebuilt from the seeds in each call and not stored, so no generator
        // state has to be kept per particle. Row 0 receives each stream's first draw, row 1 the
        // second and row 2 the third.
        XorshiftRandom4 streams = ParticleRandomStream4(seeds + k, constant);
        for (int d = 0; d < 3; ++d)
            streams.GetFloat(draws[d] + k);
    }
}

MotionLanes MotionFirstDraws(const uint32_t* seeds, uint32_t constant)
{
    // Random01FromSeed in four lanes.
    MotionLaneWords seed;
    // Copies four seeds without asking for 16-byte alignment.
    __builtin_memcpy(&seed, seeds, sizeof(seed));
    seed += constant;
    // The first xorshift step uses only the first and the last state word, so the two between them
    // are never computed. Unsigned lanes make the overflow wrap as intended.
    const MotionLaneWords w0 = seed * (uint32_t)kXorshiftMultiplierCubed + (uint32_t)kXorshiftWOffset;
    const MotionLaneWords t = seed ^ (seed << 11);
    const MotionLaneWords value = (w0 ^ (w0 >> 19) ^ t ^ (t >> 8)) & (uint32_t)kXorshiftDrawMask;
    // The mask has to come before the signed conversion, where a set top bit would make the draw
    // negative.
    return __builtin_convertvector((MotionLaneInts)value, MotionLanes) * XorshiftRandom::kInverseMax23;
}

void ParticleFirstDraws(const uint32_t* seeds, uint32_t constant, size_t n, float* draws)
{
    for (size_t k = 0; k < n; k += 4)
        StoreMotionLanes(draws + k, MotionFirstDraws(seeds + k, constant));
}

// [SECTION] Vectors
void AddParticleVectors(float* const dst[3], float* const values[3], const Matrix3x3f* rotation, const float* laneScale,
                        size_t n)
{
    // laneScale holds four factors, not one per particle: they repeat with each group, so particle
    // 5 takes factor 1. Null means a factor of 1 throughout.
    const MotionLanes scale = laneScale != nullptr ? LoadMotionLanes(laneScale) : SplatMotionLanes(1.0f);
    for (size_t k = 0; k < n; k += 4)
    {
        MotionLanes v[3] = {LoadMotionLanes(values[0] + k), LoadMotionLanes(values[1] + k), LoadMotionLanes(values[2] + k)};
        if (rotation != nullptr)
        {
            const Matrix3x3f& m = *rotation;
            // Copies of the unrotated vector; the loop overwrites v while later rows still need
            // all three components.
            const MotionLanes x = v[0], y = v[1], z = v[2];
            for (int a = 0; a < 3; ++a)
                v[a] = x * m.Get(a, 0) + y * m.Get(a, 1) + z * m.Get(a, 2);
        }
        for (int a = 0; a < 3; ++a)
            StoreMotionLanes(dst[a] + k, LoadMotionLanes(dst[a] + k) + v[a] * scale);
    }
}

// Uses only the upper 3x3 part, since a displacement isn't moved by a translation. A factor of -1
// on the range [1, 3] gives the products -1 and -3, so the ends are sorted per term before they
// are summed.
void RotateParticleDisplacementBox(const Matrix4x4f& m, Vector3f& min, Vector3f& max)
{
    // Each output axis takes, per input axis, the smaller and the larger of the two corners.
    Vector3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float a = m.Get(row, column) * min[column];
            const float b = m.Get(row, column) * max[column];
            lo[row] += a < b ? a : b;
            hi[row] += a < b ? b : a;
        }
    // Written last, because min and max are read for every row.
    min = lo;
    max = hi;
}

void ParticleDisplacementBox(const MinMaxCurve* const curves[3], ParticleCurveIntegral::Order order, float lifetime,
                             bool inWorldSpace, const Matrix4x4f& worldToLocal, Vector3f& min, Vector3f& max)
{
    // The ranges are taken over a normalized life. With a lifetime of 2, a constant acceleration
    // of 3 integrates twice to 1.5 at the end, times 4 is 6, the same as 3 * 2^2 / 2.
    const float scale = order == ParticleCurveIntegral::kDoubleIntegral ? lifetime * lifetime : lifetime;
    for (int a = 0; a < 3; ++a)
    {
        const MinMaxCurveRange range = order == ParticleCurveIntegral::kDoubleIntegral ? curves[a]->FindDoubleIntegralRange()
                                                                                       : curves[a]->FindIntegralRange();
        min[a] = scale * range.min;
        max[a] = scale * range.max;
    }
    // Needed only for curves given in world axes; the others already yield a box in local ones.
    if (inWorldSpace)
        RotateParticleDisplacementBox(worldToLocal, min, max);
}

// Compares two spaces: the one the particles are simulated in, from the settings, and the module's
// own, from inWorldSpace. The matrices come from the system's current state.
bool SelectUpdateModuleSpace(const ParticleSystemUpdateData& data, bool inWorldSpace, Matrix3x3f& rotation)
{
    return SelectModuleSpaceRotation(rotation, data.readOnlyState->moveWithTransform == kParticleSimulationWorld, inWorldSpace,
                                     data.state->localToWorld, data.state->worldToLocal);
}
