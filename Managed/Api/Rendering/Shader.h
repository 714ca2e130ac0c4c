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

    // A 2D image (first cut: the type of a downloaded picture).
    class Texture2D final : public Texture
    {
        QUORAX_CLASS(Texture2D, "MorvaEngine", "Texture2D", Texture)
    };

    class Shader final : public Object
    {
        QUORAX_CLASS(Shader, "MorvaEngine", "Shader", Object)

    public:
        // The engine's ID of a property name; the same name always gives the same ID.
        static int32_t PropertyToID(Ref<System::String> name);
    };
}
