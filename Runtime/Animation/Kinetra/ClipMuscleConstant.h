#pragma once
// [SECTION] The muscle clip constant: a clip baked for the evaluation library, and the human
// pose records it carries.
// A ClipMuscleConstant holds the human-pose delta over the clip, the start, stop and feet
// transforms, timing and loop settings, the runtime Clip ("m_Clip") and per-value arrays.
// It is a blob root: an AnimationClip keeps it in its chained allocator as the field pair
// "m_MuscleClipSize" / "m_MuscleClip" (TransferConstantBlob).
//
// Stored forms (ClipMuscleConstant.cpp, every transfer kind; stream sizes in bytes):
//   HumanGoal   "m_X", "m_WeightT", "m_WeightR", "m_HintT", "m_HintWeightT"           64
//   HandPose    "m_GrabX", "m_DoFArray" (staticvector of 20), "m_Override",
//               "m_CloseOpen", "m_InOut", "m_Grab"                                      140
//   HumanPose   "m_RootX", "m_LookAtPosition", "m_LookAtWeight", "m_GoalArray" (4),
//               "m_LeftHandPose", "m_RightHandPose", "m_DoFArray" (55), "m_TDoFArray" (8) 932
//   ValueDelta  "m_Start", "m_Stop"                                                       8
//   ClipMuscleConstant (version 3): the 27 fields below in declaration order, the eleven
//               flags as bytes, then alignment to 4.
// Fixed-capacity arrays are written with their capacity as the count; a read keeps at most
// the capacity and leaves later elements as they were. Converting older data: version 1
// knew no "m_LoopTime" (it takes "m_LoopBlend"); up to version 2 the index array had three
// entries fewer (stored entries 48 onwards move up by three).

#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
    struct Clip;

    enum : uint32_t
    {
        kHumanGoalCount = 4,
        kHandDoFCount = 20,
        kHumanDoFCount = 55,
        kHumanTDoFCount = 8,
        kClipIndexArrayCount = 161,
    };

    struct HumanGoal
    {
        xform m_X;
        float m_WeightT;
        float m_WeightR;
        float3 m_HintT;
        float m_HintWeightT;

        HumanGoal() : m_WeightT(0.0f), m_WeightR(0.0f), m_HintWeightT(0.0f) {}

        static const char* GetTypeString() { return "HumanGoal"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 64;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct HandPose
    {
        xform m_GrabX;
        float m_DoFArray[kHandDoFCount];
        float m_Override;
        float m_CloseOpen;
        float m_InOut;
        float m_Grab;

        HandPose();

        static const char* GetTypeString() { return "HandPose"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 140;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // Every xform identity, every other number zero.
    struct HumanPose
    {
        xform m_RootX;
        float3 m_LookAtPosition;
        float4 m_LookAtWeight;
        HumanGoal m_GoalArray[kHumanGoalCount];
        HandPose m_LeftHandPose;
        HandPose m_RightHandPose;
        float m_DoFArray[kHumanDoFCount];
        float3 m_TDoFArray[kHumanTDoFCount];

        HumanPose();

        static const char* GetTypeString() { return "HumanPose"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 932;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct ValueDelta
    {
        float m_Start;
        float m_Stop;

        ValueDelta() : m_Start(0.0f), m_Stop(0.0f) {}

        static const char* GetTypeString() { return "ValueDelta"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 8;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Start, "m_Start");
            transfer.Transfer(m_Stop, "m_Stop");
        }
    };

    struct ClipMuscleConstant
    {
        HumanPose m_DeltaPose;
        xform m_StartX;
        xform m_StopX;
        xform m_LeftFootStartX;
        xform m_RightFootStartX;
        float3 m_AverageSpeed;
        OffsetPtr<Clip> m_Clip;
        float m_StartTime;
        float m_StopTime;
        float m_OrientationOffsetY;
        float m_Level;
        float m_CycleOffset;
        float m_AverageAngularSpeed;
        int32_t m_IndexArray[kClipIndexArrayCount];  // -1 for none
        uint32_t m_ValueArrayDeltaCount;
        OffsetPtr<ValueDelta> m_ValueArrayDelta;
        uint32_t m_ValueArrayReferencePoseCount;
        OffsetPtr<float> m_ValueArrayReferencePose;
        bool m_Mirror;
        bool m_LoopTime;
        bool m_LoopBlend;
        bool m_LoopBlendOrientation;
        bool m_LoopBlendPositionY;
        bool m_LoopBlendPositionXZ;
        bool m_StartAtOrigin;
        bool m_KeepOriginalOrientation;
        bool m_KeepOriginalPositionY;
        bool m_KeepOriginalPositionXZ;
        bool m_HeightFromFeet;

        // Stop time 1, index array all -1, starts at the origin and keeps its original height;
        // no Clip.
        ClipMuscleConstant();

        static const char* GetTypeString() { return "ClipMuscleConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    static_assert(alignof(ClipMuscleConstant) == 16, "the blob root is 16-aligned");
}
