/*
 * Evaluates a float setting held as constants or curves and finds the bounds of its values and
 * integrals. The setters store the mode and scalars, then BuildOptimizedCurves creates the holders
 * the mode needs and turns their keys into polynomial forms with the scalar folded in. Its result,
 * kept in optimized, decides whether Evaluate4 and the integral ranges use those forms or work
 * from the key curves. The const readers never create holders, so an edit to a curve or a public
 * field needs a rebuild before the next read.
 */
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    // Two keys at 0 and 1 holding v, flat.
    void ResetFlat(AnimationCurve<float>& curve, float scalar)
    {
        // The curve holds only a shape, since evaluation multiplies it by the scalar. A scalar of
        // 5 or -5 therefore gives keys of 1, while one within 1e-6 of zero gives keys of 0.
        const float v = fabsf(scalar) > 1e-6f ? 1.0f : 0.0f;
        const Keyframe<float> keys[2] = {Keyframe<float>(0.0f, v), Keyframe<float>(1.0f, v)};
        curve.AssignSorted(keys, 2);
    }

    // 0 at 0 to 1 at 1, slope 1 inside.
    void ResetRamp(AnimationCurve<float>& curve)
    {
        Keyframe<float> keys[2] = {Keyframe<float>(0.0f, 0.0f), Keyframe<float>(1.0f, 1.0f)};
        keys[0].outSlope = 1.0f;
        keys[1].inSlope = 1.0f;
        curve.AssignSorted(keys, 2);
    }

    // What an unallocated slot stands for in the closed forms: a zero form.
    const OptimizedPolynomialCurve kZeroOptimizedCurve = {{{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}, 1.0f, 0.0f};

    // Swaps the ends when needed, because a negative scalar turns a range round.
    MinMaxCurveRange OrderedPair(float a, float b) { return a <= b ? MinMaxCurveRange{a, b} : MinMaxCurveRange{b, a}; }
    MinMaxCurveRange WithZero(float v) { return MinMaxCurveRange{fminf(0.0f, v), fmaxf(0.0f, v)}; }
    MinMaxCurveRange Union(const MinMaxCurveRange& a, const MinMaxCurveRange& b)
    {
        return MinMaxCurveRange{fminf(a.min, b.min), fmaxf(a.max, b.max)};
    }

    // The union over both slots of the integral (twice: the double integral) range.
    template<class Forms>
    MinMaxCurveRange IntegratedRange(const MinMaxCurve& curve, bool twice)
    {
        Forms forms;
        forms.Build(curve);
        if (twice)
        {
            // The forms have to be integrated to the matching order before their range is asked
            // for.
            forms.DoubleIntegrate();
            return Union(forms.max.FindDoubleIntegralRange(), forms.min.FindDoubleIntegralRange());
        }
        forms.Integrate();
        return Union(forms.max.FindIntegralRange(), forms.min.FindIntegralRange());
    }
}

// [SECTION] Holders
MinMaxCurveHolder* MinMaxCurve::NewHolder(float flatFrom)
{
    MinMaxCurveHolder* holder = MORVA_NEW(MinMaxCurveHolder, kMemParticles)();
    // The form stays zero until BuildOptimizedCurves fills it. Creating a holder does not touch
    // the optimized flag.
    memcpy(&holder->optimized, &kZeroOptimizedCurve, sizeof(OptimizedPolynomialCurve));
    ResetFlat(holder->curve, flatFrom);
    return holder;
}

void MinMaxCurve::DeleteHolder(MinMaxCurveHolder*& holder)
{
    MORVA_DELETE(holder, kMemParticles);
    holder = nullptr;
}

MinMaxCurve::MinMaxCurve(const MinMaxCurve& other)
    : minMaxState(other.minMaxState), optimized(other.optimized), minScalar(other.minScalar), scalar(other.scalar),
      m_MinCurve(nullptr), m_MaxCurve(nullptr)
{
    // Held curves are copied even when the mode does not use them. The holder brings its
    // polynomial form along, so the copied optimized flag holds without a rebuild.
    if (other.m_MinCurve != nullptr)
        m_MinCurve = MORVA_NEW(MinMaxCurveHolder, kMemParticles)(*other.m_MinCurve);
    if (other.m_MaxCurve != nullptr)
        m_MaxCurve = MORVA_NEW(MinMaxCurveHolder, kMemParticles)(*other.m_MaxCurve);
}

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this == &other)
        return *this;
    minMaxState = other.minMaxState;
    optimized = other.optimized;
    minScalar = other.minScalar;
    scalar = other.scalar;
    MinMaxCurveHolder* const sources[2] = {other.m_MinCurve, other.m_MaxCurve};
    MinMaxCurveHolder** const targets[2] = {&m_MinCurve, &m_MaxCurve};
    for (int i = 0; i < 2; ++i)
    {
        if (sources[i] == nullptr)
            continue;  // a held curve stays held, as it would after a mode change
        // An existing holder is overwritten in place, so references handed out by GetMaxCurve or
        // GetMinCurve keep pointing at this value's curves.
        if (*targets[i] == nullptr)
            *targets[i] = MORVA_NEW(MinMaxCurveHolder, kMemParticles)(*sources[i]);
        else
            **targets[i] = *sources[i];
    }
    return *this;
}

MinMaxCurve::~MinMaxCurve()
{
    DeleteHolder(m_MinCurve);
    DeleteHolder(m_MaxCurve);
}

AnimationCurve<float>& MinMaxCurve::GetMaxCurve()
{
    // A flat 1 times the scalar gives the same value as the constant did: with scalar 5, the new
    // curve evaluates to 5 at every time.
    if (m_MaxCurve == nullptr)
        m_MaxCurve = NewHolder(scalar);
    return m_MaxCurve->curve;
}

AnimationCurve<float>& MinMaxCurve::GetMinCurve()
{
    // minScalar only decides here between flat 1 and flat 0; evaluation multiplies the min curve
    // by scalar, as it does the max curve.
    if (m_MinCurve == nullptr)
        m_MinCurve = NewHolder(minScalar);
    return m_MinCurve->curve;
}

const OptimizedPolynomialCurve& MinMaxCurve::GetOptimizedMaxCurve() const
{
    return m_MaxCurve != nullptr ? m_MaxCurve->optimized : kZeroOptimizedCurve;
}

const OptimizedPolynomialCurve& MinMaxCurve::GetOptimizedMinCurve() const
{
    return m_MinCurve != nullptr ? m_MinCurve->optimized : kZeroOptimizedCurve;
}

// [SECTION] Writers
void MinMaxCurve::Reset(MinMaxCurveMode mode, float value)
{
    // The mode and scalars go in first because UsesMaxCurve, UsesMinCurve and the creation of
    // holders below read them.
    minMaxState = mode;
    optimized = false;
    minScalar = value;
    scalar = value;
    if (m_MinCurve != nullptr)
        ResetFlat(m_MinCurve->curve, minScalar);
    if (m_MaxCurve != nullptr)
        ResetFlat(m_MaxCurve->curve, scalar);
    // Runs after the flattening, so the curves in use end as ramps and a held but unused one stays
    // flat. Reset to curve mode with value 3 evaluates to 0.5 * 3 = 1.5 at time 0.5.
    if (UsesMaxCurve())
        ResetRamp(GetMaxCurve());
    if (UsesMinCurve())
        ResetRamp(GetMinCurve());
    optimized = BuildOptimizedCurves();
}

void MinMaxCurve::SetTwoConstants(float minValue, float maxValue)
{
    minMaxState = kMinMaxCurveTwoConstants;
    minScalar = minValue;
    scalar = maxValue;
    // Yields false in this mode, which clears a flag left over from a curve mode. Held curves are
    // kept as they are.
    optimized = BuildOptimizedCurves();
}

void MinMaxCurve::SetScalar(float value)
{
    scalar = value;
    // The polynomial forms contain the scalar, so they would go on giving values for the old one
    // without this rebuild.
    optimized = BuildOptimizedCurves();
}

void MinMaxCurve::SetMinScalar(float value)
{
    minScalar = value;
    optimized = BuildOptimizedCurves();
}

bool MinMaxCurve::BuildOptimizedCurves()
{
    if (!UsesMaxCurve())
        return false;
    GetMaxCurve();
    const bool maxBuilt = m_MaxCurve->optimized.BuildFromCurve(m_MaxCurve->curve, scalar);
    if (!UsesMinCurve())
        return maxBuilt;
    // Comes before the test of maxBuilt so that the min curve exists even when the max curve does
    // not qualify. Evaluate4 would otherwise treat the mode as lacking a curve and return the
    // constant.
    GetMinCurve();
    if (!maxBuilt)
        return false;
    // Both forms must qualify, as one flag covers the pair. This one takes scalar too, matching
    // the key curve path of Evaluate4.
    return m_MinCurve->optimized.BuildFromCurve(m_MinCurve->curve, scalar);
}

// [SECTION] Ranges and closed forms
bool MinMaxCurve::SupportsPolynomialForm() const
{
    if (!UsesMaxCurve())
        return true;
    // A curve that was never created does not count against support.
    if (m_MaxCurve != nullptr && !PolynomialCurve::IsSupported(m_MaxCurve->curve))
        return false;
    return !UsesMinCurve() || m_MinCurve == nullptr || PolynomialCurve::IsSupported(m_MinCurve->curve);
}

MinMaxCurveRange MinMaxCurve::FindValueRange() const
{
    if (minMaxState == kMinMaxCurveTwoConstants)
        return OrderedPair(minScalar, scalar);
    if (!UsesMaxCurve())
        return WithZero(scalar);
    // Starts inverted so that the first value found sets both ends; if it is still inverted below,
    // no curve supplied a value.
    MinMaxCurveRange range{__builtin_inff(), -__builtin_inff()};
    if (m_MaxCurve != nullptr)
        FindCurveValueRange(range, m_MaxCurve->curve);
    if (UsesMinCurve() && m_MinCurve != nullptr)
        FindCurveValueRange(range, m_MinCurve->curve);
    if (range.min > range.max)
        return WithZero(0.0f);  // curves without keys evaluate to 0
    // A curve range of 0..1 with scalar -2 gives the products 0 and -2, ordered to -2..0.
    return OrderedPair(range.min * scalar, range.max * scalar);
}

MinMaxCurveRange MinMaxCurve::FindIntegralRange() const
{
    if (minMaxState == kMinMaxCurveTwoConstants)
        return OrderedPair(minScalar, scalar);
    // The integral of a constant c up to time t is c * t, which runs from 0 to c: 4 gives 0..4.
    if (!UsesMaxCurve())
        return WithZero(scalar);
    return optimized ? IntegratedRange<MinMaxOptimizedPolynomialCurves>(*this, false)
                     : IntegratedRange<MinMaxPolynomialCurves>(*this, false);
}

MinMaxCurveRange MinMaxCurve::FindDoubleIntegralRange() const
{
    if (minMaxState == kMinMaxCurveTwoConstants)
        return OrderedPair(minScalar * 0.5f, scalar * 0.5f);
    // Integrating c * t once more gives c * t * t / 2, which ends at c / 2: 4 gives 0..2.
    if (!UsesMaxCurve())
        return WithZero(scalar * 0.5f);
    return optimized ? IntegratedRange<MinMaxOptimizedPolynomialCurves>(*this, true)
                     : IntegratedRange<MinMaxPolynomialCurves>(*this, true);
}

// [SECTION] Evaluation
void MinMaxCurve::Evaluate4(const float* times, const float* randoms, float out[4]) const
{
    if (minMaxState == kMinMaxCurveTwoConstants)
    {
        // Locals: out may alias nothing of this, but the compiler cannot know it.
        const float lo = minScalar, span = scalar - minScalar;
        // Random 0 gives minScalar and 1 gives scalar: constants 2 and 6 with random 0.25 give 3.
        // A minScalar above scalar also works, with a negative span.
        for (int i = 0; i < 4; ++i)
            out[i] = lo + randoms[i] * span;
        return;
    }
    // A mode written past the setters without its curves counts as the constant.
    if (!UsesMaxCurve() || m_MaxCurve == nullptr || (UsesMinCurve() && m_MinCurve == nullptr))
    {
        for (int i = 0; i < 4; ++i)
            out[i] = scalar;
        return;
    }
    // No multiplication by scalar on this path, since the forms already include it.
    if (optimized)
    {
        if (!UsesMinCurve())
        {
            m_MaxCurve->optimized.Evaluate4(times, out);
            return;
        }
        float hi[4], lo[4];
        m_MaxCurve->optimized.Evaluate4(times, hi);
        m_MinCurve->optimized.Evaluate4(times, lo);
        for (int i = 0; i < 4; ++i)
            out[i] = lo[i] + randoms[i] * (hi[i] - lo[i]);
        return;
    }
    // A cache of this call's own: jobs of different systems may share nothing, and the
    // curve's built-in cache is not safe to write from two threads.
    AnimationCurve<float>::Cache cache;
    // Key curves do not include the scalar, so it is applied to each sample here.
    float hi[4];
    for (int i = 0; i < 4; ++i)
        hi[i] = m_MaxCurve->curve.Evaluate(times[i], &cache) * scalar;
    if (!UsesMinCurve())
    {
        for (int i = 0; i < 4; ++i)
            out[i] = hi[i];
        return;
    }
    // Each curve gets its own cache, because cached state from one curve does not describe the
    // other.
    AnimationCurve<float>::Cache minCache;
    for (int i = 0; i < 4; ++i)
    {
        const float lo = m_MinCurve->curve.Evaluate(times[i], &minCache) * scalar;
        out[i] = lo + randoms[i] * (hi[i] - lo);
    }
}

float MinMaxCurve::Evaluate(float time, float random) const
{
    // Going through Evaluate4 keeps single values identical to batched ones, at the cost of
    // computing four equal lanes.
    const float times[4] = {time, time, time, time};
    const float randoms[4] = {random, random, random, random};
    float out[4];
    Evaluate4(times, randoms, out);
    return out[0];
}
