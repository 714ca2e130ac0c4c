/*
 * Advances one animation state machine by a frame: it plays the current state, looks for a
 * transition, and blends towards the next state. The entry points bundle their arguments into a
 * StateMachineRun that the helpers share; what must last between frames lives in
 * StateMachineMemory. EvaluateStateMachine evaluates the current state before it tests
 * transitions, because exit times are checked against the stretch of time the state has just
 * covered. A transition that fires passes its start offset to EvaluateState through the goto
 * request. When a transition completes, the memory switches to the new state at once, but the
 * mixers follow at the start of the next evaluation.
 */
#include "Runtime/Animation/Kinetra/StateMachine.h"

#include <math.h>

#include "Runtime/Animation/Kinetra/BlendTree.h"
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Animation/Playables/AnimationStateMachineMixerPlayable.h"

namespace kinetra
{
namespace
{
    enum : int
    {
        // These values are also input numbers of the machine mixer: StateMixer passes them to
        // GetInput, and the blend weights at inputs 0 and 1 follow the same order.
        kStateBranchCurrent = 0,
        kStateBranchNext = 1,
    };
    enum : uint32_t
    {
        // Compared with the m_ConditionMode of the constant data, so the numbers have to match
        // that data. A mode not listed here makes the condition false.
        kConditionIf = 1,
        kConditionIfNot = 2,
        kConditionGreater = 3,
        kConditionLess = 4,
        kConditionEquals = 6,
        kConditionNotEqual = 7,
    };
    enum : int32_t
    {
        // Compared with m_InterruptionSource. This value, like an unknown one, leaves no list to
        // test, so even any-state transitions cannot interrupt the running one.
        kInterruptionNone = 0,
        kInterruptionSource = 1,
        kInterruptionDestination = 2,
        kInterruptionSourceThenDestination = 3,
        kInterruptionDestinationThenSource = 4,
    };

    // Everything one evaluation reads and writes.
    struct StateMachineRun
    {
        // Holds references to the caller's objects, so a run must not outlive the call that builds
        // it.
        const StateMachineConstant& constant;
        const StateMachineInput& input;
        StateMachineOutput& output;
        StateMachineMemory& memory;
        StateMachineWorkspace& workspace;
        float overshoot = 0.0f;  // of the last exit-time test
    };

    // The index is not checked; it has to come from the memory or the constant of the same
    // machine.
    const StateConstant& StateAt(const StateMachineConstant& constant, uint32_t index)
    {
        return *constant.m_StateConstantArray[index].Get();
    }

    // Gives 0 without mixers, which skips the loops over mixers while times and transitions are
    // still worked out.
    uint32_t MotionSetCount(const StateMachineRun& run)
    {
        return run.output.m_Mixers != nullptr ? run.output.m_Mixers->m_Count : 0;
    }

    // motionSet must be below MotionSetCount, which also makes sure that the mixer list exists.
    // The entry itself may be null.
    AnimationStateMachineMixerPlayable* MachineMixer(const StateMachineRun& run, uint32_t motionSet)
    {
        return run.output.m_Mixers->m_Mixers[motionSet];
    }

    // Turns an input into an animation playable, or null. The output marker is sorted out by its
    // address before GetPlayableType is called on the pointer.
    AnimationPlayable* AsAnimation(Playable* playable)
    {
        return playable != nullptr && playable != PlayableOutputMarker() && playable->GetPlayableType() == kPlayableTypeAnimation
                   ? static_cast<AnimationPlayable*>(playable)
                   : nullptr;
    }

    // Null when the machine mixer is missing, has no such input, or holds something there that is
    // not an animation playable; callers treat these cases as nothing to do.
    AnimationPlayable* StateMixer(const StateMachineRun& run, uint32_t motionSet, int branch)
    {
        AnimationStateMachineMixerPlayable* mixer = MachineMixer(run, motionSet);
        return mixer != nullptr && branch < mixer->GetInputCount() ? AsAnimation(mixer->GetInput(branch).peer) : nullptr;
    }

    int ActiveInputCount(const StateMachineRun& run, uint32_t motionSet, int branch)
    {
        // During an interrupted transition the current side is the frozen blend, which counts as
        // one active input whatever the weights in the state mixer are.
        if (branch == kStateBranchCurrent && run.memory.m_InInterruptedTransition)
            return 1;
        AnimationPlayable* mixer = StateMixer(run, motionSet, branch);
        int count = 0;
        // The pose input at the end counts too, so a state that only holds the captured pose is
        // still active.
        for (int i = 0; mixer != nullptr && i < mixer->GetInputCount(); ++i)
            if (mixer->GetInput(i).weight != 0.0f)
                ++count;
        return count;
    }

    void SetBranchCode(const StateMachineRun& run, int branch, int32_t code)
    {
        for (uint32_t m = 0; m < MotionSetCount(run); ++m)
        {
            AnimationStateMachineMixerPlayable* machine = MachineMixer(run, m);
            // Outside normal mode the machine mixer does not play the current state's clips, so
            // their codes are left alone. The next branch is handled in each mode.
            if (machine == nullptr ||
                (branch == kStateBranchCurrent && machine->GetMode() != AnimationStateMachineMixerPlayable::kModeNormal))
                continue;
            AnimationPlayable* mixer = StateMixer(run, m, branch);
            // Inputs without positive weight are passed over, so a code has to be set after the
            // weights it depends on.
            for (int i = 0; mixer != nullptr && i < mixer->GetInputCount(); ++i)
                if (mixer->GetInput(i).weight > 0.0f)
                    if (AnimationPlayable* clip = AsAnimation(mixer->GetInput(i).peer))
                        clip->SetEventCode(code);
        }
    }

    // [SECTION] Parameters
    struct StateMachineParameter
    {
        // Says which value array index points into; bools and triggers share the bool array.
        uint32_t type;
        uint32_t index;
    };

    // A true result also guarantees that m_Values is not null, and callers use it without a test.
    // The index is not checked here; that is left to the caller, who knows the array.
    bool FindStateMachineParameter(const StateMachineRun& run, uint32_t id, StateMachineParameter& parameter)
    {
        const int32_t entry = FindValueByID(run.workspace.m_ValueConstant, id);
        if (entry < 0 || run.input.m_Values == nullptr)
            return false;
        const ValueConstant& value = run.workspace.m_ValueConstant->m_ValueArray[(uint32_t)entry];
        parameter.type = value.m_Type;
        parameter.index = value.m_Index;
        return true;
    }

    bool ReadFloatParameter(const StateMachineRun& run, uint32_t id, float& value)
    {
        StateMachineParameter p;
        // An id of 0 stands for no parameter. On false, value keeps what the caller put there.
        if (id == 0 || !FindStateMachineParameter(run, id, p) || p.type != kValueTypeFloat || p.index >= run.input.m_Values->m_FloatCount)
            return false;
        value = run.input.m_Values->m_FloatValues[p.index];
        return true;
    }

    bool TestCondition(const StateMachineRun& run, const ConditionConstant& condition)
    {
        StateMachineParameter p;
        if (!FindStateMachineParameter(run, condition.m_EventID, p))
            return false;
        const ValueArray& values = *run.input.m_Values;
        const bool boolean = p.type == kValueTypeBool || p.type == kValueTypeTrigger;
        const bool number = p.type == kValueTypeFloat || p.type == kValueTypeInt;
        // A bool or trigger whose index is out of range drops through to the number test below and
        // fails there.
        if (boolean && p.index < values.m_BoolCount)
        {
            const bool on = values.m_BoolValues[p.index] != 0;
            // On a bool, the comparison modes are false rather than ignored.
            return condition.m_ConditionMode == kConditionIf ? on : condition.m_ConditionMode == kConditionIfNot ? !on : false;
        }
        if (!number)
            return false;
        float value;
        if (p.type == kValueTypeFloat)
        {
            if (p.index >= values.m_FloatCount)
                return false;
            value = values.m_FloatValues[p.index];
        }
        else
        {
            if (p.index >= values.m_IntCount)
                return false;
            // Integers are compared as floats, which is exact up to 16777216 in magnitude.
            value = (float)values.m_IntValues[p.index];
        }
        const float t = condition.m_EventThreshold;
        switch (condition.m_ConditionMode)
        {
            case kConditionGreater: return value > t;
            case kConditionLess: return value < t;
            // Equality modes apply to integers only; a float parameter fails both of them, even
            // when the values are the same.
            case kConditionEquals: return p.type == kValueTypeInt && value == t;
            case kConditionNotEqual: return p.type == kValueTypeInt && value != t;
            default: return false;
        }
    }

    // All conditions must hold, and an empty list passes. Selector transitions use that as a
    // fallback, and TestTransition uses it for transitions with an exit time alone.
    bool TestConditions(const StateMachineRun& run, uint32_t count, const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions)
    {
        for (uint32_t c = 0; c < count; ++c)
            if (!TestCondition(run, *conditions[c].Get()))
                return false;
        return true;
    }

    // Records which triggers the chosen transition used. The values are not cleared here, so later
    // tests in the same evaluation still see the trigger on. A trigger tested with kConditionIfNot
    // is not consumed.
    void MarkTriggers(const StateMachineRun& run, uint32_t count, const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions)
    {
        for (uint32_t c = 0; c < count; ++c)
        {
            const ConditionConstant& condition = *conditions[c].Get();
            StateMachineParameter p;
            if (condition.m_ConditionMode == kConditionIf && FindStateMachineParameter(run, condition.m_EventID, p) &&
                p.type == kValueTypeTrigger && run.workspace.m_ConsumedFlags != nullptr &&
                p.index < run.input.m_Values->m_BoolCount)
                run.workspace.m_ConsumedFlags[p.index] = 1;
        }
    }

    // Without a sender or a callback the evaluation goes on. False tells callers to stop at once.
    bool CanSend(const StateMachineRun& run)
    {
        const StateMachineBehaviourSender* sender = run.input.m_Behaviours;
        return sender == nullptr || sender->m_CanSend == nullptr || sender->m_CanSend(sender->m_Context);
    }

    // [SECTION] Clips and blend weights
    void BindStateClips(const StateMachineRun& run, const StateConstant& state, int branch)
    {
        // Motion sets are bounded by both the mixers and the state's own list, so a set missing on
        // either side is skipped.
        for (uint32_t m = 0; m < MotionSetCount(run) && m < state.m_BlendTreeConstantIndexCount; ++m)
        {
            const int32_t treeIndex = state.m_BlendTreeConstantIndexArray[m];
            AnimationPlayable* mixer = StateMixer(run, m, branch);
            if (treeIndex < 0 || mixer == nullptr)
                continue;
            const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[(uint32_t)treeIndex].Get();
            // The last input of a state mixer is reserved for the pose, the others are for clips.
            const int clipInputs = mixer->GetInputCount() - 1;
            // Numbers the clip nodes in tree order. ComputeStateBlendWeights uses m_LeafIndex as
            // the input number, so both must count leaves the same way.
            int leaf = 0;
            for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
            {
                const uint32_t clipID = tree.m_NodeArray[n]->m_ClipID;
                if (clipID == kNoBlendClip)
                    continue;
                AnimationPlayable* input = leaf < clipInputs ? AsAnimation(mixer->GetInput(leaf).peer) : nullptr;
                // Counted even when there is no input for the leaf, so the numbers of later leaves
                // do not shift.
                ++leaf;
                AnimationClipPlayable* clip = input != nullptr ? input->AsClipPlayable() : nullptr;
                if (clip == nullptr)
                    continue;
                const ClipSetBindings* clips = run.input.m_Clips;
                // An id outside the clip set, or a missing set, binds no clip; EvaluateState then
                // skips this input.
                clip->SetClip(clips != nullptr && clipID < clips->m_ClipCount ? clips->m_Clips[clipID].m_Clip : nullptr);
                run.output.m_ClipsRebound = true;
            }
            // Removes clips that an earlier, larger state left behind. With 3 leaves and 5 inputs,
            // 0 to 2 are bound, 3 is cleared, and 4 is the pose input.
            for (int j = leaf; j < clipInputs; ++j)
                if (AnimationPlayable* input = AsAnimation(mixer->GetInput(j).peer))
                    if (AnimationClipPlayable* clip = input->AsClipPlayable())
                        clip->SetClip(nullptr);
        }
    }

    // The leaves' weights into the branch's state mixers; the state's weighted duration.
    float ComputeStateBlendWeights(const StateMachineRun& run, const StateConstant& state, int branch)
    {
        const MotionSetBlendWorkspace* sets = run.workspace.m_MotionSets;
        // Motion sets past the state machine's own (stored data may list more) have no workspace.
        const uint32_t setCount = sets != nullptr ? sets->m_MotionSetCount : 0;
        const uint32_t count = state.m_BlendTreeConstantIndexCount < setCount ? state.m_BlendTreeConstantIndexCount : setCount;
        float duration = 0.0f;
        for (uint32_t m = 0; m < count; ++m)
        {
            // The tree is evaluated even when the mixer is null, because the state's duration
            // depends on it.
            AnimationPlayable* mixer = m < MotionSetCount(run) ? StateMixer(run, m, branch) : nullptr;
            // Done before the tree index is tested, so a set without a tree does not keep the
            // weights of the state played before. The pose input is cleared as well; EvaluateState
            // sets it again.
            for (int i = 0; mixer != nullptr && i < mixer->GetInputCount(); ++i)
                mixer->SetInputWeight(i, 0.0f);
            const int32_t treeIndex = state.m_BlendTreeConstantIndexArray[m];
            if (treeIndex < 0)
                continue;
            BlendTreeInput& blendInput = *sets->m_BlendInputs[m];
            blendInput.m_Constant = run.workspace.m_ValueConstant;
            blendInput.m_Values = run.input.m_Values;
            BlendTreeLeafList& leaves = *sets->m_LeafLists[m];
            EvaluateBlendTree(*state.m_BlendTreeConstantArray[(uint32_t)treeIndex].Get(), blendInput, leaves,
                              *sets->m_Scratch[m], run.input.m_Clips);
            const StateBlendSettings settings = ResolveStateBlendSettings(state, blendInput);
            // The list ends at the first clip id of -1, or at its capacity when it is full.
            for (uint32_t l = 0; l < leaves.m_Capacity && leaves.m_Leaves[l].m_ClipID != -1; ++l)
            {
                const BlendTreeLeaf& leaf = leaves.m_Leaves[l];
                if (mixer == nullptr || leaf.m_LeafIndex >= mixer->GetInputCount())
                    continue;
                mixer->SetInputWeight(leaf.m_LeafIndex, leaf.m_Weight);
                AnimationPlayable* input = AsAnimation(mixer->GetInput(leaf.m_LeafIndex).peer);
                AnimationClipPlayable* clip = input != nullptr ? input->AsClipPlayable() : nullptr;
                if (clip == nullptr)
                    continue;
                const LeafPlayback playback = GetLeafPlayback(state, settings, leaf);
                clip->SetClipSpeed(playback.m_Speed);
                clip->SetMirror(playback.m_Mirror);
                clip->SetCycleOffset(playback.m_CycleOffset);
                // Reads the record, changes the identity fields and writes it back, so the timing
                // fields that EvaluateState fills are kept.
                AnimatorStateInfo info = clip->GetStateInfo();
                info.name = (int32_t)state.m_NameID;
                info.path = (int32_t)state.m_PathID;
                info.fullPath = (int32_t)state.m_FullPathID;
                info.tag = (int32_t)state.m_TagID;
                info.loop = state.m_Loop ? 1 : 0;
                clip->SetStateInfo(info);
            }
            float timing = 1.0f;
            const float* weights = run.input.m_MotionSetTimingWeights;
            // Later sets take their share of the timing first. With trees in three sets and
            // weights 1, 0.5 and 0.25, set 0 is left with (1 - 0.25) * (1 - 0.5) = 0.375, set 1
            // gets 0.75 * 0.5 = 0.375 and set 2 gets 0.25, which add up to 1.
            for (uint32_t u = count; u-- > m + 1;)
                if (state.m_BlendTreeConstantIndexArray[u] >= 0 && weights != nullptr)
                    timing -= timing * weights[u];
            // Without timing weights the first set alone decides the duration.
            duration += timing * leaves.m_AverageDuration * (weights != nullptr ? weights[m] : (m == 0 ? 1.0f : 0.0f));
        }
        return duration;
    }

    // [SECTION] States
    void EvaluateState(StateMachineRun& run, uint32_t stateIndex, int branch, bool gotoFlag)
    {
        StateMachineMemory& memory = run.memory;
        const StateConstant& state = StateAt(run.constant, stateIndex);
        // These references pick the branch's fields in the memory, so assignments below change the
        // lasting state directly.
        float& previousTime = branch == kStateBranchCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        float& duration = branch == kStateBranchCurrent ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
        float& speedModifier =
            branch == kStateBranchCurrent ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier;

        float base = ComputeStateBlendWeights(run, state, branch);
        // A state without clips has no duration of its own; 1 keeps the divisions below defined
        // and lets its time advance.
        if (base == 0.0f)
            base = 1.0f;
        // Kept because, during an interrupted transition, EvaluateStateMachine computes a duration
        // from it without calling this method for the current state.
        if (branch == kStateBranchNext)
            memory.m_NextStateBaseDuration = base;
        float p = 1.0f;
        if (!ReadFloatParameter(run, state.m_SpeedParamID, p))
            p = 1.0f;
        speedModifier = p;
        const float speed = run.input.m_SpeedFactor * p * fabsf(state.m_Speed);
        // A base of 2 at speed 4 lasts 0.5. A stopped state never ends, and the infinity makes
        // later divisions by the duration give 0.
        duration = speed == 0.0f ? INFINITY : base / fabsf(speed);

        // State times are in cycles, not seconds: a delta of 0.1 at speed 1 and base 2 advances by
        // 0.05.
        const float advance = speed * run.input.m_DeltaTime / base;
        float time = previousTime + advance;
        GotoStateRequest* request = run.input.m_GotoStateRequest;
        // A hash of 0 names no state to look for; the request then only says where the state being
        // evaluated starts. TestTransitionList leaves such a request for the next state.
        if (memory.m_ActiveGotoState && request != nullptr && request->m_StateHash == 0)
        {
            // The fixed part is a time and is divided into cycles: a start of 0.25 plus 0.5 at a
            // duration of 2 gives 0.5. It is cleared after use so that it counts once.
            time = request->m_NormalizedStartTime + request->m_FixedStartTime / duration;
            memory.m_ActiveGotoState = false;
            request->m_FixedStartTime = 0.0f;
            // Moves the previous time to one step before the start, so the clips see an ordinary
            // frame rather than a jump from the old time.
            previousTime = time - advance;
        }
        else if (gotoFlag && request != nullptr)
        {
            // For a requested cross-fade, m_NextStatePreviousTime already holds the normalized
            // start plus the transition time; only the fixed part is missing.
            time = memory.m_NextStatePreviousTime + request->m_FixedStartTime / duration;
            request->m_FixedStartTime = 0.0f;
            previousTime = time - advance;
        }

        const int32_t startCode = run.input.m_FirstEval == kControllerFirstEvaluation ? kStateEventCodeStart : kStateEventCodeFrame;
        for (uint32_t m = 0; m < MotionSetCount(run); ++m)
        {
            AnimationPlayable* mixer = StateMixer(run, m, branch);
            if (mixer == nullptr || mixer->GetInputCount() == 0)
                continue;
            const int poseInput = mixer->GetInputCount() - 1;
            AnimationPlayable* pose = AsAnimation(mixer->GetInput(poseInput).peer);
            const bool hasTree = m < state.m_BlendTreeConstantIndexCount && state.m_BlendTreeConstantIndexArray[m] >= 0;
            bool weighted = false;
            if (hasTree)
            {
                for (int j = 0; j < poseInput; ++j)
                {
                    const float w = mixer->GetInput(j).weight;
                    AnimationPlayable* input = AsAnimation(mixer->GetInput(j).peer);
                    AnimationClipPlayable* clip = input != nullptr ? input->AsClipPlayable() : nullptr;
                    // Weightless and empty inputs do not count as playing, which matters for the
                    // held pose below.
                    if (w == 0.0f || clip == nullptr || clip->GetAnimationClip() == nullptr)
                        continue;
                    weighted = weighted || w > 0.0f;
                    // Fills in a missing code only, so a start or leave code set earlier in the
                    // frame stays.
                    if (clip->GetEventCode() == kStateEventCodeNone && w > 0.0f)
                        clip->SetEventCode(startCode);
                    clip->SetApplyFootIK(state.m_IKOnFeet);
                    const float length = clip->GetAnimationClip()->GetDuration();
                    // One normalized time drives clips of different lengths, so they stay in
                    // phase: at 0.5, a clip of length 2 is at 1 and a clip of length 4 is at 2.
                    // Loops are not wrapped here.
                    clip->SetTime((double)(time * length));
                    clip->SetPreviousClipTime(previousTime * length);
                    clip->SetStateRecord(&memory);
                    clip->SetWriteDefaultValues(state.m_WriteDefaultValues);
                    AnimatorStateInfo info = clip->GetStateInfo();
                    info.normalizedTime = time;
                    info.length = duration;
                    info.speed = state.m_Speed;
                    info.speedMultiplier = speedModifier;
                    clip->SetStateInfo(info);
                }
            }
            // A state that does not write defaults holds the captured pose when nothing else
            // plays: always without a tree, and with one only if no clip has positive weight. A
            // state that writes defaults never holds it.
            const bool keepPose = hasTree ? (!weighted && !state.m_WriteDefaultValues) : !state.m_WriteDefaultValues;
            mixer->SetInputWeight(poseInput, keepPose ? 1.0f : 0.0f);
            if (keepPose && pose != nullptr)
                if (AnimationPosePlayable* p = pose->AsPosePlayable())
                    p->RequestCapture();
            run.output.m_PoseUsed = keepPose;
        }
        int32_t& code = branch == kStateBranchCurrent ? run.output.m_CurrentCode : run.output.m_NextCode;
        // Keeps a code set earlier in the frame, such as the start code that TestTransitionList
        // gives the next state.
        if (code == kStateEventCodeNone)
            code = startCode;
        // Stored last, since the clips above needed the old value as the start of their interval.
        previousTime = time;
        // Either branch with foot IK is enough to raise the flag.
        run.output.m_IKFlag = run.output.m_IKFlag || state.m_IKOnFeet;
    }

    // [SECTION] Transitions
    bool TestTransition(StateMachineRun& run, const TransitionConstant& transition, float current, float previous)
    {
        // Without an exit time a transition needs at least one condition; one that has neither
        // never fires.
        bool passed = transition.m_ConditionConstantCount != 0;
        run.overshoot = 0.0f;
        if (transition.m_HasExitTime)
        {
            passed = false;
            const float e = transition.m_ExitTime;
            // An exit time above 1 names one point in the whole run of the state, so it is crossed
            // once and not in each loop.
            if (e > 1.0f)
            {
                // The interval leaves out its start and includes its end, so two frames that meet
                // exactly at the exit time do not both fire.
                if (previous < e && e <= current)
                {
                    passed = true;
                    run.overshoot = current - e;
                }
            }
            else
            {
                const float ip = floorf(previous);
                const float ic = floorf(current);
                // Tests the loop the frame began in. With an exit time of 0.9 and a frame from 2.8
                // to 3.1, 0.8 < 0.9 <= 1.1 holds and the overshoot is 0.2.
                if (previous - ip < e && e <= current - ip)
                {
                    passed = true;
                    run.overshoot = current - ip - e;
                }
                else if (ip != ic && previous - ic < e && e <= current - ic)
                {
                    passed = true;
                    run.overshoot = current - ic - e;
                }
            }
            if (!passed)
                return false;
        }
        return passed && TestConditions(run, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray);
    }

    // The state a destination leads to through selectors; false when the evaluation must stop.
    bool ResolveDestination(StateMachineRun& run, uint32_t destination, uint32_t& state)
    {
        // A selector can lead to another selector, so this repeats until a plain state is reached.
        // state is written only on success.
        for (;;)
        {
            if (!CanSend(run))
                return false;
            // Destinations from this value up are selectors, and the difference is the selector's
            // index.
            if (destination < kSelectorStateEncoding)
            {
                state = destination;
                return true;
            }
            const SelectorStateConstant& selector =
                *run.constant.m_SelectorStateConstantArray[destination - kSelectorStateEncoding].Get();
            // Added to the type already set by the caller, so one transition can carry the fired,
            // entry and exit marks together.
            run.memory.m_TransitionType |= selector.m_IsEntry ? kTransitionTypeEntrySelector : kTransitionTypeExitSelector;
            const StateMachineBehaviourSender* sender = run.input.m_Behaviours;
            if (sender != nullptr && sender->m_HasBehaviours && !sender->m_Multithreaded && sender->m_Send != nullptr)
            {
                sender->m_Send(sender->m_Context, selector.m_FullPathID, run.input.m_LayerIndex,
                               selector.m_IsEntry ? kSelectorMessageEntry : kSelectorMessageExit);
                // The callback runs foreign code, so permission is asked again before its
                // conditions are read.
                if (!CanSend(run))
                    return false;
            }
            // Stays 0, which is the first state, when no selector transition passes.
            uint32_t next = 0;
            for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
            {
                const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t].Get();
                if (TestConditions(run, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray))
                {
                    // Only the chosen transition uses up its triggers; those that were tested and
                    // failed leave them.
                    MarkTriggers(run, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray);
                    next = transition.m_Destination;
                    break;
                }
            }
            destination = next;
        }
    }

    enum class ListResult
    {
        // kStop differs from kNotFired in that the caller must leave the evaluation, not try the
        // next list.
        kNotFired,
        kFired,
        kStop,
    };

    // List order is priority: the first transition that passes wins. The caller may pass a
    // shortened count to leave out the lower priorities, and a sourceIndex of -1 for the any-state
    // list.
    ListResult TestTransitionList(StateMachineRun& run, uint32_t count, const OffsetPtr<OffsetPtr<TransitionConstant>>& list,
                                  float current, float previous, int32_t sourceIndex)
    {
        StateMachineMemory& memory = run.memory;
        for (uint32_t i = 0; i < count; ++i)
        {
            const TransitionConstant& transition = *list[i].Get();
            if (!TestTransition(run, transition, current, previous))
                continue;
            // Compares the destination as stored, before selectors are resolved, and only while no
            // transition runs. A skipped transition does not end the search.
            if (!transition.m_CanTransitionToSelf && !memory.m_InTransition &&
                transition.m_DestinationState == memory.m_CurrentStateIndex)
                continue;
            // Comes after the self test, so a skipped transition does not consume triggers.
            MarkTriggers(run, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray);
            memory.m_InTransition = true;
            memory.m_TransitionType = kTransitionTypeFired;
            uint32_t next = 0;
            if (!ResolveDestination(run, transition.m_DestinationState, next))
                return ListResult::kStop;
            memory.m_NextStateIndex = next;
            // This position and the source index are what GetActiveTransitionConstant needs to
            // find the transition again in later frames.
            memory.m_TransitionIndex = (int32_t)i;
            memory.m_TransitionSourceStateIndex = sourceIndex;
            memory.m_TransitionTime = 0.0f;
            memory.m_TransitionDuration = transition.m_TransitionDuration;
            memory.m_TransitionOffset = transition.m_TransitionOffset;
            memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : current;
            memory.m_FixedTransition = transition.m_HasFixedDuration;
            // Leaves a request with hash 0, which EvaluateState takes up when it evaluates the
            // next state later in this frame.
            memory.m_ActiveGotoState = true;
            if (GotoStateRequest* request = run.input.m_GotoStateRequest)
            {
                request->m_StateHash = 0;
                request->m_NormalizedStartTime = memory.m_TransitionOffset;
                // Turns the overshoot from cycles into time, so the next state starts as far in as
                // the exit time was passed: 0.1 cycles of a duration of 2 give 0.2. The test
                // avoids infinity times 0, which is not a number.
                request->m_FixedStartTime = isinf(memory.m_CurrentStateDuration) ? 0.0f : run.overshoot * memory.m_CurrentStateDuration;
            }
            run.output.m_NextCode = kStateEventCodeStart;
            return ListResult::kFired;
        }
        return ListResult::kNotFired;
    }

    // The interruption level of a source (table by interruption source and source kind).
    int32_t InterruptionLevel(int32_t source, int kind)
    {
        if (kind == 0)
            return 0;
        switch (source)
        {
            case kInterruptionSource: return kind == 1 ? 1 : -1;
            case kInterruptionDestination: return kind == 1 ? -1 : 1;
            case kInterruptionSourceThenDestination: return kind == 1 ? 1 : 2;
            case kInterruptionDestinationThenSource: return kind == 1 ? 2 : 1;
            default: return -1;
        }
    }

    enum class TransitionList
    {
        kAnyState,
        kCurrent,
        kNext,
    };

    // The source values come in by value, so they are fixed before the first field is written.
    void CopyStateFields(uint32_t& index, float& time, float& duration, float& speed, uint32_t fromIndex, float fromTime,
                         float fromDuration, float fromSpeed)
    {
        index = fromIndex;
        time = fromTime;
        duration = fromDuration;
        speed = fromSpeed;
    }
}

// Accepts a full path, a path or a name. States are tried in order, so for a name shared by
// several states the first one is returned.
int32_t GetStateIndexByHash(const StateMachineConstant& constant, uint32_t hash)
{
    for (uint32_t i = 0; i < constant.m_StateConstantCount; ++i)
    {
        const StateConstant& state = StateAt(constant, i);
        if (state.m_FullPathID == hash || state.m_PathID == hash || state.m_NameID == hash)
            return (int32_t)i;
    }
    return -1;
}

// Null when no transition runs and also for a requested cross-fade, which has no constant. The
// memory must belong to this constant, as the stored indices are used as they are.
const TransitionConstant* GetActiveTransitionConstant(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex == -1)
        return nullptr;
    if (memory.m_TransitionSourceStateIndex == -1)
        return constant.m_AnyStateTransitionConstantArray[(uint32_t)memory.m_TransitionIndex].Get();
    const StateConstant& state = StateAt(constant, (uint32_t)memory.m_TransitionSourceStateIndex);
    return state.m_TransitionConstantArray[(uint32_t)memory.m_TransitionIndex].Get();
}

// Starts each motion set at 1 when its current branch plays something and at 0 otherwise. A
// running transition may replace the value while blending.
static void UpdateAutoWeights(StateMachineRun& run)
{
    for (uint32_t m = 0; m < run.memory.m_MotionSetCount; ++m)
        run.memory.m_MotionSetAutoWeightArray[m] =
            m < MotionSetCount(run) && ActiveInputCount(run, m, kStateBranchCurrent) > 0 ? 1.0f : 0.0f;
}

void InitializeStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    if (constant.m_StateConstantCount == 0)
        return;
    StateMachineRun run{constant, input, output, memory, workspace};
    // A copy with a delta of 0 lets the normal evaluation set weights and clip times without
    // moving the state forward.
    StateMachineInput still = input;
    still.m_DeltaTime = 0.0f;
    StateMachineRun stillRun{constant, still, output, memory, workspace};
    // Clips must be bound before the evaluation, which skips inputs that have none.
    BindStateClips(run, StateAt(constant, memory.m_CurrentStateIndex), kStateBranchCurrent);
    EvaluateState(stillRun, memory.m_CurrentStateIndex, kStateBranchCurrent, false);
    UpdateAutoWeights(run);
}

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    StateMachineRun run{constant, input, output, memory, workspace};
    // The frame's time after the common speed factor; the state's own speed is not in it.
    const float sdt = input.m_DeltaTime * input.m_SpeedFactor;

    // 1-2: the frame's flags and codes.
    output.m_InterruptedStart = false;
    output.m_ClipsRebound = false;
    if (constant.m_StateConstantCount == 0)
    {
        for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
            memory.m_MotionSetAutoWeightArray[m] = 0.0f;
        return;
    }
    output.m_TransitionCompleted = false;
    output.m_CurrentCode = output.m_NextCode = output.m_InterruptionCode = kStateEventCodeNone;
    // Cleared while the mixers still carry last frame's weights, because SetBranchCode reaches
    // weighted inputs only. Codes set later in the frame then start from none.
    SetBranchCode(run, kStateBranchNext, kStateEventCodeNone);
    SetBranchCode(run, kStateBranchCurrent, kStateEventCodeNone);

    // 3-5: the last frame's completed transition swaps the branches.
    if (memory.m_CleanAfterTransition)
    {
        // Done now and not at completion, so the finished frame could still be output with both
        // branches in place. It precedes the steps that address the mixers by branch.
        for (uint32_t m = 0; m < MotionSetCount(run); ++m)
            if (AnimationStateMachineMixerPlayable* mixer = MachineMixer(run, m))
                mixer->EndTransition();
        memory.m_CleanAfterTransition = false;
        // The frozen blend was the outgoing side, which the swap has just replaced.
        memory.m_InInterruptedTransition = false;
    }
    // Binds again when the first motion set plays nothing on the current branch or the graph was
    // reset. The count test comes first because ActiveInputCount needs a valid set.
    if (MotionSetCount(run) != 0 && (ActiveInputCount(run, 0, kStateBranchCurrent) == 0 ||
                                     (memory.m_ResetPlayableGraph && !memory.m_InInterruptedTransition)))
        BindStateClips(run, StateAt(constant, memory.m_CurrentStateIndex), kStateBranchCurrent);
    for (uint32_t m = 0; m < MotionSetCount(run); ++m)
        if (AnimationStateMachineMixerPlayable* mixer = MachineMixer(run, m))
        {
            // The current state gets the full weight by default, so the result is complete even if
            // the evaluation returns before the blend below.
            mixer->SetInputWeight(0, 1.0f);
            mixer->SetInputWeight(1, 0.0f);
        }

    // 6-8: the current state.
    const float t0 = memory.m_CurrentStatePreviousTime;
    // EvaluateState overwrites the previous time, which is why t0 was read before: the two values
    // bound the interval for the exit-time tests.
    if (!memory.m_InInterruptedTransition)
        EvaluateState(run, memory.m_CurrentStateIndex, kStateBranchCurrent, false);
    else
    {
        // The frozen state does not advance. Its previous and current times are equal, so no exit
        // time in its own list can be crossed.
        const StateConstant& state = StateAt(constant, memory.m_CurrentStateIndex);
        float p = 1.0f;
        if (!ReadFloatParameter(run, state.m_SpeedParamID, p))
            p = 1.0f;
        memory.m_CurrentStateSpeedModifier = p;
        const float speed = input.m_SpeedFactor * p * fabsf(state.m_Speed);
        memory.m_CurrentStateDuration = speed == 0.0f ? INFINITY : memory.m_NextStateBaseDuration / fabsf(speed);
        output.m_CurrentCode = kStateEventCodeFrame;
    }
    // Remembered here because the steps below can set the flag; the later question is whether the
    // new transition interrupts one that was already running.
    const bool wasInTransition = memory.m_InTransition;
    if (wasInTransition)
        CopyStateFields(memory.m_InterruptedStateIndex, memory.m_InterruptedStatePreviousTime, memory.m_InterruptedStateDuration,
                        memory.m_InterruptedStateSpeedModifier, memory.m_NextStateIndex, memory.m_NextStatePreviousTime,
                        memory.m_NextStateDuration, memory.m_NextStateSpeedModifier);
    UpdateAutoWeights(run);

    // 9: a pending play or cross-fade.
    bool started = false;
    GotoStateRequest* request = input.m_GotoStateRequest;
    if (memory.m_ActiveGotoState && request != nullptr)
    {
        // An unknown hash starts nothing and leaves the request pending.
        const int32_t found = GetStateIndexByHash(constant, (uint32_t)request->m_StateHash);
        if (found != -1)
        {
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_NextStateIndex = (uint32_t)found;
            // No stored transition belongs to a request; -1 makes GetActiveTransitionConstant
            // return null for it.
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedStartTime;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_FixedTransition = request->m_Fixed;
            memory.m_NextStatePreviousTime = request->m_NormalizedStartTime + request->m_TransitionTime;
            output.m_InterruptedStart = wasInTransition;
            output.m_NextCode = kStateEventCodeStart;
            started = true;
        }
    }

    // 10-11: the transition tests.
    if (input.m_Behaviours == nullptr)
        return;
    // Read after the request was handled, since a started cross-fade resets the transition index.
    const TransitionConstant* active = GetActiveTransitionConstant(constant, memory);
    bool fired = false;
    // Stored transitions do not interrupt a requested cross-fade; only another request can replace
    // it.
    if (!started && !memory.m_InDynamicTransition)
    {
        // The default order, used when no stored transition runs. Any-state comes first in each
        // variant below.
        TransitionList lists[3] = {TransitionList::kAnyState, TransitionList::kCurrent, TransitionList::kNext};
        uint32_t listCount = 2;
        if (active != nullptr)
        {
            switch (active->m_InterruptionSource)
            {
                case kInterruptionSource: listCount = 2; break;
                case kInterruptionDestination: listCount = 2; lists[1] = TransitionList::kNext; break;
                case kInterruptionSourceThenDestination: listCount = 3; break;
                case kInterruptionDestinationThenSource:
                    listCount = 3;
                    lists[1] = TransitionList::kNext;
                    lists[2] = TransitionList::kCurrent;
                    break;
                default: listCount = 0; break;
            }
        }
        // -1 means no limit by priority, which is also the case without ordered interruption.
        int32_t level = -1;
        int kind = 0;
        if (wasInTransition && active != nullptr && active->m_OrderedInterruption)
        {
            kind = memory.m_TransitionSourceStateIndex == -1                                  ? 0
                   : (uint32_t)memory.m_TransitionSourceStateIndex == memory.m_CurrentStateIndex ? 1
                                                                                              : 2;
            level = InterruptionLevel(active->m_InterruptionSource, kind);
        }
        const int32_t runningIndex = memory.m_TransitionIndex;
        for (uint32_t l = 0; l < listCount && !fired && !memory.m_InDynamicTransition; ++l)
        {
            uint32_t count = 0;
            const OffsetPtr<OffsetPtr<TransitionConstant>>* list = nullptr;
            // The part of the current state covered by this frame; any-state transitions are
            // tested against it too.
            float current = memory.m_CurrentStatePreviousTime;
            float previous = t0;
            int32_t source = -1;
            if (lists[l] == TransitionList::kAnyState)
            {
                count = constant.m_AnyStateTransitionConstantCount;
                list = &constant.m_AnyStateTransitionConstantArray;
            }
            else if (lists[l] == TransitionList::kCurrent)
            {
                const StateConstant& state = StateAt(constant, memory.m_CurrentStateIndex);
                count = state.m_TransitionConstantCount;
                list = &state.m_TransitionConstantArray;
                source = (int32_t)memory.m_CurrentStateIndex;
            }
            else
            {
                const StateConstant& state = StateAt(constant, memory.m_NextStateIndex);
                count = state.m_TransitionConstantCount;
                list = &state.m_TransitionConstantArray;
                current = memory.m_NextStatePreviousTime;
                // The next state has not been evaluated yet in this frame, so its interval is
                // rebuilt one step back from its last time: with sdt 0.1, a duration of 2 and a
                // time of 0.5, it starts at 0.45.
                previous = current - sdt / memory.m_NextStateDuration;
                source = (int32_t)memory.m_NextStateIndex;
            }
            if (wasInTransition && active != nullptr && active->m_OrderedInterruption)
            {
                // Only what ranks above the running transition may interrupt it. If that is entry
                // 3 of the current state's list at level 1, all any-state transitions and entries
                // 0 to 2 are tested, and later lists are not. As unsigned, a level of -1 is larger
                // than any list position, so nothing is cut.
                if ((uint32_t)level < l)
                    count = 0;
                else if ((uint32_t)level == l && kind != 2 && runningIndex >= 0 && (uint32_t)runningIndex < count)
                    count = (uint32_t)runningIndex;
            }
            const ListResult result = TestTransitionList(run, count, *list, current, previous, source);
            // A callback may have withdrawn permission even when no transition fired, so it is
            // asked after each list.
            if (result == ListResult::kStop || !CanSend(run))
                return;
            fired = result == ListResult::kFired;
            output.m_InterruptedStart = wasInTransition && fired;
        }
    }

    // 12: an interruption freezes the running blend.
    if (output.m_InterruptedStart)
    {
        output.m_InterruptionCode = kStateEventCodeLeave;
        // The mixers are switched to the interrupted mode once; a further interruption during the
        // frozen blend only asks for a new capture below.
        if (!memory.m_InInterruptedTransition)
        {
            for (uint32_t m = 0; m < MotionSetCount(run); ++m)
                if (AnimationStateMachineMixerPlayable* mixer = MachineMixer(run, m))
                    mixer->SetInterrupted(true, output.m_IKFlag ? 1 : 0);
            memory.m_InInterruptedTransition = true;
        }
        for (uint32_t m = 0; m < MotionSetCount(run); ++m)
            if (AnimationStateMachineMixerPlayable* mixer = MachineMixer(run, m))
                if (AnimationPlayable* pose = AsAnimation(mixer->GetPoseInput()))
                    if (AnimationPosePlayable* p = pose->AsPosePlayable())
                        p->RequestCapture();
    }

    // 13-17: the next state.
    if (!memory.m_InTransition)
        return;
    // Both ways of starting need the next state's clips bound; from here on they differ only in
    // how the start time is found.
    const bool begun = fired || started;
    if (begun || memory.m_ResetPlayableGraph)
        BindStateClips(run, StateAt(constant, memory.m_NextStateIndex), kStateBranchNext);
    // Fetched again because a transition that fired has changed the index and the source.
    active = GetActiveTransitionConstant(constant, memory);
    const bool fixed = memory.m_FixedTransition || (active != nullptr && active->m_HasFixedDuration);
    float step = 0.0f;
    // In the frame it fires, a transition advances by its overshoot only and not by the whole
    // frame.
    if (!fired)
    {
        // A fixed duration is in time, otherwise it is in cycles of the current state. With sdt
        // 0.1, a state duration of 2 and a transition duration of 0.25, progress is 0.1 / 0.25 =
        // 0.4 when fixed and 0.05 / 0.25 = 0.2 when not.
        const float divisor = fixed ? 1.0f : (memory.m_CurrentStateDuration == 0.0f ? 1.0f : memory.m_CurrentStateDuration);
        step = sdt / divisor;
    }
    // The overshoot is in cycles, so a fixed transition needs it converted to time by the state's
    // duration.
    const float factor = fixed ? (isinf(memory.m_CurrentStateDuration) ? 1.0f : memory.m_CurrentStateDuration) : 1.0f;
    // A duration of 0 adds a full 1, which completes the transition in this frame without a
    // division by zero.
    memory.m_TransitionTime +=
        memory.m_TransitionDuration == 0.0f ? 1.0f : (step + run.overshoot * factor) / memory.m_TransitionDuration;
    EvaluateState(run, memory.m_NextStateIndex, kStateBranchNext, begun && memory.m_InDynamicTransition);
    // Follows EvaluateState because the new state's weights are set there, and SetBranchCode
    // passes over inputs without weight.
    if (begun)
        SetBranchCode(run, kStateBranchNext, kStateEventCodeStart);

    // 18: the two branches blended.
    const float t = memory.m_TransitionTime < 0.0f ? 0.0f : memory.m_TransitionTime > 1.0f ? 1.0f : memory.m_TransitionTime;
    for (uint32_t m = 0; m < MotionSetCount(run); ++m)
    {
        AnimationStateMachineMixerPlayable* mixer = MachineMixer(run, m);
        if (mixer == nullptr)
            continue;
        const bool current = ActiveInputCount(run, m, kStateBranchCurrent) > 0;
        const bool next = ActiveInputCount(run, m, kStateBranchNext) > 0;
        float* autoWeight = m < memory.m_MotionSetCount ? &memory.m_MotionSetAutoWeightArray[m] : nullptr;
        // Only the next side has content, so it gets the full weight in the mixer and the fade
        // goes to the set's auto weight: at t = 0.3 that is 0.3, and 0.7 in the opposite case
        // below.
        if (!current && next)
        {
            if (autoWeight != nullptr)
                *autoWeight = t;
            mixer->SetInputWeight(0, 0.0f);
            mixer->SetInputWeight(1, 1.0f);
        }
        else if (!next && current)
        {
            if (autoWeight != nullptr)
                *autoWeight = 1.0f - t;
            mixer->SetInputWeight(0, 1.0f);
            mixer->SetInputWeight(1, 0.0f);
        }
        else
        {
            // Both sides, or neither, have content: an ordinary blend, with the auto weight left
            // as UpdateAutoWeights set it.
            mixer->SetInputWeight(0, 1.0f - t);
            mixer->SetInputWeight(1, t);
        }
    }

    // 19: completion.
    if (memory.m_TransitionTime >= 1.0f)
    {
        output.m_TransitionCompleted = true;
        // Must come before the next state is copied over the current fields, or the state being
        // left would be lost.
        CopyStateFields(memory.m_ExitStateIndex, memory.m_ExitStatePreviousTime, memory.m_ExitStateDuration,
                        memory.m_ExitStateSpeedModifier, memory.m_CurrentStateIndex, memory.m_CurrentStatePreviousTime,
                        memory.m_CurrentStateDuration, memory.m_CurrentStateSpeedModifier);
        output.m_CurrentCode = kStateEventCodeLeave;
        // The mixers have not swapped yet, so the current branch still holds the clips of the
        // state being left.
        SetBranchCode(run, kStateBranchCurrent, kStateEventCodeLeave);
        memory.m_InTransition = false;
        memory.m_InDynamicTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        // From here the memory names the new state as current, while its clips stay on the next
        // branch until EndTransition.
        CopyStateFields(memory.m_CurrentStateIndex, memory.m_CurrentStatePreviousTime, memory.m_CurrentStateDuration,
                        memory.m_CurrentStateSpeedModifier, memory.m_NextStateIndex, memory.m_NextStatePreviousTime,
                        memory.m_NextStateDuration, memory.m_NextStateSpeedModifier);
        // Makes the next evaluation swap the mixers before it uses them.
        memory.m_CleanAfterTransition = true;
    }
}
}
