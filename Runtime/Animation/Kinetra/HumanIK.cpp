/*
 * Solves look-at first, then places each limb's end at its goal, and last turns the limb ends to
 * their goal rotations. The local pose holds the result, while the global pose is a working copy
 * that the solvers read positions and rotations from. A turn updates just the turned node there,
 * so the nodes below it must be recomputed with ComputeGlobalNode before they are read again. On
 * entry the global pose must already match the local pose, because look-at reads the spine and
 * head before it recomputes anything. Weights are clamped to 0 to 1, and bones the human lacks are
 * skipped.
 */
#include "Runtime/Animation/Kinetra/HumanIK.h"

#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/HumanBody.h"
#include "Runtime/Animation/Kinetra/HumanMath.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleSpace.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"

namespace kinetra
{
namespace
{
    constexpr float kHintMinimumBend = 0.05f;       // of the limb length
    constexpr float kEndTwistThreshold = 0.05f;     // degrees
    constexpr float kTwistRadiansToDegrees = 57.295780181884766f;
    constexpr float kLookAtDegreesToRadians = 0.01745329238474369f;
    const float4 kIKIdentityRotation(0.0f, 0.0f, 0.0f, 1.0f);

    // Values inside the range pass through unchanged, so weights above 1 act as 1.
    float ClampUnit(float w) { return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w); }

    // There is no bounds check here: a negative index would become a huge unsigned one, so callers
    // test optional bones for less than zero first.
    xform& At(SkeletonPose& pose, int32_t node) { return pose.m_X[(uint32_t)node]; }
    const xform& At(const SkeletonPose& pose, int32_t node) { return pose.m_X[(uint32_t)node]; }
    int32_t ParentOf(const Skeleton& skeleton, int32_t node) { return skeleton.m_Node[(uint32_t)node].m_ParentId; }

    // Multiplying a bone's rotation by this gives the frame that goals and gaze directions are
    // expressed in. A node without axes gets identity, which leaves its rotation as it is.
    float4 PostRotation(const Skeleton& skeleton, int32_t node)
    {
        const Axes* axes = GetNodeAxes(skeleton, node);
        return axes != nullptr ? axes->m_PostQ : kIKIdentityRotation;
    }

    // The global rotation turned by r, and the node's local rotation made to match.
    void TurnGlobal(const Skeleton& skeleton, SkeletonPose& localPose, SkeletonPose& globalPose, int32_t node, const float4& r)
    {
        // The local rotation is derived from the parent's global one, so that must be current.
        // Descendants keep their old globals until the caller recomputes them.
        At(globalPose, node).q = hmath::TurnBy(r, At(globalPose, node).q);
        ComputeLocalRotation(skeleton, globalPose, localPose, node, node);
    }

    // Law of cosines: the angle between sides a and b, facing the side named opposite. Both a and
    // b must be above zero. Sides 1, 1 and 1 give c = 0.5, or 60 degrees. An opposite side of 3
    // gives -3.5, clamped to -1, so an unreachable distance yields a straight limb instead of an
    // invalid arccosine.
    float InnerAngle(float a, float b, float opposite)
    {
        float c = (a * a + b * b - opposite * opposite) / (2.0f * a * b);
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        return PolyAcos(c);
    }
}

    // [SECTION] Pass
    void SolveHumanIK(const Human& human, const HumanPose& workspace, SkeletonPose& localPose, SkeletonPose& globalPose,
                      SkeletonPose& scratchPose)
    {
        const Skeleton& skeleton = *human.m_Skeleton;
        const int32_t hips = human.m_HumanBoneIndex[kHips];
        // Look-at turns the spine and chest, which can carry the arms along, so it has to run
        // before the limbs are fitted to their goals.
        SolveLookAt(human, workspace, localPose, globalPose);
        for (uint32_t i = 0; i < kHumanGoalCount; ++i)
        {
            const GoalChain chain = GetGoalChain(i);
            const int32_t end = human.m_HumanBoneIndex[chain.end];
            const int32_t top = human.m_HumanBoneIndex[chain.top];
            const int32_t middle = human.m_HumanBoneIndex[chain.middle];
            if (end < 0 || top < 0 || middle < 0)
                continue;
            const HumanGoal& goal = workspace.m_GoalArray[i];
            if (goal.m_WeightT > 0.0f)
            {
                const float w = ClampUnit(goal.m_WeightT);
                // Recomputed from the hips because look-at may have moved bones above the limb.
                ComputeGlobalNode(skeleton, localPose, globalPose, end, hips);
                const float3& from = At(globalPose, end).t;
                // This weighted target only decides how much to stretch. The two-bone solver below
                // gets the full goal and applies the weight itself.
                const float3 target = hmath::Add(from, hmath::Scale(hmath::Sub(goal.m_X.t, from), w));
                const float stretch = w * (i <= kRightFootGoal ? human.m_LegStretch : human.m_ArmStretch);
                LimbStretch(skeleton, top, middle, end, target, stretch, localPose, globalPose);
                // The stretch changed local translations only, and the solver measures its segment
                // lengths from the global pose.
                ComputeGlobalNode(skeleton, localPose, globalPose, end, top);
                SolveTwoBoneIK(skeleton, top, middle, end, goal.m_X.t, localPose, globalPose, w);
            }
            if (goal.m_HintWeightT > 0.0f)
            {
                // The two-bone solver leaves the globals from the top bone down out of date, and
                // the hint needs all three joint positions.
                ComputeGlobalNode(skeleton, localPose, globalPose, end, top);
                SolveLimbHint(skeleton, top, middle, end, goal.m_HintT, localPose, globalPose, ClampUnit(goal.m_HintWeightT),
                              kHintMinimumBend);
            }
        }
        // Rotations wait until the limbs are placed, since bending a limb also turns its end bone.
        for (uint32_t i = 0; i < kHumanGoalCount; ++i)
        {
            const HumanGoal& goal = workspace.m_GoalArray[i];
            const int32_t end = human.m_HumanBoneIndex[GetGoalChain(i).end];
            if (!(goal.m_WeightR > 0.0f) || end < 0)
                continue;
            // SetGoalRotation reads the global rotation of the end's parent, which must include
            // the limb solve above.
            ComputeGlobalNode(skeleton, localPose, globalPose, end, hips);
            const float4 post = PostRotation(skeleton, end);
            const float4 current = hmath::Normalize(hmath::Mul(At(globalPose, end).q, post));
            const float4 blended = hmath::BlendRotation(current, goal.m_X.q, ClampUnit(goal.m_WeightR));
            // The blend happened in the goal's frame, so the post-rotation is taken off again to
            // get back to the node's own rotation.
            SetGoalRotation(human, hmath::Normalize(hmath::Mul(blended, hmath::Conj(post))), i, localPose, globalPose,
                            scratchPose);
        }
    }

    // [SECTION] Limb solvers
    void LimbStretch(const Skeleton&, int32_t top, int32_t middle, int32_t end, const float3& target, float stretch,
                     SkeletonPose& localPose, const SkeletonPose& globalPose)
    {
        // The negated comparison also returns when the value is not a number; the tests below do
        // the same.
        if (!(stretch > 0.0f))
            return;
        const float3& t = At(globalPose, top).t;
        const float length = hmath::Length3(hmath::Sub(At(globalPose, middle).t, t)) +
                             hmath::Length3(hmath::Sub(At(globalPose, end).t, At(globalPose, middle).t));
        if (!(length > 0.0f))
            return;
        const float ratio = hmath::Length3(hmath::Sub(target, t)) / length;
        if (!(ratio > 1.0f - stretch))
            return;
        // The ramp starts when the target is at 1 - stretch of the limb's length and is full at 1
        // + stretch; squaring it makes the start smooth. With stretch 0.1, a target at exactly the
        // limb's length gives ramp 0.5 and k = 1.025, and at 1.1 lengths k = 1.1.
        const float ramp = ClampUnit((ratio - (1.0f - stretch)) / (2.0f * stretch));
        const float k = 1.0f + stretch * ramp * ramp;
        // Scaling both local offsets by the same factor lengthens the two segments in proportion
        // and leaves their directions alone.
        At(localPose, middle).t = hmath::Scale(At(localPose, middle).t, k);
        At(localPose, end).t = hmath::Scale(At(localPose, end).t, k);
    }

    // Sets the bend at the middle so the end is at the goal's distance from the top, then swings
    // the whole limb at the top to point at the goal. Only local rotations are final on return;
    // the caller must recompute globals from the top down.
    void SolveTwoBoneIK(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& goal,
                        SkeletonPose& localPose, SkeletonPose& globalPose, float weight)
    {
        const float4 topBefore = At(localPose, top).q;
        const float4 middleBefore = At(localPose, middle).q;
        const float4 m = RotationToMuscles(skeleton, localPose, middle);
        // The middle loses its y muscle and a tenth of its z muscle before anything is measured.
        // The lengths and the bend axis are read afterwards, so the turn below accounts for this
        // change.
        MusclesToRotation(skeleton, localPose, float4(m.x, 0.0f, 0.9f * m.z, 0.0f), middle);
        ComputeGlobalNode(skeleton, localPose, globalPose, end, middle);

        const float3& t = At(globalPose, top).t;
        const float3 u = hmath::Sub(At(globalPose, middle).t, t);
        const float3 l = hmath::Sub(At(globalPose, end).t, At(globalPose, middle).t);
        const float a = hmath::Length3(u), b = hmath::Length3(l);
        if (a > 0.0f && b > 0.0f)
        {
            const float c = hmath::Length3(hmath::Sub(At(globalPose, end).t, t));
            const float d = hmath::Length3(hmath::Sub(goal, t));
            // Positive when the limb must fold further. With segments of 1 and 1, an end at
            // distance 1.414 and a goal at 1, this is 90 - 60 = 30 degrees more bend about the
            // cross product of the segments.
            const float turn = InnerAngle(a, b, c) - InnerAngle(a, b, d);
            float3 n = hmath::Cross(u, l);
            const float nl = hmath::Length3(n);
            // A perfectly straight limb has a zero cross product, which must not be divided by.
            n = nl > 0.0f ? hmath::Scale(n, 1.0f / nl) : n;
            float cs, sn;
            PolyCosSin(0.5f * turn, cs, sn);
            TurnGlobal(skeleton, localPose, globalPose, middle, float4(n.x * sn, n.y * sn, n.z * sn, cs));
        }
        // At partial weight the middle goes only part of the way, so the end is recomputed before
        // the swing is measured from where it really lies.
        At(localPose, middle).q = hmath::BlendRotation(middleBefore, At(localPose, middle).q, weight);
        ComputeGlobalNode(skeleton, localPose, globalPose, end, middle);

        const float3 e = hmath::Sub(At(globalPose, end).t, t);
        const float3 g = hmath::Sub(goal, t);
        TurnGlobal(skeleton, localPose, globalPose, top, hmath::ShortestArc(e, g));
        // The fourth power lets the top follow much sooner than the middle: at weight 0.5 only
        // about 0.06 of the old rotation is blended back.
        At(localPose, top).q = hmath::BlendRotation(At(localPose, top).q, topBefore, PolyPow4(1.0f - weight));
    }

    // Turns the top bone about the line from top to end, so the middle moves toward the hint's
    // side while the end stays in place. Returns without change when the line has no length, or
    // when the middle or the hint lies on it and so gives no direction.
    void SolveLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& hint,
                       SkeletonPose& localPose, SkeletonPose& globalPose, float weight, float minimumBend)
    {
        const float3 a = At(globalPose, top).t, c = At(globalPose, end).t, m = At(globalPose, middle).t;
        const float3 axis = hmath::Sub(c, a);
        const float axisLength = hmath::Length3(axis);
        if (!(axisLength > 0.0f))
            return;
        const float3 x = hmath::Scale(axis, 1.0f / axisLength);
        const float3 am = hmath::Sub(m, a);
        // The part of the top-to-middle vector at right angles to the limb's line; ho is the same
        // for the hint.
        const float3 mo = hmath::Sub(am, hmath::Scale(x, hmath::Dot3(am, x)));
        const float moLength = hmath::Length3(mo);
        if (!(moLength > 0.0f))
            return;
        const float3 ah = hmath::Sub(hint, a);
        const float3 ho = hmath::Sub(ah, hmath::Scale(x, hmath::Dot3(x, ah)));
        if (!(hmath::Length3(ho) > 0.0f))
            return;
        const float bend = (hmath::Length3(am) + hmath::Length3(hmath::Sub(c, m))) * minimumBend;
        if (!(moLength > bend))
            return;
        // A nearly straight limb would spin wildly on small changes, so the effect fades in
        // between one and two times bend. With segments of 0.4 each and a minimum of 0.05, bend is
        // 0.04, and a middle 0.06 off the line gives v = 0.5.
        float v = moLength > 2.0f * bend ? 1.0f : 1.0f - (2.0f * bend - moLength) / (2.0f * bend - bend);
        v *= weight;
        const float3 cross = hmath::Scale(hmath::Cross(mo, ho), v);
        // Adding the product of the lengths to the dot product makes the normalized quaternion a
        // half-angle one, giving the full turn from mo to ho when v is 1.
        const float dot = hmath::Dot3(mo, ho) + hmath::SafeSqrt(hmath::Dot3(mo, mo) * hmath::Dot3(ho, ho));
        TurnGlobal(skeleton, localPose, globalPose, top, hmath::Normalize(float4(cross.x, cross.y, cross.z, dot)));
    }

    // The global pose is only read, so the end's parent must be current in it, and the changes to
    // the middle and end reach the local pose alone.
    void SetGoalRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& localPose,
                         const SkeletonPose& globalPose, SkeletonPose& scratchPose)
    {
        const Skeleton& skeleton = *human.m_Skeleton;
        const GoalChain chain = GetGoalChain(goal);
        const int32_t end = human.m_HumanBoneIndex[chain.end];
        const int32_t middle = human.m_HumanBoneIndex[chain.middle];
        const int32_t parent = ParentOf(skeleton, end);
        const float4 parentRotation = parent >= 0 ? At(globalPose, parent).q : kIKIdentityRotation;
        At(localPose, end).q = hmath::Normalize(hmath::Mul(hmath::Conj(parentRotation), rotation));
        // With a single iteration only the rest-pose branch of ResolveEndTwist runs.
        ResolveEndTwist(human, localPose, scratchPose, middle, end, 1, kEndTwistThreshold);
    }

    // Moves twist from the end bone into the middle one while keeping the end's combined rotation.
    // Nothing changes if either bone lacks axes or the end's twist is already below the threshold.
    void ResolveEndTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t middle, int32_t end,
                         int32_t iterations, float thresholdDegrees)
    {
        const Skeleton& skeleton = *human.m_Skeleton;
        const Axes* middleAxes = GetNodeAxes(skeleton, middle);
        const Axes* endAxes = GetNodeAxes(skeleton, end);
        if (middleAxes == nullptr || endAxes == nullptr)
            return;
        const int32_t above = ParentOf(skeleton, middle);
        // With identity above the middle, the scratch rotations are relative to the middle's
        // parent, so the real pose above is not needed.
        if (above >= 0)
            At(scratchPose, above).q = kIKIdentityRotation;
        ComputeGlobalRotation(skeleton, localPose, scratchPose, end, middle);
        const float4 middleBefore = At(localPose, middle).q;
        const float4 wanted = At(scratchPose, end).q;
        float previous = 360.0f;
        for (int32_t i = 0; i < iterations; ++i)
        {
            // Brings the end's local rotation into its axes frame, where x is the twist.
            const float4 r = hmath::Normalize(hmath::Mul(hmath::Mul(hmath::Conj(endAxes->m_PreQ), At(localPose, end).q),
                                                         endAxes->m_PostQ));
            const float4 t = HalfAngleTangents(r);
            const float angle = fabsf(2.0f * atanf(t.x) * kTwistRadiansToDegrees);
            // From the third iteration on, a twist that grew since the last one also ends the
            // loop.
            if (angle < thresholdDegrees || (i >= 2 && angle > previous))
                break;
            if (i == 0)
            {
                // The first iteration restarts both bones from rest, so the correction d below
                // carries the whole wanted rotation into the middle.
                At(localPose, middle).q = AxesRestRotation(*middleAxes);
                At(localPose, end).q = AxesRestRotation(*endAxes);
                ComputeGlobalRotation(skeleton, localPose, scratchPose, end, middle);
            }
            else
            {
                const float twist = 1.0f + t.x * t.x;
                // Removes the x twist from the rotation, leaving a swing with no x part: this is
                // the rotation times the inverse of its twist, divided by 1 + t.x squared.
                const float4 swing =
                    hmath::Normalize(float4(0.0f, (t.y - t.x * t.z) / twist, (t.z + t.x * t.y) / twist, 1.0f));
                At(localPose, end).q =
                    hmath::Normalize(hmath::Mul(hmath::Mul(endAxes->m_PreQ, swing), hmath::Conj(endAxes->m_PostQ)));
                ComputeGlobalRotation(skeleton, localPose, scratchPose, end, end);
            }
            // The rotation still lacking at the end, handed to the middle.
            const float4 d = hmath::Mul(wanted, hmath::Conj(At(scratchPose, end).q));
            float4& middleRotation = At(localPose, middle).q;
            middleRotation = hmath::Normalize(hmath::Mul(d, middleRotation));
            AlignBoneAxis(*middleAxes, middleBefore, middleRotation);
            ComputeGlobalRotation(skeleton, localPose, scratchPose, end, middle);
            // The end is then set back to the wanted rotation and its local one derived from that,
            // so whatever the middle could not take stays in the end.
            At(scratchPose, end).q = wanted;
            ComputeLocalRotation(skeleton, scratchPose, localPose, end, end);
            previous = angle;
        }
    }

    // [SECTION] Look-at
    float4 LookAtRotation(const float3& pivot, const float3& reference, const float4& frame, const float3& axis,
                          const float3& target, float weight)
    {
        const float d = hmath::Length3(hmath::Sub(target, reference));
        const float3 looked = hmath::Sub(reference, hmath::Rotate(frame, hmath::Scale(axis, d)));
        const float4 r = hmath::ShortestArc(hmath::Sub(looked, pivot), hmath::Sub(target, pivot));
        // Scaling only the vector part scales the tangent of the half angle, not the angle: a 90
        // degree turn at weight 0.5 becomes about 53 degrees. Weight 1 gives the full turn.
        return hmath::Normalize(float4(weight * r.x, weight * r.y, weight * r.z, r.w));
    }

    void SolveLookAt(const Human& human, const HumanPose& workspace, SkeletonPose& localPose, SkeletonPose& globalPose)
    {
        const Skeleton& skeleton = *human.m_Skeleton;
        const int32_t* bones = human.m_HumanBoneIndex;
        const int32_t spine = bones[kSpine], chest = bones[kChest], upperChest = bones[kUpperChest];
        const int32_t neck = bones[kNeck], head = bones[kHead];
        const int32_t eyes[2] = {bones[kLeftEye], bones[kRightEye]};
        if (spine < 0 || head < 0)
            return;
        const float4& weights = workspace.m_LookAtWeight;
        const float clamp = ClampUnit(weights.x), body = ClampUnit(weights.y), headWeight = ClampUnit(weights.z),
                    eyeWeight = ClampUnit(weights.w);
        float3 target = workspace.m_LookAtPosition;
        const float3 up(0.0f, 1.0f, 0.0f);
        const float4 headPost = PostRotation(skeleton, head);
        // Both lambdas read the global pose when called, so they follow the turns made so far.
        const auto frame = [&]() { return hmath::Normalize(hmath::Mul(At(globalPose, head).q, headPost)); };
        const auto eyeCentre = [&]() {
            const xform& g = At(globalPose, head);
            if (eyes[0] < 0 || eyes[1] < 0)
                return g.t;
            const SkeletonPose& rest = *human.m_SkeletonPose;
            // Uses the eyes' rest offsets below the head, so turning the eyes does not shift the
            // centre.
            const float3 mid = hmath::Scale(hmath::Add(At(rest, eyes[0]).t, At(rest, eyes[1]).t), 0.5f);
            return hmath::Add(g.t, hmath::Rotate(g.q, hmath::MulLanes(g.s, mid)));
        };

        // Pulls in targets too far from the current gaze. The limit is (1 - clamp) times 180
        // degrees, so clamp 0.5 allows 90.
        if (clamp > 0.0f)
        {
            const float3 e = eyeCentre();
            const float3 d = hmath::Sub(target, e);
            const float3 f = hmath::Rotate(frame(), float3(0.0f, -hmath::Length3(d), 0.0f));
            float4 r = hmath::ShortestArc(f, d);
            // Both signs are the same rotation; a positive w is needed to compare it with the
            // cosine k.
            if (r.w < 0.0f)
                r = float4(-r.x, -r.y, -r.z, -r.w);
            float k, unused;
            PolyCosSin((1.0f - clamp) * 180.0f * kLookAtDegreesToRadians * 0.5f, k, unused);
            if (k > r.w)
            {
                // Grows from 0 at the limit to 1 for a target directly behind, whose turn shrinks
                // to none. The adjusted target thus swings back toward straight ahead instead of
                // sticking at the limit, which would flip sides as it passed behind.
                const float t = (k - r.w) / k;
                const float4 reduced(r.x * (1.0f - t), r.y * (1.0f - t), r.z * (1.0f - t), k + (1.0f - k) * t);
                target = hmath::Add(e, hmath::Rotate(reduced, f));
            }
        }
        if (body > 0.0f)
        {
            const auto turn = [&](int32_t bone, float w) {
                const float4 r = LookAtRotation(At(globalPose, bone).t, At(globalPose, head).t, frame(), up, target, w);
                TurnGlobal(skeleton, localPose, globalPose, bone, r);
            };
            // Bones lower in the chain take half the weight and the last takes all of it, each
            // correcting what the ones before left over. At body weight 1 with all three bones the
            // weights are 0.5, 0.5 and 1.
            turn(spine, chest >= 0 ? 0.5f * body : body);
            if (chest >= 0)
            {
                // The spine's turn moved the chest and head, and both positions go into the next
                // turn.
                ComputeGlobalNode(skeleton, localPose, globalPose, head, spine);
                turn(chest, upperChest >= 0 ? 0.5f * body : body);
                if (upperChest >= 0)
                {
                    ComputeGlobalNode(skeleton, localPose, globalPose, head, chest);
                    turn(upperChest, body);
                }
            }
        }
        if (headWeight > 0.0f)
        {
            ComputeGlobalNode(skeleton, localPose, globalPose, head, spine);
            if (neck >= 0)
                TurnGlobal(skeleton, localPose, globalPose, neck,
                           LookAtRotation(At(globalPose, neck).t, eyeCentre(), frame(), up, target, 0.5f * headWeight));
            // The eye centre is offset from the head's pivot and moves as the head turns, so one
            // turn does not aim exactly. Repeating also adds up: a head weight of 0.5 applies 0.25
            // per pass.
            for (int pass = 0; pass < 3; ++pass)
            {
                TurnGlobal(skeleton, localPose, globalPose, head,
                           LookAtRotation(At(globalPose, head).t, eyeCentre(), frame(), up, target, headWeight * headWeight));
                ComputeGlobalNode(skeleton, localPose, globalPose, head, head);
            }
        }
        if (eyeWeight > 0.0f)
            for (const int32_t eye : eyes)
            {
                if (eye < 0)
                    continue;
                // Starts at the spine so the body, neck and head turns are all included.
                ComputeGlobalNode(skeleton, localPose, globalPose, eye, spine);
                const float3 p = At(globalPose, eye).t;
                const float4 q = hmath::Normalize(hmath::Mul(At(globalPose, eye).q, PostRotation(skeleton, eye)));
                // Pivot and reference coincide, so the eye turns in place, looking along plus x of
                // its frame.
                TurnGlobal(skeleton, localPose, globalPose, eye,
                           LookAtRotation(p, p, q, float3(-1.0f, 0.0f, 0.0f), target, eyeWeight));
            }
    }
}
