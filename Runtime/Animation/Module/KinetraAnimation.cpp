/*
 * Serves the animation module's interface to other modules through one shared object, mainly so
 * that skinned meshes can follow an Animator whose bones have no transforms. BindSkeletonIndices
 * first turns bone path hashes into avatar node numbers; ComputeSkinPose later reads such numbers,
 * builds a temporary global pose and writes one matrix per bone. The pose is freed before the call
 * returns, so requests share no scratch data. Creation and destruction keep the installed
 * interface pointer in step with the object's lifetime.
 */
#include "Runtime/Animation/Module/KinetraAnimation.h"

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/HumanMath.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"

namespace
{
    // Negative, so ComputeSkinPose's range test turns such a bone into an identity matrix.
    constexpr int16_t kNoSkeletonNode = -1;

    KinetraAnimation* s_KinetraAnimation = nullptr;

    // Rotation and scale in the first three columns, translation in the fourth.
    Matrix4x4f XformToMatrix(const kinetra::xform& x)
    {
        const kinetra::float4 q = kinetra::hmath::Normalize(x.q);
        // Each column is the image of one axis, stretched by that axis's scale: with no rotation
        // and scale (2, 1, 1) the first column is (2, 0, 0).
        const kinetra::float3 c0 = kinetra::hmath::Scale(kinetra::hmath::Rotate(q, kinetra::float3(1, 0, 0)), x.s.x);
        const kinetra::float3 c1 = kinetra::hmath::Scale(kinetra::hmath::Rotate(q, kinetra::float3(0, 1, 0)), x.s.y);
        const kinetra::float3 c2 = kinetra::hmath::Scale(kinetra::hmath::Rotate(q, kinetra::float3(0, 0, 1)), x.s.z);
        Matrix4x4f m;
        const kinetra::float3* columns[4] = {&c0, &c1, &c2, &x.t};
        for (int c = 0; c < 4; ++c)
        {
            m.Get(0, c) = columns[c]->x;
            m.Get(1, c) = columns[c]->y;
            m.Get(2, c) = columns[c]->z;
            m.Get(3, c) = c == 3 ? 1.0f : 0.0f;
        }
        return m;
    }

    // The inverse of the root's rotation and translation (its scale stays in the bones).
    Matrix4x4f RootInverse(const kinetra::xform& root)
    {
        kinetra::xform inverse;
        inverse.q = kinetra::hmath::Conj(kinetra::hmath::Normalize(root.q));
        // Undoing p -> q*p + t gives a translation of -(inverse q * t), so t must be rotated
        // before it is negated. A root at (1, 0, 0) turned 90 degrees about z gives (0, 1, 0).
        const kinetra::float3 t = kinetra::hmath::Rotate(inverse.q, root.t);
        inverse.t = kinetra::float3(-t.x, -t.y, -t.z);
        return XformToMatrix(inverse);
    }

    void ClearLastRow(Matrix4x4f& m)
    {
        m.Get(3, 0) = 0.0f;
        m.Get(3, 1) = 0.0f;
        m.Get(3, 2) = 0.0f;
        m.Get(3, 3) = 1.0f;
    }

    // The global pose of every avatar node, in the job-temporary label (freed with
    // FreeTemporaryGlobalPose); null when there is none.
    kinetra::SkeletonPose* MakeGlobalPose(const AvatarEvaluationSet& set, int32_t rootIndex)
    {
        kinetra::xform unused;
        kinetra::SkeletonPose* pose = nullptr;
        if (set.m_Memory == nullptr || set.m_AvatarConstant == nullptr || set.m_AvatarConstant->m_AvatarSkeleton.IsNull())
            return nullptr;
        const kinetra::Skeleton& skeleton = *set.m_AvatarConstant->m_AvatarSkeleton;
        if (!set.m_Memory->m_SkeletonPoseOutputReady)
            return GetSkeletonNodeGlobalTransform(set, rootIndex, unused, pose) ? pose : nullptr;
        // A private pose: several skinned meshes of one Animator may run their jobs together.
        if (set.m_Output == nullptr || set.m_Output->m_SkeletonPose == nullptr || rootIndex < 0 ||
            (uint32_t)rootIndex >= skeleton.m_Count)
            return nullptr;
        // The checks above bound rootIndex, which ComputeSkinPose uses to index the result without
        // a test of its own.
        kinetra::memory::KinetraAllocator temporary(kMemTempJobAlloc);
        pose = kinetra::CreateSkeletonPose(skeleton, temporary);
        if (pose != nullptr)
            kinetra::ComputeGlobalPose(skeleton, *set.m_Output->m_SkeletonPose, *pose);
        return pose;
    }
}

// After false the array is not usable as a whole. If the second of three hashes is missing, entry
// 0 holds its node, entry 1 holds -1 and entry 2 is untouched.
bool KinetraAnimation::BindSkeletonIndices(Animator& animator, const uint32_t* pathHashes, int count,
                                           int16_t* skeletonIndices)
{
    if (animator.m_HasTransformHierarchy)
        return false;
    const kinetra::AvatarConstant* constant = animator.GetAvatarConstantOnDemand();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    // Tested after the avatar checks, so even an empty bone list fails without a skeleton.
    if (count == 0)
        return true;
    const kinetra::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    for (int i = 0; i < count; ++i)
    {
        const int32_t node = kinetra::FindSkeletonNode(skeleton, pathHashes[i]);
        // Nodes are stored in 16 bits, which hold numbers up to 32767.
        skeletonIndices[i] = node < 0 ? kNoSkeletonNode : (int16_t)node;
        if (node >= 0)
            continue;
        Avatar* avatar = animator.GetAvatar();
        const core::string message = Format(
            "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in "
            "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
            avatar != nullptr ? avatar->GetName() : "NULL");
        ErrorStringObject(message.c_str(), avatar != nullptr ? avatar->GetInstanceID() : InstanceID());
        return false;
    }
    return true;
}

void KinetraAnimation::RegisterBinding(const TypeRecord& type, int customBindingIndex, IAnimationBinding& binding)
{
    // Without a cache the registration is silently dropped, so the cache has to exist before
    // bindings arrive.
    if (GenericBindingCache* cache = GetGenericBindingCache())
        cache->RegisterBinding(type, (uint32_t)customBindingIndex, &binding);
}

JobFence* KinetraAnimation::GetEvaluationFence(Animator& animator) { return animator.GetEvaluationFence(); }

Animator* KinetraAnimation::GetAnimator(GameObject& gameObject) { return gameObject.QueryComponent<Animator>(); }

Object& KinetraAnimation::GetAnimatorObject(Animator& animator) { return animator; }

void KinetraAnimation::ComputeSkinPose(const SkinPoseRequest& request)
{
    kinetra::SkeletonPose* pose =
        request.animator != nullptr ? MakeGlobalPose(request.animator->GetEvaluationSet(), request.rootIndex) : nullptr;
    if (pose == nullptr)
    {
        // The matrices are still filled, so the caller never reads unwritten output.
        ErrorString("no animated pose. thread failure.");
        for (int i = 0; i < request.boneCount; ++i)
            request.output[i].SetIdentity();
        return;
    }
    const Matrix4x4f rootInverse = RootInverse(pose->m_X[(uint32_t)request.rootIndex]);
    for (int i = 0; i < request.boneCount; ++i)
    {
        Matrix4x4f& out = request.output[i];
        const int16_t node = request.skeletonIndices[i];
        // The avatar may have changed since the bones were bound.
        if (node < 0 || (uint32_t)node >= pose->m_Count)
        {
            out.SetIdentity();
            continue;
        }
        const Matrix4x4f global = XformToMatrix(pose->m_X[(uint32_t)node]);
        if (request.worldMatrices)
            out = global;
        else
        {
            // Read right to left for a vertex: the bind pose takes it into bone space, the global
            // matrix places it, and the root inverse makes it root-relative. Without rotation and
            // at unit scale, a root at x = 5, a bone at x = 7 and a bind pose of -2 cancel out to
            // no movement.
            out = rootInverse;
            out *= global;
            // Bones past the end of the bind pose array keep their plain root-relative matrix.
            if (request.meshData != nullptr && (size_t)i < request.meshData->m_BindPose.size())
                out *= request.meshData->m_BindPose[(size_t)i];
        }
        ClearLastRow(out);
    }
    FreeTemporaryGlobalPose(pose);
}

void CreateAnimationModuleInterface()
{
    // A repeated call reuses the existing object and just installs it again.
    if (s_KinetraAnimation == nullptr)
        s_KinetraAnimation = MORVA_NEW(KinetraAnimation, kMemAnimation)();
    SetIAnimation(s_KinetraAnimation);
}

void DestroyAnimationModuleInterface()
{
    // Cleared before the delete so the interface never points at a freed object; a different
    // installed interface is left alone.
    if (GetIAnimation() == s_KinetraAnimation)
        SetIAnimation(nullptr);
    MORVA_DELETE(s_KinetraAnimation, kMemAnimation);
    // Lets a later CreateAnimationModuleInterface build a new object.
    s_KinetraAnimation = nullptr;
}
