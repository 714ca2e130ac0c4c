#pragma once
// [SECTION] CardItem: the component of one card object on a table. First cut: the card's home
// world position, written when the card is placed.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class CardItem : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardItem, "", "CardItem", MorvaEngine::ManagedBehaviour)

    public:
        CardItem() {}
        float homeX;
        float homeY;
        float homeZ;
    };
}
