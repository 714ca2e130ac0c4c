// Invoke, InvokeRepeating, CancelInvoke and IsInvoking of script components. The engine keeps
// no list of its own: each pending invoke is one delayed-call record with the shared callback
// below (which tells invokes apart from coroutine waits and Start) and an owned copy of the
// method name.

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    constexpr float kMinimumInvokeRate = 0.00001f;
    constexpr int kInvokeMode = kDelayedCallFixedStep | kDelayedCallFrame;

    // A null name is stored as an empty string, so the later strcmp has terminated text to read.
    // "Fire" takes 5 bytes, 4 for the letters and 1 for the terminator.
    char* CopyMethodName(const char* name)
    {
        const size_t length = name != nullptr ? strlen(name) : 0;
        char* copy = static_cast<char*>(MORVA_MALLOC(kMemScriptManager, length + 1));
        if (length != 0)
            memcpy(copy, name, length);
        copy[length] = '\0';
        return copy;
    }

    // Must use the label CopyMethodName allocated with. It is handed to Schedule together with the
    // copy.
    void FreeInvokeMethodName(void* userData)
    {
        FreeWithLabel(userData, kMemScriptManager);
    }

    // userData is the record's own copy and matchData the name searched for; the whole name must
    // match, including case.
    bool InvokeMethodNameEquals(void* userData, void* matchData)
    {
        return strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0;
    }
}

// The cast is unchecked and relies on this callback being scheduled with a ManagedBehaviour's ID,
// as InvokeDelayed does. The method is looked up by name at each run, so a record needs to keep
// only the name.
int InvokeDelayedCallback(Object* object, void* userData)
{
    ManagedBehaviour* behaviour = static_cast<ManagedBehaviour*>(object);
    ScriptingObjectPtr instance = behaviour->GetInstance();
    if (instance == nullptr)
        return 1;
    // Static or instance, but without parameters; a miss stays silent on every run.
    ScriptingMethod method = FindMethodByName(ScriptingObjectGetClass(instance), static_cast<const char*>(userData), 0,
                                              kSearchAnyMethod);
    if (!method)
        return 1;
    // A static method is invoked with a null instance.
    ScriptingInvocation invocation(ScriptingMethodIsInstance(method) ? instance : nullptr, method);
    invocation.logContext = behaviour->GetInstanceID();
    invocation.Invoke();
    return 1;
}

// Zero is accepted as a separate case. 0.5 and 0 pass, while -1 and 0.00001 itself fail.
bool ManagedBehaviour::IsValidInvokeRate(float rate)
{
    return rate > kMinimumInvokeRate || rate == 0.0f;
}

// The rate is tested before the name is copied, so a refused call allocates nothing.
bool ManagedBehaviour::InvokeDelayed(const char* methodName, float time, float rate)
{
    if (!IsValidInvokeRate(rate))
        return false;
    GetDelayedCallManager().Schedule(&InvokeDelayedCallback, GetInstanceID(), CopyMethodName(methodName), &FreeInvokeMethodName,
                                     time, kInvokeMode, rate);
    return true;
}

// A null name is searched for as an empty one, matching how CopyMethodName stores it. The
// const_cast does no harm, as the matcher only reads.
void ManagedBehaviour::CancelInvoke(const char* methodName)
{
    GetDelayedCallManager().Cancel(GetInstanceID(), &InvokeDelayedCallback, &InvokeMethodNameEquals,
                                   const_cast<char*>(methodName != nullptr ? methodName : ""));
}

// Without a matcher, the object and the callback alone select the records.
void ManagedBehaviour::CancelInvokeAll()
{
    GetDelayedCallManager().Cancel(GetInstanceID(), &InvokeDelayedCallback, nullptr, nullptr);
}

// Uses the same matching as CancelInvoke, so the two agree on which records a name covers.
bool ManagedBehaviour::IsInvoking(const char* methodName) const
{
    return GetDelayedCallManager().HasCall(GetInstanceID(), &InvokeDelayedCallback, &InvokeMethodNameEquals,
                                           const_cast<char*>(methodName != nullptr ? methodName : ""));
}

bool ManagedBehaviour::IsInvokingAny() const
{
    return GetDelayedCallManager().HasCall(GetInstanceID(), &InvokeDelayedCallback, nullptr, nullptr);
}
