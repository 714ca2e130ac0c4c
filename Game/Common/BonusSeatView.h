#pragma once
// [SECTION] MarkerBonusScore: one seat's score of a marker-tile bonus pass: the marker and its
// follower, the seat's copies of each, its amount (the bonus value, then its net amount after
// the zero-sum settlement) and two flags. Compute: raw = 2 x marker copies + follower copies;
// factor raw - 3 when above 1, else 1; amount factor x raw, doubled when the seat alone holds
// any copy; each kind-4 meld of the seat starting with either tile adds kBigMeldBonus.
// [SECTION] BonusSeatView: the variants' seat view of the bonus settlement: a reset hook
// (nothing in the base), Hide (its object off), and ShowAmount, which keeps the score and the
// two numbers it was asked to show (a variant's view that animates them overrides it). Main
// thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class MahjongRoundState;

    class MarkerBonusScore final : public System::Object
    {
        QUORAX_CLASS(MarkerBonusScore, "", "MarkerBonusScore", System::Object)

    public:
        static constexpr int32_t kBigMeldKind = 4;
        static constexpr int32_t kBigMeldBonus = 10;

        MarkerBonusScore() {}
        // The seat's melds come from the round's per-seat tiles at index seat.
        int32_t Compute(Ref<Array<int32_t>> markerTiles, Ref<Array<int32_t>> seatCounts, int32_t othersRaw, int32_t seat,
                        Ref<MahjongRoundState> round);

        Ref<Array<int32_t>> tiles;
        Ref<Array<int32_t>> counts;
        int32_t amount;
        bool isBig;
        bool isSole;
    };

    class BonusSeatView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(BonusSeatView, "", "BonusSeatView", MorvaEngine::ManagedBehaviour)

    public:
        BonusSeatView() {}
        virtual void ResetView() {}
        void Hide() { get_gameObject()->SetActive(false); }
        virtual Ref<System::Collections::IEnumerator> ShowAmount(Ref<MarkerBonusScore> score, int32_t first, int32_t second);

        Ref<MarkerBonusScore> shownScore;
        int32_t shownFirst;
        int32_t shownSecond;
    };
}
