/*
 * Fixes the names and order of the stored fields of the muscle clip records and gives the records
 * their starting values. One Transfer body serves reading, writing and conversion, so the order of
 * its calls is the stored layout. HumanPose brings in HumanGoal and HandPose through its members,
 * and ClipMuscleConstant brings in HumanPose through m_DeltaPose. Older data is read in the
 * current field order, and a converting read then patches the affected fields in place.
 */
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"

#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    namespace
    {
        // The index array grew by three entries at this position in version 3.
        enum : int32_t
        {
            // The array now has 161 entries, so an older one had 158, indices 0 to 157. Stored
            // entry 48 belongs at 51 and stored entry 157 at 160.
            kIndexArrayInsertAt = 48,
            kIndexArrayInserted = 3,
        };
    }

    // Stream size: 40 bytes for the xform, 8 for two weights, 12 for the hint and 4 for its weight
    // make 64. kMinimumByteSize has to follow a change of these fields.
    template<class TransferFunction>
    void HumanGoal::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
        transfer.Transfer(m_HintT, "m_HintT");
        transfer.Transfer(m_HintWeightT, "m_HintWeightT");
    }

    HandPose::HandPose() : m_Override(0.0f), m_CloseOpen(0.0f), m_InOut(0.0f), m_Grab(0.0f)
    {
        // A plain float array gets no value by itself, so it is cleared by hand; m_GrabX relies on
        // its own default constructor.
        for (float& dof : m_DoFArray)
            dof = 0.0f;
    }

    // The array carries a 4-byte count: 40 + (4 + 20 * 4) + 4 * 4 = 140 bytes.
    template<class TransferFunction>
    void HandPose::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }

    HumanPose::HumanPose()
    {
        for (float& dof : m_DoFArray)
            dof = 0.0f;
    }

    // With a 4-byte count per array: 40 + 12 + 16 + (4 + 4 * 64) + 2 * 140 + (4 + 55 * 4) + (4 + 8
    // * 12) = 932 bytes. A change to HumanGoal or HandPose therefore changes this total too.
    template<class TransferFunction>
    void HumanPose::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        TransferStaticArray(transfer, m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
        TransferStaticArray(transfer, m_TDoFArray, "m_TDoFArray");
    }

    ClipMuscleConstant::ClipMuscleConstant()
        : m_StartTime(0.0f), m_StopTime(1.0f), m_OrientationOffsetY(0.0f), m_Level(0.0f), m_CycleOffset(0.0f),
          m_AverageAngularSpeed(0.0f), m_ValueArrayDeltaCount(0), m_ValueArrayReferencePoseCount(0), m_Mirror(false),
          m_LoopTime(false), m_LoopBlend(false), m_LoopBlendOrientation(false), m_LoopBlendPositionY(false),
          m_LoopBlendPositionXZ(false), m_StartAtOrigin(true), m_KeepOriginalOrientation(false),
          m_KeepOriginalPositionY(true), m_KeepOriginalPositionXZ(false), m_HeightFromFeet(false)
    {
        // 0 is a usable index, so an unset entry has to be -1.
        for (int32_t& index : m_IndexArray)
            index = -1;
    }

    template<class TransferFunction>
    void ClipMuscleConstant::Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(m_StartX, "m_StartX");
        transfer.Transfer(m_StopX, "m_StopX");
        transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
        transfer.Transfer(m_Clip, "m_Clip");
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
        // An older stream fills only the first 158 entries; the last three keep their earlier
        // value until the shift at the end of this method writes them.
        TransferStaticArray(transfer, m_IndexArray, "m_IndexArray");
        // The count has no field name of its own; it travels with the pointer as one array.
        TransferConstantArray(transfer, m_ValueArrayDelta, m_ValueArrayDeltaCount, "m_ValueArrayDelta");
        TransferConstantArray(transfer, m_ValueArrayReferencePose, m_ValueArrayReferencePoseCount,
                              "m_ValueArrayReferencePose");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        // Must come after the read of m_LoopBlend, whose stored value it copies.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersionAtMost(1))
                m_LoopTime = m_LoopBlend;
        }
        transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(m_StartAtOrigin, "m_StartAtOrigin");
        transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
        // The eleven flags take one byte each, so one byte of padding follows them.
        transfer.Align();

        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersionAtMost(2))
            {
                // Runs from the top down so that each source entry is read before it is
                // overwritten: 157 goes to 160 first, 48 to 51 last. Running upwards would copy
                // the same three entries over the whole tail.
                for (int32_t i = (int32_t)kClipIndexArrayCount - 1; i >= kIndexArrayInsertAt + kIndexArrayInserted; --i)
                    m_IndexArray[i] = m_IndexArray[i - kIndexArrayInserted];
            }
        }
    }
}

// The Transfer bodies above are templates defined in this source file, so other sources depend on
// the instantiations made here. ValueDelta has its body in the header and needs no line.
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::HumanGoal)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::HandPose)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::HumanPose)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::ClipMuscleConstant)
