/*
 * Shows one sprite of a chip's list on its renderer and collects text lines for a panel; the two
 * classes share no state.
 */
#include "Game/UI/ChipVisual.h"

#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    void ChipVisual::ShowSprite(int32_t index)
    {
        if (sprites.Get() == nullptr || index < 0 || index >= sprites->get_Length())
            return;
        // Recorded before the renderer is checked, so shown follows the request even when face is
        // null or destroyed and nothing is drawn.
        shown = index;
        if (MorvaEngine::Object::op_Implicit(face))
            face->set_sprite(sprites->at(index));
    }

    void LineList::AddLine(Ref<System::String> text)
    {
        if (lines.Get() == nullptr)
            lines = New<System::Collections::Generic::List<Ref<System::String>>>();
        lines->Add(text);
    }
}

QUORAX_REGISTER(game::ChipVisual, game::kGameImage)
{
    QUORAX_FIELD(sprites);
    QUORAX_FIELD(face);
    QUORAX_FIELD(shown);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowSprite);
}
QUORAX_REGISTER(game::LineList, game::kGameImage)
{
    QUORAX_FIELD(lines);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AddLine);
}
