#pragma once
// [SECTION] ScriptingInvocation: the one way engine code calls a managed method.
// Prepared on the caller's stack with a method and a target, arguments added in order,
// then invoked. A managed exception never crosses into engine code: the call answers null
// (false, 0), the exception lands in the caller's out-slot and, unless the caller cleared
// logExceptions, is logged with its managed stack and the log context's instance ID.
//
//   ScriptingInvocation invocation(wrapper, core->camera_FireOnPreCull);
//   invocation.AddObject(cameraWrapper);
//   invocation.logContext = camera->GetInstanceID();
//   ScriptingExceptionPtr exception = nullptr;
//   invocation.Invoke(exception);
//
// An invocation owns nothing and allocates nothing but what AddString makes (a managed
// string, kept alive by the invocation on the stack): keep it on the stack. The calling
// thread must be attached to the managed runtime (the main thread is).
//
// Argument kinds (argumentKinds) and what the runtime receives for each:
//   0 boolean, 1 int32, 2 float, 3 64-bit value, 8 enum (int32), 9 int64, 10 pointer-sized
//     value, 11 64-bit value: the address of the value's own slot;
//   4 string, 5 object, 7 array: the object itself (may be null);
//   6 struct: the caller's address of the value; 12 out/ref: the caller's slot.
// Kinds 3 and 11 have no Add call; they only arrive in copies of filled invocations.

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptingInvocation
{
    enum : int32_t { kMaxArguments = 12 };
    enum ArgumentKind : int32_t
    {
        kArgumentBoolean = 0,
        kArgumentInt = 1,
        kArgumentFloat = 2,
        kArgumentValue64 = 3,
        kArgumentString = 4,
        kArgumentObject = 5,
        kArgumentStruct = 6,
        kArgumentArray = 7,
        kArgumentEnum = 8,
        kArgumentInt64 = 9,
        kArgumentPointerValue = 10,
        kArgumentOtherValue64 = 11,
        kArgumentOutReference = 12,
    };

    // [SECTION] Construction: no arguments, log context 0, exceptions logged.
    // A static call of a resolved method.
    explicit ScriptingInvocation(ScriptingMethod resolved) { Init(resolved, nullptr, nullptr); }
    // An instance call on an object.
    ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethod resolved) { Init(resolved, object, nullptr); }
    // A call whose target is a value-type value at this address.
    ScriptingInvocation(void* value, ScriptingMethod resolved) { Init(resolved, nullptr, value); }
    // The method by name (any argument count, ancestors searched) in the object's class;
    // the object is the target.
    ScriptingInvocation(ScriptingObjectPtr object, const char* methodName);
    // The method by name in the class; no target.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    // The method by assembly file name, namespace, class and method name; no target.
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);

    // Copies keep their own values (value kinds point at the copy's slots).
    ScriptingInvocation(const ScriptingInvocation& other);
    ScriptingInvocation& operator=(const ScriptingInvocation& other);
    void CopyArguments(const ScriptingInvocation& other);

    // [SECTION] Arguments (a thirteenth is logged and dropped)
    void AddBoolean(bool value) { AddValue(kArgumentBoolean, value ? 1 : 0); }
    void AddInt(int32_t value) { AddValue(kArgumentInt, (uint32_t)value); }
    void AddFloat(float value) { AddValue(kArgumentFloat, __builtin_bit_cast(uint32_t, value)); }
    // A new managed string of the zero-terminated UTF-8 text.
    void AddString(const char* utf8);
    void AddManagedString(ScriptingStringPtr string) { AddPointer(kArgumentString, string); }
    void AddObject(ScriptingObjectPtr object) { AddPointer(kArgumentObject, object); }
    void AddStruct(void* value) { AddPointer(kArgumentStruct, value); }
    void AddArray(ScriptingArrayPtr array) { AddPointer(kArgumentArray, array); }
    void AddEnum(int32_t value) { AddValue(kArgumentEnum, (uint32_t)value); }
    void AddInt64(int64_t value) { AddValue(kArgumentInt64, (uint64_t)value); }
    void AddPointerValue(const void* value) { AddValue(kArgumentPointerValue, (uint64_t)(uintptr_t)value); }
    // The method writes the slot (out and ref parameters): a value's address, or the
    // address of a ScriptingObjectPtr for a reference.
    void AddOutReference(void* slot) { AddPointer(kArgumentOutReference, slot); }

    int32_t GetArgumentCount() const { return argumentCount; }
    void Clear() { argumentCount = 0; }
    // Drops arguments beyond the method's parameter count; answers that count.
    int32_t ClampArgumentCount();

    // [SECTION] Invocation
    // The result object (a box for a value result, null for none); null when the call
    // threw, with the exception in the out-slot (cleared first). A null method calls nothing.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr& exception);
    ScriptingObjectPtr Invoke();
    // Calls only when the argument count equals the method's parameter count; else null.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr& exception);
    ScriptingObjectPtr InvokeChecked();
    // The boolean / int32 in the boxed result; false / 0 when the call threw or gave none.
    bool InvokeBoolean(ScriptingExceptionPtr& exception);
    int32_t InvokeInt(ScriptingExceptionPtr& exception);
    ScriptingObjectPtr InvokeObject(ScriptingExceptionPtr& exception) { return Invoke(exception); }

    // [SECTION] State (plain fields, in this order)
    uint64_t argumentValues[kMaxArguments];
    void* argumentPointers[kMaxArguments];
    int32_t argumentKinds[kMaxArguments];
    int32_t argumentCount;
    ScriptingMethod method;
    ScriptingObjectPtr objectTarget;
    void* valueTarget;  // used when objectTarget is null; the runtime gets this address - 16
    int32_t logContext;  // instance ID named by the log entry of a thrown exception
    bool logExceptions;

private:
    // Built on the stack per call: only what a call reads is written.
    void Init(ScriptingMethod resolved, ScriptingObjectPtr object, void* value)
    {
        argumentCount = 0;
        method = resolved;
        objectTarget = object;
        valueTarget = value;
        logContext = 0;
        logExceptions = true;
    }
    void AddValue(ArgumentKind kind, uint64_t bits)
    {
        if (argumentCount >= kMaxArguments)
            return ReportTooManyArguments();
        argumentKinds[argumentCount] = kind;
        argumentValues[argumentCount] = bits;
        argumentPointers[argumentCount] = &argumentValues[argumentCount];
        ++argumentCount;
    }
    void AddPointer(ArgumentKind kind, void* pointer)
    {
        if (argumentCount >= kMaxArguments)
            return ReportTooManyArguments();
        argumentKinds[argumentCount] = kind;
        argumentValues[argumentCount] = 0;
        argumentPointers[argumentCount] = pointer;
        ++argumentCount;
    }
    void ReportTooManyArguments() const;
};

// [SECTION] The lean call: a parameterless method whose signature was checked when it was
// looked up (the plain rows of a script's method cache), on an object. No arguments are
// prepared; the exception is caught and logged against logContext as by Invoke. False when
// it threw or there is no method. What the update passes make for every script each frame.
bool InvokeCheckedParameterless(ScriptingMethod method, ScriptingObjectPtr target, int32_t logContext);
