/*
 * Scores one seat's marker tiles and hands the result to a seat view. Compute fills a
 * MarkerBonusScore from the tile counts and the seat's melds in the round; ShowAmount then stores
 * that score with two numbers on the view.
 */
#include "Game/Common/BonusSeatView.h"

#include "Game/Common/SeatTiles.h"
#include "Game/Common/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    int32_t MarkerBonusScore::Compute(Ref<Array<int32_t>> markerTiles, Ref<Array<int32_t>> seatCounts, int32_t othersRaw, int32_t seat,
                                      Ref<MahjongRoundState> round)
    {
        tiles = markerTiles;
        counts = seatCounts;
        // Both arrays need at least two entries, marker first. Counts 2 and 1 give raw 5, factor 2
        // and amount 10, or 20 for a sole holder; counts 1 and 1 give raw 3, factor 1 and amount
        // 3.
        const int32_t raw = 2 * counts->at(0) + counts->at(1);
        isBig = raw - 3 > 1;
        const int32_t factor = isBig ? raw - 3 : 1;
        // The sum test keeps a seat without copies from counting as sole when nobody holds any.
        isSole = othersRaw == 0 && counts->at(0) + counts->at(1) > 0;
        amount = factor * raw * (isSole ? 2 : 1);
        Ref<Array<Ref<SeatTiles>>> seats = round.Get() != nullptr ? round->get_SeatTiles() : Ref<Array<Ref<SeatTiles>>>();
        // Without seat data the tile amount stands alone, with no meld bonus.
        if (seats.Get() == nullptr || seat < 0 || seat >= seats->get_Length() || seats->at(seat).Get() == nullptr ||
            seats->at(seat)->melds.Get() == nullptr)
            return amount;
        // Added after the doubling, so the meld bonus is never doubled: 20 with one matching meld
        // becomes 30.
        for (Ref<MeldView> meld : *seats->at(seat)->melds)
            if (meld.Get() != nullptr && meld->kind == kBigMeldKind && meld->tiles.Get() != nullptr && meld->tiles->get_Length() > 0 &&
                (meld->tiles->at(0) == tiles->at(0) || meld->tiles->at(0) == tiles->at(1)))
                amount += kBigMeldBonus;
        return amount;
    }

    Ref<System::Collections::IEnumerator> BonusSeatView::ShowAmount(Ref<MarkerBonusScore> score, int32_t first, int32_t second)
    {
        shownScore = score;
        shownFirst = first;
        shownSecond = second;
        co_return;
    }
}

QUORAX_REGISTER(game::MarkerBonusScore, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(tiles);
    QUORAX_FIELD(counts);
    QUORAX_FIELD(amount);
    QUORAX_FIELD(isBig);
    QUORAX_FIELD(isSole);
    QUORAX_METHOD(Compute);
}

QUORAX_REGISTER(game::BonusSeatView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(shownScore);
    QUORAX_FIELD(shownFirst);
    QUORAX_FIELD(shownSecond);
    QUORAX_METHOD(ResetView);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(ShowAmount);
}
