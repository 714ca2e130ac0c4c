#pragma once
// [SECTION] Mixing root-motion records: the weighted sum of a mixer and the layer blend of a
// layer mixer.
// Which parts of a MotionOutput an operation touches follows the root-motion flag r, the
// human flag h and the human pose mask:
//   root part (velocities, gravity weight, body/current/start/stop)  r, or h and mask bit 0
//   target transform                                                   h and mask bit 0
//   left foot (delta, linear and angular speed)                        h and mask bit 56
//   right foot                                                         h and mask bit 57
//   horizontal-motion weight                                           h
// Foot speeds are never averaged: a sum or blend keeps the larger one.

#include "Runtime/Animation/Kinetra/MuscleClip.h"

namespace kinetra
{
    struct HumanPoseMask;

    // Prepares a sum: velocities, translations and rotations all zero, scales one, speeds
    // and weights 0; the delta time stays.
    void ZeroMotionOutput(MotionOutput& output);
    void AccumulateMotionOutput(MotionOutput& sum, const MotionOutput& input, bool rootMotion, bool human,
                                const HumanPoseMask& mask, float weight);
    // Fills the missing weight 1 − total with identity rotations and divides the weights by
    // the total; translations, velocities and speeds stay as summed.
    void FinishMotionOutput(MotionOutput& sum, bool rootMotion, bool human, const HumanPoseMask& mask,
                            float totalWeight);
    // Override blend of one layer; from weight 1 on a copy of the gated parts.
    void BlendMotionOutputLayer(MotionOutput& destination, const MotionOutput& layer, bool rootMotion, bool human,
                                const HumanPoseMask& mask, float weight);
}
