#include "Runtime/Scripting/ScriptingInvocation.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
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
void ScriptingInvocation::Init(ScriptingMethod resolved, ScriptingObjectPtr object, void* value)
{
    argumentCount = 0;
    method = resolved;
    objectTarget = object;
    valueTarget = value;
    logContext = 0;
    logExceptions = true;
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethod resolved) { Init(resolved, nullptr, nullptr); }
ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethod resolved) { Init(resolved, object, nullptr); }
ScriptingInvocation::ScriptingInvocation(void* value, ScriptingMethod resolved) { Init(resolved, nullptr, value); }

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr object, const char* methodName)
{
    Init(FindMethodByName(ScriptingObjectGetClass(object), methodName, -1, kSearchAnyMethod), object, nullptr);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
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
bool ScriptingInvocation::Reserve(const char* what)
{
    if (argumentCount < kMaxArguments)
        return true;
    ErrorString(Format("ScriptingInvocation: more than %d arguments for %s (%s dropped)", (int)kMaxArguments,
                       method ? ScriptingMethodGetName(method) : "no method", what)
                    .c_str());
    return false;
}

void ScriptingInvocation::AddValue(ArgumentKind kind, uint64_t bits)
{
    argumentKinds[argumentCount] = kind;
    argumentValues[argumentCount] = bits;
    argumentPointers[argumentCount] = &argumentValues[argumentCount];
    ++argumentCount;
}

void ScriptingInvocation::AddPointer(ArgumentKind kind, void* pointer)
{
    argumentKinds[argumentCount] = kind;
    argumentValues[argumentCount] = 0;
    argumentPointers[argumentCount] = pointer;
    ++argumentCount;
}

void ScriptingInvocation::AddBoolean(bool value)
{
    if (Reserve("a boolean"))
        AddValue(kArgumentBoolean, value ? 1 : 0);
}

void ScriptingInvocation::AddInt(int32_t value)
{
    if (Reserve("an int"))
        AddValue(kArgumentInt, (uint64_t)(uint32_t)value);
}

void ScriptingInvocation::AddFloat(float value)
{
    if (!Reserve("a float"))
        return;
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    AddValue(kArgumentFloat, bits);
}

void ScriptingInvocation::AddString(const char* utf8)
{
    if (Reserve("a string"))
        AddPointer(kArgumentString, ScriptingStringNew(utf8));
}

void ScriptingInvocation::AddManagedString(ScriptingStringPtr string)
{
    if (Reserve("a string"))
        AddPointer(kArgumentString, string);
}

void ScriptingInvocation::AddObject(ScriptingObjectPtr object)
{
    if (Reserve("an object"))
        AddPointer(kArgumentObject, object);
}

void ScriptingInvocation::AddStruct(void* value)
{
    if (Reserve("a struct"))
        AddPointer(kArgumentStruct, value);
}

void ScriptingInvocation::AddArray(ScriptingArrayPtr array)
{
    if (Reserve("an array"))
        AddPointer(kArgumentArray, array);
}

void ScriptingInvocation::AddEnum(int32_t value)
{
    if (Reserve("an enum"))
        AddValue(kArgumentEnum, (uint64_t)(uint32_t)value);
}

void ScriptingInvocation::AddInt64(int64_t value)
{
    if (Reserve("an int64"))
        AddValue(kArgumentInt64, (uint64_t)value);
}

void ScriptingInvocation::AddPointerValue(const void* value)
{
    if (Reserve("a pointer"))
        AddValue(kArgumentPointerValue, (uint64_t)(uintptr_t)value);
}

void ScriptingInvocation::AddOutReference(void* slot)
{
    if (Reserve("an out reference"))
        AddPointer(kArgumentOutReference, slot);
}

int32_t ScriptingInvocation::ClampArgumentCount()
{
    const int32_t parameters = ScriptingMethodGetParameterCount(method);
    if (argumentCount > parameters)
        argumentCount = parameters;
    return parameters;
}

// [SECTION] Invocation
ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr& exception)
{
    exception = nullptr;
    if (!method)
        return nullptr;
    // The runtime would read parameters nobody added.
    const int32_t parameters = ScriptingMethodGetParameterCount(method);
    if (argumentCount < parameters)
    {
        ErrorString(Format("ScriptingInvocation: %s takes %d arguments, %d were given; not called", ScriptingMethodGetName(method),
                           (int)parameters, (int)argumentCount)
                        .c_str());
        return nullptr;
    }
    void* target = objectTarget;
    if (target == nullptr && valueTarget != nullptr)
        target = static_cast<char*>(valueTarget) - 16;  // the runtime adds its object header back
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, target, argumentPointers, &exception);
    if (exception == nullptr)
        return result;
    if (logExceptions)
        LogManagedException(exception, logContext);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocation::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(exception);
}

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
    int32_t value;
    memcpy(&value, ScriptingObjectUnboxAddress(result), sizeof(value));
    return value;
}
