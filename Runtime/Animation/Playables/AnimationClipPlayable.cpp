#include "Runtime/Animation/Playables/AnimationClipPlayable.h"

#include <math.h>

#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/ClipValues.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/PoseTransfer.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Kinetra/Vectors.h"
#include "Runtime/Scripting/ManagedClassLookup.h"

namespace
{
    // An event exactly at the start time fires when the window opens this far before it.
    constexpr float kClipPlayableStartEventMargin = 1e-6f;

    struct ClipPlayableTime
    {
        float clipTime;
        float cycleFraction;
        float cycles;
    };

    ClipPlayableTime ClipPlayableTimeAt(const kinetra::ClipMuscleConstant& constant, bool loop, bool negative,
                                        float normalizedTime, float cycleOffset, float speed)
    {
        ClipPlayableTime t;
        t.clipTime = kinetra::ComputeClipTime(loop, negative, normalizedTime, constant.m_StartTime, constant.m_StopTime,
                                              constant.m_CycleOffset + cycleOffset, speed, t.cycleFraction, t.cycles);
        return t;
    }

    // Owns the temporaries of one evaluation.
    struct ClipPlayableScratch
    {
        kinetra::memory::Allocator& allocator;
        kinetra::ClipSampleBuffer* previous = nullptr;
        kinetra::ClipSampleBuffer* current = nullptr;
        kinetra::ValueArray* start = nullptr;
        kinetra::ValueArray* stop = nullptr;
        kinetra::ValueArray* reference = nullptr;
        kinetra::SkeletonPose* local = nullptr;
        kinetra::SkeletonPose* global = nullptr;

        explicit ClipPlayableScratch(kinetra::memory::Allocator& a) : allocator(a) {}
        ~ClipPlayableScratch()
        {
            kinetra::DestroyClipSampleBuffer(previous, allocator);
            kinetra::DestroyClipSampleBuffer(current, allocator);
            kinetra::DestroyValueArray(start, allocator);
            kinetra::DestroyValueArray(stop, allocator);
            kinetra::DestroyValueArray(reference, allocator);
            kinetra::DestroySkeletonPose(local, allocator);
            kinetra::DestroySkeletonPose(global, allocator);
        }
    };

}

AnimationClipPlayable* AnimationClipPlayable::Create(PlayableGraph& graph)
{
    return graph.CreatePlayable<AnimationClipPlayable>();
}

AnimationClipPlayable::AnimationClipPlayable() {}

AnimationClipPlayable::~AnimationClipPlayable()
{
    Unbind();
}

ScriptingClassPtr AnimationClipPlayable::GetManagedClass() const
{
    const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
    return lookup != nullptr ? lookup->animationClipPlayable : nullptr;
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    if (clip == m_Clip)
        return;
    m_Clip = clip;
    SetNeedsRebindFlag();
}

// [SECTION] Time
void AnimationClipPlayable::AdvanceTime(double delta)
{
    if (!HasFlag(kPlayableTimeWasSet))
    {
        m_PreviousTime = (float)GetTime();
        m_EventCode = kEventCodeNone;
        if (m_StartState == kStartStateStarted)
            m_StartState = kStartStatePlaying;
        else if (delta != 0.0 && m_StartState == kStartStateNew)
        {
            m_EventCode = kEventCodeStart;
            m_StartState = kStartStateStarted;
        }
    }
    AnimationPlayable::AdvanceTime(delta);
}

void AnimationClipPlayable::SetTime(double time)
{
    m_PreviousTime = (float)GetTime();
    AnimationPlayable::SetTime(time);
}

// [SECTION] Binding
void AnimationClipPlayable::Bind(const AnimatorBindingContext& context)
{
    if (IsBound() || m_Clip == nullptr)
        return;
    const kinetra::ClipSetBindings* table = context.m_ClipTable;
    for (uint32_t i = 0; table != nullptr && i < table->m_ClipCount; ++i)
    {
        const kinetra::ClipBindings& entry = table->m_Clips[i];
        if (entry.m_Clip != m_Clip || !m_Clip->HasMuscleClip())
            continue;
        const kinetra::ClipMuscleConstant* constant = m_Clip->GetMuscleClip();
        if (constant->m_Clip.IsNull())
            break;
        const kinetra::Clip& curves = *constant->m_Clip.Get();
        const uint32_t curveCount =
            context.m_ControllerBinding != nullptr ? (uint32_t)entry.m_CurveCount : kinetra::GetClipCurveCount(curves);
        kinetra::ClipSampleCache* cache = kinetra::CreateClipSampleCache(curves, curveCount, GetAllocator());
        if (cache == nullptr)
            break;  // refused: the clip stays without constant and contributes like one without a clip
        m_ClipConstant = constant;
        m_HasRootMotionCurves |= (kinetra::HasMotionCurves(*constant) || kinetra::HasRootCurves(*constant)) ? 1 : 0;
        m_HasMuscleCurves |= m_Clip->HasMuscleCurves() ? 1 : 0;
        m_ClipBinding = &entry;
        m_CurveCount = curveCount;
        m_SampleCache = cache;
        break;
    }
    AnimationPlayable::Bind(context);
}

void AnimationClipPlayable::Unbind()
{
    if (IsBound())
    {
        kinetra::DestroyClipSampleCache(m_SampleCache, GetAllocator());
        m_ClipBinding = nullptr;
        m_SampleCache = nullptr;
        m_ClipConstant = nullptr;
    }
    AnimationPlayable::Unbind();
}

// [SECTION] Evaluation
void AnimationClipPlayable::EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                                              AnimationOutputView& view)
{
    const bool human = context.m_Human != 0;
    const bool motion = context.HasMotion();
    view.m_RootMotion |= m_HasRootMotionCurves;
    view.m_HumanCurves |= m_HasMuscleCurves;
    view.m_FootIK |= m_ApplyFootIK;

    const kinetra::ValueArray* defaults = input.m_DefaultValues != nullptr ? input.m_DefaultValues : context.m_DefaultValues;
    const kinetra::ValueArray* valueSource = input.m_ValueSource != nullptr ? input.m_ValueSource : defaults;
    if (m_ClipConstant == nullptr || m_SampleCache == nullptr || m_ClipBinding == nullptr)
    {
        if (m_WriteDefaultValues)
            kinetra::FillMask(*view.m_ValueMask, 0);
        else
        {
            kinetra::FillMask(*view.m_ValueMask, 1);
            if (valueSource != nullptr)
                kinetra::CopyMaskedValues(*valueSource, *view.m_Values, *view.m_ValueMask);
        }
        if (motion)
            ResetOutputViewMotion(context, view);
        return;
    }

    const kinetra::ClipMuscleConstant& constant = *m_ClipConstant;
    const kinetra::Clip& curves = *constant.m_Clip.Get();
    kinetra::memory::KinetraAllocator temporary(kMemTempJobAlloc);
    ClipPlayableScratch scratch(temporary);

    kinetra::ClipTimeRecord timeRecord;
    const float length = m_Clip->GetDuration();
    const float time = (float)GetTime();
    timeRecord.m_NormalizedTime = length != 0.0f ? time / length : 0.0f;
    timeRecord.m_PreviousNormalizedTime = length != 0.0f ? m_PreviousTime / length : 0.0f;
    timeRecord.m_Speed = m_ClipSpeed;
    timeRecord.m_Mirror = m_Mirror != 0;
    timeRecord.m_CycleOffset = m_CycleOffset;
    timeRecord.m_AbsoluteCycles = input.m_AbsoluteCycles != 0;
    timeRecord.m_SkipSource = m_RemoveStartOffset != 0;

    const bool negative = timeRecord.m_NormalizedTime < 0.0f;
    if (motion)
    {
        scratch.previous = kinetra::CreateClipSampleBuffer(curves, temporary);
        if (scratch.previous == nullptr)
            return;
        const ClipPlayableTime previous = ClipPlayableTimeAt(constant, constant.m_LoopTime, negative,
                                                             timeRecord.m_PreviousNormalizedTime, m_CycleOffset, m_ClipSpeed);
        kinetra::SampleClip(curves, previous.clipTime, *m_SampleCache, *scratch.previous);
    }
    const ClipPlayableTime current =
        ClipPlayableTimeAt(constant, constant.m_LoopTime, negative, timeRecord.m_NormalizedTime, m_CycleOffset, m_ClipSpeed);
    scratch.current = kinetra::CreateClipSampleBuffer(curves, temporary);
    if (scratch.current == nullptr)
        return;
    kinetra::SampleClip(curves, current.clipTime, *m_SampleCache, *scratch.current);
    const float loopBlendWeight = current.cycleFraction;

    if (motion && view.m_MotionOutput != nullptr)
        kinetra::ComputeClipMotion(constant, timeRecord, *scratch.previous, *scratch.current, *view.m_MotionOutput, human);

    const bool additive = input.m_Additive != 0;
    const kinetra::ValueArray* unboundSource = (m_WriteDefaultValues || additive) ? defaults : valueSource;
    if (unboundSource != nullptr)
        kinetra::WriteClipValues(*unboundSource, *scratch.current, *m_ClipBinding, sizeof(InstanceID), *view.m_Values,
                                 *view.m_ValueMask, m_WriteDefaultValues ? 0 : 1);

    const bool loopBlend = constant.m_LoopTime && constant.m_LoopBlend;
    if ((additive || loopBlend) && context.m_ValueConstant != nullptr)
    {
        scratch.start = kinetra::CreateValueArray(*context.m_ValueConstant, temporary);
        scratch.stop = kinetra::CreateValueArray(*context.m_ValueConstant, temporary);
        scratch.reference = kinetra::CreateValueArray(*context.m_ValueConstant, temporary);
        if (scratch.start == nullptr || scratch.stop == nullptr || scratch.reference == nullptr)
            return;
        kinetra::BuildClipStartStopReference(constant, *m_ClipBinding, *view.m_ValueMask, *scratch.start, *scratch.stop,
                                             *scratch.reference);
    }

    if (motion && view.m_MotionOutput != nullptr)
    {
        kinetra::MotionOutput& motionOutput = *view.m_MotionOutput;
        const kinetra::AvatarConstant* avatar = context.m_AvatarConstant;
        const bool rootMotionNode = avatar != nullptr && avatar->m_RootMotionBoneIndex != -1;
        if (human && view.m_HumanPose != nullptr)
        {
            kinetra::HumanPose& pose = *view.m_HumanPose;
            kinetra::EvaluateClipHumanPose(constant, timeRecord, *scratch.current, motionOutput, pose);
            if (additive)
            {
                kinetra::HumanPose reference;
                if (constant.m_ValueArrayReferencePoseCount != 0)
                {
                    const kinetra::ClipSampleBuffer referenceValues = {constant.m_ValueArrayReferencePoseCount,
                                                                       constant.m_ValueArrayReferencePose.Get()};
                    kinetra::GetHumanPoseFromValues(constant, referenceValues, reference);
                }
                else
                    kinetra::GetHumanPoseFromStartValues(constant, reference);
                if (constant.m_Mirror)
                    kinetra::MirrorHumanPose(reference);
                pose.m_RootX = kinetra::math::XformMul(motionOutput.m_CurrentX, pose.m_RootX);
                const kinetra::HumanPose animated = pose;
                kinetra::DiffHumanPose(pose, animated, reference);
                for (kinetra::HumanGoal& goal : pose.m_GoalArray)
                    goal.m_X = kinetra::xform();
                kinetra::ResetMotionOutput(motionOutput);
            }
            if (view.m_SecondHumanPose != nullptr)
                kinetra::CopyHumanPose(*view.m_SecondHumanPose, pose);
        }
        else if (!human && rootMotionNode)
        {
            if (additive)
                kinetra::ResetMotionOutput(motionOutput);
            else if (context.m_SkeletonMap != nullptr && !avatar->m_RootMotionSkeleton.IsNull())
            {
                const kinetra::Skeleton& skeleton = *avatar->m_RootMotionSkeleton.Get();
                scratch.local = kinetra::CreateSkeletonPose(skeleton, temporary);
                scratch.global = kinetra::CreateSkeletonPose(skeleton, temporary);
                if (scratch.local == nullptr || scratch.global == nullptr)
                    return;
                const bool startAndStop = scratch.start != nullptr && loopBlend;
                kinetra::ValueArray& start = scratch.start != nullptr ? *scratch.start : *view.m_Values;
                kinetra::ValueArray& stop = scratch.stop != nullptr ? *scratch.stop : *view.m_Values;
                kinetra::RerootRootMotionBone(*avatar, context.m_SkeletonMap, motionOutput, *view.m_Values, start, stop,
                                              *scratch.local, *scratch.global, startAndStop);
            }
        }

        const int32_t gravityIndex = context.m_ClipTable != nullptr ? context.m_ClipTable->m_GravityWeightIndex : -1;
        if (gravityIndex != -1 && (uint32_t)gravityIndex < view.m_Values->m_FloatCount &&
            (uint32_t)gravityIndex < view.m_ValueMask->m_FloatCount && view.m_ValueMask->m_FloatValues[gravityIndex])
            motionOutput.m_GravityWeight = view.m_Values->m_FloatValues[gravityIndex];
        else if (human || rootMotionNode)
            motionOutput.m_GravityWeight = constant.m_LoopBlendPositionY ? 1.0f : 0.0f;
        else
            motionOutput.m_GravityWeight = 1.0f;

        const bool linearBlending = input.m_AvatarInput != nullptr && input.m_AvatarInput->m_LinearVelocityBlending;
        if (!linearBlending)
        {
            const float dt = motionOutput.m_DeltaTime;
            motionOutput.m_Velocity.x *= dt;
            motionOutput.m_Velocity.y *= dt;
            motionOutput.m_Velocity.z *= dt;
            motionOutput.m_AngularVelocity.x *= dt;
            motionOutput.m_AngularVelocity.y *= dt;
            motionOutput.m_AngularVelocity.z *= dt;
        }
    }

    if (additive && scratch.reference != nullptr)
        kinetra::SubtractReferenceValues(*scratch.reference, *view.m_Values, *view.m_ValueMask);
    if (loopBlend && scratch.start != nullptr)
        kinetra::AddWeightedValueDelta(*scratch.start, *scratch.stop, *view.m_Values, *view.m_ValueMask, loopBlendWeight);
}

// [SECTION] Collections
void AnimationClipPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectClips(clips);
}

void AnimationClipPlayable::CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& playables)
{
    playables.push_back(this);
    AnimationPlayable::CollectClipPlayables(playables);
}

void AnimationClipPlayable::CollectEvents(AnimationClipEventList& events, float weight)
{
    if (m_Clip == nullptr || m_ClipConstant == nullptr || m_Clip->m_Events.empty())
        return;
    const bool asked = (m_EventCode & (kEventCodeStart | kEventCodeLeaving)) != 0;
    if (m_StartState == kStartStateNew || (!(weight > 0.0f) && !asked))
    {
        AnimationPlayable::CollectEvents(events, weight);
        return;
    }

    const kinetra::ClipMuscleConstant& constant = *m_ClipConstant;
    AnimationClipEventWindow entry;
    entry.clip = m_Clip;
    AnimationClip::EventWindow& window = entry.window;
    window.stateInfo = m_StateInfo;
    window.clipInfo.clipInstanceID = m_Clip->GetInstanceID();
    window.clipInfo.weight = weight;
    float length = m_Clip->GetDuration();
    if (length == 0.0f)
        length = 1.0f;
    const float time = (float)GetTime();
    const float speedFactor = m_StateRecord != nullptr ? m_StateInfo.speedMultiplier : 1.0f;
    window.speed = speedFactor * m_ClipSpeed;
    window.fireAtZeroInLastLoop = true;

    const bool negative = time < 0.0f;
    const ClipPlayableTime current =
        ClipPlayableTimeAt(constant, constant.m_LoopTime, negative, time / length, m_CycleOffset, m_ClipSpeed);
    const ClipPlayableTime previous =
        ClipPlayableTimeAt(constant, constant.m_LoopTime, negative, m_PreviousTime / length, m_CycleOffset, m_ClipSpeed);
    float currentTime = current.clipTime;
    float previousTime = previous.clipTime;
    if (previous.cycles > current.cycles && window.speed > 0.0f)
        currentTime += length * (previous.cycles - current.cycles);
    else if (previous.cycles < current.cycles && window.speed < 0.0f)
        currentTime -= length * (current.cycles - previous.cycles);

    if (m_EventCode & kEventCodeStart)
        previousTime += signbit(window.speed) ? kClipPlayableStartEventMargin : -kClipPlayableStartEventMargin;
    else if ((m_EventCode & kEventCodeLeaving) && constant.m_LoopTime && m_StateRecord != nullptr)
    {
        // The transition that leaves this clip ends at its start plus its duration.
        const float start = m_StateRecord->m_TransitionStartTime;
        const ClipPlayableTime end = ClipPlayableTimeAt(constant, true, start < 0.0f, start, m_CycleOffset, m_ClipSpeed);
        const float wrapped = (end.cycles != 0.0f && end.clipTime == 0.0f) ? 1.0f : 0.0f;
        const float offset = m_StateRecord->m_FixedTransition ? m_StateRecord->m_TransitionDuration
                                                               : m_StateRecord->m_TransitionDuration * length;
        const float endTime = end.clipTime + length * wrapped + offset;
        if (!(currentTime < endTime))
        {
            currentTime = endTime;
            const float cycles = endTime / length;
            if (cycles == floorf(cycles))
                window.fireAtZeroInLastLoop = false;
            if (previousTime > currentTime)
                previousTime = currentTime;
        }
    }
    window.time = currentTime;
    window.previousTime = previousTime;
    events.push_back(entry);
    AnimationPlayable::CollectEvents(events, weight);
}
