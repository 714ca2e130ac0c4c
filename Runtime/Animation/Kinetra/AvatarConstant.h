#pragma once
// [SECTION] The avatar constant and the per-animator avatar evaluation memory.
// AvatarConstant: the avatar's skeleton with its bind and default poses, the node-name
// identifiers, the optional Human with the index arrays between its skeleton and the
// avatar's, and the optional root-motion bone with a skeleton of its own. Humanoid: m_Human
// set and its skeleton has at least one node.
//
// Stored form (version 3): "m_AvatarSkeleton", "m_AvatarSkeletonPose", "m_DefaultPose"
// (OffsetPtr), "m_SkeletonNameIDArray" (vector of unsigned int), "m_Human" (OffsetPtr),
// "m_HumanSkeletonIndexArray", "m_HumanSkeletonReverseIndexArray" (vector of int),
// "m_RootMotionBoneIndex" (int), "m_RootMotionBoneX" (xform), "m_RootMotionSkeleton",
// "m_RootMotionSkeletonPose" (OffsetPtr), "m_RootMotionSkeletonIndexArray" (vector of int),
// then alignment to 4. Older streams: version 1 had no root-motion skeleton (one is copied
// from the avatar skeleton when a root-motion bone is set), version 2 no reverse array (it
// is built); "m_Skeleton" and "m_SkeletonPose" are the former names of the first two.
//
// Inside an avatar asset: "m_AvatarSize" (the block size of the constant) then "m_Avatar",
// read into the asset's chained allocator (TransferAvatarConstantBlob). A read avatar that
// ValidateAvatarConstant refuses is dropped whole.
//
// Index: records | run-time construction | validation | the asset's blob | memory copy.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
namespace memory
{
    class Allocator;
    class ChainedAllocator;
}
    struct Human;
    struct Skeleton;
    struct SkeletonPose;

    // [SECTION] Records
    struct AvatarConstant
    {
        OffsetPtr<Skeleton> m_AvatarSkeleton;
        OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;  // local; the human pose starts from it
        OffsetPtr<SkeletonPose> m_DefaultPose;          // local
        uint32_t m_SkeletonNameIDCount;
        OffsetPtr<uint32_t> m_SkeletonNameIDArray;
        OffsetPtr<Human> m_Human;
        uint32_t m_HumanSkeletonIndexCount;             // one per human skeleton node
        OffsetPtr<int32_t> m_HumanSkeletonIndexArray;   // avatar node, -1 for none
        uint32_t m_HumanSkeletonReverseIndexCount;      // one per avatar skeleton node
        OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
        int32_t m_RootMotionBoneIndex;                  // avatar node, -1 for none
        xform m_RootMotionBoneX;
        OffsetPtr<Skeleton> m_RootMotionSkeleton;
        OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
        uint32_t m_RootMotionSkeletonIndexCount;        // one per root-motion skeleton node
        OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

        AvatarConstant()
            : m_SkeletonNameIDCount(0), m_HumanSkeletonIndexCount(0), m_HumanSkeletonReverseIndexCount(0),
              m_RootMotionBoneIndex(-1), m_RootMotionSkeletonIndexCount(0)
        {
        }

        bool IsHuman() const;

        static const char* GetTypeString() { return "AvatarConstant"; }
        static constexpr bool kMightContainPPtr = false;
        // AvatarConstant.cpp, for every transfer kind.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // State one animator carries from one evaluation to the next.
    struct alignas(16) AvatarEvaluationMemory
    {
        xform m_AvatarX;
        xform m_LeftFootX;
        xform m_RightFootX;
        float4 m_Pivot;
        float m_PivotWeight;
        uint8_t m_FirstEval;  // not 0: no previous root, pivot or feet to continue from
        uint8_t m_SkeletonPoseOutputReady;

        AvatarEvaluationMemory() : m_PivotWeight(0.5f), m_FirstEval(1), m_SkeletonPoseOutputReady(0) {}

        static const char* GetTypeString() { return "AvatarEvaluationMemory"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_AvatarX, "m_AvatarX");
            transfer.Transfer(m_LeftFootX, "m_LeftFootX");
            transfer.Transfer(m_RightFootX, "m_RightFootX");
            transfer.Transfer(m_Pivot, "m_Pivot");
            transfer.Transfer(m_PivotWeight, "m_PivotWeight");
            transfer.Transfer(m_FirstEval, "m_FirstEval");
            transfer.Transfer(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
        }
    };

    // [SECTION] Run-time construction
    // What a run-time avatar is made of; every piece stays its caller's.
    struct AvatarConstantParts
    {
        Skeleton* skeleton = nullptr;
        SkeletonPose* skeletonPose = nullptr;
        SkeletonPose* defaultPose = nullptr;
        Human* human = nullptr;
        Skeleton* rootMotionSkeleton = nullptr;
        SkeletonPose* rootMotionSkeletonPose = nullptr;
        int32_t rootMotionBoneIndex = -1;
        xform rootMotionBoneX;
    };
    // Links the parts and builds the index arrays: with a human, the human-to-avatar and
    // reverse arrays; otherwise, with a root-motion bone, the root-motion-to-avatar array.
    // Null (logged) when the result would not pass ValidateAvatarConstant, or when an
    // allocation fails. m_SkeletonNameIDArray is left to the caller.
    AvatarConstant* CreateAvatarConstant(const AvatarConstantParts& parts, memory::Allocator& allocator);
    // The arrays the builder made, then the header; the linked parts are not touched.
    void DestroyAvatarConstant(AvatarConstant* avatar, memory::Allocator& allocator);

    // [SECTION] Validation
    // True when the evaluation can use the avatar without checks: every skeleton passes
    // ValidateSkeleton, every pose has its skeleton's node count, the index arrays have one
    // entry per node of the skeleton they map from and entries -1 or nodes of the skeleton
    // they map into, the human's bone and hand indices are -1 or nodes of its skeleton, and
    // the root-motion bone is -1 or an avatar node. failure (optional) gets what is wrong.
    bool ValidateAvatarConstant(const AvatarConstant& avatar, const char** failure = nullptr);

    // [SECTION] The asset's blob
    // "m_AvatarSize" then "m_Avatar" over any transfer kind, in the asset's chained
    // allocator (the transfer's allocator while it runs). A reader without a constant
    // reserves the stored size (at most the bytes left in the stream) and creates a default
    // one; a writer without one creates a default one too. A read constant that fails, or
    // that ValidateAvatarConstant refuses, is dropped (null; its storage stays in the
    // allocator until its reset) and the refusal is logged.
    template<class TransferFunction>
    void TransferAvatarConstantBlob(TransferFunction& transfer, memory::ChainedAllocator& allocator, AvatarConstant*& avatar,
                                    uint32_t& avatarSize);

    // [SECTION] Memory copy
    // A copy of the memory in one fresh block of the allocator (alignment 16), laid out by the
    // blob writer exactly as the record is in memory; size gets the block's size (a multiple
    // of 16). Null when the allocation fails.
    AvatarEvaluationMemory* CopyAvatarMemory(const AvatarEvaluationMemory& source, memory::Allocator& allocator,
                                             size_t& size);
}
