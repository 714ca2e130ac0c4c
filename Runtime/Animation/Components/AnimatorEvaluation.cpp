// The Animator's frame evaluation: the state-machine pass (playables evaluated into each
// Animator's output as parallel jobs, then clip events and root motion on the main thread)
// and the write pass (transforms written as parallel jobs, one row per transform
// hierarchy, then properties and change messages on the main thread); a pass of few
// animated values runs its jobs on the calling thread instead (Animator::kMinJobValues).
// Both passes build a fresh job list in the job-temporary label; an Animator fed by several
// outputs gets one job mixing them by weight, its own controller playable first.
//
// Bindings are brought up to date on the main thread while the job list is built, so the
// jobs only evaluate into buffers that already exist.
#include "Runtime/Animation/Components/Animator.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSteps.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/PoseTransfer.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/StateMachineBehaviourMessages.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Startup/RootMotionData.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    // [SECTION] Vector helpers (quaternions x, y, z, w)
    void QuatRotate(const float q[4], const float v[3], float out[3])
    {
        // v + 2w (u × v) + 2 u × (u × v)
        const float u[3] = { q[0], q[1], q[2] };
        // c is u × v and cc is u × (u × v). The shortcut holds for unit quaternions, so q has to
        // be normalized beforehand. Example: q = (0, 0, 0.7071, 0.7071) and v = (1, 0, 0) give c =
        // (0, 0.7071, 0) and cc = (-0.5, 0, 0), so out = (0, 1, 0), a quarter turn about z.
        const float c[3] = { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
        const float cc[3] = { u[1] * c[2] - u[2] * c[1], u[2] * c[0] - u[0] * c[2], u[0] * c[1] - u[1] * c[0] };
        for (int i = 0; i < 3; ++i)
            out[i] = v[i] + 2.0f * (q[3] * c[i] + cc[i]);
    }

    // The product a * b turns a vector by b first and then by a, so the argument order matters to
    // callers.
    void QuatMultiply(const float a[4], const float b[4], float out[4])
    {
        // The result is gathered in r before out is touched, so out may be the same array as a or
        // b.
        const float r[4] = { a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                             a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                             a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                             a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2] };
        for (int i = 0; i < 4; ++i)
            out[i] = r[i];
    }

    void QuatNormalize(float q[4])
    {
        // The test is written as "not greater" so that a NaN length also lands in the identity
        // branch, as does a quaternion too short to divide by. Callers therefore get a usable
        // rotation from an all-zero quaternion.
        const float length2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        if (!(length2 > 1e-30f))
        {
            q[0] = q[1] = q[2] = 0.0f;
            q[3] = 1.0f;
            return;
        }
        const float inverse = 1.0f / sqrtf(length2);
        for (int i = 0; i < 4; ++i)
            q[i] *= inverse;
    }

    // The rotation of angle |w| about w; identity for a zero vector.
    void QuatFromRotationVector(const float w[3], float out[4])
    {
        // A zero vector has no axis and would divide by zero below, and a NaN angle fails the same
        // test; both become the identity.
        const float angle = sqrtf(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        if (!(angle > 0.0f))
        {
            out[0] = out[1] = out[2] = 0.0f;
            out[3] = 1.0f;
            return;
        }
        // Dividing by angle here turns w into its unit axis within the same multiplication.
        // Example: w = (0, 0, 1.5708) gives s = 0.7071 / 1.5708 = 0.4502, so out = (0, 0, 0.7071,
        // 0.7071), a quarter turn about z.
        const float s = sinf(angle * 0.5f) / angle;
        out[0] = w[0] * s;
        out[1] = w[1] * s;
        out[2] = w[2] * s;
        out[3] = cosf(angle * 0.5f);
        // Takes out the rounding left by the separate sine and cosine.
        QuatNormalize(out);
    }

    template<class Vector>
    void Load3(const Vector& v, float out[3])
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    }

    void Load4(const kinetra::float4& v, float out[4])
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = v.w;
    }

    // An exact comparison with no tolerance: the smallest movement counts as non-zero, and so does
    // a NaN.
    bool IsZero3(const float v[3]) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }
}

// [SECTION] The job records
struct AnimatorOutputJob
{
    // The address of the hierarchy's root Transform, used to sort and group and not to reach the
    // object. Animators without a Transform have null here and end up together in one row.
    const void* hierarchyKey;
    Animator* animator;
    // Both lists are owned by the AnimatorFrame, not by this record. The record holds plain
    // pointers, so growing or sorting the job array copies a few words and leaves the lists where
    // they are.
    dynamic_array<AnimatorJobPlayable>* playables;
    AnimationClipEventList* events;
};

// The state of one pass, living on the stack of Animator::ProcessOutputs. The job functions
// receive its address as user data, so scheduled work has to be synced before the frame goes out
// of scope.
struct AnimatorFrame
{
    // The graph's delta for the whole pass; DeltaTimeFor may replace it for a single Animator.
    float deltaTime = 0.0f;
    // Has to be set before Build, which picks its visibility rules from it and rebinds playables
    // in the state-machine pass alone.
    bool writePass = false;
    dynamic_array<AnimatorOutputJob> jobs{ kMemTempJobAlloc };
    // The write pass's rows: [rowStarts[r], rowStarts[r + 1]) of the sorted jobs share a hierarchy.
    dynamic_array<uint32_t> rowStarts{ kMemTempJobAlloc };
    dynamic_array<Animator*> humanJobs{ kMemTempJobAlloc };  // the write pass's humanoid Animators

    ~AnimatorFrame()
    {
        // The job records have no destructor of their own, so the two lists allocated in Build are
        // released here, with the label they were allocated from.
        for (AnimatorOutputJob& job : jobs)
        {
            MORVA_DELETE(job.playables, kMemTempJobAlloc);
            MORVA_DELETE(job.events, kMemTempJobAlloc);
        }
    }

    static float PassDeltaTime(PlayableOutput* const* outputs, int count)
    {
        // The first output's graph speaks for the whole list. An empty list or a null first entry
        // gives a delta of zero.
        return count > 0 && outputs[0] != nullptr ? (float)outputs[0]->GetGraph().GetLastDeltaTime() : 0.0f;
    }

    static Animator* TargetOf(PlayableOutput* output)
    {
        // Two checks in one: the output has to be an animation output, and its target an Animator.
        // Anything else gives null, which Build skips.
        AnimationPlayableOutput* animationOutput = dynamic_cast<AnimationPlayableOutput*>(output);
        return animationOutput != nullptr ? dynamic_cast<Animator*>(animationOutput->GetTarget()) : nullptr;
    }

    static float DeltaTimeFor(const Animator& animator, float passDelta)
    {
        // Unscaled time replaces the pass delta just while the world is playing; otherwise an
        // unscaled Animator follows the graph's delta like the others.
        if (animator.m_UpdateMode == kAnimatorUpdateUnscaledTime && IsWorldPlaying())
            return (float)GetTimeManager().GetUnscaledDeltaTime();
        return passDelta;
    }

    static bool FirstEvaluation(const Animator& animator)
    {
        // True until an evaluation with a non-zero delta has gone through. Build uses it to let a
        // fully culled Animator evaluate once. Without evaluation memory the answer is false.
        const kinetra::AvatarEvaluationMemory* memory = animator.m_EvaluationSet.m_Memory;
        return memory != nullptr && memory->m_FirstEval != 0;
    }

    // Stale bindings are rebuilt here, on the main thread, before any job runs.
    static void RefreshPlayableBindings(Animator& animator, AnimationPlayable& playable)
    {
        // A playable that is bound and has neither rebind signal raised is left alone, so the
        // usual frame pays for three checks and no more.
        if (playable.IsBound() && !playable.NeedsRebind() && !playable.GetNeedsRebindFlag())
            return;
        // The old bindings of the whole tree go before the layer is prepared and the tree is bound
        // again against the Animator's current context and layer buffers.
        Animator::UnbindTree(playable);
        playable.PrepareLayer(animator.m_BindingContext, animator.m_LayerBuffers);
        Animator::BindTree(playable, animator.m_BindingContext);
    }

    // Filters the outputs and turns the remaining ones into jobs. The checks run in a fixed order:
    // whatever reads the Animator's evaluation set or bound outputs has to come after EnsureBound.
    void Build(PlayableOutput* const* outputs, int count, bool force)
    {
        for (int i = 0; i < count; ++i)
        {
            PlayableOutput* output = outputs[i];
            Animator* animator = output != nullptr ? TargetOf(output) : nullptr;
            if (animator == nullptr || output->GetSourcePlayable() == nullptr)
                continue;
            // force lets Animator::Update evaluate a disabled component. It does not lift the
            // visibility rules further down.
            if (!animator->GetEnabled() && !force)
                continue;
            if (!animator->EnsureBound())
                continue;
            // A hidden Animator drops out of the state-machine pass only with the cull-completely
            // mode, and not before its first evaluation is done. In the other modes it keeps
            // evaluating, so its events and root motion go on while it is out of sight.
            if (!writePass && !animator->m_Visible && animator->m_CullingMode == kAnimatorCullCompletely && !FirstEvaluation(*animator))
                continue;
            // Nothing is written for a hidden Animator, whatever its culling mode. Finish
            // therefore does not run for it, which is why RunStateMachinePass clears the
            // first-evaluation flag of hidden Animators itself.
            if (writePass && !animator->m_Visible)
                continue;
            BoundOutputEntry entry;
            FillBoundOutputEntry(entry, *output);
            // The type tag is checked before the static cast. A source of another type leaves
            // playable null: the Animator still gets a job, only without an entry for this output.
            Playable* resolved = entry.playable.Resolve();
            AnimationPlayable* playable = resolved != nullptr && resolved->GetPlayableType() == kPlayableTypeAnimation
                                              ? static_cast<AnimationPlayable*>(resolved)
                                              : nullptr;
            if (playable != nullptr && !writePass)
                RefreshPlayableBindings(*animator, *playable);
            // Passed along so that AddJobPlayable can tell the Animator's own controller from the
            // other playables. An Animator without a controller passes an empty handle.
            const PlayableHandle own =
                animator->m_ControllerPlayable != nullptr ? animator->m_ControllerPlayable->GetHandle() : PlayableHandle();
            // Two jobs for one Animator would write the same buffers from two threads, so a
            // further output joins the job already made. The search is linear and is skipped for
            // an Animator bound to a single output, which cannot have been met before.
            AnimatorOutputJob* existing = nullptr;
            if (animator->m_BoundOutputs.size() > 1)
                for (AnimatorOutputJob& job : jobs)
                    if (job.animator == animator)
                        existing = &job;
            if (existing == nullptr)
            {
                AnimatorOutputJob job;
                Transform* transform = animator->GetTransform();
                job.hierarchyKey = transform != nullptr ? &transform->GetRoot() : nullptr;
                job.animator = animator;
                job.playables = MORVA_NEW(dynamic_array<AnimatorJobPlayable>, kMemTempJobAlloc)(kMemTempJobAlloc);
                job.events = MORVA_NEW(AnimationClipEventList, kMemTempJobAlloc)(kMemTempJobAlloc);
                jobs.push_back(job);
                // Taken after push_back, since growing the array can move the records. The pointer
                // is used within this iteration only, before another push_back can happen.
                existing = &jobs.back();
            }
            if (playable != nullptr)
                AddJobPlayable(*existing->playables, *playable, output->GetWeight(), own);
        }
    }

    // [SECTION] Inline or as jobs
    // An Animator handed to another processor takes its data along (its playables, buffers and
    // transforms, which the main thread's steps before and after the pass touch too). For few
    // small Animators the moves cost more than the work spread: 100 Animators of ten bones took
    // 160-165 us a frame on one processor, 221 us with one worker on a second and 253-271 us
    // with two; 400 of them (8,400 values) took about as long alone as with workers. So a pass
    // below Animator::kMinJobValues runs on the calling thread; a larger one keeps a job per
    // unit, which lets the thread that has the data take more of them.
    static uint32_t AnimatedValueCount(const Animator& animator)
    {
        // The leading 1 gives an Animator without values some weight. Each position, quaternion or
        // scale counts once, not per component: ten bones with position and rotation make 1 + 10 +
        // 10 = 21, so 400 such Animators hold 8,400.
        const kinetra::ValueArray* values = animator.m_EvaluationSet.m_Output->m_Values;
        if (values == nullptr)
            return 1;
        return 1 + values->m_PositionCount + values->m_QuaternionCount + values->m_ScaleCount + values->m_FloatCount +
               values->m_IntCount;
    }

    bool PassRunsInline() const
    {
        // Adds up until the threshold is reached and then stops, so a large pass does not walk
        // through all its Animators. An empty list counts as inline.
        uint32_t held = 0;
        for (const AnimatorOutputJob& job : jobs)
            if ((held += AnimatedValueCount(*job.animator)) >= Animator::kMinJobValues)
                return false;
        return true;
    }

    // function(this, u) for every unit u < count, on this thread or as jobs.
    void RunUnits(JobForEachFunc* function, uint32_t count, bool inlinePass)
    {
        if (inlinePass)
        {
            // Both branches call the same function with the same arguments, so a unit must not
            // rely on running beside the others, nor on running on the main thread.
            for (uint32_t u = 0; u < count; ++u)
                function(this, u);
            return;
        }
        // Waits before returning: the jobs hold a pointer to this frame, and the main-thread steps
        // that follow read what they produced.
        JobFence fence;
        ScheduleJobForEach(fence, function, this, (int)count);
        SyncFence(fence);
    }

    // [SECTION] Evaluation of one job (a job thread)
    static void EvaluateJob(void* userData, unsigned index)
    {
        AnimatorFrame& frame = *static_cast<AnimatorFrame*>(userData);
        AnimatorOutputJob& job = frame.jobs[index];
        Animator& animator = *job.animator;
        // A job has no way to bind an Animator, so an unbound one is left out.
        if (!animator.IsBound())
            return;
        Evaluate(animator, *job.playables);
        // Events are not gathered while this Animator is already firing some, which happens when
        // an event handler calls Animator::Update. FireEvents turns away the same nested case.
        if ((animator.m_PassFlags & Animator::kPassFiringEvents) == 0)
            for (const AnimatorJobPlayable& entry : *job.playables)
                if (AnimationPlayable* playable = static_cast<AnimationPlayable*>(entry.playable.Resolve()))
                    playable->CollectEvents(*job.events, 1.0f);
    }

    static void Evaluate(Animator& animator, const dynamic_array<AnimatorJobPlayable>& playables)
    {
        // Reset first, so that an early return below does not leave last frame's motion for
        // ApplyRootMotion to apply. The rotations need w = 1 to be the identity.
        AnimatorRootMotion& motion = animator.m_RootMotion;
        motion = AnimatorRootMotion();
        motion.deltaRotation[3] = 1.0f;
        motion.targetRotation[3] = 1.0f;

        AvatarEvaluationSet& set = animator.m_EvaluationSet;
        const AnimatorBindingContext& context = animator.m_BindingContext;
        AvatarEvaluationOutput& output = *set.m_Output;
        // The view points straight at the Animator's own output buffers, so a single playable
        // evaluates in place with no blend. The second human pose is withheld when the input is
        // marked as single-layer.
        AnimationOutputView view;
        view.m_Values = output.m_Values;
        view.m_ValueMask = output.m_ValueMask;
        view.m_MotionOutput = output.m_MotionOutput;
        view.m_HumanPose = output.m_HumanPose;
        view.m_SecondHumanPose = set.m_Input->m_SingleLayer ? nullptr : output.m_SecondHumanPose;
        if (view.m_Values == nullptr || view.m_ValueMask == nullptr)
            return;
        BeginOutputView(context, view);

        AnimationEvaluationInput input;
        input.m_AvatarInput = set.m_Input;
        // Mixing needs the layer buffers as scratch space. Without them, or with one playable,
        // each entry evaluates straight into the view.
        const bool several = playables.size() > 1 && animator.m_LayerBuffers != nullptr;
        const kinetra::HumanPoseMask noMask;
        const kinetra::HumanPoseMask fullMask = kinetra::FullHumanPoseMask();
        // Mixing several: the view's mask marks the slots no entry has written yet.
        if (several)
            kinetra::FillMask(*view.m_ValueMask, 1);
        for (const AnimatorJobPlayable& entry : playables)
        {
            Playable* resolved = entry.playable.Resolve();
            if (resolved == nullptr)
                continue;  // destroyed meanwhile
            AnimationPlayable& playable = *static_cast<AnimationPlayable*>(resolved);
            if (!several)
            {
                playable.EvaluateAnimation(context, input, view);
                continue;
            }
            // The layer view uses the same scratch buffers for every entry, so each playable
            // starts it afresh and has to be blended into the main view before the next one runs.
            AnimationOutputView layer = MakeOutputView(*animator.m_LayerBuffers);
            BeginOutputView(context, layer);
            playable.EvaluateAnimation(context, input, layer);
            // Foot IK, root motion and human curves are joined with OR: one playable that has them
            // is enough to switch them on for the mix, whatever its weight.
            view.m_FootIK |= layer.m_FootIK;
            BlendLayerIntoView(entry.weight, context, input, view, layer, false, true,
                               context.m_Human ? &fullMask : &noMask);
            view.m_RootMotion |= layer.m_RootMotion;
            view.m_HumanCurves |= layer.m_HumanCurves;
        }
        // Turns "not written yet" into "written", the sense the steps after the mix expect.
        // Example: of three slots the entries wrote the first, so the mask 0, 1, 1 becomes 1, 0,
        // 0.
        if (several)
            kinetra::InvertMask(*view.m_ValueMask);
        FinishOutputView(context, input, view);
        // Kept in the set's input because the view ends with this function, and the human jobs of
        // the write pass are given the set.
        set.m_Input->m_FootIK = view.m_FootIK;

        kinetra::MotionOutput* motionOutput = output.m_MotionOutput;
        if (IsHumanoidSet(set))
        {
            EvaluateRootMotionPivot(set);
            if (motionOutput != nullptr)
            {
                // Brings the target position from the human's normalized size to the avatar's.
                // ComputeRootMotion relies on this and does not apply the human scale to the
                // target again.
                const float scale = HumanScaleOf(set);
                kinetra::float3& target = motionOutput->m_TargetX.t;
                target = kinetra::float3(target.x * scale, target.y * scale, target.z * scale, target.w * scale);
            }
        }
        // Other Animators keep the reset motion from the top: no delta, no velocity and identity
        // rotations.
        if (!(context.m_Human || context.m_GenericRootMotion) || motionOutput == nullptr || set.m_Memory == nullptr)
            return;
        // Comes last because it reads the target scaled above.
        ComputeRootMotion(animator, *motionOutput);
    }

    // Works in two halves around AdvanceAvatarX. Deltas and velocities use the rotation the avatar
    // had before the step; target and pivot positions use the pose after it.
    static void ComputeRootMotion(Animator& animator, const kinetra::MotionOutput& motionOutput)
    {
        AnimatorRootMotion& motion = animator.m_RootMotion;
        kinetra::xform& avatarX = animator.m_EvaluationSet.m_Memory->m_AvatarX;
        const float humanScale = HumanScaleOf(animator.m_EvaluationSet);
        float q[4];
        Load4(avatarX.q, q);
        QuatNormalize(q);
        float s[3];
        Load3(avatarX.s, s);
        // Deltas and velocities are in the human's normalized units, so the human scale is folded
        // into the avatar's own scale for this first half.
        for (float& lane : s)
            lane *= humanScale;
        float v[3], w[3];
        Load3(motionOutput.m_Velocity, v);
        Load3(motionOutput.m_AngularVelocity, w);
        const float dt = motionOutput.m_DeltaTime;
        // Example: velocity (0, 0, 2), a delta time of 0.02 and a combined scale of 0.95 give (0,
        // 0, 0.038). If q is a quarter turn about y, deltaPosition becomes (0.038, 0, 0), and the
        // velocity below becomes (1.9, 0, 0).
        const float scaledDelta[3] = { v[0] * dt * s[0], v[1] * dt * s[1], v[2] * dt * s[2] };
        QuatRotate(q, scaledDelta, motion.deltaPosition);
        // Turning does not depend on size, so no scale enters here. deltaRotation stays in the
        // avatar's own axes, while angularVelocity is turned by q below.
        const float turn[3] = { w[0] * dt, w[1] * dt, w[2] * dt };
        QuatFromRotationVector(turn, motion.deltaRotation);
        const float scaledVelocity[3] = { v[0] * s[0], v[1] * s[1], v[2] * s[2] };
        QuatRotate(q, scaledVelocity, motion.velocity);
        QuatRotate(q, w, motion.angularVelocity);

        // Has to stay between the two halves: moved up, the deltas would be turned by the new
        // rotation; moved down, the target and pivot would lag one step behind.
        AdvanceAvatarX(animator.m_EvaluationSet);

        float r[4];
        // avatarX is a reference, so these reads see the pose AdvanceAvatarX left behind.
        Load4(avatarX.q, r);
        float position[3];
        Load3(avatarX.t, position);
        // Loaded again without the human scale. The target already carries it, and the pivot gets
        // it explicitly further down. Example: human scale 0.9 and avatar scale 2 turn a
        // normalized length of 1 into 1.8 on both routes.
        Load3(avatarX.s, s);
        float target[3];
        Load3(motionOutput.m_TargetX.t, target);
        const float scaledTarget[3] = { target[0] * s[0], target[1] * s[1], target[2] * s[2] };
        float rotated[3];
        QuatRotate(r, scaledTarget, rotated);
        for (int i = 0; i < 3; ++i)
            motion.targetPosition[i] = position[i] + rotated[i];
        float targetRotation[4];
        Load4(motionOutput.m_TargetX.q, targetRotation);
        // The target rotation is relative to the avatar, so the avatar's rotation goes on the
        // left. r was not normalized, hence the normalization of the product.
        QuatMultiply(r, targetRotation, motion.targetRotation);
        QuatNormalize(motion.targetRotation);
        float pivot[3];
        Load3(animator.m_EvaluationSet.m_Memory->m_Pivot, pivot);
        const float scaledPivot[3] = { pivot[0] * s[0] * humanScale, pivot[1] * s[1] * humanScale, pivot[2] * s[2] * humanScale };
        QuatRotate(r, scaledPivot, rotated);
        for (int i = 0; i < 3; ++i)
            motion.pivotPosition[i] = position[i] + rotated[i];
    }

    // [SECTION] Main-thread steps of the state-machine pass
    static void FireEvents(Animator& animator, AnimationClipEventList& events)
    {
        // Guards against re-entry: a handler that evaluates this same Animator does not start a
        // second round of events from inside the first. The nested pass has its own frame and
        // event list, so the loop below is not disturbed.
        if ((animator.m_PassFlags & Animator::kPassFiringEvents) != 0)
            return;
        animator.m_PassFlags |= Animator::kPassFiringEvents;
        if (animator.m_FireEvents)
            for (const AnimationClipEventWindow& event : events)
            {
                // An earlier handler may have unbound the Animator; the remaining events are then
                // dropped.
                if (!animator.IsBound())
                    break;
                // A handler may also have destroyed the clip of a later event, so the clip is
                // looked up as an object before its pointer is followed.
                if (PPtr<AnimationClip>(event.clip).Get() != nullptr)
                    event.clip->FireAnimationEvents(event.window, animator);
            }
        // Reached with m_FireEvents off as well: such events are discarded, not kept for a later
        // frame.
        events.clear();
        animator.m_PassFlags &= (uint8_t)~Animator::kPassFiringEvents;
    }

    // Offers the motion to scripts first, then to the object's components, and moves the Transform
    // itself if neither took it. It ends by copying the Transform back into avatarX. Each way out
    // has to clear kPassRootMotion.
    static void ApplyRootMotion(Animator& animator)
    {
        animator.m_PassFlags |= Animator::kPassRootMotion;
        GameObject& gameObject = animator.GetGameObject();
        bool handled = false;
        {
            // OnAnimatorMove too: a script destroying the object at once would free the
            // Animator under this step.
            const int restriction = GetCallbackRestrictionFlags();
            SetCallbackRestrictionFlags(restriction | kCallbackRestrictionPhysicsAndAnimationEvents);
            if (gameObject.WillHandleMessage(EngineMessages::OnAnimatorMove))
            {
                gameObject.SendMessageToComponents(EngineMessages::OnAnimatorMove);
                handled = true;
            }
            // The dispatch stands on the left of the || on purpose: with handled first, a true
            // value would skip the behaviours' StateMove messages.
            handled = animator.DispatchBehaviourMessages(kBehaviourMessageStateMove) || handled;
            SetCallbackRestrictionFlags(restriction);
        }
        Transform* transform = animator.GetTransform();
        // Looked at again because the handlers above can unbind the Animator; everything below
        // needs its evaluation memory.
        if (!animator.IsBound() || transform == nullptr)
        {
            animator.m_PassFlags &= (uint8_t)~Animator::kPassRootMotion;
            return;
        }
        kinetra::xform& avatarX = animator.m_EvaluationSet.m_Memory->m_AvatarX;
        // Skipped when a script handled the move. The evaluated motion then reaches the Transform
        // only as far as the script applied it, since the resynchronisation below overwrites
        // avatarX with the Transform's pose.
        if (!handled && animator.m_ApplyRootMotion)
        {
            float q[4];
            Load4(avatarX.q, q);
            QuatNormalize(q);
            // Lives on the stack and is passed by pointer, so a receiver has to be done with it
            // when the call returns; it answers through didApply. targetRotation carries the
            // avatar's new rotation, not the targetRotation of the root motion record.
            RootMotionData data;
            const AnimatorRootMotion& motion = animator.m_RootMotion;
            data.deltaPosition = Vector3f(motion.deltaPosition[0], motion.deltaPosition[1], motion.deltaPosition[2]);
            data.targetRotation = Quaternionf(q[0], q[1], q[2], q[3]);
            const kinetra::MotionOutput* output = animator.m_EvaluationSet.m_Output->m_MotionOutput;
            data.gravityWeight = output != nullptr ? output->m_GravityWeight : 0.0f;
            data.didApply = 0;
            MessageData message;
            message.SetData(&data, EngineMessages::OnAnimatorMoveBuiltin.parameterType);
            gameObject.SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, message);
            // With both velocities at zero the Transform is left unwritten, so a character
            // standing still does not set off a transform change each frame.
            const bool moved = !IsZero3(motion.velocity) || !IsZero3(motion.angularVelocity);
            // A component has moved the object itself, or a handler unbound the Animator. In the
            // first case the pose is read back from the Transform; in both, the root curves below
            // are left out.
            if (data.didApply || !animator.IsBound())
            {
                animator.m_PassFlags &= (uint8_t)~Animator::kPassRootMotion;
                if (animator.IsBound())
                    Resynchronise(animator, *transform);
                return;
            }
            if (moved)
                transform->SetPositionAndRotation(Vector3f(avatarX.t.x, avatarX.t.y, avatarX.t.z), Quaternionf(q[0], q[1], q[2], q[3]));
        }
        // Curves that animate the root Transform itself are applied here, also when a script
        // handled the motion or root motion is off.
        const ControllerBinding* binding = animator.m_ControllerBinding;
        const bool physics = animator.m_UpdateMode == kAnimatorUpdateAnimatePhysics;
        if (binding != nullptr && animator.m_EvaluationSet.m_Output->m_Values != nullptr &&
            HasRootTransformCurves(*binding, animator.m_ApplyRootMotion))
            WriteRootTransformValues(*binding, *animator.m_EvaluationSet.m_Output->m_Values, *transform,
                                     animator.m_ApplyRootMotion, physics);
        // The next step starts from where the object really is, including whatever scripts,
        // components or root curves did to it.
        Resynchronise(animator, *transform);
        animator.m_PassFlags &= (uint8_t)~Animator::kPassRootMotion;
    }

    // Takes over position and rotation but leaves the scale in avatarX as it was. The Animator has
    // to be bound, since its memory is written without a check.
    static void Resynchronise(Animator& animator, Transform& transform)
    {
        Vector3f position;
        Quaternionf rotation;
        transform.GetPositionAndRotation(position, rotation);
        kinetra::xform& avatarX = animator.m_EvaluationSet.m_Memory->m_AvatarX;
        avatarX.t = kinetra::float3(position.x, position.y, position.z);
        avatarX.q = kinetra::float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }

    void RunStateMachinePass(PlayableOutput* const* outputs, int count, bool force)
    {
        // Build skips an output without a source playable before it gets to EnsureBound, so such
        // Animators are bound here.
        for (int i = 0; i < count; ++i)
        {
            Animator* animator = outputs[i] != nullptr ? TargetOf(outputs[i]) : nullptr;
            if (animator != nullptr && outputs[i]->GetSourcePlayable() == nullptr)
                animator->EnsureBound();
        }
        Build(outputs, count, force);
        for (AnimatorOutputJob& job : jobs)
        {
            Animator& animator = *job.animator;
            AvatarEvaluationInput& input = *animator.m_EvaluationSet.m_Input;
            // Set for each Animator on the main thread, because reading the time manager and the
            // update mode is not left to the jobs.
            input.m_DeltaTime = DeltaTimeFor(animator, deltaTime);
            input.m_LinearVelocityBlending = animator.m_LinearVelocityBlending ? 1 : 0;
            // Earlier work on this Animator has to end before the jobs write into the same
            // buffers.
            SyncFence(animator.m_Fence);
            // The skeleton pose counts as out of date from here until WriteAnimator has written
            // the new one.
            animator.m_EvaluationSet.m_Memory->m_SkeletonPoseOutputReady = 0;
        }
        RunUnits(&EvaluateJob, (uint32_t)jobs.size(), PassRunsInline());

        // Event handlers and behaviours run under the restriction because the job list holds plain
        // Animator pointers, which must outlive the loops below. The previous flags are kept so
        // that a nested pass restores its caller's state.
        const int restriction = GetCallbackRestrictionFlags();
        SetCallbackRestrictionFlags(restriction | kCallbackRestrictionPhysicsAndAnimationEvents);
        for (AnimatorOutputJob& job : jobs)
        {
            if (job.animator->IsBound())
                FireEvents(*job.animator, *job.events);
            // Asked a second time because an event handler may have unbound the Animator.
            if (job.animator->IsBound())
                job.animator->DispatchBehaviourMessages(kBehaviourMessageStateEnter | kBehaviourMessageStateExit |
                                                        kBehaviourMessageStateUpdate);
        }
        SetCallbackRestrictionFlags(restriction);

        // A loop of its own, so the events and state messages of all Animators in the pass are out
        // before the first of them moves.
        for (AnimatorOutputJob& job : jobs)
        {
            Animator& animator = *job.animator;
            if (!animator.IsBound())
                continue;
            ApplyRootMotion(animator);
            if (!animator.IsBound())
                continue;
            for (AnimatorControllerPlayable* controller : animator.m_ControllerPlayables)
                controller->FinishFirstEvaluation();
            // Visible Animators have this flag cleared by Finish in the write pass, which hidden
            // ones do not reach. A delta of zero keeps the flag, so an evaluation without time
            // does not use up the first one.
            if (!animator.m_Visible && animator.m_EvaluationSet.m_Input->m_DeltaTime != 0.0f)
                animator.m_EvaluationSet.m_Memory->m_FirstEval = 0;
        }
    }

    // [SECTION] Write pass
    static void WriteAnimator(Animator& animator)
    {
        AvatarEvaluationSet& set = animator.m_EvaluationSet;
        // m_NeedsWrite is used up by the write. WriteRows walks all jobs again for each IK layer,
        // and this check limits that to the Animators marked for the layer.
        if (!animator.IsBound() || set.m_Workspace == nullptr || !set.m_Workspace->m_NeedsWrite)
            return;
        set.m_Workspace->m_NeedsWrite = 0;
        const ControllerBinding& binding = *animator.m_ControllerBinding;
        // The human's bones from the avatar pose, from node 1 on (node 0 is the Animator's own).
        if (animator.m_HasTransformHierarchy && IsHumanoidSet(set) && set.m_Output->m_SkeletonPose != nullptr &&
            set.m_AvatarBindings != nullptr && set.m_AvatarBindings->boundTransforms != nullptr)
            WriteSkeletonPoseToTransforms(*set.m_AvatarBindings, *set.m_Output->m_SkeletonPose, 1);
        if (animator.m_HasTransformHierarchy && set.m_Output->m_Values != nullptr)
            WriteTransformValues(binding, *set.m_Output->m_Values, animator.GetTransform());
        if (!animator.m_HasTransformHierarchy)
            WriteSkeletonOutput(animator);
        // Closes what RunStateMachinePass opened when it set the flag to 0.
        set.m_Memory->m_SkeletonPoseOutputReady = 1;
    }

    // Without a transform hierarchy: the avatar pose from the output values (the human's
    // nodes came from the transfer), then the exposed transforms relative to node 0.
    static void WriteSkeletonOutput(Animator& animator)
    {
        AvatarEvaluationSet& set = animator.m_EvaluationSet;
        const kinetra::AvatarConstant* constant = set.m_AvatarConstant;
        AvatarEvaluationOutput& output = *set.m_Output;
        const kinetra::TransformValueBinding* map = animator.m_BindingContext.m_SkeletonMap;
        if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() || output.m_SkeletonPose == nullptr ||
            output.m_GlobalSkeletonPose == nullptr || output.m_Values == nullptr || map == nullptr)
            return;
        const kinetra::Skeleton& skeleton = *constant->m_AvatarSkeleton;
        kinetra::SkeletonPose& pose = *output.m_SkeletonPose;
        // The default pose is preferred, with the avatar's skeleton pose as the fallback. It
        // supplies the values of nodes that no curve drives.
        const kinetra::SkeletonPose* defaults =
            !constant->m_DefaultPose.IsNull() ? constant->m_DefaultPose.Get() : constant->m_AvatarSkeletonPose.Get();
        if (defaults == nullptr || skeleton.m_Count == 0)
            return;
        const bool human = IsHumanoidSet(set);
        const int32_t* humanNodes = human ? constant->m_HumanSkeletonReverseIndexArray.Get() : nullptr;
        for (uint32_t node = 0; node < skeleton.m_Count && node < pose.m_Count; ++node)
        {
            // A reverse index of zero or more means the node belongs to the human, and its pose is
            // already in place. Example: with the indices -1, 0, 1, -1, nodes 1 and 2 are skipped
            // while nodes 0 and 3 are filled from the values.
            if (humanNodes != nullptr && node < constant->m_HumanSkeletonReverseIndexCount && humanNodes[node] >= 0)
                continue;
            kinetra::ValuesToPoseNode(defaults->m_X.Get(), *output.m_Values, map, pose, node);
        }
        // Node 0 of a non-human avatar takes the avatar's own pose, so the global pose below is
        // expressed in the same space. The loop over the exposed transforms takes it out again.
        if (!human)
            pose.m_X[0] = set.m_Memory->m_AvatarX;
        kinetra::ComputeGlobalPose(skeleton, pose, *output.m_GlobalSkeletonPose);

        const AvatarTransformBinding* bindings = set.m_AvatarBindings;
        if (bindings == nullptr)
            return;
        const kinetra::xform& origin = pose.m_X[0];
        // For a unit quaternion the conjugate is the inverse, so it is normalized before x, y and
        // z change sign.
        float inverse[4];
        Load4(origin.q, inverse);
        QuatNormalize(inverse);
        for (int i = 0; i < 3; ++i)
            inverse[i] = -inverse[i];
        const ControllerBinding& binding = *animator.m_ControllerBinding;
        for (uint32_t i = 0; i < bindings->exposedCount; ++i)
        {
            const ExposedTransformEntry& entry = bindings->exposedTransforms[i];
            // Entries without a Transform, or with an index outside the skeleton, are passed over.
            if (entry.transform == nullptr || entry.skeletonIndex < 0 || (uint32_t)entry.skeletonIndex >= skeleton.m_Count)
                continue;
            const kinetra::xform& global = output.m_GlobalSkeletonPose->m_X[(uint32_t)entry.skeletonIndex];
            // Example: with the origin at (10, 0, 0) turned a quarter about y, a node at (11, 0,
            // 0) has the offset (1, 0, 0), and turning it back gives the local position (0, 0, 1).
            const float offset[3] = { global.t.x - origin.t.x, global.t.y - origin.t.y, global.t.z - origin.t.z };
            float local[3], rotation[4], q[4];
            QuatRotate(inverse, offset, local);
            Load4(global.q, q);
            QuatMultiply(inverse, q, rotation);
            // This can run on a job thread, so the deferred setters are used; Finish dispatches
            // the root's change on the main thread.
            entry.transform->SetLocalPositionDeferred(Vector3f(local[0], local[1], local[2]));
            entry.transform->SetLocalRotationDeferred(Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]));
            // Scale is written only where the binding marks it as driven, so a scale set by other
            // means survives. scaleDriven runs parallel to the exposed transforms and may be
            // shorter, hence the check on the count.
            if (i < binding.scaleDrivenCount && binding.scaleDriven[i] != 0)
                entry.transform->SetLocalScaleDeferred(Vector3f(global.s.x, global.s.y, global.s.z));
        }
    }

    // [SECTION] Human pose and IK jobs (job threads)
    static bool SingleLayerHint(const Animator& animator)
    {
        // The input's flag decides at once. Otherwise each controller must have at most one layer:
        // controllers with one and two layers give false, and so does an Animator with no
        // controllers.
        if (animator.m_EvaluationSet.m_Input->m_SingleLayer)
            return true;
        if (animator.m_ControllerPlayables.empty())
            return false;
        for (const AnimatorControllerPlayable* controller : animator.m_ControllerPlayables)
            if (controller->GetLayerCount() > 1)
                return false;
        return true;
    }

    static void HumanPassJob(void* userData, unsigned index)
    {
        // index counts in humanJobs, not in jobs, which also holds the Animators that are not
        // humanoid.
        Animator& animator = *static_cast<AnimatorFrame*>(userData)->humanJobs[index];
        if (animator.IsBound())
            EvaluateHumanPass(animator.m_EvaluationSet, SingleLayerHint(animator));
    }

    static void IKJob(void* userData, unsigned index)
    {
        Animator& animator = *static_cast<AnimatorFrame*>(userData)->humanJobs[index];
        AvatarEvaluationSet& set = animator.m_EvaluationSet;
        // In the first round every human Animator has a pose pending; in the rounds of RunIKLayers
        // only those whose layer asked for IK do.
        if (!animator.IsBound() || !set.m_Workspace->m_PosePending)
            return;
        // IK is solved on the human pose first and then transferred, so the avatar pose that gets
        // written includes the result.
        EvaluateIKPass(set, set.m_Workspace->m_FirstPass != 0);
        TransferHumanToAvatar(set);
    }

    void RunHumanJobs(JobForEachFunc* function)
    {
        if (humanJobs.empty())
            return;
        // Waiting here means one stage is finished for all human Animators before the caller
        // starts the next.
        JobFence fence;
        ScheduleJobForEach(fence, function, this, (int)humanJobs.size());
        SyncFence(fence);
    }

    void WriteRows()
    {
        // rowStarts holds one more entry than there are rows, so a pass without jobs has the
        // single entry 0 and nothing to write.
        if (rowStarts.size() >= 2)
            RunUnits(&WriteRow, (uint32_t)rowStarts.size() - 1, PassRunsInline());
    }

    // OnAnimatorIK with the layer index, then the behaviour messages, with the IK flag set.
    static void SendIKCallbacks(Animator& animator, int layer)
    {
        // Raised around the callbacks only, so other Animator code can tell that it is being
        // called from inside an IK callback.
        animator.m_PassFlags |= Animator::kPassIK;
        GameObject& gameObject = animator.GetGameObject();
        if (gameObject.WillHandleMessage(EngineMessages::OnAnimatorIK))
        {
            MessageData message;
            message.SetData(layer, EngineMessages::OnAnimatorIK.parameterType);
            gameObject.SendMessageToComponents(EngineMessages::OnAnimatorIK, message);
        }
        if (animator.IsBound())
        {
            const int restriction = GetCallbackRestrictionFlags();
            SetCallbackRestrictionFlags(restriction | kCallbackRestrictionPhysicsAndAnimationEvents);
            animator.DispatchBehaviourMessages(kBehaviourMessageStateIK);
            SetCallbackRestrictionFlags(restriction);
        }
        animator.m_PassFlags &= (uint8_t)~Animator::kPassIK;
    }

    static bool HasIKLayer(const Animator& animator, int layer)
    {
        for (const AnimatorControllerPlayable* controller : animator.m_ControllerPlayables)
        {
            const kinetra::ControllerConstant* constant = controller->GetControllerConstant();
            // One controller with an IK pass on this layer is enough. A controller with fewer
            // layers is skipped before its layer array is indexed.
            if (constant != nullptr && layer < (int)constant->m_LayerCount && constant->m_LayerArray[(uint32_t)layer]->m_IKPass)
                return true;
        }
        return false;
    }

    // Takes all human Animators through the layers in step: callbacks on the main thread, IK in
    // jobs, then the write. The callbacks of a layer thus find transforms that already include the
    // IK of the layers below it.
    void RunIKLayers()
    {
        // The deepest controller sets the number of rounds. With controllers of one and three
        // layers there are three, and the shallower Animator goes unmarked in the last two.
        int layerCount = 0;
        for (Animator* animator : humanJobs)
            for (const AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
                layerCount = std::max(layerCount, (int)controller->GetLayerCount());
        for (int layer = 0; layer < layerCount; ++layer)
        {
            for (Animator* animator : humanJobs)
            {
                const bool marked = animator->IsBound() && HasIKLayer(*animator, layer);
                if (marked)
                    SendIKCallbacks(*animator, layer);
                // The callback may have unbound the Animator, and its workspace must not be
                // touched then.
                if (!animator->IsBound())
                    continue;
                AvatarEvaluationWorkspace& workspace = *animator->m_EvaluationSet.m_Workspace;
                // Tells EvaluateIKPass that this is a repeat on top of the first round. Pending
                // and needs-write are set or cleared together, so an unmarked Animator is neither
                // solved nor written again in this round.
                workspace.m_FirstPass = 0;
                workspace.m_PosePending = marked ? 1 : 0;
                workspace.m_NeedsWrite = marked ? 1 : 0;
            }
            RunHumanJobs(&IKJob);
            WriteRows();
        }
    }

    // Writes the Animators of one hierarchy in sequence, so no two threads write transforms under
    // the same root.
    static void WriteRow(void* userData, unsigned row)
    {
        AnimatorFrame& frame = *static_cast<AnimatorFrame*>(userData);
        for (uint32_t j = frame.rowStarts[row]; j < frame.rowStarts[row + 1]; ++j)
            WriteAnimator(*frame.jobs[j].animator);
    }

    // The part of the write that has to stay on the main thread: floats, object references and the
    // change message for the transforms the jobs wrote.
    static void Finish(Animator& animator)
    {
        if (!animator.IsGameObjectActive() || !animator.IsBound())
            return;
        animator.m_PassFlags |= Animator::kPassWrite;
        const kinetra::ValueArray* values = animator.m_EvaluationSet.m_Output->m_Values;
        if (values != nullptr)
        {
            WriteFloatValues(*animator.m_ControllerBinding, *values);
            WritePPtrValues(*animator.m_ControllerBinding, *values);
        }
        if (Transform* transform = animator.GetTransform())
            DispatchRootTransformChange(*transform, animator.m_UpdateMode == kAnimatorUpdateAnimatePhysics);
        // The first evaluation counts as done once it has been written with time passing; a delta
        // of zero leaves the flag for the next frame.
        if (animator.m_EvaluationSet.m_Input->m_DeltaTime != 0.0f)
            animator.m_EvaluationSet.m_Memory->m_FirstEval = 0;
        animator.m_PassFlags &= (uint8_t)~Animator::kPassWrite;
    }

    void RunWritePass(PlayableOutput* const* outputs, int count, bool force)
    {
        // Comes before Build, which reads it.
        writePass = true;
        Build(outputs, count, force);
        for (AnimatorOutputJob& job : jobs)
        {
            AvatarEvaluationSet& set = job.animator->m_EvaluationSet;
            // Set for every job, humanoid or not, so the first WriteRows covers all of them.
            set.m_Workspace->m_NeedsWrite = 1;
            if (!IsHumanoidSet(set))
                continue;
            set.m_Workspace->m_FirstPass = 1;
            set.m_Workspace->m_PosePending = 1;
            // Holds the Animator itself, not its job, so the sort below may reorder the jobs
            // freely.
            humanJobs.push_back(job.animator);
        }
        // Rows of one hierarchy each: its Animators are written one after another.
        std::sort(jobs.begin(), jobs.end(), [](const AnimatorOutputJob& a, const AnimatorOutputJob& b) {
            // std::sort does not keep the order of equal keys, so Animators under one root are
            // written in no promised order.
            return a.hierarchyKey < b.hierarchyKey;
        });
        // Example: the sorted keys A, A, B give the starts 0 and 2, and the closing entry below
        // adds 3. Row 0 is then jobs 0 and 1, and row 1 is job 2.
        for (uint32_t j = 0; j < jobs.size(); ++j)
            if (j == 0 || jobs[j].hierarchyKey != jobs[j - 1].hierarchyKey)
                rowStarts.push_back(j);
        rowStarts.push_back((uint32_t)jobs.size());
        // Each stage builds on the one before: human pose, IK with the transfer to the avatar, the
        // transform write, then the extra rounds for layers with an IK pass.
        RunHumanJobs(&HumanPassJob);
        RunHumanJobs(&IKJob);
        WriteRows();
        RunIKLayers();

        // Property writes and change messages can reach other code while the loop still holds
        // plain Animator pointers, so the restriction covers the whole loop.
        const int restriction = GetCallbackRestrictionFlags();
        SetCallbackRestrictionFlags(restriction | kCallbackRestrictionPhysicsAndAnimationEvents);
        for (AnimatorOutputJob& job : jobs)
            Finish(*job.animator);
        SetCallbackRestrictionFlags(restriction);
    }
};

// [SECTION] Entry points
void Animator::ProcessOutputs(PlayableOutput* const* outputs, int count, bool stateMachinePass, bool writePass, bool force)
{
    // Read once ahead of both passes, so they work with the same delta.
    const float delta = AnimatorFrame::PassDeltaTime(outputs, count);
    if (stateMachinePass)
    {
        // Each pass has its own frame. This one is gone, with its lists, before the write pass
        // builds a new one, so an Animator unbound or disabled by a callback in between is judged
        // afresh.
        AnimatorFrame frame;
        frame.deltaTime = delta;
        frame.RunStateMachinePass(outputs, count, force);
    }
    if (writePass)
    {
        AnimatorFrame frame;
        frame.deltaTime = delta;
        frame.RunWritePass(outputs, count, force);
    }
}

namespace
{
    // The installed passes have no force argument, so graph-driven evaluation leaves out disabled
    // Animators.
    void StateMachinePass(PlayableOutput* const* outputs, int count)
    {
        Animator::ProcessOutputs(outputs, count, true, false, false);
    }

    void WritePass(PlayableOutput* const* outputs, int count)
    {
        Animator::ProcessOutputs(outputs, count, false, true, false);
    }
}

void Animator::InstallOutputPasses()
{
    AnimationOutputPasses passes;
    passes.stateMachinePass = &StateMachinePass;
    passes.writePass = &WritePass;
    InstallAnimationOutputPasses(passes);
}

void Animator::RemoveOutputPasses()
{
    // Puts an empty set in place of the two functions, so the animation outputs no longer point
    // into this code.
    InstallAnimationOutputPasses(AnimationOutputPasses());
}

// Steps this one Animator by hand, running both passes at once for its own output.
void Animator::Update(float deltaTime)
{
    if (!IsGameObjectActive())
        return;
    // Binding comes first; the graph and the controller playable are looked up only afterwards.
    EnsureBound();
    PlayableGraph* graph = GetGraph();
    if (m_ControllerPlayable == nullptr || graph == nullptr)
        return;
    // The frame id moves on before and after Evaluate, so this manual step shares its id with
    // neither the evaluation before it nor the one after.
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationEvaluate, deltaTime);
    graph->IncrementFrameId();
    // Checked again because evaluating the graph may have changed the controller playable.
    if (m_ControllerPlayable != nullptr)
        m_ControllerPlayable->FinishFirstEvaluation();
    PlayableOutput* output = m_Output.Resolve();
    // force is set so that a disabled Animator still follows an explicit call. A hidden one still
    // falls under the visibility checks in Build.
    if (output != nullptr)
        ProcessOutputs(&output, 1, true, true, true);
}
