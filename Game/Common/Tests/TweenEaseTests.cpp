// The ease curves against their closed forms evaluated in double precision, their exact ends,
// the clamped ones, the bounce's joins and the kinds without a curve.
#include <math.h>

#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Tween.h"

namespace
{
    using game::Tween;
    using quorax::Ref;
    using Curve = float (*)(float, float, float);

    // The closed forms in double precision from the single-precision constants.
    double Clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
    // Four parabolas share the factor 7.5625, which is 2.75 squared, so the first arc reaches
    // exactly 1 at t = 1 / 2.75. Each later arc is the same parabola with its lowest point moved
    // right and up: the second bottoms out at 0.75 and regains 1 at half a 2.75th to either side,
    // since 7.5625 * (0.5 / 2.75)^2 = 0.25.
    double Bounce(double t)
    {
        if (t < 1 / 2.75)
            return 7.5625 * t * t;
        if (t < 2 / 2.75)
            return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
        if (t < 2.5 / 2.75)
            return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
        return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
    }
    // The float literals are widened to double on purpose: the reference then carries the same
    // rounded constants as single-precision code, and only the rounding of the arithmetic is left
    // to differ.
    constexpr double kPi = 3.1415927f, kHalfPi = 1.5707964f, kTwoPi = 6.2831855f;
    constexpr double kBack = 1.70158f, kBackInOut = 2.5949094f;

    // The shape w(t) of each kind for start 0 and end 1; the curve is s + c * w.
    double Shape(int32_t kind, double t)
    {
        // The in-out kinds work on doubled time, which runs from 0 to 2 and changes halves at u =
        // 1. Kind 4 at t = 0.75 has u = 1.5 and gives -0.5 * (0.5 * -1.5 - 1) = 0.875.
        const double u = 2 * t;
        switch (kind)
        {
            case 0: return Clamp01(t);
            case 1:
            {
                // The clamp has to come before the power: past t = 1 the base 1 - k would be
                // negative, and a negative base with the exponent 2.2 gives NaN.
                const double k = Clamp01(t);
                return (sin(k * kPi * (0.2 + 2.5 * k * k * k)) * pow(1 - k, 2.2) + k) * (1 + 1.2 * (1 - k));
            }
            case 2: return t * t;
            case 3: return -t * (t - 2);
            case 4: return u < 1 ? 0.5 * u * u : -0.5 * ((u - 1) * (u - 3) - 1);
            case 5: return t * t * t;
            case 6: return pow(t - 1, 3) + 1;
            case 7: return u < 1 ? 0.5 * u * u * u : 0.5 * (pow(u - 2, 3) + 2);
            case 8: return pow(t, 4);
            case 9: return -(pow(t - 1, 4) - 1);
            case 10: return u < 1 ? 0.5 * pow(u, 4) : -0.5 * (pow(u - 2, 4) - 2);
            case 11: return pow(t, 5);
            case 12: return pow(t - 1, 5) + 1;
            case 13: return u < 1 ? 0.5 * pow(u, 5) : 0.5 * (pow(u - 2, 5) + 2);
            case 14: return 1 - cos(t * kHalfPi);
            case 15: return sin(t * kHalfPi);
            case 16: return -0.5 * (cos(t * kPi) - 1);
            // With no test for the ends this starts at 2^-10 instead of 0, which TheEndsAreExact
            // relies on.
            case 17: return exp2(10 * (t - 1));
            case 18: return 1 - exp2(-10 * t);
            case 19: return u < 1 ? 0.5 * exp2(10 * (u - 1)) : 0.5 * (2 - exp2(-10 * (u - 1)));
            case 20: return -(sqrt(1 - t * t) - 1);
            case 21: return sqrt(1 - (t - 1) * (t - 1));
            case 22: return u < 1 ? -0.5 * (sqrt(1 - u * u) - 1) : 0.5 * (sqrt(1 - (u - 2) * (u - 2)) + 1);
            case 23: return Bounce(t);
            case 24: return 1 - Bounce(1 - t);
            // Each half is a whole bounce squeezed into half the time and half the height. At t =
            // 0.25 it is (1 - Bounce(0.5)) * 0.5 = (1 - 0.765625) * 0.5 = 0.1171875.
            case 25: return t < 0.5 ? (1 - Bounce(1 - 2 * t)) * 0.5 : 0.5 + Bounce(2 * t - 1) * 0.5;
            case 26: return t * t * ((kBack + 1) * t - kBack);
            case 27: return (t - 1) * (t - 1) * ((kBack + 1) * (t - 1) + kBack) + 1;
            case 28:
                return u < 1 ? 0.5 * (u * u * ((kBackInOut + 1) * u - kBackInOut))
                             : 0.5 * ((u - 2) * (u - 2) * ((kBackInOut + 1) * (u - 2) + kBackInOut) + 2);
            // The end at 0 must be tested for, because the formula itself gives 2^-10 * sin(210
            // degrees), about -0.0005, there.
            case 29: return t == 0 ? 0 : t == 1 ? 1 : exp2(10 * (t - 1)) * sin((t - 1 - 0.075) * -kTwoPi / 0.3);
            case 30: return t == 0 ? 0 : t == 1 ? 1 : 1 + exp2(-10 * t) * sin((t - 0.075) * kTwoPi / 0.3);
            case 31:
                if (t == 0)
                    return 0;
                if (u == 2)
                    return 1;
                return u < 1 ? exp2(10 * (u - 1)) * sin((u - 1 - 0.075) * -kTwoPi / 0.3) * 0.5
                             : 1 + exp2(-10 * (u - 1)) * sin((u - 1 - 0.075) * kTwoPi / 0.3) * 0.5;
        }
        // NaN fails EXPECT_NEAR whatever the tolerance, so a kind added to the curve table without
        // a shape here cannot pass unnoticed.
        return NAN;
    }

    // Each kind's curve, in kind order.
    const Curve kCurves[] = {
        Tween::LinearCurve, Tween::SpringCurve, Tween::QuadIn,    Tween::QuadOut,    Tween::QuadInOut,   Tween::CubicIn,
        Tween::CubicOut,    Tween::CubicInOut,  Tween::QuartIn,   Tween::QuartOut,   Tween::QuartInOut,  Tween::QuintIn,
        Tween::QuintOut,    Tween::QuintInOut,  Tween::SineIn,    Tween::SineOut,    Tween::SineInOut,   Tween::ExpoIn,
        Tween::ExpoOut,     Tween::ExpoInOut,   Tween::CircIn,    Tween::CircOut,    Tween::CircInOut,   Tween::BounceOut,
        Tween::BounceIn,    Tween::BounceInOut, Tween::BackIn,    Tween::BackOut,    Tween::BackInOut,   Tween::ElasticIn,
        Tween::ElasticOut,  Tween::ElasticInOut,
    };
    // The tests index the table by kind, so its length must match. This checks the length only; a
    // wrong order shows up when the curves are compared with their shapes.
    static_assert(std::size(kCurves) == Tween::kEaseKindCount);

    // Single precision against the double form: within a few units in the last place of the
    // larger of the result and the span (the formulas round at every step).
    void ExpectNear(int32_t kind, float s, float e, float t)
    {
        const double expected = (double)s + ((double)e - (double)s) * Shape(kind, t);
        const float got = kCurves[kind](s, e, t);
        // Scaling by the result alone would leave almost no tolerance where a curve crosses zero.
        // From 2 to -3 the scale is at least 3, which allows an error of about 1.4e-6.
        const double scale = fmax(fabs(expected), fmax(fabs((double)s), fabs((double)e)));
        EXPECT_NEAR(got, expected, 4.0 * scale * 1.1920929e-7) << "kind " << kind << " from " << s << " to " << e << " at " << t;
    }

    TEST(TweenEase, EveryCurveFollowsItsClosedForm)
    {
        // The points stay within 0 to 1, since the circular shapes take the root of a negative
        // number beyond it. They include the half-way switch at 0.5 and reach all four arcs of the
        // bounce.
        const float points[] = { 0.0f, 0.05f, 0.1f, 0.25f, 0.3333f, 0.42f, 0.5f, 0.6f, 0.7f, 0.75f, 0.8f, 0.9f, 0.95f, 0.99f, 1.0f };
        for (int32_t kind = 0; kind < Tween::kEaseKindCount; ++kind)
            for (float t : points)
            {
                ExpectNear(kind, 0.0f, 1.0f, t);
                // A falling run that starts away from zero and changes sign catches a curve that
                // drops the start or mishandles a negative change.
                ExpectNear(kind, 2.0f, -3.0f, t);
            }
    }

    TEST(TweenEase, TheEndsAreExact)
    {
        for (int32_t kind = 0; kind < Tween::kEaseKindCount; ++kind)
        {
            SCOPED_TRACE(kind);
            const Curve curve = kCurves[kind];
            // The plain exponentials never reach their limits: kind 17 starts at 2^-10, and kind
            // 19 at half of that.
            const float atStart = kind == 17 ? 0x1p-10f : kind == 19 ? 0.5f * 0x1p-10f : 0.0f;
            // Kind 18 stops 2^-10 short of 1, at 0.9990234375, and kind 19 stops half as far
            // short.
            const float atEnd = kind == 18 ? 1.0f - 0x1p-10f : kind == 19 ? 0.5f * (2.0f - 0x1p-10f) : 1.0f;
            EXPECT_EQ(curve(0.0f, 1.0f, 0.0f), atStart);
            EXPECT_EQ(curve(0.0f, 1.0f, 1.0f), atEnd);
        }
        EXPECT_EQ(Tween::ExpoIn(3.0f, 5.0f, 0.0f), 3.0f + 2.0f * 0x1p-10f) << "start + change * 2^-10";
        for (Curve elastic : { Tween::ElasticIn, Tween::ElasticOut, Tween::ElasticInOut })
        {
            EXPECT_EQ(elastic(0.3f, 0.7f, 0.0f), 0.3f) << "tested by exact equality";
            // The end is expected as start plus change, rounded in the same way, and not as the
            // literal 0.7f, which that sum need not equal.
            EXPECT_EQ(elastic(0.3f, 0.7f, 1.0f), 0.3f + (0.7f - 0.3f));
        }
    }

    TEST(TweenEase, LinearAndSpringHoldTheirEndsOutsideTheRunOthersExtrapolate)
    {
        for (Curve clamped : { Tween::LinearCurve, Tween::SpringCurve })
        {
            EXPECT_EQ(clamped(2.0f, 4.0f, -0.5f), 2.0f);
            EXPECT_EQ(clamped(2.0f, 4.0f, 1.5f), 4.0f);
        }
        EXPECT_EQ(Tween::QuadIn(0.0f, 1.0f, 2.0f), 4.0f);
        // The closed form gives about -0.1 here: 0.1764 * (2.70158 * 0.42 - 1.70158).
        EXPECT_LT(Tween::BackIn(0.0f, 1.0f, 0.42f), -0.09f) << "the back curve dips below the start";
        EXPECT_GT(Tween::BackOut(0.0f, 1.0f, 0.6f), 1.0f);
        EXPECT_GT(Tween::ElasticOut(0.0f, 1.0f, 0.1f), 1.0f);
    }

    TEST(TweenEase, TheBouncesArcsMeetWithoutAJump)
    {
        // These are 1, 2 and 2.5 divided by 2.75, the times at which one arc hands over to the
        // next.
        for (float join : { 0.36363637f, 0.72727275f, 0.9090909f })
        {
            // The neighbouring float just below the join puts the two samples next to each other
            // on either side of it. The steepest slope there is 5.5, so the step itself adds far
            // less than the tolerance.
            const float below = Tween::BounceOut(0.0f, 1.0f, nextafterf(join, 0.0f));
            const float at = Tween::BounceOut(0.0f, 1.0f, join);
            EXPECT_NEAR(below, at, 2e-6f) << join;
            EXPECT_NEAR(at, 1.0f, 2e-6f) << "every arc rises back to 1";
        }
        // The lowest points of the second, third and fourth arcs, at 1.5, 2.25 and 2.625 divided
        // by 2.75, where the squared term vanishes and only the offset is left.
        EXPECT_NEAR(Tween::BounceOut(0.0f, 1.0f, 0.54545456f), 0.75f, 1e-7f);
        EXPECT_NEAR(Tween::BounceOut(0.0f, 1.0f, 0.8181818f), 0.9375f, 1e-7f);
        EXPECT_NEAR(Tween::BounceOut(0.0f, 1.0f, 0.95454544f), 0.984375f, 1e-7f);
    }

    TEST(TweenEase, TheClampTakesNaNToTheEnd)
    {
        // Clamp01 above passes NaN through, as both of its comparisons are false, so the expected
        // end is written out here instead of being taken from Shape.
        EXPECT_EQ(Tween::LinearCurve(2.0f, 4.0f, NAN), 4.0f);
        EXPECT_EQ(Tween::SpringCurve(2.0f, 4.0f, NAN), 4.0f);
    }

    TEST(TweenEase, OnlyKindsZeroToThirtyOneHaveACurve)
    {
        for (int32_t kind = 0; kind < Tween::kEaseKindCount; ++kind)
        {
            Ref<Tween::EaseFunction> curve = Tween::CurveOf(kind);
            ASSERT_NE(curve.Get(), nullptr) << kind;
            // Exact equality holds if both sides run the same function. The time lies inside the
            // run because at the ends linear, quadratic and cubic curves all agree and a mixed-up
            // lookup would go unseen.
            EXPECT_EQ(curve->Invoke(1.0f, 3.0f, 0.3f), kCurves[kind](1.0f, 3.0f, 0.3f)) << kind;
        }
        for (int32_t kind : { Tween::kNoEase, -1, 1000 })
            EXPECT_EQ(Tween::CurveOf(kind).Get(), nullptr) << kind;
    }
}
