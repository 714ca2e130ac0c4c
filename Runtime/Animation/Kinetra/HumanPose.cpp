// Human pose operations; see HumanPose.h.
#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra
{
    using namespace math;

    namespace
    {
        // Applies copy, mask, blend and mirror operations to human poses by sending two visitors
        // over the root, goals, muscles, hand muscles and translation lanes, each handed over with
        // its mask bit. Most operations differ only in the function they give those visitors, so
        // what the visitors reach decides what gets processed. Mirroring is the exception and
        // addresses the arrays by index. Weighted mixing has a fixed order: ZeroHumanPose once,
        // AccumulateHumanPose for each input, then NormalizeAccumulatedHumanPose with the sum of
        // the weights.
        const float kIdentityQ[4] = {0.0f, 0.0f, 0.0f, 1.0f};

        // Calls f(destination transform, a transform, b transform, mask bit) for the root and
        // the four goals.
        template<class Pose, class F>
        void ForEachTransform(Pose& d, const HumanPose& a, const HumanPose& b, F f)
        {
            // The callback receives references into the records, not copies. When d is also a or
            // b, a write to d shows through the other arguments, so a callback must read what it
            // needs before it stores.
            f(d.m_RootX, a.m_RootX, b.m_RootX, (uint32_t)kMaskRootBit);
            for (uint32_t g = 0; g < kHumanGoalCount; ++g)
                f(d.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X, kMaskFirstGoalBit + g);
        }

        // Calls f(destination value, a value, b value, mask bit) for every body muscle, hand
        // muscle and translation lane (the translation's fourth lane is carried along).
        template<class F>
        void ForEachValue(HumanPose& d, const HumanPose& a, const HumanPose& b, F f)
        {
            for (uint32_t i = 0; i < kHumanDoFCount; ++i)
                f(d.m_DoFArray[i], a.m_DoFArray[i], b.m_DoFArray[i], kMaskFirstMuscleBit + i);
            // All muscles of one hand share a single bit, so a mask takes or leaves a hand as a
            // whole.
            for (uint32_t i = 0; i < kHandDoFCount; ++i)
                f(d.m_LeftHandPose.m_DoFArray[i], a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i],
                  (uint32_t)kMaskLeftHandBit);
            for (uint32_t i = 0; i < kHandDoFCount; ++i)
                f(d.m_RightHandPose.m_DoFArray[i], a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i],
                  (uint32_t)kMaskRightHandBit);
            for (uint32_t i = 0; i < kHumanTDoFCount; ++i)
            {
                // Walks the vector as four consecutive floats from x on, which relies on float3
                // holding four lanes. The lanes of entry i share bit 62 + i.
                float* dl = &d.m_TDoFArray[i].x;
                const float* al = &a.m_TDoFArray[i].x;
                const float* bl = &b.m_TDoFArray[i].x;
                for (int lane = 0; lane < 4; ++lane)
                    f(dl[lane], al[lane], bl[lane], kMaskFirstTDoFBit + i);
            }
        }

        // A null keep resets everything; otherwise only parts whose bit is clear are reset. The
        // pose fills all three visitor arguments because only the destination is used.
        void ResetParts(HumanPose& pose, const HumanPoseMask* keep)
        {
            ForEachTransform(pose, pose, pose, [&](xform& x, const xform&, const xform&, uint32_t bit) {
                if (keep == nullptr || !keep->Test(bit))
                    x = xform();
            });
            ForEachValue(pose, pose, pose, [&](float& v, float, float, uint32_t bit) {
                if (keep == nullptr || !keep->Test(bit))
                    v = 0.0f;
            });
        }

        template<class T>
        void SwapValues(T& a, T& b)
        {
            T t = a;
            a = b;
            b = t;
        }

        // x = 0 plane: t.x negated (fourth lane 0), q.y and q.z negated.
        void MirrorTransform(xform& x)
        {
            // A reflection reverses turns about axes lying in the mirror plane and keeps those
            // about its normal. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707,
            // 0, 0.707), the same turn the other way. Scale is unchanged.
            x.t = float3(-x.t.x, x.t.y, x.t.z, 0.0f);
            x.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
        }

        // q negated when its dot product with r is negative (a zero dot keeps it).
        v4 SameHemisphere(v4 q, v4 r) { return Lane0(Dot(q, r)) < 0.0f ? Negate(q) : q; }
    }

    void ResetHumanPose(HumanPose& pose) { ResetParts(pose, nullptr); }

    void ZeroHumanPose(HumanPose& pose)
    {
        // The rotations start at zero rather than identity so that the sum holds no rotation
        // nobody contributed; an identity here would pull each result towards it.
        ForEachTransform(pose, pose, pose, [](xform& x, const xform&, const xform&, uint32_t) {
            x.t = float3(0.0f, 0.0f, 0.0f);
            x.q = float4(0.0f, 0.0f, 0.0f, 0.0f);
            x.s = float3(1.0f, 1.0f, 1.0f, 1.0f);
        });
        ForEachValue(pose, pose, pose, [](float& v, float, float, uint32_t) { v = 0.0f; });
    }

    HumanPoseMask FullHumanPoseMask()
    {
        HumanPoseMask mask;
        mask.word0 = 0xFFFFFFFFu;
        mask.word1 = 0xFFFFFFFFu;
        // Bits 64 to 69 are the low six bits of the third word.
        mask.word2 = 0x3Fu;
        return mask;
    }

    void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool skipRootAndGoals)
    {
        // With the skip, the destination keeps its own root and goal transforms and takes only the
        // values.
        if (!skipRootAndGoals)
            ForEachTransform(destination, source, source, [](xform& d, const xform& s, const xform&, uint32_t) { d = s; });
        ForEachValue(destination, source, source, [](float& d, float s, float, uint32_t) { d = s; });
    }

    void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
    {
        if (mask.IsFull())
        {
            CopyHumanPose(destination, source, false);
            return;
        }
        // Clear bits overwrite the destination with defaults here, whereas BlendHumanPose leaves
        // such parts as they were.
        ForEachTransform(destination, source, source, [&](xform& d, const xform& s, const xform&, uint32_t bit) {
            d = mask.Test(bit) ? s : xform();
        });
        ForEachValue(destination, source, source,
                     [&](float& d, float s, float, uint32_t bit) { d = mask.Test(bit) ? s : 0.0f; });
    }

    void ClearHumanPoseUnmasked(HumanPose& pose, const HumanPoseMask& mask) { ResetParts(pose, &mask); }

    void ComposeHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b)
    {
        ForEachTransform(destination, a, b,
                         [](xform& d, const xform& x, const xform& y, uint32_t) { d = XformMul(x, y); });
        ForEachValue(destination, a, b, [](float& d, float x, float y, uint32_t) { d = x + y; });
    }

    void DiffHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b)
    {
        ForEachTransform(destination, a, b, [](xform& d, const xform& x, const xform& y, uint32_t) {
            // The conjugate is the inverse only for unit rotations. All results are computed
            // before the first store, since d may be the same transform as x or y. Input scales
            // are ignored, so composing b with the difference restores a only where scales are
            // one.
            const v4 inverse = QuatConj(Load(y.q));
            const v4 t = Rotate(inverse, Sub(Load(x.t), Load(y.t)));
            const v4 q = QuatMul(inverse, Load(x.q));
            Store(d.t, t);
            Store(d.q, q);
            d.s = float3(1.0f, 1.0f, 1.0f, 1.0f);
        });
        ForEachValue(destination, a, b, [](float& d, float x, float y, uint32_t) { d = x - y; });
    }

    void ScaleHumanPose(HumanPose& destination, const HumanPose& source, float weight)
    {
        ForEachTransform(destination, source, source, [&](xform& d, const xform& s, const xform&, uint32_t) {
            // The weight scales the tangent of the half angle, not the angle: a 90 degree turn at
            // weight 0.5 gives a half-angle tangent of 0.5, about 53 degrees instead of 45.
            const v4 q = WeightedRotation(Load(s.q), weight);
            Store(d.t, Scale(Load(s.t), weight));
            Store(d.q, q);
            d.s = float3(1.0f, 1.0f, 1.0f, 1.0f);
        });
        ForEachValue(destination, source, source, [&](float& d, float s, float, uint32_t) { d = weight * s; });
    }

    void MirrorHumanPose(HumanPose& pose)
    {
        static const float kSpineSigns[9] = {1, -1, -1, 1, -1, -1, 1, -1, -1};
        static const float kHeadSigns[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
        // Muscles 0 to 20 have no partner on the other side, so they are flipped or kept in place.
        // With the limb ranges below, 9 + 12 + 18 + 16 values cover all 55 muscles once.
        for (int i = 0; i < 9; ++i)
            pose.m_DoFArray[i] *= kSpineSigns[i];
        for (int i = 0; i < 12; ++i)
            pose.m_DoFArray[9 + i] *= kHeadSigns[i];
        // Left arm 37-45 with right arm 46-54, left leg 21-28 with right leg 29-36.
        for (int i = 0; i < 9; ++i)
            SwapValues(pose.m_DoFArray[37 + i], pose.m_DoFArray[46 + i]);
        // Limb values change sides without a change of sign.
        for (int i = 0; i < 8; ++i)
            SwapValues(pose.m_DoFArray[21 + i], pose.m_DoFArray[29 + i]);

        // Only the goal transforms change sides; weights and hints stay with the index.
        SwapValues(pose.m_GoalArray[kLeftFootGoal].m_X, pose.m_GoalArray[kRightFootGoal].m_X);
        SwapValues(pose.m_GoalArray[kLeftHandGoal].m_X, pose.m_GoalArray[kRightHandGoal].m_X);
        const v4 footTurn = Set(0.0f, 1.0f, 0.0f, 0.0f);
        const v4 handTurn = Set(0.0f, 0.0f, 1.0f, 0.0f);
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        {
            xform& x = pose.m_GoalArray[g].m_X;
            MirrorTransform(x);
            // The half turn, about y for feet and z for hands, is multiplied on the right and so
            // acts in the goal's own frame. Its mirror image is its inverse, so mirroring a pose
            // twice restores the goal rotations.
            const v4 turn = g < kLeftHandGoal ? footTurn : handTurn;
            Store(x.q, QuatNormalize(QuatMul(Load(x.q), turn)));
        }
        MirrorTransform(pose.m_RootX);

        for (uint32_t i = 0; i < kHandDoFCount; ++i)
            SwapValues(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
        for (float3& tdof : pose.m_TDoFArray)
            tdof = float3(-tdof.x, tdof.y, tdof.z, 0.0f);
        // Entries 4 to 7 are left and right pairs; 0 to 3 stay in place and only have x negated.
        SwapValues(pose.m_TDoFArray[6], pose.m_TDoFArray[7]);
        SwapValues(pose.m_TDoFArray[4], pose.m_TDoFArray[5]);
    }

    void AccumulateHumanPose(HumanPose& sum, const HumanPose& pose, float weight)
    {
        ForEachTransform(sum, sum, pose, [&](xform& d, const xform&, const xform& x, uint32_t) {
            // q and -q are the same rotation but would cancel in a sum, so each input is flipped
            // to the sum's side. Against the initial zero the dot product is zero, so the first
            // input keeps its sign and sets the side for those after it.
            const v4 q = SameHemisphere(Load(x.q), Load(d.q));
            Store(d.t, Add(Load(d.t), Scale(Load(x.t), weight)));
            Store(d.q, Add(Load(d.q), Scale(q, weight)));
        });
        ForEachValue(sum, sum, pose, [&](float& d, float, float x, uint32_t) { d += weight * x; });
    }

    void NormalizeAccumulatedHumanPose(HumanPose& sum, float totalWeight)
    {
        // A total of 0.25 leaves 0.75 for the identity; a total of 1.2 leaves nothing.
        // Translations and values are not divided by the total, so missing weight acts there as a
        // share of zero.
        float rest = 1.0f - totalWeight;
        rest = rest > 0.0f ? (rest < 1.0f ? rest : 1.0f) : 0.0f;
        const v4 fill = Set(0.0f, 0.0f, 0.0f, rest);
        ForEachTransform(sum, sum, sum, [&](xform& d, const xform&, const xform&, uint32_t) {
            Store(d.q, QuatNormalize(Add(Load(d.q), fill)));
        });
    }

    void BlendHumanPose(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight)
    {
        // Written as a negated test so that a NaN weight also returns without touching the
        // destination.
        if (!(weight > 0.0f))
            return;
        if (weight >= 1.0f)
        {
            ForEachTransform(destination, source, source, [&](xform& d, const xform& s, const xform&, uint32_t bit) {
                if (mask.Test(bit))
                    d = s;
            });
            ForEachValue(destination, source, source, [&](float& d, float s, float, uint32_t bit) {
                if (mask.Test(bit))
                    d = s;
            });
            return;
        }
        const float keep = 1.0f - weight;
        ForEachTransform(destination, source, source, [&](xform& d, const xform& s, const xform&, uint32_t bit) {
            if (!mask.Test(bit))
                return;
            const v4 dq = Load(d.q);
            // Flipping the source to the destination's side makes the blend take the shorter way
            // round.
            const v4 sq = SameHemisphere(Load(s.q), dq);
            Store(d.t, Add(Scale(Load(d.t), keep), Scale(Load(s.t), weight)));
            Store(d.q, QuatNormalize(Add(dq, Scale(Sub(sq, dq), weight))));
            Store(d.s, Add(Scale(Load(d.s), keep), Scale(Load(s.s), weight)));
        });
        // With weight 0.25, a value of 0.8 blended with 0.4 becomes 0.6 + 0.1 = 0.7.
        ForEachValue(destination, source, source, [&](float& d, float s, float, uint32_t bit) {
            if (mask.Test(bit))
                d = keep * d + weight * s;
        });
    }

    void AddHumanPoseLayer(HumanPose& destination, const HumanPose& layer, const HumanPoseMask& mask, float weight)
    {
        if (!(weight > 0.0f))
            return;
        ForEachTransform(destination, layer, layer, [&](xform& d, const xform& l, const xform&, uint32_t bit) {
            if (!mask.Test(bit))
                return;
            // The old rotation is read once because both lines below need it: the layer's offset
            // is weighted, scaled by the destination's scale and turned into its frame, then the
            // layer's turn is applied on the right. Weights above 1 are not clamped.
            const v4 q = Load(d.q);
            Store(d.t, Add(Load(d.t), Rotate(q, Mul(Scale(Load(l.t), weight), Load(d.s)))));
            Store(d.q, QuatMul(q, WeightedRotation(Load(l.q), weight)));
        });
        ForEachValue(destination, layer, layer, [&](float& d, float l, float, uint32_t bit) {
            if (mask.Test(bit))
                d += weight * l;
        });
    }
}
