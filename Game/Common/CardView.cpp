/*
 * Turns a rank and suit into a face number and puts that face on the card's mesh. Refresh takes
 * the pair from the bound card and hands it to ShowFace, which colours the card and asks FaceIndex
 * for the number.
 */
#include "Game/Common/CardView.h"

#include "Game/Common/CardDealer.h"
#include "Game/Common/CardListUtil.h"
#include "Game/Common/CardMesh.h"

namespace game
{
    int32_t CardView::FaceIndex(int32_t rank, int32_t suit)
    {
        // Jokers are tested first, as the range check below would give them the back: rank 14
        // yields 52 + 14 - 13 = 53.
        if (rank == CardDealer::kSmallJoker || rank == CardDealer::kBigJoker)
            return CardIndex::kOrdinaryCards + rank - CardDealer::kSmallJoker;
        // Suit 4 already fails, since 4 * 13 reaches 52.
        if (rank < 0 || rank >= kRanksPerSuit || suit < 0 || suit * kRanksPerSuit >= CardIndex::kOrdinaryCards)
            return CardIndex::kBackIndex;
        return rank + kRanksPerSuit * suit;
    }

    bool CardView::IsSpecial() { return info.Get() != nullptr && info->Suit == -1; }

    // Without a bound card the face stays as it was.
    void CardView::Refresh()
    {
        if (info.Get() == nullptr)
            return;
        ShowFace(info->OriginalValue, info->OriginalSuit);
    }

    void CardView::ShowFace(int32_t rank, int32_t suit)
    {
        ApplyColour();
        cardMesh->SetCard(FaceIndex(rank, suit));
    }
}

QUORAX_REGISTER(game::CardView, game::kGameImage)
{
    QUORAX_FIELD(info);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(ShowFace);
    QUORAX_METHOD(ToggleRaised);
    QUORAX_METHOD(get_IsRaised);
    QUORAX_METHOD(FaceIndex);
}
