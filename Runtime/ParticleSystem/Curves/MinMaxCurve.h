#pragma once
// [SECTION] MinMaxCurve: a particle setting's float value.
// A value is one of four modes: a constant (scalar), a curve over normalised time times the
// scalar, a random value between two curves times the scalar, or a random value between two
// constants (minScalar .. scalar). Curves live in holders (the key curve and its two-segment
// polynomial form, one particles-label allocation each) made on first use and kept until the
// value dies, so a module full of constants allocates nothing. Every path that sets a curve
// mode allocates the curves the mode uses; evaluation never allocates.
//
// The optimised flag says the polynomial form of every curve the mode uses is valid (at most
// three keys, from 0 to 1); it is rebuilt by BuildOptimizedCurves, which every writer of the
// scalars, the mode or a curve calls afterwards (the setters here do). Evaluation runs four
// particles at a time: a time and a random value per lane.
//
// A stored mode outside the four is kept as it is (it round-trips) and evaluates as the
// constant.

#include <stdint.h>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/ParticleSystem/Curves/PolynomialCurve.h"

enum MinMaxCurveMode : uint16_t
{
    kMinMaxCurveConstant = 0,
    kMinMaxCurveCurve = 1,
    kMinMaxCurveTwoCurves = 2,
    kMinMaxCurveTwoConstants = 3,
};

// One curve of a MinMaxCurve with its polynomial form (16-byte aligned, particles label).
struct MinMaxCurveHolder
{
    AnimationCurve<float> curve;
    OptimizedPolynomialCurve optimized;
};

class MinMaxCurve
{
public:
    // Constant 1, no curves.
    MinMaxCurve() : minMaxState(kMinMaxCurveConstant), optimized(false), minScalar(1.0f), scalar(1.0f), m_MinCurve(nullptr), m_MaxCurve(nullptr)
    {
        Reset(kMinMaxCurveConstant, 1.0f);
    }
    // Deep copies: each value owns its curves.
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);
    ~MinMaxCurve();

    // The mode and both scalars; curves already held become flat (1, or 0 for a zero
    // scalar), and a curve mode's curves the ramp 0 -> 1.
    void Reset(MinMaxCurveMode mode, float value);
    void SetConstant(float value) { Reset(kMinMaxCurveConstant, value); }
    void SetTwoConstants(float minValue, float maxValue);

    MinMaxCurveMode GetMode() const { return static_cast<MinMaxCurveMode>(minMaxState); }
    float GetScalar() const { return scalar; }
    float GetMinScalar() const { return minScalar; }
    // Each rebuilds the optimised flag.
    void SetScalar(float value);
    void SetMinScalar(float value);
    bool IsOptimized() const { return optimized; }

    // The curves, allocated (flat from their scalar) on first use. A caller that edits one
    // calls BuildOptimizedCurves afterwards.
    AnimationCurve<float>& GetMaxCurve();
    AnimationCurve<float>& GetMinCurve();
    // Null while not allocated.
    const AnimationCurve<float>* FindMaxCurve() const { return m_MaxCurve != nullptr ? &m_MaxCurve->curve : nullptr; }
    const AnimationCurve<float>* FindMinCurve() const { return m_MinCurve != nullptr ? &m_MinCurve->curve : nullptr; }
    // The polynomial forms (scalar folded in); valid while IsOptimized().
    const OptimizedPolynomialCurve& GetOptimizedMaxCurve() const;
    const OptimizedPolynomialCurve& GetOptimizedMinCurve() const;

    // Rebuilds the polynomial forms of the curves the mode uses (allocating them); false for
    // the constant modes and for a curve that does not qualify. The caller stores the result
    // in `optimized`.
    bool BuildOptimizedCurves();

    // [SECTION] Ranges and closed forms
    // Constants, or curves of at most eight polynomial segments.
    bool SupportsPolynomialForm() const;
    // A constant c gives (min(0, c), max(0, c)); two constants their ordered pair; curves
    // their values (interior extrema included) times the scalar, ordered.
    MinMaxCurveRange FindValueRange() const;
    // Of the integral over 0..1 (always holding 0), and of the double integral.
    MinMaxCurveRange FindIntegralRange() const;
    MinMaxCurveRange FindDoubleIntegralRange() const;

    // [SECTION] Evaluation
    // out[i] = the value at times[i] with the random value randoms[i] (ignored by the
    // constant and single-curve modes).
    void Evaluate4(const float* times, const float* randoms, float out[4]) const;
    // One value: the same time and random value in every lane.
    float Evaluate(float time, float random) const;

    // [SECTION] Stored form
    // The mode (aligned), the two scalars, then "maxCurve" and "minCurve": a curve the mode
    // does not use is stored as an empty curve and read into a temporary.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool kMightContainPPtr = false;

    uint16_t minMaxState;  // MinMaxCurveMode
    bool optimized;
    float minScalar;
    float scalar;

private:
    bool UsesMaxCurve() const { return minMaxState == kMinMaxCurveCurve || minMaxState == kMinMaxCurveTwoCurves; }
    bool UsesMinCurve() const { return minMaxState == kMinMaxCurveTwoCurves; }
    static MinMaxCurveHolder* NewHolder(float flatFrom);
    static void DeleteHolder(MinMaxCurveHolder*& holder);
    // A version-1 mode-3 value kept its constants as the curves' first keys.
    template<class TransferFunction>
    void ConvertVersion1Constants(TransferFunction& transfer);

    MinMaxCurveHolder* m_MinCurve;
    MinMaxCurveHolder* m_MaxCurve;
};

template<class TransferFunction>
void MinMaxCurve::ConvertVersion1Constants(TransferFunction& transfer)
{
    AnimationCurve<float> stored;
    transfer.Transfer(stored, "minCurve");
    minScalar = stored.GetKeyCount() > 0 ? stored.GetKey(0).value * scalar : 0.0f;
    AnimationCurve<float> storedMax;
    transfer.Transfer(storedMax, "maxCurve");
    scalar = storedMax.GetKeyCount() > 0 ? storedMax.GetKey(0).value * scalar : 0.0f;
}

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(minScalar, "minScalar");
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(1) && minMaxState == kMinMaxCurveTwoConstants)
            ConvertVersion1Constants(transfer);

    // Placeholders for the slots the mode leaves unused.
    AnimationCurve<float> unusedMax, unusedMin;
    transfer.Transfer(UsesMaxCurve() ? GetMaxCurve() : unusedMax, "maxCurve");
    transfer.Transfer(UsesMinCurve() ? GetMinCurve() : unusedMin, "minCurve");
    if (transfer.IsReading())
        optimized = BuildOptimizedCurves();
}
