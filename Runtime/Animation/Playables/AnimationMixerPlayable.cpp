/*
 * Mixes weighted animation inputs into one output view. Evaluation first lists the ports that
 * carry weight, then either hands the caller's view to a single full-weight input, empties it, or
 * runs the full mix. In the full mix, root motion and human poses are added up input by input,
 * while the values wait for one pass over all layers, so the layer buffers have to live until that
 * pass is over. The entry counts stored by Bind size those buffers, and are counted again when the
 * context brings a different constant or the mixer is not bound.
 */
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"

#include <math.h>

#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MotionMixing.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Scripting/ManagedClassLookup.h"

namespace
{
    // A weight sum this small is taken as this when normalising.
    constexpr float kMixerSmallestWeightSum = 1e-8f;
    // Inputs whose evaluation records fit on the stack; more take job-temporary memory.
    constexpr size_t kMixerStackInputs = 8;

    // An empty array over buffer, growing into job-temporary memory only past it.
    template<class T>
    void UseStackBuffer(dynamic_array<T>& array, T (&buffer)[kMixerStackInputs])
    {
        // The array takes over the whole buffer as its room and is then cut to size 0, so the
        // first push_back lands in slot 0. The buffer has to outlive the array.
        array.assign_external(buffer, buffer + kMixerStackInputs);
        array.resize_without_fill(0);
    }

    struct MixerActiveInput
    {
        // Null when the port has a peer but the walk below it ends without an animation playable;
        // the weight still counts towards the sum.
        AnimationPlayable* playable;
        float weight;
    };
}

AnimationMixerPlayable* AnimationMixerPlayable::Create(PlayableGraph& graph)
{
    return graph.CreatePlayable<AnimationMixerPlayable>();
}

ScriptingClassPtr AnimationMixerPlayable::GetManagedClass() const
{
    const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
    return lookup != nullptr ? lookup->animationMixerPlayable : nullptr;
}

void AnimationMixerPlayable::Bind(const AnimatorBindingContext& context)
{
    // Kept so that evaluation can tell whether the counts still belong to its context. With a null
    // constant the old counts stay, but evaluation returns before it would need them.
    m_BoundConstant = context.m_ValueConstant;
    if (m_BoundConstant != nullptr)
        m_BoundCounts = kinetra::CountValueArrayTypes(*m_BoundConstant);
    // Sets the bound flag, without which evaluation does not use the stored counts.
    AnimationPlayable::Bind(context);
}

void AnimationMixerPlayable::EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                                               AnimationOutputView& view)
{
    kinetra::memory::KinetraAllocator temporary(kMemTempJobAlloc);
    MixerActiveInput activeBuffer[kMixerStackInputs];
    dynamic_array<MixerActiveInput> active(kMemTempJobAlloc);
    UseStackBuffer(active, activeBuffer);
    float sum = 0.0f;
    for (int port = 0; port < GetInputCount(); ++port)
    {
        const PlayablePort& p = GetInput(port);
        // Written as a negated comparison so that a NaN weight is skipped too.
        if (p.peer == nullptr || !(p.weight > 0.0f))
            continue;
        active.push_back(MixerActiveInput{FindAnimationInput(port), p.weight});
        sum += p.weight;
    }
    if (m_NormalizeWeights)
    {
        // Weights 1 and 3 become 0.25 and 0.75. The floor keeps tiny sums from being scaled up
        // fully: a lone 1e-9 becomes 0.1, not 1.
        const float divisor = fabsf(sum) < kMixerSmallestWeightSum ? kMixerSmallestWeightSum : sum;
        for (MixerActiveInput& entry : active)
            entry.weight /= divisor;
    }

    const bool human = context.m_Human != 0;
    const bool generic = context.m_GenericRootMotion != 0;
    // Tested after normalising, so a lone input of weight 0.5 becomes 1 and takes this path when
    // normalising is on. The comparison is exact: 0.999 goes through the full mix.
    if (active.size() == 1 && active[0].weight == 1.0f)
    {
        if (active[0].playable != nullptr)
            active[0].playable->EvaluateAnimation(context, input, view);
        return;
    }
    if (active.empty())
    {
        kinetra::FillMask(*view.m_ValueMask, 0);
        if (context.HasMotion())
            ResetOutputViewMotion(context, view);
        return;
    }
    // Layers cannot be sized without the constant. The two cases above do not need it and so come
    // first.
    if (context.m_ValueConstant == nullptr)
        return;

    // The motion output and poses serve as running sums from here on, so they start from zero and
    // not from the reset state used when there are no inputs.
    kinetra::ClearMask(*view.m_ValueMask);
    if (context.HasMotion() && view.m_MotionOutput != nullptr)
        kinetra::ZeroMotionOutput(*view.m_MotionOutput);
    if (human && view.m_HumanPose != nullptr)
        kinetra::ZeroHumanPose(*view.m_HumanPose);
    if (human && view.m_SecondHumanPose != nullptr)
        kinetra::ZeroHumanPose(*view.m_SecondHumanPose);
    const kinetra::ValueArrayCounts counts = IsBound() && m_BoundConstant == context.m_ValueConstant
                                                 ? m_BoundCounts
                                                 : kinetra::CountValueArrayTypes(*context.m_ValueConstant);
    // Every input is evaluated into a layer of its own first, then all are mixed in one pass.
    EvaluationOutputBuffers* layersBuffer[kMixerStackInputs];
    kinetra::WeightedInput mixedBuffer[kMixerStackInputs];
    dynamic_array<EvaluationOutputBuffers*> layers(kMemTempJobAlloc);
    dynamic_array<kinetra::WeightedInput> mixed(kMemTempJobAlloc);
    UseStackBuffer(layers, layersBuffer);
    UseStackBuffer(mixed, mixedBuffer);
    // Past eight inputs this takes the larger block once, before the loop.
    layers.reserve(active.size());
    mixed.reserve(active.size());
    const kinetra::HumanPoseMask noMask;
    const kinetra::HumanPoseMask& poseMask = input.m_HumanPoseMask != nullptr ? *input.m_HumanPoseMask : noMask;
    float weightSum = 0.0f;
    bool complete = true;
    for (const MixerActiveInput& entry : active)
    {
        if (entry.playable == nullptr)
            continue;
        // The pointers are kept in the mixed list, so the held arrays must stay valid and
        // unchanged until the mixing pass. Nothing is added to motion or poses for such an input,
        // yet its weight enters their divisor.
        const kinetra::ValueArray* heldValues = nullptr;
        const kinetra::ValueArrayMask* heldMask = nullptr;
        if (entry.playable->GetHeldValues(context, counts, heldValues, heldMask))
        {
            // Read where it is kept: the same bits as a layer copied from it.
            weightSum += entry.weight;
            mixed.push_back(kinetra::WeightedInput{heldValues, heldMask, entry.weight});
            continue;
        }
        EvaluationOutputBuffers* buffers = CreateLayerBuffers(counts, generic, human, context.m_SingleLayer != 0, temporary);
        if (buffers == nullptr)
        {
            complete = false;
            break;
        }
        // Listed before anything is evaluated, so the cleanup at the end also frees it when a
        // later layer fails.
        layers.push_back(buffers);
        weightSum += entry.weight;
        AnimationOutputView layer = MakeOutputView(*buffers);
        entry.playable->EvaluateAnimation(context, input, layer);
        view.m_FootIK |= layer.m_FootIK;
        // The view is gone after this iteration; the stored pointers lead to the layer's buffers,
        // which remain.
        mixed.push_back(kinetra::WeightedInput{layer.m_Values, layer.m_ValueMask, entry.weight});
        if (context.HasMotion() && view.m_MotionOutput != nullptr && layer.m_MotionOutput != nullptr)
            kinetra::AccumulateMotionOutput(*view.m_MotionOutput, *layer.m_MotionOutput, generic, human, poseMask,
                                            entry.weight);
        if (human && view.m_HumanPose != nullptr && layer.m_HumanPose != nullptr)
            kinetra::AccumulateHumanPose(*view.m_HumanPose, *layer.m_HumanPose, entry.weight);
        if (human && view.m_SecondHumanPose != nullptr && layer.m_SecondHumanPose != nullptr)
            kinetra::AccumulateHumanPose(*view.m_SecondHumanPose, *layer.m_SecondHumanPose, entry.weight);
        view.m_RootMotion |= layer.m_RootMotion;
        view.m_HumanCurves |= layer.m_HumanCurves;
    }
    if (complete)
    {
        // With weights 0.25 and 0.5, a value written by both inputs has 0.25 left for its default.
        const kinetra::ValueArray* defaults =
            input.m_Additive ? nullptr : (input.m_DefaultValues != nullptr ? input.m_DefaultValues : context.m_DefaultValues);
        complete = kinetra::MixWeightedValues(*view.m_Values, *view.m_ValueMask, mixed.data(), (uint32_t)mixed.size(), defaults,
                                              temporary);
    }
    if (complete)
    {
        // The divisor covers the inputs that had a playable, and is complete only now that every
        // one has been added.
        if (context.HasMotion() && view.m_MotionOutput != nullptr)
            kinetra::FinishMotionOutput(*view.m_MotionOutput, generic, human, poseMask, weightSum);
        if (human && view.m_HumanPose != nullptr)
            kinetra::NormalizeAccumulatedHumanPose(*view.m_HumanPose, weightSum);
        if (human && view.m_SecondHumanPose != nullptr)
            kinetra::NormalizeAccumulatedHumanPose(*view.m_SecondHumanPose, weightSum);
    }
    else
    {
        // No room for a layer or the weights: nothing is mixed, and what was added so far is
        // taken back.
        if (context.HasMotion() && view.m_MotionOutput != nullptr)
            kinetra::ZeroMotionOutput(*view.m_MotionOutput);
        if (human && view.m_HumanPose != nullptr)
            kinetra::ZeroHumanPose(*view.m_HumanPose);
        if (human && view.m_SecondHumanPose != nullptr)
            kinetra::ZeroHumanPose(*view.m_SecondHumanPose);
    }
    // Runs on success and failure alike, and only after the mixing pass has read the layers.
    for (EvaluationOutputBuffers* buffers : layers)
        DestroyLayerBuffers(buffers, temporary);
}
