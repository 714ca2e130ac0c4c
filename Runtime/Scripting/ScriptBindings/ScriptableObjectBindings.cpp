/*
 * Passes ScriptableObject creation on to the managed behaviour code; only the class name is
 * converted here.
 */
#include "Runtime/Scripting/ScriptBindings/ScriptableObjectBindings.h"

#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

namespace ScriptableObjectBindings
{
    void Internal_CreateScriptableObject(ScriptingObjectPtr self) { BindScriptableObjectCreatedWithNew(self); }

    ScriptingObjectPtr CreateInstance(ScriptingStringPtr className)
    {
        ScriptingStringArgument name(className);
        return CreateScriptableObjectByName(name.c_str());
    }

    // The type object is passed on as it is, without a check for null.
    ScriptingObjectPtr CreateInstanceFromType(ScriptingObjectPtr type) { return CreateScriptableObjectFromClass(type, true); }
}
