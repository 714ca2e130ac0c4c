/*
 * Checks AnimationCurve with exact or tightly bounded numbers: interpolation, wrapping, clamping,
 * key editing, segment search and serialization, for float, Vector3f and Quaternionf. Helpers
 * build curves through AddKey and give reference values, mainly the smoothstep polynomial that
 * zero slopes produce. Evaluate and EvaluateClamped keep a cached segment, either in the curve
 * itself or in a Cache passed by the caller, while EvaluateUncached works without one. Many tests
 * therefore depend on call order: one call fills a cache, then an edit or a second time shows
 * whether the stored segment is reused, rebuilt or dropped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"
#include "Runtime/Core/Tests/ValueTreeTransfer.h"

namespace animation_curve_tests
{

namespace
{
using Curve = AnimationCurve<float>;
using Key = Keyframe<float>;
using Cache = Curve::Cache;

// Serves both as a time beyond any key and as the slope that turns a segment into a step.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Slopes default to zero, so a segment between two such keys follows the smoothstep shape scaled
// by the difference of their values.
Key MakeKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Key k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// Every key goes through AddKey, which returns -1 for a time already taken, so a duplicate in the
// list fails the test here. Coincident or non-finite times have to be written into the keys
// afterwards.
template<class T>
AnimationCurve<T> MakeCurve(std::initializer_list<Keyframe<T>> keys, int pre = Curve::kWrapClamp, int post = Curve::kWrapClamp)
{
    AnimationCurve<T> curve;
    for (const Keyframe<T>& k : keys)
        EXPECT_GE(curve.AddKey(k), 0);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

Curve Smoothstep(int pre = Curve::kWrapClamp, int post = Curve::kWrapClamp)
{
    return MakeCurve<float>({MakeKey(0, 0), MakeKey(1, 1)}, pre, post);
}

// 3s^2 - 2s^3: the shape of a zero-slope segment from (0, 0) to (1, 1).
float SmoothstepValue(float s) { return 3 * s * s - 2 * s * s * s; }

// Stricter than ==: 0.0f and -0.0f compare equal as floats but differ here, while two NaNs with
// the same bits match.
template<class T>
bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// The state of a Cache that no evaluation has filled. Its start of +infinity lies after every
// finite time, and tests use it to show that a call left the caller's cache alone.
bool IsInvalid(const Cache& c) { return c.index == 0 && c.time == kInf; }
}  // namespace

TEST(AnimationCurve, ZeroSlopeSegmentIsSmoothstepOnEveryPath)
{
    const Curve curve = Smoothstep();
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 0.999f})
    {
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(curve.Evaluate(t), SmoothstepValue(t));
        EXPECT_FLOAT_EQ(curve.EvaluateClamped(t), SmoothstepValue(t));
        EXPECT_FLOAT_EQ(curve.EvaluateUncached(t), SmoothstepValue(t));
    }
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    // A literal keeps this check independent of SmoothstepValue: 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.15625f);
}

TEST(AnimationCurve, OneKeyGivesItsValueAtEveryTime)
{
    for (int mode : {Curve::kWrapPingPong, Curve::kWrapRepeat, Curve::kWrapClamp})
    {
        // The slopes of 3 must have no effect with one key. The key range has zero length, so
        // wrapping by it has no meaningful answer and the value has to come back before any such
        // arithmetic, infinite times included.
        const Curve curve = MakeCurve<float>({MakeKey(2, 7, 3, 3)}, mode, mode);
        for (float t : {-kInf, -5.0f, 2.0f, 9.0f, kInf})
        {
            SCOPED_TRACE(t);
            EXPECT_EQ(curve.Evaluate(t), 7.0f);
            EXPECT_EQ(curve.EvaluateClamped(t), 7.0f);
            EXPECT_EQ(curve.EvaluateUncached(t), 7.0f);
        }
    }
    const Vector3f v(1, 2, 3);
    const AnimationCurve<Vector3f> vectors = MakeCurve<Vector3f>({Keyframe<Vector3f>(0, v)});
    EXPECT_EQ(vectors.EvaluateClamped(-kInf), v);
    EXPECT_EQ(vectors.EvaluateClamped(kInf), v);
    const Quaternionf q(0.5f, 0.5f, 0.5f, 0.5f);
    const AnimationCurve<Quaternionf> rotations = MakeCurve<Quaternionf>({Keyframe<Quaternionf>(0, q)});
    EXPECT_EQ(rotations.EvaluateClamped(kInf), q);
}

TEST(AnimationCurve, NoKeysGiveZeroAndAnEmptyRange)
{
    const Curve curve;
    for (float t : {-1.0f, 0.0f, 1.0f, kInf})
    {
        EXPECT_EQ(curve.Evaluate(t), 0.0f);
        EXPECT_EQ(curve.EvaluateClamped(t), 0.0f);
        EXPECT_EQ(curve.EvaluateUncached(t), 0.0f);
    }
    EXPECT_EQ(AnimationCurve<Vector3f>().EvaluateClamped(0.5f), Vector3f(0, 0, 0));
    // The empty quaternion curve gives four zeros, not the identity rotation with w = 1.
    EXPECT_EQ(AnimationCurve<Quaternionf>().EvaluateClamped(0.5f), Quaternionf(0, 0, 0, 0));

    // The empty range is inverted, first above second, so merging it with another range by minimum
    // and maximum leaves the other range unchanged.
    EXPECT_EQ(curve.GetRange().first, kInf);
    EXPECT_EQ(curve.GetRange().second, -kInf);
    const Curve keyed = MakeCurve<float>({MakeKey(-2, 0), MakeKey(0.5f, 1), MakeKey(3, 0)});
    EXPECT_EQ(keyed.GetRange().first, -2.0f);
    EXPECT_EQ(keyed.GetRange().second, 3.0f);
}

TEST(AnimationCurve, PlusInfinitySlopeHoldsTheLeftValueMinusInfinityDoesNot)
{
    // The step may be asked for from either end of the segment: here by the left key's outSlope,
    // in inStep by the right key's inSlope. Both hold the left key's value, so the comparisons can
    // be exact.
    const Curve outStep = MakeCurve<float>({MakeKey(0, 2, 0, kInf), MakeKey(1, 5)});
    const Curve inStep = MakeCurve<float>({MakeKey(0, 2), MakeKey(1, 5, kInf, 0)});
    for (const Curve* curve : {&outStep, &inStep})
    {
        for (float t : {0.0f, 0.3f, 0.5f, 0.999f})
        {
            SCOPED_TRACE(t);
            EXPECT_EQ(curve->Evaluate(t), 2.0f);
            EXPECT_EQ(curve->EvaluateClamped(t), 2.0f);
            EXPECT_EQ(curve->EvaluateUncached(t), 2.0f);
        }
        // The hold ends at the right key: its own time already gives 5.
        EXPECT_EQ(curve->Evaluate(1.0f), 5.0f);
    }

    const Curve minus = MakeCurve<float>({MakeKey(0, 2, 0, -kInf), MakeKey(1, 5)});
    // No particular result is claimed, only that the left value is not held. NaN also compares
    // unequal to 2, so it would satisfy this check.
    EXPECT_NE(minus.Evaluate(0.5f), 2.0f);
    EXPECT_NE(minus.EvaluateUncached(0.5f), 2.0f);

    // Per component: only x steps.
    Keyframe<Vector3f> a(0, Vector3f(0, 0, 0));
    a.outSlope = Vector3f(kInf, 0, 0);
    const AnimationCurve<Vector3f> vectors = MakeCurve<Vector3f>({a, Keyframe<Vector3f>(1, Vector3f(1, 1, 1))});
    // A quarter of the way along, y and z have the ordinary smoothstep value 0.15625, while x
    // stays at exactly 0 because its infinite slope must not spill into the other components.
    const Vector3f v = vectors.EvaluateClamped(0.25f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.15625f);
    EXPECT_FLOAT_EQ(v.z, 0.15625f);
    const Vector3f u = vectors.EvaluateUncached(0.25f);
    EXPECT_EQ(u.x, 0.0f);
    EXPECT_FLOAT_EQ(u.y, 0.15625f);
}

TEST(AnimationCurve, RepeatWrapsBothWays)
{
    const Curve curve = Smoothstep(Curve::kWrapRepeat, Curve::kWrapRepeat);
    // The keys span 0 to 1, so the equivalent time is t - floor(t): 3.5 becomes 0.5, and -2.6
    // becomes -2.6 + 3 = 0.4. The subtraction rounds, hence the tolerance below.
    const struct
    {
        float t, equivalent;
    } cases[] = {{1.0f, 0.0f}, {1.25f, 0.25f}, {3.5f, 0.5f}, {-0.25f, 0.75f}, {-2.6f, 0.4f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(curve.Evaluate(c.t), SmoothstepValue(c.equivalent), 1e-5f);
        // The uncached path counts the last key's time as inside the keys.
        if (c.t != 1.0f)
        {
            EXPECT_NEAR(curve.EvaluateUncached(c.t), SmoothstepValue(c.equivalent), 1e-5f);
        }
    }
    // The two paths differ at exactly the last key's time: the cached one has already wrapped to
    // the first key's 0, the uncached one still gives the last key's 1.
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(curve.EvaluateUncached(1.0f), 1.0f);

    // The cache holds the repeated segment at its real time.
    Cache cache;
    // 1.25 wraps to 0.25, and the shift of 1.25 - 0.25 = 1 moves the segment 0..1 to 1..2. A later
    // time in that span can then be served without wrapping: 1.75 is 0.75 past the cached start.
    curve.Evaluate(1.25f, &cache);
    EXPECT_EQ(cache.time, 1.0f);
    EXPECT_EQ(cache.timeEnd, 2.0f);
    EXPECT_TRUE(cache.Contains(1.75f));
    EXPECT_FLOAT_EQ(curve.Evaluate(1.75f, &cache), SmoothstepValue(0.75f));
}

namespace
{
// A curve of 2-7 keys at random times (the first anywhere in [-5, 5)), values and slopes.
Curve RandomCurve(MathTestRandom& random, int pre, int post)
{
    Curve curve;
    // The remainder is 0 to 5, which gives 2 to 7 keys; at least two are needed for a segment to
    // exist.
    const int keys = 2 + (int)(random.Next() % 6);
    float time = random.Range(-5.0f, 5.0f);
    for (int i = 0; i < keys; ++i)
    {
        curve.AddKey(MakeKey(time, random.Range(-2, 2), random.Range(-3, 3), random.Range(-3, 3)));
        // The step of at least 0.01 keeps the times distinct and ascending, so AddKey appends each
        // key and refuses none.
        time += random.Range(0.01f, 1.0f);
    }
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Every key's time and the float just below it, in the key range and repeated `periods`
// lengths before (a negative count: after) it, in ascending order. Repeats of the end keys
// are period boundaries, where which side a rounded time falls on is open.
struct KeyProbe
{
    float time;
    bool boundary;
    bool operator<(const KeyProbe& other) const { return time < other.time; }
};
std::vector<KeyProbe> KeyProbes(const Curve& curve, int periods)
{
    // One period is the distance from the first key to the last, the same length by which repeat
    // mode wraps.
    const float length = curve.GetRange().second - curve.GetRange().first;
    const int last = curve.GetKeyCount() - 1;
    std::vector<KeyProbe> probes;
    for (int p = 0; p <= std::abs(periods); ++p)
        for (int i = 0; i <= last; ++i)
        {
            // A negative count flips the sign, so the shift is added. With periods = -2, p = 2,
            // length 1.5 and a key at 0.5, the probe is 0.5 + 3 = 3.5. At p = 0 the key's own time
            // is kept unchanged.
            const float t = curve.GetKey(i).time - (float)(periods < 0 ? -p : p) * length;
            const bool boundary = p != 0 && (i == 0 || i == last);
            // The float just below a key is the last one that belongs to the segment before it, so
            // each pair of probes straddles a segment change as closely as float allows.
            probes.push_back({std::nextafter(t, -kInf), boundary});
            probes.push_back({t, boundary});
        }
    // The probes were added period by period, which for a positive count moves further back each
    // time, so they are not yet in ascending order.
    std::sort(probes.begin(), probes.end());
    return probes;
}
}  // namespace

// A repeated segment is cached at its real time; shifting it by t - w rounds, so its end can
// land a little past the first key (its start a little before the last), where the cache must
// not answer for the keys themselves.
TEST(AnimationCurve, RepeatedSegmentsCachedOutsideTheKeysNeverAnswerInsideThem)
{
    const Curve shifted = MakeCurve<float>({MakeKey(0.1f, 0), MakeKey(0.2f, 1)}, Curve::kWrapRepeat, Curve::kWrapClamp);
    // 0.09 wraps to about 0.19, so this call leaves the segment in the curve's own cache at about
    // 0 to 0.1. If a rounded end past 0.1 were trusted, the next call would read the end of that
    // segment, near 1, instead of the first key's 0.
    shifted.Evaluate(0.09f);
    EXPECT_EQ(shifted.Evaluate(0.1f), 0.0f);

    MathTestRandom random(29);
    for (int c = 0; c < 1500; ++c)
    {
        // Before the keys, swept forwards into them; after them, swept backwards into them.
        const bool pre = c % 2 == 0;
        const int modes[] = {Curve::kWrapPingPong, Curve::kWrapRepeat, Curve::kWrapClamp};
        const int other = modes[random.Next() % 3];
        // The side being swept repeats while the other side takes a random mode, so entering the
        // keys is tried against all three.
        const Curve curve = RandomCurve(random, pre ? Curve::kWrapRepeat : other, pre ? other : Curve::kWrapRepeat);
        std::vector<KeyProbe> probes = KeyProbes(curve, pre ? 2 : -2);
        // Sweeping towards the keys makes the last segment cached outside them the one that is
        // present when the first time inside is asked for.
        if (!pre)
            std::reverse(probes.begin(), probes.end());
        const auto range = curve.GetRange();
        for (const KeyProbe& probe : probes)
        {
            const float t = probe.time;
            // The reference value comes from a new cache for each probe, so nothing earlier can
            // affect it. The sweep uses the curve's own cache, carried from one probe to the next,
            // and boundary probes are still evaluated there because they shape that state.
            Cache fresh;
            const float expected = curve.Evaluate(t, &fresh);
            const float swept = curve.Evaluate(t);
            // Inside the keys both build the same segment unshifted: the same bits. Outside,
            // the sweep may keep a segment shifted from an earlier time, rounded apart.
            if (t >= range.first && t < range.second)
                ASSERT_EQ(swept, expected) << "curve " << c << " at " << t;
            else if (!probe.boundary)
                ASSERT_NEAR(swept, expected, 1e-3f) << "curve " << c << " at " << t;
        }
    }
}

TEST(AnimationCurve, PingPongAndUnknownModesEvaluateUncachedAndLeaveTheCache)
{
    const Curve pingPong = Smoothstep(Curve::kWrapPingPong, Curve::kWrapPingPong);
    // Ping-pong over 0..1 repeats every 2 and runs backwards in the second half: 1.25 gives 2 -
    // 1.25 = 0.75, 3.1 gives 4 - 3.1 = 0.9, and -0.25 mirrors to 0.25.
    const struct
    {
        float t, equivalent;
    } cases[] = {{1.25f, 0.75f}, {2.5f, 0.5f}, {-0.25f, 0.25f}, {3.1f, 0.9f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        Cache cache;
        EXPECT_NEAR(pingPong.Evaluate(c.t, &cache), SmoothstepValue(c.equivalent), 1e-5f);
        EXPECT_TRUE(IsInvalid(cache));
    }

    // A mode outside 0..2 wraps as repeat on the uncached path.
    const Curve unknown = Smoothstep(7, 7);
    // These times tell the modes apart: repeat maps 1.25 to 0.25 and -0.25 to 0.75, where
    // ping-pong would give the reverse.
    Cache cache;
    EXPECT_NEAR(unknown.Evaluate(1.25f, &cache), SmoothstepValue(0.25f), 1e-5f);
    EXPECT_NEAR(unknown.Evaluate(-0.25f, &cache), SmoothstepValue(0.75f), 1e-5f);
    EXPECT_TRUE(IsInvalid(cache));
}

TEST(AnimationCurve, ClampHoldsEndValuesAndReusesThePreClampCache)
{
    const Curve curve = MakeCurve<float>({MakeKey(0, 2, 0, 1), MakeKey(1, 5, 1, 0)});
    EXPECT_EQ(curve.Evaluate(-3.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(curve.Evaluate(40.0f), 5.0f);
    EXPECT_EQ(curve.EvaluateClamped(-3.0f), 2.0f);
    EXPECT_EQ(curve.EvaluateClamped(40.0f), 5.0f);

    Cache cache;
    EXPECT_EQ(curve.Evaluate(-5.0f, &cache), 2.0f);
    // The span before the first key starts 1000 ahead of the requested time, -5 - 1000, and ends
    // at that key. Any time within it is served from the cache, as -900 and -1004 show.
    EXPECT_EQ(cache.time, -1005.0f);
    EXPECT_EQ(cache.timeEnd, 0.0f);
    EXPECT_EQ(curve.Evaluate(-900.0f, &cache), 2.0f);
    EXPECT_EQ(curve.Evaluate(-1004.0f, &cache), 2.0f);
    EXPECT_EQ(cache.time, -1005.0f);  // served, not rebuilt
    // -1006 is before the cached start of -1005, so the span is built again from the new time:
    // -1006 - 1000 = -2006.
    EXPECT_EQ(curve.Evaluate(-1006.0f, &cache), 2.0f);
    EXPECT_EQ(cache.time, -2006.0f);

    // Infinite times give the end values and leave a cache that still serves finite times.
    Cache clampCache;
    // Taking 1000 from -infinity leaves -infinity, and offsets measured from such a start would be
    // infinite too. The finite evaluations after the loop show that no such span was kept.
    for (float t : {-kInf, kInf})
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(curve.Evaluate(t, &cache), t < 0 ? 2.0f : 5.0f);
        EXPECT_EQ(curve.EvaluateClamped(t, &clampCache), t < 0 ? 2.0f : 5.0f);
    }
    EXPECT_EQ(curve.Evaluate(-3.0f, &cache), 2.0f);
    EXPECT_EQ(curve.EvaluateClamped(-3.0f, &clampCache), 2.0f);
}

TEST(AnimationCurve, NonFiniteEndKeyTimesGiveZero)
{
    for (int which : {0, 1})
        for (float bad : {kInf, -kInf, kNaN})
        {
            Curve curve = MakeCurve<float>({MakeKey(0, 3), MakeKey(1, 4)});
            // The bad time is written straight into the key and the cache is then invalidated by
            // hand. With sound times the clamped ends would give 3 and 4; one non-finite end is
            // enough to give 0 before, between and after the keys.
            curve.GetKey(which == 0 ? 0 : 1).time = bad;
            curve.InvalidateCache();
            for (float t : {-1.0f, 0.5f, 2.0f})
                EXPECT_EQ(curve.Evaluate(t), 0.0f) << "key " << which << " at " << bad << ", t " << t;
        }
}

TEST(AnimationCurve, CoincidentKeysCachedSpanIsWidenedUncachedGivesLeftValue)
{
    const Curve curve = MakeCurve<float>({MakeKey(0, 1), MakeKey(1, 4)});
    Curve coincident = curve;
    coincident.GetKey(1).time = 0.0f;  // AddKey refuses a second key at one time
    coincident.GetKey(1).value = 3.0f;
    // The keys are now (0, 1), (0, 3) and (1, 4), so the new one is appended at index 2.
    EXPECT_EQ(coincident.AddKey(MakeKey(1, 4)), 2);

    // From a fresh cache the search stops at the first of the two keys.
    Cache cache;
    EXPECT_EQ(coincident.Evaluate(0.0f, &cache), 1.0f);
    EXPECT_EQ(cache.index, 0);
    // The stored times remain those of the two keys, an empty span, while the polynomial is built
    // for a length of 0.0001, which avoids dividing by zero.
    EXPECT_EQ(cache.time, 0.0f);
    EXPECT_EQ(cache.timeEnd, 0.0f);
    // The polynomial runs from 1 to 3 over 0.0001.
    EXPECT_NEAR(cache.Evaluate(0.00005f), 2.0f, 1e-3f);
    EXPECT_NEAR(cache.Evaluate(0.0001f), 3.0f, 1e-3f);

    EXPECT_EQ(coincident.EvaluateUncached(0.0f), 1.0f);
}

TEST(AnimationCurve, AddKeyKeepsOrderRefusesDuplicatesAndInvalidatesCaches)
{
    Curve curve;
    EXPECT_EQ(curve.AddKey(MakeKey(1, 10)), 0);
    EXPECT_EQ(curve.AddKey(MakeKey(3, 30)), 1);
    // The result is the index at which the key was inserted: 2 goes between 1 and 3, so it is 1,
    // and the key at 3 moves up.
    EXPECT_EQ(curve.AddKey(MakeKey(2, 20)), 1);
    EXPECT_EQ(curve.AddKey(MakeKey(0, 0)), 0);
    // A refused key must not overwrite the one already there; the loop below still expects 20 at
    // time 2, not 99.
    EXPECT_EQ(curve.AddKey(MakeKey(2, 99)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).time, float(i));
        EXPECT_EQ(curve.GetKey(i).value, 10.0f * i);
    }

    // Both own caches hold segment 1..2 before the new key lands inside it.
    curve.Evaluate(1.5f);
    curve.EvaluateClamped(1.5f);
    // The new key lands between the keys at 1 and 2. Had either cache survived, it would still
    // give 15, halfway from 10 to 20.
    EXPECT_EQ(curve.AddKey(MakeKey(1.5f, -7)), 2);
    EXPECT_EQ(curve.Evaluate(1.5f), -7.0f);
    EXPECT_EQ(curve.EvaluateClamped(1.5f), -7.0f);
}

TEST(AnimationCurve, SegmentSearchFromAnyHintMatchesTheBinarySearch)
{
    MathTestRandom random(7);
    Curve curve;
    float time = 0.0f;
    for (int i = 0; i < 64; ++i)
    {
        time += random.Range(0.01f, 1.0f);
        curve.AddKey(MakeKey(time, random.Range(-1, 1)));
    }
    const int n = curve.GetKeyCount();
    ASSERT_EQ(n, 64);

    // The probes cover each key's exact time, each midpoint and one time beyond either end.
    std::vector<float> probes;
    for (int i = 0; i < n; ++i)
    {
        probes.push_back(curve.GetKey(i).time);
        if (i + 1 < n)
            probes.push_back(0.5f * (curve.GetKey(i).time + curve.GetKey(i + 1).time));
    }
    probes.push_back(curve.GetKey(0).time - 1);
    probes.push_back(curve.GetKey(n - 1).time + 1);

    for (float t : probes)
    {
        // A plain linear scan gives the reference: the first key strictly later than t. A key's
        // own time thus belongs to the segment that starts there. Before the first key both
        // indices are 0, and past the last both are n - 1.
        int later = 0;
        while (later < n && !(t < curve.GetKey(later).time))
            ++later;
        const int expectedLhs = later > 0 ? later - 1 : 0;
        const int expectedRhs = later < n ? later : n - 1;
        // Hints of -1 and n lie outside the keys and must still lead to the right segment, since a
        // hint may only affect the speed of the search.
        for (int hint = -1; hint <= n; ++hint)
        {
            Cache cache;
            cache.index = hint;
            // -5 is not a valid index, so an output that FindSegment failed to write would be
            // caught.
            int lhs = -5, rhs = -5;
            curve.FindSegment(cache, t, lhs, rhs);
            ASSERT_EQ(lhs, expectedLhs) << "t " << t << " hint " << hint;
            ASSERT_EQ(rhs, expectedRhs) << "t " << t << " hint " << hint;
        }
    }
}

TEST(AnimationCurve, FillThenHitIsBitIdentical)
{
    MathTestRandom random(3);
    Curve curve;
    AnimationCurve<Vector3f> vectors;
    AnimationCurve<Quaternionf> rotations;
    for (int i = 0; i < 6; ++i)
    {
        // The random part is at most 0.3 of each 0.7 step, so neighbouring keys stay about 0.4 or
        // more apart and none is refused.
        const float t = i * 0.7f + random.Range(0, 0.3f);
        curve.AddKey(MakeKey(t, random.Range(-2, 2), random.Range(-3, 3), random.Range(-3, 3)));
        Keyframe<Vector3f> v(t, random.UnitVector());
        v.inSlope = random.UnitVector();
        v.outSlope = random.UnitVector();
        vectors.AddKey(v);
        Keyframe<Quaternionf> q(t, random.UnitQuaternion());
        q.inSlope = random.UnitQuaternion();
        q.outSlope = random.UnitQuaternion();
        rotations.AddKey(q);
    }
    for (int mode : {Curve::kWrapRepeat, Curve::kWrapClamp})
    {
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        int hits = 0;
        for (int i = 0; i < 200; ++i)
        {
            // The keys lie between 0 and 3.8, so this range also covers times well before and
            // after them.
            const float t = random.Range(-6, 10);
            SCOPED_TRACE(t);
            Cache cache;
            // The first call fills the cache and the second can be served from it. Equal bits
            // require both to reach the result through the same arithmetic, so a value does not
            // depend on what was cached.
            const float filled = curve.Evaluate(t, &cache);
            hits += cache.Contains(t);
            EXPECT_TRUE(SameBits(filled, curve.Evaluate(t, &cache)));

            AnimationCurve<Vector3f>::Cache vectorCache;
            const Vector3f v = vectors.EvaluateClamped(t, &vectorCache);
            EXPECT_TRUE(SameBits(v, vectors.EvaluateClamped(t, &vectorCache)));
            AnimationCurve<Quaternionf>::Cache rotationCache;
            const Quaternionf q = rotations.EvaluateClamped(t, &rotationCache);
            EXPECT_TRUE(SameBits(q, rotations.EvaluateClamped(t, &rotationCache)));
        }
        // The second call is a hit for nearly every time (a wrapped time can land on an
        // empty segment at the last key).
        EXPECT_GT(hits, 190) << "mode " << mode;
    }
}

TEST(AnimationCurve, EvaluationAllocatesNothing)
{
    MathTestRandom random(11);
    // Repeat before the keys and ping-pong after them make the loop below use both cached and
    // uncached evaluation.
    Curve curve = Smoothstep(Curve::kWrapRepeat, Curve::kWrapPingPong);
    AnimationCurve<Vector3f> vectors;
    for (int i = 0; i < 40; ++i)
    {
        // At i = 0 the time 1 is already taken and the key is refused, so the curve ends up with
        // 41 keys.
        curve.AddKey(MakeKey(1.0f + i * 0.1f, random.Range(-1, 1)));
        vectors.AddKey(Keyframe<Vector3f>(i * 0.1f, random.UnitVector()));
    }

    // Fixed storage: the snapshot itself must not allocate.
    struct Counts
    {
        // Three figures for each allocator, with one extra group for the fallback allocator.
        size_t values[3 * (MemoryManager::kMaxAllocators + 1)] = {};
        bool operator==(const Counts& o) const { return std::memcmp(values, o.values, sizeof(values)) == 0; }
    };
    const auto snapshot = [] {
        MemoryManager& manager = GetMemoryManager();
        Counts counts;
        int n = 0;
        const auto add = [&](const BaseAllocator* allocator) {
            counts.values[n++] = static_cast<size_t>(allocator->GetAllocationCount());
            counts.values[n++] = allocator->GetUsedBytes();
            // The peak can reveal a block taken and freed between the two snapshots, which the
            // used bytes alone would not show.
            counts.values[n++] = allocator->GetPeakUsedBytes();
        };
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
            add(manager.GetAllocator(i));
        add(manager.GetFallbackAllocator());
        return counts;
    };
    // The times are drawn before the first snapshot because the growing vector allocates.
    std::vector<float> times;
    for (int i = 0; i < 2000; ++i)
        times.push_back(random.Range(-10, 15));

    // Summing the results and checking the sum at the end keeps the evaluations from being
    // optimised away as unused.
    float sink = 0.0f;
    const Counts before = snapshot();
    for (float t : times)
    {
        sink += curve.Evaluate(t) + curve.EvaluateClamped(t) + curve.EvaluateUncached(t) + vectors.EvaluateClamped(t).x;
        sink += curve.WrapTimeIntoRange(t);
    }
    // Taken before the expectations, so that whatever they allocate is not counted.
    const Counts after = snapshot();
    EXPECT_TRUE(before == after);
    EXPECT_TRUE(std::isfinite(sink));
}

TEST(AnimationCurve, EditingOperations)
{
    {
        Curve curve = MakeCurve<float>({MakeKey(0, 0), MakeKey(1, 1), MakeKey(2, 2), MakeKey(3, 3), MakeKey(4, 4)});
        curve.Evaluate(2.5f);
        // The end index is exclusive: keys 1 and 2 go, and those at 0, 3 and 4 remain. The
        // evaluation before it cached segment 2..3, which would give 2 at time 2.0, where the new
        // segment 0..3 gives about 2.22.
        curve.RemoveKeys(1, 3);
        ASSERT_EQ(curve.GetKeyCount(), 3);
        EXPECT_EQ(curve.GetKey(1).time, 3.0f);
        EXPECT_NEAR(curve.Evaluate(2.0f), SmoothstepValue(2.0f / 3.0f) * 3.0f, 1e-5f);  // segment 0..3 now
        // Bounds outside the keys are limited to them, so this removes all that are left.
        curve.RemoveKeys(-4, 99);
        EXPECT_EQ(curve.GetKeyCount(), 0);
    }
    {
        Curve curve = MakeCurve<float>({MakeKey(0, 0), MakeKey(1, 1), MakeKey(2, 2), MakeKey(3, 3)});
        curve.GetKey(1).value = kInf;
        curve.GetKey(2).time = kNaN;
        curve.RemoveInvalidKeys();
        ASSERT_EQ(curve.GetKeyCount(), 2);
        EXPECT_EQ(curve.GetKey(0).time, 0.0f);
        EXPECT_EQ(curve.GetKey(1).time, 3.0f);

        // One NaN component is enough to make the whole key invalid.
        AnimationCurve<Vector3f> vectors = MakeCurve<Vector3f>(
            {Keyframe<Vector3f>(0, Vector3f(0, 0, 0)), Keyframe<Vector3f>(1, Vector3f(0, kNaN, 0)), Keyframe<Vector3f>(2, Vector3f(1, 1, 1))});
        vectors.RemoveInvalidKeys();
        ASSERT_EQ(vectors.GetKeyCount(), 2);
        EXPECT_EQ(vectors.GetKey(1).time, 2.0f);
    }
    {
        Curve curve = MakeCurve<float>({MakeKey(0, 1, 2, 2), MakeKey(1, 3, -4, -4)});
        const float before = curve.Evaluate(0.3f);
        // Doubling the times halves the slopes, since a slope is value per unit of time: 2 becomes
        // 1 and -4 becomes -2. The shape is kept, so 0.6 now gives what 0.3 gave.
        curve.ScaleTime(2.0f);
        EXPECT_EQ(curve.GetKey(1).time, 2.0f);
        EXPECT_EQ(curve.GetKey(0).outSlope, 1.0f);
        EXPECT_EQ(curve.GetKey(1).inSlope, -2.0f);
        EXPECT_NEAR(curve.Evaluate(0.6f), before, 1e-5f);  // not the stale cache
    }
    {
        Curve curve = MakeCurve<float>({MakeKey(0, 0, 5, 5), MakeKey(1, 2, 5, 5), MakeKey(3, 3, 5, 5)});
        // Each segment's two inner slopes become its rise over its length: (2 - 0) / 1 = 2, then
        // (3 - 2) / 2 = 0.5. The outermost slopes belong to no segment and stay at 5.
        curve.MakeLinear();
        EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
        EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
        EXPECT_EQ(curve.GetKey(1).outSlope, 0.5f);
        EXPECT_EQ(curve.GetKey(2).inSlope, 0.5f);
        EXPECT_EQ(curve.GetKey(0).inSlope, 5.0f);
        EXPECT_NEAR(curve.Evaluate(2.0f), 2.5f, 1e-5f);
        curve.MakeSegmentLinear(2);  // no segment 2: nothing happens
        EXPECT_EQ(curve.GetKey(2).outSlope, 5.0f);
    }
}

TEST(AnimationCurve, QuaternionCurvesAreNotNormalised)
{
    const AnimationCurve<Quaternionf> curve =
        MakeCurve<Quaternionf>({Keyframe<Quaternionf>(0, Quaternionf(0, 0, 0, 1)), Keyframe<Quaternionf>(1, Quaternionf(1, 0, 0, 0))});
    // Components are blended separately, so halfway gives (0.5, 0, 0, 0.5), whose length is about
    // 0.707. A normalised result would have x and w near 0.707.
    const Quaternionf q = curve.EvaluateClamped(0.5f);
    EXPECT_FLOAT_EQ(q.x, 0.5f);
    EXPECT_FLOAT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.y, 0.0f);
}

namespace
{
// Only declared in general, so using it with a type that has no specialisation below fails at link
// time.
template<class T> const char* ValueTypeName();
template<> const char* ValueTypeName<float>() { return "float"; }
template<> const char* ValueTypeName<Vector3f>() { return "Vector3f"; }
template<> const char* ValueTypeName<Quaternionf>() { return "Quaternionf"; }

template<class T>
void CheckWrittenForm()
{
    SCOPED_TRACE(ValueTypeName<T>());
    AnimationCurve<T> curve = MakeCurve<T>({Keyframe<T>(0, AnimationCurveZero<T>()), Keyframe<T>(1, AnimationCurveZero<T>())});
    // The three settings get different numbers so that values written under each other's names
    // would be noticed.
    curve.SetPreInfinity(1);
    curve.SetPostInfinity(0);
    curve.SetRotationOrder(3);
    ValueTreeWriter writer;
    writer.TransferRoot(curve);
    const ValueNode& root = writer.Root();
    EXPECT_EQ(root.typeName, "AnimationCurve");
    EXPECT_EQ(root.version, 2);
    std::vector<std::string> names;
    for (const ValueNode& c : root.children)
        names.push_back(c.name);
    // Comparing the whole list fixes the order of the fields as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"m_Curve", "m_PreInfinity", "m_PostInfinity", "m_RotationOrder"}));
    EXPECT_EQ(root.children[1].typeName, "int");
    EXPECT_EQ(root.children[1].value, 1.0);
    EXPECT_EQ(root.children[2].value, 0.0);
    EXPECT_EQ(root.children[3].value, 3.0);

    const ValueNode& keys = root.children[0];
    EXPECT_EQ(keys.typeName, "vector");
    // The vector node holds a size entry followed by its elements, so two keys make three children
    // and index 2 is the second key, at time 1.
    ASSERT_EQ(keys.children.size(), 3u);
    EXPECT_EQ(keys.children[0].name, "size");
    EXPECT_EQ(keys.children[0].value, 2.0);
    const ValueNode& key = keys.children[2];
    EXPECT_EQ(key.name, "data");
    EXPECT_EQ(key.typeName, "Keyframe");
    EXPECT_EQ(key.version, 2);
    ASSERT_EQ(key.children.size(), 4u);
    const char* const keyNames[] = {"time", "value", "inSlope", "outSlope"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(key.children[i].name, keyNames[i]);
        EXPECT_EQ(key.children[i].typeName, i == 0 ? "float" : ValueTypeName<T>());
    }
    EXPECT_EQ(key.children[0].value, 1.0);
}
}  // namespace

TEST(AnimationCurve, TransferWritesTheSerializedForm)
{
    CheckWrittenForm<float>();
    CheckWrittenForm<Vector3f>();
    CheckWrittenForm<Quaternionf>();
}

TEST(AnimationCurve, ReadRestoresTheCurveAndInvalidatesBothCaches)
{
    // Slopes numbered 1 to 6 make a swapped inSlope and outSlope, or a mixed-up key, visible after
    // reading.
    Curve source = MakeCurve<float>({MakeKey(0, 10, 1, 2), MakeKey(2, 20, 3, 4), MakeKey(5, -1, 5, 6)}, 0, 1);
    source.SetRotationOrder(2);
    ValueTreeWriter writer;
    writer.TransferRoot(source);

    Curve target = Smoothstep();
    Cache unused;
    // These two calls must come before the read: they fill the target's own caches with a segment
    // the read has to discard.
    EXPECT_FLOAT_EQ(target.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(target.EvaluateClamped(0.5f), 0.5f);
    ValueTreeReader reader(writer.Root());
    reader.TransferRoot(target);

    ASSERT_EQ(target.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(target.GetKey(i).time, source.GetKey(i).time);
        EXPECT_EQ(target.GetKey(i).value, source.GetKey(i).value);
        EXPECT_EQ(target.GetKey(i).inSlope, source.GetKey(i).inSlope);
        EXPECT_EQ(target.GetKey(i).outSlope, source.GetKey(i).outSlope);
    }
    EXPECT_EQ(target.GetPreInfinity(), 0);
    EXPECT_EQ(target.GetPostInfinity(), 1);
    EXPECT_EQ(target.GetRotationOrder(), 2);
    // The caches held segment 0..1 of the old keys.
    EXPECT_EQ(target.Evaluate(0.5f), source.Evaluate(0.5f, &unused));
    // A stale segment would still give 0.5 here, while the keys just read put the value above 10.
    EXPECT_EQ(target.EvaluateClamped(0.5f), source.EvaluateClamped(0.5f, &unused));
}

}  // namespace animation_curve_tests
