#pragma once
// [SECTION] Skeleton poses and the pose math over a skeleton.
// A SkeletonPose holds one xform per node of a skeleton, local (relative to the parent) or
// global (in the root's space); a SkeletonMatrixPose one affine matrix per node. Stored form
// of SkeletonPose: "m_X" (vector of xform).
//
// The operations trust their input (see ValidateSkeleton): indices in range, the pose made
// for the skeleton, at least one node (entry 0 is always used). They allocate nothing but
// in creation and may run on any thread as long as no two write the same pose.
//
// Composition of a child with its parent P: t = P.t + rotate(P.q, P.s ∘ local.t),
// q = P.q * local.q (not normalised), s = P.s ∘ local.s. Its inverse divides by P.s with
// every component below 1e-9 in magnitude taken as 1.
//
// Index: records | lifetime | copies | local and global transforms | rotations.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
namespace memory { class Allocator; }
    struct Skeleton;

    // [SECTION] Records
    struct SkeletonPose
    {
        uint32_t m_Count;
        OffsetPtr<xform> m_X;

        SkeletonPose() : m_Count(0) {}

        static const char* GetTypeString() { return "SkeletonPose"; }
        static constexpr bool kMightContainPPtr = false;
        // SkeletonPose.cpp, for every transfer kind.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // Three basis columns (rotation and scale, fourth lane 0) and the translation.
    // Identity: (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 0).
    struct alignas(16) AffineTransform
    {
        float4 m_Column[4];

        AffineTransform()
            : m_Column{float4(1.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 1.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, 1.0f, 0.0f),
                       float4(0.0f, 0.0f, 0.0f, 0.0f)}
        {
        }
    };

    struct SkeletonMatrixPose
    {
        uint32_t m_Count;
        OffsetPtr<AffineTransform> m_X;

        SkeletonMatrixPose() : m_Count(0) {}
    };

    // [SECTION] Lifetime
    // One identity entry per node (a skeleton without nodes: no entries). Null when an
    // allocation fails.
    SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
    SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator);
    // Entries, then the header; null does nothing.
    void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
    void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator);

    // [SECTION] Copies
    // The first min(both counts) entries.
    void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
    // Source entry i to destination entry indices[i], for i below count.
    void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* indices);
    // min(both counts) entries: columns 0-2 the rotation's scaled by s.x, s.y, s.z, column 3 t.
    void SkeletonPoseToMatrixPose(const SkeletonPose& source, SkeletonMatrixPose& destination);

    // [SECTION] Local and global transforms
    // Every node, parents first; the node count is the skeleton's.
    void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose);
    void ComputeGlobalMatrixPose(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonMatrixPose& globalPose);
    // The global transform of index from its local one and its parent's global one, the
    // parent's made first (recursively) unless index is stopIndex.
    void ComputeGlobalNode(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose,
                           int32_t index, int32_t stopIndex);
    // The local transforms of index, its parent, ... up to and including stopIndex or the root.
    void ComputeLocalNodes(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose,
                           int32_t index, int32_t stopIndex);

    // [SECTION] Rotations
    // The same two walks for q alone, normalised; positions and scales are left as they are.
    void ComputeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& localPose, SkeletonPose& globalPose,
                               int32_t index, int32_t stopIndex);
    void ComputeLocalRotation(const Skeleton& skeleton, const SkeletonPose& globalPose, SkeletonPose& localPose,
                              int32_t index, int32_t stopIndex);
    // index's rotation in the root's space from the local pose, writing no pose: before each
    // ancestor's rotation is applied, x is multiplied by sy·sz, y by sx·sz and z by sx·sy,
    // the signs (from the sign bit) of that ancestor's local scale. Not normalised.
    float4 GetGlobalRotation(const Skeleton& skeleton, const SkeletonPose& localPose, int32_t index);
}
