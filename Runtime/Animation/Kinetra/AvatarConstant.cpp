/*
 * Reads, upgrades, builds, validates and frees the constant that ties an avatar skeleton to its
 * human and root-motion skeletons through index arrays. A blob being read goes through Transfer,
 * which fills in what older versions lacked, and then through validation; an avatar made at run
 * time gets its index arrays built from the given parts and passes the same validation. Either way
 * a refused avatar ends as a null pointer and an error message. Skeletons are checked before
 * anything that indexes them, and every step here keeps that order.
 */
#include "Runtime/Animation/Kinetra/AvatarConstant.h"

#include <string.h>

#include <initializer_list>

#include "Runtime/Animation/Kinetra/BlobCopy.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    namespace
    {
        // A missing skeleton counts as zero nodes, so the checks below need no separate null case:
        // no index from 0 up fits a limit of 0.
        uint32_t AvatarNodeCount(const OffsetPtr<Skeleton>& skeleton)
        {
            return skeleton.IsNull() ? 0u : skeleton->m_Count;
        }

        // count entries (or none at all), each -1 or below limit.
        bool AvatarIndicesFit(const int32_t* indices, uint32_t count, uint32_t expectedCount, uint32_t limit)
        {
            if (count == 0)
                return true;
            if (count != expectedCount || indices == nullptr)
                return false;
            // With a limit of 3, the entries -1, 0 and 2 pass while -2 and 3 fail. The sign is
            // tested before the cast, since -1 as unsigned would be the largest value and fail the
            // limit.
            for (uint32_t i = 0; i < count; ++i)
            {
                if (indices[i] < -1 || (indices[i] >= 0 && (uint32_t)indices[i] >= limit))
                    return false;
            }
            return true;
        }

        // A pose may be absent, but one that is there must have exactly one transform per node;
        // the transform array may be null only for zero nodes.
        bool AvatarPoseFits(const OffsetPtr<SkeletonPose>& pose, uint32_t nodeCount)
        {
            return pose.IsNull() || (pose->m_Count == nodeCount && (nodeCount == 0 || !pose->m_X.IsNull()));
        }

        // Version 1 knew no root-motion skeleton: the avatar skeleton serves, node for node.
        template<class TransferFunction>
        void UpgradeRootMotionSkeleton(TransferFunction& transfer, AvatarConstant& avatar)
        {
            const Skeleton* source = avatar.m_AvatarSkeleton.Get();
            if (source == nullptr)
                return;
            memory::Allocator* allocator = ConstantReadAllocator(transfer);
            if (allocator == nullptr)
                return;
            Skeleton* skeleton = CreateSkeleton(source->m_Count, source->m_AxesCount, *allocator);
            SkeletonPose* pose = skeleton != nullptr ? CreateSkeletonPose(*skeleton, *allocator) : nullptr;
            int32_t* indices = NewConstantArray<int32_t>(*allocator, source->m_Count);
            // A null pose also covers a refused skeleton, as the pose is only created from one. A
            // null index array counts as a failure only if there are nodes to map.
            if (pose == nullptr || (source->m_Count != 0 && indices == nullptr))
            {
                FailConstantRead(transfer);
                return;
            }
            CopySkeleton(*source, *skeleton);
            if (const SkeletonPose* bind = avatar.m_AvatarSkeletonPose.Get())
                CopySkeletonPose(*bind, *pose);
            for (uint32_t i = 0; i < source->m_Count; ++i)
                indices[i] = (int32_t)i;
            // The avatar is changed only after every allocation has succeeded, so a failed upgrade
            // leaves its root-motion fields as they were read.
            avatar.m_RootMotionSkeleton.Set(skeleton);
            avatar.m_RootMotionSkeletonPose.Set(pose);
            avatar.m_RootMotionSkeletonIndexArray.Set(indices);
            avatar.m_RootMotionSkeletonIndexCount = source->m_Count;
        }

        // Version 2 knew no reverse array: built from the stored human-to-avatar array, when
        // that one can be trusted (otherwise validation refuses the avatar).
        template<class TransferFunction>
        void UpgradeReverseIndexArray(TransferFunction& transfer, AvatarConstant& avatar)
        {
            // IsHuman also proves that the human and its skeleton are not null, which the
            // dereferences below rely on.
            if (!avatar.IsHuman() || avatar.m_AvatarSkeleton.IsNull())
                return;
            const Skeleton& human = *avatar.m_Human->m_Skeleton;
            const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
            // AvatarIndicesFit accepts an empty array, so the count is compared once more: a human
            // skeleton of 25 nodes with 0 stored indices passes the first test and is stopped by
            // the second.
            if (!AvatarIndicesFit(avatar.m_HumanSkeletonIndexArray.Get(), avatar.m_HumanSkeletonIndexCount, human.m_Count,
                                  skeleton.m_Count) ||
                avatar.m_HumanSkeletonIndexCount != human.m_Count)
                return;
            memory::Allocator* allocator = ConstantReadAllocator(transfer);
            if (allocator == nullptr)
                return;
            int32_t* reverse = NewConstantArray<int32_t>(*allocator, skeleton.m_Count);
            if (skeleton.m_Count != 0 && reverse == nullptr)
            {
                FailConstantRead(transfer);
                return;
            }
            BuildSkeletonReverseIndexArray(reverse, avatar.m_HumanSkeletonIndexArray.Get(), human, skeleton);
            avatar.m_HumanSkeletonReverseIndexArray.Set(reverse);
            avatar.m_HumanSkeletonReverseIndexCount = skeleton.m_Count;
        }
    }

    namespace
    {
        // The skeletons that are there, each checked.
        const char* AvatarPartsProblem(const Skeleton* skeleton, const Skeleton* human, const Skeleton* rootMotion)
        {
            const char* problem = nullptr;
            // Absent skeletons are skipped, not refused; a caller that must have one tests for it
            // itself, as CreateAvatarConstant does.
            for (const Skeleton* part : {skeleton, human, rootMotion})
            {
                if (part != nullptr && !ValidateSkeleton(*part, &problem))
                    return problem;
            }
            return nullptr;
        }

        // The first thing that keeps the evaluation from using the avatar unchecked, or null.
        const char* AvatarProblem(const AvatarConstant& avatar)
        {
            const uint32_t avatarCount = AvatarNodeCount(avatar.m_AvatarSkeleton);
            const Human* human = avatar.m_Human.Get();
            const uint32_t humanCount = human != nullptr ? AvatarNodeCount(human->m_Skeleton) : 0u;
            const uint32_t rootMotionCount = AvatarNodeCount(avatar.m_RootMotionSkeleton);
            // The skeletons come first, because the checks after this compare poses and indices
            // against their node counts.
            const char* problem = AvatarPartsProblem(avatar.m_AvatarSkeleton.Get(), human != nullptr ? human->m_Skeleton.Get() : nullptr,
                                                     avatar.m_RootMotionSkeleton.Get());
            if (problem != nullptr)
                return problem;
            if (!AvatarPoseFits(avatar.m_AvatarSkeletonPose, avatarCount) || !AvatarPoseFits(avatar.m_DefaultPose, avatarCount))
                return "an avatar pose does not fit the avatar skeleton";
            if (human != nullptr)
            {
                if (!AvatarPoseFits(human->m_SkeletonPose, humanCount))
                    return "the human pose does not fit the human skeleton";
                // The bone tables have a fixed length, so the same constant serves as count and
                // expected count and only the entries are really tested. A bone the human lacks is
                // -1.
                if (!AvatarIndicesFit(human->m_HumanBoneIndex, kHumanBoneCount, kHumanBoneCount, humanCount))
                    return "a human bone is not a node of the human skeleton";
                for (const OffsetPtr<Hand>* hand : {&human->m_LeftHand, &human->m_RightHand})
                {
                    if (!hand->IsNull() &&
                        !AvatarIndicesFit((*hand)->m_HandBoneIndex, kHandBoneCount, kHandBoneCount, humanCount))
                        return "a hand bone is not a node of the human skeleton";
                }
            }
            // One entry per human node, each an avatar node: with 25 human and 60 avatar nodes, 25
            // entries below 60. A human must have the full array, while an avatar without human
            // nodes passes only with an empty one.
            if (!AvatarIndicesFit(avatar.m_HumanSkeletonIndexArray.Get(), avatar.m_HumanSkeletonIndexCount, humanCount,
                                  avatarCount) ||
                (avatar.IsHuman() && avatar.m_HumanSkeletonIndexCount != humanCount))
                return "the human skeleton index array does not fit the skeletons";
            // The same map turned round: 60 entries below 25 in that example. An empty array is
            // accepted here even for a human, so a user of the reverse array has to look at its
            // count first.
            if (!AvatarIndicesFit(avatar.m_HumanSkeletonReverseIndexArray.Get(), avatar.m_HumanSkeletonReverseIndexCount,
                                  avatarCount, humanCount))
                return "the reverse human skeleton index array does not fit the skeletons";
            if (avatar.m_RootMotionBoneIndex < -1 ||
                (avatar.m_RootMotionBoneIndex >= 0 && (uint32_t)avatar.m_RootMotionBoneIndex >= avatarCount))
                return "the root-motion bone is not a node of the avatar skeleton";
            if (!AvatarPoseFits(avatar.m_RootMotionSkeletonPose, rootMotionCount))
                return "the root-motion pose does not fit the root-motion skeleton";
            if (!AvatarIndicesFit(avatar.m_RootMotionSkeletonIndexArray.Get(), avatar.m_RootMotionSkeletonIndexCount,
                                  rootMotionCount, avatarCount))
                return "the root-motion skeleton index array does not fit the skeletons";
            return nullptr;
        }
    }

    // A human record without a skeleton, or with a skeleton of no nodes, does not make the avatar
    // human. The tests run in this order so that each pointer is known before it is followed.
    bool AvatarConstant::IsHuman() const
    {
        return !m_Human.IsNull() && !m_Human->m_Skeleton.IsNull() && m_Human->m_Skeleton->m_Count != 0;
    }

    template<class TransferFunction>
    void AvatarConstant::Transfer(TransferFunction& transfer)
    {
        // The order of the calls is the stored layout. A change to the fields needs a higher
        // version here and an upgrade step below for data written before it.
        transfer.SetVersion(3);
        transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
        transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        transfer.Transfer(m_DefaultPose, "m_DefaultPose");
        TransferConstantArray(transfer, m_SkeletonNameIDArray, m_SkeletonNameIDCount, "m_SkeletonNameIDArray");
        transfer.Transfer(m_Human, "m_Human");
        TransferConstantArray(transfer, m_HumanSkeletonIndexArray, m_HumanSkeletonIndexCount, "m_HumanSkeletonIndexArray");
        TransferConstantArray(transfer, m_HumanSkeletonReverseIndexArray, m_HumanSkeletonReverseIndexCount,
                              "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
        transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        TransferConstantArray(transfer, m_RootMotionSkeletonIndexArray, m_RootMotionSkeletonIndexCount,
                              "m_RootMotionSkeletonIndexArray");
        transfer.Align();

        // The upgrades need the fields already read, so they come last. Data of version 1 takes
        // both steps, data of version 2 only the second, and version 3 neither.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersionAtMost(1) && m_RootMotionBoneIndex != -1)
                UpgradeRootMotionSkeleton(transfer, *this);
            if (transfer.IsStoredVersionAtMost(2))
                UpgradeReverseIndexArray(transfer, *this);
        }
    }

    // [SECTION] Run-time construction
    AvatarConstant* CreateAvatarConstant(const AvatarConstantParts& parts, memory::Allocator& allocator)
    {
        AvatarConstant* avatar = NewConstant<AvatarConstant>(allocator);
        if (avatar == nullptr)
            return nullptr;
        // The parts stay the caller's: DestroyAvatarConstant does not free them, neither on a
        // failure here nor later, so they must outlive the avatar.
        avatar->m_AvatarSkeleton.Set(parts.skeleton);
        avatar->m_AvatarSkeletonPose.Set(parts.skeletonPose);
        avatar->m_DefaultPose.Set(parts.defaultPose);
        avatar->m_Human.Set(parts.human);
        avatar->m_RootMotionSkeleton.Set(parts.rootMotionSkeleton);
        avatar->m_RootMotionSkeletonPose.Set(parts.rootMotionSkeletonPose);
        avatar->m_RootMotionBoneIndex = parts.rootMotionBoneIndex;
        avatar->m_RootMotionBoneX = parts.rootMotionBoneX;

        // The index arrays read the skeletons they map between: those must be sound first.
        const Skeleton* skeleton = parts.skeleton;
        const Skeleton* human = parts.human != nullptr ? parts.human->m_Skeleton.Get() : nullptr;
        const Skeleton* rootMotion = parts.rootMotionSkeleton;
        const char* problem = skeleton == nullptr ? "it has no skeleton" : AvatarPartsProblem(skeleton, human, rootMotion);
        if (problem == nullptr && human != nullptr)
        {
            int32_t* indices = NewConstantArray<int32_t>(allocator, human->m_Count);
            int32_t* reverse = NewConstantArray<int32_t>(allocator, skeleton->m_Count);
            // Both pointers are stored before they are tested, so that if only one allocation
            // succeeds DestroyAvatarConstant still finds and frees it.
            avatar->m_HumanSkeletonIndexArray.Set(indices);
            avatar->m_HumanSkeletonReverseIndexArray.Set(reverse);
            if ((human->m_Count != 0 && indices == nullptr) || (skeleton->m_Count != 0 && reverse == nullptr))
                problem = "an allocation failed";
            else
            {
                avatar->m_HumanSkeletonIndexCount = human->m_Count;
                avatar->m_HumanSkeletonReverseIndexCount = skeleton->m_Count;
                BuildSkeletonIndexArray(*human, *skeleton, indices);
                // The reverse array is derived from the forward one, which therefore has to be
                // filled first.
                BuildSkeletonReverseIndexArray(reverse, indices, *human, *skeleton);
            }
        }
        else if (problem == nullptr && parts.rootMotionBoneIndex != -1 && rootMotion != nullptr)
        {
            // Reached only without a human: an avatar with one gets no root-motion index array
            // here, even if a root-motion skeleton was given.
            int32_t* indices = NewConstantArray<int32_t>(allocator, rootMotion->m_Count);
            avatar->m_RootMotionSkeletonIndexArray.Set(indices);
            if (rootMotion->m_Count != 0 && indices == nullptr)
                problem = "an allocation failed";
            else
            {
                avatar->m_RootMotionSkeletonIndexCount = rootMotion->m_Count;
                BuildSkeletonIndexArray(*rootMotion, *skeleton, indices);
            }
        }
        // Validation writes its result over problem, null included, so it runs only when no
        // earlier problem would be lost.
        if (problem == nullptr)
            ValidateAvatarConstant(*avatar, &problem);
        if (problem != nullptr)
        {
            ErrorString(Format("An avatar constant cannot be built: %s", problem).c_str());
            DestroyAvatarConstant(avatar, allocator);
            return nullptr;
        }
        return avatar;
    }

    // Frees the three index arrays and the record, which are what CreateAvatarConstant allocates.
    // Null arrays are skipped, so a partly built avatar can be passed.
    void DestroyAvatarConstant(AvatarConstant* avatar, memory::Allocator& allocator)
    {
        if (avatar == nullptr)
            return;
        if (int32_t* indices = avatar->m_RootMotionSkeletonIndexArray.Get())
            allocator.Deallocate(indices);
        if (int32_t* reverse = avatar->m_HumanSkeletonReverseIndexArray.Get())
            allocator.Deallocate(reverse);
        if (int32_t* indices = avatar->m_HumanSkeletonIndexArray.Get())
            allocator.Deallocate(indices);
        allocator.Deallocate(avatar);
    }

    // [SECTION] Validation
    bool ValidateAvatarConstant(const AvatarConstant& avatar, const char** failure)
    {
        // The reason is written on success too, as null, so a caller can test the string instead
        // of the result.
        const char* problem = AvatarProblem(avatar);
        if (failure != nullptr)
            *failure = problem;
        return problem == nullptr;
    }

    // [SECTION] The asset's blob
    template<class TransferFunction>
    void TransferAvatarConstantBlob(TransferFunction& transfer, memory::ChainedAllocator& allocator, AvatarConstant*& avatar,
                                    uint32_t& avatarSize)
    {
        TransferConstantBlob(transfer, allocator, avatar, "m_Avatar", avatarSize, "m_AvatarSize");
        if constexpr (TransferFunction::IsReading())
        {
            if (avatar == nullptr)
                return;
            const char* problem = nullptr;
            // The bounds are asked first: after a read past the end of the data, the counts and
            // pointers validation would follow mean nothing.
            if (transfer.GetCachedReader().IsOutOfBounds())
                problem = "its data is corrupted";
            else
                ValidateAvatarConstant(*avatar, &problem);
            if (problem != nullptr)
            {
                ErrorString(Format("The avatar constant is refused: %s", problem).c_str());
                // Only the pointer is cleared, and nothing is freed here. Users of the asset see a
                // refused avatar as one that is not there.
                avatar = nullptr;
            }
        }
    }

// The template's body is in this source file, so each transfer kind used elsewhere needs its line
// here; a kind left out fails at link time.
#define KINETRA_INSTANTIATE_AVATAR_BLOB(KIND)                                                                  \
    template void TransferAvatarConstantBlob<KIND>(KIND&, memory::ChainedAllocator&, AvatarConstant*&, uint32_t&);
    KINETRA_INSTANTIATE_AVATAR_BLOB(BinaryWriteTransfer)
    KINETRA_INSTANTIATE_AVATAR_BLOB(BinaryReadTransfer)
    KINETRA_INSTANTIATE_AVATAR_BLOB(SwappedBinaryReadTransfer)
    KINETRA_INSTANTIATE_AVATAR_BLOB(ConvertingReadTransfer)
    KINETRA_INSTANTIATE_AVATAR_BLOB(TypeTreeTransfer)
    KINETRA_INSTANTIATE_AVATAR_BLOB(RemapPPtrTransfer)
#undef KINETRA_INSTANTIATE_AVATAR_BLOB

    // [SECTION] Memory copy
    AvatarEvaluationMemory* CopyAvatarMemory(const AvatarEvaluationMemory& source, memory::Allocator& allocator, size_t& size)
    {
        return CopyToOneBlock(source, allocator, size);
    }
}

MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::AvatarConstant)
