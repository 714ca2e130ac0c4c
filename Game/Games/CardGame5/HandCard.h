#pragma once
// [SECTION] HandCard: one card object of game 5's hand. The rules' hand layout fills it when a
// hand is laid out (Game5Rules::LayOutHand) and reads it when the user plays; the view's
// click raises or lowers whole groups (cards of one groupIndex). cardId 0 is an empty place.
// The hand-card prefab carries a box collider, so the left-button ray finds the card, and its
// face: the hand layout shows the card's picture on the object's CardMesh when it has one.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace game
{
    class TextLabel;
}

namespace game::cardgame5
{
    class HandCard final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HandCard, "CardGame5", "HandCard", MorvaEngine::ManagedBehaviour)

    public:
        HandCard() {}

        int32_t cardId;
        int32_t faceValue;  // the rank of the card's group
        int32_t selected;   // 1 raised, 0 down
        int32_t groupIndex;
        int32_t level;
        MorvaEngine::Vector3 homePosition;
        bool raised;
        bool hovered;
        bool shown;
        Ref<game::TextLabel> label;  // the group's level on its last card; may be missing
    };
}
