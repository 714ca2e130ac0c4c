#pragma once
// [SECTION] AnimationClipPlayable: the leaf that samples one AnimationClip into an output
// view: its bound curves (the clip's entry in the Animator's clip table), unbound slots from
// the value source, root motion and human poses when the Animator has them, additive clips
// against their reference pose and loop-blended clips by their start-stop delta.
//
// Time: the playable's time in seconds over the clip's length gives the normalised time;
// the previous time is the time before the last advance (or before SetTime). startState is
// 0 until the first advance that moves, 1 after it, 2 from the advance after that; the event
// code is 1 after that first moving advance (an event at the very start fires), 128 after
// every other advance, and whatever the state machine set in between.
//
// Events: a window from the previous to the current time, collected while the clip plays
// (startState not 0) and its weight is positive or the event code asks for it (bit 0: the
// start; bit 1: a transition leaves the clip, which then fires no later than the end of that
// transition, read from the state-machine memory that drives it).
//
//   AnimationClipPlayable* clip = AnimationClipPlayable::Create(graph);
//   clip->SetClip(animationClip);   // bound at the Animator's next rebind
//
// Bind and Unbind on the main thread; evaluation and event collection in the Animator's job.

#include <stdint.h>

#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"

class PlayableGraph;

namespace kinetra
{
    struct ClipBindings;
    struct ClipMuscleConstant;
    struct ClipSampleCache;
    struct StateMachineMemory;
}

class AnimationClipPlayable : public AnimationPlayable
{
public:
    // Allocated in the director's label and added to the graph.
    static AnimationClipPlayable* Create(PlayableGraph& graph);

    AnimationClipPlayable();
    ~AnimationClipPlayable() override;

    // Playable operations.
    void AdvanceTime(double delta) override;
    void SetTime(double time) override;
    ScriptingClassPtr GetManagedClass() const override;

    // Animation playable operations.
    void EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                           AnimationOutputView& view) override;
    void CollectClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectEvents(AnimationClipEventList& events, float weight) override;
    void CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& playables) override;
    // Unbound without a clip or when already bound; the constant, binding and sample cache
    // of the clip's first entry with a muscle clip in the context's clip table.
    void Bind(const AnimatorBindingContext& context) override;
    void Unbind() override;
    AnimationClip* GetAnimationClip() const override { return m_Clip; }
    void SetEventCode(int32_t code) override { m_EventCode = code; }
    AnimationClipPlayable* AsClipPlayable() override { return this; }

    // A different clip is stored and marks the playable for rebinding.
    void SetClip(AnimationClip* clip);

    enum : int32_t
    {
        kEventCodeNone = 128,
        kEventCodeStart = 1,  // bit 0: an event at the very start fires
        kEventCodeLeaving = 2, // bit 1: fire no later than the end of the running transition
    };
    enum : int32_t
    {
        kStartStateNew = 0,
        kStartStateStarted = 1,
        kStartStatePlaying = 2,
    };

    int32_t GetStartState() const { return m_StartState; }
    int32_t GetEventCode() const { return m_EventCode; }
    float GetPreviousClipTime() const { return m_PreviousTime; }
    void SetPreviousClipTime(float time) { m_PreviousTime = time; }
    float GetClipSpeed() const { return m_ClipSpeed; }
    void SetClipSpeed(float speed) { m_ClipSpeed = speed; }
    bool GetMirror() const { return m_Mirror != 0; }
    void SetMirror(bool mirror) { m_Mirror = mirror ? 1 : 0; }
    float GetCycleOffset() const { return m_CycleOffset; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    bool GetWriteDefaultValues() const { return m_WriteDefaultValues != 0; }
    void SetWriteDefaultValues(bool write) { m_WriteDefaultValues = write ? 1 : 0; }
    const kinetra::StateMachineMemory* GetStateRecord() const { return m_StateRecord; }
    void SetStateRecord(const kinetra::StateMachineMemory* record) { m_StateRecord = record; }
    const AnimatorStateInfo& GetStateInfo() const { return m_StateInfo; }
    void SetStateInfo(const AnimatorStateInfo& info) { m_StateInfo = info; }
    bool GetApplyFootIK() const { return m_ApplyFootIK != 0; }
    void SetApplyFootIK(bool apply) { m_ApplyFootIK = apply ? 1 : 0; }
    bool GetRemoveStartOffset() const { return m_RemoveStartOffset != 0; }
    void SetRemoveStartOffset(bool remove) { m_RemoveStartOffset = remove ? 1 : 0; }
    bool HasMuscleCurves() const { return m_HasMuscleCurves != 0; }
    bool HasRootMotionCurves() const { return m_HasRootMotionCurves != 0; }
    const kinetra::ClipMuscleConstant* GetClipConstant() const { return m_ClipConstant; }

    // What the clip playable keeps for a driver of its own; nothing in this system adds to it.
    struct Memory
    {
        virtual ~Memory() {}
    };

private:
    Memory m_Memory;
    const kinetra::ClipMuscleConstant* m_ClipConstant = nullptr;
    const kinetra::ClipBindings* m_ClipBinding = nullptr;
    kinetra::ClipSampleCache* m_SampleCache = nullptr;
    uint32_t m_CurveCount = 0;
    float m_PreviousTime = 0.0f;
    float m_ClipSpeed = 1.0f;  // the state's speed
    uint8_t m_Mirror = 0;
    float m_CycleOffset = 0.0f;
    uint8_t m_WriteDefaultValues = 1;
    int32_t m_StartState = kStartStateNew;
    int32_t m_EventCode = kEventCodeNone;
    const kinetra::StateMachineMemory* m_StateRecord = nullptr;
    AnimatorStateInfo m_StateInfo;
    AnimationClip* m_Clip = nullptr;
    uint8_t m_ApplyFootIK = 1;
    uint8_t m_RemoveStartOffset = 0;
    uint8_t m_HasMuscleCurves = 0;
    uint8_t m_HasRootMotionCurves = 0;
};
