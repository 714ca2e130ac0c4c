#pragma once
// [SECTION] ManagedBehaviourPropertyBinding: the animation binding of script components.
// It binds one property, "m_Enabled", as a bool: a curve value above 0.001 or below -0.001
// enables the behaviour, anything between disables it; object-reference curves and other
// field names are not taken (the binding cache's script fields serve those).
// Made and registered under custom binding kind 24 for ManagedBehaviour by the script
// component's class start-up, only while the animation module is there; freed at its
// clean-up.

#include "Runtime/Core/Objects/GenericPropertyBinding.h"

class ManagedBehaviourPropertyBinding final : public GenericPropertyBinding
{
public:
    enum : int { kBindingIndex = 24 };

    ManagedBehaviourPropertyBinding();
};

void RegisterManagedBehaviourPropertyBinding();
void UnregisterManagedBehaviourPropertyBinding();
