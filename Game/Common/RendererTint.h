#pragma once
// [SECTION] RendererTint: the shared scene helper that gives a set of renderers one colour,
// the colour of the first renderer's material. Missing renderers and an empty or missing set
// are passed over. Main thread only.

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class Renderer;
}

namespace game
{
    class RendererTint final : public System::Object
    {
        QUORAX_CLASS(RendererTint, "", "RendererTint", System::Object)

    public:
        RendererTint() {}
        static void MatchFirst(Ref<Array<Ref<MorvaEngine::Renderer>>> renderers);
    };
}
