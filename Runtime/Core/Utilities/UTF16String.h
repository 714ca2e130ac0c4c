#pragma once
// A UTF-16 text handed to or taken from managed code: either owned (allocated in its
// memory label, alignment 16, freed by the destructor) or pointing at characters that
// someone else keeps alive.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

struct ScriptingString;  // a managed string: int32 length at byte 16, UTF-16 units from byte 20

struct UTF16String
{
    // Converts a UTF-8 C string (lenient). "" gives (null, 0, not owned); text that is not
    // valid UTF-8 gives length 0.
    explicit UTF16String(const char* utf8, MemLabelIdentifier label = kMemUTF16String);
    // Copies count units; an empty array gives (null, 0, not owned).
    UTF16String(const uint16_t* units, int32_t count, MemLabelIdentifier label = kMemUTF16String);
    // Over a managed string: points at its characters, owns nothing (the string must stay
    // alive, as it does on the caller's stack). Null gives (null, 0).
    explicit UTF16String(const ScriptingString* managed);
    ~UTF16String();

    UTF16String(const UTF16String&) = delete;
    UTF16String& operator=(const UTF16String&) = delete;

    uint16_t* text;
    int32_t length;  // in code units
    bool owns;
    MemLabelIdentifier label;
};
