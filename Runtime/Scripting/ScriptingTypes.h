#pragma once
// [SECTION] The handles of the managed world as engine code holds them.
// Every handle is an opaque pointer owned by the managed runtime: classes, methods, fields,
// types and images live for the whole process (engine code may keep them anywhere);
// objects, strings and arrays are collected and may only be kept on the stack or through a
// ScriptingGCHandle. Light: include this, not the runtime's headers.

#include <stdint.h>

#include "Runtime/Core/Managers/ScriptingHooks.h"

struct ScriptingArray;   // a one-dimensional managed array
struct ScriptingField;   // a field of a managed class
struct ScriptingType;    // a type descriptor
struct ScriptingImage;   // an assembly's image ("MorvaEngine.dll")
struct ScriptingDomain;  // the managed runtime's one domain
struct ScriptingThread;  // an attached thread
typedef ScriptingArray* ScriptingArrayPtr;
typedef ScriptingField* ScriptingFieldPtr;
typedef ScriptingType* ScriptingTypePtr;
typedef ScriptingImage* ScriptingImagePtr;
typedef ScriptingDomain* ScriptingDomainPtr;
typedef ScriptingThread* ScriptingThreadPtr;
// A managed exception is a managed object.
typedef ScriptingObjectPtr ScriptingExceptionPtr;

// A resolved managed method: the runtime's descriptor and a second word (always 0 here).
// Every lookup answers the null pair when nothing was found.
struct ScriptingMethod
{
    ScriptingMethodPtr method = nullptr;
    uintptr_t second = 0;

    bool IsNull() const { return method == nullptr; }
    explicit operator bool() const { return method != nullptr; }
    bool operator==(const ScriptingMethod& other) const { return method == other.method && second == other.second; }
};
