#pragma once
// [SECTION] System.String in the class library.
// The class itself is the runtime's QuoraxString (System::String); its operations are
// declared there and defined in String*.cpp here. This header adds the enums those
// operations take. Numbers in and out of text: NumberFormat.h; Format.h for composite
// formatting of arbitrary objects; StringBuilder.h.

#include "Platform/ClassLibrary/Char.h"
#include "Platform/Quorax/Quorax.h"

namespace System
{
    enum class StringComparison : int32_t
    {
        CurrentCulture = 0,  // the current culture is the invariant one
        CurrentCultureIgnoreCase = 1,
        InvariantCulture = 2,
        InvariantCultureIgnoreCase = 3,
        Ordinal = 4,
        OrdinalIgnoreCase = 5,
    };
    QUORAX_ENUM(StringComparison, "System", "StringComparison")

    enum class StringSplitOptions : int32_t
    {
        None = 0,
        RemoveEmptyEntries = 1,
    };
    QUORAX_ENUM(StringSplitOptions, "System", "StringSplitOptions")
}
