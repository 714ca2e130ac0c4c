#pragma once
// [SECTION] Animation (class 111): the legacy animation component, a Behaviour that plays
// clips on its game object. First cut: the serialized fields and their stored form only
// (Data/AnimationTransfer.cpp); playing, blending and culling come with the legacy runtime.
//
// Stored form (version 3), after Behaviour's fields: "m_Animation" (the default clip),
// "m_Animations" (vector of PPtr<AnimationClip>), "m_WrapMode", "m_PlayAutomatically",
// "m_AnimatePhysics", two zero bytes, "m_CullingType". Every read takes the retired culling
// kinds 2 and 3 as 1; a write stores the member as it is. Version 2 stored a bool
// "m_AnimateOnlyIfVisible" in place of the culling type.

#include <stdint.h>

#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AnimationClip;

enum AnimationCullingType : int32_t
{
    kAnimationAlwaysAnimate = 0,
    kAnimationBasedOnRenderers = 1,
    kAnimationCullingRetiredFirst = 2,  // read as kAnimationBasedOnRenderers
    kAnimationCullingRetiredLast = 3,
};

class Animation : public Behaviour
{
    MORVA_OBJECT_CLASS(Animation, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 111, kVersion = 3 };

    Animation(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

    // Membership in the animation update belongs to the legacy runtime.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    PPtr<AnimationClip> m_Animation;
    RecordList<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = false;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = kAnimationAlwaysAnimate;

protected:
    ~Animation() override {}
};
