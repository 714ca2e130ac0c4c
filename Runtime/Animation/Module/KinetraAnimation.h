#pragma once
// [SECTION] KinetraAnimation: the animation module's IAnimation. Made by the module's
// start-up (in the animation label) and handed to SetIAnimation before any class
// initialiser runs, so the other modules' binding registrants find it; destroyed and
// cleared at shut-down. Holds no data.
// BindSkeletonIndices and RegisterBinding run on the main thread; ComputeSkinPose on a job
// worker after the Animator's evaluation fence, reading its pose and writing only the
// request's matrices.

#include "Runtime/Core/Startup/IAnimation.h"

class KinetraAnimation final : public IAnimation
{
public:
    KinetraAnimation() = default;
    KinetraAnimation(const KinetraAnimation&) = delete;
    KinetraAnimation& operator=(const KinetraAnimation&) = delete;

    // False, silently, with a transform hierarchy or without avatar skeleton; true for no
    // bones; otherwise each hash's node (from node 0) until the first miss, which logs the
    // mismatch naming the avatar and answers false.
    bool BindSkeletonIndices(Animator& animator, const uint32_t* pathHashes, int count, int16_t* skeletonIndices) override;
    // Into the generic binding cache's registry; an index above 30 is refused there.
    void RegisterBinding(const TypeRecord& type, int customBindingIndex, IAnimationBinding& binding) override;
    JobFence* GetEvaluationFence(Animator& animator) override;
    Animator* GetAnimator(GameObject& gameObject) override;
    Object& GetAnimatorObject(Animator& animator) override;
    // Without a pose: the error "no animated pose. thread failure." and identity matrices.
    // Raw requests get the global matrices; others the root-relative ones, times the bind
    // poses with mesh data. A bone index outside the skeleton gets the identity.
    void ComputeSkinPose(const SkinPoseRequest& request) override;
};

// The module's start-up and shut-down steps (AnimationModule.cpp).
void CreateAnimationModuleInterface();
void DestroyAnimationModuleInterface();
