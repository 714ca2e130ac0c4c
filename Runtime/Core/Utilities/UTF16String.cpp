/*
 * Builds UTF-16 text by converting UTF-8, copying units, or pointing into a managed string. Each
 * constructor starts from the empty, unowned state and returns early when there is nothing to take
 * or an allocation fails, so the destructor needs only the owns flag to decide whether to free.
 */
#include "Runtime/Core/Utilities/UTF16String.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/UTFConversion.h"

UTF16String::UTF16String(const char* utf8, MemLabelIdentifier memLabel)
    : text(nullptr), length(0), owns(false), label(memLabel)
{
    const size_t bytes = utf8 != nullptr ? strlen(utf8) : 0;
    if (bytes == 0)
        return;
    // One unit per byte is always enough.
    text = static_cast<uint16_t*>(AllocateWithLabel(bytes * sizeof(uint16_t), 16, label, kAllocateOptionNone, __FILE__, __LINE__));
    if (text == nullptr)
        return;
    // Set before converting: ill-formed UTF-8 leaves length 0, but the buffer is still held and
    // the destructor has to free it.
    owns = true;
    size_t units = 0;
    ConvertUTF8ToUTF16(utf8, bytes, text, units);
    length = static_cast<int32_t>(units);
}

UTF16String::UTF16String(const uint16_t* units, int32_t count, MemLabelIdentifier memLabel)
    : text(nullptr), length(0), owns(false), label(memLabel)
{
    if (units == nullptr || count <= 0)
        return;
    text = static_cast<uint16_t*>(AllocateWithLabel(static_cast<size_t>(count) * sizeof(uint16_t), 16, label,
                                                    kAllocateOptionNone, __FILE__, __LINE__));
    if (text == nullptr)
        return;
    memcpy(text, units, static_cast<size_t>(count) * sizeof(uint16_t));
    length = count;
    owns = true;
}

UTF16String::UTF16String(const ScriptingString* managed)
    : text(nullptr), length(0), owns(false), label(kMemUTF16String)
{
    if (managed == nullptr)
        return;
    // The managed string layout is fixed: the length at 16, the units right after it.
    const char* bytes = reinterpret_cast<const char*>(managed);
    memcpy(&length, bytes + 16, sizeof(length));
    // The cast drops const only to fit the field; writing through text here would change the
    // managed string itself.
    text = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(bytes + 20));
}

UTF16String::~UTF16String()
{
    if (owns)
        FreeWithLabel(text, label);
}
