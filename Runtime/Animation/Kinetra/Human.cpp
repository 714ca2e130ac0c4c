/*
 * Supplies the defaults, the stored form and the names of the human body description. A new Human
 * or Hand starts with no bones mapped; a reading Transfer then overwrites the defaults and, for
 * data from before UpperChest, finishes by moving bone entries. All names share one flat string
 * table, and each getter adds its section's start to the caller's index. The tables are constant
 * and rely on the order of the enums in Human.h.
 */
#include "Runtime/Animation/Kinetra/Human.h"

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    namespace
    {
        // Finger names, phalange names, finger muscle names, bone names, body muscle names.
        const char* const kHumanNameTable[] = {
            "Thumb", "Index", "Middle", "Ring", "Little",
            "Proximal", "Intermediate", "Distal",
            "1 Stretched", "Spread", "2 Stretched", "3 Stretched",
            "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot",
            "Spine", "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm",
            "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes",
            "LeftEye", "RightEye", "Jaw",
            "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back",
            "Chest Left-Right", "Chest Twist Left-Right", "UpperChest Front-Back", "UpperChest Left-Right",
            "UpperChest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
            "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up",
            "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right",
            "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out",
            "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out",
            "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
            "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out",
            "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up",
            "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out",
            "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out",
            "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back",
            "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
            "Right Hand In-Out",
        };
        constexpr int32_t kFingerNamesStart = 0;
        // Each start is the previous start plus the previous count: finger muscles at 5 + 3 = 8,
        // bones at 8 + 4 = 12, body muscles at 12 + 25 = 37.
        constexpr int32_t kFingerMuscleNamesStart = (int32_t)kFingerCount + (int32_t)kPhalangeCount;
        constexpr int32_t kBoneNamesStart = kFingerMuscleNamesStart + (int32_t)kFingerMuscleCount;
        constexpr int32_t kMuscleNamesStart = kBoneNamesStart + (int32_t)kHumanBoneCount;
        // 92 is 5 + 3 + 4 + 25 + 55, so a name added without its count fails to build; two names
        // swapped would still pass.
        static_assert(sizeof(kHumanNameTable) / sizeof(kHumanNameTable[0]) == 92, "the five name tables");
        static_assert(kMuscleNamesStart + (int32_t)kBodyMuscleCount == 92, "body muscle names last");

        // Relative weights in HumanBone order, summing to 82.5. Only their ratios matter, because
        // the Human constructor divides by the total. The zeros at the end are the eyes and the
        // jaw, which by default add nothing to the body's centre of mass.
        const float kHumanBoneDefaultMass[kHumanBoneCount] = {
            12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 12.0f, 12.0f, 1.0f, 4.0f, 0.5f,
            0.5f, 2.0f, 2.0f, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.0f, 0.0f, 0.0f,
        };

        // The position in this list is the index of the translation degree of freedom, so the
        // order must match kTranslationRows in HumanBody.cpp, which pairs the same eight bones
        // with their frames.
        const int32_t kTranslationDoFBones[kTranslationDoFCount] = {
            kSpine, kChest, kUpperChest, kNeck, kLeftUpperLeg, kRightUpperLeg, kLeftShoulder, kRightShoulder,
        };

        // Bones a version-1 human stored: all but UpperChest.
        constexpr uint32_t kVersionOneBoneCount = kHumanBoneCount - 1;
    }

    // [SECTION] Records
    Hand::Hand()
    {
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }

    template<class TransferFunction>
    void Hand::Transfer(TransferFunction& transfer)
    {
        TransferStaticArray(transfer, m_HandBoneIndex, "m_HandBoneIndex");
    }

    Human::Human()
        : m_HandlesCount(0), m_ColliderCount(0), m_Scale(1.0f), m_ArmTwist(0.5f), m_ForeArmTwist(0.5f),
          m_UpperLegTwist(0.5f), m_LegTwist(0.5f), m_ArmStretch(0.05f), m_LegStretch(0.05f), m_FeetSpacing(0.0f),
          m_HasLeftHand(false), m_HasRightHand(false), m_HasTDoF(false)
    {
        float total = 0.0f;
        for (float mass : kHumanBoneDefaultMass)
            total += mass;
        for (int32_t i = 0; i < kHumanBoneCount; ++i)
        {
            m_HumanBoneIndex[i] = -1;
            // Hips, for example, gets 12 / 82.5, about 0.145.
            m_HumanBoneMass[i] = kHumanBoneDefaultMass[i] / total;
            m_ColliderIndex[i] = -1;
        }
    }

    template<class TransferFunction>
    void Human::Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
        transfer.Transfer(m_LeftHand, "m_LeftHand");
        transfer.Transfer(m_RightHand, "m_RightHand");
        TransferConstantArray(transfer, m_Handles, m_HandlesCount, "m_Handles");
        TransferConstantArray(transfer, m_ColliderArray, m_ColliderCount, "m_ColliderArray");
        const uint32_t storedBones = TransferStaticArray(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
        TransferStaticArray(transfer, m_HumanBoneMass, "m_HumanBoneMass");
        TransferStaticArray(transfer, m_ColliderIndex, "m_ColliderIndex");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        transfer.Transfer(m_HasTDoF, "m_HasTDoF");
        transfer.Align();

        // Before version 2 there was no UpperChest: the later bones move up past it.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Both tests must hold. Version-1 data that already has 25 entries is left alone,
            // since shifting it would push out the Jaw entry and misplace the bones before it.
            if (transfer.IsStoredVersionAtMost(1) && storedBones <= kVersionOneBoneCount)
            {
                // Runs downwards so that each entry is copied before it is overwritten: 23 goes to
                // 24 (Jaw), then 22 to 23, and at last 9 to 10 (Neck). Upwards, the old entry 9
                // would spread into every later slot.
                for (int32_t i = (int32_t)kVersionOneBoneCount - 1; i >= kUpperChest; --i)
                    m_HumanBoneIndex[i + 1] = m_HumanBoneIndex[i];
                // Slot 9 still holds the old Neck node here; clearing it keeps two bones from
                // sharing one node.
                m_HumanBoneIndex[kUpperChest] = -1;
            }
        }
    }

    // [SECTION] Names
    const char* GetFingerName(int32_t finger) { return kHumanNameTable[kFingerNamesStart + finger]; }
    const char* GetFingerMuscleName(int32_t fingerMuscle) { return kHumanNameTable[kFingerMuscleNamesStart + fingerMuscle]; }
    // Bone 9 reads entry 12 + 9 = 21, "UpperChest". The index isn't checked, and one too large
    // returns a name from the next section.
    const char* GetHumanBoneName(int32_t bone) { return kHumanNameTable[kBoneNamesStart + bone]; }
    const char* GetMuscleName(int32_t muscle) { return kHumanNameTable[kMuscleNamesStart + muscle]; }

    int32_t GetTranslationDoFBone(int32_t index)
    {
        return index >= 0 && index < kTranslationDoFCount ? kTranslationDoFBones[index] : -1;
    }
}

// The body of Transfer lives in this file, so the transfer kinds used elsewhere have to be
// instantiated here.
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::Human)
