#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"

void MinMaxCurve::Reset(MinMaxCurveMode mode, float value)
{
    minMaxState = mode;
    minScalar = value;
    scalar = value;
    optimized = BuildOptimizedCurves();
}

void MinMaxCurve::SetTwoConstants(float minValue, float maxValue)
{
    minMaxState = kMinMaxCurveTwoConstants;
    minScalar = minValue;
    scalar = maxValue;
    optimized = BuildOptimizedCurves();
}

void MinMaxCurve::SetScalar(float value)
{
    scalar = value;
    optimized = BuildOptimizedCurves();
}

void MinMaxCurve::SetMinScalar(float value)
{
    minScalar = value;
    optimized = BuildOptimizedCurves();
}

bool MinMaxCurve::BuildOptimizedCurves() const
{
    // Without curve data there is no polynomial to build for any mode.
    return false;
}

bool MinMaxCurve::IsIntegrableInClosedForm() const
{
    const MinMaxCurveMode mode = GetMode();
    return mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants || optimized;
}

MinMaxCurveRange MinMaxCurve::GetRange() const
{
    if (GetMode() == kMinMaxCurveTwoConstants)
        return minScalar <= scalar ? MinMaxCurveRange{minScalar, scalar} : MinMaxCurveRange{scalar, minScalar};
    return MinMaxCurveRange{scalar < 0.0f ? scalar : 0.0f, scalar > 0.0f ? scalar : 0.0f};
}

void MinMaxCurve::Evaluate4(const float*, const float* randoms, float out[4]) const
{
    if (GetMode() == kMinMaxCurveTwoConstants)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = minScalar + randoms[i] * (scalar - minScalar);
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = scalar;
}

float MinMaxCurve::Evaluate(float time, float random) const
{
    const float times[4] = {time, time, time, time};
    const float randoms[4] = {random, random, random, random};
    float out[4];
    Evaluate4(times, randoms, out);
    return out[0];
}
