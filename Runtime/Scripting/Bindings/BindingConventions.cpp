/*
 * Moves data between managed script objects and native code: newly created objects, strings, lists
 * and arrays. Lists are accessed directly through ManagedListLayout, so their items, count and
 * version have to be kept in step. To fill one, PrepareResultsList makes room, the elements are
 * written, and FinishResultsList publishes the new count; BeginResultsList and EndResultsList
 * split these steps so that the caller can write in between. Object references are stored one by
 * one through the runtime, while plain values are copied as bytes. Caller arrays are never grown,
 * and one that is too short raises an argument exception.
 */
#include "Runtime/Scripting/Bindings/BindingConventions.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"

// [SECTION] Engine objects made from script
void CompleteObjectCreatedFromScript(ScriptingObjectPtr wrapper, Object& object)
{
    // The wrapper is tied on before AwakeAfterLoad, so whatever runs there already finds the
    // object connected to it.
    if (wrapper != nullptr)
        ConnectScriptingWrapperToObject(wrapper, &object);
    object.AwakeAfterLoad(4);
}

// [SECTION] String arguments
ScriptingStringArgument::ScriptingStringArgument(ScriptingStringPtr string) : m_Text(m_Inline), m_Heap(nullptr), m_Size(0)
{
    // m_Text already points here, so every early return leaves a terminated empty text of size 0.
    m_Inline[0] = 0;
    const int32_t units = ScriptingStringGetLength(string);
    if (units <= 0)
        return;
    char* target = m_Inline;
    if (units > kScriptingStringStackUnits)
    {
        // One UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair 4 for its two
        // units, so 4 per unit is ample. The extra byte is the terminator: 1000 units would
        // reserve 4001 bytes.
        m_Heap = static_cast<char*>(AllocateWithLabel(4 * (size_t)units + 1, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Heap == nullptr)
            return;  // out of memory was reported; the argument reads as ""
        target = m_Heap;
    }
    size_t bytes = 0;
    ConvertUTF16ToUTF8(ScriptingStringGetChars(string), (size_t)units, target, bytes);
    target[bytes] = 0;
    m_Text = target;
    m_Size = bytes;
}

ScriptingStringArgument::~ScriptingStringArgument()
{
    // Only the heap buffer is owned; the inline one goes with the object.
    if (m_Heap != nullptr)
        FreeWithLabel(m_Heap, kMemTempAlloc);
}

void ScriptingStringArgument::CopyTo(core::string& out) const
{
    // The stored size is used, so text with an embedded zero character is copied whole.
    out.assign(m_Text, m_Size);
}

// [SECTION] Results lists
namespace
{
    // The class library's List<T>, as the engine reads it.
    struct ManagedListLayout
    {
        void* header[2];
        ScriptingArrayPtr items;
        int32_t count;
        int32_t version;
    };
    // With 8-byte pointers the header takes 16 bytes, items ends at 24 and count at 28. A platform
    // with other sizes fails to compile instead of corrupting lists.
    static_assert(offsetof(ManagedListLayout, items) == 16 && offsetof(ManagedListLayout, count) == 24 &&
                      offsetof(ManagedListLayout, version) == 28,
                  "lists hold their items at 16, count at 24, version at 28");

    // The list's backing array with room for count elements, or null when none can be made.
    ScriptingArrayPtr PrepareResultsList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, size_t elementSize, int32_t& count)
    {
        if (list == nullptr)
            RaiseArgumentException("%s", kResultsListNullMessage);
        // count is a reference, so the caller's loop and the final count use the clamped value
        // too.
        if (count < 0)
            count = 0;
        ManagedListLayout* layout = reinterpret_cast<ManagedListLayout*>(list);
        // An array that is long enough is reused: 8 slots serve 3 results. A replacement does not
        // take over the old elements, because the results are written from index 0.
        if (ScriptingArrayLength(layout->items) < count || layout->items == nullptr)
        {
            ScriptingArrayPtr replacement = ScriptingArrayNew(elementClass, elementSize, count);
            if (replacement == nullptr)
                return nullptr;
            layout->items = replacement;
        }
        return layout->items;
    }

    ManagedListLayout* ListLayout(ScriptingObjectPtr list) { return reinterpret_cast<ManagedListLayout*>(list); }

    // Call it after the elements are written. The raised version lets a managed enumerator notice
    // that the list changed under it. The addition is unsigned because signed overflow is
    // undefined in C++; 2147483647 becomes -2147483648.
    void FinishResultsList(ScriptingObjectPtr list, int32_t count)
    {
        ManagedListLayout* layout = reinterpret_cast<ManagedListLayout*>(list);
        layout->count = count;
        // The managed side's version wraps like every managed integer.
        layout->version = (int32_t)((uint32_t)layout->version + 1u);
    }

    // The null check must precede the length test, and callers run both before writing, so a
    // refused array keeps its contents.
    void CheckCallerArray(ScriptingArrayPtr array, int32_t count, const char* tooShortMessage)
    {
        ScriptingNullCheck(reinterpret_cast<ScriptingObjectPtr>(array));
        if (ScriptingArrayLength(array) < count)
            RaiseArgumentException("%s", tooShortMessage != nullptr ? tooShortMessage : "");
    }
}

void FillResultsList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const ScriptingObjectPtr* objects, int32_t count)
{
    ScriptingArrayPtr items = PrepareResultsList(list, elementClass, sizeof(ScriptingObjectPtr), count);
    if (items == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(items, i, objects[i]);
    FinishResultsList(list, count);
}

void FillResultsList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, size_t elementSize, const void* values, int32_t count)
{
    ScriptingArrayPtr items = PrepareResultsList(list, elementClass, elementSize, count);
    if (items == nullptr)
        return;
    // With no results values may be null, which memcpy must not be given.
    if (count > 0)
        memcpy(ScriptingArrayElementAddress(items, elementSize, 0), values, elementSize * (size_t)count);
    FinishResultsList(list, count);
}

// The list still shows its old count until EndResultsList is called. A null return means no array
// could be made, and then there is nothing to write to.
void* BeginResultsList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, size_t elementSize, int32_t count)
{
    ScriptingArrayPtr items = PrepareResultsList(list, elementClass, elementSize, count);
    return items != nullptr ? ScriptingArrayElementAddress(items, elementSize, 0) : nullptr;
}

// count is not compared with the array here, so it must not exceed the one given to
// BeginResultsList.
void EndResultsList(ScriptingObjectPtr list, int32_t count)
{
    FinishResultsList(ScriptingNullCheck(list), count < 0 ? 0 : count);
}

// [SECTION] Arrays and lists received
int32_t ScriptingArrayClampCount(ScriptingArrayPtr array, int32_t count, size_t elementSize)
{
    if (array == nullptr || count <= 0 || elementSize == 0)
        return 0;
    // The array is measured in bytes, so its own element size may differ from the caller's. Ten
    // elements of 16 bytes hold 160, which is 13 whole elements of 12; asking for 20 gives 13. The
    // 64-bit product cannot overflow for large arrays.
    const uint64_t bytes = (uint64_t)ScriptingArrayLength(array) *
                           ScriptingClassGetElementSize(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(array)));
    const uint64_t held = bytes / elementSize;
    return (uint64_t)count < held ? count : (int32_t)held;
}

// The array may be longer than the list's count; its length is the capacity.
ScriptingArrayPtr ScriptingListGetItems(ScriptingObjectPtr list)
{
    return list != nullptr ? ListLayout(list)->items : nullptr;
}

void ScriptingListSetCount(ScriptingObjectPtr list, int32_t count)
{
    ManagedListLayout* layout = ListLayout(ScriptingNullCheck(list));
    if (count < 0)
        count = 0;
    ScriptingArrayPtr items = layout->items;
    ScriptingClassPtr arrayClass = ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(items));
    if (arrayClass == nullptr)
        return;
    const size_t elementSize = ScriptingClassGetElementSize(arrayClass);
    // The number of elements that survive, the smaller of the old and new counts.
    const int32_t kept = layout->count < count ? layout->count : count;
    if (ScriptingArrayLength(items) < count)
    {
        // The list must hold count elements before the caller fills them in place.
        ScriptingClassPtr elementClass = ScriptingTypeGetClassOrElementClass(ScriptingClassGetType(arrayClass));
        // Grows to exactly count, with no spare room. Going from 3 to 5 elements in a 4-slot array
        // makes a 5-slot one and copies 3.
        ScriptingArrayPtr grown = ScriptingArrayNew(elementClass, elementSize, count);
        if (grown == nullptr)
            return;
        if (kept > 0)
            memcpy(ScriptingArrayElementAddress(grown, elementSize, 0), ScriptingArrayElementAddress(items, elementSize, 0),
                   elementSize * (size_t)kept);
        layout->items = grown;
    }
    else if (count < layout->count)
    {
        // Elements dropped from the end are cleared, as the list's own shrinking does.
        memset(ScriptingArrayElementAddress(items, elementSize, count), 0, elementSize * (size_t)(layout->count - count));
    }
    // Comes last because both branches above still need the old count.
    FinishResultsList(list, count);
}

// The pointer leads into the list's own array, so it is good only while the list keeps that array.
// count is limited to what the array really holds.
const void* ScriptingListReadInPlace(ScriptingObjectPtr list, size_t elementSize, int32_t& count)
{
    count = 0;
    if (list == nullptr)
        return nullptr;
    ScriptingArrayPtr items = ListLayout(list)->items;
    count = ScriptingArrayClampCount(items, ListLayout(list)->count, elementSize);
    return count > 0 ? ScriptingArrayElementAddress(items, elementSize, 0) : nullptr;
}

// [SECTION] Caller arrays
int32_t FillCallerArray(ScriptingArrayPtr array, const ScriptingObjectPtr* objects, int32_t count, const char* tooShortMessage)
{
    if (count < 0)
        count = 0;
    // Throws before the first element is written. Slots beyond count are left as they were.
    CheckCallerArray(array, count, tooShortMessage);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, objects[i]);
    return count;
}

int32_t FillCallerArray(ScriptingArrayPtr array, size_t elementSize, const void* values, int32_t count, const char* tooShortMessage)
{
    if (count < 0)
        count = 0;
    CheckCallerArray(array, count, tooShortMessage);
    if (count > 0)
        memcpy(ScriptingArrayElementAddress(array, elementSize, 0), values, elementSize * (size_t)count);
    return count;
}

// A count of 0 gives an empty array rather than null, and bytes is then not read. The count is
// narrowed to int32_t, so it must fit that type.
ScriptingArrayPtr ScriptingByteArrayNew(const void* bytes, size_t count)
{
    ScriptingArrayPtr array = ScriptingArrayNew(GetManagedManager().GetCommonClasses().byteClass, 1, (int32_t)count);
    if (array != nullptr && count != 0)
        memcpy(ScriptingArrayElementAddress(array, 1, 0), bytes, count);
    return array;
}
