#pragma once
// Internal calls of MorvaEngine.Component. The calls that act on the game object raise the
// empty System.NullReferenceException for a component without one, as the fast path does.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ComponentBindings
{
    ScriptingObjectPtr get_transform(ScriptingObjectPtr self);
    ScriptingObjectPtr get_gameObject(ScriptingObjectPtr self);
    ScriptingObjectPtr GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneFurtherThanResultValue);
    ScriptingObjectPtr GetComponent(ScriptingObjectPtr self, ScriptingStringPtr type);
    void GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType, ScriptingObjectPtr resultList);
    ScriptingBool CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag);
    void SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options);
    void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options);
    void BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options);
}
