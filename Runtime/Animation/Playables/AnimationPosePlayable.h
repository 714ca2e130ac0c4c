#pragma once
// [SECTION] AnimationPosePlayable: keeps one evaluated output and plays it back. The
// controller's layer pass hands each layer's buffers to PrepareLayer; when a capture was
// requested they are copied in, and every evaluation after that writes the kept output
// (values, mask, root motion, human poses through the layer's mask). The state-machine mixer
// uses it to freeze an interrupted transition. Without motion and a human the kept values and
// mask are all an evaluation writes, so a mixer may read them in place (GetHeldValues).
//
// Bind makes the buffers, Unbind frees them (main thread); playback runs in the Animator's job.

#include <stdint.h>

#include "Runtime/Animation/Playables/AnimationPlayable.h"

class PlayableGraph;

class AnimationPosePlayable : public AnimationPlayable
{
public:
    // Allocated in the director's label and added to the graph.
    static AnimationPosePlayable* Create(PlayableGraph& graph);

    ~AnimationPosePlayable() override;

    void EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                           AnimationOutputView& view) override;
    // The kept pose, when the context has no motion and no human and its lists have counts.
    bool GetHeldValues(const AnimatorBindingContext& context, const kinetra::ValueArrayCounts& counts,
                       const kinetra::ValueArray*& values, const kinetra::ValueArrayMask*& mask) const override;
    // Captures buffers when asked (and given), then the base.
    void PrepareLayer(const AnimatorBindingContext& context, EvaluationOutputBuffers* buffers) override;
    void Bind(const AnimatorBindingContext& context) override;
    void Unbind() override;
    AnimationPosePlayable* AsPosePlayable() override { return this; }

    void RequestCapture() { m_CaptureRequested = 1; }
    bool IsCaptureRequested() const { return m_CaptureRequested != 0; }
    uint8_t GetFootIK() const { return m_FootIK; }
    void SetFootIK(uint8_t footIK) { m_FootIK = footIK; }
    const EvaluationOutputBuffers* GetPoseBuffers() const { return m_PoseBuffers; }

private:
    EvaluationOutputBuffers* m_PoseBuffers = nullptr;
    uint8_t m_CaptureRequested = 0;
    uint8_t m_FootIK = 0;
};
