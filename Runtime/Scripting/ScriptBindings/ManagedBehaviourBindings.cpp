/*
 * Translates managed calls into calls on the native script component: names become C strings for
 * the length of the call, booleans are converted both ways, and bad arguments raise managed
 * exceptions before the engine is asked to do anything. Starting a coroutine, or stopping one
 * given as an object, takes its receiver through ScriptSelf, which checks the type; the other
 * calls use ManagedBehaviourOf.
 */
#include "Runtime/Scripting/ScriptBindings/ManagedBehaviourBindings.h"

#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

namespace
{
    constexpr const char* kStartOnlyOnScripts = "Coroutines can only be started from a ManagedBehaviour";
    constexpr const char* kStopOnlyOnScripts = "Coroutines can only be stopped on a ManagedBehaviour";

    ManagedBehaviour& ManagedBehaviourOf(ScriptingObjectPtr self)
    {
        // The result is dereferenced at once, so this relies on the conversion not handing back
        // null.
        return *ScriptingObjectToNative<ManagedBehaviour>(self);
    }

    // The receiver of a coroutine call: converted, then checked to be a script component
    // (a wrapper of another engine class may arrive through a managed cast).
    ManagedBehaviour& ScriptSelf(ScriptingObjectPtr self, const char* notAScriptMessage)
    {
        // Converted to plain Object first, so that the real type can be tested before the downcast
        // below.
        Object* object = ScriptingObjectToNative<Object>(self);
        // An object without an instance ID is turned down with the same message as one of another
        // class. The cast after this relies on the raise not returning.
        if (object->GetInstanceID() == kInstanceIDNone || !object->Is<ManagedBehaviour>())
            RaiseArgumentException("%s", notAScriptMessage);
        return *static_cast<ManagedBehaviour*>(object);
    }
}

namespace ManagedBehaviourBindings
{
    void Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
    {
        ScriptingStringArgument name(methodName);
        // The last argument is the repeat rate; 0 asks for a single call and so does not pass the
        // rate check of InvokeRepeating.
        ManagedBehaviourOf(self).InvokeDelayed(name.c_str(), time, 0.0f);
    }

    void InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate)
    {
        ScriptingStringArgument name(methodName);
        ManagedBehaviour& behaviour = ManagedBehaviourOf(self);
        // Checked before InvokeDelayed, so a refused rate leaves nothing scheduled.
        if (!ManagedBehaviour::IsValidInvokeRate(repeatRate))
            RaiseMorvaException("Invoke repeat rate has to be larger than 0.00001F)");
        behaviour.InvokeDelayed(name.c_str(), time, repeatRate);
    }

    void CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
    {
        ScriptingStringArgument name(methodName);
        ManagedBehaviourOf(self).CancelInvoke(name.c_str());
    }

    void Internal_CancelInvokeAll(ScriptingObjectPtr self) { ManagedBehaviourOf(self).CancelInvokeAll(); }

    ScriptingBool IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
    {
        ScriptingStringArgument name(methodName);
        return ScriptingBoolFromNative(ManagedBehaviourOf(self).IsInvoking(name.c_str()));
    }

    ScriptingBool Internal_IsInvokingAll(ScriptingObjectPtr self) { return ScriptingBoolFromNative(ManagedBehaviourOf(self).IsInvokingAny()); }

    ScriptingObjectPtr StartCoroutine_Auto_Internal(ScriptingObjectPtr self, ScriptingObjectPtr routine)
    {
        // The routine is checked before the receiver, so when both are bad the null routine is
        // what gets reported.
        ScriptingNullCheck(routine);
        return StartCoroutineFromEnumerator(ScriptSelf(self, kStartOnlyOnScripts), routine);
    }

    ScriptingObjectPtr StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value)
    {
        // The null check takes an object pointer, hence the cast; it runs before the name is
        // converted, so a null name is never looked up as a method.
        ScriptingNullCheck(reinterpret_cast<ScriptingObjectPtr>(methodName));
        ManagedBehaviour& behaviour = ScriptSelf(self, kStartOnlyOnScripts);
        ScriptingStringArgument name(methodName);
        return StartCoroutineByName(behaviour, name.c_str(), value);
    }

    void StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
    {
        ScriptingStringArgument name(methodName);
        StopCoroutineByName(ManagedBehaviourOf(self), name.c_str());
    }

    void StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
    {
        ScriptingNullCheck(routine);
        StopCoroutineByEnumerator(ScriptSelf(self, kStopOnlyOnScripts), routine);
    }

    void StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
    {
        // Here routine is the managed coroutine object, not an enumerator. One without a native
        // record is reported just like a null argument.
        Coroutine* coroutine = GetNativeCoroutine(routine);
        if (coroutine == nullptr)
            ScriptingNullCheck(nullptr);
        ::StopCoroutine(ScriptSelf(self, kStopOnlyOnScripts), coroutine);
    }

    // The leading :: selects the engine function rather than this binding of the same name.
    void StopAllCoroutines(ScriptingObjectPtr self) { ::StopAllCoroutines(ManagedBehaviourOf(self)); }

    ScriptingBool get_useGUILayout(ScriptingObjectPtr self) { return ScriptingBoolFromNative(ManagedBehaviourOf(self).GetUseGUILayout()); }

    void set_useGUILayout(ScriptingObjectPtr self, ScriptingBool value) { ManagedBehaviourOf(self).SetUseGUILayout(ScriptingBoolToNative(value)); }
}
