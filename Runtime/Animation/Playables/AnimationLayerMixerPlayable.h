#pragma once
// [SECTION] AnimationLayerMixerPlayable: lays its inputs over each other as layers, each
// override or additive, with its weight, human body mask and skeleton mask.
//
// One record per input (kept at the input count; new ones all zero): the human pose mask
// (none: the evaluation input's), the weight (stored even when negative, which the port
// refuses), a byte this mixer does not read, and the additive flag. Bind makes per input the
// layer's buffers, its value mask and whether it may move the root; with a controller
// constant those come from the controller's layers:
//   value mask   every float curve passes; other values pass when the layer has no skeleton
//                mask, or a mask element of weight above 0 names their path (path 0: any
//                such element)
//   root flag    layers without a skeleton mask; otherwise layer 0 or an empty mask, decided
//                by the root-motion node's element when the mask lists it
//
// Evaluation: one override layer goes straight into the caller's view; otherwise each
// layer of positive weight evaluates into its buffers, with the values the lower layers
// settled as its value source, and is blended over the view (job-temporary memory only).
//
// Bind and Unbind on the main thread; evaluation and event collection in the Animator's job.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"

class PlayableGraph;

namespace kinetra
{
    struct ControllerConstant;
}

struct AnimationLayerRecord
{
    const kinetra::HumanPoseMask* m_HumanPoseMask;
    float m_Weight;
    uint8_t m_Unread;
    uint8_t m_Additive;
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    // Allocated in the director's label and added to the graph.
    static AnimationLayerMixerPlayable* Create(PlayableGraph& graph);

    AnimationLayerMixerPlayable();
    ~AnimationLayerMixerPlayable() override;

    bool SetInputConnection(Playable* peer, int port) override;
    void SetInputWeight(int port, float weight) override;
    ScriptingClassPtr GetManagedClass() const override;

    void EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                           AnimationOutputView& view) override;
    void CollectEvents(AnimationClipEventList& events, float weight) override;
    void Bind(const AnimatorBindingContext& context) override;
    void Unbind() override;

    virtual void ReleaseLayers() { OnDestroy(); }
    // The caller keeps index below the input count (checked in debug builds only).
    virtual AnimationLayerRecord* GetLayerRecord(int index);

    void SetControllerConstant(const kinetra::ControllerConstant* constant) { m_ControllerConstant = constant; }
    const kinetra::ValueArrayMask* GetLayerValueMask(int index) const
    {
        return index >= 0 && (size_t)index < m_LayerValueMasks.size() ? m_LayerValueMasks[(size_t)index] : nullptr;
    }
    bool GetLayerRootFlag(int index) const
    {
        return index >= 0 && (size_t)index < m_LayerRootFlags.size() && m_LayerRootFlags[(size_t)index] != 0;
    }
    EvaluationOutputBuffers* GetLayerBuffers(int index) const
    {
        return index >= 0 && (size_t)index < m_LayerBuffers.size() ? m_LayerBuffers[(size_t)index] : nullptr;
    }

private:
    void FreeLayers();

    dynamic_array<EvaluationOutputBuffers*> m_LayerBuffers;
    dynamic_array<kinetra::ValueArrayMask*> m_LayerValueMasks;
    dynamic_array<uint8_t> m_LayerRootFlags;
    dynamic_array<AnimationLayerRecord> m_LayerRecords;
    const kinetra::ControllerConstant* m_ControllerConstant = nullptr;
    const kinetra::ValueArrayConstant* m_BoundConstant = nullptr;
    kinetra::ValueArrayCounts m_BoundCounts;  // of the bound constant, for each frame's settled values
};
