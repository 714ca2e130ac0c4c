#pragma once
// [SECTION] Blend tree constants: the baked blend trees of a controller state.
// A BlendTreeConstant holds its nodes; children are named by their position in the node
// array. Every node has three data links (1D thresholds, 2D positions and precomputations,
// direct parameter IDs); the blend type says which one it uses.
//
// Stored forms (BlendTreeConstant.cpp, every transfer kind but the remap, which has nothing
// to visit):
//   BlendTreeConstant       "m_NodeArray" (vector of OffsetPtr to BlendTreeNodeConstant)
//   BlendTreeNodeConstant   version 2: "m_BlendType", "m_BlendEventID", "m_BlendEventYID",
//                           "m_ChildIndices", "m_Blend1dData", "m_Blend2dData",
//                           "m_BlendDirectData", "m_ClipID", "m_Duration", "m_CycleOffset",
//                           "m_Mirror", align to 4
//   Blend1dDataConstant     "m_ChildThresholdArray"
//   Blend2dDataConstant     "m_ChildPositionArray", "m_ChildMagnitudeArray",
//                           "m_ChildPairVectorArray", "m_ChildPairAvgMagInvArray",
//                           "m_ChildNeighborListArray" (MotionNeighborList "m_NeighborArray")
//   BlendDirectDataConstant "m_ChildBlendEventIDArray", "m_NormalizedBlendValues", align to 4
// The binary kinds read and write all three data records of every node (a writer creates a
// missing one from its allocator first). A converting read creates a record only when the
// stored node has its link; version 1 kept the thresholds in the node ("m_ChildThresholdArray")
// and always gets a 1D record. Values are not checked here (ValidateControllerConstant does).

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Core/Math/Vector2.h"

namespace kinetra
{
    // Which data record a node blends with.
    enum BlendTreeType : uint32_t
    {
        kBlendTree1d = 0,
        kBlendTreeSimpleDirectional2d = 1,
        kBlendTreeFreeformDirectional2d = 2,
        kBlendTreeFreeformCartesian2d = 3,
        kBlendTreeDirect = 4,
    };

    constexpr uint32_t kNoBlendEvent = 0xFFFFFFFFu;
    constexpr uint32_t kNoBlendClip = 0xFFFFFFFFu;  // an inner node's clip

    struct Blend1dDataConstant
    {
        uint32_t m_ChildCount;
        OffsetPtr<float> m_ChildThresholdArray;

        Blend1dDataConstant() : m_ChildCount(0) {}

        static const char* GetTypeString() { return "Blend1dDataConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct MotionNeighborList
    {
        uint32_t m_Count;
        OffsetPtr<uint32_t> m_NeighborArray;

        MotionNeighborList() : m_Count(0) {}

        static const char* GetTypeString() { return "MotionNeighborList"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 4;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct Blend2dDataConstant
    {
        uint32_t m_ChildCount;
        OffsetPtr<Vector2f> m_ChildPositionArray;
        uint32_t m_ChildMagnitudeCount;
        OffsetPtr<float> m_ChildMagnitudeArray;
        uint32_t m_ChildPairVectorCount;
        OffsetPtr<Vector2f> m_ChildPairVectorArray;
        uint32_t m_ChildPairAvgMagInvCount;
        OffsetPtr<float> m_ChildPairAvgMagInvArray;
        uint32_t m_ChildNeighborListCount;
        OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

        Blend2dDataConstant()
            : m_ChildCount(0), m_ChildMagnitudeCount(0), m_ChildPairVectorCount(0), m_ChildPairAvgMagInvCount(0),
              m_ChildNeighborListCount(0)
        {
        }

        static const char* GetTypeString() { return "Blend2dDataConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct BlendDirectDataConstant
    {
        uint32_t m_ChildCount;
        OffsetPtr<uint32_t> m_ChildBlendEventIDArray;
        bool m_NormalizedBlendValues;

        BlendDirectDataConstant() : m_ChildCount(0), m_NormalizedBlendValues(false) {}

        static const char* GetTypeString() { return "BlendDirectDataConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct BlendTreeNodeConstant
    {
        uint32_t m_BlendType;
        uint32_t m_BlendEventID;
        uint32_t m_BlendEventYID;
        uint32_t m_ChildCount;
        OffsetPtr<uint32_t> m_ChildIndices;
        OffsetPtr<Blend1dDataConstant> m_Blend1dData;
        OffsetPtr<Blend2dDataConstant> m_Blend2dData;
        OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
        uint32_t m_ClipID;
        float m_Duration;
        float m_CycleOffset;
        bool m_Mirror;

        BlendTreeNodeConstant()
            : m_BlendType(kBlendTree1d), m_BlendEventID(kNoBlendEvent), m_BlendEventYID(kNoBlendEvent), m_ChildCount(0),
              m_ClipID(kNoBlendClip), m_Duration(0.0f), m_CycleOffset(0.0f), m_Mirror(false)
        {
        }

        static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct BlendTreeConstant
    {
        uint32_t m_NodeCount;
        OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

        BlendTreeConstant() : m_NodeCount(0) {}

        static const char* GetTypeString() { return "BlendTreeConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
}
