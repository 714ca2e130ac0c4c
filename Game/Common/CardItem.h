#pragma once
// [SECTION] CardItem: the component of one card object of a hand or row: its card mesh (whose
// object the card picker lifts and tints), whether it is raised (picked), its position in
// the picker's hand, and the card's home world position, written when the card is placed.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class CardMesh;

    class CardItem : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardItem, "", "CardItem", MorvaEngine::ManagedBehaviour)

    public:
        CardItem() {}
        bool get_IsRaised() { return IsRaised; }
        // Card games call it when a card's data changed; the plain card has nothing to redraw.
        void EmptyHook() {}

        Ref<CardMesh> Mesh;
        bool IsRaised;
        int32_t Index;
        float homeX;
        float homeY;
        float homeZ;
    };
}
