#pragma once
// [SECTION] AnimationMixerPlayable: mixes its animation inputs by their port weights.
// Inputs of weight 0 (or below) and empty ports take no part. One input of weight exactly 1
// evaluates straight into the caller's view; none clears the view's mask and resets its
// root motion; otherwise each input is evaluated into a temporary view (job-temporary
// memory), or read where it keeps its values when it can hand them over (GetHeldValues),
// and summed, and the missing weight of each written value is filled from the defaults
// (none for an additive layer). Bind counts the constant's entries per list once, for the
// temporaries of every frame after it.
//
// Evaluation runs in the Animator's job.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"

class PlayableGraph;

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    // Allocated in the director's label and added to the graph.
    static AnimationMixerPlayable* Create(PlayableGraph& graph);

    void EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                           AnimationOutputView& view) override;
    void Bind(const AnimatorBindingContext& context) override;
    ScriptingClassPtr GetManagedClass() const override;

    bool GetNormalizeWeights() const { return m_NormalizeWeights != 0; }

private:
    uint8_t m_NormalizeWeights = 0;  // nothing in this system sets it
    const kinetra::ValueArrayConstant* m_BoundConstant = nullptr;
    kinetra::ValueArrayCounts m_BoundCounts;
};
