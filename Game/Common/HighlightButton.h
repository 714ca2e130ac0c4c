#pragma once
// [SECTION] HighlightButton: a state-sprite button that shows its target graphic only while
// highlighted. After the base transition, state 1 enables the target graphic, 0 and 2
// disable it, any other state (3, disabled) leaves it; without a target nothing more.

#include "Game/Common/StateSpriteButton.h"

namespace game
{
    class HighlightButton : public StateSpriteButton
    {
        QUORAX_CLASS(HighlightButton, "", "HighlightButton", StateSpriteButton)

    public:
        HighlightButton() {}

    protected:
        void DoStateTransition(SelectionState state, bool instant) override;
    };
}
