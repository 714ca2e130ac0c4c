/*
 * Runs the stock Button transition first and then raises the state event, so listeners are called
 * after the button's own handling.
 */
#include "Game/Common/ExtendedButton.h"

namespace game
{
    void ExtendedButton::DoStateTransition(SelectionState state, bool instant)
    {
        Button::DoStateTransition(state, instant);
        m_StateChanged.Invoke(static_cast<int32_t>(state));
    }
}

QUORAX_REGISTER(game::ExtendedButton, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(add_StateChanged);
    QUORAX_METHOD(remove_StateChanged);
}
