#pragma once
// [SECTION] MorvaEngine.Shader: shaders found by name, shader property names turned into IDs.
// (Texture.h, included here, holds the textures that materials and cameras name.)

#include "Managed/Api/Rendering/Texture.h"

namespace MorvaEngine
{
    class Shader final : public Object
    {
        QUORAX_CLASS(Shader, "MorvaEngine", "Shader", Object)

    public:
        // The shader of that name, or null.
        static Ref<Shader> Find(Ref<System::String> name);
        // The engine's ID of a property name; the same name always gives the same ID.
        static int32_t PropertyToID(Ref<System::String> name);
    };
}
