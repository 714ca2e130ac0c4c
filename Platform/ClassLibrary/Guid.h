#pragma once
// [SECTION] System.Guid: a 128-bit identifier (int32, two int16, eight bytes, as the system
// lays it out). Parse reads the "N" (32 digits), "D" (8-4-4-4-12), "B" ({D}) and "P" ((D))
// forms, either case, white space around allowed; anything else raises FormatException
// "Unrecognized Guid format.", null ArgumentNullException. ToString writes "D" in lower case.
// NewGuid makes a random one (version 4, the standard variant) from the system's random bytes.

#include "Platform/ClassLibrary/String.h"

namespace System
{
    struct Guid
    {
        QUORAX_STRUCT(Guid, "System", "Guid")

        static const Guid Empty;

        static Guid NewGuid();
        static Guid Parse(quorax::Ref<String> input);
        static bool TryParse(quorax::Ref<String> input, Guid& result);

        bool Equals(Guid other) const;
        int32_t GetHashCode() const;
        quorax::Ref<String> ToString() const;

        friend bool operator==(const Guid& a, const Guid& b) { return a.Equals(b); }
        friend bool operator!=(const Guid& a, const Guid& b) { return !a.Equals(b); }
        static bool op_Equality(Guid a, Guid b) { return a.Equals(b); }
        static bool op_Inequality(Guid a, Guid b) { return !a.Equals(b); }

        int32_t _a;
        int16_t _b;
        int16_t _c;
        uint8_t _d, _e, _f, _g, _h, _i, _j, _k;
    };
    static_assert(sizeof(Guid) == 16, "the system's layout");

    inline constexpr Guid Guid::Empty = {};
}
