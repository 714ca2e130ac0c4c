/*
 * Holds a private copy of one layer's evaluated buffers and writes it out again on later
 * evaluations. Bind allocates the copy and Unbind frees it, so a capture can only succeed between
 * the two. Data goes in through PrepareLayer, and comes out either copied by EvaluateAnimation or
 * lent in place by GetHeldValues.
 */
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"

#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

AnimationPosePlayable* AnimationPosePlayable::Create(PlayableGraph& graph)
{
    return graph.CreatePlayable<AnimationPosePlayable>();
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    // A virtual call in a destructor runs this class's own version, so the buffers are freed even
    // if the playable is destroyed while bound.
    Unbind();
}

void AnimationPosePlayable::EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                                              AnimationOutputView& view)
{
    if (m_PoseBuffers == nullptr)
    {
        kinetra::FillMask(*view.m_ValueMask, 0);  // nothing kept yet
        return;
    }
    const bool human = context.m_Human != 0;
    // A named local, because the reference below may refer to it until the end of the call.
    const kinetra::HumanPoseMask noMask;
    const kinetra::HumanPoseMask& mask = input.m_HumanPoseMask != nullptr ? *input.m_HumanPoseMask : noMask;
    EvaluationOutputBuffers destination = ViewBuffers(view);
    CopyLayerBuffers(*m_PoseBuffers, destination, context.m_GenericRootMotion != 0, human, mask);
    if (human)
    {
        // Each pose is copied only if both sides have one; the two poses are tested separately.
        if (view.m_HumanPose != nullptr && m_PoseBuffers->m_HumanPose != nullptr)
            kinetra::CopyHumanPoseMasked(*view.m_HumanPose, *m_PoseBuffers->m_HumanPose, mask);
        if (view.m_SecondHumanPose != nullptr && m_PoseBuffers->m_SecondHumanPose != nullptr)
            kinetra::CopyHumanPoseMasked(*view.m_SecondHumanPose, *m_PoseBuffers->m_SecondHumanPose, mask);
        view.m_FootIK = m_FootIK;
    }
    view.m_RootMotion = context.m_GenericRootMotion;
    view.m_HumanCurves = context.m_Human;
}

bool AnimationPosePlayable::GetHeldValues(const AnimatorBindingContext& context, const kinetra::ValueArrayCounts& counts,
                                          const kinetra::ValueArray*& values, const kinetra::ValueArrayMask*& mask) const
{
    // Without motion or a human, EvaluateAnimation copies only the values and the mask, and a
    // copy between lists of the same lengths leaves nothing of the layer's own.
    if (m_PoseBuffers == nullptr || context.HasMotion() || context.m_Human != 0)
        return false;
    const kinetra::ValueArray& v = *m_PoseBuffers->m_Values;
    const kinetra::ValueArrayMask& m = *m_PoseBuffers->m_ValueMask;
    // One differing length refuses the loan: 10 stored floats against a counts.floats of 12
    // returns false and leaves values and mask untouched.
    if (v.m_PositionCount != counts.position || v.m_QuaternionCount != counts.quaternion || v.m_ScaleCount != counts.scale ||
        v.m_FloatCount != counts.floats || v.m_IntCount != counts.ints || v.m_BoolCount != counts.bools ||
        m.m_PositionCount != counts.position || m.m_QuaternionCount != counts.quaternion || m.m_ScaleCount != counts.scale ||
        m.m_FloatCount != counts.floats || m.m_IntCount != counts.ints)
        return false;
    values = &v;
    mask = &m;
    return true;
}

void AnimationPosePlayable::PrepareLayer(const AnimatorBindingContext& context, EvaluationOutputBuffers* buffers)
{
    // The request stays pending while either side has no buffers, so a call with null buffers does
    // not lose it. Clearing the flag after the copy makes one request give one capture.
    if (m_CaptureRequested && buffers != nullptr && m_PoseBuffers != nullptr)
    {
        // Captures with the full human mask; the layer's own mask is applied only at playback.
        CopyLayerBuffers(*buffers, *m_PoseBuffers, context.m_GenericRootMotion != 0, context.m_Human != 0,
                         kinetra::FullHumanPoseMask());
        m_CaptureRequested = 0;
    }
    AnimationPlayable::PrepareLayer(context, buffers);
}

void AnimationPosePlayable::Bind(const AnimatorBindingContext& context)
{
    // Allocates only when not yet bound, or the earlier buffers would be lost. Without a value
    // constant m_PoseBuffers stays null and EvaluateAnimation only clears the mask.
    if (!IsBound() && context.m_ValueConstant != nullptr)
        m_PoseBuffers = CreateLayerBuffers(*context.m_ValueConstant, context.m_GenericRootMotion != 0,
                                           context.m_Human != 0, context.m_SingleLayer != 0, GetAllocator());
    AnimationPlayable::Bind(context);
}

void AnimationPosePlayable::Unbind()
{
    if (IsBound())
    {
        DestroyLayerBuffers(m_PoseBuffers, GetAllocator());
        // A null pointer sends a later EvaluateAnimation down its empty path instead of into freed
        // buffers.
        m_PoseBuffers = nullptr;
    }
    AnimationPlayable::Unbind();
}
