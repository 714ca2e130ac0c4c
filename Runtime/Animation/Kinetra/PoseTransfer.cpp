// Pose and value transfer along chains and whole poses, the first-evaluation flag, and
// root-motion bone re-rooting.
#include "Runtime/Animation/Kinetra/PoseTransfer.h"

#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{
namespace
{
    // step(n) for a and its ancestors below b, ancestors first.
    template<class Step>
    void WalkChain(const Skeleton& skeleton, int32_t a, int32_t b, const Step& step)
    {
        // The recursion climbs from a first and calls step on the way back, which puts ancestors
        // first: with parents 2 → 1 → 0, a = 2 and b = 0 it visits 1, then 2. If b isn't an
        // ancestor of a, the walk goes up to the root and includes it.
        if (a == -1 || a == b)
            return;
        WalkChain(skeleton, skeleton.m_Node[(uint32_t)a].m_ParentId, b, step);
        step(a);
    }

    float3 ReadVector(const OffsetPtr<float4>& list, uint32_t count, uint32_t slot, const float3& fallback)
    {
        // kNoValueSlot is the largest uint32_t, so this one comparison covers unbound slots as
        // well as slots past the list.
        if (slot >= count)
            return fallback;
        const float4& v = list[slot];
        return float3(v.x, v.y, v.z, v.w);
    }

    xform ReadTransform(const ValueArray& values, const TransformValueBinding& b, const xform& fallback)
    {
        // Each channel falls back by itself, so a binding with only a rotation slot still takes
        // position and scale from fallback.
        xform x;
        x.t = ReadVector(values.m_PositionValues, values.m_PositionCount, b.m_PositionIndex, fallback.t);
        x.q = b.m_RotationIndex < values.m_QuaternionCount ? values.m_QuaternionValues[b.m_RotationIndex] : fallback.q;
        x.s = ReadVector(values.m_ScaleValues, values.m_ScaleCount, b.m_ScaleIndex, fallback.s);
        return x;
    }

    void WriteTransform(const xform& x, const TransformValueBinding& b, ValueArray& values)
    {
        if (b.m_PositionIndex < values.m_PositionCount)
            values.m_PositionValues[b.m_PositionIndex] = float4(x.t.x, x.t.y, x.t.z, x.t.w);
        if (b.m_RotationIndex < values.m_QuaternionCount)
            values.m_QuaternionValues[b.m_RotationIndex] = x.q;
        if (b.m_ScaleIndex < values.m_ScaleCount)
            values.m_ScaleValues[b.m_ScaleIndex] = float4(x.s.x, x.s.y, x.s.z, x.s.w);
    }
}

    // [SECTION] Values and poses
    void ValuesToPoseChain(const Skeleton& skeleton, const xform* defaults, const ValueArray& values,
                           const TransformValueBinding* bindings, const int32_t* map, SkeletonPose& pose, int32_t a,
                           int32_t b)
    {
        xform* out = pose.m_X.Get();
        WalkChain(skeleton, a, b, [&](int32_t n) {
            // n numbers the chain's skeleton and c the node it stands for: the pose goes by n,
            // bindings and defaults by c. The map entry isn't checked, so it must be a valid index
            // for both.
            const int32_t c = map[n];
            out[n] = ReadTransform(values, bindings[c], defaults[c]);
        });
    }

    void PoseToValuesChain(const Skeleton& skeleton, const SkeletonPose& pose, const TransformValueBinding* bindings,
                           const int32_t* map, ValueArray& values, int32_t a, int32_t b)
    {
        const xform* x = pose.m_X.Get();
        WalkChain(skeleton, a, b, [&](int32_t n) { WriteTransform(x[n], bindings[map[n]], values); });
    }

    void PoseToValues(uint32_t count, const SkeletonPose& pose, const TransformValueBinding* bindings, ValueArray& values)
    {
        const xform* x = pose.m_X.Get();
        for (uint32_t i = 0; i < count; ++i)
            WriteTransform(x[i], bindings[i], values);
    }

    void ValuesToPoseNode(const xform* defaults, const ValueArray& values, const TransformValueBinding* bindings,
                          SkeletonPose& pose, uint32_t node)
    {
        pose.m_X[node] = ReadTransform(values, bindings[node], defaults[node]);
    }

    void ClearAvatarFirstEval(AvatarEvaluationMemory& memory, float deltaTime)
    {
        // A negative delta time clears the flag too.
        if (deltaTime != 0.0f)
            memory.m_FirstEval = 0;
    }

    // [SECTION] Re-rooting
    void RerootValues(const AvatarConstant& avatar, const TransformValueBinding* skeletonMap, const xform& root,
                      ValueArray& values, SkeletonPose& local, SkeletonPose& global)
    {
        const Skeleton* skeleton = avatar.m_RootMotionSkeleton.Get();
        const SkeletonPose* defaults = avatar.m_AvatarSkeletonPose.Get();
        if (skeleton == nullptr || defaults == nullptr || skeleton->m_Count < 2)
            return;
        const int32_t bone = (int32_t)skeleton->m_Count - 1;
        const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();
        xform* x = local.m_X.Get();

        // The walk below stops short of node 0, so the root is set by hand; identity here makes
        // global[bone] the placement to keep.
        x[0] = xform();
        ValuesToPoseChain(*skeleton, defaults->m_X.Get(), values, skeletonMap, map, local, bone, 0);
        ComputeGlobalPose(*skeleton, local, global);
        x[0] = root;
        // Starts at the bone's parent, which leaves global[bone] as computed under the identity
        // root. Including the bone would carry it along with the new root, and its values would
        // come out unchanged.
        if (avatar.m_RootMotionBoneIndex > 0)
            ComputeGlobalNode(*skeleton, local, global, skeleton->m_Node[(uint32_t)bone].m_ParentId, -1);
        // The bone's global placement from under the identity root, its parent's under the new one.
        ComputeLocalNodes(*skeleton, global, local, bone, bone);
        // Without rotation or scale, a root moved to z = 1 and a bone directly under it read at z
        // = 3 leave the bone a local z of 2. Nodes between root and bone go back as they were
        // read.
        x[0] = xform();
        PoseToValuesChain(*skeleton, local, skeletonMap, map, values, bone, 0);
    }

    void RerootRootMotionBone(const AvatarConstant& avatar, const TransformValueBinding* skeletonMap,
                              const MotionOutput& motion, ValueArray& current, ValueArray& start, ValueArray& stop,
                              SkeletonPose& local, SkeletonPose& global, bool startAndStop)
    {
        if (startAndStop)
        {
            // The passes share local and global. Each refills the bone's chain before reading it,
            // so they work one after another but not at the same time.
            RerootValues(avatar, skeletonMap, motion.m_StartX, start, local, global);
            RerootValues(avatar, skeletonMap, motion.m_StopX, stop, local, global);
        }
        RerootValues(avatar, skeletonMap, motion.m_CurrentX, current, local, global);
    }
}
