#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"

#include <assert.h>

#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Scripting/ManagedClassLookup.h"

namespace
{
    bool LayerMaskHasWeight(const kinetra::SkeletonMask& mask, uint32_t path)
    {
        for (uint32_t e = 0; e < mask.m_Count; ++e)
            if (mask.m_Data[e].m_Weight > 0.0f && (path == 0 || mask.m_Data[e].m_PathHash == path))
                return true;
        return false;
    }

    // The mask list a value type selects; null for types without one.
    uint8_t* LayerMaskList(kinetra::ValueArrayMask& mask, uint32_t type, uint32_t& count)
    {
        switch (type)
        {
            case kinetra::kValueTypePosition: count = mask.m_PositionCount; return mask.m_PositionValues.Get();
            case kinetra::kValueTypeQuaternion: count = mask.m_QuaternionCount; return mask.m_QuaternionValues.Get();
            case kinetra::kValueTypeScale: count = mask.m_ScaleCount; return mask.m_ScaleValues.Get();
            case kinetra::kValueTypeInt: count = mask.m_IntCount; return mask.m_IntValues.Get();
            case kinetra::kValueTypeFloat: count = mask.m_FloatCount; return mask.m_FloatValues.Get();
            default: count = 0; return nullptr;
        }
    }

    void FillLayerValueMask(kinetra::ValueArrayMask& mask, const kinetra::ValueArrayConstant& constant,
                            const kinetra::SkeletonMask* skeletonMask)
    {
        const bool open = skeletonMask == nullptr || skeletonMask->m_Count == 0;
        for (uint32_t v = 0; v < constant.m_Count; ++v)
        {
            const kinetra::ValueConstant& entry = constant.m_ValueArray[v];
            uint32_t count = 0;
            uint8_t* list = LayerMaskList(mask, entry.m_Type, count);
            if (list == nullptr || entry.m_Index >= count)
                continue;
            const bool passes = open || entry.m_Type == kinetra::kValueTypeFloat || LayerMaskHasWeight(*skeletonMask, entry.m_ID);
            list[entry.m_Index] = passes ? 1 : 0;
        }
    }

    uint32_t LayerRootMotionNodeID(const kinetra::AvatarConstant* avatar)
    {
        if (avatar == nullptr || avatar->m_RootMotionBoneIndex < 0 || avatar->m_AvatarSkeleton.IsNull())
            return 0;
        const kinetra::Skeleton& skeleton = *avatar->m_AvatarSkeleton.Get();
        return (uint32_t)avatar->m_RootMotionBoneIndex < skeleton.m_Count ? skeleton.m_ID[(uint32_t)avatar->m_RootMotionBoneIndex]
                                                                           : 0;
    }
}

AnimationLayerMixerPlayable* AnimationLayerMixerPlayable::Create(PlayableGraph& graph)
{
    return graph.CreatePlayable<AnimationLayerMixerPlayable>();
}

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable()
    : m_LayerBuffers(kMemAnimation), m_LayerValueMasks(kMemAnimation), m_LayerRootFlags(kMemAnimation),
      m_LayerRecords(kMemDirector)
{
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    Unbind();
}

ScriptingClassPtr AnimationLayerMixerPlayable::GetManagedClass() const
{
    const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
    return lookup != nullptr ? lookup->animationLayerMixerPlayable : nullptr;
}

bool AnimationLayerMixerPlayable::SetInputConnection(Playable* peer, int port)
{
    const bool connected = AnimationPlayable::SetInputConnection(peer, port);
    if (connected)
    {
        const size_t count = (size_t)GetInputCount();
        while (m_LayerRecords.size() < count)
            m_LayerRecords.push_back(AnimationLayerRecord{nullptr, 0.0f, 0, 0});
        m_LayerRecords.resize_without_fill(count);
    }
    return connected;
}

void AnimationLayerMixerPlayable::SetInputWeight(int port, float weight)
{
    AnimationPlayable::SetInputWeight(port, weight);
    if (port >= 0 && (size_t)port < m_LayerRecords.size())
        m_LayerRecords[(size_t)port].m_Weight = weight;
}

AnimationLayerRecord* AnimationLayerMixerPlayable::GetLayerRecord(int index)
{
    assert(index >= 0 && (size_t)index < m_LayerRecords.size() && "layer record index past the inputs");
    return &m_LayerRecords[(size_t)index];
}

// [SECTION] Binding
void AnimationLayerMixerPlayable::Bind(const AnimatorBindingContext& context)
{
    if (IsBound() || context.m_ValueConstant == nullptr)
        return;
    const size_t count = (size_t)GetInputCount();
    const kinetra::ValueArrayConstant& values = *context.m_ValueConstant;
    m_BoundConstant = context.m_ValueConstant;
    m_BoundCounts = kinetra::CountValueArrayTypes(values);
    m_LayerBuffers.resize(count, nullptr);
    m_LayerValueMasks.resize(count, nullptr);
    m_LayerRootFlags.resize(count, 1);
    for (size_t i = 0; i < count; ++i)
    {
        EvaluationOutputBuffers* buffers = CreateLayerBuffers(m_BoundCounts, context.m_GenericRootMotion != 0,
                                                              context.m_Human != 0, context.m_SingleLayer != 0, GetAllocator());
        kinetra::ValueArrayMask* mask = kinetra::CreateValueArrayMask(m_BoundCounts, GetAllocator());
        if (buffers == nullptr || mask == nullptr)
        {
            DestroyLayerBuffers(buffers, GetAllocator());
            kinetra::DestroyValueArrayMask(mask, GetAllocator());
            FreeLayers();
            return;  // refused: stays unbound
        }
        if (context.m_DefaultValues != nullptr)
            kinetra::CopyValues(*context.m_DefaultValues, *buffers->m_Values);
        m_LayerBuffers[i] = buffers;
        m_LayerValueMasks[i] = mask;
        const kinetra::LayerConstant* layer =
            m_ControllerConstant != nullptr && i < m_ControllerConstant->m_LayerCount ? m_ControllerConstant->m_LayerArray[(uint32_t)i].Get()
                                                                                     : nullptr;
        if (layer == nullptr)
        {
            kinetra::FillMask(*mask, 1);
            continue;
        }
        if (i < m_LayerRecords.size())
            m_LayerRecords[i].m_HumanPoseMask = &layer->m_BodyMask;
        FillLayerValueMask(*mask, values, layer->m_SkeletonMask.Get());
    }
    if (m_ControllerConstant != nullptr)
    {
        const uint32_t rootID = LayerRootMotionNodeID(context.m_AvatarConstant);
        for (uint32_t j = 0; j < m_ControllerConstant->m_LayerCount && j < count; ++j)
        {
            const kinetra::SkeletonMask* skeletonMask = m_ControllerConstant->m_LayerArray[j]->m_SkeletonMask.Get();
            if (skeletonMask == nullptr)
            {
                m_LayerRootFlags[j] = 1;
                continue;
            }
            bool flag = j == 0 || skeletonMask->m_Count == 0;
            for (uint32_t e = 0; e < skeletonMask->m_Count; ++e)
                if (skeletonMask->m_Data[e].m_PathHash == rootID)
                    flag = skeletonMask->m_Data[e].m_Weight > 0.0f;
            m_LayerRootFlags[j] = flag ? 1 : 0;
        }
    }
    AnimationPlayable::Bind(context);
}

void AnimationLayerMixerPlayable::FreeLayers()
{
    for (kinetra::ValueArrayMask* mask : m_LayerValueMasks)
        kinetra::DestroyValueArrayMask(mask, GetAllocator());
    for (EvaluationOutputBuffers* buffers : m_LayerBuffers)
        DestroyLayerBuffers(buffers, GetAllocator());
    m_LayerValueMasks.free_memory();
    m_LayerRootFlags.free_memory();
    m_LayerBuffers.free_memory();
}

void AnimationLayerMixerPlayable::Unbind()
{
    if (IsBound())
        FreeLayers();
    AnimationPlayable::Unbind();
}

// [SECTION] Layering
void AnimationLayerMixerPlayable::EvaluateAnimation(const AnimatorBindingContext& context,
                                                    const AnimationEvaluationInput& input, AnimationOutputView& view)
{
    const bool human = context.m_Human != 0;
    const kinetra::HumanPoseMask noMask;
    if (GetInputCount() == 1 && !m_LayerRecords.empty() && !m_LayerRecords[0].m_Additive)
    {
        const AnimationLayerRecord& record = m_LayerRecords[0];
        AnimationEvaluationInput child = input;
        child.m_Additive = 0;
        child.m_HumanPoseMask = record.m_HumanPoseMask != nullptr ? record.m_HumanPoseMask : input.m_HumanPoseMask;
        EvaluationOutputBuffers* layer = GetLayerBuffers(0);
        child.m_ValueSource = layer != nullptr ? layer->m_Values : nullptr;
        if (AnimationPlayable* playable = FindAnimationInput(0))
            playable->EvaluateAnimation(context, child, view);
        if (const kinetra::ValueArrayMask* mask = GetLayerValueMask(0))
            kinetra::IntersectMask(*view.m_ValueMask, *mask);
        const kinetra::HumanPoseMask& poseMask = child.m_HumanPoseMask != nullptr ? *child.m_HumanPoseMask : noMask;
        if (human && view.m_HumanPose != nullptr)
            kinetra::ClearHumanPoseUnmasked(*view.m_HumanPose, poseMask);
        if (layer != nullptr)
            CopyLayerBuffers(ViewBuffers(view), *layer, context.m_GenericRootMotion != 0, human, poseMask);
        return;
    }

    kinetra::FillMask(*view.m_ValueMask, 1);
    if (context.HasMotion())
        ResetOutputViewMotion(context, view);
    if (GetInputCount() == 0 || context.m_ValueConstant == nullptr)
    {
        kinetra::InvertMask(*view.m_ValueMask);
        return;
    }
    kinetra::memory::KinetraAllocator temporary(kMemTempJobAlloc);
    kinetra::ValueArray* settled = kinetra::CreateValueArrayCopy(
        IsBound() && m_BoundConstant == context.m_ValueConstant ? m_BoundCounts : kinetra::CountValueArrayTypes(*context.m_ValueConstant),
        *view.m_Values, temporary);
    if (settled == nullptr)
    {
        kinetra::InvertMask(*view.m_ValueMask);
        return;
    }
    // The copy above already settles everything until a layer has blended into the view.
    bool settledCurrent = true;
    for (int i = 0; i < GetInputCount(); ++i)
    {
        const float weight = GetInput(i).weight;
        EvaluationOutputBuffers* buffers = GetLayerBuffers(i);
        AnimationPlayable* playable = FindAnimationInput(i);
        if (!(weight > 0.0f) || buffers == nullptr || playable == nullptr || (size_t)i >= m_LayerRecords.size())
            continue;
        const AnimationLayerRecord& record = m_LayerRecords[(size_t)i];
        kinetra::HumanPoseMask poseMask = record.m_HumanPoseMask != nullptr ? *record.m_HumanPoseMask
                                          : input.m_HumanPoseMask != nullptr ? *input.m_HumanPoseMask
                                                                             : noMask;
        AnimationEvaluationInput child = input;
        child.m_Additive = record.m_Additive;
        child.m_HumanPoseMask = &poseMask;
        child.m_ValueSource = settled;

        // What the layers below settled is this layer's value source.
        if (!settledCurrent)
            kinetra::CopyUnmaskedValues(*view.m_Values, *settled, *view.m_ValueMask);

        AnimationOutputView layer = MakeOutputView(*buffers);
        playable->EvaluateAnimation(context, child, layer);
        view.m_FootIK |= layer.m_FootIK;
        if (const kinetra::ValueArrayMask* mask = GetLayerValueMask(i))
            kinetra::IntersectMask(*layer.m_ValueMask, *mask);
        if (!layer.m_HumanCurves)
            poseMask = kinetra::HumanPoseMask();
        const bool rootAllowed = layer.m_RootMotion && (context.m_Valid || GetLayerRootFlag(i));
        BlendLayerIntoView(weight, context, input, view, layer, record.m_Additive != 0, rootAllowed, &poseMask);
        settledCurrent = false;
        view.m_RootMotion |= layer.m_RootMotion;
        view.m_HumanCurves |= layer.m_HumanCurves;
    }
    kinetra::DestroyValueArray(settled, temporary);
    kinetra::InvertMask(*view.m_ValueMask);
}

void AnimationLayerMixerPlayable::CollectEvents(AnimationClipEventList& events, float weight)
{
    for (int i = 0; i < GetInputCount() && (size_t)i < m_LayerRecords.size(); ++i)
    {
        if (!(m_LayerRecords[(size_t)i].m_Weight > 0.0f))
            continue;
        if (AnimationPlayable* playable = FindAnimationInput(i))
            playable->CollectEvents(events, GetInput(i).weight * weight);
    }
}
