#pragma once
// [SECTION] Piecewise-polynomial forms of a particle curve over normalised age 0..1.
// OptimizedPolynomialCurve: two cubic segments split at one time, the fast form a
// MinMaxCurve evaluates per particle when its curves have at most three keys at 0 (.. k) .. 1.
// PolynomialCurve: up to eight segments, built for any curve of at most nine keys, with
// caches of the integral and double integral at each segment start; the velocity, force and
// rotation modules integrate it to place particles in closed form.
//
// Coefficients (c0, c1, c2, c3) read c0 u^3 + c1 u^2 + c2 u + c3 in the segment's local time
// u. Integrate() turns them into (c0/4, c1/3, c2/2, c3), read u (c3 + u (c2 + u (c1 + u c0)));
// DoubleIntegrate() into (c0/20, c1/12, c2/6, c3/2), read u^2 (c3 + u (c2 + u (c1 + u c0))).
// The pairs (MinMax*PolynomialCurves) hold the forms of both curves of a MinMaxCurve, max
// first; outside RandomBetweenCurves the min slot is a copy of the max slot. They own nothing.

#include <stdint.h>

template<class T> class AnimationCurve;
class MinMaxCurve;

// The values a setting (or its integral) can take, min <= max once something expanded it.
struct MinMaxCurveRange
{
    float min;
    float max;
};

// range widened to hold v[0..3].
void ExpandRange(MinMaxCurveRange& range, const float v[4]);
// range widened by the curve's values over its keys, interior extrema of each cubic segment
// included; unchanged for a curve without keys.
void FindCurveValueRange(MinMaxCurveRange& range, const AnimationCurve<float>& curve);
// The real roots of a x^3 + b x^2 + c x + d (a quadratic or linear equation when the leading
// coefficients vanish): the count (0..3), roots[0..count). The largest root of a cubic comes
// first; a cubic's other two follow, larger first.
int SolveCubic(float a, float b, float c, float d, float roots[3]);

struct OptimizedPolynomialCurve
{
    enum { kSegmentCount = 2 };

    float segments[kSegmentCount][4];  // segment 1 in the local time t - split
    float split;                       // segment 0 serves t <= split
    float integralAtSplit;             // of the plain form, set by DoubleIntegrate

    // At most three keys, the first at 0 and the last at 1 (within 1e-4); none or one key.
    static bool IsOptimizable(const AnimationCurve<float>& curve);
    // The form of curve * scale; false (and the form untouched) when not optimizable.
    bool BuildFromCurve(const AnimationCurve<float>& curve, float scale);

    float Evaluate(float t) const;
    // Both segments for every lane, then a select: no branch on the particles' ages.
    void Evaluate4(const float t[4], float out[4]) const;

    void Integrate();
    void DoubleIntegrate();
    // Of an integrated / double-integrated form.
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
    // (min, max) over 0..1, starting from (0, 0).
    MinMaxCurveRange FindIntegralRange() const;
    // Sampled at 0.05, 0.10, .. 1.00, starting from (0, 0).
    MinMaxCurveRange FindDoubleIntegralRange() const;
};

struct PolynomialCurve
{
    enum { kMaxSegments = 8 };

    float segments[kMaxSegments][4];
    float integrationCache[kMaxSegments];        // integral from 0 to each segment's start
    float doubleIntegrationCache[kMaxSegments];  // double integral from 0 to each segment's start
    float times[kMaxSegments];                   // end of each segment; the last is 1.01
    int32_t segmentCount;                        // 1..8

    // The keys need at most eight segments (one more before a first key after 0, one more
    // after a last key before 1).
    static bool IsSupported(const AnimationCurve<float>& curve);
    // The form of curve * scale, for a supported curve (an unsupported one keeps its first
    // segments).
    void BuildFromCurve(const AnimationCurve<float>& curve, float scale);

    void CalculateIntegralCache();
    void CalculateDoubleIntegralCache();
    void Integrate();
    void DoubleIntegrate();
    // Lane by lane: the first segment ending at or after t (the last one beyond it).
    void EvaluateIntegral4(const float t[4], float out[4]) const;
    void EvaluateDoubleIntegral4(const float t[4], float out[4]) const;
    MinMaxCurveRange FindIntegralRange() const;
    MinMaxCurveRange FindDoubleIntegralRange() const;

private:
    int FindSegment(float t) const;
    float SegmentStart(int i) const { return i == 0 ? 0.0f : times[i - 1]; }
};

struct MinMaxOptimizedPolynomialCurves
{
    OptimizedPolynomialCurve max;
    OptimizedPolynomialCurve min;

    // The optimized forms the curve holds (its optimized flag must be set).
    void Build(const MinMaxCurve& curve);
    void Integrate();
    void DoubleIntegrate();
};

struct MinMaxPolynomialCurves
{
    PolynomialCurve max;
    PolynomialCurve min;

    // For a curve mode that passes MinMaxCurve::SupportsPolynomialForm.
    void Build(const MinMaxCurve& curve);
    void Integrate();
    void DoubleIntegrate();
};
