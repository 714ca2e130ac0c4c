#pragma once
// [SECTION] MorvaEngine.StringHelper: the composite formatting behind the text forms of the
// API's value types (the class library's String.Format, nothing added).

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class StringHelper final : public System::Object
    {
        QUORAX_CLASS(StringHelper, "MorvaEngine", "StringHelper", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // FormatException for a malformed format or an index beyond the arguments.
        static Ref<System::String> Format(Ref<System::String> format, Ref<Array<Ref<System::Object>>> args);
    };
}
