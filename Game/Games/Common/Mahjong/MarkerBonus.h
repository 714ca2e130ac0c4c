#pragma once
// [SECTION] MarkerTileBanner: shows a hand's marker tile and its follower (the next tile code)
// as sprite numbers on a banner for 1.5 s (1.0 s when quick); the frame stays on afterwards.
// [SECTION] MarkerBonusSettlement: the marker-tile bonus: in each scoring pass every taking
// seat (a non-null entry of the seat panel set) counts its copies of the marker and the
// follower (hand, table tiles, melds: a kind-4 meld starting with the tile counts 4, other
// melds each equal tile; extra tiles), MarkerBonusScore.Compute turns them into a value, and
// the values are settled zero-sum: a seat's net is its value x (players - 1) minus the
// others' values. Each seat view shows its amount (first pass: net, 0; later passes: the total
// so far, the net) and totals accumulate per seat from the settlement's ResetSeats; each pass then waits 2.0 s (fast) or 4.0 s.
// The closing step tells onSeatTotal every taking seat's total and hides the views. A result
// shorter than 15 entries settles nothing. Missing seat views are logged. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Animator;
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

namespace game
{
    class BonusSeatView;
    class HandRecord;
    class MahjongRoundState;
    class SpriteNumber;
    class TileSeatBoard;

    class MarkerTileBanner : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MarkerTileBanner, "", "MarkerTileBanner", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kShownSeconds = 1.5f;
        static constexpr float kQuickSeconds = 1.0f;

        MarkerTileBanner() {}
        Ref<System::Collections::IEnumerator> Show(Ref<HandRecord> info, Ref<MorvaEngine::Sprite> sprite, bool animate, bool quick);

        Ref<MorvaEngine::Animator> animator;
        Ref<Array<Ref<SpriteNumber>>> numbers;
        Ref<MorvaEngine::GameObject> panel;
        Ref<MorvaEngine::UI::Image> icon;
    };

    class MarkerBonusSettlement : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MarkerBonusSettlement, "", "MarkerBonusSettlement", MorvaEngine::ManagedBehaviour)

    public:
        using Routine = Ref<System::Collections::IEnumerator>;
        using ViewList = System::Collections::Generic::List<Ref<BonusSeatView>>;
        static constexpr int32_t kResultMarker = 14;  // the result's marker entry
        static constexpr int32_t kResultMode = 1;
        static constexpr int32_t kGroupMode = 3;      // every tile of the marker's group is scored
        static constexpr int32_t kResultLength = 15;
        static constexpr float kFastSeconds = 2.0f;
        static constexpr float kPassSeconds = 4.0f;

        MarkerBonusSettlement() {}
        void ResetSeats();
        void HideSeats();
        Routine SettleFromResult(Ref<TileSeatBoard> panels, Ref<Array<int32_t>> result, Ref<MahjongRoundState> round);
        Routine SettleFromResultGroup(Ref<TileSeatBoard> panels, Ref<Array<int32_t>> result, Ref<MahjongRoundState> round);
        Routine SettleFromTile(Ref<TileSeatBoard> panels, Ref<HandRecord> info, Ref<MahjongRoundState> round, bool fast);
        Routine ScorePass(Ref<TileSeatBoard> panels, Ref<Array<int32_t>> tiles, Ref<MahjongRoundState> round, int32_t pass, bool fast);

        static Ref<Array<int32_t>> GroupTiles(int32_t code);
        static int32_t NetAmount(Ref<Array<int32_t>> values, int32_t seat, int32_t players);
        static int32_t OthersSum(Ref<Array<int32_t>> values, int32_t seat);
        static int32_t CountCopies(Ref<MahjongRoundState> round, int32_t seat, int32_t tile);

        Ref<ViewList> seatViews;
        Ref<System::Action<int32_t, int32_t>> onSeatTotal;
        Ref<Array<int32_t>> totals;

    private:
        void Close(Ref<TileSeatBoard> panels);
    };
}
