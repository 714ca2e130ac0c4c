// Mixing root-motion records: gating by root-motion flag, human flag and mask; weighted sums
// and layer blends.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MotionMixing.h"

namespace kinetra_motion_mixing_tests
{

using namespace kinetra;

namespace
{
    // The divisor n is the length of (0.1 * seed, 0.5, 0, 0.9), so the rotation is a unit
    // quaternion for every seed. Both translation and rotation depend on the seed, so transforms
    // from different seeds never compare equal in SameX.
    xform MakeX(float seed)
    {
        const float n = sqrtf(0.01f * seed * seed + 0.25f + 0.81f);
        return xform(float3(seed, 1.0f, -seed), float4(0.1f * seed / n, 0.5f / n, 0.0f, 0.9f / n),
                     float3(1.0f, 1.0f, 1.0f, 1.0f));
    }

    // Apart from the fixed delta time, the fields follow the seed, so records from two seeds
    // differ in every group that Compare looks at. The seven transforms use seeds from seed to
    // seed + 6, which makes a mix-up between two of them inside one record show as well.
    MotionOutput MakeMotion(float seed)
    {
        MotionOutput o;
        o.m_DeltaTime = 0.25f;
        o.m_Velocity = float4(seed, 2.0f * seed, 0.0f, 0.0f);
        o.m_AngularVelocity = float4(0.0f, seed, 0.0f, 0.0f);
        o.m_BodyX = MakeX(seed);
        o.m_CurrentX = MakeX(seed + 1.0f);
        o.m_StartX = MakeX(seed + 2.0f);
        o.m_StopX = MakeX(seed + 3.0f);
        o.m_LeftFootDeltaX = MakeX(seed + 4.0f);
        o.m_RightFootDeltaX = MakeX(seed + 5.0f);
        o.m_TargetX = MakeX(seed + 6.0f);
        o.m_LeftFootSpeedT = seed;
        o.m_LeftFootSpeedQ = 2.0f * seed;
        o.m_RightFootSpeedT = 3.0f * seed;
        o.m_RightFootSpeedQ = 4.0f * seed;
        o.m_GravityWeight = 0.5f * seed;
        o.m_HorizontalMotionWeight = 0.25f * seed;
        return o;
    }

    // Exact comparison is intended: a group that gating leaves alone must keep its very values,
    // not merely close ones. A quaternion and its negation count as different here, and a NaN
    // makes the result false.
    bool SameX(const xform& a, const xform& b)
    {
        return a.t.x == b.t.x && a.t.y == b.t.y && a.t.z == b.t.z && a.q.x == b.q.x && a.q.y == b.q.y &&
               a.q.z == b.q.z && a.q.w == b.q.w && a.s.x == b.s.x && a.s.y == b.s.y && a.s.z == b.s.z;
    }

    // Which groups of two records are equal.
    struct Same
    {
        bool root, target, leftFoot, rightFoot, horizontal;
    };
    // A flag is true only if all fields sampled for its group match, so a change to any one of
    // them clears it. Velocity is sampled by x and angular velocity by y, the components
    // MakeMotion fills from the seed. The delta time is not compared.
    Same Compare(const MotionOutput& a, const MotionOutput& b)
    {
        Same s;
        s.root = a.m_Velocity.x == b.m_Velocity.x && a.m_AngularVelocity.y == b.m_AngularVelocity.y &&
                 a.m_GravityWeight == b.m_GravityWeight && SameX(a.m_BodyX, b.m_BodyX) &&
                 SameX(a.m_CurrentX, b.m_CurrentX) && SameX(a.m_StartX, b.m_StartX) && SameX(a.m_StopX, b.m_StopX);
        s.target = SameX(a.m_TargetX, b.m_TargetX);
        s.leftFoot = SameX(a.m_LeftFootDeltaX, b.m_LeftFootDeltaX) && a.m_LeftFootSpeedT == b.m_LeftFootSpeedT &&
                     a.m_LeftFootSpeedQ == b.m_LeftFootSpeedQ;
        s.rightFoot = SameX(a.m_RightFootDeltaX, b.m_RightFootDeltaX) && a.m_RightFootSpeedT == b.m_RightFootSpeedT &&
                      a.m_RightFootSpeedQ == b.m_RightFootSpeedQ;
        s.horizontal = a.m_HorizontalMotionWeight == b.m_HorizontalMotionWeight;
        return s;
    }

    // Writes all three bits, set or cleared, so a case never depends on what a new mask holds for
    // them. Other bits keep the state the mask is constructed with.
    HumanPoseMask MaskOf(bool root, bool leftFoot, bool rightFoot)
    {
        HumanPoseMask m;
        m.Set(kMaskRootBit, root);
        m.Set(kMaskLeftFootGoalBit, leftFoot);
        m.Set(kMaskRightFootGoalBit, rightFoot);
        return m;
    }
}

// Each operation, under each gating, changes exactly the gated groups.
TEST(MotionMixing, GatingSelectsTheParts)
{
    struct Case
    {
        bool r, h, rootBit, leftBit, rightBit;
        Same unchanged;
    };
    // The last five columns are root, target, left foot, right foot and horizontal; true means
    // untouched. The root group changes through the first flag whatever the mask says, or through
    // the second flag with the root bit. The target needs the second flag and the root bit, each
    // foot the second flag and its own bit, and the horizontal weight just the second flag.
    const Case cases[] = {
        {false, false, true, true, true, {true, true, true, true, true}},
        {true, false, true, true, true, {false, true, true, true, true}},
        {false, true, false, true, false, {true, true, false, true, false}},
        {false, true, false, false, true, {true, true, true, false, false}},
        {false, true, true, false, false, {false, false, true, true, false}},
        {true, true, false, false, false, {false, true, true, true, false}},
    };
    // Seed 2 against seed 1 in the starting record: a half-weight mix moves each gated field, so a
    // group that stays equal was really skipped.
    const MotionOutput input = MakeMotion(2.0f);
    for (const Case& c : cases)
    {
        const HumanPoseMask mask = MaskOf(c.rootBit, c.leftBit, c.rightBit);
        const MotionOutput before = MakeMotion(1.0f);
        // The sum starts from the filled record, not from a zeroed one, so that skipped groups can
        // be compared with it. Only changed or unchanged matters here; the summed values are
        // checked in the next test.
        MotionOutput sum = before;
        AccumulateMotionOutput(sum, input, c.r, c.h, mask, 0.5f);
        FinishMotionOutput(sum, c.r, c.h, mask, 0.5f);
        MotionOutput blended = before;
        BlendMotionOutputLayer(blended, input, c.r, c.h, mask, 0.5f);
        MotionOutput copied = before;
        BlendMotionOutputLayer(copied, input, c.r, c.h, mask, 1.0f);
        for (const MotionOutput* result : {&sum, &blended, &copied})
        {
            const Same s = Compare(*result, before);
            EXPECT_EQ(s.root, c.unchanged.root) << c.r << c.h << c.rootBit;
            EXPECT_EQ(s.target, c.unchanged.target) << c.r << c.h << c.rootBit;
            EXPECT_EQ(s.leftFoot, c.unchanged.leftFoot) << c.r << c.h << c.leftBit;
            EXPECT_EQ(s.rightFoot, c.unchanged.rightFoot) << c.r << c.h << c.rightBit;
            EXPECT_EQ(s.horizontal, c.unchanged.horizontal) << c.r << c.h;
        }
        // A full-weight layer is an exact copy of what it touches.
        const Same fromLayer = Compare(copied, input);
        // Groups the layer skipped still hold seed 1 values, which never equal the seed 2 input,
        // so matching the input is the exact opposite of being unchanged.
        EXPECT_EQ(fromLayer.root, !c.unchanged.root);
        EXPECT_EQ(fromLayer.leftFoot, !c.unchanged.leftFoot);
    }
}

TEST(MotionMixing, SumFillsTheMissingWeightWithIdentity)
{
    const HumanPoseMask full = FullHumanPoseMask();
    const MotionOutput input = MakeMotion(1.0f);
    // A total of 0.4 leaves 0.6 to be filled with identity; 1.5 is above one and leaves nothing to
    // fill.
    for (const float total : {0.4f, 1.5f})
    {
        MotionOutput sum;
        sum.m_DeltaTime = 0.75f;
        ZeroMotionOutput(sum);
        EXPECT_EQ(sum.m_DeltaTime, 0.75f);
        // Zeroing gives a rotation of all zeros, not the identity. A w of 1 here would add an
        // identity rotation to the sum that no weight accounts for.
        EXPECT_EQ(sum.m_BodyX.q.w, 0.0f);
        AccumulateMotionOutput(sum, input, true, true, full, total);
        FinishMotionOutput(sum, true, true, full, total);
        const float4 q = input.m_BodyX.q;
        const float rest = total < 1.0f ? 1.0f - total : 0.0f;
        // The missing weight goes to w alone, as identity is (0, 0, 0, 1). For a total of 0.4 and
        // the input w of about 0.870, w becomes 0.348 + 0.6 = 0.948 before the result is
        // normalized.
        const float x = total * q.x, y = total * q.y, z = total * q.z, w = total * q.w + rest;
        const float n = sqrtf(x * x + y * y + z * z + w * w);
        EXPECT_NEAR(sum.m_BodyX.q.x, x / n, 1e-6f) << total;
        EXPECT_NEAR(sum.m_BodyX.q.w, w / n, 1e-6f) << total;
        EXPECT_NEAR(sum.m_BodyX.t.x, total * input.m_BodyX.t.x, 1e-6f);  // not divided
        // Unlike the translation, these two weights are divided by the total: 0.4 * 0.5 / 0.4
        // gives back 0.5.
        EXPECT_NEAR(sum.m_GravityWeight, input.m_GravityWeight, 1e-6f);
        EXPECT_NEAR(sum.m_HorizontalMotionWeight, input.m_HorizontalMotionWeight, 1e-6f);
        // Foot speeds are not scaled by the weight, so the match is exact at both totals.
        EXPECT_EQ(sum.m_LeftFootSpeedT, input.m_LeftFootSpeedT);
    }
}

TEST(MotionMixing, FootSpeedsNeverDropBelowEitherInput)
{
    const HumanPoseMask full = FullHumanPoseMask();
    MotionOutput fast = MakeMotion(1.0f), slow = MakeMotion(0.5f);
    fast.m_RightFootSpeedQ = 0.1f;  // slower here than the other record
    // Weight 0 is the telling case: the layer still raises the left foot speed from 0.5 to 1,
    // because speeds take the larger value whatever the weight.
    for (const float w : {0.0f, 0.3f, 0.9f})
    {
        MotionOutput d = slow;
        BlendMotionOutputLayer(d, fast, false, true, full, w);
        EXPECT_GE(d.m_LeftFootSpeedT, fast.m_LeftFootSpeedT);
        EXPECT_GE(d.m_LeftFootSpeedT, slow.m_LeftFootSpeedT);
        EXPECT_GE(d.m_RightFootSpeedQ, slow.m_RightFootSpeedQ);
        EXPECT_GE(d.m_RightFootSpeedQ, fast.m_RightFootSpeedQ);
    }
    MotionOutput d = slow;
    BlendMotionOutputLayer(d, fast, true, true, full, 0.5f);
    // Velocity and horizontal weight do blend linearly: halfway from 0.5 to 1 is 0.75, and halfway
    // from 0.125 to 0.25 is 0.1875.
    EXPECT_FLOAT_EQ(d.m_Velocity.x, 0.75f);
    EXPECT_FLOAT_EQ(d.m_HorizontalMotionWeight, 0.1875f);
    MotionOutput nanSpeed = slow;
    nanSpeed.m_LeftFootSpeedT = NAN;
    // This relies on d still holding the speed of 1 from the blend above. Any comparison with NaN
    // is false, so the maximum must be written so that a false result keeps the accumulated value.
    AccumulateMotionOutput(d, nanSpeed, false, true, full, 0.5f);
    EXPECT_FLOAT_EQ(d.m_LeftFootSpeedT, fast.m_LeftFootSpeedT);  // unordered keeps the sum's
}

}  // namespace kinetra_motion_mixing_tests
