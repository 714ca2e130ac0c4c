/*
 * Computes the scalar maths of the managed API, from rounding and clamping to damped motion and
 * angle wrapping. Each Mathf method begins with the type initialisation that sets Epsilon, which
 * is picked from limits the other class builds from raw bits. Larger helpers rest on smaller ones:
 * SmoothDampAngle goes through DeltaAngle and Repeat, then SmoothDamp. The damping methods keep no
 * state of their own; the caller must pass the same currentVelocity back on the next step.
 */
#include "Managed/Api/Math/Mathf.h"

#include "Managed/Api/Core/Time.h"

#include <math.h>

namespace MorvaEngine
{
    namespace
    {
        // Copying the bits keeps within the aliasing rules; a plain conversion would turn
        // 0x00800000 into 8388608 instead of about 1.18e-38.
        float FromBits(uint32_t bits)
        {
            float f;
            __builtin_memcpy(&f, &bits, sizeof(f));
            return f;
        }

        // Round half to even through modf, in double.
        double RoundHalfToEven(float f)
        {
            const double x = f;
            double integral;
            // Both parts take the sign of x: -2.5 splits into -2 and -0.5, hence the mirrored
            // negative branch. NaN takes that branch too and stays NaN.
            const double fraction = modf(x, &integral);
            if (f >= 0.0f)
            {
                // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
                if (fraction == 0.5)
                    return fmod(integral, 2.0) == 0.0 ? integral : integral + 1.0;
                // The sum needs double: in single precision 0.49999997 + 0.5 rounds to 1, and the
                // floor would give 1 instead of 0.
                return floor(x + 0.5);
            }
            if (fraction == -0.5)
                return fmod(integral, 2.0) == 0.0 ? integral : integral - 1.0;
            return ceil(x - 0.5);
        }
    }

    // [SECTION] MathfFloatLimits
    void MathfFloatLimits::StaticConstructor()
    {
        s_MinNormal = FromBits(0x00800000u);
        s_MinDenormal = FromBits(0x00000001u);
        s_IsFlushToZeroEnabled = true;
    }

    // [SECTION] Mathf
    void Mathf::StaticConstructor()
    {
        // The getters run the other class's static constructor first; its fields read directly
        // could still be zero.
        Epsilon = MathfFloatLimits::get_IsFlushToZeroEnabled() ? MathfFloatLimits::get_MinNormal() : MathfFloatLimits::get_MinDenormal();
    }

    float Mathf::Sin(float f) { TypeInit<Mathf>(); return (float)sin((double)f); }
    float Mathf::Cos(float f) { TypeInit<Mathf>(); return (float)cos((double)f); }
    float Mathf::Asin(float f) { TypeInit<Mathf>(); return (float)asin((double)f); }
    float Mathf::Acos(float f) { TypeInit<Mathf>(); return (float)acos((double)f); }
    float Mathf::Sqrt(float f) { TypeInit<Mathf>(); return sqrtf(f); }
    float Mathf::Abs(float f) { TypeInit<Mathf>(); return fabsf(f); }

    int32_t Mathf::Abs(int32_t value)
    {
        TypeInit<Mathf>();
        return value < 0 ? -value : value;  // -fwrapv: the smallest int32 negates to itself
    }

    // A comparison with NaN is false, so the second argument comes out: Min(NaN, 1) is 1, Min(1,
    // NaN) is NaN. The float Max does the same.
    float Mathf::Min(float a, float b) { TypeInit<Mathf>(); return a < b ? a : b; }
    int32_t Mathf::Min(int32_t a, int32_t b) { TypeInit<Mathf>(); return a < b ? a : b; }
    float Mathf::Max(float a, float b) { TypeInit<Mathf>(); return a > b ? a : b; }
    int32_t Mathf::Max(int32_t a, int32_t b) { TypeInit<Mathf>(); return a < b ? b : a; }
    float Mathf::Pow(float f, float p) { TypeInit<Mathf>(); return (float)pow((double)f, (double)p); }

    float Mathf::Log(float f, float newBase)
    {
        TypeInit<Mathf>();
        const double result = log((double)f) / log((double)newBase);
        // log(1) / log(0.5) is -0, which equals 0.0 here and so leaves as +0.
        return result == 0.0 ? 0.0f : (float)result;
    }

    float Mathf::Ceil(float f) { TypeInit<Mathf>(); return ceilf(f); }
    float Mathf::Floor(float f) { TypeInit<Mathf>(); return floorf(f); }
    float Mathf::Round(float f) { TypeInit<Mathf>(); return (float)RoundHalfToEven(f); }
    int32_t Mathf::CeilToInt(float f) { TypeInit<Mathf>(); return FloatToInt<int32_t>(ceilf(f)); }
    int32_t Mathf::FloorToInt(float f) { TypeInit<Mathf>(); return FloatToInt<int32_t>(floorf(f)); }
    int32_t Mathf::RoundToInt(float f) { TypeInit<Mathf>(); return FloatToInt<int32_t>(RoundHalfToEven(f)); }
    float Mathf::Sign(float f) { TypeInit<Mathf>(); return f < 0.0f ? -1.0f : 1.0f; }

    float Mathf::Clamp(float value, float min, float max)
    {
        TypeInit<Mathf>();
        // The lower bound is tested first, so with crossed bounds Clamp(2, 5, 1) gives 5 while
        // Clamp(6, 5, 1) gives 1. NaN passes both tests unchanged.
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }

    int32_t Mathf::Clamp(int32_t value, int32_t min, int32_t max)
    {
        TypeInit<Mathf>();
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }

    bool Mathf::Approximately(float a, float b)
    {
        TypeInit<Mathf>();
        // The tolerance grows with the larger magnitude: about 0.001 for values near 1000. The
        // Epsilon term takes over near zero; without it 0 and 0 would compare 0 < 0 and fail. Two
        // equal infinities give false, as their difference is NaN.
        return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
    {
        TypeInit<Mathf>();
        const float deltaTime = Time::get_deltaTime();
        return SmoothDamp(current, target, currentVelocity, smoothTime, INFINITY, deltaTime);
    }

    float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
    {
        TypeInit<Mathf>();
        // The floor keeps omega at 20000 or less when smoothTime is zero or negative.
        smoothTime = Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        // Approximates exp(-x) by a cubic: x = 1 gives 1 / 2.715, about 0.3683, against 0.3679.
        // Regrouping the terms would change the rounding.
        const float decay = 1.0f / (x + 1.0f + x * (x * 0.48f) + x * (x * (x * 0.235f)));
        float change = current - target;
        const float originalTarget = target;
        const float maxChange = maxSpeed * smoothTime;
        if (change > maxChange)
            change = maxChange;
        if (change < -maxChange)
            change = -maxChange;
        // Moves the working target to match the limited change; the real one is kept for the test
        // below.
        target = current - change;
        const float temp = (currentVelocity + omega * change) * deltaTime;
        float output = target + (change + temp) * decay;
        // True when output has reached or crossed the target: going from 0 to 10, an output of 11
        // makes both sides true; going from 10 to 0, an output of -1 makes both false.
        if ((originalTarget - current > 0.0f) == (output > originalTarget))
        {
            output = originalTarget;
            currentVelocity = (output - originalTarget) / deltaTime;
        }
        else
        {
            currentVelocity = (currentVelocity - omega * temp) * decay;
        }
        return output;
    }

    float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime)
    {
        TypeInit<Mathf>();
        const float deltaTime = Time::get_deltaTime();
        return SmoothDampAngle(current, target, currentVelocity, smoothTime, INFINITY, deltaTime);
    }

    float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                 float deltaTime)
    {
        TypeInit<Mathf>();
        // Replaces the target by its nearest equivalent angle: from 350 to 10 it becomes 370, so
        // the motion goes up by 20 instead of down by 340. The result is not wrapped back.
        target = current + DeltaAngle(current, target);
        return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
    }

    float Mathf::Repeat(float t, float length)
    {
        TypeInit<Mathf>();
        // floorf rounds downwards, so negative input wraps as well: Repeat(-30, 360) is -30 + 360
        // = 330. A zero length gives NaN.
        return t - floorf(t / length) * length;
    }

    float Mathf::InverseLerp(float a, float b, float value)
    {
        TypeInit<Mathf>();
        // Equal ends would divide by zero. Reversed ends work: InverseLerp(10, 0, 2.5) is -7.5 /
        // -10 = 0.75.
        if (a == b)
            return 0.0f;
        return Clamp01((value - a) / (b - a));
    }

    float Mathf::DeltaAngle(float current, float target)
    {
        TypeInit<Mathf>();
        const float d = Repeat(target - current, 360.0f);
        // From 10 to 350, d is 340 and becomes -20; exactly 180 stays positive.
        return d > 180.0f ? d - 360.0f : d;
    }
}

using MorvaEngine::Mathf;

QUORAX_REGISTER(MorvaEngine::MathfFloatLimits, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_MinNormal, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(s_MinDenormal, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(s_IsFlushToZeroEnabled, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_METHOD(get_MinNormal);
    QUORAX_METHOD(get_MinDenormal);
    QUORAX_METHOD(get_IsFlushToZeroEnabled);
}

QUORAX_REGISTER(MorvaEngine::Mathf, MorvaEngine::kImage)
{
    QUORAX_FIELD(Epsilon, QUORAX_READONLY);
    QUORAX_METHOD(Sin);
    QUORAX_METHOD(Cos);
    QUORAX_METHOD(Asin);
    QUORAX_METHOD(Acos);
    QUORAX_METHOD(Sqrt);
    // An overloaded name needs its signature spelled out, since the bare name would be ambiguous.
    QUORAX_OVERLOAD(Abs, float(float));
    QUORAX_OVERLOAD(Abs, int32_t(int32_t));
    QUORAX_OVERLOAD(Min, float(float, float));
    QUORAX_OVERLOAD(Min, int32_t(int32_t, int32_t));
    QUORAX_OVERLOAD(Max, float(float, float));
    QUORAX_OVERLOAD(Max, int32_t(int32_t, int32_t));
    QUORAX_METHOD(Pow);
    QUORAX_METHOD(Log);
    QUORAX_METHOD(Ceil);
    QUORAX_METHOD(Floor);
    QUORAX_METHOD(Round);
    QUORAX_METHOD(CeilToInt);
    QUORAX_METHOD(FloorToInt);
    QUORAX_METHOD(RoundToInt);
    QUORAX_METHOD(Sign);
    QUORAX_OVERLOAD(Clamp, float(float, float, float));
    QUORAX_OVERLOAD(Clamp, int32_t(int32_t, int32_t, int32_t));
    QUORAX_METHOD(Clamp01);
    QUORAX_METHOD(Lerp);
    QUORAX_METHOD(Approximately);
    QUORAX_OVERLOAD(SmoothDamp, float(float, float, float&, float));
    QUORAX_OVERLOAD(SmoothDamp, float(float, float, float&, float, float, float));
    QUORAX_OVERLOAD(SmoothDampAngle, float(float, float, float&, float));
    QUORAX_OVERLOAD(SmoothDampAngle, float(float, float, float&, float, float, float));
    QUORAX_METHOD(Repeat);
    QUORAX_METHOD(InverseLerp);
    QUORAX_METHOD(DeltaAngle);
}
