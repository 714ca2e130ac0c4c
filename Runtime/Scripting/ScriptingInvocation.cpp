/*
 * Carries one call into managed code from method lookup to unpacked result. The constructors hand
 * the method and an optional target to Init, and the arguments sit in parallel arrays of kinds,
 * values and pointers. Invoke passes the pointer array to the runtime, and the other Invoke
 * variants of the class end in it, so exception capture and logging happen in one place. Failure
 * comes back as null, or as false or 0 from the typed variants.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingCasts.h"
#include "Runtime/Scripting/ScriptingInvocationLean.h"

using namespace scripting_detail;

namespace
{
    // Kinds whose bits live in the invocation's own argumentValues. A value kind left out of this
    // list would be copied with a pointer still aimed into the source invocation.
    bool IsValueKind(int32_t kind)
    {
        switch (kind)
        {
            case ScriptingInvocation::kArgumentBoolean:
            case ScriptingInvocation::kArgumentInt:
            case ScriptingInvocation::kArgumentFloat:
            case ScriptingInvocation::kArgumentValue64:
            case ScriptingInvocation::kArgumentEnum:
            case ScriptingInvocation::kArgumentInt64:
            case ScriptingInvocation::kArgumentPointerValue:
            case ScriptingInvocation::kArgumentOtherValue64:
                return true;
            default:
                return false;
        }
    }
}

// [SECTION] Construction
ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr object, const char* methodName)
{
    Init(FindMethodByName(ScriptingObjectGetClass(object), methodName, -1, kSearchAnyMethod), object, nullptr);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
    // No target is stored, so Invoke hands the runtime a null target.
    Init(FindMethodByName(klass, methodName, -1, kSearchAnyMethod), nullptr, nullptr);
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
{
    Init(FindManagedMethod(assemblyName, nameSpace, className, methodName), nullptr, nullptr);
}

ScriptingInvocation::ScriptingInvocation(const ScriptingInvocation& other)
{
    Init(other.method, other.objectTarget, other.valueTarget);
    logContext = other.logContext;
    logExceptions = other.logExceptions;
    CopyArguments(other);
}

ScriptingInvocation& ScriptingInvocation::operator=(const ScriptingInvocation& other)
{
    if (this == &other)
        return *this;
    method = other.method;
    objectTarget = other.objectTarget;
    valueTarget = other.valueTarget;
    logContext = other.logContext;
    logExceptions = other.logExceptions;
    CopyArguments(other);
    return *this;
}

// Value arguments get their pointer rebuilt to this object's own slot, because the source may be
// gone before the call runs. Other kinds share the source's pointer, so what it refers to must
// still be valid at the call.
void ScriptingInvocation::CopyArguments(const ScriptingInvocation& other)
{
    if (this == &other)
        return;
    argumentCount = other.argumentCount;
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        const int32_t kind = other.argumentKinds[i];
        argumentKinds[i] = kind;
        if (IsValueKind(kind))
        {
            uint64_t bits = other.argumentValues[i];
            // Only the low byte counts: 0x101 becomes 1, while 2 becomes 0.
            if (kind == kArgumentBoolean)
                bits = (bits & 0xFF) == 1 ? 1 : 0;  // only a clean true stays true
            argumentValues[i] = bits;
            argumentPointers[i] = &argumentValues[i];
        }
        else
        {
            argumentValues[i] = 0;
            argumentPointers[i] = other.argumentPointers[i];
        }
    }
}

// [SECTION] Arguments
void ScriptingInvocation::ReportTooManyArguments() const
{
    ErrorString(Format("ScriptingInvocation: more than %d arguments for %s; the rest are dropped", (int)kMaxArguments,
                       method ? ScriptingMethodGetName(method) : "no method")
                    .c_str());
}

// Null text adds a null reference, not an empty string.
void ScriptingInvocation::AddString(const char* utf8)
{
    AddPointer(kArgumentString, ScriptingStringNew(utf8));
}

// Drops surplus arguments but returns the method's parameter count, so the caller can still spot
// missing ones. With 3 stored and 1 parameter the count becomes 1 and 1 is returned; with 1 stored
// and 2 parameters the count stays 1 and 2 is returned.
int32_t ScriptingInvocation::ClampArgumentCount()
{
    const int32_t parameters = ScriptingMethodGetParameterCount(method);
    if (argumentCount > parameters)
        argumentCount = parameters;
    return parameters;
}

// [SECTION] Invocation
namespace
{
    [[gnu::noinline, gnu::cold]] void ReportMissingArguments(const MethodInfo* info, int32_t given)
    {
        ErrorString(Format("ScriptingInvocation: %s takes %d arguments, %d were given; not called", info->name,
                           (int)info->parameterCount, (int)given)
                        .c_str());
    }
}

bool InvokeCheckedParameterless(ScriptingMethod method, ScriptingObjectPtr target, int32_t logContext)
{
    return InvokeCheckedParameterlessInline(method, target, logContext);
}

// A null result with a null exception can mean no method, too few arguments, or a managed method
// that returned null. Surplus arguments pass the check here.
ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr& exception)
{
    exception = nullptr;
    const MethodInfo* info = Q(method.method);
    if (info == nullptr)
        return nullptr;
    // The runtime would read parameters nobody added.
    if (argumentCount < info->parameterCount) [[unlikely]]
    {
        ReportMissingArguments(info, argumentCount);
        return nullptr;
    }
    // An object target wins over a value target. A value at 0x1010 is passed as 0x1000, so that
    // adding the 16-byte header lands on the value again.
    void* target = objectTarget;
    if (target == nullptr && valueTarget != nullptr)
        target = static_cast<char*>(valueTarget) - 16;  // the runtime adds its object header back
    QuoraxObject* thrown = nullptr;
    QuoraxObject* result = QuoraxRuntimeInvoke(info, target, argumentPointers, &thrown);
    if (thrown == nullptr) [[likely]]
        return O(result);
    exception = O(thrown);
    if (logExceptions)
        LogManagedException(exception, logContext);
    return nullptr;
}

// The exception object is dropped here, so a throw is visible only through the log, and only when
// logExceptions is set.
ScriptingObjectPtr ScriptingInvocation::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(exception);
}

// Stricter than Invoke: the argument count must match exactly, and a mismatch gives null without a
// log entry.
ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr& exception)
{
    exception = nullptr;
    if (!method || argumentCount != ScriptingMethodGetParameterCount(method))
        return nullptr;
    return Invoke(exception);
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked()
{
    ScriptingExceptionPtr exception = nullptr;
    return InvokeChecked(exception);
}

// Any nonzero byte in the boxed result counts as true. A failed call also gives false, and
// exception tells the two apart only when managed code threw.
bool ScriptingInvocation::InvokeBoolean(ScriptingExceptionPtr& exception)
{
    ScriptingObjectPtr result = Invoke(exception);
    return result != nullptr && *static_cast<const uint8_t*>(ScriptingObjectUnboxAddress(result)) != 0;
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr& exception)
{
    ScriptingObjectPtr result = Invoke(exception);
    if (result == nullptr)
        return 0;
    // Copies the four bytes behind the object header, so the method has to return a 32-bit value.
    int32_t value;
    memcpy(&value, ScriptingObjectUnboxAddress(result), sizeof(value));
    return value;
}
