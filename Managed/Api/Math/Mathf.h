#pragma once
// [SECTION] MorvaEngine.Mathf: the API's float and int helpers, computed in managed code to
// match the device bit for bit: single precision in the order written (rows marked "in
// double" widen, compute and narrow), float-to-int conversions saturating (NaN gives 0),
// integer Abs wrapping. MorvaEngine.MathfFloatLimits holds the float limits Epsilon is
// chosen from.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class MathfFloatLimits final : public System::Object
    {
        QUORAX_CLASS(MathfFloatLimits, "MorvaEngine", "MathfFloatLimits", System::Object)
        QUORAX_CCTOR(MathfFloatLimits)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static float get_MinNormal() { TypeInit<MathfFloatLimits>(); return s_MinNormal; }      // bits 0x00800000
        static float get_MinDenormal() { TypeInit<MathfFloatLimits>(); return s_MinDenormal; }  // bits 0x00000001
        static bool get_IsFlushToZeroEnabled() { TypeInit<MathfFloatLimits>(); return s_IsFlushToZeroEnabled; }

    private:
        static inline float s_MinNormal;
        static inline float s_MinDenormal;
        static inline bool s_IsFlushToZeroEnabled;
    };

    class Mathf final : public System::Object
    {
        QUORAX_CLASS(Mathf, "MorvaEngine", "Mathf", System::Object)
        QUORAX_CCTOR(Mathf)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // The static field Epsilon: the smallest normal float while the engine flushes
        // denormals to zero (it does), else the smallest denormal.
        static float GetEpsilon() { TypeInit<Mathf>(); return Epsilon; }

        static float Sin(float f);   // in double
        static float Cos(float f);   // in double
        static float Asin(float f);  // in double
        static float Acos(float f);  // in double
        static float Sqrt(float f);
        static float Abs(float f);
        static int32_t Abs(int32_t value);  // the smallest int32 stays itself
        static float Min(float a, float b);
        static int32_t Min(int32_t a, int32_t b);
        static float Max(float a, float b);
        static int32_t Max(int32_t a, int32_t b);
        static float Pow(float f, float p);            // in double
        static float Log(float f, float newBase);      // in double; a zero result is +0
        static float Ceil(float f);
        static float Floor(float f);
        static float Round(float f);                   // halves to even
        static int32_t CeilToInt(float f);
        static int32_t FloorToInt(float f);
        static int32_t RoundToInt(float f);
        static float Sign(float f);                    // -1 below 0, else 1 (-0 and NaN give 1)
        static float Clamp(float value, float min, float max);
        static int32_t Clamp(int32_t value, int32_t min, int32_t max);
        // NaN stays NaN. Inline, as Lerp: the UI's mesh code calls both per vertex.
        static float Clamp01(float value)
        {
            TypeInit<Mathf>();
            if (value < 0.0f)
                return 0.0f;
            if (value > 1.0f)
                return 1.0f;
            return value;
        }
        // t clamped to 0..1.
        static float Lerp(float a, float b, float t)
        {
            TypeInit<Mathf>();
            return (b - a) * Clamp01(t) + a;
        }
        static bool Approximately(float a, float b);
        // Moves current toward target like a critically damped spring; deltaTime defaults to
        // the last frame's, maxSpeed to infinity. Never overshoots: past the target it answers
        // the target with velocity 0 (NaN when deltaTime is 0).
        static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
        static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                float deltaTime);
        static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime);
        static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                     float deltaTime);
        static float Repeat(float t, float length);
        static float InverseLerp(float a, float b, float value);
        static float DeltaAngle(float current, float target);  // in (-180, 180]

    private:
        static inline float Epsilon;
    };
}
