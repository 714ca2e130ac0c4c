#pragma once
// [SECTION] Animator (class 95): the component that plays an animator controller on its
// game object, optionally through an avatar. First cut: the serialized fields, their reset
// and their stored form (Data/AnimatorTransfer.cpp); binding, evaluation and root motion
// come with the animator runtime, which builds its evaluation set with the avatar transform
// bindings (Evaluation/AvatarEvaluationSet.h) as m_HasTransformHierarchy says and feeds its
// outputs through IAnimationOutputTarget (Playables/AnimationPlayableOutput.h).
//
// Stored form (version 3), after Behaviour's fields, 40 bytes: "m_Avatar", "m_Controller"
// (12 bytes each), "m_CullingMode", "m_UpdateMode" (int32), "m_ApplyRootMotion",
// "m_LinearVelocityBlending", two zero bytes, "m_HasTransformHierarchy",
// "m_AllowConstantClipSamplingOptimization", two zero bytes. The four bools carry
// kDontAnimate. Up to version 2 "m_AnimatePhysics" stood for the physics update mode.

#include <stdint.h>

#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Avatar;
class RuntimeAnimatorController;

enum AnimatorCullingMode : int32_t
{
    kAnimatorAlwaysAnimate = 0,  // any other value: visibility from the renderers
};

enum AnimatorUpdateMode : int32_t
{
    kAnimatorUpdateNormal = 0,
    kAnimatorUpdateAnimatePhysics = 1,  // the fixed step; what "m_AnimatePhysics" meant
    kAnimatorUpdateUnscaledTime = 2,
};

class Animator : public Behaviour
{
    MORVA_OBJECT_CLASS(Animator, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 95, kVersion = 3 };

    Animator(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

    // Culling and update mode 0, no root motion, a transform hierarchy; the references,
    // velocity blending and clip sampling choice stay.
    void Reset() override;

    // Membership in the animator update belongs to the animator runtime.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    AnimatorCullingMode m_CullingMode = kAnimatorAlwaysAnimate;
    AnimatorUpdateMode m_UpdateMode = kAnimatorUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

protected:
    ~Animator() override {}
};
