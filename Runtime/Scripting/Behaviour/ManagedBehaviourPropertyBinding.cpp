/*
 * Exposes the enabled state of script components to animation curves as a float property.
 * Registration creates one shared binding object on first use and hands the animation module a
 * reference to it, so the object has to stay alive while the module may use it.
 */
#include "Runtime/Scripting/Behaviour/ManagedBehaviourPropertyBinding.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

namespace
{
    // Curve values this close to 0 count as off.
    constexpr float kEnabledThreshold = 0.001f;

    ManagedBehaviourPropertyBinding* s_BehaviourBinding = nullptr;

    float GetBehaviourEnabled(Object* target, const BoundCurve&)
    {
        return static_cast<ManagedBehaviour*>(target)->GetEnabled() ? 1.0f : 0.0f;
    }

    void SetBehaviourEnabled(Object* target, float value)
    {
        // Both comparisons are strict: 0.001 itself disables, 0.002 and -1 enable, and a NaN fails
        // both tests and disables.
        static_cast<ManagedBehaviour*>(target)->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
    }
}

ManagedBehaviourPropertyBinding::ManagedBehaviourPropertyBinding()
{
    RegisterProperty("m_Enabled", ::TypeOf<bool>(), &GetBehaviourEnabled, &SetBehaviourEnabled);
}

void RegisterManagedBehaviourPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    if (s_BehaviourBinding == nullptr)
        s_BehaviourBinding = MORVA_NEW(ManagedBehaviourPropertyBinding, kMemAnimation)();
    animation->RegisterBinding(*::TypeOf<ManagedBehaviour>(), ManagedBehaviourPropertyBinding::kBindingIndex,
                               *s_BehaviourBinding);
}

void UnregisterManagedBehaviourPropertyBinding()
{
    MORVA_DELETE(s_BehaviourBinding, kMemAnimation);
    // Cleared so that a later registration makes a new binding instead of passing on the freed
    // one.
    s_BehaviourBinding = nullptr;
}
