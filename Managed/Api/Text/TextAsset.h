#pragma once
// [SECTION] MorvaEngine.TextAsset: the handle of an imported block of bytes (configuration
// and data tables, text resources). No managed state: every read makes a new string or array.

#include "Managed/Api/Core/Object.h"

namespace MorvaEngine
{
    class TextAsset final : public Object
    {
        QUORAX_CLASS(TextAsset, "MorvaEngine", "TextAsset", Object)

    public:
        // The bytes as UTF-8, up to the first zero byte.
        Ref<System::String> get_text();
        // Every stored byte, zeros included.
        Ref<Array<uint8_t>> get_bytes();
        Ref<System::String> ToString() override { return get_text(); }
    };
}
