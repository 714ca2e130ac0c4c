// The easing curves against their closed forms (worked out here in double precision), their
// cache, the end values and a zero duration; the timer and counter steps; eased moves; the
// Bézier and Catmull-Rom path forms over positions and transforms; and the value text.
#include "Game/Tests/GameTestSupport.h"

#include <cmath>
#include <functional>
#include <vector>

#include "Game/Common/EaseFunctions.h"
#include "Game/Common/ValueText.h"
#include "Managed/UI/Widgets/Text.h"

namespace ease_functions_tests
{
    using namespace game_test;
    using game::EaseFunction;
    using game::EaseFunctions;
    using MorvaEngine::Vector3;
    using Points = EaseFunctions::Points;

    // Float values written out in double. This one is about 4.4e-8 above the true pi/2, far below
    // the tolerance of 2e-5 used for the curves.
    constexpr double kHalfPi = 1.5707963705062866;  // the single-precision pi/2
    constexpr double kPi = 3.1415927410125732;

    // The closed form of each curve, from its own definition.
    double Closed(int kind, double s, double c, double e, double d)
    {
        // All five are progress clamped at the end: m and t run from 0 to 1, h from 0 to 2 over
        // the two halves, u from -1 to 0, and v from -1 to 0 in the second half. With e = 3 and d
        // = 4, m = t = 0.75, h = 1.5, u = -0.25 and v = -0.5. The duration must be above zero, as
        // each form divides by it.
        const double m = std::min(e, d) / d;
        const double t = e > d ? 1 : e / d;
        const double h = e > d ? 2 : e / (d / 2);
        const double u = e > d ? 0 : e / d - 1;
        const double v = h - 2;
        switch (kind)
        {
            case 0: return s + c * m;
            case 1: return s + c * t * t;
            case 2: return s - c * t * (t - 2);
            // The two halves meet at h = 1, where both give s + c / 2. With s = 2, c = 5, d = 4
            // and e = 3, h is 1.5 and the second half gives 2 - 2.5 * (0.5 * -1.5 - 1) = 6.375.
            case 3: return h < 1 ? s + c / 2 * h * h : s - c / 2 * ((h - 1) * (h - 3) - 1);
            case 4: return s + c * std::pow(t, 3);
            case 5: return s + c * (std::pow(u, 3) + 1);
            case 6: return h < 1 ? s + c / 2 * std::pow(h, 3) : s + c / 2 * (std::pow(v, 3) + 2);
            case 7: return s + c * std::pow(t, 4);
            // u is zero or negative, so an even power of it is positive and has to be subtracted,
            // while the odd powers in cases 5 and 11 keep their sign and are added. The same holds
            // for v in cases 6, 9 and 12.
            case 8: return s - c * (std::pow(u, 4) - 1);
            case 9: return h < 1 ? s + c / 2 * std::pow(h, 4) : s - c / 2 * (std::pow(v, 4) - 2);
            case 10: return s + c * std::pow(t, 5);
            case 11: return s + c * (std::pow(u, 5) + 1);
            case 12: return h < 1 ? s + c / 2 * std::pow(h, 5) : s + c / 2 * (std::pow(v, 5) + 2);
            case 13: return s + c - c * std::cos(m * kHalfPi);
            case 14: return s + c * std::sin(m * kHalfPi);
            case 15: return s - c / 2 * (std::cos(kPi * m) - 1);
            // Exponential curves do not quite touch their ends: at m = 0 the power is 2^-10, so
            // with s = 2 and c = 5 the curve starts at 2 + 5 / 1024, about 2.00488. The start and
            // end test allows for this offset.
            case 16: return s + c * std::pow(2.0, 10 * (m - 1));
            case 17: return s + c * (1 - std::pow(2.0, -10 * m));
            case 18: return h < 1 ? s + c / 2 * std::pow(2.0, 10 * (h - 1)) : s + c / 2 * (2 - std::pow(2.0, -10 * (h - 1)));
            // The clamp of t to 1 keeps the root's argument from going negative once the elapsed
            // time is past the duration.
            case 19: return s - c * (std::sqrt(1 - t * t) - 1);
            case 20: return s + c * std::sqrt(1 - u * u);
            case 21: return h < 1 ? s - c / 2 * (std::sqrt(1 - h * h) - 1) : s + c / 2 * (std::sqrt(1 - v * v) + 1);
        }
        // A kind without a form here fails its test, because EXPECT_NEAR never accepts a NaN.
        return NAN;
    }

    // Only for kinds from 0 to kKindCount - 1; for others Get returns null and there is nothing to
    // invoke.
    float Ease(int kind, float s, float c, float e, float d) { return EaseFunctions::Get(kind)->Invoke(s, c, e, d); }

    class EaseTest : public GameTest {};

    TEST_F(EaseTest, KindsOutsideTheTableHaveNoCurveAndEachKindIsCached)
    {
        EXPECT_EQ(EaseFunctions::Get(EaseFunctions::kKindCount).Get(), nullptr);
        EXPECT_EQ(EaseFunctions::Get(-1).Get(), nullptr);
        for (int kind = 0; kind < EaseFunctions::kKindCount; ++kind)
        {
            ASSERT_NE(EaseFunctions::Get(kind).Get(), nullptr) << kind;
            // Compares addresses, so two calls must return the very same object and not just an
            // equal curve.
            EXPECT_EQ(EaseFunctions::Get(kind).Get(), EaseFunctions::Get(kind).Get()) << kind;
            if (kind > 0)
                EXPECT_NE(EaseFunctions::Get(kind).Get(), EaseFunctions::Get(kind - 1).Get()) << kind;
        }
    }

    class EaseCurveTest : public EaseTest, public ::testing::WithParamInterface<int> {};

    TEST_P(EaseCurveTest, MatchesItsClosedFormAtSamplePointsAndPastTheEnd)
    {
        const int kind = GetParam();
        const float s = 2.0f, c = 5.0f, d = 4.0f;
        // With a duration of 4 the in-out curves change halves at 2.0, so 1.9 and 2.1 check both
        // sides of the seam. The 6.0 lies past the end, where the curve must hold its last value.
        for (float e : { 0.0f, 0.3f, 1.0f, 1.9f, 2.0f, 2.1f, 3.0f, 3.7f, 4.0f, 6.0f })
            EXPECT_NEAR(Ease(kind, s, c, e, d), Closed(kind, s, c, e, d), 2e-5) << "e = " << e;
        // A negative change runs the same curve downwards.
        EXPECT_NEAR(Ease(kind, 1.0f, -3.0f, 1.3f, 2.0f), Closed(kind, 1.0, -3.0, 1.3, 2.0), 2e-5);
    }

    TEST_P(EaseCurveTest, StartsAtTheStartEndsAtTheEndAndAZeroDurationIsTheEnd)
    {
        const int kind = GetParam();
        const float s = 2.0f, c = 5.0f, d = 4.0f;
        const bool expoStart = kind == 16 || kind == 18, expoEnd = kind == 17 || kind == 18;
        const double offset = std::pow(2.0, -10);
        // Kind 18 applies the exponential to half the change, so its offset is half as large: 2 +
        // 2.5 / 1024, about 2.00244, against 2.00488 for kind 16. Kind 18 is tested first, so
        // expoStart here means 16 only.
        const double first = kind == 18 ? s + c / 2 * offset : expoStart ? s + c * offset : s;
        const double last = kind == 18 ? s + c / 2 * (2 - offset) : expoEnd ? s + c * (1 - offset) : s + c;
        EXPECT_NEAR(Ease(kind, s, c, 0.0f, d), first, 1e-5);
        EXPECT_NEAR(Ease(kind, s, c, d, d), last, 1e-5);
        EXPECT_NEAR(Ease(kind, s, c, 2 * d, d), last, 1e-5);
        // A negative duration counts as zero. The result is exactly s + c = 7 even for the
        // exponential kinds, which stop about 0.005 or 0.002 short when they run normally. Closed
        // cannot be used here, as it would divide by the zero.
        for (float zero : { 0.0f, -1.0f })
            for (float e : { 0.0f, 1.0f })
                EXPECT_EQ(Ease(kind, s, c, e, zero), s + c) << "duration " << zero << ", elapsed " << e;
    }

    // Range leaves out its upper bound, so this runs kinds 0 to kKindCount - 1.
    INSTANTIATE_TEST_SUITE_P(Kinds, EaseCurveTest, ::testing::Range(0, EaseFunctions::kKindCount));

    TEST_F(EaseTest, QuadInOutIsHalfWayAtHalfTime)
    {
        EXPECT_FLOAT_EQ(Ease(3, 2.0f, 5.0f, 2.0f, 4.0f), 4.5f);
    }

    // [SECTION] Sequences
    std::vector<float> Values(const EaseFunctions::Steps& steps, size_t limit = 100)
    {
        std::vector<float> out;
        Ref<System::Collections::Generic::IEnumerator<float>> e = steps->GetEnumerator();
        // The limit is tested before MoveNext, so an endless sequence stops after that many items
        // and is not stepped once more.
        while (out.size() < limit && Ref<System::Collections::IEnumerator>(e)->MoveNext())
            out.push_back(e->get_Current());
        return out;
    }
    std::vector<Vector3> PointsOf(const Points& points, size_t limit = 100, const std::function<void(size_t)>& between = nullptr)
    {
        std::vector<Vector3> out;
        Ref<System::Collections::Generic::IEnumerator<Vector3>> e = points->GetEnumerator();
        while (out.size() < limit && Ref<System::Collections::IEnumerator>(e)->MoveNext())
        {
            out.push_back(e->get_Current());
            // Runs after the point is stored and before the next step, with the number of points
            // taken so far. A change made in it can therefore affect the next point at the
            // earliest.
            if (between)
                between(out.size());
        }
        return out;
    }
    bool Near(Vector3 a, Vector3 b, float tolerance = 1e-4f)
    {
        return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
    }
    Ref<Array<Vector3>> Nodes(std::initializer_list<Vector3> points)
    {
        Ref<Array<Vector3>> nodes = Array<Vector3>::New((int32_t)points.size());
        int32_t i = 0;
        for (Vector3 p : points)
            nodes->at(i++) = p;
        return nodes;
    }
    // The Bernstein form of the Bézier curve at t.
    Vector3 Bernstein(const std::vector<Vector3>& p, double t)
    {
        // Needs at least one control point: size() is unsigned and would wrap on an empty list.
        const size_t n = p.size() - 1;
        double x = 0, y = 0, z = 0;
        for (size_t i = 0; i <= n; ++i)
        {
            // Builds n over i one factor at a time. For n = 3 and i = 2 it goes 1, then 1 * 2 / 1
            // = 2, then 2 * 3 / 2 = 3.
            double binomial = 1;
            for (size_t k = 1; k <= i; ++k)
                binomial = binomial * (double)(n - i + k) / (double)k;
            // At t = 0 and t = 1 one of the powers is 0 to the 0, which std::pow gives as 1, so
            // the curve starts and ends exactly on its outer points.
            const double w = binomial * std::pow(t, (double)i) * std::pow(1 - t, (double)(n - i));
            x += w * p[i].x, y += w * p[i].y, z += w * p[i].z;
        }
        return Vector3((float)x, (float)y, (float)z);
    }

    TEST_F(EaseTest, TimerStepsAddTheFrameTimeAndYieldTheFirstTimePastTheDuration)
    {
        // Steps of 0.4 do not land on 1.0, so the last value is 1.2. A curve fed with it clamps
        // and so still reaches its end.
        Engine().deltaTime = 0.4f;
        const std::vector<float> steps = Values(EaseFunctions::TimerSteps(1.0f));
        ASSERT_EQ(steps.size(), 4u);
        const float expected[] = { 0.0f, 0.4f, 0.8f, 1.2f };
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(steps[i], expected[i]) << i;
        EXPECT_TRUE(Values(EaseFunctions::TimerSteps(0.0f)).empty());
        EXPECT_TRUE(Values(EaseFunctions::TimerSteps(-2.0f)).empty());
        Engine().deltaTime = 0.0f;
    }

    TEST_F(EaseTest, CountStepsRunToTheEndInclusive)
    {
        EXPECT_EQ(Values(EaseFunctions::CountSteps(0, 3, 1)), (std::vector<float>{ 0, 1, 2, 3 }));
        // After 5 the next value would be 7, past the end of 6, so an end that the step does not
        // hit is left out.
        EXPECT_EQ(Values(EaseFunctions::CountSteps(1, 6, 2)), (std::vector<float>{ 1, 3, 5 }));
        EXPECT_TRUE(Values(EaseFunctions::CountSteps(4, 3, 1)).empty());
    }

    TEST_F(EaseTest, ASequenceEnumeratedTwiceStartsOver)
    {
        // Holds a sequence, not a running enumerator: each GetEnumerator has to begin with fresh
        // state, or the second pass would come out empty.
        EaseFunctions::Steps counter = EaseFunctions::CountSteps(0, 2, 1);
        EXPECT_EQ(Values(counter), (std::vector<float>{ 0, 1, 2 }));
        EXPECT_EQ(Values(counter), (std::vector<float>{ 0, 1, 2 }));
        Points move = EaseFunctions::MoveSequence(EaseFunctions::Get(0), Vector3(0, 0, 0), Vector3(3, 6, 9), 2);
        const std::vector<Vector3> first = PointsOf(move);
        const std::vector<Vector3> second = PointsOf(move);
        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_TRUE(Near(first[i], second[i])) << i;
    }

    TEST_F(EaseTest, ASlicedLinearMoveYieldsSlicesPlusTwoPointsEndingOnTheEnd)
    {
        const Vector3 start(1, -2, 4), end(7, 10, -2);
        // Two slices cut the way into three equal parts of (2, 4, -2), which gives the start, two
        // points between and the end.
        const std::vector<Vector3> points = PointsOf(EaseFunctions::MoveSequence(EaseFunctions::Get(0), start, end, 2));
        ASSERT_EQ(points.size(), 4u);
        EXPECT_TRUE(Near(points[0], start));
        EXPECT_TRUE(Near(points[1], Vector3(3, 2, 2)));
        EXPECT_TRUE(Near(points[2], Vector3(5, 6, 0)));
        // Compared exactly, unlike the points before it: a finished move must stand on the end
        // without a rounding error.
        EXPECT_EQ(points[3].x, end.x);
        EXPECT_EQ(points[3].y, end.y);
        EXPECT_EQ(points[3].z, end.z);
        // The timed form follows the frame time; the distance is taken at the first step.
        Engine().deltaTime = 0.5f;
        // A frame time of 0.5 over 1 second gives times 0, 0.5 and 1.0. Kind 3 is half way at half
        // time, so the middle point is the midpoint (4, 4, 1).
        const std::vector<Vector3> timed = PointsOf(EaseFunctions::MoveSequence(EaseFunctions::Get(3), start, end, 1.0f));
        ASSERT_EQ(timed.size(), 3u);
        EXPECT_TRUE(Near(timed[1], Vector3(4, 4, 1)));
        EXPECT_TRUE(Near(timed[2], end));
        Engine().deltaTime = 0.0f;
    }

    TEST_F(EaseTest, ALinearBezierSequenceIsTheBernsteinCurveAndFollowsAMovedTransform)
    {
        const std::vector<Vector3> control = { Vector3(0, 0, 0), Vector3(4, 8, 0), Vector3(10, -2, 3), Vector3(12, 6, 1) };
        const std::vector<Vector3> points = PointsOf(EaseFunctions::BezierSequence(EaseFunctions::Get(0), Nodes({ control[0], control[1], control[2], control[3] }), 4));
        ASSERT_EQ(points.size(), 6u);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(Near(points[i], Bernstein(control, (double)i / 5.0))) << i;
        // A single node makes no curve, so the sequence is empty instead of repeating that node.
        EXPECT_TRUE(PointsOf(EaseFunctions::BezierSequence(EaseFunctions::Get(0), Nodes({ control[0] }), 4)).empty());

        // Installed before the transforms are made, since the test relies on positions being kept
        // and read back.
        fake_engine::SpatialFakes::Get().Install();
        Ref<Array<Ref<MorvaEngine::Transform>>> transforms = Array<Ref<MorvaEngine::Transform>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            transforms->at(i) = Engine().CreateGameObject("node")->get_transform();
            transforms->at(i)->set_position(control[(size_t)i]);
        }
        std::vector<Vector3> moved = { control[0], control[1], control[2] };
        // Two slices give t = 0, 1/3, 2/3 and 1. The last node moves after the second point, so
        // the point at 1/3 lies on the old curve and the one at 2/3 on the new curve. This holds
        // only if the positions are read at each step and not copied at the start.
        const std::vector<Vector3> followed = PointsOf(EaseFunctions::BezierSequence(EaseFunctions::Get(0), transforms, 2), 100, [&](size_t n) {
            if (n == 2)
            {
                transforms->at(2)->set_position(Vector3(20, 20, 20));
                moved[2] = Vector3(20, 20, 20);
            }
        });
        ASSERT_EQ(followed.size(), 4u);
        EXPECT_TRUE(Near(followed[1], Bernstein({ control[0], control[1], control[2] }, 1.0 / 3.0)));
        EXPECT_TRUE(Near(followed[2], Bernstein(moved, 2.0 / 3.0)));
        EXPECT_TRUE(Near(followed[3], Vector3(20, 20, 20)));
    }

    TEST_F(EaseTest, ACatmullRomSequencePassesEveryNodeAndLoopsOnlyWhenAsked)
    {
        const Ref<Array<Vector3>> nodes = Nodes({ Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3(5, 5, 0), Vector3(0, 5, 2) });
        const int32_t slices = 2;
        const std::vector<Vector3> open = PointsOf(EaseFunctions::CatmullRomSequence(nodes, slices, false));
        // The first node comes once, then each of the three segments adds slices + 1 = 3 points,
        // the last of them on the next node: 10 in all, with the nodes at 0, 3, 6 and 9.
        ASSERT_EQ(open.size(), 1u + 3u * (slices + 1));
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(open[(size_t)(i * (slices + 1))], nodes->at(i))) << i;
        EXPECT_TRUE(Near(open.back(), nodes->at(3)));
        // The looped path never ends by itself, so the limit of 20 is what stops the loop. Four
        // segments of 3 points bring it back to node 0 at index 12 and to node 1 at 15.
        const std::vector<Vector3> loop = PointsOf(EaseFunctions::CatmullRomSequence(nodes, slices, true), 20);
        ASSERT_EQ(loop.size(), 20u);  // no end
        EXPECT_TRUE(Near(loop[(size_t)(4 * (slices + 1))], nodes->at(0)));  // back on node 0 after the closing segment
        EXPECT_TRUE(Near(loop[(size_t)(5 * (slices + 1))], nodes->at(1)));
        EXPECT_TRUE(PointsOf(EaseFunctions::CatmullRomSequence(Nodes({ Vector3(1, 1, 1) }), slices, false)).empty());
    }

    // [SECTION] The value text
    TEST_F(EaseTest, TheValueTextShowsTheDecimalValue)
    {
        Ref<game::ValueText> value = AddScript<game::ValueText>("value");
        // SetValue writes into this label, so it is assigned before the first call.
        value->text = AddScriptTo<MorvaEngine::UI::Text>(value->get_gameObject());
        value->SetValue(-5);
        EXPECT_EQ(Utf8(value->text->get_text()), "-5");
        value->SetValue(0);
        EXPECT_EQ(Utf8(value->text->get_text()), "0");
        // The largest int32_t value: all ten digits must show, with no separators between them.
        value->SetValue(2147483647);
        EXPECT_EQ(Utf8(value->text->get_text()), "2147483647");
    }
}
