#pragma once
// [SECTION] CardView: a landlord card object: a click card (tints under the pointer, toggles
// once per press with the card sound) bound to one Card record, raised 5 units on its local y.
// A card whose tag (Suit) is -1 is wild and keeps the highlight colour.
//   - Refresh shows the bound card's rank and suit (OriginalValue, OriginalSuit); ShowFace
//     any other rank and suit, coloured by the bound card's tag.
//   - The face index: rank + 13 x suit for ranks 0-12, the jokers (13, 14) after the 52
//     ordinary faces, any other rank (the back, 15) the back face.

#include "Game/Common/CardFaces.h"

namespace game
{
    class Card;

    class CardView : public ClickCardView
    {
        QUORAX_CLASS(CardView, "", "CardView", ClickCardView)

    public:
        static constexpr float kRaiseHeight = 5.0f;
        static constexpr int32_t kRanksPerSuit = 13;
        static constexpr int32_t kBackRank = 15;

        CardView() {}
        void Refresh();
        void ShowFace(int32_t rank, int32_t suit);
        void ToggleRaised() { ToggleLift(); }
        bool get_IsRaised() { return lifted; }
        static int32_t FaceIndex(int32_t rank, int32_t suit);

        Ref<Card> info;

    protected:
        bool IsSpecial() override;
        float LiftHeight() override { return kRaiseHeight; }
    };
}
