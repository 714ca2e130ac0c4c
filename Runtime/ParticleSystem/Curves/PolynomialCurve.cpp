/*
 * Turns animation curves into cubic segments, then reads, integrates and bounds them in closed
 * form. A form is first built from a curve, which folds the scale into the coefficients; Integrate
 * or DoubleIntegrate then rewrites those coefficients in place, and the evaluation and range
 * methods must match the state that leaves. The form does not record its state, so a caller runs
 * one of the two steps, once, after a build. OptimizedPolynomialCurve works around one split,
 * PolynomialCurve keeps running integrals at its segment starts, and the pair types apply the same
 * step to both of their curves.
 */
#include "Runtime/ParticleSystem/Curves/PolynomialCurve.h"

#include <math.h>
#include <string.h>
#include <xmmintrin.h>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"

namespace
{
    typedef AnimationCurve<float>::Cache SegmentCache;

    const float kIntegrateFactors[4] = {1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f};
    const float kDoubleIntegrateFactors[4] = {1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f};
    // Five groups of four lanes: 0.05 .. 1.00.
    enum { kDoubleIntegralSampleGroups = 5 };
    // Group g adds 0.2 * g to these, so the last group gives 0.85, 0.90, 0.95 and 1.00.
    const float kDoubleIntegralSampleTimes[4] = {0.05f, 0.10f, 0.15f, 0.20f};
    const float kDoubleIntegralGroupStep = 0.2f;

    // The cubic of keys i, i + 1 in the local time of key i (the curve's own segment maths).
    void SegmentCoefficients(const AnimationCurve<float>& curve, int i, float out[4])
    {
        SegmentCache cache;
        curve.BuildSegmentCache(cache, i, i + 1, 0.0f);
        for (int k = 0; k < 4; ++k)
            out[k] = cache.coeff[k];
    }

    void SetConstant(float segment[4], float value)
    {
        segment[0] = segment[1] = segment[2] = 0.0f;
        segment[3] = value;
    }

    void Scale(float segment[4], const float factors[4])
    {
        for (int k = 0; k < 4; ++k)
            segment[k] *= factors[k];
    }

    float Plain(const float c[4], float u) { return c[3] + u * (c[2] + u * (c[1] + u * c[0])); }
    // Expects coefficients already scaled by kIntegrateFactors, as DoubleIntegrated does by
    // kDoubleIntegrateFactors. Both give 0 at u = 0, so a segment that has not been entered yet
    // adds nothing to a sum.
    float Integrated(const float c[4], float u) { return u * (c[3] + u * (c[2] + u * (c[1] + u * c[0]))); }
    float DoubleIntegrated(const float c[4], float u) { return u * u * (c[3] + u * (c[2] + u * (c[1] + u * c[0]))); }

    void Expand(MinMaxCurveRange& range, float v)
    {
        range.min = fminf(range.min, v);
        range.max = fmaxf(range.max, v);
    }

    // The extrema of an integrated segment: where its derivative, the plain cubic with the
    // integration undone, vanishes.
    int IntegralExtrema(const float c[4], float roots[3])
    {
        // The factors 4, 3 and 2 cancel the divisions made by Integrate, so this holds for an
        // integrated form, not for a plain or double-integrated one.
        return SolveCubic(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3], roots);
    }

    template<class Form>
    MinMaxCurveRange SampleDoubleIntegral(const Form& evaluate4)
    {
        // The double integral is 0 at time 0, so the starting range stands for that sample. The 20
        // others are spread evenly, and an extremum between two samples is represented by its
        // neighbours.
        MinMaxCurveRange range{0.0f, 0.0f};
        for (int group = 0; group < kDoubleIntegralSampleGroups; ++group)
        {
            float t[4], v[4];
            for (int k = 0; k < 4; ++k)
                t[k] = kDoubleIntegralSampleTimes[k] + kDoubleIntegralGroupStep * (float)group;
            evaluate4(t, v);
            ExpandRange(range, v);
        }
        return range;
    }
}

// [SECTION] Ranges and roots
void ExpandRange(MinMaxCurveRange& range, const float v[4])
{
    for (int k = 0; k < 4; ++k)
        Expand(range, v[k]);
}

void FindCurveValueRange(MinMaxCurveRange& range, const AnimationCurve<float>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    // The first key is the one segment end the loop does not add, and the only value a single-key
    // curve has.
    Expand(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        float c[4];
        SegmentCoefficients(curve, i, c);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        float roots[2];
        int count = 0;
        // The derivative of the cubic is a u^2 + b u + c[2]. For u^3 - 1.5 u^2 + 0.5 u, a = 3, b =
        // -3 and disc = 9 - 6 = 3, which puts the extrema at about 0.79 and 0.21. With a near zero
        // the quadratic formula would divide by almost nothing, so the linear equation is solved
        // instead; with b near zero too, the ends of the segment decide.
        const float a = 3.0f * c[0], b = 2.0f * c[1];
        if (fabsf(a) < 1e-5f)
        {
            if (fabsf(b) > 1e-5f)
                roots[count++] = -c[2] / b;
        }
        else
        {
            const float disc = b * b - 4.0f * a * c[2];
            if (disc >= 0.0f)
            {
                const float s = sqrtf(disc);
                roots[count++] = (-b + s) / (2.0f * a);
                roots[count++] = (-b - s) / (2.0f * a);
            }
        }
        // Roots are in the segment's local time; those outside the segment belong to a part of the
        // cubic that the curve never shows.
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && start + roots[r] < end)
                Expand(range, Plain(c, roots[r]));
        Expand(range, Plain(c, end - start));
    }
}

int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    const double A = a, B = b, C = c, D = d;
    if (fabs(A) >= 1e-4)
    {
        // Substituting x = y - f removes the square term and leaves y^3 + 3 g y + 2 q = 0. The
        // sign of g^3 + q^2 then separates one real root (positive) from three. For x^3 - 6 x^2 +
        // 11 x - 6: f = -2, g = -1/3, q = 0 and disc = -1/27, so the trigonometric branch runs and
        // finds 3 as the largest root.
        const double f = B / (3.0 * A);
        const double g = C / (3.0 * A) - f * f;
        const double h = g * g * g;
        const double q = D / (2.0 * A) + f * f * f - (C / A) * f / 2.0;
        const double disc = h + q * q;
        double x;
        if (disc > 0.0)
        {
            const double root = sqrt(disc);
            double k = cbrt(root - q);
            // Without depression (g = 0) one of the two cube roots is 0: take the other, or
            // g / k would be 0 / 0.
            if (k == 0.0)
                k = cbrt(-root - q);
            x = k - g / k - f;
        }
        else
        {
            // disc <= 0 means h = g^3 is at most -q^2, so the square root is real. It is 0 only
            // when g and q both vanish.
            const double s = sqrt(-h);
            if (s == 0.0)
                x = -f;  // a triple root
            else
            {
                // Rounding can carry the cosine a hair past 1.
                const double cosine = fmax(-1.0, fmin(1.0, -q / s));
                const double angle = acos(cosine);
                const double k = cbrt(s);
                // k is sqrt(-g) here, so m is 2 sqrt(-g), the amplitude of the three cosine
                // solutions.
                const double m = k - g / k;
                const double twoPi = 6.2831855f, fourPi = 12.566371f;
                const double x0 = m * cos(angle / 3.0) - f;
                const double x1 = m * cos((angle + twoPi) / 3.0) - f;
                const double x2 = m * cos((angle + fourPi) / 3.0) - f;
                x = fmax(x0, fmax(x1, x2));
            }
        }
        // Rounded to float before the division below, so that the remaining quadratic is built
        // from the very value returned in roots[0].
        x = (double)(float)x;
        // Dividing the cubic by (x - root) leaves A x^2 + qb x + qc. In the example above, root 3
        // gives qb = -3 and qc = 2, hence qdisc = 1 and the roots 2 and 1.
        const double qb = x * A + B;
        const double qc = x * B + C + x * x * A;
        const double qdisc = qb * qb - 4.0 * A * qc;
        roots[0] = (float)x;
        if (qdisc < 0.0)
            return 1;
        // A qdisc of exactly 0 still reports three roots, the last two equal; callers that only
        // widen a range are not disturbed by the duplicate.
        const double s = sqrt(qdisc);
        roots[1] = (float)((1.0 / (2.0 * A)) * (s - qb));
        roots[2] = (float)((1.0 / (2.0 * A)) * (-s - qb));
        return 3;
    }
    // Neither a cube nor a square term is left: c x + d = 0. With c near zero as well there is no
    // root to report, even if d is 0 and every x would do.
    if (fabs(B) < 1e-5)
    {
        if (fabs(C) > 1e-5)
        {
            roots[0] = (float)(-D / C);
            return 1;
        }
        return 0;
    }
    const double disc = C * C - 4.0 * B * D;
    if (disc < 0.0)
        return 0;
    const double s = sqrt(disc);
    roots[0] = (float)((1.0 / (2.0 * B)) * (s - C));
    roots[1] = (float)((1.0 / (2.0 * B)) * (-s - C));
    return 2;
}

// [SECTION] OptimizedPolynomialCurve
bool OptimizedPolynomialCurve::IsOptimizable(const AnimationCurve<float>& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    // No key or one key makes a constant, so the time of a single key does not matter.
    if (n <= 1)
        return true;
    return fabsf(curve.GetKey(0).time) <= 1e-4f && fabsf(curve.GetKey(n - 1).time - 1.0f) <= 1e-4f;
}

bool OptimizedPolynomialCurve::BuildFromCurve(const AnimationCurve<float>& curve, float scale)
{
    if (!IsOptimizable(curve))
        return false;
    split = 1.0f;
    integralAtSplit = 0.0f;
    memset(segments, 0, sizeof(segments));
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        // Both segments hold the constant, so the result is the same on either side of the split.
        segments[0][3] = segments[1][3] = curve.GetKey(0).value * scale;
        return true;
    }
    SegmentCoefficients(curve, 0, segments[0]);
    // Three keys put the split at the middle one. With two keys the split stays at 1, so the copy
    // in segment 1 is selected only for times above 1.
    if (n == 3)
    {
        SegmentCoefficients(curve, 1, segments[1]);
        split = curve.GetKey(1).time;
    }
    else
        memcpy(segments[1], segments[0], sizeof(segments[0]));
    for (float* segment : segments)
        for (int k = 0; k < 4; ++k)
            segment[k] *= scale;
    return true;
}

void OptimizedPolynomialCurve::Evaluate4(const float t[4], float out[4]) const
{
    // The same operations in the same order as Evaluate, four lanes at once.
    const auto horner = [](const float* c, __m128 x) {
        __m128 v = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(c[0]), x), _mm_set1_ps(c[1]));
        v = _mm_add_ps(_mm_mul_ps(v, x), _mm_set1_ps(c[2]));
        return _mm_add_ps(_mm_mul_ps(v, x), _mm_set1_ps(c[3]));
    };
    const __m128 times = _mm_loadu_ps(t);
    const __m128 at = _mm_set1_ps(split);
    const __m128 first = horner(segments[0], times);
    const __m128 second = horner(segments[1], _mm_sub_ps(times, at));
    // The comparison yields an all-ones or all-zeros mask per lane. A time equal to split takes
    // segment 0, as in Evaluate.
    const __m128 late = _mm_cmpgt_ps(times, at);
    _mm_storeu_ps(out, _mm_or_ps(_mm_and_ps(late, second), _mm_andnot_ps(late, first)));
}

float OptimizedPolynomialCurve::Evaluate(float t) const
{
    if (t > split)
        return Plain(segments[1], t - split);
    return Plain(segments[0], t);
}

// Evaluate and Evaluate4 no longer give the curve's value afterwards, and a second call would
// divide the coefficients again.
void OptimizedPolynomialCurve::Integrate()
{
    for (float* segment : segments)
        Scale(segment, kIntegrateFactors);
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    float integrated[4];
    // The integral at the split needs the plain coefficients with single-integration factors, so
    // it is taken from a copy before the segments are scaled for the double integral.
    memcpy(integrated, segments[0], sizeof(integrated));
    Scale(integrated, kIntegrateFactors);
    integralAtSplit = Integrated(integrated, split);
    for (float* segment : segments)
        Scale(segment, kDoubleIntegrateFactors);
}

float OptimizedPolynomialCurve::EvaluateIntegral(float t) const
{
    // g stops at the split and f starts there, so one expression serves both sides without a
    // branch.
    const float g = fminf(t, split), f = fmaxf(0.0f, t - split);
    return Integrated(segments[0], g) + Integrated(segments[1], f);
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegral(float t) const
{
    const float g = fminf(t, split), f = fmaxf(0.0f, t - split);
    // Past the split, the integral gathered by then keeps contributing linearly. For a constant 2
    // split at 0.5, integralAtSplit is 1, and t = 1 gives 0.5 * 1 + 0.25 + 0.25 = 1, which is 2
    // t^2 / 2.
    return f * integralAtSplit + DoubleIntegrated(segments[0], g) + DoubleIntegrated(segments[1], f);
}

MinMaxCurveRange OptimizedPolynomialCurve::FindIntegralRange() const
{
    MinMaxCurveRange range{0.0f, 0.0f};
    const float starts[kSegmentCount] = {0.0f, split};
    const float ends[kSegmentCount] = {split, 1.0f};
    for (int i = 0; i < kSegmentCount; ++i)
    {
        float roots[3];
        const int count = IntegralExtrema(segments[i], roots);
        // Extrema are local to their segment, so the segment's start is added before the range
        // test and the evaluation.
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && starts[i] + roots[r] < ends[i])
                Expand(range, EvaluateIntegral(starts[i] + roots[r]));
        Expand(range, EvaluateIntegral(ends[i]));
    }
    return range;
}

MinMaxCurveRange OptimizedPolynomialCurve::FindDoubleIntegralRange() const
{
    return SampleDoubleIntegral([this](const float* t, float* v) {
        for (int k = 0; k < 4; ++k)
            v[k] = EvaluateDoubleIntegral(t[k]);
    });
}

// [SECTION] PolynomialCurve
bool PolynomialCurve::IsSupported(const AnimationCurve<float>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    // n keys enclose n - 1 cubics. Nine keys from 0 to 1 need eight segments and fit; nine keys
    // starting at 0.1 need nine and do not.
    int needed = n - 1;
    needed += curve.GetKey(0).time != 0.0f;
    needed += curve.GetKey(n - 1).time != 1.0f;
    return needed <= kMaxSegments;
}

void PolynomialCurve::BuildFromCurve(const AnimationCurve<float>& curve, float scale)
{
    // Clears the unused segments and both caches as well. This relies on the struct holding
    // nothing but plain numbers.
    memset(this, 0, sizeof(*this));
    segmentCount = 1;
    times[0] = 1.01f;
    const int n = curve.GetKeyCount();
    if (n == 0)
    {
        segments[0][3] = scale;
        return;
    }
    if (n == 1)
    {
        segments[0][3] = curve.GetKey(0).value * scale;
        return;
    }
    // s counts the segments written. Keys at 0.2 and 0.7 give three: a constant up to 0.2, the
    // cubic up to 0.7 and a constant to the end.
    int s = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        SetConstant(segments[s], curve.GetKey(0).value);
        times[s++] = curve.GetKey(0).time;
    }
    for (int i = 0; i + 1 < n && s < kMaxSegments; ++i, ++s)
    {
        SegmentCoefficients(curve, i, segments[s]);
        times[s] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f && s < kMaxSegments)
    {
        SetConstant(segments[s], curve.GetKey(n - 1).value);
        times[s++] = 1.01f;
    }
    segmentCount = s;
    // The last end is moved past 1 so that t = 1, or a hair more from rounding, still finds the
    // last segment. With two or more keys s is at least 1 here.
    times[s - 1] = 1.01f;
    for (int i = 0; i < segmentCount; ++i)
        for (int k = 0; k < 4; ++k)
            segments[i][k] *= scale;
}

// Needs the plain coefficients: it scales a copy of each segment, so it must run before the
// segments themselves are scaled.
void PolynomialCurve::CalculateIntegralCache()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Stored before the segment's own share is added, so entry 0 is 0 and entry i covers the
        // segments before i.
        integrationCache[i] = sum;
        float integrated[4];
        memcpy(integrated, segments[i], sizeof(integrated));
        Scale(integrated, kIntegrateFactors);
        sum += Integrated(integrated, times[i] - SegmentStart(i));
    }
}

// Needs integrationCache filled and the segments already scaled by kDoubleIntegrateFactors. Over a
// segment of length d, the integral at its start adds integrationCache[i] * d on top of the
// segment's own double integral.
void PolynomialCurve::CalculateDoubleIntegralCache()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegrationCache[i] = sum;
        const float d = fmaxf(0.0f, times[i] - SegmentStart(i));
        sum += integrationCache[i] * d + DoubleIntegrated(segments[i], d);
    }
}

void PolynomialCurve::Integrate()
{
    CalculateIntegralCache();
    for (int i = 0; i < segmentCount; ++i)
        Scale(segments[i], kIntegrateFactors);
}

// The order is fixed: the first cache reads plain coefficients, the second reads the scaled ones
// together with the first cache.
void PolynomialCurve::DoubleIntegrate()
{
    CalculateIntegralCache();
    for (int i = 0; i < segmentCount; ++i)
        Scale(segments[i], kDoubleIntegrateFactors);
    CalculateDoubleIntegralCache();
}

// A time on a boundary belongs to the segment that ends there. The linear search relies on times[]
// ascending.
int PolynomialCurve::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (times[i] >= t)
            return i;
    return segmentCount - 1;
}

void PolynomialCurve::EvaluateIntegral4(const float t[4], float out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        const int i = FindSegment(t[k]);
        out[k] = integrationCache[i] + Integrated(segments[i], t[k] - SegmentStart(i));
    }
}

void PolynomialCurve::EvaluateDoubleIntegral4(const float t[4], float out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        // The three terms are the double integral up to the segment start, the integral at that
        // start carried on for u, and the segment's own part.
        const int i = FindSegment(t[k]);
        const float u = t[k] - SegmentStart(i);
        out[k] = doubleIntegrationCache[i] + u * integrationCache[i] + DoubleIntegrated(segments[i], u);
    }
}

MinMaxCurveRange PolynomialCurve::FindIntegralRange() const
{
    MinMaxCurveRange range{0.0f, 0.0f};
    for (int i = 0; i < segmentCount; ++i)
    {
        const float start = SegmentStart(i);
        float roots[3];
        const int count = IntegralExtrema(segments[i], roots);
        // Lanes without a usable root keep the segment's end. At most three roots arrive, so lane
        // 3 is always the end, which is 1.01 for the last segment.
        float t[4] = {times[i], times[i], times[i], times[i]};
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && start + roots[r] < times[i])
                t[r] = start + roots[r];
        float v[4];
        EvaluateIntegral4(t, v);
        ExpandRange(range, v);
    }
    return range;
}

MinMaxCurveRange PolynomialCurve::FindDoubleIntegralRange() const
{
    return SampleDoubleIntegral([this](const float* t, float* v) { EvaluateDoubleIntegral4(t, v); });
}

// [SECTION] Pairs
void MinMaxOptimizedPolynomialCurves::Build(const MinMaxCurve& curve)
{
    max = curve.GetOptimizedMaxCurve();
    min = curve.GetMode() == kMinMaxCurveTwoCurves ? curve.GetOptimizedMinCurve() : max;
    // The value belongs to the double integral and is filled in by DoubleIntegrate; the plain and
    // single-integral evaluations do not read it.
    max.integralAtSplit = min.integralAtSplit = 0.0f;
}

void MinMaxOptimizedPolynomialCurves::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MinMaxOptimizedPolynomialCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

void MinMaxPolynomialCurves::Build(const MinMaxCurve& curve)
{
    const AnimationCurve<float> none;  // an unallocated slot: no keys
    const AnimationCurve<float>* maxCurve = curve.FindMaxCurve();
    const AnimationCurve<float>* minCurve = curve.FindMinCurve();
    // The scalar goes into the coefficients here. Integration is linear, so later integrals and
    // ranges carry it without further scaling.
    max.BuildFromCurve(maxCurve != nullptr ? *maxCurve : none, curve.GetScalar());
    if (curve.GetMode() == kMinMaxCurveTwoCurves)
        min.BuildFromCurve(minCurve != nullptr ? *minCurve : none, curve.GetScalar());
    else
        min = max;
}

void MinMaxPolynomialCurves::Integrate()
{
    // The two slots are separate copies even when they hold the same curve, so each has to be
    // integrated.
    max.Integrate();
    min.Integrate();
}

void MinMaxPolynomialCurves::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}
