/*
 * Copies the first renderer's material colour to the others in the set.
 */
#include "Game/Common/RendererTint.h"

#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"

namespace game
{
    void RendererTint::MatchFirst(Ref<Array<Ref<MorvaEngine::Renderer>>> renderers)
    {
        using MorvaEngine::Object;
        // The order matters: the array is checked before its length, and the length before element
        // 0. A missing first renderer leaves all the others unchanged.
        if (renderers.Get() == nullptr || renderers->get_Length() == 0 || !Object::op_Implicit(renderers->at(0)))
            return;
        const MorvaEngine::Color color = renderers->at(0)->get_material()->get_color();
        // Starts at 1 because element 0 is the source.
        for (int32_t i = 1; i < renderers->get_Length(); ++i)
            if (Object::op_Implicit(renderers->at(i)))
                renderers->at(i)->get_material()->set_color(color);
    }
}

QUORAX_REGISTER(game::RendererTint, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(MatchFirst);
}
