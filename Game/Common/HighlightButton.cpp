#include "Game/Common/HighlightButton.h"

#include "Managed/UI/Core/Graphic.h"

namespace game
{
    void HighlightButton::DoStateTransition(SelectionState state, bool instant)
    {
        StateSpriteButton::DoStateTransition(state, instant);
        Ref<MorvaEngine::UI::Graphic> target = get_targetGraphic();
        if (!MorvaEngine::Object::op_Implicit(target))
            return;
        if (state == SelectionState::Normal || state == SelectionState::Pressed)
            target->set_enabled(false);
        else if (state == SelectionState::Highlighted)
            target->set_enabled(true);
    }
}

QUORAX_REGISTER(game::HighlightButton, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(DoStateTransition, QUORAX_PROTECTED);
}
