/*
 * Calls script methods on a component's managed instance, either for an engine message or for a
 * method picked by the caller. HandleScriptMessage finds the method in the behaviour's table,
 * turns the native payload into a managed argument and invokes it. CallMethodWithArgument starts
 * from a managed argument instead and fits it to the parameter, or leaves the call to a managed
 * helper. HandleScriptMessage and CallMethodOrStartCoroutine pass a non-null result to
 * StartCoroutineFromResult, but only while the behaviour is still bound to the instance that was
 * called. The collision converters are shared state set through the two setters.
 */
#include "Runtime/Scripting/Behaviour/ScriptMessages.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessage.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

class Collision;
class Collision2D;
class ManagedObject;

namespace
{
    // While a converter is null, its collision messages still reach the script, with a null
    // argument.
    CollisionToManagedFunction s_Collision3D = nullptr;
    CollisionToManagedFunction s_Collision2D = nullptr;

    // ECMA-335 element type codes.
    enum ElementType : int32_t
    {
        // AddConvertedArgument tests kElementBoolean to kElementR8 as one numeric range, so these
        // values matter as well as the names.
        kElementBoolean = 2,
        kElementI4 = 8,
        kElementR4 = 12,
        kElementR8 = 13,
        kElementString = 14,
        kElementValueType = 17,
        kElementClass = 18,
        kElementObject = 28,
    };

    // Gives null both for a null object and for one that is not a script component, so callers
    // need a single test.
    ManagedBehaviour* AsMessageBehaviour(Object* object)
    {
        return object != nullptr && object->Is<ManagedBehaviour>() ? static_cast<ManagedBehaviour*>(object) : nullptr;
    }

    ScriptingClassPtr ParameterClass(ScriptingMethod method, int index)
    {
        ScriptingTypePtr type = ScriptingMethodGetParameterType(method, index);
        return type != nullptr ? ScriptingClassFromType(type) : nullptr;
    }

    // 0 stands for "no kind" and equals none of the ElementType values.
    int32_t KindOfClass(ScriptingClassPtr klass)
    {
        ScriptingTypePtr type = klass != nullptr ? ScriptingClassGetType(klass) : nullptr;
        return type != nullptr ? ScriptingTypeGetKind(type) : 0;
    }

    // second is itself a format string and must take the method name and then the count, as %s and
    // %d in that order.
    void ReportCountMismatch(ManagedBehaviour& behaviour, ScriptingMethod method, const char* second, int count)
    {
        const char* name = ScriptingMethodGetName(method);
        core::string text = Format("Failed to call function %s of class %s\n", name, behaviour.GetScriptClassName().c_str());
        text += Format(second, name, count);
        ErrorStringObject(text.c_str(), behaviour.GetInstanceID());
    }

    // Adds the argument in the parameter's form; false when it cannot take it.
    bool AddConvertedArgument(ScriptingInvocation& invocation, ScriptingMethod method, ScriptingObjectPtr argument)
    {
        // Only parameter 0 is looked at, because the caller comes here just for methods with
        // exactly one parameter and a non-null argument.
        ScriptingTypePtr parameterType = ScriptingMethodGetParameterType(method, 0);
        const int32_t code = parameterType != nullptr ? ScriptingTypeGetKind(parameterType) : 0;
        ScriptingClassPtr parameterClass = parameterType != nullptr ? ScriptingClassFromType(parameterType) : nullptr;
        ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
        if (code >= kElementBoolean && code <= kElementR8)
        {
            const int32_t argumentCode = KindOfClass(argumentClass);
            const void* value = ScriptingObjectUnboxAddress(argument);
            // Equal kinds pass the boxed bytes on unchanged. This is the only way through for
            // kinds such as bool, which have no conversion below.
            if (argumentCode == code)
            {
                invocation.AddStruct(const_cast<void*>(value));
                return true;
            }
            // A double holds every int32 and every float exactly, so going through it loses
            // nothing before the final conversion.
            double number;
            if (argumentCode == kElementR4)
                number = *static_cast<const float*>(value);
            else if (argumentCode == kElementR8)
                number = *static_cast<const double*>(value);
            else if (argumentCode == kElementI4)
                number = *static_cast<const int32_t*>(value);
            else
                return false;
            // An int 3 becomes 3.0 and its bit pattern is passed on. Casting the number itself to
            // int64 would hand over the integer 3, which read as a double is a tiny wrong value.
            if (code == kElementR8 && argumentCode != kElementR8)
            {
                uint64_t bits;
                memcpy(&bits, &number, sizeof(bits));
                invocation.AddInt64((int64_t)bits);  // the runtime reads the value's 8 bytes
                return true;
            }
            if (code == kElementR4 && argumentCode != kElementR4)
            {
                invocation.AddFloat((float)number);
                return true;
            }
            // 2.9 becomes 2 and -2.9 becomes -2.
            if (code == kElementI4 && argumentCode != kElementI4)
            {
                invocation.AddInt((int32_t)number);  // toward zero
                return true;
            }
            // Reached when a number meets a parameter that is neither int, float nor double, such
            // as bool. The caller then falls back to the managed helper.
            return false;
        }
        if (code == kElementString)
        {
            // The string class is known only through the manager; without one the argument is
            // turned down.
            const CommonScriptingClasses* common = GetManagedManagerIfExists() != nullptr ? &GetManagedManagerIfExists()->GetCommonClasses() : nullptr;
            if (common == nullptr || argumentClass != common->string)
                return false;
            invocation.AddObject(argument);
            return true;
        }
        // An object parameter takes any argument as it is, so a boxed number stays boxed.
        if (code == kElementObject)
        {
            invocation.AddObject(argument);
            return true;
        }
        // The classes must be identical, since the raw bytes are handed over and another struct's
        // layout would be misread.
        if (code == kElementValueType)
        {
            if (argumentClass == nullptr || argumentClass != parameterClass)
                return false;
            invocation.AddStruct(ScriptingObjectUnboxAddress(argument));
            return true;
        }
        // Unlike structs, a derived class is accepted here, because only the reference is passed.
        if (code == kElementClass)
        {
            if (argumentClass == nullptr || parameterClass == nullptr || !ScriptingClassIsSubclassOf(argumentClass, parameterClass))
                return false;
            invocation.AddObject(argument);
            return true;
        }
        // Kinds not handled above, and a parameter whose type could not be read, are left to the
        // managed helper.
        return false;
    }
}

// There is one slot, so a later call replaces the earlier converter and null removes it.
void SetCollisionConverter(CollisionToManagedFunction convert3D)
{
    s_Collision3D = convert3D;
}

void SetCollision2DConverter(CollisionToManagedFunction convert2D)
{
    s_Collision2D = convert2D;
}

// The enabled state plays no part in this answer; HandleScriptMessage tests it when the message
// arrives.
bool WillHandleScriptMessage(Object* object, int messageIndex, MessageData&, const EngineMessage&)
{
    ManagedBehaviour* behaviour = AsMessageBehaviour(object);
    return behaviour != nullptr && behaviour->HasInstance() && behaviour->GetMethod(kScriptMethodRowCount + messageIndex);
}

// A script handling only messages 0 and 3 gives 1 + 8 = 9, provided both carry the two options
// tested below.
uint32_t QueryScriptSupportedMessages(ManagedBehaviour& behaviour)
{
    if (!behaviour.HasInstance())
        return 0;
    uint32_t mask = 0;
    const int count = GetSupportedMessageCount();
    // The mask has 32 bits, and shifting 1u by 32 or more would be undefined, so later messages
    // get no bit.
    for (int k = 0; k < count && k < 32; ++k)
    {
        const EngineMessage* message = GetEngineMessageByIndex(k);
        if (message != nullptr && message->HasOption(kMessageSupported) && message->HasOption(kMessageSendToScripts) &&
            behaviour.GetMethod(kScriptMethodRowCount + k))
            mask |= 1u << k;
    }
    return mask;
}

void HandleScriptMessage(Object* object, int messageIndex, MessageData& data)
{
    ManagedBehaviour* behaviour = AsMessageBehaviour(object);
    if (behaviour == nullptr || !behaviour->HasInstance())
        return;
    ScriptingMethod method = behaviour->GetMethod(kScriptMethodRowCount + messageIndex);
    if (!method)
        return;
    const EngineMessage* message = GetEngineMessageByIndex(messageIndex);
    // A disabled behaviour still receives messages unless the message opts out.
    if (!behaviour->GetEnabled() && message != nullptr && message->HasOption(kMessageDontSendToDisabled))
        return;

    // Kept in a local so that it can be compared after the call, when script code may have changed
    // the binding.
    ScriptingObjectPtr instance = behaviour->GetInstance();
    ScriptingInvocation invocation(instance, method);
    invocation.logContext = behaviour->GetInstanceID();
    const TypeRecord* type = data.type;
    // No payload type means no argument is added; the empty branch keeps this case away from the
    // wrapper fallback at the end.
    if (type == nullptr)
    {
    }
    else if (type == ::TypeOf<int>())
        invocation.AddInt(data.GetData<int32_t>());
    else if (type == ::TypeOf<float>())
        invocation.AddFloat(data.GetData<float>());
    else if (type == ::TypeOf<bool>())
        invocation.AddBoolean(data.data != 0);
    else if (type == ::TypeOf<Collision>())
        invocation.AddObject(s_Collision3D != nullptr ? s_Collision3D(data.data) : nullptr);
    else if (type == ::TypeOf<Collision2D>())
        invocation.AddObject(s_Collision2D != nullptr ? s_Collision2D(data.data) : nullptr);
    else if (type == ::TypeOf<ManagedObject>())
    {
        ScriptingObjectPtr argument = static_cast<ScriptingObjectPtr>(data.managedObject);
        ScriptingClassPtr expected = ParameterClass(method, 0);
        ScriptingClassPtr actual = ScriptingObjectGetClass(argument);
        // When either class comes back null the test is passed over, as for a method without a
        // parameter, whose surplus argument is dropped by the clamp below.
        if (expected != nullptr && actual != nullptr && !ScriptingClassIsSubclassOf(actual, expected))
        {
            ErrorStringObject(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                     ScriptingMethodGetName(method), ScriptingClassGetName(expected), ScriptingClassGetName(actual))
                                  .c_str(),
                              behaviour->GetInstanceID());
            return;
        }
        invocation.AddObject(argument);
    }
    else
        invocation.AddObject(GetOrCreateManagedWrapper(reinterpret_cast<Object*>(data.data)));
    // A method declared without the parameter is called without it.
    invocation.ClampArgumentCount();

    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(exception);
    if (exception == nullptr && result != nullptr && behaviour->IsInstanceBoundTo(instance))
        StartCoroutineFromResult(*behaviour, method, result);
}

ScriptingObjectPtr CallMethodWithArgument(ManagedBehaviour& behaviour, ScriptingMethod method, ScriptingObjectPtr argument,
                                          ScriptingExceptionPtr& exception)
{
    // Cleared first, so the early returns below cannot leave the caller with an exception from a
    // previous call.
    exception = nullptr;
    const int32_t count = ScriptingMethodGetParameterCount(method);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingInvocation invocation(instance, method);
    invocation.logContext = behaviour.GetInstanceID();
    // The exception goes back to the caller, which decides about logging;
    // CallMethodOrStartCoroutine logs it itself.
    invocation.logExceptions = false;
    // Null means "no argument" here, so a method with one parameter is refused rather than called
    // with null.
    if (count >= 1 && argument == nullptr)
    {
        ReportCountMismatch(behaviour, method, "Calling function %s with no parameters but the function requires %d.", count);
        return nullptr;
    }
    if (count >= 2)
    {
        ReportCountMismatch(behaviour, method, "Calling function %s with 1 parameter but the function requires %d.", count);
        return nullptr;
    }
    // With count 0 this is skipped and a given argument is silently dropped, so the method runs
    // without it.
    if (count == 1 && !AddConvertedArgument(invocation, method, argument))
    {
        // The helper takes the instance, the method name and the unconverted argument, in that
        // order. Its result and exception are returned just like those of a direct call.
        ScriptingInvocation helper(GetCoreManagedClassLookup()->setupCoroutine_InvokeMember);
        helper.AddObject(instance);
        helper.AddString(ScriptingMethodGetName(method));
        helper.AddObject(argument);
        helper.logContext = behaviour.GetInstanceID();
        helper.logExceptions = false;
        return helper.Invoke(exception);
    }
    return invocation.Invoke(exception);
}

Coroutine* CallMethodOrStartCoroutine(ManagedBehaviour& behaviour, ScriptingMethod method, ScriptingObjectPtr argument)
{
    // Read before the call, since the method may end the binding that is tested afterwards.
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodWithArgument(behaviour, method, argument, exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, behaviour.GetInstanceID());
        return nullptr;
    }
    // A null result also covers calls refused for an argument-count mismatch, which
    // CallMethodWithArgument has already reported.
    if (result == nullptr || !behaviour.IsInstanceBoundTo(instance))
        return nullptr;
    return StartCoroutineFromResult(behaviour, method, result);
}
