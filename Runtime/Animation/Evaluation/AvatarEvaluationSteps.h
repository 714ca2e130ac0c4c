#pragma once
// [SECTION] The avatar steps of a frame: root motion with foot pivoting, the advance of the
// stored root, the human pass (human pose into the human skeleton, foot stabilisation and
// feet spacing on the foot goals), the IK pass and the transfer of the human skeleton pose
// onto the avatar skeleton. Each reads and writes the records of one animator's evaluation
// set; the humanoid ones return at once for an avatar without a human or without human
// skeleton nodes, or without the records they need.
// The caller guarantees a validated avatar constant. A human-skeleton node whose avatar node
// is -1 is not written; without an avatar node for human node 0 the root step is skipped.
// A zero delta time gives zero foot speeds, no pivot velocity and feet that stay.
//
// Order (the Animator's): EvaluateRootMotionPivot in the job of the state-machine pass,
// AdvanceAvatarX after the root motion; in the write pass EvaluateHumanPass, then, while the
// workspace's pose-pending flag is set, EvaluateIKPass and TransferHumanToAvatar.
// Poses: the output's m_HumanPose is the animated pose the graph always writes (its goals
// carry the IK targets); m_SecondHumanPose the layered one, written by the graph only when
// more than one layer evaluates, which places the hips.

#include "Runtime/Animation/Kinetra/Vectors.h"

struct AvatarEvaluationSet;

namespace kinetra
{
    struct MotionOutput;
}

// True for an avatar with a human whose skeleton has nodes.
bool IsHumanoidSet(const AvatarEvaluationSet& set);
// The human's scale for a humanoid set, else 1.
float HumanScaleOf(const AvatarEvaluationSet& set);

// t = velocity × delta time, q = exp(angular velocity × delta time).
kinetra::xform GetMotionDeltaX(const kinetra::MotionOutput& motion);
// The stored root moved by this frame's motion (scaled by the human scale for a humanoid).
void AdvanceAvatarX(AvatarEvaluationSet& set);

void EvaluateRootMotionPivot(AvatarEvaluationSet& set);
// singleLayer: the animated pose alone drives the skeleton (no layered second pose).
void EvaluateHumanPass(AvatarEvaluationSet& set, bool singleLayer);
void EvaluateIKPass(AvatarEvaluationSet& set, bool firstPass);
void TransferHumanToAvatar(AvatarEvaluationSet& set);
