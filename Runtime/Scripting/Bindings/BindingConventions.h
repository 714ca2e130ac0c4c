#pragma once
// [SECTION] What every internal call does with its arguments and results.
// A binding converts its managed arguments, checks them, calls one engine operation and
// converts the result. Misuse raises a managed exception before the engine operation runs;
// nothing a binding holds (engine strings, temporary buffers) may outlive the raise, so
// hold them in RAII objects such as ScriptingStringArgument.
//
//   int32_t get_width(ScriptingObjectPtr self)
//   {
//       Texture* texture = ScriptingObjectToNative<Texture>(self);  // null / destroyed: raises
//       return texture->GetWidth();
//   }
//
// Receivers and required engine-object arguments: ScriptingObjectToNative<T>. Optional
// ones (assigning a clip, a material ... or none): ScriptingOptionalObjectToNative<T>.
// Objects passed on by instance ID: ScriptingWrapperGetInstanceID (0 for null/destroyed).
// Pointer-wrapper receivers (a managed class owning one native structure through its first
// field): ScriptingPointerWrapperToNative<T>, "GetRef" unless the class has its own text.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRaise.h"

class Object;

// [SECTION] Engine objects and pointer wrappers
// The engine object behind a wrapper; System.NullReferenceException (empty message) for a
// null reference or a destroyed object.
template<class T>
T* ScriptingObjectToNative(ScriptingObjectPtr wrapper)
{
    void* native = GetCachedNativePointer(wrapper);
    if (native == nullptr)
        RaiseNullExceptionForObject();
    return static_cast<T*>(native);
}

// The engine object behind a wrapper, or null for a null reference or a destroyed object.
template<class T>
T* ScriptingOptionalObjectToNative(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(GetCachedNativePointer(wrapper));
}

// The text pointer-wrapper receivers raise with when the wrapper or its structure is gone.
constexpr const char* kPointerWrapperNullMessage = "GetRef";

// The native structure a pointer wrapper owns (its first field); a null reference or a
// freed structure raises System.NullReferenceException with the message.
template<class T>
T* ScriptingPointerWrapperToNative(ScriptingObjectPtr wrapper, const char* message = kPointerWrapperNullMessage)
{
    void* native = GetCachedNativePointer(wrapper);
    if (native == nullptr)
        RaiseNullReferenceException("%s", message);
    return static_cast<T*>(native);
}

// [SECTION] Engine objects made from script
// Binds object to the managed object whose constructor is running (its wrapper from now on),
// then completes it with the after-load step in mode 4. Make, reset and initialise the
// object first; a binding that refuses deletes the object before it raises.
void CompleteObjectCreatedFromScript(ScriptingObjectPtr wrapper, Object& object);

// [SECTION] Booleans
// Managed booleans cross as 32-bit integers: any non-zero value is true and is stored as 1.
typedef int32_t ScriptingBool;
inline bool ScriptingBoolToNative(ScriptingBool value) { return value != 0; }
inline ScriptingBool ScriptingBoolFromNative(bool value) { return value ? 1 : 0; }

// [SECTION] String arguments
// The UTF-8 text of a managed string argument for the length of the call: a null string is
// "", the text is NUL-terminated. Up to kScriptingStringStackUnits units it is transcoded
// into the holder itself (keep the holder on the stack: no allocation); longer strings go
// into a TempAlloc buffer that the destructor frees, also when the binding leaves by a raise.
// The text dies with the holder: an engine operation that keeps it copies it.
class ScriptingStringArgument
{
public:
    explicit ScriptingStringArgument(ScriptingStringPtr string);
    ~ScriptingStringArgument();
    ScriptingStringArgument(const ScriptingStringArgument&) = delete;
    ScriptingStringArgument& operator=(const ScriptingStringArgument&) = delete;

    const char* c_str() const { return m_Text; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    // An engine string holding a copy of the text (in the string's label).
    void CopyTo(core::string& out) const;

private:
    const char* m_Text;
    char* m_Heap;
    size_t m_Size;
    char m_Inline[4 * kScriptingStringStackUnits + 1];
};

// [SECTION] Arrays and lists received
// The elements of elementSize bytes a binding may read from array when the caller says
// count: count clamped to 0 .. the array's bytes / elementSize (0 for a null array), so a
// caller's count never reads past the managed array, whatever its element type.
int32_t ScriptingArrayClampCount(ScriptingArrayPtr array, int32_t count, size_t elementSize);
// A managed List<T>: its backing array (null for a null list) and its count field. Setting the
// count grows the backing array to hold it (elements kept) or clears the dropped tail.
ScriptingArrayPtr ScriptingListGetItems(ScriptingObjectPtr list);
void ScriptingListSetCount(ScriptingObjectPtr list, int32_t count);
// The list's count clamped to what its backing array holds of elementSize-byte elements
// (0 for a null list), with its first element: the part a binding may read in place.
const void* ScriptingListReadInPlace(ScriptingObjectPtr list, size_t elementSize, int32_t& count);

// [SECTION] Results
// A managed List<T> passed in to be filled (items at 16, count at 24, version at 28). A null
// list raises System.ArgumentException "The results list cannot be null". A backing array
// shorter than count is replaced by a new array of exactly count elements of elementClass
// (old elements are not kept); a long enough one is reused and elements past count keep
// what they held. The results are copied in from index 0, the count becomes count and the
// version rises by one. A negative count is taken as 0.
constexpr const char* kResultsListNullMessage = "The results list cannot be null";
// Reference elements (stored one by one).
void FillResultsList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const ScriptingObjectPtr* objects, int32_t count);
// Value elements of elementSize bytes each, copied as they are.
void FillResultsList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, size_t elementSize, const void* values,
                     int32_t count);

// The same procedure in two steps, for a binding that writes the elements itself (a field
// of each record, say): the backing array's first element with room for count elements
// (null when no array could be made; the list is then unchanged), then the count and
// version. A negative count is taken as 0 by both.
void* BeginResultsList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, size_t elementSize, int32_t count);
void EndResultsList(ScriptingObjectPtr list, int32_t count);

// A caller-supplied array to fill: null raises through ScriptingNullCheck ("(null)"), an
// array shorter than count raises System.ArgumentException with tooShortMessage. Otherwise
// elements 0 to count - 1 are written, later ones are left as they were; answers count.
int32_t FillCallerArray(ScriptingArrayPtr array, const ScriptingObjectPtr* objects, int32_t count, const char* tooShortMessage);
int32_t FillCallerArray(ScriptingArrayPtr array, size_t elementSize, const void* values, int32_t count,
                        const char* tooShortMessage);

// A new managed byte[] holding a copy of the bytes; null when it cannot be made.
ScriptingArrayPtr ScriptingByteArrayNew(const void* bytes, size_t count);
