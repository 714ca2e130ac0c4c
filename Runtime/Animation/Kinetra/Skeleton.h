#pragma once
// [SECTION] Skeleton: the runtime description of a transform hierarchy (a constant).
// Nodes with their parents, one identifier per node, and the Axes records of the nodes that
// carry muscle limits. Node 0 is the root; every other node's parent has a smaller index, so
// one forward pass visits parents first (ValidateSkeleton checks it where data comes from
// outside, so the pose walks need no checks).
//
// Stored form, in order: "m_Node" (vector of Node: "m_ParentId", "m_AxesId" int), "m_ID"
// (vector of unsigned int), "m_AxesArray" (vector of Axes). The node array and the
// identifier array share one count: a stream that stores different counts is refused (the
// skeleton is left empty and the read fails).
//
// Index: records | creation and copies | look-ups and index arrays | validation.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
namespace memory { class Allocator; }

    // [SECTION] Records
    struct Node
    {
        int32_t m_ParentId;  // -1 for a root
        int32_t m_AxesId;    // into m_AxesArray, -1 for none

        Node() : m_ParentId(-1), m_AxesId(-1) {}

        static const char* GetTypeString() { return "Node"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 8;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_ParentId, "m_ParentId");
            transfer.Transfer(m_AxesId, "m_AxesId");
        }
    };

    // Minimum above maximum (the default) lets every angle pass the limit unchanged.
    struct Limit
    {
        float3 m_Min;
        float3 m_Max;

        Limit() : m_Min(1.0f, 1.0f, 1.0f, 1.0f), m_Max(-1.0f, -1.0f, -1.0f, -1.0f) {}

        static const char* GetTypeString() { return "Limit"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 24;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Min, "m_Min");
            transfer.Transfer(m_Max, "m_Max");
        }
    };

    struct Axes
    {
        float4 m_PreQ;
        float4 m_PostQ;
        float3 m_Sgn;
        Limit m_Limit;
        float m_Length;
        uint32_t m_Type;  // kinds 1, 2 and 3 (the muscle evaluation's)

        Axes()
            : m_PreQ(0.0f, 0.0f, 0.0f, 1.0f), m_PostQ(0.0f, 0.0f, 0.0f, 1.0f), m_Sgn(1.0f, 1.0f, 1.0f, 1.0f), m_Length(1.0f),
              m_Type(3)
        {
        }

        static const char* GetTypeString() { return "Axes"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 76;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_PreQ, "m_PreQ");
            transfer.Transfer(m_PostQ, "m_PostQ");
            transfer.Transfer(m_Sgn, "m_Sgn");
            transfer.Transfer(m_Limit, "m_Limit");
            transfer.Transfer(m_Length, "m_Length");
            transfer.Transfer(m_Type, "m_Type");
        }
    };

    struct Skeleton
    {
        uint32_t m_Count;  // of m_Node and m_ID both
        OffsetPtr<Node> m_Node;
        OffsetPtr<uint32_t> m_ID;
        uint32_t m_AxesCount;
        OffsetPtr<Axes> m_AxesArray;

        Skeleton() : m_Count(0), m_AxesCount(0) {}

        static const char* GetTypeString() { return "Skeleton"; }
        static constexpr bool kMightContainPPtr = false;
        // Skeleton.cpp, for every transfer kind.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // [SECTION] Creation and copies
    // Nodes {-1, -1}, identifiers 0, default Axes; a count of 0 leaves that array null.
    // Null when an allocation fails (nothing is left allocated).
    Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
    // Arrays, then the header; null does nothing.
    void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
    // The destination was created with at least the source's node and axes counts; it takes
    // the source's counts.
    void CopySkeleton(const Skeleton& source, Skeleton& destination);

    // [SECTION] Look-ups and index arrays
    // The first node with the identifier, or -1.
    int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);
    // out[i] for every node i of a: the first node of b with the same identifier, or -1.
    void BuildSkeletonIndexArray(const Skeleton& a, const Skeleton& b, int32_t* out);
    // out (b's node count entries) all -1, then out[indices[i]] = i for every node i of a
    // whose entry is not -1. Entries of indices must be -1 or below b's node count.
    void BuildSkeletonReverseIndexArray(int32_t* out, const int32_t* indices, const Skeleton& a, const Skeleton& b);

    // [SECTION] Validation of read data
    // True when the skeleton can be walked without checks: its arrays present for non-zero
    // counts, node 0 without parent, every other node's parent in [0, own index), every
    // m_AxesId -1 or below the axes count. failure (optional) gets what is wrong.
    bool ValidateSkeleton(const Skeleton& skeleton, const char** failure = nullptr);
}
