#pragma once
// [SECTION] HandCard: the component on every card object of a card table's hands and rows.
// Its card record comes first: the card's code (0: an empty slot), rank, whether the player
// picked it (selected > 0; the card is shown raised), the column it belongs to and that
// column's size, and a spare int. The five flags are set when the card is placed;
// stackCount is the column's size on the column's last card (0 elsewhere); homePosition is
// the card's place when not raised.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace game
{
    class HandCard : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HandCard, "", "HandCard", MorvaEngine::ManagedBehaviour)

    public:
        HandCard() {}
        // The card record back to an empty slot.
        void ClearCard()
        {
            cardId = rank = selected = column = columnSize = spare = 0;
        }

        int32_t cardId;
        int32_t rank;
        int32_t selected;
        int32_t column;
        int32_t columnSize;
        int32_t spare;
        bool flagA, flagB, flagC, flagD, flagE;
        int32_t stackCount;
        MorvaEngine::Vector3 homePosition;
    };
}
