/*
 * Creates, frees, copies and resets the records one layer evaluates into. Creation fills a set
 * step by step and hands a half-made one to the same destroy function that ends a complete one,
 * which works because members not yet made are null. The copy and the reset also read those nulls
 * to learn which motion output and poses a set has, so sets of different make-up can be paired.
 * The values and the value mask are needed on both sides of a copy.
 */
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"

#include <new>

#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace
{
    // The empty parentheses in new T() zero a plain record such as EvaluationOutputBuffers, so its
    // pointers start null. Records are given back by Deallocate alone, without a destructor call,
    // so T must not need one.
    template<class T>
    T* NewEvaluationRecord(kinetra::memory::Allocator& allocator)
    {
        void* memory = allocator.Allocate(sizeof(T), alignof(T));
        return memory != nullptr ? new (memory) T() : nullptr;
    }
}

kinetra::MotionOutput* CreateMotionOutput(kinetra::memory::Allocator& allocator)
{
    return NewEvaluationRecord<kinetra::MotionOutput>(allocator);
}

kinetra::HumanPose* CreateHumanPose(kinetra::memory::Allocator& allocator)
{
    kinetra::HumanPose* pose = NewEvaluationRecord<kinetra::HumanPose>(allocator);
    if (pose != nullptr)
        kinetra::ResetHumanPose(*pose);
    return pose;
}

EvaluationOutputBuffers* CreateLayerBuffers(const kinetra::ValueArrayConstant& constant, bool genericRootMotion, bool human,
                                            bool singleLayer, kinetra::memory::Allocator& allocator)
{
    return CreateLayerBuffers(kinetra::CountValueArrayTypes(constant), genericRootMotion, human, singleLayer, allocator);
}

EvaluationOutputBuffers* CreateLayerBuffers(const kinetra::ValueArrayCounts& counts, bool genericRootMotion, bool human,
                                            bool singleLayer, kinetra::memory::Allocator& allocator)
{
    EvaluationOutputBuffers* buffers = NewEvaluationRecord<EvaluationOutputBuffers>(allocator);
    if (buffers == nullptr)
        return nullptr;
    buffers->m_Values = kinetra::CreateValueArray(counts, allocator);
    buffers->m_ValueMask = kinetra::CreateValueArrayMask(counts, allocator);
    // Each later step runs only while complete holds, so the first refusal skips the rest and ends
    // in the one cleanup below.
    bool complete = buffers->m_Values != nullptr && buffers->m_ValueMask != nullptr;
    if (complete && (genericRootMotion || human))
        complete = (buffers->m_MotionOutput = CreateMotionOutput(allocator)) != nullptr;
    if (complete && human)
        complete = (buffers->m_HumanPose = CreateHumanPose(allocator)) != nullptr;
    if (complete && human && !singleLayer)
        complete = (buffers->m_SecondHumanPose = CreateHumanPose(allocator)) != nullptr;
    if (!complete)
    {
        DestroyLayerBuffers(buffers, allocator);
        return nullptr;
    }
    return buffers;
}

void DestroyLayerBuffers(EvaluationOutputBuffers* buffers, kinetra::memory::Allocator& allocator)
{
    if (buffers == nullptr)
        return;
    kinetra::DestroyValueArray(buffers->m_Values, allocator);
    kinetra::DestroyValueArrayMask(buffers->m_ValueMask, allocator);
    if (buffers->m_MotionOutput != nullptr)
        allocator.Deallocate(buffers->m_MotionOutput);
    if (buffers->m_HumanPose != nullptr)
        allocator.Deallocate(buffers->m_HumanPose);
    if (buffers->m_SecondHumanPose != nullptr)
        allocator.Deallocate(buffers->m_SecondHumanPose);
    // The record goes last, since the member pointers are read from it.
    allocator.Deallocate(buffers);
}

void CopyMotionOutputByParts(const kinetra::MotionOutput& source, kinetra::MotionOutput& destination, bool rootMotion,
                             bool human, const kinetra::HumanPoseMask& mask)
{
    if (!rootMotion && !human)
        return;
    const bool root = mask.Test(kinetra::kMaskRootBit);
    // Generic root motion copies this block whatever the mask says. With a human alone and only
    // the left foot bit set, this block and the target are skipped, and just the left foot fields
    // and the horizontal-motion weight move.
    if (rootMotion || (human && root))
    {
        destination.m_Velocity = source.m_Velocity;
        destination.m_AngularVelocity = source.m_AngularVelocity;
        destination.m_BodyX = source.m_BodyX;
        destination.m_CurrentX = source.m_CurrentX;
        destination.m_StartX = source.m_StartX;
        destination.m_StopX = source.m_StopX;
        destination.m_GravityWeight = source.m_GravityWeight;
    }
    if (!human)
        return;
    // The target needs the bit even when rootMotion let the block above through: with both flags
    // set and the bit clear, the velocities change and the target stays.
    if (root)
        destination.m_TargetX = source.m_TargetX;
    if (mask.Test(kinetra::kMaskLeftFootGoalBit))
    {
        destination.m_LeftFootDeltaX = source.m_LeftFootDeltaX;
        destination.m_LeftFootSpeedT = source.m_LeftFootSpeedT;
        destination.m_LeftFootSpeedQ = source.m_LeftFootSpeedQ;
    }
    if (mask.Test(kinetra::kMaskRightFootGoalBit))
    {
        destination.m_RightFootDeltaX = source.m_RightFootDeltaX;
        destination.m_RightFootSpeedT = source.m_RightFootSpeedT;
        destination.m_RightFootSpeedQ = source.m_RightFootSpeedQ;
    }
    destination.m_HorizontalMotionWeight = source.m_HorizontalMotionWeight;
}

void CopyLayerBuffers(const EvaluationOutputBuffers& source, EvaluationOutputBuffers& destination, bool rootMotion,
                      bool human, const kinetra::HumanPoseMask& mask)
{
    kinetra::CopyValues(*source.m_Values, *destination.m_Values);
    // The mask copy takes its destination first, the other way round from CopyValues.
    kinetra::CopyMask(*destination.m_ValueMask, *source.m_ValueMask);
    if (source.m_MotionOutput != nullptr && destination.m_MotionOutput != nullptr)
        CopyMotionOutputByParts(*source.m_MotionOutput, *destination.m_MotionOutput, rootMotion, human, mask);
    if (!human)
        return;
    // The poses are copied whole; the human pose mask filters only the motion output.
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        *destination.m_HumanPose = *source.m_HumanPose;
    if (source.m_SecondHumanPose != nullptr && destination.m_SecondHumanPose != nullptr)
        *destination.m_SecondHumanPose = *source.m_SecondHumanPose;
}

void ResetOutputBuffers(EvaluationOutputBuffers& buffers, bool human)
{
    // The motion output is reset with or without a human, as generic root motion has one too.
    // Values and value mask are left as they are.
    if (buffers.m_MotionOutput != nullptr)
        kinetra::ResetMotionOutput(*buffers.m_MotionOutput);
    if (human)
    {
        if (buffers.m_HumanPose != nullptr)
            kinetra::ResetHumanPose(*buffers.m_HumanPose);
        if (buffers.m_SecondHumanPose != nullptr)
            kinetra::ResetHumanPose(*buffers.m_SecondHumanPose);
    }
    buffers.m_Flag = 0;
}
