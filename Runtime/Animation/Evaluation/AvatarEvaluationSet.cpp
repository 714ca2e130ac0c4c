/*
 * Builds, replaces and frees the records an animator evaluates into, keeping the rule that a set
 * is either complete or entirely zero. Creation stores each pointer in the set before testing it,
 * so one teardown routine serves both a normal release and a creation that stopped halfway. The
 * controller buffers are made by separate functions, since they take their shape from a binding's
 * value constant, yet freeing the output frees them as well. Node queries read the same memory and
 * output records and borrow job-temporary memory when the output pose is not ready.
 */
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"

#include <new>
#include <string.h>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    // Constructing with T() runs the default member initialisers, so the pointers of a fresh
    // workspace or output start null and a half-built one can be torn down. The alignment is
    // passed on because the records differ: the workspace asks for 16 bytes, the input for 4.
    template<class T>
    T* NewSetRecord(kinetra::memory::Allocator& allocator)
    {
        void* memory = allocator.Allocate(sizeof(T), alignof(T));
        return memory != nullptr ? new (memory) T() : nullptr;
    }

    void Release(kinetra::memory::Allocator& allocator, void* pointer)
    {
        if (pointer != nullptr)
            allocator.Deallocate(pointer);
    }

    uint32_t NodeCount(const kinetra::Skeleton* skeleton)
    {
        return skeleton != nullptr ? skeleton->m_Count : 0u;
    }

    const kinetra::Skeleton* HumanSkeleton(const kinetra::AvatarConstant& avatar)
    {
        return avatar.IsHuman() ? avatar.m_Human->m_Skeleton.Get() : nullptr;
    }

    kinetra::xform WorldX(const Transform& transform)
    {
        const Vector3f position = transform.GetPosition();
        const Quaternionf rotation = transform.GetRotation();
        const Vector3f scale = transform.GetLossyScale();
        return kinetra::xform(kinetra::float3(position.x, position.y, position.z),
                              kinetra::float4(rotation.x, rotation.y, rotation.z, rotation.w),
                              kinetra::float3(scale.x, scale.y, scale.z));
    }

    // The three human skeleton poses, only for a human avatar with a skeleton.
    bool CreateWorkspacePoses(AvatarEvaluationWorkspace& workspace, const kinetra::AvatarConstant& avatar,
                              kinetra::memory::Allocator& allocator)
    {
        const kinetra::Skeleton* human = HumanSkeleton(avatar);
        // Needing no poses is success, not failure. The three pointers then stay null, and the
        // human passes, which test for them, return without doing anything.
        if (human == nullptr || avatar.m_AvatarSkeleton.IsNull())
            return true;
        workspace.m_HumanLocalPose = kinetra::CreateSkeletonPose(*human, allocator);
        workspace.m_HumanGlobalPose = kinetra::CreateSkeletonPose(*human, allocator);
        workspace.m_HumanScratchPose = kinetra::CreateSkeletonPose(*human, allocator);
        return workspace.m_HumanLocalPose != nullptr && workspace.m_HumanGlobalPose != nullptr &&
               workspace.m_HumanScratchPose != nullptr;
    }

    // A human needs the local pose even with a transform hierarchy, because TransferHumanToAvatar
    // writes its result there. The global pose exists only without a hierarchy, and
    // GetSkeletonNodeGlobalTransform takes its absence as the sign to refuse. A non-human avatar
    // with a hierarchy gets no pose at all and still succeeds.
    bool CreateOutputPoses(AvatarEvaluationOutput& output, const kinetra::AvatarConstant& avatar, bool hasTransformHierarchy,
                           kinetra::memory::Allocator& allocator)
    {
        const kinetra::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
        const bool human = avatar.IsHuman();
        if (NodeCount(skeleton) != 0 && (!hasTransformHierarchy || human))
        {
            if ((output.m_SkeletonPose = kinetra::CreateSkeletonPose(*skeleton, allocator)) == nullptr)
                return false;
            if (!hasTransformHierarchy &&
                (output.m_GlobalSkeletonPose = kinetra::CreateSkeletonPose(*skeleton, allocator)) == nullptr)
                return false;
        }
        if (human)
        {
            if ((output.m_HumanPose = CreateHumanPose(allocator)) == nullptr ||
                (output.m_SecondHumanPose = CreateHumanPose(allocator)) == nullptr)
                return false;
        }
        return true;
    }

    // Members go before the record that holds their pointers. Any of them may be null here, either
    // because the avatar did not need it or because creation stopped before reaching it.
    void DestroyOutput(AvatarEvaluationOutput* output, kinetra::memory::Allocator& allocator)
    {
        if (output == nullptr)
            return;
        DestroyOutputControllerBuffers(*output, allocator);
        kinetra::DestroySkeletonPose(output->m_SkeletonPose, allocator);
        kinetra::DestroySkeletonPose(output->m_GlobalSkeletonPose, allocator);
        Release(allocator, output->m_HumanPose);
        Release(allocator, output->m_SecondHumanPose);
        allocator.Deallocate(output);
    }

    void DestroyWorkspace(AvatarEvaluationWorkspace* workspace, kinetra::memory::Allocator& allocator)
    {
        if (workspace == nullptr)
            return;
        kinetra::DestroySkeletonPose(workspace->m_HumanLocalPose, allocator);
        kinetra::DestroySkeletonPose(workspace->m_HumanGlobalPose, allocator);
        kinetra::DestroySkeletonPose(workspace->m_HumanScratchPose, allocator);
        allocator.Deallocate(workspace);
    }

    // Each call builds a new allocator object. A pose made through one is freed through another,
    // which works because both carry the same label.
    kinetra::memory::KinetraAllocator JobTemporaryAllocator()
    {
        return kinetra::memory::KinetraAllocator(kMemTempJobAlloc);
    }
}

// [SECTION] The set
kinetra::AvatarConstant* CreateDefaultAvatarConstant(kinetra::memory::Allocator& allocator)
{
    return NewSetRecord<kinetra::AvatarConstant>(allocator);
}

bool CreateAvatarEvaluationSet(AvatarEvaluationSet& set, const kinetra::AvatarConstant* avatar, bool hasTransformHierarchy,
                               Transform& avatarRoot, const Transform& animatorTransform,
                               kinetra::memory::Allocator& allocator)
{
    // The failure path depends on this zeroing, since the teardown also looks at fields that were
    // not reached. It drops old pointers too, so a filled set must be destroyed before it is
    // passed in.
    memset(&set, 0, sizeof(set));
    if (avatar == nullptr)
    {
        if (!hasTransformHierarchy)
            return false;
        kinetra::AvatarConstant* owned = CreateDefaultAvatarConstant(allocator);
        if (owned == nullptr)
            return false;
        avatar = owned;
        // Recorded before the next allocation, so that a later refusal frees the default constant
        // too, while a caller's avatar is left alone.
        set.m_OwnsConstant = 1;
    }
    set.m_AvatarConstant = avatar;

    // The chain stops at the first refusal. The workspace and output records must exist before
    // their poses are stored in them, and the memory comes before the output, so a set with an
    // output also has a memory.
    bool complete = (set.m_Memory = NewSetRecord<kinetra::AvatarEvaluationMemory>(allocator)) != nullptr &&
                    (set.m_Input = NewSetRecord<AvatarEvaluationInput>(allocator)) != nullptr &&
                    (set.m_Workspace = NewSetRecord<AvatarEvaluationWorkspace>(allocator)) != nullptr &&
                    CreateWorkspacePoses(*set.m_Workspace, *avatar, allocator) &&
                    (set.m_Output = NewSetRecord<AvatarEvaluationOutput>(allocator)) != nullptr &&
                    CreateOutputPoses(*set.m_Output, *avatar, hasTransformHierarchy, allocator);
    if (complete)
    {
        set.m_AvatarBindings = hasTransformHierarchy ? BindSkeletonTransforms(avatarRoot, *avatar, allocator)
                                                     : BindExposedTransforms(avatarRoot, *avatar, allocator);
        complete = set.m_AvatarBindings != nullptr;
    }
    if (!complete)
    {
        DestroyAvatarEvaluationSet(set, allocator);
        return false;
    }
    // The starting placement comes from the animator's own transform, not from avatarRoot, which
    // is used for binding only. The flag is raised last, so GetAvatarConstantOnDemand tries again
    // after a failed creation.
    set.m_Memory->m_AvatarX = WorldX(animatorTransform);
    set.m_Initialized = 1;
    return true;
}

void DestroyAvatarEvaluationSet(AvatarEvaluationSet& set, kinetra::memory::Allocator& allocator)
{
    if (set.m_OwnsConstant)
        kinetra::DestroyAvatarConstant(const_cast<kinetra::AvatarConstant*>(set.m_AvatarConstant), allocator);
    Release(allocator, set.m_Input);
    DestroyOutput(set.m_Output, allocator);
    Release(allocator, set.m_Memory);
    DestroyWorkspace(set.m_Workspace, allocator);
    DestroyAvatarTransformBinding(set.m_AvatarBindings, allocator);
    memset(&set, 0, sizeof(set));
}

const kinetra::AvatarConstant* GetAvatarConstantOnDemand(AvatarEvaluationSet& set, const kinetra::AvatarConstant* avatar,
                                                         bool hasTransformHierarchy, Transform& avatarRoot,
                                                         const Transform& animatorTransform,
                                                         kinetra::memory::Allocator& allocator)
{
    // The result can be ignored because a failed creation zeroes the set, so the constant returned
    // below is then null. Once the set is initialised the other arguments are not looked at, and a
    // different avatar takes effect only after the set is destroyed.
    if (!set.m_Initialized)
        CreateAvatarEvaluationSet(set, avatar, hasTransformHierarchy, avatarRoot, animatorTransform, allocator);
    return set.m_AvatarConstant;
}

// [SECTION] Controller buffers
bool ControllerNeedsMotionOutput(bool applyRootMotion, const kinetra::AvatarConstant& avatar,
                                 const kinetra::ClipBindingSet& clipSet)
{
    const bool clipsMoveTheRoot = clipSet.m_ClipBindings != nullptr && clipSet.m_ClipBindings->m_HasRootMotion;
    return applyRootMotion || avatar.IsHuman() || avatar.m_RootMotionBoneIndex != -1 || clipsMoveTheRoot;
}

// Overwrites the buffer pointers without freeing what they held, so old buffers must be released
// first. When no motion output is wanted, its pointer is left as it is and the other two decide
// the result.
bool CreateOutputControllerBuffers(AvatarEvaluationOutput& output, bool needsMotionOutput,
                                   const kinetra::ValueArrayConstant& constant, kinetra::memory::Allocator& allocator)
{
    bool complete = !needsMotionOutput || (output.m_MotionOutput = CreateMotionOutput(allocator)) != nullptr;
    complete = complete && (output.m_Values = kinetra::CreateValueArray(constant, allocator)) != nullptr &&
               (output.m_ValueMask = kinetra::CreateValueArrayMask(constant, allocator)) != nullptr;
    if (!complete)
        DestroyOutputControllerBuffers(output, allocator);
    return complete;
}

bool CreateControllerOutput(AvatarEvaluationOutput& output, bool needsMotionOutput, const ControllerBinding& binding,
                            kinetra::memory::Allocator& allocator)
{
    const SkeletonValueOutput& defaults = *binding.valueSet;
    if (!CreateOutputControllerBuffers(output, needsMotionOutput, *defaults.valueConstant, allocator))
        return false;
    kinetra::CopyValues(*defaults.values, *output.m_Values);
    return true;
}

void DestroyOutputControllerBuffers(AvatarEvaluationOutput& output, kinetra::memory::Allocator& allocator)
{
    Release(allocator, output.m_MotionOutput);
    kinetra::DestroyValueArray(output.m_Values, allocator);
    kinetra::DestroyValueArrayMask(output.m_ValueMask, allocator);
    output.m_MotionOutput = nullptr;
    output.m_Values = nullptr;
    output.m_ValueMask = nullptr;
}

// [SECTION] Node transforms
bool GetSkeletonNodeGlobalTransform(const AvatarEvaluationSet& set, int32_t node, kinetra::xform& global,
                                    kinetra::SkeletonPose*& temporaryPose)
{
    // Cleared before any early return, so a caller can pass temporaryPose to
    // FreeTemporaryGlobalPose whatever the result.
    temporaryPose = nullptr;
    if (set.m_Output == nullptr || set.m_Output->m_GlobalSkeletonPose == nullptr || set.m_AvatarConstant == nullptr)
        return false;
    const kinetra::Skeleton* skeleton = set.m_AvatarConstant->m_AvatarSkeleton.Get();
    // Negative nodes are refused before the cast, which would turn -1 into a huge index. With 5
    // nodes, 0 to 4 pass and 5 is refused.
    if (node < 0 || (uint32_t)node >= NodeCount(skeleton))
        return false;
    AvatarEvaluationOutput& output = *set.m_Output;
    if (set.m_Memory->m_SkeletonPoseOutputReady)
    {
        kinetra::ComputeGlobalNode(*skeleton, *output.m_SkeletonPose, *output.m_GlobalSkeletonPose, node, -1);
        global = output.m_GlobalSkeletonPose->m_X[(uint32_t)node];
        return true;
    }

    kinetra::memory::KinetraAllocator temporary = JobTemporaryAllocator();
    kinetra::SkeletonPose* local = kinetra::CreateSkeletonPose(*skeleton, temporary);
    kinetra::SkeletonPose* pose = kinetra::CreateSkeletonPose(*skeleton, temporary);
    if (local == nullptr || pose == nullptr)
    {
        kinetra::DestroySkeletonPose(local, temporary);
        kinetra::DestroySkeletonPose(pose, temporary);
        return false;
    }
    if (const kinetra::SkeletonPose* defaults = set.m_AvatarConstant->m_DefaultPose.Get())
        kinetra::CopySkeletonPose(*defaults, *local);
    // Must follow the copy of the default pose, which would overwrite node 0, and precede the
    // global pass, which carries this placement down to the nodes below.
    local->m_X[0] = set.m_Memory->m_AvatarX;
    kinetra::ComputeGlobalPose(*skeleton, *local, *pose);
    kinetra::DestroySkeletonPose(local, temporary);
    global = pose->m_X[(uint32_t)node];
    temporaryPose = pose;
    return true;
}

void FreeTemporaryGlobalPose(kinetra::SkeletonPose* pose)
{
    kinetra::memory::KinetraAllocator temporary = JobTemporaryAllocator();
    kinetra::DestroySkeletonPose(pose, temporary);
}

// [SECTION] One-block memory
bool MakeAvatarMemoryOneBlock(AvatarEvaluationSet& set, kinetra::memory::Allocator& allocator)
{
    if (set.m_Memory == nullptr)
        return false;
    if (set.m_MemorySize != 0)
        return true;
    size_t size = 0;
    kinetra::AvatarEvaluationMemory* block = kinetra::CopyAvatarMemory(*set.m_Memory, allocator, size);
    if (block == nullptr)
        return false;
    // The old memory goes only once the copy exists, so a refusal above leaves the set as it was.
    // The copy must be releasable by a single Deallocate, since that is all the teardown does.
    allocator.Deallocate(set.m_Memory);
    set.m_Memory = block;
    set.m_MemorySize = size;
    return true;
}
