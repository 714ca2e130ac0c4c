#pragma once
// [SECTION] CardItem: the component of one card object of a hand or row: its card mesh (whose
// object the card picker lifts and tints), whether it is raised (picked), its position in
// the picker's hand, and the card's home world position, written when the card is placed.
// The card games also keep on it the card's value and rank, a selection index (-1: none),
// three display flags, and whether it was moved off its home position (a hand reset puts a
// moved card back there). The 108-card game keeps the card it shows (suit, face, group,
// order), whether it is used and shown, whether its raise was requested and its trump mark.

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
        void SetDisplayFlags(bool a, bool b, bool c)
        {
            DisplayA = a;
            DisplayB = b;
            DisplayC = c;
        }

        Ref<CardMesh> Mesh;
        bool IsRaised;
        int32_t Index;
        float homeX;
        float homeY;
        float homeZ;
        int32_t Value;
        int32_t Rank;
        int32_t SelectionIndex;
        bool DisplayA, DisplayB, DisplayC;
        bool Moved;
        int32_t Suit;
        int32_t Face;
        int32_t Group;
        int32_t Order;
        bool Used;
        bool Shown;
        bool RaiseRequested;
        bool TrumpMark;
        int32_t Touched;  // set when a click reached the card
        bool Locked;      // a locked card takes no raise request
    };
}
