/*
 * Gives the engine one set of functions over the scripting runtime, so that callers need only the
 * engine's own pointer types. Most functions are a single runtime call; some first answer for null
 * themselves, and the others leave null to the runtime, so check the one you use. Real work is
 * done in the conversion of managed text to UTF-8, in the native pointer kept inside a wrapper
 * object, and in the liveness walk. That walk must be begun and ended in pairs, because its hooks
 * can stop and restart the world.
 */
#include "Runtime/Scripting/ScriptingApi.h"

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Utilities/UTF16String.h"
#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Scripting/ScriptingCasts.h"

using namespace scripting_detail;

// Handles pass between engine and runtime without conversion, so both the size and the "no handle"
// value have to agree. A change on either side stops the build here.
static_assert(sizeof(ScriptingGCHandleValue) == sizeof(QuoraxGCHandle) && kScriptingGCHandleNone == kQuoraxGCHandleNone,
              "engine holders keep the runtime's handles as they are");
static_assert(sizeof(char16_t) == sizeof(uint16_t), "managed text is UTF-16");

// [SECTION] Strings
ScriptingStringPtr ScriptingStringNew(const char* utf8) { return S(QuoraxStringNew(utf8)); }

// Null text gives a null string, while a length of 0 with valid text still goes to the runtime.
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t bytes)
{
    return utf8 != nullptr ? S(QuoraxStringNewLength(utf8, bytes)) : nullptr;
}

// Converts into a caller's string, so its storage can be reused. A null string and a failed
// allocation both leave it empty, so a caller cannot tell these from an empty managed string.
void ScriptingStringToCoreString(ScriptingStringPtr string, core::string& out)
{
    if (string == nullptr)
    {
        out.clear();
        return;
    }
    // The string's own layout (length at 16, units from 20), read in place.
    const UTF16String view(string);
    const size_t units = (size_t)view.length;
    const uint16_t* chars = view.text;
    size_t bytes = 0;
    // Short strings are converted on the stack and avoid the allocator; longer ones use a
    // temporary heap buffer.
    if (units <= (size_t)kScriptingStringStackUnits)
    {
        // Four bytes for each unit is always enough: one UTF-16 unit needs at most three bytes in
        // UTF-8, and a surrogate pair needs four bytes for its two units. Ten units thus get 40
        // bytes and use at most 30.
        char buffer[4 * kScriptingStringStackUnits];
        ConvertUTF16ToUTF8(chars, units, buffer, bytes);
        out.assign(buffer, bytes);
        return;
    }
    char* buffer = static_cast<char*>(AllocateWithLabel(4 * units, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    if (buffer == nullptr)
    {
        out.clear();
        return;
    }
    ConvertUTF16ToUTF8(chars, units, buffer, bytes);
    // The converter reports the byte count, and assign takes exactly that many, so the buffer
    // needs no terminator. The text must be copied before the buffer is freed.
    out.assign(buffer, bytes);
    FreeWithLabel(buffer, kMemTempAlloc);
}

core::string ScriptingStringToCore(ScriptingStringPtr string)
{
    core::string text(kMemString);
    ScriptingStringToCoreString(string, text);
    return text;
}

// Points into the managed string itself and is no copy, so it is usable only while that string is
// alive.
const uint16_t* ScriptingStringGetChars(ScriptingStringPtr string)
{
    return string != nullptr ? reinterpret_cast<const uint16_t*>(QuoraxStringChars(Q(string))) : nullptr;
}

int32_t ScriptingStringGetLength(ScriptingStringPtr string) { return QuoraxStringLength(Q(string)); }

// [SECTION] Arrays
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, size_t, int32_t length)
{
    // Length 0 is allowed and gives an empty array; a negative length or a missing class is logged
    // and gives null. The unnamed size parameter is ignored.
    if (elementClass == nullptr || length < 0)
    {
        ErrorString(Format("ScriptingArrayNew: no array of %d elements of class '%s'", length,
                           elementClass != nullptr ? ScriptingClassGetName(elementClass) : "(null)")
                        .c_str());
        return nullptr;
    }
    return A(QuoraxArrayNew(Q(elementClass), length));
}

ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int32_t rank)
{
    // Only one-dimensional arrays are supported; a rank of 2, for example, gives null.
    return rank == 1 ? C(QuoraxArrayClassOf(Q(elementClass))) : nullptr;
}

int32_t ScriptingArrayLength(ScriptingArrayPtr array) { return QuoraxArrayLength(Q(array)); }

void ScriptingArraySetElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr element)
{
    *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, sizeof(void*), index)) = element;
}

ScriptingObjectPtr ScriptingArrayGetElement(ScriptingArrayPtr array, int32_t index)
{
    // Elements are read as object pointers, with a stride of one pointer. That fits arrays of
    // reference types only; in an array of value types the bytes would be misread as a pointer.
    return *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, sizeof(void*), index));
}

// [SECTION] Objects
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object) { return C(QuoraxObjectGetClass(Q(object))); }
ScriptingObjectPtr ScriptingValueBox(ScriptingClassPtr valueClass, const void* value) { return O(QuoraxValueBox(Q(valueClass), value)); }
// The value follows a 16-byte object header. The result points into the box, so it must not
// outlive the object, and the object must not be null.
void* ScriptingObjectUnboxAddress(ScriptingObjectPtr object) { return reinterpret_cast<char*>(object) + 16; }

ScriptingMethod ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethod method)
{
    return ScriptingMethodFromDescriptor(M(QuoraxObjectGetVirtualMethod(Q(object), Q(method.method))));
}

namespace
{
    // The first instance field of MorvaEngine.Object.
    void** CachedPointerSlot(ScriptingObjectPtr wrapper) { return reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16); }
}

// Ties a managed wrapper to its native object, or unties it when given null. A null wrapper is
// ignored.
void SetCachedNativePointer(ScriptingObjectPtr wrapper, void* nativeObject)
{
    // The release order makes everything written to the native object before this call visible to
    // a thread that reads the pointer with acquire order.
    if (wrapper != nullptr)
        __atomic_store_n(CachedPointerSlot(wrapper), nativeObject, __ATOMIC_RELEASE);
}

int32_t ScriptingWrapperGetInstanceID(ScriptingObjectPtr wrapper)
{
    // The field is untyped and the cast unchecked. Pass only wrappers of engine Objects: keyboard
    // and notification wrappers keep other kinds of native data in the same field.
    const Object* object = static_cast<const Object*>(GetCachedNativePointer(wrapper));
    // 0 stands for a wrapper with no native object behind it.
    return object != nullptr ? object->GetInstanceID() : 0;
}

// [SECTION] Classes
ScriptingClassPtr ScriptingClassFromImage(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    // A null namespace is taken as the global one, which is the empty string.
    return C(QuoraxClassFromName(Q(image), nameSpace != nullptr ? nameSpace : "", name));
}
// The name, namespace and parent queries accept a null class. The names then come back as "" and
// never as null, so they can go straight into formatted text.
const char* ScriptingClassGetName(ScriptingClassPtr klass) { return klass != nullptr ? QuoraxClassGetName(Q(klass)) : ""; }
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass) { return klass != nullptr ? QuoraxClassGetNamespace(Q(klass)) : ""; }
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass) { return klass != nullptr ? C(QuoraxClassGetParent(Q(klass))) : nullptr; }
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass) { return C(QuoraxClassGetDeclaringClass(Q(klass))); }
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass) { return I(QuoraxClassGetImage(Q(klass))); }
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass) { return QuoraxClassGetAssemblyName(Q(klass)); }

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    // If either class is null the answer is false, so a failed class lookup can be passed in
    // directly.
    return klass != nullptr && other != nullptr && QuoraxClassIsSubclassOf(Q(klass), Q(other), true);
}

bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return klass != nullptr && parent != nullptr && QuoraxClassHasParent(Q(klass), Q(parent));
}

// From here down to the type object lookup, the class goes to the runtime unchecked.
bool ScriptingClassIsValueType(ScriptingClassPtr klass) { return QuoraxClassIsValueType(Q(klass)); }
bool ScriptingClassIsEnum(ScriptingClassPtr klass) { return QuoraxClassIsEnum(Q(klass)); }
bool ScriptingClassIsAbstract(ScriptingClassPtr klass) { return QuoraxClassIsAbstract(Q(klass)); }
bool ScriptingClassIsInterface(ScriptingClassPtr klass) { return QuoraxClassIsInterface(Q(klass)); }
bool ScriptingClassIsGeneric(ScriptingClassPtr klass) { return QuoraxClassIsGeneric(Q(klass)); }
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass) { return QuoraxClassIsGenericInstance(Q(klass)); }
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass) { return QuoraxClassGetTypeAttributes(Q(klass)); }
uint32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass) { return QuoraxClassGetInstanceSize(Q(klass)); }
uint32_t ScriptingClassGetElementSize(ScriptingClassPtr klass) { return QuoraxClassGetElementSize(Q(klass)); }
uint32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass) { return QuoraxClassGetValueSize(Q(klass)); }
ScriptingClassPtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass) { return C(QuoraxClassGetEnumBaseType(Q(klass))); }
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass) { return T(QuoraxClassGetType(Q(klass))); }
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type) { return C(QuoraxClassFromType(Q(type))); }
ScriptingObjectPtr ScriptingClassGetTypeObject(ScriptingClassPtr klass) { return O(QuoraxClassGetTypeObject(Q(klass))); }
ScriptingClassPtr ScriptingClassFromTypeObject(ScriptingObjectPtr type) { return C(QuoraxClassFromTypeObject(Q(type))); }

// Appends to the list without clearing it first, as the field and nested class versions below also
// do. A caller can collect several classes into one list but must empty a reused one itself.
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethod>& out)
{
    const int32_t count = QuoraxClassGetMethodCount(Q(klass));
    for (int32_t i = 0; i < count; ++i)
        out.push_back(ScriptingMethodFromDescriptor(M(QuoraxClassGetMethod(Q(klass), i))));
}

void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out)
{
    const int32_t count = QuoraxClassGetFieldCount(Q(klass));
    for (int32_t i = 0; i < count; ++i)
        out.push_back(F(QuoraxClassGetField(Q(klass), i)));
}

void ScriptingClassGetNestedClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    const int32_t count = QuoraxClassGetNestedClassCount(Q(klass));
    for (int32_t i = 0; i < count; ++i)
        out.push_back(C(QuoraxClassGetNestedClass(Q(klass), i)));
}

ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name)
{
    // A null class or name counts as "not found", the same answer as for an unknown field.
    return klass != nullptr && name != nullptr ? F(QuoraxClassGetFieldFromName(Q(klass), name)) : nullptr;
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return klass != nullptr && attributeClass != nullptr && QuoraxClassHasAttribute(Q(klass), Q(attributeClass));
}

// [SECTION] Methods
ScriptingMethod ScriptingMethodFromDescriptor(ScriptingMethodPtr descriptor)
{
    // The method value only wraps the descriptor pointer. A null descriptor is accepted and kept;
    // the flag, generic and attribute queries below answer 0 or false for it.
    ScriptingMethod method;
    method.method = descriptor;
    return method;
}

const char* ScriptingMethodGetName(ScriptingMethod method) { return QuoraxMethodGetName(Q(method.method)); }
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethod method) { return C(QuoraxMethodGetClass(Q(method.method))); }

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethod method)
{
    // The runtime answers with a class here, so the type is taken from that class. Parameter types
    // are found in the same way.
    return T(QuoraxClassGetType(QuoraxMethodGetReturnClass(Q(method.method))));
}

int32_t ScriptingMethodGetParameterCount(ScriptingMethod method) { return QuoraxMethodGetParameterCount(Q(method.method)); }

ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethod method, int32_t index)
{
    return T(QuoraxClassGetType(QuoraxMethodGetParameterClass(Q(method.method), index)));
}

bool ScriptingMethodIsInstance(ScriptingMethod method) { return QuoraxMethodIsInstance(Q(method.method)); }

uint32_t ScriptingMethodGetFlags(ScriptingMethod method)
{
    // Reads the runtime's method descriptor directly, unlike the neighbouring queries, so this
    // line depends on the descriptor's layout.
    const MethodInfo* info = Q(method.method);
    return info != nullptr ? info->flags : 0;
}

bool ScriptingMethodIsGenericDefinition(ScriptingMethod method)
{
    return method.method != nullptr && QuoraxMethodIsGenericDefinition(Q(method.method));
}

bool ScriptingMethodHasAttribute(ScriptingMethod method, ScriptingClassPtr attributeClass)
{
    return method.method != nullptr && attributeClass != nullptr && QuoraxMethodHasAttribute(Q(method.method), Q(attributeClass));
}

// Target, arguments and result pass through unchanged. The caller's exception slot is handed over
// as an object slot for the runtime to fill, so the caller has to look there as well as at the
// returned object.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethod method, void* target, void** arguments, ScriptingExceptionPtr* exception)
{
    return O(QuoraxRuntimeInvoke(Q(method.method), target, arguments, reinterpret_cast<QuoraxObject**>(exception)));
}

// [SECTION] Fields
const char* ScriptingFieldGetName(ScriptingFieldPtr field) { return field != nullptr ? QuoraxFieldGetName(Q(field)) : ""; }
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field) { return QuoraxFieldGetFlags(Q(field)); }
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field) { return C(QuoraxFieldGetParent(Q(field))); }
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field) { return QuoraxFieldGetOffset(Q(field)); }
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field) { return T(QuoraxFieldGetType(Q(field))); }

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    // A null field or attribute class gives false, matching the class and method versions.
    return field != nullptr && attributeClass != nullptr && QuoraxFieldHasAttribute(Q(field), Q(attributeClass));
}

// [SECTION] Types
int32_t ScriptingTypeGetKind(ScriptingTypePtr type) { return QuoraxTypeGetTypeCode(Q(type)); }
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type) { return C(QuoraxTypeGetClassOrElementClass(Q(type))); }
char* ScriptingTypeGetName(ScriptingTypePtr type) { return QuoraxTypeGetName(Q(type)); }
// Goes to the runtime's own free, so it is for memory the runtime handed out and not for blocks
// from AllocateWithLabel.
void ScriptingFree(void* memory) { QuoraxFree(memory); }

// [SECTION] Images and runtime services
ScriptingImagePtr ScriptingGetCorlibImage() { return I(QuoraxGetCorlib()); }

// The domain is ignored. A null or empty name gives null without asking the runtime.
ScriptingImagePtr ScriptingDomainOpenAssembly(ScriptingDomainPtr, const char* fileName)
{
    // Assemblies are linked in: opening one finds the image its classes name.
    return fileName != nullptr && fileName[0] != '\0' ? I(QuoraxImageFromName(fileName)) : nullptr;
}

const char* ScriptingImageGetName(ScriptingImagePtr image) { return QuoraxImageGetName(Q(image)); }
ScriptingDomainPtr ScriptingDomainGet() { return D(QuoraxDomainGet()); }
ScriptingThreadPtr ScriptingThreadCurrent() { return Th(QuoraxThreadCurrent()); }
// A thread counts as attached when the runtime has a thread record for the caller.
bool ScriptingThreadIsAttached() { return QuoraxThreadCurrent() != nullptr; }
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain) { return Th(QuoraxThreadAttach(Q(domain))); }
void ScriptingThreadDetach(ScriptingThreadPtr thread) { QuoraxThreadDetach(Q(thread)); }
void ScriptingGCStep() { QuoraxGCCollectALittle(); }

// [SECTION] Handles
ScriptingGCHandleValue ScriptingGCHandleNew(ScriptingObjectPtr object, bool pinned) { return QuoraxGCHandleNew(Q(object), pinned); }
// A weak handle does not keep its object alive, so the target must be tested for null at each use.
ScriptingGCHandleValue ScriptingGCHandleNewWeak(ScriptingObjectPtr object) { return QuoraxGCHandleNewWeak(Q(object), false); }
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandleValue handle) { return O(QuoraxGCHandleGetTarget(handle)); }
// A strong handle keeps its object alive until it is freed here.
void ScriptingGCHandleFree(ScriptingGCHandleValue handle) { QuoraxGCHandleFree(handle); }

// [SECTION] Liveness walk
struct ScriptingLivenessState
{
    // The runtime's own walk, which is created and ended together with this state.
    QuoraxLivenessState* walk;
    ScriptingLivenessReport report;
    void* userData;
    // Kept from the start of the walk so that the end can restart the world without the caller
    // passing the hook again.
    ScriptingWorldHook startWorld;
};

namespace
{
    // Fits the runtime's callback to the engine's: the runtime hands back the state as user data,
    // and the caller's own report and user data are taken from it.
    void ForwardLivenessReport(QuoraxObject** objects, int32_t count, void* userData)
    {
        ScriptingLivenessState* state = static_cast<ScriptingLivenessState*>(userData);
        state->report(reinterpret_cast<ScriptingObjectPtr*>(objects), count, state->userData);
    }
}

ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t capacity, ScriptingLivenessReport report,
                                               void* userData, ScriptingWorldHook stopWorld, ScriptingWorldHook startWorld)
{
    // Returns before the world is stopped, so a refused walk leaves nothing to undo, and ending it
    // with null does nothing.
    if (report == nullptr)
        return nullptr;
    // The world stays stopped from here until ScriptingLivenessEnd, so every walk that was begun
    // has to be ended, whatever happens in between.
    if (stopWorld != nullptr)
        stopWorld();
    ScriptingLivenessState* state = MORVA_NEW(ScriptingLivenessState, kMemScriptManager)();
    state->report = report;
    state->userData = userData;
    state->startWorld = startWorld;
    // Comes after the other fields are filled, because the state itself is the callback's user
    // data and has to be ready before any report.
    state->walk = QuoraxLivenessBegin(Q(filter), capacity, &ForwardLivenessReport, state);
    return state;
}

// Adds what is reachable from one object. It can be called for several roots on the same walk; a
// null walk or root is skipped.
void ScriptingLivenessFromRoot(ScriptingLivenessState* walk, ScriptingObjectPtr root)
{
    if (walk != nullptr && root != nullptr)
        QuoraxLivenessFromRoot(walk->walk, Q(root));
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* walk)
{
    if (walk != nullptr)
        QuoraxLivenessFromStatics(walk->walk);
}

void ScriptingLivenessEnd(ScriptingLivenessState* walk)
{
    if (walk == nullptr)
        return;
    QuoraxLivenessEnd(walk->walk);
    // Copied out first, since the state is deleted before the hook runs. The world restarts last,
    // after the walk has ended and its state is freed.
    const ScriptingWorldHook startWorld = walk->startWorld;
    MORVA_DELETE(walk, kMemScriptManager);
    if (startWorld != nullptr)
        startWorld();
}

// [SECTION] Internal calls
void RegisterInternalCall(const char* name, const void* function) { QuoraxAddInternalCall(name, function); }
