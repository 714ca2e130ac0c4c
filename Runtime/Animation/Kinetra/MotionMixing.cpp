// Motion record mixing; see MotionMixing.h.
#include "Runtime/Animation/Kinetra/MotionMixing.h"

#include <initializer_list>

#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra
{
    using namespace math;

    namespace
    {
        // Mixes motion records, either as a weighted sum of several inputs or by laying one record
        // over another. The mixing functions first turn the root motion flag, the human flag and
        // the body mask into a set of gates, and parts behind a closed gate stay untouched. A sum
        // runs ZeroMotionOutput once, AccumulateMotionOutput for each input and FinishMotionOutput
        // last; the flags and mask must match between the last two, or summed parts miss their
        // normalisation. BlendMotionOutputLayer works directly on a record and needs no finishing
        // step.
        struct Gates
        {
            bool root, target, leftFoot, rightFoot, horizontal;
        };

        Gates GatesOf(bool rootMotion, bool human, const HumanPoseMask& mask)
        {
            // The mask counts only for humans. A non-human record with root motion opens the root
            // gate alone; the target needs the mask's root bit even when root motion is on, and
            // the horizontal gate ignores the mask.
            const bool rootBit = human && mask.Test(kMaskRootBit);
            return Gates{rootMotion || rootBit, rootBit, human && MaskHasLeftFootGoal(mask),
                         human && MaskHasRightFootGoal(mask), human};
        }

        // Calls f(destination transform, source transform) for every transform of a gated part.
        template<class Out, class In, class F>
        void ForEachGatedTransform(Out& d, In& s, const Gates& g, F f)
        {
            if (g.root)
            {
                f(d.m_BodyX, s.m_BodyX);
                f(d.m_CurrentX, s.m_CurrentX);
                f(d.m_StartX, s.m_StartX);
                f(d.m_StopX, s.m_StopX);
            }
            if (g.target)
                f(d.m_TargetX, s.m_TargetX);
            if (g.leftFoot)
                f(d.m_LeftFootDeltaX, s.m_LeftFootDeltaX);
            if (g.rightFoot)
                f(d.m_RightFootDeltaX, s.m_RightFootDeltaX);
        }

        // The larger value; an unordered comparison keeps the destination's.
        void KeepLarger(float& d, float s)
        {
            if (s > d)
                d = s;
        }
        void KeepLargerSpeeds(MotionOutput& d, const MotionOutput& s, const Gates& g)
        {
            // Foot speeds are not weighted: inputs of 0.2 and 0.9 give 0.9 whatever their weights,
            // and the order of inputs does not matter.
            if (g.leftFoot)
            {
                KeepLarger(d.m_LeftFootSpeedT, s.m_LeftFootSpeedT);
                KeepLarger(d.m_LeftFootSpeedQ, s.m_LeftFootSpeedQ);
            }
            if (g.rightFoot)
            {
                KeepLarger(d.m_RightFootSpeedT, s.m_RightFootSpeedT);
                KeepLarger(d.m_RightFootSpeedQ, s.m_RightFootSpeedQ);
            }
        }

        float Lerp(float d, float s, float w) { return d + (s - d) * w; }
        void Lerp(float4& d, const float4& s, float w) { Store(d, Add(Load(d), Mul(Sub(Load(s), Load(d)), Splat(w)))); }
    }

    void ZeroMotionOutput(MotionOutput& o)
    {
        // The time step belongs to the record being filled, so it is carried across the reset.
        const float deltaTime = o.m_DeltaTime;
        ResetMotionOutput(o);
        o.m_DeltaTime = deltaTime;
        // Zero rotations let the inputs alone decide the sum; the weight they leave open is filled
        // with identity in FinishMotionOutput.
        for (xform* x : {&o.m_BodyX, &o.m_CurrentX, &o.m_StartX, &o.m_StopX, &o.m_LeftFootDeltaX,
                         &o.m_RightFootDeltaX, &o.m_TargetX})
            x->q = float4(0.0f, 0.0f, 0.0f, 0.0f);
    }

    void AccumulateMotionOutput(MotionOutput& sum, const MotionOutput& input, bool rootMotion, bool human,
                                const HumanPoseMask& mask, float weight)
    {
        const Gates g = GatesOf(rootMotion, human, mask);
        const v4 w = Splat(weight);
        // Of these three sums only the gravity weight is later divided by the total. The
        // velocities remain plain weighted sums, so a total weight of 0.5 gives half the speed.
        if (g.root)
        {
            Store(sum.m_Velocity, Add(Load(sum.m_Velocity), Mul(w, Load(input.m_Velocity))));
            Store(sum.m_AngularVelocity, Add(Load(sum.m_AngularVelocity), Mul(w, Load(input.m_AngularVelocity))));
            sum.m_GravityWeight += input.m_GravityWeight * weight;
        }
        ForEachGatedTransform(sum, input, g, [&](xform& d, const xform& s) {
            const v4 dq = Load(d.q);
            Store(d.t, Add(Load(d.t), Mul(w, Load(s.t))));
            // Each rotation is matched to the running sum's side before it is added, so that
            // opposite signs of the same rotation do not cancel. Scales are not accumulated.
            Store(d.q, Add(dq, Mul(w, TowardsHemisphere(Load(s.q), dq))));
        });
        KeepLargerSpeeds(sum, input, g);
        if (g.horizontal)
            sum.m_HorizontalMotionWeight += input.m_HorizontalMotionWeight * weight;
    }

    void FinishMotionOutput(MotionOutput& sum, bool rootMotion, bool human, const HumanPoseMask& mask,
                            float totalWeight)
    {
        const Gates g = GatesOf(rootMotion, human, mask);
        // Turns the sum into an average: one input of 1 at weight 0.5 was summed to 0.5 and
        // returns to 1. The test on the total prevents a division by zero.
        if (g.root && totalWeight > 0.0f)
            sum.m_GravityWeight /= totalWeight;
        // Weight short of 1 goes to the identity rotation, for example 0.3 for a total of 0.7; a
        // total above 1 adds none.
        float rest = 1.0f - totalWeight;
        rest = rest > 0.0f ? (rest < 1.0f ? rest : 1.0f) : 0.0f;
        const v4 fill = Set(0.0f, 0.0f, 0.0f, rest);
        ForEachGatedTransform(sum, sum, g,
                              [&](xform& d, const xform&) { Store(d.q, QuatNormalize(Add(Load(d.q), fill))); });
        if (g.horizontal && totalWeight > 0.0f)
            sum.m_HorizontalMotionWeight /= totalWeight;
    }

    void BlendMotionOutputLayer(MotionOutput& d, const MotionOutput& layer, bool rootMotion, bool human,
                                const HumanPoseMask& mask, float weight)
    {
        const Gates g = GatesOf(rootMotion, human, mask);
        // A weight of 1 or more copies the gated parts, and so does NaN, because the test is
        // negated. Foot speeds are replaced here, while the partial blend below keeps the larger
        // one.
        if (!(weight < 1.0f))
        {
            if (g.root)
            {
                d.m_Velocity = layer.m_Velocity;
                d.m_AngularVelocity = layer.m_AngularVelocity;
                d.m_GravityWeight = layer.m_GravityWeight;
            }
            ForEachGatedTransform(d, layer, g, [](xform& x, const xform& s) { x = s; });
            if (g.leftFoot)
            {
                d.m_LeftFootSpeedT = layer.m_LeftFootSpeedT;
                d.m_LeftFootSpeedQ = layer.m_LeftFootSpeedQ;
            }
            if (g.rightFoot)
            {
                d.m_RightFootSpeedT = layer.m_RightFootSpeedT;
                d.m_RightFootSpeedQ = layer.m_RightFootSpeedQ;
            }
            if (g.horizontal)
                d.m_HorizontalMotionWeight = layer.m_HorizontalMotionWeight;
            return;
        }
        if (g.root)
        {
            Lerp(d.m_Velocity, layer.m_Velocity, weight);
            Lerp(d.m_AngularVelocity, layer.m_AngularVelocity, weight);
            d.m_GravityWeight = Lerp(d.m_GravityWeight, layer.m_GravityWeight, weight);
        }
        const v4 w = Splat(weight);
        ForEachGatedTransform(d, layer, g, [&](xform& x, const xform& s) {
            // The old rotation serves both as the side to match and as the start of the blend.
            // Unlike the accumulation, this path blends scale as well.
            const v4 dq = Load(x.q);
            Store(x.t, Add(Load(x.t), Mul(w, Sub(Load(s.t), Load(x.t)))));
            Store(x.s, Add(Load(x.s), Mul(w, Sub(Load(s.s), Load(x.s)))));
            Store(x.q, QuatNormalize(Add(dq, Mul(w, Sub(TowardsHemisphere(Load(s.q), dq), dq)))));
        });
        // The layer's weight plays no part here, so even a faint layer can raise the foot speeds.
        KeepLargerSpeeds(d, layer, g);
        if (g.horizontal)
            d.m_HorizontalMotionWeight = Lerp(d.m_HorizontalMotionWeight, layer.m_HorizontalMotionWeight, weight);
    }
}
