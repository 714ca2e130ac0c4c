#pragma once
// [SECTION] IAnimation: what other modules ask of the animation module.
// Reached through GetIAnimation() (ModuleInterfaces.h), null while the module is absent;
// modules that expose properties to curves register their IAnimationBinding here at their
// start-up, and only when the module is there.

#include <stdint.h>

class Animator;
class IAnimationBinding;
struct JobFence;
struct TypeRecord;

class IAnimation
{
public:
    // The skeleton index of each bone path hash (int16, -1 for none) for an animator
    // without a transform hierarchy; false when a bone has none.
    virtual bool BindSkeletonIndices(Animator& animator, const uint32_t* pathHashes, int count,
                                     int16_t* skeletonIndices) = 0;
    // Curves of customBindingIndex (20..30) on objects of the class go through binding.
    virtual void RegisterBinding(const TypeRecord& type, int customBindingIndex, IAnimationBinding& binding) = 0;
    // Where the animator's evaluation job fence lives.
    virtual JobFence* GetEvaluationFence(Animator& animator) = 0;
    virtual ~IAnimation() {}
};
