#pragma once
// [SECTION] CardAction: what a card table sends the server for one decision, as the JSON text
// of a 5004 table message: the acting seat, the decision's code, the cards it plays (null for
// none) and its value. Members holding 0 or null are left out of the JSON.

#include "Game/Common/CardListUtil.h"

namespace game
{
    class CardAction : public System::Object
    {
        QUORAX_CLASS(CardAction, "", "CardAction", System::Object)

    public:
        CardAction() {}

        int32_t seat;
        int32_t code;
        Ref<Array<Ref<Card>>> cards;
        int32_t value;
    };
}
