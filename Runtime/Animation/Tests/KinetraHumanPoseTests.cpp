// Human pose operations and the 70-bit part mask.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra_human_pose_tests
{

using namespace kinetra;

namespace
{
    // Scales the four values to unit length. They must not all be zero, or the division gives NaN.
    float4 UnitQ(float x, float y, float z, float w)
    {
        const float n = sqrtf(x * x + y * y + z * z + w * w);
        return float4(x / n, y / n, z / n, w / n);
    }

    // Builds a transform whose parts depend on the seed: seed 1 gives position (1, -2, 1.5) and
    // scale 1.1. With unitScale the scale stays 1 for operations where scale would get in the way
    // of the comparison.
    xform MakeX(float seed, bool unitScale = false)
    {
        const float s = unitScale ? 1.0f : 1.0f + 0.1f * seed;
        return xform(float3(seed, -2.0f * seed, 0.5f + seed), UnitQ(0.1f * seed, 0.3f, -0.2f * seed, 0.9f),
                     float3(s, s, s, s));
    }

    // Every value distinct, with everything the operations must leave alone set too.
    HumanPose MakePose(float seed, bool unitScale = false)
    {
        HumanPose p;
        p.m_RootX = MakeX(seed, unitScale);
        p.m_LookAtPosition = float3(seed, seed, seed);
        p.m_LookAtWeight = float4(0.5f, 0.5f, 0.5f, 0.5f);
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        {
            // The goals get seeds of their own, for seed 1 these are 1.25, 1.5, 1.75 and so on, so
            // a goal copied to the wrong slot shows up.
            p.m_GoalArray[g].m_X = MakeX(seed + 0.25f * (float)(g + 1), unitScale);
            p.m_GoalArray[g].m_WeightT = 0.1f * (float)(g + 1);
            p.m_GoalArray[g].m_WeightR = 0.2f * (float)(g + 1);
            p.m_GoalArray[g].m_HintWeightT = 0.3f;
        }
        for (uint32_t i = 0; i < kHumanDoFCount; ++i)
            p.m_DoFArray[i] = seed + 0.01f * (float)i;
        for (uint32_t i = 0; i < kHandDoFCount; ++i)
        {
            p.m_LeftHandPose.m_DoFArray[i] = seed - 0.02f * (float)i;
            p.m_RightHandPose.m_DoFArray[i] = seed + 0.03f * (float)i;
        }
        // The right hand keeps its default grab, so the tests check this value on the left hand.
        p.m_LeftHandPose.m_Grab = 0.7f;
        for (uint32_t i = 0; i < kHumanTDoFCount; ++i)
            p.m_TDoFArray[i] = float3(seed + (float)i, 0.5f * (float)i, -seed, 0.0f);
        return p;
    }

    // Compares position, rotation and scale. The second quaternion is flipped when the dot product
    // is negative, so even at tolerance 0 a negated quaternion passes.
    void ExpectXNear(const xform& a, const xform& b, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(a.t.x, b.t.x, tolerance);
        EXPECT_NEAR(a.t.y, b.t.y, tolerance);
        EXPECT_NEAR(a.t.z, b.t.z, tolerance);
        // q and −q are the same rotation.
        const float sign = a.q.x * b.q.x + a.q.y * b.q.y + a.q.z * b.q.z + a.q.w * b.q.w < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(a.q.x, sign * b.q.x, tolerance);
        EXPECT_NEAR(a.q.y, sign * b.q.y, tolerance);
        EXPECT_NEAR(a.q.z, sign * b.q.z, tolerance);
        EXPECT_NEAR(a.q.w, sign * b.q.w, tolerance);
        EXPECT_NEAR(a.s.x, b.s.x, tolerance);
        EXPECT_NEAR(a.s.y, b.s.y, tolerance);
        EXPECT_NEAR(a.s.z, b.s.z, tolerance);
    }

    // Covers the root and goal transforms only. Goal weights are left to ExpectSame, because
    // several operations change the one and keep the other.
    void ExpectTransformsNear(const HumanPose& a, const HumanPose& b, float tolerance = 1e-5f)
    {
        ExpectXNear(a.m_RootX, b.m_RootX, tolerance);
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
            ExpectXNear(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X, tolerance);
    }

    // Covers body muscles, finger muscles and translation offsets. A NaN on either side fails,
    // since its difference is never within the tolerance.
    void ExpectValuesNear(const HumanPose& a, const HumanPose& b, float tolerance = 1e-6f)
    {
        for (uint32_t i = 0; i < kHumanDoFCount; ++i)
            EXPECT_NEAR(a.m_DoFArray[i], b.m_DoFArray[i], tolerance) << "muscle " << i;
        for (uint32_t i = 0; i < kHandDoFCount; ++i)
        {
            EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i], tolerance);
            EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], tolerance);
        }
        for (uint32_t i = 0; i < kHumanTDoFCount; ++i)
        {
            EXPECT_NEAR(a.m_TDoFArray[i].x, b.m_TDoFArray[i].x, tolerance) << "tdof " << i;
            EXPECT_NEAR(a.m_TDoFArray[i].y, b.m_TDoFArray[i].y, tolerance);
            EXPECT_NEAR(a.m_TDoFArray[i].z, b.m_TDoFArray[i].z, tolerance);
        }
    }

    // Field by field (the records have padding).
    void ExpectSame(const HumanPose& a, const HumanPose& b)
    {
        // Tolerance 0 turns the near checks into exact ones, except for the accepted sign of a
        // quaternion.
        ExpectTransformsNear(a, b, 0.0f);
        ExpectValuesNear(a, b, 0.0f);
        // One component is enough here: MakePose gives all components of the look-at position the
        // same value, and likewise the weights.
        EXPECT_EQ(a.m_LookAtPosition.x, b.m_LookAtPosition.x);
        EXPECT_EQ(a.m_LookAtWeight.w, b.m_LookAtWeight.w);
        EXPECT_EQ(a.m_LeftHandPose.m_Grab, b.m_LeftHandPose.m_Grab);
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        {
            EXPECT_EQ(a.m_GoalArray[g].m_WeightT, b.m_GoalArray[g].m_WeightT);
            EXPECT_EQ(a.m_GoalArray[g].m_WeightR, b.m_GoalArray[g].m_WeightR);
            EXPECT_EQ(a.m_GoalArray[g].m_HintWeightT, b.m_GoalArray[g].m_HintWeightT);
        }
    }
}

TEST(HumanPoseMask, BitsLandInTheirWordsAndTheFullMaskHasSeventy)
{
    HumanPoseMask mask;
    mask.Set(kMaskRootBit, true);
    mask.Set(kMaskLeftFootGoalBit, true);
    mask.Set(69, true);
    // Bit 70 would be bit 6 of the third word, so the exact comparison of word2 below would catch
    // it.
    mask.Set(70, true);  // past the set: ignored
    EXPECT_EQ(mask.word0, 1u);
    // Words hold 32 bits, so this is bit 32 + 24 = 56; likewise 69 = 64 + 5 lands on bit 5 of the
    // third word.
    EXPECT_EQ(mask.word1, 1u << 24);
    EXPECT_EQ(mask.word2, 1u << 5);
    EXPECT_TRUE(MaskHasLeftFootGoal(mask));
    EXPECT_FALSE(MaskHasRightFootGoal(mask));
    EXPECT_FALSE(mask.Test(70));
    const HumanPoseMask full = FullHumanPoseMask();
    int count = 0;
    // Counts past 70 on purpose, so a stray bit at the end of the third word would raise the sum.
    for (uint32_t bit = 0; bit < 80; ++bit)
        count += full.Test(bit) ? 1 : 0;
    EXPECT_EQ(count, 70);
    EXPECT_TRUE(full.IsFull());
}

TEST(HumanPose, ResetAndZeroTouchOnlyTheirParts)
{
    HumanPose p = MakePose(1.0f);
    ResetHumanPose(p);
    ExpectTransformsNear(p, HumanPose());
    ExpectValuesNear(p, HumanPose());
    // Goal 2 was given weight 0.1 * 3. Reset returns the transforms, muscles and offsets to their
    // defaults but leaves weights and grab alone.
    EXPECT_FLOAT_EQ(p.m_GoalArray[2].m_WeightT, 0.3f);
    EXPECT_FLOAT_EQ(p.m_LeftHandPose.m_Grab, 0.7f);

    ZeroHumanPose(p);
    // Zeroed rotations have w = 0, unlike the identity of a reset pose. Accumulation needs that
    // start, as an identity would count as one more pose in the sum.
    EXPECT_EQ(p.m_RootX.q.w, 0.0f);
    EXPECT_EQ(p.m_GoalArray[3].m_X.q.w, 0.0f);
    // Scale is the exception and stays 1.
    EXPECT_EQ(p.m_GoalArray[3].m_X.s.y, 1.0f);
}

TEST(HumanPose, MaskedCopyAndClear)
{
    const HumanPose source = MakePose(2.0f);
    // Both destinations start from the same seed, so the fields that neither copy touches still
    // agree in the comparison.
    HumanPose full = MakePose(5.0f), plain = MakePose(5.0f);
    CopyHumanPoseMasked(full, source, FullHumanPoseMask());
    CopyHumanPose(plain, source);
    ExpectSame(full, plain);
    EXPECT_FLOAT_EQ(full.m_LookAtPosition.x, 5.0f);  // not copied

    HumanPose empty = MakePose(5.0f);
    // An empty mask does not leave the destination alone: every masked part falls back to its
    // default, and nothing of seed 5 remains in them.
    CopyHumanPoseMasked(empty, source, HumanPoseMask());
    ExpectTransformsNear(empty, HumanPose(), 0.0f);
    ExpectValuesNear(empty, HumanPose(), 0.0f);

    HumanPoseMask some;
    // Selects muscle 3 by itself. Muscle 4 must then end at 0, not at its earlier 5.04.
    some.Set(kMaskFirstMuscleBit + 3, true);
    some.Set(kMaskRightHandBit, true);
    // Goal 2 is picked by its offset from the first goal bit, in the same way as the muscle above.
    some.Set(kMaskFirstGoalBit + 2, true);
    HumanPose partial = MakePose(5.0f);
    CopyHumanPoseMasked(partial, source, some);
    EXPECT_EQ(partial.m_DoFArray[3], source.m_DoFArray[3]);
    EXPECT_EQ(partial.m_DoFArray[4], 0.0f);
    EXPECT_EQ(partial.m_RightHandPose.m_DoFArray[7], source.m_RightHandPose.m_DoFArray[7]);
    EXPECT_EQ(partial.m_LeftHandPose.m_DoFArray[7], 0.0f);
    ExpectXNear(partial.m_GoalArray[2].m_X, source.m_GoalArray[2].m_X, 0.0f);
    ExpectXNear(partial.m_RootX, xform(), 0.0f);

    HumanPose cleared = source;
    // The in-place counterpart of the masked copy: selected parts keep their value and the others
    // go to their defaults.
    ClearHumanPoseUnmasked(cleared, some);
    EXPECT_EQ(cleared.m_DoFArray[3], source.m_DoFArray[3]);
    EXPECT_EQ(cleared.m_DoFArray[4], 0.0f);
    EXPECT_EQ(cleared.m_TDoFArray[1].x, 0.0f);
    ExpectXNear(cleared.m_GoalArray[0].m_X, xform(), 0.0f);
    ExpectXNear(cleared.m_GoalArray[2].m_X, source.m_GoalArray[2].m_X, 0.0f);
}

TEST(HumanPose, DiffComposeAndScale)
{
    // Both poses have scale 1, so the differences are purely of position, rotation and plain
    // values.
    const HumanPose a = MakePose(0.5f, true), b = MakePose(1.5f, true);
    HumanPose self;
    DiffHumanPose(self, a, a);
    ExpectTransformsNear(self, HumanPose());
    ExpectValuesNear(self, HumanPose());

    // Restored starts from an unrelated seed, so a transform or value that Compose fails to write
    // would show.
    HumanPose diff, restored = MakePose(9.0f);
    // The order matters: the difference leads from a to b, so it has to be composed onto a to give
    // b.
    DiffHumanPose(diff, b, a);
    ComposeHumanPose(restored, a, diff);
    ExpectTransformsNear(restored, b);
    // Looser than the default, because subtracting and adding again rounds twice.
    ExpectValuesNear(restored, b, 1e-5f);

    HumanPose scaled = b;
    ScaleHumanPose(scaled, b, 0.5f);
    EXPECT_FLOAT_EQ(scaled.m_DoFArray[10], 0.5f * b.m_DoFArray[10]);
    EXPECT_FLOAT_EQ(scaled.m_RootX.t.y, 0.5f * b.m_RootX.t.y);
    const float4 q = b.m_RootX.q;
    // Scaling a rotation multiplies x, y and z, keeps w and normalizes. This halves the tangent of
    // the half angle, not the angle: a 90° turn becomes about 53°.
    const float4 expected = UnitQ(0.5f * q.x, 0.5f * q.y, 0.5f * q.z, q.w);
    EXPECT_NEAR(scaled.m_RootX.q.x, expected.x, 1e-6f);
    EXPECT_NEAR(scaled.m_RootX.q.w, expected.w, 1e-6f);
    // In place, the same.
    HumanPose inPlace = b;
    // Source and destination are the same object here, so the function must not read a value it
    // has already overwritten.
    ScaleHumanPose(inPlace, inPlace, 0.5f);
    ExpectSame(inPlace, scaled);
}

// Mirroring swaps left and right slots and flips the sign of values that point sideways. Doing it
// twice must give the start again.
TEST(HumanPose, MirrorExchangesSidesAndTwiceRestores)
{
    const HumanPose p = MakePose(0.75f);
    HumanPose m = p;
    MirrorHumanPose(m);
    EXPECT_FLOAT_EQ(m.m_DoFArray[1], -p.m_DoFArray[1]);
    EXPECT_FLOAT_EQ(m.m_DoFArray[17], p.m_DoFArray[17]);  // sign +1 at 9 + 8
    // The left and right arm muscles lie nine slots apart and swap without a sign change; a muscle
    // of the body's middle, such as slot 1 above, stays in place and is negated.
    EXPECT_FLOAT_EQ(m.m_DoFArray[37], p.m_DoFArray[46]);
    EXPECT_FLOAT_EQ(m.m_DoFArray[29], p.m_DoFArray[21]);
    EXPECT_FLOAT_EQ(m.m_LeftHandPose.m_DoFArray[5], p.m_RightHandPose.m_DoFArray[5]);
    // Offsets 4 and 5 trade places and x changes sign: slot 5 holds 0.75 + 5, so slot 4 becomes
    // -5.75.
    EXPECT_FLOAT_EQ(m.m_TDoFArray[4].x, -p.m_TDoFArray[5].x);
    EXPECT_FLOAT_EQ(m.m_TDoFArray[7].y, p.m_TDoFArray[6].y);
    EXPECT_FLOAT_EQ(m.m_GoalArray[0].m_X.t.x, -p.m_GoalArray[1].m_X.t.x);
    // The goal transforms change sides but their weights do not: goal 0 keeps 0.1 instead of
    // taking the 0.2 of goal 1.
    EXPECT_FLOAT_EQ(m.m_GoalArray[0].m_WeightT, p.m_GoalArray[0].m_WeightT);
    EXPECT_FLOAT_EQ(m.m_RootX.q.y, -p.m_RootX.q.y);

    MirrorHumanPose(m);
    // Swaps and sign changes lose no precision, so the values must return exactly.
    ExpectValuesNear(m, p, 0.0f);
    ExpectTransformsNear(m, p);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        EXPECT_EQ(m.m_GoalArray[g].m_WeightR, p.m_GoalArray[g].m_WeightR);
}

TEST(HumanPose, AccumulateAndNormalize)
{
    const HumanPose p = MakePose(0.3f);
    HumanPose sum = MakePose(7.0f);
    // Required before the first accumulation, otherwise the values of seed 7 would be part of the
    // sum.
    ZeroHumanPose(sum);
    AccumulateHumanPose(sum, p, 0.25f);
    NormalizeAccumulatedHumanPose(sum, 0.25f);
    const float4 q = p.m_RootX.q;
    // The weights add up to 0.25, so normalizing fills the missing 0.75 with identity, which adds
    // 0.75 to w before the quaternion is brought to unit length.
    const float4 expected = UnitQ(0.25f * q.x, 0.25f * q.y, 0.25f * q.z, 0.25f * q.w + 0.75f);
    EXPECT_NEAR(sum.m_RootX.q.x, expected.x, 1e-6f);
    EXPECT_NEAR(sum.m_RootX.q.y, expected.y, 1e-6f);
    EXPECT_NEAR(sum.m_RootX.q.z, expected.z, 1e-6f);
    EXPECT_NEAR(sum.m_RootX.q.w, expected.w, 1e-6f);
    // Muscles are not divided by the total weight: the missing share counts as the default 0, so a
    // quarter of the value remains.
    EXPECT_FLOAT_EQ(sum.m_DoFArray[20], 0.25f * p.m_DoFArray[20]);
    EXPECT_FLOAT_EQ(sum.m_GoalArray[1].m_X.t.z, 0.25f * p.m_GoalArray[1].m_X.t.z);

    // An opposite-hemisphere input still adds towards the sum.
    HumanPose flipped = p;
    // The same rotation with the opposite sign. Added as it stands it would pull w down; its sign
    // has to be matched to the sum first.
    flipped.m_RootX.q = float4(-q.x, -q.y, -q.z, -q.w);
    AccumulateHumanPose(sum, flipped, 0.25f);
    EXPECT_GT(sum.m_RootX.q.w, expected.w);

    HumanPose zero;
    ZeroHumanPose(zero);
    // With weight 1 there is no missing share to fill in, so the quaternion still has length 0.
    // The result must be identity rather than a division by zero.
    NormalizeAccumulatedHumanPose(zero, 1.0f);
    ExpectXNear(zero.m_RootX, xform(), 0.0f);
    ExpectXNear(zero.m_GoalArray[2].m_X, xform(), 0.0f);
}

TEST(HumanPose, BlendWeights)
{
    const HumanPose source = MakePose(3.0f);
    HumanPoseMask mask;
    mask.Set(kMaskRootBit, true);
    mask.Set(kMaskFirstMuscleBit, true);
    mask.Set(kMaskLeftHandBit, true);
    // NaN belongs with the weights that do nothing. Every comparison with it is false, so a test
    // for w <= 0 would let it through, while a test for not w > 0 stops it.
    for (const float w : {0.0f, -1.0f, NAN})
    {
        HumanPose d = MakePose(1.0f);
        BlendHumanPose(d, source, mask, w);
        ExpectSame(d, MakePose(1.0f));
        AddHumanPoseLayer(d, source, mask, w);
        ExpectSame(d, MakePose(1.0f));
    }
    // Weights above 1 count as 1: at 2.0 an unclamped blend would overshoot the source.
    for (const float w : {1.0f, 2.0f})
    {
        HumanPose d = MakePose(1.0f);
        BlendHumanPose(d, source, mask, w);
        ExpectXNear(d.m_RootX, source.m_RootX, 0.0f);
        EXPECT_EQ(d.m_DoFArray[0], source.m_DoFArray[0]);
        // Unlike the masked copy, a blend leaves unselected parts at the destination's value
        // instead of resetting them.
        EXPECT_EQ(d.m_DoFArray[1], MakePose(1.0f).m_DoFArray[1]);
        EXPECT_EQ(d.m_LeftHandPose.m_DoFArray[3], source.m_LeftHandPose.m_DoFArray[3]);
        EXPECT_EQ(d.m_RightHandPose.m_DoFArray[3], MakePose(1.0f).m_RightHandPose.m_DoFArray[3]);
        ExpectXNear(d.m_GoalArray[0].m_X, MakePose(1.0f).m_GoalArray[0].m_X, 0.0f);
    }
    HumanPose half = MakePose(1.0f);
    BlendHumanPose(half, source, mask, 0.5f);
    EXPECT_FLOAT_EQ(half.m_DoFArray[0], 0.5f * (1.0f + 3.0f));
    // Halfway between root x 1 and 3.
    EXPECT_FLOAT_EQ(half.m_RootX.t.x, 2.0f);
    const float len = sqrtf(half.m_RootX.q.x * half.m_RootX.q.x + half.m_RootX.q.y * half.m_RootX.q.y +
                            half.m_RootX.q.z * half.m_RootX.q.z + half.m_RootX.q.w * half.m_RootX.q.w);
    // The weighted sum of two unit quaternions is generally shorter than 1, so the blend has to
    // normalize its result.
    EXPECT_NEAR(len, 1.0f, 1e-6f);
}

// The layer is composed onto the destination, so its translation passes through the destination's
// scale and rotation. Added in outer space it would give (1.5, 0) instead of (1, 1).
TEST(HumanPose, AdditiveLayerAppliesInTheDestinationFrame)
{
    HumanPose d;
    // Equal z and w mean a half angle of 45°, that is a 90° turn about z.
    d.m_RootX = xform(float3(1.0f, 0.0f, 0.0f), UnitQ(0.0f, 0.0f, 1.0f, 1.0f), float3(2.0f, 2.0f, 2.0f, 2.0f));
    d.m_DoFArray[5] = 1.0f;
    HumanPose layer;
    layer.m_RootX.t = float3(1.0f, 0.0f, 0.0f);
    layer.m_DoFArray[5] = 0.5f;
    AddHumanPoseLayer(d, layer, FullHumanPoseMask(), 0.5f);
    // 0.5 along local x, scaled by 2 and turned 90° about z: +1 along y.
    EXPECT_NEAR(d.m_RootX.t.x, 1.0f, 1e-6f);
    EXPECT_NEAR(d.m_RootX.t.y, 1.0f, 1e-6f);
    // The layer's scale is the default 1, so the destination keeps its 2.
    EXPECT_FLOAT_EQ(d.m_RootX.s.x, 2.0f);
    // Muscles are added by weight without any frame: 1 + 0.5 * 0.5.
    EXPECT_FLOAT_EQ(d.m_DoFArray[5], 1.25f);
}

}  // namespace kinetra_human_pose_tests
