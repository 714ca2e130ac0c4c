#pragma once
// [SECTION] ResultRowItem: one seat's row of the landlord result panel, a seat result badge
// that Fill shows: the row's object on, then the badge (win or lose icon, the amount after
// its sign, and while the user is seated the room's score and name of the seat). The amount
// comes as a float and shows rounded to the nearest whole number.

#include "Game/UI/SmallUiComponents.h"

namespace game
{
    class ResultRowItem final : public SeatResultBadge
    {
        QUORAX_CLASS(ResultRowItem, "", "ResultRowItem", SeatResultBadge)

    public:
        ResultRowItem() {}
        void Fill(int32_t seat, bool won, float amount);
    };
}
