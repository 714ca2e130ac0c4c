// Legacy blending: the contributing states' samples mixed by layer weights into each bound
// property (the masked path for up to 32 active states, the general path beyond), then the
// additive states on top. Transforms are written silently; Animation::Sample sends one
// change notification per affected transform afterwards.
#include "Runtime/Animation/Legacy/LegacyBlending.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    const float kLegacyBlendThreshold = 0.0001f;
    const float kLegacyRotationEpsilon = 0.00001f;
    const float kLegacyDegreesToRadians = 0.017453292f;
    // GetInstantiatedMaterial flag: a renderer-owned copy outside play mode too.
    const int kLegacyMaterialInstanceAnyTime = 1;
    // Weight scratch of up to this many states stays on the stack.
    const size_t kLegacyBlendStackStates = 499;

    // Leaves out additive states because their samples count as offsets from a first key and must
    // not enter the weighted mean.
    bool LegacyContributes(const AnimationState& state)
    {
        return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kLegacyBlendThreshold &&
               state.GetBlendMode() == kAnimationBlend;
    }

    bool LegacyIsAdditive(const AnimationState& state)
    {
        return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kLegacyBlendThreshold &&
               state.GetBlendMode() == kAnimationAdditive;
    }

    // BindCurves fills the table with the same indices as m_BoundCurves. Null means that the state
    // does not drive this property, which is also the answer for a state without a table.
    const void* LegacyCurveOf(const AnimationState& state, size_t bound)
    {
        const AnimationState::SampledCurves* table = state.GetSampledCurves();
        return table != nullptr && bound < table->size() ? (*table)[bound] : nullptr;
    }

    // The cast relies on the bound kind alone, with no check at run time. It holds because
    // BindCurves refuses a curve whose family does not match the bound record's kind.
    Vector3f LegacySampleVector(const void* curve, float time)
    {
        return static_cast<const AnimationCurve<Vector3f>*>(curve)->EvaluateClamped(time);
    }

    Quaternionf LegacyEulerRotation(const Vector3f& degrees)
    {
        return EulerToQuaternion(degrees * kLegacyDegreesToRadians, kRotationOrderZXY);
    }

    // An Euler curve is sampled as angles and converted at once, so states are mixed as
    // quaternions and their angles are never averaged.
    Quaternionf LegacySampleRotation(const void* curve, int32_t kind, float time)
    {
        if (kind == kLegacyBoundEuler)
            return LegacyEulerRotation(LegacySampleVector(curve, time));
        return static_cast<const AnimationCurve<Quaternionf>*>(curve)->EvaluateClamped(time);
    }

    Quaternionf LegacyFirstKeyRotation(const void* curve, int32_t kind)
    {
        if (kind == kLegacyBoundEuler)
            return LegacyEulerRotation(static_cast<const AnimationCurve<Vector3f>*>(curve)->GetKey(0).value);
        return static_cast<const AnimationCurve<Quaternionf>*>(curve)->GetKey(0).value;
    }

    float LegacySampleFloat(const void* curve, float time) { return static_cast<const AnimationCurve<float>*>(curve)->Evaluate(time); }

    // Opposite samples can cancel to almost nothing, and dividing by such a length would give huge
    // or undefined components.
    Quaternionf LegacyNormalizedOrIdentity(const Quaternionf& q)
    {
        const float length = sqrtf(Dot(q, q));
        return length < kLegacyRotationEpsilon ? Quaternionf::identity : q / length;
    }

    // Only the pointer that fits the bound kind is read, so the other may be null. The two
    // unaffected parts are read back first because the silent setter takes all three at once.
    void LegacyWriteTransform(const LegacyBoundCurve& bound, const Vector3f* vector, const Quaternionf* rotation)
    {
        Transform& transform = *static_cast<Transform*>(bound.target);
        Vector3f position = transform.GetLocalPosition();
        Quaternionf localRotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        if (bound.kind == kLegacyBoundPosition)
            position = *vector;
        else if (bound.kind == kLegacyBoundScale)
            scale = *vector;
        else
            localRotation = *rotation;
        transform.SetLocalPositionRotationAndScaleSilently(position, localRotation, scale);
    }

    // Objects whose fields blending wrote re-read them once, when blending moves on to another
    // target and after the last bound curve.
    class LegacyFieldWriteAwake
    {
    public:
        ~LegacyFieldWriteAwake() { Flush(); }
        // A run of writes to one object costs one awake, while writes in the order A, B, A cost
        // three.
        void Wrote(const LegacyBoundCurve& bound)
        {
            if (bound.kind != kLegacyBoundFloat && bound.kind != kLegacyBoundBool)
                return;
            if (m_Target != nullptr && m_Target != bound.target)
                Flush();
            m_Target = bound.target;
            m_TargetID = bound.targetInstanceID;
        }

    private:
        void Flush()
        {
            // The awake of an earlier target may have destroyed it.
            if (m_Target != nullptr && Object::IDToPointer(m_TargetID) == m_Target)
                m_Target->AwakeAfterLoad(kAwakeModeAnimatedValueChanged);
            m_Target = nullptr;
        }

        Object* m_Target = nullptr;
        InstanceID m_TargetID = 0;
    };

    // Scratch for one weight pass: on the stack for small lists.
    struct LegacyBlendScratch
    {
        // Splits one block of 3 × count floats into three arrays: 499 states still fit the stack
        // member, 500 take 1500 floats from the heap. The pointers may aim into this object, so a
        // copy would refer to the source's memory. The stack block is not cleared;
        // NormalizeLayerWeights writes each entry before reading it.
        explicit LegacyBlendScratch(size_t count) : heap(kMemTempAlloc)
        {
            if (count > kLegacyBlendStackStates)
            {
                heap.resize(count * 3, 0.0f);
                weights = heap.data();
            }
            else
                weights = stack;
            groupSums = weights + count;
            groupOf = weights + 2 * count;
        }
        float stack[kLegacyBlendStackStates * 3];
        dynamic_array<float> heap;
        float* weights;
        float* groupSums;
        float* groupOf;  // group index as float: one block for all three
    };

    // Blends one bound curve over states[0..count) with the given weights. With requireSummed
    // only states above the threshold count and nothing is written when none did.
    template<class StateAt, class TakesPart>
    void LegacyBlendBoundCurve(const LegacyBoundCurve& bound, size_t index, size_t count, StateAt&& stateAt, const float* weights,
                         TakesPart&& takesPart, bool requireSummed, LegacyFieldWriteAwake& awake)
    {
        // Both passes share this code: stateAt maps k to a state, and takesPart must be true only
        // for states that have a curve at index, since the curve is sampled without a null test.
        const int32_t kind = bound.kind;
        if (kind == kLegacyBoundNone)
            return;
        int summed = 0;
        if (kind == kLegacyBoundPosition || kind == kLegacyBoundScale)
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            for (size_t k = 0; k < count; ++k)
            {
                const AnimationState& state = stateAt(k);
                if (!takesPart(k) || (requireSummed && !(weights[k] > kLegacyBlendThreshold)))
                    continue;
                sum += LegacySampleVector(LegacyCurveOf(state, index), state.GetWrappedTime()) * weights[k];
                ++summed;
            }
            // Without requireSummed the sum is written even if no state took part, so the caller
            // must leave out properties that nothing drives; BlendMasked does so with its test for
            // an empty mask.
            if (summed > 0 || !requireSummed)
                LegacyWriteTransform(bound, &sum, nullptr);
        }
        else if (kind == kLegacyBoundRotation || kind == kLegacyBoundEuler)
        {
            Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
            for (size_t k = 0; k < count; ++k)
            {
                const AnimationState& state = stateAt(k);
                if (!takesPart(k) || (requireSummed && !(weights[k] > kLegacyBlendThreshold)))
                    continue;
                const Quaternionf sample = LegacySampleRotation(LegacyCurveOf(state, index), kind, state.GetWrappedTime());
                // A quaternion and its negative are the same rotation, so a sample on the far side
                // of the sum gets a negative weight to keep the two from cancelling. The first
                // sample meets a zero sum, gives a dot product of 0 and keeps its sign.
                const float weight = Dot(sum, sample) < 0.0f ? -weights[k] : weights[k];
                sum = sum + sample * weight;
                ++summed;
            }
            if (summed > 0 || !requireSummed)
            {
                const Quaternionf rotation = LegacyNormalizedOrIdentity(sum);
                LegacyWriteTransform(bound, nullptr, &rotation);
            }
        }
        else
        {
            // The remaining kinds, materials and on/off properties included, are summed as plain
            // floats; ApplyLegacyFloat decides how the number reaches the property.
            float sum = 0.0f;
            for (size_t k = 0; k < count; ++k)
            {
                const AnimationState& state = stateAt(k);
                if (!takesPart(k) || (requireSummed && !(weights[k] > kLegacyBlendThreshold)))
                    continue;
                sum += LegacySampleFloat(LegacyCurveOf(state, index), state.GetWrappedTime()) * weights[k];
                ++summed;
            }
            if ((summed > 0 || !requireSummed) && ApplyLegacyFloat(bound, sum))
                awake.Wrote(bound);
        }
    }
}

// Works in three passes: raw weights and a sum for each group, then a factor stored over that sum,
// then scaling to a total of 1. Example: a top layer at 0.3 gets factor 1 and leaves 0.7, so a
// lower layer at weight 1 ends at 0.7. Two top states at weight 1 sum to 2, get factor 0.5 and
// leave nothing for the layers below.
void NormalizeLayerWeights(const AnimationState* const* states, size_t count, const bool* takesPart, float* weights,
                           float* groupSums, float* groupOf)
{
    int group = -1;
    for (size_t k = 0; k < count; ++k)
    {
        // States of one layer must stand next to each other, or the layer would split into several
        // groups. A group in which no state takes part sums to 0 and passes remaining on
        // unchanged.
        if (k == 0 || states[k]->GetLayer() != states[k - 1]->GetLayer())
            groupSums[++group] = 0.0f;
        groupOf[k] = (float)group;
        weights[k] = takesPart[k] ? states[k]->GetWeight() : 0.0f;
        groupSums[group] += weights[k];
    }
    // Each layer takes what it needs of what the layers above left.
    float remaining = 1.0f;
    for (int g = 0; g <= group; ++g)
    {
        const float sum = groupSums[g];
        groupSums[g] = remaining / std::max(sum, 1.0f);
        remaining *= 1.0f - sum;
        // A group sum above 1 makes the remainder negative; written as a negated test, the check
        // also turns NaN into 0.
        if (!(remaining > 0.0f))
            remaining = 0.0f;
    }
    float total = 0.0f;
    for (size_t k = 0; k < count; ++k)
    {
        weights[k] *= groupSums[(int)groupOf[k]];
        total += weights[k];
    }
    // Fills up what the layers left unused: a lone state at weight 0.25 has a total of 0.25, is
    // scaled by 4 and ends at 1.
    const float scale = total > kLegacyBlendThreshold ? 1.0f / total : 0.0f;
    for (size_t k = 0; k < count; ++k)
        weights[k] *= scale;
}

// A custom binding takes the value whatever the kind. Otherwise a field needs an address, the
// active flag needs none, and a material kind carries its property and component packed by
// LegacyBindMaterialProperty, with the material index in bindingData.
bool ApplyLegacyFloat(const LegacyBoundCurve& bound, float value)
{
    if (!IsLegacyMaterialKind(bound.kind) || bound.customBinding != nullptr)
    {
        if (bound.customBinding == nullptr)
        {
            const bool field = bound.kind == kLegacyBoundFloat || bound.kind == kLegacyBoundBool;
            if (!(field && bound.valueAddress != nullptr) && bound.kind != kLegacyBoundGameObjectActive)
                return false;
        }
        SetBoundFloatValue(bound, value);
        return true;
    }
    Renderer* renderer = dynamic_cast<Renderer*>(bound.target);
    const uint64_t materialIndex = bound.bindingData;
    // Binding accepts any material index, so the range is checked here at each write.
    if (renderer == nullptr || materialIndex >= (uint64_t)renderer->GetMaterialCount())
        return false;
    Material* material = renderer->GetInstantiatedMaterial((int)materialIndex, kLegacyMaterialInstanceAnyTime);
    if (material == nullptr)
        return false;
    const uint32_t kind = (uint32_t)bound.kind;
    const int32_t property = (int32_t)((kind >> kLegacyMaterialPropertyShift) & kLegacyMaterialPropertyMask);
    const int component = (int)(kind >> kLegacyMaterialComponentShift);
    switch (kind & kLegacyMaterialLowKindMask)
    {
    case kLegacyBoundMaterialScaleOffset:
        material->SetTextureScaleOffsetComponent(property, component, value);
        return true;
    case kLegacyBoundMaterialVector:
        material->SetColorIndexed(property, component, value);
        return true;
    case kLegacyBoundMaterialFloat:
        material->SetFloat(property, value);
        return true;
    default:
        return false;
    }
}

// Rebuilds the list of contributing states and the records' stateMask, where bit k stands for
// m_ActiveStates[k]. When more states contribute than the list holds, it returns false and leaves
// the previous list and masks untouched.
bool Animation::CollectActiveStates()
{
    AnimationState* collected[kActiveStateCapacity];
    int32_t count = 0;
    size_t next = 0;
    for (; next < m_States.size() && count < kActiveStateCapacity; ++next)
        if (LegacyContributes(*m_States[next]))
            collected[count++] = m_States[next];
    for (; next < m_States.size(); ++next)
        if (LegacyContributes(*m_States[next]))
            return false;
    // The masks depend only on which states are listed and on their curve tables, so an unchanged
    // list keeps them. After making new tables, BindCurves resets m_ActiveStateCount, so a list
    // with any state in it counts as changed.
    if (count == m_ActiveStateCount && std::equal(collected, collected + count, m_ActiveStates))
        return true;
    std::copy(collected, collected + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        uint32_t mask = 0;
        for (int32_t k = 0; k < count; ++k)
            if (LegacyCurveOf(*collected[k], b) != nullptr)
                mask |= 1u << k;
        m_BoundCurves[b].stateMask = mask;
    }
    return true;
}

void Animation::BlendMasked()
{
    const size_t count = (size_t)m_ActiveStateCount;
    float weights[kActiveStateCapacity];
    float groupSums[kActiveStateCapacity];
    float groupOf[kActiveStateCapacity];
    bool takesPart[kActiveStateCapacity];
    LegacyFieldWriteAwake awake;
    uint32_t weightsMask = 0;
    // Writes may deactivate this component and drop the bindings: the size is read every time.
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        // This is a copy because the write below may empty m_BoundCurves while the record is still
        // in use.
        const LegacyBoundCurve bound = m_BoundCurves[b];
        const uint32_t mask = bound.stateMask;
        // Weights depend on the record only through its mask, so neighbouring records with equal
        // masks share one normalization. The first record is forced through because weightsMask
        // starts at 0, which is itself a possible mask.
        if (b == 0 || mask != weightsMask)
        {
            for (size_t k = 0; k < count; ++k)
                takesPart[k] = (mask & (1u << k)) != 0;
            NormalizeLayerWeights(m_ActiveStates, count, takesPart, weights, groupSums, groupOf);
            weightsMask = mask;
        }
        if (mask == 0)
            continue;
        LegacyBlendBoundCurve(
            bound, b, count, [this](size_t k) -> const AnimationState& { return *m_ActiveStates[k]; }, weights,
            [mask](size_t k) { return (mask & (1u << k)) != 0; }, false, awake);
    }
}

void Animation::BlendGeneral()
{
    // Goes over all states and tests each one again for each record, which costs more than the
    // masks but sets no limit on their number. Unlike the masked pass, it skips a state whose
    // normalized weight is 0.0001 or less and writes nothing when no state is left.
    const size_t count = m_States.size();
    LegacyBlendScratch scratch(count);
    dynamic_array<bool> takesPart(kMemTempAlloc);
    takesPart.resize(count, false);
    LegacyFieldWriteAwake awake;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const LegacyBoundCurve bound = m_BoundCurves[b];
        for (size_t k = 0; k < count; ++k)
            takesPart[k] = LegacyContributes(*m_States[k]) && LegacyCurveOf(*m_States[k], b) != nullptr;
        NormalizeLayerWeights(m_States.data(), count, takesPart.data(), scratch.weights, scratch.groupSums, scratch.groupOf);
        LegacyBlendBoundCurve(
            bound, b, count, [this](size_t k) -> const AnimationState& { return *m_States[k]; }, scratch.weights,
            [&takesPart](size_t k) { return takesPart[k]; }, true, awake);
    }
}

void Animation::BlendAdditive()
{
    // Must run after the main blend, because the offsets are added to the transforms' current
    // local values. The weights are not normalized against each other: two states at weight 1 both
    // add their full offset.
    dynamic_array<AnimationState*> additive(kMemTempAlloc);
    for (AnimationState* state : m_States)
        if (LegacyIsAdditive(*state))
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const LegacyBoundCurve bound = m_BoundCurves[b];
        if (!IsLegacyTransformKind(bound.kind))
            continue;
        Transform& transform = *static_cast<Transform*>(bound.target);
        const bool rotation = bound.kind == kLegacyBoundRotation || bound.kind == kLegacyBoundEuler;
        Vector3f vector = bound.kind == kLegacyBoundScale ? transform.GetLocalScale() : transform.GetLocalPosition();
        Quaternionf running = transform.GetLocalRotation();
        bool contributed = false;
        for (const AnimationState* state : additive)
        {
            const void* curve = LegacyCurveOf(*state, b);
            if (curve == nullptr)
                continue;
            const float w = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
            const float time = state->GetWrappedTime();
            if (rotation)
            {
                // The offset from the first key is inverse(first) × sample. Dividing the conjugate
                // by the squared length gives a true inverse even for a key that is not of unit
                // length; a zero key is treated as no rotation.
                const Quaternionf first = LegacyFirstKeyRotation(curve, bound.kind);
                const float firstLength = Dot(first, first);
                const Quaternionf inverse = firstLength > 0.0f ? Conjugate(first) / firstLength : Quaternionf::identity;
                Quaternionf d = inverse * LegacySampleRotation(curve, bound.kind, time);
                // Of the two signs for the same rotation, the one nearer the identity is taken, so
                // the weighted mix goes the short way round. Weight 0 then adds no rotation and
                // weight 1 the whole offset.
                if (d.w < 0.0f)
                    d = -d;
                running = running * LegacyNormalizedOrIdentity(d * w + Quaternionf::identity * (1.0f - w));
            }
            else
            {
                const AnimationCurve<Vector3f>& vectorCurve = *static_cast<const AnimationCurve<Vector3f>*>(curve);
                // With a first key of 2, a sample of 5 and weight 0.5, the component moves by 1.5.
                vector += (vectorCurve.EvaluateClamped(time) - vectorCurve.GetKey(0).value) * w;
            }
            contributed = true;
        }
        if (!contributed)
            continue;
        if (rotation)
        {
            const Quaternionf normalized = LegacyNormalizedOrIdentity(running);
            LegacyWriteTransform(bound, nullptr, &normalized);
        }
        else
            LegacyWriteTransform(bound, &vector, nullptr);
    }
}
