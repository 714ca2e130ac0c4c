/*
 * Declares the calls managed script components make into the engine, each taking the managed
 * receiver first. Delayed calls are addressed by method name or all together, while coroutines can
 * also be addressed by their enumerator or their coroutine object.
 */
#pragma once
// Internal calls of MorvaEngine.ManagedBehaviour: invokes, coroutines, the GUI layout flag.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ManagedBehaviourBindings
{
    void Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time);
    // Raises a managed exception, and schedules nothing, when the repeat rate is not valid.
    void InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate);
    void CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName);
    void Internal_CancelInvokeAll(ScriptingObjectPtr self);
    ScriptingBool IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName);
    ScriptingBool Internal_IsInvokingAll(ScriptingObjectPtr self);
    ScriptingObjectPtr StartCoroutine_Auto_Internal(ScriptingObjectPtr self, ScriptingObjectPtr routine);
    ScriptingObjectPtr StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value);
    void StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName);
    void StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine);
    // Takes the coroutine object; the enumerator goes to StopCoroutineViaEnumerator_Auto.
    void StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine);
    void StopAllCoroutines(ScriptingObjectPtr self);
    ScriptingBool get_useGUILayout(ScriptingObjectPtr self);
    void set_useGUILayout(ScriptingObjectPtr self, ScriptingBool value);
}
