// The particle value types: MinMaxCurve's modes, holders and two-segment form, MinMaxGradient's
// modes and gradients, the random generator under its particle names, the polynomial forms
// with their integrals and ranges, and the cubic solver against GSL's.

#include <gtest/gtest.h>

#include <gsl/gsl_poly.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>

#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Curves/PolynomialCurve.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"

namespace particle_curve_tests
{
    // Slopes left out are 0, so two keys written with time and value alone are joined by an ease
    // curve that is flat at both ends, not by a straight line. A line needs matching slopes, as in
    // Key(0, 0, 0, 1) to Key(1, 1, 1, 0).
    Keyframe<float> Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
    {
        Keyframe<float> key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        return key;
    }

    // The keys go in as given, with no sorting here, so callers list them in ascending time. The
    // list's storage is a temporary that lasts until the call's full expression ends, which is
    // long enough for the copy into the curve.
    void SetKeys(AnimationCurve<float>& curve, std::initializer_list<Keyframe<float>> keys)
    {
        curve.AssignSorted(keys.begin(), (int)keys.size());
    }

    AnimationCurve<float> CurveOf(std::initializer_list<Keyframe<float>> keys)
    {
        AnimationCurve<float> curve;
        SetKeys(curve, keys);
        return curve;
    }

    // Leaving r at 0 selects the minimum side in the random modes, so tests of a maximum curve in
    // a two-curve mode must pass r = 1.
    float EvaluateAt(const MinMaxCurve& curve, float t, float r = 0.0f) { return curve.Evaluate(t, r); }

    // [SECTION] MinMaxCurve
    TEST(MinMaxCurveTest, ADefaultValueIsTheConstantOneWithoutCurves)
    {
        MinMaxCurve curve;
        EXPECT_EQ(kMinMaxCurveConstant, curve.GetMode());
        EXPECT_EQ(1.0f, curve.GetScalar());
        EXPECT_EQ(1.0f, curve.GetMinScalar());
        EXPECT_FALSE(curve.IsOptimized());
        EXPECT_EQ(nullptr, curve.FindMaxCurve());
        EXPECT_EQ(nullptr, curve.FindMinCurve());
    }

    // The default curve is the line from 0 to 1. Folding the scalar in multiplies its
    // coefficients, so at t = 0.5 the form gives 5 * 0.5 = 2.5 with no further multiplication.
    TEST(MinMaxCurveTest, ResetToACurveAllocatesTheRampAndFoldsTheScalarIn)
    {
        MinMaxCurve curve;
        curve.Reset(kMinMaxCurveCurve, 5.0f);
        ASSERT_NE(nullptr, curve.FindMaxCurve());
        EXPECT_EQ(nullptr, curve.FindMinCurve());
        EXPECT_EQ(2, curve.FindMaxCurve()->GetKeyCount());
        EXPECT_TRUE(curve.IsOptimized());
        EXPECT_FLOAT_EQ(2.5f, EvaluateAt(curve, 0.5f));
        const OptimizedPolynomialCurve& form = curve.GetOptimizedMaxCurve();
        // Coefficients run from the cubic term at index 0 down to the constant at index 3, so
        // index 2 is the slope.
        EXPECT_FLOAT_EQ(5.0f, form.segments[0][2]) << "the straight line of slope 5";
        EXPECT_EQ(0.0f, form.segments[0][0]);
        EXPECT_EQ(0.0f, form.segments[0][1]);

        // Held curves turn flat on the next reset, and stay held.
        curve.Reset(kMinMaxCurveConstant, 0.0f);
        ASSERT_NE(nullptr, curve.FindMaxCurve());
        EXPECT_EQ(0.0f, curve.FindMaxCurve()->GetKey(1).value) << "flat at 0 for a zero scalar";
        curve.Reset(kMinMaxCurveTwoCurves, 2.0f);
        ASSERT_NE(nullptr, curve.FindMinCurve());
        EXPECT_TRUE(curve.IsOptimized());
        // r = 1 reads the maximum curve. The result 1 = 2 * 0.5 shows that this reset made it the
        // ramp again, since a curve left flat at 0 would give 0.
        EXPECT_FLOAT_EQ(1.0f, EvaluateAt(curve, 0.5f, 1.0f));
    }

    // Curves that leave the optimized form evaluate as the key curve times the scalar.
    TEST(MinMaxCurveTest, CurvesOutsideTheTwoSegmentFormEvaluateTheirKeys)
    {
        // The optimized form has room for two segments that together cover 0 to 1. Four keys make
        // three segments, and a curve whose last key is at 0.9 would need an extra constant
        // stretch after it.
        const AnimationCurve<float> cases[] = {
            CurveOf({Key(0.0f, 0.0f), Key(0.3f, 1.0f), Key(0.6f, 0.2f), Key(1.0f, 0.7f)}),  // four keys
            CurveOf({Key(0.0f, 0.0f, 0.0f, 2.0f), Key(0.9f, 1.0f, 0.5f, 0.0f)}),            // ends at 0.9
        };
        for (const AnimationCurve<float>& keys : cases)
        {
            MinMaxCurve curve;
            curve.Reset(kMinMaxCurveCurve, 3.0f);
            // Writing through the reference changes the keys but not the coefficients or the flag
            // built by Reset, so the next line has to rebuild them before anything is evaluated.
            curve.GetMaxCurve() = keys;
            // The return value says whether the curves fit the two-segment form. Storing it in the
            // flag is what sends evaluation to the coefficients or to the keys.
            curve.optimized = curve.BuildOptimizedCurves();
            EXPECT_FALSE(curve.IsOptimized());
            // The samples include 0.95 and 1, which lie past the second case's last key, so the
            // held end value is compared too.
            for (float t : {0.0f, 0.15f, 0.45f, 0.8f, 0.95f, 1.0f})
                EXPECT_FLOAT_EQ(keys.Evaluate(t) * 3.0f, EvaluateAt(curve, t)) << t;
        }
    }

    // The middle key enters with slope 0 and leaves with slope -4. Just past it the two segments
    // therefore differ: at 0.3001 segment 0 is still about 1, while segment 1 is already about
    // 0.9996.
    TEST(MinMaxCurveTest, ThreeKeysSplitAtTheMiddleKey)
    {
        MinMaxCurve curve;
        curve.Reset(kMinMaxCurveCurve, 1.0f);
        SetKeys(curve.GetMaxCurve(), {Key(0.0f, 0.0f, 0.0f, 1.0f), Key(0.3f, 1.0f, 0.0f, -4.0f), Key(1.0f, 0.5f)});
        curve.optimized = curve.BuildOptimizedCurves();
        ASSERT_TRUE(curve.IsOptimized());
        const OptimizedPolynomialCurve& form = curve.GetOptimizedMaxCurve();
        EXPECT_EQ(0.3f, form.split);
        const float* s0 = form.segments[0];
        const float* s1 = form.segments[1];
        // Segment 0 is evaluated in t itself. The nested form repeats the evaluator's order of
        // operations, because the comparison below is exact and another order could round
        // differently.
        const float at03 = s0[3] + 0.3f * (s0[2] + 0.3f * (s0[1] + 0.3f * s0[0]));
        // Segment 1 takes the distance from the split, not t. The subtraction is done in float, so
        // u carries the same rounding as in the evaluator.
        const float u = 0.3001f - 0.3f;
        const float at03001 = s1[3] + u * (s1[2] + u * (s1[1] + u * s1[0]));
        EXPECT_EQ(at03, EvaluateAt(curve, 0.3f)) << "t equal to the split uses segment 0";
        EXPECT_EQ(at03001, EvaluateAt(curve, 0.3001f));
        for (float t : {0.1f, 0.3f, 0.5f, 0.9f})
            EXPECT_NEAR(curve.FindMaxCurve()->Evaluate(t), EvaluateAt(curve, t), 1e-5f) << t;
    }

    // An infinite slope cannot go into a cubic's coefficients without producing infinities or NaN,
    // so the segment becomes a constant: 0.25 * 2 = 0.5 right up to the next key. The samples stop
    // at 0.99, short of that key.
    TEST(MinMaxCurveTest, AnInfiniteOutSlopeHoldsTheKeyValue)
    {
        MinMaxCurve curve;
        curve.Reset(kMinMaxCurveCurve, 2.0f);
        SetKeys(curve.GetMaxCurve(), {Key(0.0f, 0.25f, 0.0f, __builtin_inff()), Key(1.0f, 1.0f)});
        curve.optimized = curve.BuildOptimizedCurves();
        ASSERT_TRUE(curve.IsOptimized());
        for (float t : {0.0f, 0.4f, 0.99f})
            EXPECT_EQ(0.5f, EvaluateAt(curve, t)) << t;
    }

    // The scalar lives in two places: the field, and multiplied into the coefficients. Assigning
    // the field leaves the coefficients as they were, so the result stays 1 * 0.5 until a rebuild
    // makes it 4 * 0.5 = 2. SetScalar does both steps.
    TEST(MinMaxCurveTest, TheOptimizedValueFollowsTheScalarOnlyAfterARebuild)
    {
        MinMaxCurve curve;
        curve.Reset(kMinMaxCurveCurve, 1.0f);
        curve.scalar = 4.0f;
        EXPECT_FLOAT_EQ(0.5f, EvaluateAt(curve, 0.5f)) << "the old scalar is folded into the form";
        curve.optimized = curve.BuildOptimizedCurves();
        EXPECT_FLOAT_EQ(2.0f, EvaluateAt(curve, 0.5f));
        curve.SetScalar(6.0f);
        EXPECT_FLOAT_EQ(3.0f, EvaluateAt(curve, 0.5f)) << "the setter rebuilds";
    }

    // The result is min + r * (max - min) per lane. For the constants 2 and 6, r = 0.25 gives 2 +
    // 0.25 * 4 = 3, and the times play no part.
    TEST(MinMaxCurveTest, RandomModesLerpByTheLaneRandomValue)
    {
        MinMaxCurve constants;
        constants.SetTwoConstants(2.0f, 6.0f);
        const float times[4] = {0.0f, 0.5f, 0.7f, 1.0f};
        const float randoms[4] = {0.0f, 0.25f, 0.5f, 1.0f};
        float out[4];
        constants.Evaluate4(times, randoms, out);
        EXPECT_EQ(2.0f, out[0]);
        EXPECT_EQ(3.0f, out[1]);
        EXPECT_EQ(4.0f, out[2]);
        EXPECT_EQ(6.0f, out[3]);

        // Between two curves: the ramp and a flat 1, times 2; unoptimized after four keys.
        for (bool optimized : {true, false})
        {
            MinMaxCurve curves;
            curves.Reset(kMinMaxCurveTwoCurves, 2.0f);
            // Both key lists describe the same flat 1. The longer one has three segments, which
            // forces the key path, so a single expected formula serves both paths.
            if (optimized)
                SetKeys(curves.GetMinCurve(), {Key(0.0f, 1.0f), Key(1.0f, 1.0f)});
            else
                SetKeys(curves.GetMinCurve(), {Key(0.0f, 1.0f), Key(0.3f, 1.0f), Key(0.6f, 1.0f), Key(1.0f, 1.0f)});
            curves.optimized = curves.BuildOptimizedCurves();
            EXPECT_EQ(optimized, curves.IsOptimized());
            curves.Evaluate4(times, randoms, out);
            // The maximum is the ramp, whose value is t, and the minimum is 1, so the lerp is 1 +
            // r * (t - 1), then doubled. Lane 2 gives 2 * (1 + 0.5 * (0.7 - 1)) = 1.7.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(2.0f * (1.0f + randoms[i] * (times[i] - 1.0f)), out[i], 1e-5f) << i;
        }
    }

    TEST(MinMaxCurveTest, AModeOutsideTheFourEvaluatesAsTheConstant)
    {
        MinMaxCurve curve;
        curve.SetConstant(7.0f);
        // The state is written directly to get a number that is none of the four modes. Evaluation
        // then falls back to the scalar, and nothing is allocated.
        curve.minMaxState = 9;
        EXPECT_FALSE(curve.BuildOptimizedCurves());
        EXPECT_EQ(7.0f, EvaluateAt(curve, 0.5f, 0.5f));
        EXPECT_EQ(nullptr, curve.FindMaxCurve());
        // A curve mode written past the setters without its curves reads the scalar too.
        curve.minMaxState = kMinMaxCurveTwoCurves;
        EXPECT_EQ(7.0f, EvaluateAt(curve, 0.5f, 0.5f));
    }

    // Each copy gets curves of its own. After a's maximum is changed to a flat 5, b still ends at
    // the ramp's 1, while c, assigned after the change, ends at 5.
    TEST(MinMaxCurveTest, CopiesOwnTheirCurves)
    {
        MinMaxCurve a;
        a.Reset(kMinMaxCurveTwoCurves, 3.0f);
        MinMaxCurve b(a);
        ASSERT_NE(a.FindMaxCurve(), b.FindMaxCurve());
        SetKeys(a.GetMaxCurve(), {Key(0.0f, 5.0f), Key(1.0f, 5.0f)});
        EXPECT_EQ(1.0f, b.FindMaxCurve()->GetKey(1).value);
        MinMaxCurve c;
        // c holds no curves at this point, so the assignment has to create them rather than
        // overwrite existing ones.
        c = a;
        EXPECT_EQ(5.0f, c.FindMaxCurve()->GetKey(1).value);
    }

    // [SECTION] MinMaxGradient
    Gradient TwoKeyGradient(const ColorRGBAf& from, const ColorRGBAf& to, int mode)
    {
        Gradient gradient;
        const GradientColorKey colors[2] = {{from, 0.0f}, {to, 1.0f}};
        // Alpha has a key list of its own, so the colours' alpha values are passed a second time
        // here; the gradient blends them separately from the colour keys.
        const GradientAlphaKey alphas[2] = {{from.a, 0.0f}, {to.a, 1.0f}};
        gradient.SetColorKeys(colors, 2);
        gradient.SetAlphaKeys(alphas, 2);
        gradient.SetMode(mode);
        return gradient;
    }

    // Gives the gradient's colour at t, already rounded to bytes. All four lanes get the same time
    // and the first is used. The rounding matters to callers that mix two gradients, because the
    // mix is done on bytes, not on floats.
    ColorRGBA32 Expected(const Gradient& gradient, float t)
    {
        const float times[4] = {t, t, t, t};
        ColorRGBAf c[4];
        gradient.Evaluate4(times, c);
        return ColorRGBA32::FromFloatColor(c[0]);
    }

    TEST(MinMaxGradientTest, ADefaultValueIsWhiteWithoutGradients)
    {
        MinMaxGradient gradient;
        EXPECT_EQ(kMinMaxGradientColor, gradient.GetMode());
        EXPECT_EQ(nullptr, gradient.FindMaxGradient());
        EXPECT_EQ(nullptr, gradient.FindMinGradient());
        const float t[4] = {0.0f, 0.2f, 0.6f, 1.0f};
        ColorRGBA32 out[4];
        gradient.Evaluate4(t, t, out);
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), out[2]);
    }

    TEST(MinMaxGradientTest, SetModeAllocatesWhatTheModeUses)
    {
        struct Case
        {
            // Modes 0 and 2 work from plain colours and need no gradient, 1 and 4 use the maximum
            // one alone, and 3 uses both. The number 7 allocates nothing.
            uint16_t mode;
            bool max, min;
        } cases[] = {{0, false, false}, {1, true, false}, {2, false, false}, {3, true, true}, {4, true, false}, {7, false, false}};
        for (const Case& c : cases)
        {
            // A new value for each case starts without gradients, so whatever is found afterwards
            // was allocated by this one SetMode call.
            MinMaxGradient gradient;
            gradient.SetMode(c.mode);
            EXPECT_EQ(c.max, gradient.FindMaxGradient() != nullptr) << c.mode;
            EXPECT_EQ(c.min, gradient.FindMinGradient() != nullptr) << c.mode;
        }
    }

    // The random value becomes an integer weight w = (int)(r * 255), but the product is divided by
    // 256. At r = 1 the quotient is 65153 / 256 = 254.5, which floors to 254, so the second
    // colour's 255 is not quite reached. At r = 0.5, w is 127 and 32513 / 256 floors to 127.
    TEST(MinMaxGradientTest, BetweenBlackAndWhiteTheTopRandomGivesTwoFiftyFour)
    {
        MinMaxGradient gradient;
        gradient.SetTwoColors(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        const float t[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        const float r[4] = {1.0f, 0.0f, 0.5f, 0.999f};
        ColorRGBA32 out[4];
        gradient.Evaluate4(t, r, out);
        EXPECT_EQ(254, out[0].r) << "w = 255: a + floor((255 * 255 + 128) / 256)";
        EXPECT_EQ(254, out[0].a);
        EXPECT_EQ(0, out[1].g);
        EXPECT_EQ(127, out[2].b);  // w = 127
    }

    // Each gradient mode against the gradients' own blend or fixed evaluation, for every pair
    // of blend modes of the gradients in use.
    TEST(MinMaxGradientTest, GradientModesAgreeWithTheGradientsOwnEvaluation)
    {
        const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 0.5f);
        const ColorRGBAf green(0.0f, 1.0f, 0.0f, 0.25f), white(1.0f, 1.0f, 1.0f, 1.0f);
        const float t[4] = {0.0f, 0.3f, 0.75f, 1.0f};
        const float r[4] = {0.9f, 0.1f, 0.6f, 0.4f};
        for (int maxMode : {Gradient::kModeBlend, Gradient::kModeFixed})
            for (int minMode : {Gradient::kModeBlend, Gradient::kModeFixed})
            {
                MinMaxGradient value;
                value.SetMode(kMinMaxGradientTwoGradients);
                value.GetMaxGradient() = TwoKeyGradient(red, blue, maxMode);
                value.GetMinGradient() = TwoKeyGradient(green, white, minMode);
                // These references are used across the SetMode calls below, so they rely on the
                // maximum gradient staying in place, with its keys, when the mode changes.
                const Gradient& hi = *value.FindMaxGradient();
                const Gradient& lo = *value.FindMinGradient();
                ColorRGBA32 out[4];
                value.Evaluate4(t, r, out);
                for (int i = 0; i < 4; ++i)
                {
                    const ColorRGBA32 a = Expected(lo, t[i]), b = Expected(hi, t[i]);
                    const int w = (int)(r[i] * 255.0f);
                    // The difference can be negative, so the expected value needs a floor and not
                    // C++'s integer division, which truncates toward zero. With both gradients
                    // blending, at t = 1 red goes from 255 to 0 with w = 102: -25882 / 256 =
                    // -101.1 floors to -102 and gives 153, where truncation would give 154.
                    EXPECT_EQ(a.r + (int)floorf(((b.r - a.r) * w + 128) / 256.0f), out[i].r) << maxMode << minMode << i;
                    EXPECT_EQ(a.a + (int)floorf(((b.a - a.a) * w + 128) / 256.0f), out[i].a) << maxMode << minMode << i;
                }
                // In this mode the random values are still passed but have no effect: the maximum
                // gradient is read at the time alone.
                value.SetMode(kMinMaxGradientGradient);
                value.Evaluate4(t, r, out);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(Expected(hi, t[i]), out[i]) << maxMode << i;
                // Here the roles swap: the same gradient is read at the random value, and the
                // particle's time has no effect.
                value.SetMode(kMinMaxGradientRandomColor);
                value.Evaluate4(t, r, out);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(Expected(hi, r[i]), out[i]) << "picked at the random value" << maxMode << i;
            }
    }

    // Table 0 is filled from the maximum gradient and table 1 from the minimum. The last sample of
    // a filled table sits at time 1. Which tables are written depends on the mode.
    TEST(MinMaxGradientTest, TheOptimizedTablesComeFromTheGradientsInUse)
    {
        MinMaxGradient value;
        value.SetMode(kMinMaxGradientTwoGradients);
        value.GetMaxGradient() = TwoKeyGradient(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1), Gradient::kModeBlend);
        GradientSampleTable tables[2];
        memset(tables, 0, sizeof(tables));
        value.BuildOptimized(tables);
        EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), tables[0].m_Colors[0]);
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), tables[1].m_Colors[0]) << "the default min gradient";
        EXPECT_EQ(1.0f, tables[0].m_Times[tables[0].m_Count - 1]);
        GradientSampleTable untouched[2];
        // Zeroing first makes the check below meaningful: a count still at 0 shows that the
        // two-colour mode wrote no table.
        memset(untouched, 0, sizeof(untouched));
        value.SetMode(kMinMaxGradientTwoColors);
        value.BuildOptimized(untouched);
        EXPECT_EQ(0, untouched[0].m_Count);
    }

    // [SECTION] Random values
    TEST(ParticleRandomTest, SeedingFollowsTheMultiplierChain)
    {
        XorshiftRandom random;
        // Each state word is the previous one times 1812433253, plus 1, modulo 2^32. From seed 0
        // that gives 0, 1, 1812433254 and so on, so even a zero seed does not leave the state all
        // zero, which a xorshift generator could not get out of.
        random.SetSeed(0);
        EXPECT_EQ(0u, random.x);
        EXPECT_EQ(1u, random.y);
        EXPECT_EQ(1812433254u, random.z);
        EXPECT_EQ(1900727103u, random.w);
        uint32_t bits;
        // Copying the bytes reads the float's bit pattern without breaking the aliasing rules, and
        // so pins the constant to the exact bit.
        memcpy(&bits, &XorshiftRandom::kInverseMax23, 4);
        EXPECT_EQ(0x34000001u, bits) << "the float nearest to 1 / 8388607";
        // The constant is 2^-23 * (1 + 2^-23). Times 2^23 - 1 this is 1 - 2^-46, which rounds to 1
        // in float. Draws therefore include 1 itself, and code that scales a draw to an index or
        // weight must allow for it.
        EXPECT_EQ(1.0f, (float)0x7FFFFFu * XorshiftRandom::kInverseMax23) << "23 one-bits draw 1";
    }

    // Seeding is a fixed chain from one number, so the first draw is a pure function of the seed
    // and can be had without keeping a generator. The comparison is exact: both ways must give the
    // same float, or a value would change with the path that computes it.
    TEST(ParticleRandomTest, TheClosedFormIsTheFirstDrawForEverySeed)
    {
        const uint32_t seeds[] = {0u, 1u, 1234u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF0u + kParticleRandomStartSpeed,
                                  0x80000000u + kParticleRandomRotationSign, 0x12345678u + kParticleRandomGravityModifier};
        for (uint32_t seed : seeds)
        {
            XorshiftRandom random;
            random.SetSeed(seed);
            EXPECT_EQ(random.GetFloat(), Random01FromSeed(seed)) << seed;
        }
        float four[4];
        // The per-setting constant is added to each lane's seed in unsigned arithmetic, so
        // 0xFFFFFFFF passes through zero instead of overflowing.
        const uint32_t base[4] = {7u, 0xFFFFFFFFu, 99u, 0x80000000u};
        Random01FromSeed4(base, kParticleRandomInheritVelocity, four);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Random01FromSeed(base[i] + kParticleRandomInheritVelocity), four[i]) << "the sum wraps";
    }

    // A stream is a generator seeded with the particle's seed plus the setting's constant. Its
    // first draw equals the closed form, so a setting needing one value and one needing several
    // agree on the first; later draws need the stream's state.
    TEST(ParticleRandomTest, AStreamStartsAtTheClosedFormAndContinuesTheGenerator)
    {
        const uint32_t seeds[4] = {5u, 0xFFFFFFFEu, 1000u, 0x7FFFFFFFu};
        XorshiftRandom4 four = ParticleRandomStream4(seeds, kParticleRandomGravityModifier);
        float first[4], second[4];
        four.GetFloat(first);
        four.GetFloat(second);
        for (int i = 0; i < 4; ++i)
        {
            XorshiftRandom one = ParticleRandomStream(seeds[i], kParticleRandomGravityModifier);
            EXPECT_EQ(Random01FromSeed(seeds[i] + kParticleRandomGravityModifier), first[i]) << i;
            EXPECT_EQ(one.GetFloat(), first[i]) << i;
            EXPECT_EQ(one.GetFloat(), second[i]) << "the second draw continues lane " << i;
        }
        // The constants keep settings apart: with the same particle seed, another constant starts
        // another sequence.
        EXPECT_NE(Random01FromSeed(seeds[0] + kParticleRandomStartSpeed), first[0]) << "another setting, another value";
    }

    // This is the other way to fill four lanes: from one seed with a fixed step, not from four
    // particle seeds. The chosen seed is 256 below the wrap, so lanes 1 to 3 start at 111, 478 and
    // 845.
    TEST(ParticleRandomTest, TheFourLaneFormSeedsLaneIWithSeedPlus367I)
    {
        XorshiftRandom4 four;
        four.SetSeed(0xFFFFFF00u);
        float draws[4];
        four.GetFloat(draws);
        for (uint32_t i = 0; i < 4; ++i)
        {
            XorshiftRandom lane;
            lane.SetSeed(0xFFFFFF00u + 367u * i);
            EXPECT_EQ(lane.GetFloat(), draws[i]) << i;
        }
    }

    // [SECTION] Polynomial forms
    float Simpson(const AnimationCurve<float>& curve, float from, float to, int steps = 2000)
    {
        // Simpson's rule needs an even number of steps, which the callers' 2000 and 200 are.
        // Interior points weigh 4 when odd and 2 when even, and the sum is kept in double so that
        // thousands of small terms do not lose digits.
        const double h = (to - from) / steps;
        double sum = curve.Evaluate(from) + curve.Evaluate(to);
        for (int i = 1; i < steps; ++i)
            sum += (i % 2 ? 4.0 : 2.0) * curve.Evaluate((float)(from + i * h));
        return (float)(sum * h / 3.0);
    }

    TEST(PolynomialCurveTest, TheRampIntegratesToAHalfAndASixth)
    {
        // Slope 1 on both sides of the segment makes the curve exactly f(t) = t, whose integral is
        // t^2 / 2 and double integral t^3 / 6.
        const AnimationCurve<float> ramp = CurveOf({Key(0.0f, 0.0f, 0.0f, 1.0f), Key(1.0f, 1.0f, 1.0f, 0.0f)});
        PolynomialCurve form;
        form.BuildFromCurve(ramp, 1.0f);
        EXPECT_EQ(1, form.segmentCount);
        // The last segment's end lies a little past 1, so t = 1 falls inside it and not on its
        // border.
        EXPECT_EQ(1.01f, form.times[0]);
        // Integrate and DoubleIntegrate rewrite the coefficients in place. Each therefore starts
        // from its own copy of the plain form, and the result must be read with the matching
        // evaluator.
        PolynomialCurve integral = form;
        integral.Integrate();
        const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float v[4];
        integral.EvaluateIntegral4(one, v);
        EXPECT_NEAR(0.5f, v[0], 1e-6f);
        PolynomialCurve doubleIntegral = form;
        doubleIntegral.DoubleIntegrate();
        doubleIntegral.EvaluateDoubleIntegral4(one, v);
        EXPECT_NEAR(1.0f / 6.0f, v[0], 1e-6f);
    }

    // Before the first key and after the last one the curve holds its value, which costs one
    // constant segment on each side. With the scalar 2 these are 1 * 2 = 2 and 3 * 2 = 6. The
    // times are segment ends, not starts.
    TEST(PolynomialCurveTest, KeysInsideTheRangeAddConstantEnds)
    {
        const AnimationCurve<float> inner = CurveOf({Key(0.2f, 1.0f), Key(0.8f, 3.0f)});
        PolynomialCurve form;
        form.BuildFromCurve(inner, 2.0f);
        ASSERT_EQ(3, form.segmentCount);
        EXPECT_EQ(0.2f, form.times[0]);
        EXPECT_EQ(0.8f, form.times[1]);
        EXPECT_EQ(1.01f, form.times[2]);
        EXPECT_EQ(2.0f, form.segments[0][3]);
        EXPECT_EQ(6.0f, form.segments[2][3]);
        EXPECT_EQ(0.0f, form.segments[2][2]);
    }

    // The limit is eight segments, not a number of keys. Nine keys from 0 to 1 make eight. Eight
    // keys from 0.1 to 0.8 make seven, but with the two constant ends they come to nine and do not
    // fit.
    TEST(PolynomialCurveTest, NineKeysFitAndTenDoNot)
    {
        AnimationCurve<float> nine, ten;
        for (int i = 0; i < 9; ++i)
            nine.AddKey(Key(i / 8.0f, (float)(i % 3)));
        for (int i = 0; i < 10; ++i)
            ten.AddKey(Key(i / 9.0f, (float)(i % 3)));
        EXPECT_TRUE(PolynomialCurve::IsSupported(nine));
        EXPECT_FALSE(PolynomialCurve::IsSupported(ten));
        EXPECT_FALSE(PolynomialCurve::IsSupported(CurveOf({Key(0.1f, 0), Key(0.2f, 0), Key(0.3f, 0), Key(0.4f, 0),
                                                            Key(0.5f, 0), Key(0.6f, 0), Key(0.7f, 0), Key(0.8f, 0)})))
            << "seven segments plus both constant ends";
        PolynomialCurve form;
        form.BuildFromCurve(nine, 1.0f);
        EXPECT_EQ(8, form.segmentCount);
        MinMaxCurve curve;
        curve.Reset(kMinMaxCurveCurve, 1.0f);
        // The keys are swapped without a rebuild, and the answer still follows them: support is
        // judged from the curves as they are now, not from the optimized flag.
        curve.GetMaxCurve() = ten;
        EXPECT_FALSE(curve.SupportsPolynomialForm());
        curve.GetMaxCurve() = nine;
        EXPECT_TRUE(curve.SupportsPolynomialForm());
    }

    // The closed forms against numeric integration of the key curve.
    TEST(PolynomialCurveTest, IntegralsAgreeWithSimpsonIntegration)
    {
        // The three cover different shapes: a single cubic, 4t(1 - t)^2; a curve with both
        // constant ends that dips below zero; and a three-key curve that also fits the two-segment
        // form and is reused for it below.
        const AnimationCurve<float> curves[] = {
            CurveOf({Key(0.0f, 0.0f, 0.0f, 4.0f), Key(1.0f, 0.0f)}),
            CurveOf({Key(0.1f, 1.0f, 0.0f, -2.0f), Key(0.45f, -0.5f, 1.0f, 1.0f), Key(0.7f, 2.0f, 3.0f, 0.0f)}),
            CurveOf({Key(0.0f, 0.5f, 0.0f, 1.0f), Key(0.3f, 1.0f, 0.0f, -1.0f), Key(1.0f, 0.2f, 0.5f, 0.0f)}),
        };
        for (const AnimationCurve<float>& keys : curves)
        {
            PolynomialCurve integral;
            integral.BuildFromCurve(keys, 1.5f);
            PolynomialCurve doubleIntegral = integral;
            integral.Integrate();
            doubleIntegral.DoubleIntegrate();
            for (float t : {0.05f, 0.3f, 0.5f, 0.9f, 1.0f})
            {
                const float times[4] = {t, t, t, t};
                float v[4], dv[4];
                integral.EvaluateIntegral4(times, v);
                doubleIntegral.EvaluateDoubleIntegral4(times, dv);
                // The factor 1.5 is applied to the reference because building the form has already
                // folded it into the coefficients.
                EXPECT_NEAR(1.5f * Simpson(keys, 0.0f, t), v[0], 2e-4f) << t;
                // The double integral is the integral of the integral: t * I(t) - integral of s f(s).
                double outer = 0.0;
                const int n = 400;
                for (int i = 0; i < n; ++i)
                {
                    // The outer integral uses the midpoint rule: each of the 400 strips is sampled
                    // at its centre and weighted by t / n.
                    const float s = (i + 0.5f) * t / n;
                    outer += 1.5 * Simpson(keys, 0.0f, s, 200) * (t / n);
                }
                EXPECT_NEAR((float)outer, dv[0], 2e-4f) << t;
            }
        }
        // The optimized two-segment form integrates the same.
        MinMaxCurve curve;
        curve.Reset(kMinMaxCurveCurve, 1.5f);
        curve.GetMaxCurve() = curves[2];
        curve.optimized = curve.BuildOptimizedCurves();
        ASSERT_TRUE(curve.IsOptimized());
        MinMaxOptimizedPolynomialCurves optimized;
        optimized.Build(curve);
        // Copied before Integrate runs, since both operations work in place on the same
        // coefficients.
        MinMaxOptimizedPolynomialCurves optimizedDouble = optimized;
        optimized.Integrate();
        optimizedDouble.DoubleIntegrate();
        MinMaxPolynomialCurves general;
        general.Build(curve);
        general.DoubleIntegrate();
        // 0.2 lies in the first segment, 0.3 on the split and the others in the second, where the
        // area gathered before the split has to be carried over.
        for (float t : {0.2f, 0.3f, 0.65f, 1.0f})
        {
            EXPECT_NEAR(1.5f * Simpson(curves[2], 0.0f, t), optimized.max.EvaluateIntegral(t), 2e-4f) << t;
            const float times[4] = {t, t, t, t};
            float dv[4];
            general.max.EvaluateDoubleIntegral4(times, dv);
            // Both sides are closed forms of the same curve, so the tolerance can be far tighter
            // than against numeric integration.
            EXPECT_NEAR(dv[0], optimizedDouble.max.EvaluateDoubleIntegral(t), 1e-5f) << t;
        }
    }

    // A single constant's range is widened to take in 0, so 3 gives 0 to 3 and -2 gives -2 to 0.
    // Two constants are put in order but not widened: 5 and 1 give 1 to 5. A negative scalar turns
    // the ramp's range over.
    TEST(PolynomialCurveTest, ValueRanges)
    {
        struct Case
        {
            const char* what;
            MinMaxCurveMode mode;
            float minScalar, scalar;
            bool ramp;
            float min, max;
        } cases[] = {
            {"constant 3", kMinMaxCurveConstant, 3.0f, 3.0f, false, 0.0f, 3.0f},
            {"constant -2", kMinMaxCurveConstant, -2.0f, -2.0f, false, -2.0f, 0.0f},
            {"constants 5, 1", kMinMaxCurveTwoConstants, 5.0f, 1.0f, false, 1.0f, 5.0f},
            {"ramp times -2", kMinMaxCurveCurve, -2.0f, -2.0f, true, -2.0f, 0.0f},
        };
        for (const Case& c : cases)
        {
            MinMaxCurve curve;
            curve.Reset(c.mode, c.scalar);
            // Reset takes one scalar, so the minimum has to be set separately for the two-constant
            // case.
            if (c.mode == kMinMaxCurveTwoConstants)
                curve.SetTwoConstants(c.minScalar, c.scalar);
            const MinMaxCurveRange range = curve.FindValueRange();
            EXPECT_FLOAT_EQ(c.min, range.min) << c.what;
            EXPECT_FLOAT_EQ(c.max, range.max) << c.what;
        }
        // The interior maximum at u = 1/3 counts, not only the key values.
        MinMaxCurveRange range{__builtin_inff(), -__builtin_inff()};
        // The range passed in starts empty, with the minimum above the maximum, and the call
        // widens it. Both keys are 0, but 4u(1 - u)^2 reaches 4 * 1/3 * 4/9 = 16/27 between them,
        // so the search has to solve for where the slope is zero.
        FindCurveValueRange(range, CurveOf({Key(0.0f, 0.0f, 0.0f, 4.0f), Key(1.0f, 0.0f, 0.0f, 0.0f)}));
        EXPECT_NEAR(0.0f, range.min, 1e-6f);
        EXPECT_NEAR(16.0f / 27.0f, range.max, 1e-5f);
    }

    TEST(PolynomialCurveTest, IntegralRangesHoldZeroAndTheExtrema)
    {
        // A curve that stays positive: the integral rises from 0, so its minimum is 0.
        MinMaxCurve positive;
        positive.Reset(kMinMaxCurveCurve, 1.0f);
        SetKeys(positive.GetMaxCurve(), {Key(0.0f, 1.0f), Key(1.0f, 2.0f)});
        positive.optimized = positive.BuildOptimizedCurves();
        const MinMaxCurveRange up = positive.FindIntegralRange();
        EXPECT_EQ(0.0f, up.min);
        // With flat slopes at both keys the curve is symmetric about its midpoint, so its mean is
        // (1 + 2) / 2 and the area up to t = 1 is 1.5.
        EXPECT_NEAR(1.5f, up.max, 1e-5f);
        // One that goes negative and back: the integral's minimum lies inside, where the
        // curve crosses 0 (at t = 0.5 for the line -1 .. 1: -0.25).
        for (bool optimized : {true, false})
        {
            MinMaxCurve dip;
            dip.Reset(kMinMaxCurveCurve, 1.0f);
            // Both lists lie on the same line, -1 + 2t. The two inner keys change nothing in the
            // shape but take the curve out of the two-segment form, so both range searches are run
            // on one function.
            if (optimized)
                SetKeys(dip.GetMaxCurve(), {Key(0.0f, -1.0f, 0.0f, 2.0f), Key(1.0f, 1.0f, 2.0f, 0.0f)});
            else
                SetKeys(dip.GetMaxCurve(), {Key(0.0f, -1.0f, 0.0f, 2.0f), Key(0.25f, -0.5f, 2.0f, 2.0f),
                                            Key(0.75f, 0.5f, 2.0f, 2.0f), Key(1.0f, 1.0f, 2.0f, 0.0f)});
            dip.optimized = dip.BuildOptimizedCurves();
            EXPECT_EQ(optimized, dip.IsOptimized());
            const MinMaxCurveRange range = dip.FindIntegralRange();
            // The integral is t^2 - t, lowest at 0.5 with -0.25 and back to 0 at t = 1. At 1.01 it
            // is 1.0201 - 1.01 = 0.0101, the larger maximum expected of the general form below.
            EXPECT_NEAR(-0.25f, range.min, 1e-4f) << optimized;
            // The general form's last segment ends at 1.01, where its value is also taken.
            EXPECT_NEAR(optimized ? 0.0f : 0.0101f, range.max, 1e-4f) << optimized;
            const MinMaxCurveRange twice = dip.FindDoubleIntegralRange();
            EXPECT_LT(twice.min, 0.0f);
            // The double integral t^3 / 3 - t^2 / 2 starts at 0 and stays below it for the rest of
            // the range, so the maximum is exactly the starting value.
            EXPECT_EQ(0.0f, twice.max);
        }
        MinMaxCurve constants;
        constants.SetTwoConstants(-4.0f, 2.0f);
        // For a constant c the double integral is c * t^2 / 2, so at t = 1 the pair gives -4 / 2 =
        // -2 and 2 / 2 = 1.
        EXPECT_EQ(-2.0f, constants.FindDoubleIntegralRange().min);
        EXPECT_EQ(1.0f, constants.FindDoubleIntegralRange().max);
    }

    // [SECTION] The cubic solver
    TEST(SolveCubicTest, ThreeRootsComeLargestFirst)
    {
        // The solver returns how many roots it wrote, so the counts are asserted first and entries
        // past the count are not read.
        float roots[3];
        ASSERT_EQ(3, SolveCubic(1.0f, -6.0f, 11.0f, -6.0f, roots));
        EXPECT_NEAR(3.0f, roots[0], 1e-5f);
        EXPECT_NEAR(2.0f, roots[1], 1e-5f);
        EXPECT_NEAR(1.0f, roots[2], 1e-5f);
        // Lower degrees: a quadratic, a line, nothing.
        ASSERT_EQ(2, SolveCubic(0.0f, 1.0f, -3.0f, 2.0f, roots));
        EXPECT_NEAR(2.0f, roots[0], 1e-6f);
        EXPECT_NEAR(1.0f, roots[1], 1e-6f);
        ASSERT_EQ(1, SolveCubic(0.0f, 0.0f, 2.0f, -1.0f, roots));
        EXPECT_EQ(0.5f, roots[0]);
        EXPECT_EQ(0, SolveCubic(0.0f, 0.0f, 0.0f, 1.0f, roots));
        EXPECT_EQ(0, SolveCubic(0.0f, 1.0f, 0.0f, 1.0f, roots));
        // Without a quadratic or linear term the one real root still comes out: x^3 + 1.
        ASSERT_EQ(1, SolveCubic(1.0f, 0.0f, 0.0f, 1.0f, roots));
        EXPECT_NEAR(-1.0f, roots[0], 1e-6f);
        // A triple root: (x - 2)^3.
        ASSERT_GE(SolveCubic(1.0f, -6.0f, 12.0f, -8.0f, roots), 1);
        // Rounding may report a triple root once or several times, so the count is held to a
        // minimum and the first root is read, with a wider tolerance than for separate roots.
        EXPECT_NEAR(2.0f, roots[0], 1e-4f);
    }

    TEST(SolveCubicTest, RandomCubicsAgreeWithGsl)
    {
        // The fixed seed repeats the same cubics on every run with a given standard library, so a
        // failure can be reproduced.
        std::mt19937 generator(230);
        std::uniform_real_distribution<float> coefficient(-10.0f, 10.0f);
        for (int i = 0; i < 2000; ++i)
        {
            // Separate declarators are evaluated from left to right, which fixes which draw
            // becomes which coefficient. As arguments of one call their order would be
            // unspecified.
            float a = coefficient(generator), b = coefficient(generator), c = coefficient(generator), d = coefficient(generator);
            // The reference below divides by a, so a leading coefficient close to zero would give
            // huge coefficients and roots; it is replaced by 1.
            if (fabsf(a) < 0.01f)
                a = 1.0f;
            double x[3];
            // GSL solves x^3 + ax^2 + bx + c, hence the division, done in double. It returns 1 or
            // 3 and stores the roots in ascending order. With one root x[1] and x[2] stay unset,
            // so code below must look at the count before reading them.
            const int expected = gsl_poly_solve_cubic((double)b / a, (double)c / a, (double)d / a, &x[0], &x[1], &x[2]);
            float roots[3];
            const int count = SolveCubic(a, b, c, d, roots);
            // A pair of roots GSL finds double may come out as none here when the
            // discriminant rounds below zero; otherwise the counts agree.
            const bool nearDouble = expected == 3 && (fabs(x[0] - x[1]) < 1e-2 || fabs(x[1] - x[2]) < 1e-2);
            if (!nearDouble)
            {
                ASSERT_EQ(expected, count) << a << " " << b << " " << c << " " << d;
            }
            // Reached with different counts just for the nearly double roots let through above;
            // the roots could not be paired then.
            if (count != expected)
                continue;
            // The deflation starts from the largest root rounded to float: the others carry
            // an error relative to its size.
            std::sort(roots, roots + count);
            // Starting at 1 keeps the tolerance from shrinking below 1e-3 when all roots are
            // small; a largest root of 40 widens it to 0.04.
            double scale = 1.0;
            for (int k = 0; k < count; ++k)
                scale = fmax(scale, fabs(x[k]));
            for (int k = 0; k < count; ++k)
                EXPECT_NEAR(x[k], roots[k], 1e-3 * scale) << a << " " << b << " " << c << " " << d << " root " << k;
        }
    }
}
