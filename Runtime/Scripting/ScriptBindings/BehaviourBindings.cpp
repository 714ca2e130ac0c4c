/*
 * Converts the managed receiver to its native component and forwards the call. The enabled flag
 * goes through Component, so components that are not Behaviours are accepted as well.
 */
#include "Runtime/Scripting/ScriptBindings/BehaviourBindings.h"

#include "Runtime/Objects/BaseObjects/Behaviour.h"

namespace BehaviourBindings
{
    ScriptingBool get_enabled(ScriptingObjectPtr self)
    {
        return ScriptingBoolFromNative(ScriptingObjectToNative<Morva::Component>(self)->GetEnabled());
    }

    void set_enabled(ScriptingObjectPtr self, ScriptingBool value)
    {
        ScriptingObjectToNative<Morva::Component>(self)->SetEnabled(ScriptingBoolToNative(value));
    }

    ScriptingBool get_isActiveAndEnabled(ScriptingObjectPtr self)
    {
        Morva::Component* component = ScriptingObjectToNative<Morva::Component>(self);
        // The type test must come before the cast; a component that is no Behaviour answers false.
        return ScriptingBoolFromNative(component->Is<Behaviour>() && static_cast<Behaviour*>(component)->IsAddedToManager());
    }
}
