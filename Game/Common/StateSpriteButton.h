#pragma once
// [SECTION] StateSpriteButton: the tile table's button that shows a sprite per state. Its
// transition is the state-publishing selectable's (the state event); a transition to pressed
// that is not instant plays the click sound (kClickSound, the effects channel); then the
// target image shows the sprite kept for the new state (0 normal to 3 disabled) when there
// is one. Main thread only.

#include "Game/Common/StateSelectable.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace game
{
    class StateSpriteButton : public StateSelectable
    {
        QUORAX_CLASS(StateSpriteButton, "", "StateSpriteButton", StateSelectable)

    public:
        static constexpr const char* kClickSound = "snd_click";

        StateSpriteButton() {}

    protected:
        void DoStateTransition(SelectionState state, bool instant) override;

    public:
        // Indexed by state; a missing or null entry leaves the image's sprite as it is.
        Ref<Array<Ref<MorvaEngine::Sprite>>> stateSprites;
    };
}
