// The 32 ease curves: s = start, c = end - start, t = value, every operation in single
// precision in the order written. The in-out curves work on u = 2t and take their second form
// also when u is not a number.
#include <math.h>

#include "Game/Common/Tween.h"

namespace game
{
    namespace
    {
        // Rounded to single precision, so sines and cosines at the ends of the range are only
        // nearly 0 or 1.
        constexpr float kEasePi = 3.1415927f;
        constexpr float kEaseHalfPi = 1.5707964f;
        constexpr float kEaseTwoPi = 6.2831855f;
        constexpr float kEaseBack = 1.70158f;        // the back curves' overshoot
        constexpr float kEaseBackPlusOne = 2.70158f;
        constexpr float kEaseBackInOut = 2.5949094f;  // 1.70158 * 1.525
        constexpr float kEaseBackInOutPlusOne = 3.5949094f;
        constexpr float kEasePeriod = 0.3f;           // the elastic curves'
        constexpr float kEasePhase = 0.075f;          // a quarter period
        constexpr float kEaseBounce = 7.5625f;        // the bounces' curvature

        // 0 below 0, else the smaller of t and 1 (so NaN gives 1).
        float EaseClamp01(float t) { return t < 0.0f ? 0.0f : (t < 1.0f ? t : 1.0f); }

        // The bounce shape: four arcs of one curvature, meeting at 1 / 2.75, 2 / 2.75, 2.5 / 2.75.
        float EaseBounceShape(float t)
        {
            // The curvature is 2.75 squared, so the first arc reaches exactly 1, up to rounding,
            // at t = 1 / 2.75.
            if (t < 0.36363637f)
                return kEaseBounce * t * t;
            if (t < 0.72727275f)
            {
                // Each later arc is centred midway between its two contact points, and its
                // constant is the low point: 0.75 here, then 0.9375 and 0.984375. At the edges v
                // is 0.5 / 2.75, which adds 0.25 and brings the arc back to 1.
                const float v = t - 0.54545456f;
                return kEaseBounce * v * v + 0.75f;
            }
            if (t < 0.9090909f)
            {
                const float v = t - 0.8181818f;
                return kEaseBounce * v * v + 0.9375f;
            }
            const float v = t - 0.95454544f;
            return kEaseBounce * v * v + 0.984375f;
        }
    }

    // Only this curve and the spring clamp t; the others use it as given and extrapolate outside 0
    // to 1.
    float Tween::LinearCurve(float s, float e, float t) { return s + (e - s) * EaseClamp01(t); }

    float Tween::SpringCurve(float s, float e, float t)
    {
        // The clamp also keeps 1 - k from going negative, where powf with a fractional exponent
        // would return NaN.
        const float k = EaseClamp01(t);
        // The weight is 0 at k = 0 and 1 at k = 1, where the powf factor removes the sine. In
        // between it can pass 1: k = 0.5 gives about 1.05.
        const float w = (sinf(k * kEasePi * (0.2f + 2.5f * k * k * k)) * powf(1.0f - k, 2.2f) + k) * (1.0f + 1.2f * (1.0f - k));
        return s + (e - s) * w;
    }

    float Tween::QuadIn(float s, float e, float t) { return s + (e - s) * t * t; }
    float Tween::QuadOut(float s, float e, float t) { return s - (e - s) * t * (t - 2.0f); }
    float Tween::QuadInOut(float s, float e, float t)
    {
        // u runs from 0 to 2, and both forms give half of c at u = 1, so the halves join without a
        // jump. At t = 0.75, u is 1.5 and the result is 0.875 of c.
        const float c = e - s, u = t / 0.5f;
        if (u < 1.0f)
            return s + c * 0.5f * u * u;
        return s - c * 0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
    }

    float Tween::CubicIn(float s, float e, float t) { return s + (e - s) * t * t * t; }
    float Tween::CubicOut(float s, float e, float t)
    {
        // The out curves shift t so that v runs from -1 to 0 and the power fades towards the end.
        // At t = 0.5, v cubed is -0.125 and the result is 0.875 of c.
        const float v = t - 1.0f;
        return s + (e - s) * (v * v * v + 1.0f);
    }
    float Tween::CubicInOut(float s, float e, float t)
    {
        const float c = e - s, u = t / 0.5f;
        if (u < 1.0f)
            return s + c * 0.5f * u * u * u;
        const float v = u - 2.0f;
        return s + c * 0.5f * (v * v * v + 2.0f);
    }

    float Tween::QuartIn(float s, float e, float t) { return s + (e - s) * t * t * t * t; }
    float Tween::QuartOut(float s, float e, float t)
    {
        const float v = t - 1.0f;
        // An even power loses the sign of v, hence the subtraction here where the cubic and
        // quintic add. At t = 0.5 this is 0.9375 of c.
        return s - (e - s) * (v * v * v * v - 1.0f);
    }
    float Tween::QuartInOut(float s, float e, float t)
    {
        const float c = e - s, u = t / 0.5f;
        if (u < 1.0f)
            return s + c * 0.5f * u * u * u * u;
        const float v = u - 2.0f;
        // Subtracted for the same reason as in QuartOut: v to the fourth is positive on both sides
        // of 0.
        return s - c * 0.5f * (v * v * v * v - 2.0f);
    }

    float Tween::QuintIn(float s, float e, float t) { return s + (e - s) * t * t * t * t * t; }
    float Tween::QuintOut(float s, float e, float t)
    {
        const float v = t - 1.0f;
        return s + (e - s) * (v * v * v * v * v + 1.0f);
    }
    float Tween::QuintInOut(float s, float e, float t)
    {
        const float c = e - s, u = t / 0.5f;
        if (u < 1.0f)
            return s + c * 0.5f * u * u * u * u * u;
        const float v = u - 2.0f;
        return s + c * 0.5f * (v * v * v * v * v + 2.0f);
    }

    float Tween::SineIn(float s, float e, float t)
    {
        const float c = e - s;
        // At t = 1 the cosine is only nearly 0, so the end is met up to rounding.
        return s + (c - c * cosf(t * kEaseHalfPi));
    }
    float Tween::SineOut(float s, float e, float t) { return s + (e - s) * sinf(t * kEaseHalfPi); }
    float Tween::SineInOut(float s, float e, float t) { return s + -0.5f * (e - s) * (cosf(t * kEasePi) - 1.0f); }

    // Never quite reaches s: at t = 0 it is already 2^-10 of c above it.
    float Tween::ExpoIn(float s, float e, float t) { return s + (e - s) * exp2f(10.0f * (t - 1.0f)); }
    // Starts exactly at s but stops 2^-10 of c short at t = 1, about 0.999 of the way.
    float Tween::ExpoOut(float s, float e, float t) { return s + (e - s) * (1.0f - exp2f(-10.0f * t)); }
    float Tween::ExpoInOut(float s, float e, float t)
    {
        // Misses both ends by half of 2^-10 of c; the two halves still meet at exactly half of c.
        const float c = e - s, u = t / 0.5f;
        if (u < 1.0f)
            return s + c * 0.5f * exp2f(10.0f * (u - 1.0f));
        return s + c * 0.5f * (2.0f - exp2f(-10.0f * (u - 1.0f)));
    }

    // A quarter circle: t = 0.6 gives 0.2 of c. Beyond 1 the root's argument is negative and the
    // result is NaN.
    float Tween::CircIn(float s, float e, float t) { return s - (e - s) * (sqrtf(1.0f - t * t) - 1.0f); }
    float Tween::CircOut(float s, float e, float t)
    {
        // Accepts t from 0 to 2 before the root turns negative; t = 0.4 gives 0.8 of c.
        const float v = t - 1.0f;
        return s + (e - s) * sqrtf(1.0f - v * v);
    }
    float Tween::CircInOut(float s, float e, float t)
    {
        const float c = e - s, u = t / 0.5f;
        if (u < 1.0f)
            return s + -0.5f * c * (sqrtf(1.0f - u * u) - 1.0f);
        const float v = u - 2.0f;
        return s + 0.5f * c * (sqrtf(1.0f - v * v) + 1.0f);
    }

    float Tween::BounceOut(float s, float e, float t) { return s + (e - s) * EaseBounceShape(t); }
    float Tween::BounceIn(float s, float e, float t)
    {
        const float c = e - s;
        // BounceOut reversed in both time and value. It is called with start 0 and end c, so it
        // returns a distance that can be subtracted from c before s is added.
        return s + (c - BounceOut(0.0f, c, 1.0f - t));
    }
    float Tween::BounceInOut(float s, float e, float t)
    {
        const float c = e - s;
        // Each half runs a whole bounce at double speed and half height. At t = 0.25 the out
        // bounce is read at 0.5, giving 0.765625, so the result is about 0.117 of c.
        if (t < 0.5f)
            return s + (c - BounceOut(0.0f, c, 1.0f - 2.0f * t)) * 0.5f;
        return s + (c * 0.5f + BounceOut(0.0f, c, 2.0f * t - 1.0f) * 0.5f);
    }

    // Falls below s until t is about 0.63, where the last factor changes sign; at t = 0.5 it is
    // about -0.088 of c.
    float Tween::BackIn(float s, float e, float t) { return s + (e - s) * t * t * (kEaseBackPlusOne * t - kEaseBack); }
    float Tween::BackOut(float s, float e, float t)
    {
        // The mirror of BackIn, so it passes the end instead: about 1.088 of c at t = 0.5.
        const float v = t - 1.0f;
        return s + (e - s) * (v * v * (kEaseBackPlusOne * v + kEaseBack) + 1.0f);
    }
    float Tween::BackInOut(float s, float e, float t)
    {
        // Each half is scaled by 0.5, and the larger overshoot constant partly makes up for that.
        // At t = 0.25 the result is about -0.1 of c.
        const float c = e - s, u = t / 0.5f;
        if (u < 1.0f)
            return s + c * 0.5f * (u * u * (kEaseBackInOutPlusOne * u - kEaseBackInOut));
        const float v = u - 2.0f;
        return s + c * 0.5f * (v * v * (kEaseBackInOutPlusOne * v + kEaseBackInOut) + 2.0f);
    }

    // The ends are tested by exact equality, so they come out exact.
    float Tween::ElasticIn(float s, float e, float t)
    {
        const float c = e - s;
        // Without this test the formula would give about -0.0005 of c at t = 0, as the envelope
        // there is 2^-10 and not 0.
        if (t == 0.0f)
            return s;
        if (t == 1.0f)
            return s + c;
        const float v = t - 1.0f;
        // The quarter-period phase puts the sine at its peak when v = 0, so the growing swing
        // arrives at the end value.
        return s + c * exp2f(10.0f * v) * sinf((v - kEasePhase) * -kEaseTwoPi / kEasePeriod);
    }
    float Tween::ElasticOut(float s, float e, float t)
    {
        const float c = e - s;
        if (t == 0.0f)
            return s;
        if (t == 1.0f)
            return s + c;
        // The phase makes the sine -1 at t = 0, cancelling c, and the swing then dies out around
        // the end.
        return s + (c + c * exp2f(-10.0f * t) * sinf((t - kEasePhase) * kEaseTwoPi / kEasePeriod));
    }
    float Tween::ElasticInOut(float s, float e, float t)
    {
        const float c = e - s, u = t / 0.5f;
        if (t == 0.0f)
            return s;
        // Doubling t is exact, so u is 2 only when t is 1.
        if (u == 2.0f)
            return s + c;
        const float v = u - 1.0f;
        // v runs from -1 to 1 across the two halves. At v = 0 both forms give half of c, so the
        // growing swing passes smoothly into the fading one.
        if (u < 1.0f)
            return s + c * exp2f(10.0f * v) * sinf((v - kEasePhase) * -kEaseTwoPi / kEasePeriod) * 0.5f;
        return s + (c + c * exp2f(-10.0f * v) * sinf((v - kEasePhase) * kEaseTwoPi / kEasePeriod) * 0.5f);
    }
}
