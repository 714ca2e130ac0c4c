#pragma once
// [SECTION] The managed runtime as the engine reaches it.
// Every engine call into the managed runtime goes through these functions (named Scripting,
// subject, verb), so that the runtime stays exchangeable behind them. Nearly all are one-line
// forwarders without locks; the string conversion to engine text and the array element
// address are the only ones with logic of their own. Calls that run managed code go through
// ScriptingInvocation (ScriptingInvocation.h), never through ScriptingMethodInvoke directly.
//
// Layout the conversions rely on (every managed object): a 16-byte header (class, monitor);
// strings: int32 length at 16, UTF-16 units from 20; arrays: length at 24, elements from 32;
// engine-object wrappers: the engine object's address in their first field (offset 16).
//
// Index: strings | arrays | objects | classes | methods | fields | types | images and
// runtime services | handles | liveness walk | internal calls.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// [SECTION] Strings
// Null text gives null.
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t bytes);
// UTF-8 of a managed string (label String); null gives the empty string. The UTF-16 units
// go through a buffer of four bytes per unit: on the stack up to
// kScriptingStringStackUnits units, in TempAlloc memory above.
enum : int32_t { kScriptingStringStackUnits = 499 };
core::string ScriptingStringToCore(ScriptingStringPtr string);
// The same into an existing string (its label and capacity are kept).
void ScriptingStringToCoreString(ScriptingStringPtr string, core::string& out);
const uint16_t* ScriptingStringGetChars(ScriptingStringPtr string);
int32_t ScriptingStringGetLength(ScriptingStringPtr string);  // 0 for null

// [SECTION] Arrays (one-dimensional)
// The element size is not needed by the runtime. A negative length is logged and gives null.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, size_t elementSize, int32_t length);
// Rank 1 only (the runtime has no other arrays): anything else gives null.
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int32_t rank);
int32_t ScriptingArrayLength(ScriptingArrayPtr array);  // 0 for null
// array + 32 + index * elementSize; no bounds check (callers stay below the length).
inline void* ScriptingArrayElementAddress(ScriptingArrayPtr array, size_t elementSize, int32_t index)
{
    return reinterpret_cast<char*>(array) + 32 + (size_t)index * elementSize;
}
// One reference element (8 bytes).
void ScriptingArraySetElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr element);
ScriptingObjectPtr ScriptingArrayGetElement(ScriptingArrayPtr array, int32_t index);

// [SECTION] Objects
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);  // null for null
ScriptingObjectPtr ScriptingValueBox(ScriptingClassPtr valueClass, const void* value);
void* ScriptingObjectUnboxAddress(ScriptingObjectPtr object);  // object + 16
// The override of method that a call on object runs; null when object is null or no instance.
ScriptingMethod ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethod method);
// The engine object behind an engine-object wrapper (its first field); null: none. Inline:
// every binding with an engine-object receiver reads it.
inline void* GetCachedNativePointer(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? __atomic_load_n(reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16), __ATOMIC_ACQUIRE)
                              : nullptr;
}
void SetCachedNativePointer(ScriptingObjectPtr wrapper, void* nativeObject);
// The instance ID of the engine object behind a wrapper (read at the native object + 8);
// 0 for a null wrapper or a cleared native pointer.
int32_t ScriptingWrapperGetInstanceID(ScriptingObjectPtr wrapper);

// [SECTION] Classes
ScriptingClassPtr ScriptingClassFromImage(ScriptingImagePtr image, const char* nameSpace, const char* name);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass);
// The class derives from or implements other (or is other).
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
// The class is parent or derives from it (classes only, no interfaces).
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr parent);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);  // open generic parameters too
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);    // a generic definition
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);  // the type attributes
uint32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
uint32_t ScriptingClassGetElementSize(ScriptingClassPtr klass);
// Bytes of one value of the class in an array or field: 8 for references.
uint32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
// The class's System.Type object and back; null for null.
ScriptingObjectPtr ScriptingClassGetTypeObject(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromTypeObject(ScriptingObjectPtr type);
// Append the class's own members in declaration order.
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethod>& out);
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out);
void ScriptingClassGetNestedClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);
// In the class or its ancestors.
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);

// [SECTION] Methods
ScriptingMethod ScriptingMethodFromDescriptor(ScriptingMethodPtr descriptor);
const char* ScriptingMethodGetName(ScriptingMethod method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethod method);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethod method);
int32_t ScriptingMethodGetParameterCount(ScriptingMethod method);
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethod method, int32_t index);  // null beyond the count
bool ScriptingMethodIsInstance(ScriptingMethod method);
uint32_t ScriptingMethodGetFlags(ScriptingMethod method);  // the runtime's method flags; 0 for none
bool ScriptingMethodIsGenericDefinition(ScriptingMethod method);  // open: never called
bool ScriptingMethodHasAttribute(ScriptingMethod method, ScriptingClassPtr attributeClass);
// The call primitive under ScriptingInvocation: a thrown managed exception lands in
// *exception and null is answered.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethod method, void* target, void** arguments, ScriptingExceptionPtr* exception);

// [SECTION] Fields
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);  // from the object's start; -1 for statics
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);

// [SECTION] Types
int32_t ScriptingTypeGetKind(ScriptingTypePtr type);  // the element-type code
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
// Allocated by the runtime: free it with ScriptingFree.
char* ScriptingTypeGetName(ScriptingTypePtr type);
void ScriptingFree(void* memory);

// [SECTION] Images and runtime services
ScriptingImagePtr ScriptingGetCorlibImage();
// The image of an assembly file name in the domain, or null when it does not open.
ScriptingImagePtr ScriptingDomainOpenAssembly(ScriptingDomainPtr domain, const char* fileName);
const char* ScriptingImageGetName(ScriptingImagePtr image);  // "" for null
ScriptingDomainPtr ScriptingDomainGet();
ScriptingThreadPtr ScriptingThreadCurrent();  // null when not attached
bool ScriptingThreadIsAttached();
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
void ScriptingThreadDetach(ScriptingThreadPtr thread);
// One step of collection (level clean-up).
void ScriptingGCStep();

// [SECTION] Handles (thread-safe); see ScriptingGCHandle.h for the holder.
ScriptingGCHandleValue ScriptingGCHandleNew(ScriptingObjectPtr object, bool pinned);
ScriptingGCHandleValue ScriptingGCHandleNewWeak(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandleValue handle);  // null for none
void ScriptingGCHandleFree(ScriptingGCHandleValue handle);

// [SECTION] Liveness walk: which wrappers managed code still references (unloading unused
// assets). Begin with a filter class (its instances and subclasses' are reported, null:
// every object), a capacity per report and the report (ScriptingHooks.h), and optionally
// the hooks that stop and restart the managed world around the walk; walk; end (reports the
// rest, frees the walk). No collection runs from Begin to End.
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t capacity, ScriptingLivenessReport report,
                                               void* userData, ScriptingWorldHook stopWorld = nullptr,
                                               ScriptingWorldHook startWorld = nullptr);
void ScriptingLivenessFromRoot(ScriptingLivenessState* walk, ScriptingObjectPtr root);
void ScriptingLivenessFromStatics(ScriptingLivenessState* walk);
void ScriptingLivenessEnd(ScriptingLivenessState* walk);

// [SECTION] Internal calls: a native function under its managed name (before the runtime starts).
void RegisterInternalCall(const char* name, const void* function);
