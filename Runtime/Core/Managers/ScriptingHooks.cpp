/*
 * Forwards engine calls to managed code through one process-wide table of function pointers, and
 * falls back to a neutral answer where an entry is unset. Most wrappers also test their main
 * argument, so those entries never see null there. ScriptingGCHandle is built on the same table:
 * Acquire, Release and Resolve reach the managed runtime only through its handle wrappers, so they
 * too work with an empty table. Raises format their text into a bounded buffer first, and end in
 * the error log when no entry can throw.
 */
#include "Runtime/Core/Managers/ScriptingHooks.h"

#include <stdarg.h>
#include <stdio.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
// Constant initialization puts the null entries in place before any dynamic initializer runs, so a
// call made during static start-up already gets the fallbacks.
constinit ScriptingHooks s_ScriptingHooks{};
}

ScriptingHooks& GetScriptingHooks()
{
    return s_ScriptingHooks;
}

// [SECTION] Scripts
Object* ScriptingHooks::FindScriptForClass(ScriptingClassPtr klass) const
{
    return findScriptForClass != nullptr && klass != nullptr ? findScriptForClass(klass) : nullptr;
}

Object* ScriptingHooks::FindScriptByClassName(const char* className) const
{
    return findScriptByClassName != nullptr && className != nullptr ? findScriptByClassName(className) : nullptr;
}

const char* ScriptingHooks::ScriptGetName(Object* script) const
{
    const char* name = scriptGetName != nullptr && script != nullptr ? scriptGetName(script) : nullptr;
    // Covers three cases at once: no entry, no script, and an entry that answered null. Callers
    // can use the text without a null test.
    return name != nullptr ? name : "";
}

const char* ScriptingHooks::ScriptGetClassName(Object* script) const
{
    const char* name = scriptGetClassName != nullptr && script != nullptr ? scriptGetClassName(script) : nullptr;
    return name != nullptr ? name : "";
}

ScriptingClassPtr ScriptingHooks::ScriptGetClass(Object* script) const
{
    return scriptGetClass != nullptr && script != nullptr ? scriptGetClass(script) : nullptr;
}

bool ScriptingHooks::ScriptIsEditorScript(Object* script) const
{
    return scriptIsEditorScript != nullptr && script != nullptr && scriptIsEditorScript(script);
}

int ScriptingHooks::ScriptGetStateCode(Object* script) const
{
    // A null script also answers ready (0), so this code alone does not show that a script exists.
    return scriptGetStateCode != nullptr && script != nullptr ? scriptGetStateCode(script) : kScriptStateReady;
}

// [SECTION] Classes
const char* ScriptingHooks::ClassGetName(ScriptingClassPtr klass) const
{
    const char* name = classGetName != nullptr && klass != nullptr ? classGetName(klass) : nullptr;
    return name != nullptr ? name : "";
}

const char* ScriptingHooks::ClassGetNamespace(ScriptingClassPtr klass) const
{
    const char* name = classGetNamespace != nullptr && klass != nullptr ? classGetNamespace(klass) : nullptr;
    return name != nullptr ? name : "";
}

bool ScriptingHooks::ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base) const
{
    // Tested before the entry, so two null classes are not taken as equal by the fallback
    // comparison below.
    if (klass == nullptr || base == nullptr)
        return false;
    // Without the entry the hierarchy is unknown, so only identity can be confirmed: a class
    // matches itself, while a derived class answers false.
    if (classIsSubclassOf == nullptr)
        return klass == base;
    return classIsSubclassOf(klass, base);
}

ScriptingClassPtr ScriptingHooks::ClassForTypeRecord(const TypeRecord* type) const
{
    return classForTypeRecord != nullptr && type != nullptr ? classForTypeRecord(type) : nullptr;
}

const TypeRecord* ScriptingHooks::ClassToTypeRecord(ScriptingClassPtr klass) const
{
    return classToTypeRecord != nullptr && klass != nullptr ? classToTypeRecord(klass) : nullptr;
}

ScriptingClassPtr ScriptingHooks::TypeToClass(ScriptingObjectPtr systemType) const
{
    return typeToClass != nullptr && systemType != nullptr ? typeToClass(systemType) : nullptr;
}

ScriptingClassPtr ScriptingHooks::ObjectGetClass(ScriptingObjectPtr object) const
{
    return objectGetClass != nullptr && object != nullptr ? objectGetClass(object) : nullptr;
}

// [SECTION] Attribute helpers
ScriptingClassPtr ScriptingHooks::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass) const
{
    return getParentTypeDisallowingMultipleInclusion != nullptr && klass != nullptr
               ? getParentTypeDisallowingMultipleInclusion(klass)
               : nullptr;
}

void ScriptingHooks::GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) const
{
    // Unlike the string getters, this does not clear out: what the caller already collected stays,
    // and results are added behind it.
    if (getRequiredComponents != nullptr && klass != nullptr)
        getRequiredComponents(klass, out);
}

// [SECTION] Behaviours
void ScriptingHooks::SetBehaviourScript(Object* behaviour, int32_t scriptID, Object* script, ScriptingClassPtr klass) const
{
    // Only the behaviour is required. A null script or class is passed on, because the entry
    // chooses between them and still records scriptID when the script is missing.
    if (setBehaviourScript != nullptr && behaviour != nullptr)
        setBehaviourScript(behaviour, scriptID, script, klass);
}

void ScriptingHooks::CopyScriptFrom(Object* clone, Object* source) const
{
    if (copyScriptFrom != nullptr && clone != nullptr && source != nullptr)
        copyScriptFrom(clone, source);
}

bool ScriptingHooks::IsDestroyStarted(Object* behaviour) const
{
    return isDestroyStarted != nullptr && behaviour != nullptr && isDestroyStarted(behaviour);
}

ScriptingClassPtr ScriptingHooks::BehaviourGetScriptClass(Object* behaviour) const
{
    return behaviourGetScriptClass != nullptr && behaviour != nullptr ? behaviourGetScriptClass(behaviour) : nullptr;
}

void ScriptingHooks::BehaviourGetScriptFullClassName(Object* behaviour, core::string& out) const
{
    // Cleared before the test so that a reused string cannot keep the name of an earlier behaviour
    // when nothing is written.
    out.clear();
    if (behaviourGetScriptFullClassName != nullptr && behaviour != nullptr)
        behaviourGetScriptFullClassName(behaviour, out);
}

ScriptingObjectPtr ScriptingHooks::BehaviourGetInstance(Object* behaviour) const
{
    return behaviourGetInstance != nullptr && behaviour != nullptr ? behaviourGetInstance(behaviour) : nullptr;
}

void ScriptingHooks::ManagedBehaviourPreUnload(Object* behaviour) const
{
    if (managedBehaviourPreUnload != nullptr && behaviour != nullptr)
        managedBehaviourPreUnload(behaviour);
}

// [SECTION] Liveness walk, wrappers and handles
ScriptingLivenessState* ScriptingHooks::LivenessBegin(ScriptingClassPtr filter, int capacity,
                                                      ScriptingLivenessReport report, void* userData,
                                                      ScriptingWorldHook stopWorld,
                                                      ScriptingWorldHook startWorld) const
{
    // A walk without a report callback would have nowhere to deliver its wrappers, so it is not
    // started. The null state returned makes the later walk and end calls do nothing, and callers
    // can run the whole sequence unchecked. The filter and the world hooks are passed on untested.
    if (livenessBegin == nullptr || report == nullptr)
        return nullptr;
    return livenessBegin(filter, capacity, report, userData, stopWorld, startWorld);
}

void ScriptingHooks::LivenessFromObject(ScriptingLivenessState* state, ScriptingObjectPtr root) const
{
    if (livenessFromObject != nullptr && state != nullptr && root != nullptr)
        livenessFromObject(state, root);
}

void ScriptingHooks::LivenessFromStatics(ScriptingLivenessState* state) const
{
    if (livenessFromStatics != nullptr && state != nullptr)
        livenessFromStatics(state);
}

void ScriptingHooks::LivenessEnd(ScriptingLivenessState* state) const
{
    if (livenessEnd != nullptr && state != nullptr)
        livenessEnd(state);
}

int32_t ScriptingHooks::WrapperInstanceID(ScriptingObjectPtr wrapper) const
{
    return wrapperInstanceID != nullptr && wrapper != nullptr ? wrapperInstanceID(wrapper) : 0;
}

ScriptingObjectPtr ScriptingHooks::GCHandleGetTarget(ScriptingGCHandleValue handle) const
{
    // The empty value is all bits set, not zero, so the test is against the constant; a handle of
    // 0 would be passed to the runtime.
    return gcHandleGetTarget != nullptr && handle != kScriptingGCHandleNone ? gcHandleGetTarget(handle) : nullptr;
}

ScriptingGCHandleValue ScriptingHooks::GCHandleNew(ScriptingObjectPtr object, bool weak) const
{
    return gcHandleNew != nullptr && object != nullptr ? gcHandleNew(object, weak) : kScriptingGCHandleNone;
}

void ScriptingHooks::GCHandleFree(ScriptingGCHandleValue handle) const
{
    if (gcHandleFree != nullptr && handle != kScriptingGCHandleNone)
        gcHandleFree(handle);
}

void ScriptingHooks::SetCachedNativePointer(ScriptingObjectPtr wrapper, void* nativeObject) const
{
    if (setCachedNativePointer != nullptr && wrapper != nullptr)
        setCachedNativePointer(wrapper, nativeObject);
}

// [SECTION] ScriptingGCHandle
ScriptingGCHandleValue ScriptingGCHandle::Acquire(ScriptingObjectPtr target, int newKind)
{
    // The old handle goes first, so acquiring twice does not leak one. Between here and the new
    // handle this holder does not keep target alive, so the caller must hold it.
    Release();
    if (target == nullptr)
        return handle;
    // Only kind 1 is weak. A newKind of 0 with a non-null target therefore gives a strong handle,
    // stored as kind 2.
    const bool weak = newKind == kWeak;
    const ScriptingGCHandleValue made = s_ScriptingHooks.GCHandleNew(target, weak);
    // After Release the holder is already empty, so a failed creation leaves it consistently
    // empty: no handle, kind 0, no object.
    if (made == kScriptingGCHandleNone)
        return handle;
    handle = made;
    kind = weak ? kWeak : kStrong;
    // Stored last with release order: a reader whose acquiring load sees the pointer also sees the
    // handle and kind written above. Weak holders leave it null, since a raw pointer would not
    // follow the object's collection.
    if (!weak)
        __atomic_store_n(&object, target, __ATOMIC_RELEASE);
    return handle;
}

void ScriptingGCHandle::Release()
{
    // Cleared before the handle is freed, because that handle is what keeps the object alive; in
    // the other order a reader could still pick up a pointer to an object no longer held.
    __atomic_store_n(&object, (ScriptingObjectPtr) nullptr, __ATOMIC_RELEASE);
    if (handle != kScriptingGCHandleNone)
        s_ScriptingHooks.GCHandleFree(handle);
    // Reset so that a second Release finds no handle and does not free the same one twice.
    handle = kScriptingGCHandleNone;
    kind = kNone;
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (kind == kStrong)
        return LoadStrongObject();
    // Reached by weak and by empty holders. An empty one passes the none value, which the wrapper
    // turns into null without calling the runtime.
    return s_ScriptingHooks.GCHandleGetTarget(handle);
}

// [SECTION] Strings and raises
void ScriptingHooks::StringToCore(ScriptingStringPtr string, core::string& out) const
{
    out.clear();
    if (stringToCore != nullptr && string != nullptr)
        stringToCore(string, out);
}

namespace
{
    // Formats into the raise's bounded message, then raises through the entry or, unset,
    // logs the message as an error.
    void RaiseFormatted(void (*entry)(const char*), const char* format, va_list arguments)
    {
        // A plain stack array, so nothing is left to free when the entry does not return.
        char message[kScriptingRaiseMessageMaxBytes];
        // vsnprintf ends the text within the buffer: a 6000-byte message keeps its first 5119
        // bytes plus the terminator. The cut counts bytes, so it can fall inside a multi-byte
        // character.
        vsnprintf(message, sizeof(message), format != nullptr ? format : "", arguments);
        if (entry != nullptr)
            entry(message);
        else
            LogMessage(message, 0, "", 0, kLogModeError);
    }
}

void ScriptingHooks::RaiseMorvaException(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    // Control comes back here only when the message was logged instead of raised, so callers need
    // their own return after a raise.
    RaiseFormatted(raiseMorvaException, format, arguments);
    va_end(arguments);
}

void ScriptingHooks::RaiseInvalidOperationException(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(raiseInvalidOperationException, format, arguments);
    va_end(arguments);
}

void ScriptingHooks::RaiseNullReferenceException(const char* message) const
{
    // Takes finished text: no format is expanded here and no length limit is applied, unlike the
    // two formatted raises.
    if (message == nullptr)
        message = "";
    if (raiseNullReferenceException != nullptr)
        raiseNullReferenceException(message);
    else
        LogMessage(message, 0, "", 0, kLogModeError);
}

void ScriptingHooks::DrainMainThreadReleases() const
{
    if (drainMainThreadReleases != nullptr)
        drainMainThreadReleases();
}

void ScriptingHooks::SendReapplyDrivenProperties(Object* rectTransform) const
{
    // Only the entry is tested here; the argument goes through as given, so a null transform would
    // reach the entry. The culling-group call below treats its group, events and count the same
    // way.
    if (sendReapplyDrivenProperties != nullptr)
        sendReapplyDrivenProperties(rectTransform);
}

void ScriptingHooks::SendCullingGroupEvents(ScriptingObjectPtr group, const void* events, int count) const
{
    if (sendCullingGroupEvents != nullptr)
        sendCullingGroupEvents(group, events, count);
}
