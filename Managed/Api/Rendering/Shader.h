#pragma once
// [SECTION] MorvaEngine.Texture and MorvaEngine.Shader, as far as the API needs them yet: the
// texture as the type of an image, shader property names turned into IDs.

#include "Managed/Api/Core/Object.h"

namespace MorvaEngine
{
    class Texture : public Object
    {
        QUORAX_CLASS(Texture, "MorvaEngine", "Texture", Object)
    };

    class Shader final : public Object
    {
        QUORAX_CLASS(Shader, "MorvaEngine", "Shader", Object)

    public:
        // The engine's ID of a property name; the same name always gives the same ID.
        static int32_t PropertyToID(Ref<System::String> name);
    };
}
