#pragma once
// [SECTION] CardGame4HandCard: one card object of my hand in card table game 4. The rules'
// hand layout fills it (CardGame4Rules::LayoutHand) and reads it when I play; the view's touch
// selection sets selected. cardId 0 is an empty place; groupCount is the group's effective
// count (a joker bonus included), lastCount is set on the last card of a group of several.
// The four display flags are read by the view's card drawing.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace game::cardgame4
{
    class CardGame4HandCard final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardGame4HandCard, "CardGame4", "CardGame4HandCard", MorvaEngine::ManagedBehaviour)

    public:
        CardGame4HandCard() {}
        void SetDisplayFlags(bool a, bool b, bool c, bool d)
        {
            displayA = a;
            displayB = b;
            displayC = c;
            displayD = d;
        }

        int32_t cardId;
        int32_t groupRank;
        int32_t selected;  // 1 selected by the player
        int32_t groupIndex;
        int32_t groupCount;
        int32_t lastCount;
        uint8_t extra;
        bool displayA, displayB, displayC, displayD;
        MorvaEngine::Vector3 homePosition;  // the world position the view's card pool gave it
    };
}
