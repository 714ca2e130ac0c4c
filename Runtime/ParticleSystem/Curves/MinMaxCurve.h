#pragma once
// [SECTION] MinMaxCurve: a particle setting's float value (first cut).
// A value is one of four modes: a constant (scalar), a curve over normalised time times the
// scalar, a random value between two curves, or a random value between two constants
// (minScalar .. scalar). This cut holds no curve data: the constant modes are complete, and
// a curve mode stands for its flat curve of 1, so it evaluates to the scalar.
//
// Evaluation runs four particles at a time: times and random values per lane. The
// optimised flag records whether the polynomial form of the curves is valid; every writer
// of the scalars or the mode rebuilds it.

#include <stdint.h>

#include "Runtime/Core/Math/AnimationCurve.h"

enum MinMaxCurveMode : uint16_t
{
    kMinMaxCurveConstant = 0,
    kMinMaxCurveCurve = 1,
    kMinMaxCurveTwoCurves = 2,
    kMinMaxCurveTwoConstants = 3,
};

// The values a setting can take, min <= max.
struct MinMaxCurveRange
{
    float min;
    float max;
};

class MinMaxCurve
{
public:
    // Constant 1.
    MinMaxCurve() { Reset(kMinMaxCurveConstant, 1.0f); }

    // The mode, and both scalars set to value.
    void Reset(MinMaxCurveMode mode, float value);
    void SetConstant(float value) { Reset(kMinMaxCurveConstant, value); }
    void SetTwoConstants(float minValue, float maxValue);

    MinMaxCurveMode GetMode() const { return static_cast<MinMaxCurveMode>(minMaxState); }
    float GetScalar() const { return scalar; }
    float GetMinScalar() const { return minScalar; }
    // The optimised flag is rebuilt (the start delay's setter and the animated properties
    // rely on it).
    void SetScalar(float value);
    void SetMinScalar(float value);
    bool IsOptimized() const { return optimized; }
    // The polynomial form of the curves the mode uses; false for the constant modes.
    bool BuildOptimizedCurves() const;

    // Constants, or curves that integrate in closed form.
    bool IsIntegrableInClosedForm() const;
    // A constant c gives (min(0, c), max(0, c)); two constants their ordered pair.
    MinMaxCurveRange GetRange() const;
    float GetMax() const { return GetRange().max; }

    // out[i] = the value at times[i] with the random value randoms[i] (ignored by the
    // constant and curve modes).
    void Evaluate4(const float* times, const float* randoms, float out[4]) const;
    // One value: the same time and random value in every lane.
    float Evaluate(float time, float random) const;

    // The stored form: the mode (aligned), the two scalars, then the curves ("maxCurve",
    // "minCurve"; empty curves until curve data is held).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(minScalar, "minScalar");
        AnimationCurve<float> maxCurve, minCurve;
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        if (transfer.IsReading())
            optimized = BuildOptimizedCurves();
    }
    static const char* GetTypeString() { return "MinMaxCurve"; }

    uint16_t minMaxState;
    bool optimized;
    float minScalar;
    float scalar;
};
