#pragma once
// [SECTION] The human and hand constants, and the fixed tables of human bones, fingers and
// muscles with their names.
// A Human maps the 25 human bones onto the nodes of its own skeleton, with the bones'
// relative masses, the two hands, handles, colliders and the body's tuning values. Stored
// form (version 2): "m_RootX", "m_Skeleton", "m_SkeletonPose", "m_LeftHand", "m_RightHand"
// (OffsetPtr), "m_Handles", "m_ColliderArray" (vector), "m_HumanBoneIndex",
// "m_HumanBoneMass", "m_ColliderIndex" (staticvector of 25), the eight tuning floats, the
// three bools, then alignment to 4. A version-1 human (24 bones, before "UpperChest") reads
// with bone 9 absent and bones 9 to 23 moved up by one.
//
// Index: tables | records | names.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
    struct Skeleton;
    struct SkeletonPose;

    // [SECTION] Tables
    enum HumanBone : int32_t
    {
        kHips = 0,
        kLeftUpperLeg,
        kRightUpperLeg,
        kLeftLowerLeg,
        kRightLowerLeg,
        kLeftFoot,
        kRightFoot,
        kSpine,
        kChest,
        kUpperChest,
        kNeck,
        kHead,
        kLeftShoulder,
        kRightShoulder,
        kLeftUpperArm,
        kRightUpperArm,
        kLeftLowerArm,
        kRightLowerArm,
        kLeftHand,
        kRightHand,
        kLeftToes,
        kRightToes,
        kLeftEye,
        kRightEye,
        kJaw,
        kHumanBoneCount,  // 25
    };

    enum : int32_t
    {
        kFingerCount = 5,          // Thumb, Index, Middle, Ring, Little
        kPhalangeCount = 3,        // Proximal, Intermediate, Distal
        kFingerMuscleCount = 4,    // per finger
        kHandBoneCount = kFingerCount * kPhalangeCount,          // finger × 3 + phalange
        kHandMuscleCount = kFingerCount * kFingerMuscleCount,    // finger × 4 + finger muscle
        kBodyMuscleCount = 55,
        kTranslationDoFCount = 8,
    };

    // [SECTION] Records
    struct Hand
    {
        int32_t m_HandBoneIndex[kHandBoneCount];  // skeleton nodes, -1 for none

        Hand();

        static const char* GetTypeString() { return "Hand"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct Handle
    {
        xform m_X;
        uint32_t m_ParentHumanIndex;
        uint32_t m_ID;

        Handle() : m_ParentHumanIndex(0xFFFFFFFFu), m_ID(0xFFFFFFFFu) {}

        static const char* GetTypeString() { return "Handle"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 48;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_X, "m_X");
            transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
            transfer.Transfer(m_ID, "m_ID");
        }
    };

    struct Collider
    {
        xform m_X;
        uint32_t m_Type;
        uint32_t m_XMotionType;
        uint32_t m_YMotionType;
        uint32_t m_ZMotionType;
        float m_MinLimitX;
        float m_MaxLimitX;
        float m_MaxLimitY;
        float m_MaxLimitZ;

        Collider()
            : m_Type(1), m_XMotionType(0), m_YMotionType(0), m_ZMotionType(0), m_MinLimitX(0.0f), m_MaxLimitX(0.0f),
              m_MaxLimitY(0.0f), m_MaxLimitZ(0.0f)
        {
        }

        static const char* GetTypeString() { return "Collider"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 72;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_X, "m_X");
            transfer.Transfer(m_Type, "m_Type");
            transfer.Transfer(m_XMotionType, "m_XMotionType");
            transfer.Transfer(m_YMotionType, "m_YMotionType");
            transfer.Transfer(m_ZMotionType, "m_ZMotionType");
            transfer.Transfer(m_MinLimitX, "m_MinLimitX");
            transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
            transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
            transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
        }
    };

    struct Human
    {
        xform m_RootX;
        OffsetPtr<Skeleton> m_Skeleton;
        OffsetPtr<SkeletonPose> m_SkeletonPose;
        OffsetPtr<Hand> m_LeftHand;
        OffsetPtr<Hand> m_RightHand;
        uint32_t m_HandlesCount;
        OffsetPtr<Handle> m_Handles;
        uint32_t m_ColliderCount;
        OffsetPtr<Collider> m_ColliderArray;
        int32_t m_HumanBoneIndex[kHumanBoneCount];  // human skeleton nodes, -1 for absent
        float m_HumanBoneMass[kHumanBoneCount];
        int32_t m_ColliderIndex[kHumanBoneCount];
        float m_Scale;
        float m_ArmTwist;
        float m_ForeArmTwist;
        float m_UpperLegTwist;
        float m_LegTwist;
        float m_ArmStretch;
        float m_LegStretch;
        float m_FeetSpacing;
        bool m_HasLeftHand;
        bool m_HasRightHand;
        bool m_HasTDoF;

        // Bones absent, masses the table's normalised to a sum of 1, empty arrays, no hands.
        Human();

        static const char* GetTypeString() { return "Human"; }
        static constexpr bool kMightContainPPtr = false;
        // Human.cpp, for every transfer kind.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // [SECTION] Names (constant text; the caller keeps to the range)
    const char* GetFingerName(int32_t finger);                // 0 to 4
    const char* GetFingerMuscleName(int32_t fingerMuscle);    // 0 to 3
    const char* GetHumanBoneName(int32_t bone);               // 0 to 24
    const char* GetMuscleName(int32_t muscle);                // 0 to 54
    // The human bone of a translation degree of freedom 0 to 7; -1 for any other index.
    int32_t GetTranslationDoFBone(int32_t index);
}
