#pragma once
// [SECTION] MorvaEngine.RenderTexture, as far as the API needs it yet: an off-screen target a
// camera can render into.

#include "Managed/Api/Rendering/Shader.h"

namespace MorvaEngine
{
    class RenderTexture final : public Texture
    {
        QUORAX_CLASS(RenderTexture, "MorvaEngine", "RenderTexture", Texture)
    };
}
