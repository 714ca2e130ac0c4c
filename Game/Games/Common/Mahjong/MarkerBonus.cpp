/*
 * Shows the marker tile banner and settles the bonus for tiles that match a marker. A settlement
 * resets the seat views, runs one or more scoring passes and then closes. Each pass counts the
 * matching tiles per seat, turns the scores into net amounts between the players, starts the seat
 * displays and adds the amounts to the running totals. Those totals are the state shared between
 * passes, so the reset must come before the first pass and the closing report after the last.
 */
#include "Game/Games/Common/Mahjong/MarkerBonus.h"

#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Common/BonusSeatView.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using MorvaEngine::Object;

    namespace marker_bonus
    {
        constexpr const char* kBannerState = "show";
        constexpr const char* kNoViewsToReset = "MarkerBonusSettlement: no seat views to reset";
        constexpr const char* kNoViewsToHide = "MarkerBonusSettlement: no seat views to hide";

        Ref<System::String> BonusText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        // Tells whether a seat takes part, meaning that the panels hold a player for it. Only the
        // upper bound is tested, so callers must pass an index of 0 or more.
        bool Takes(Ref<TileSeatBoard> panels, int32_t seat)
        {
            return panels.Get() != nullptr && panels->seats.Get() != nullptr && seat < panels->seats->get_Length() &&
                   panels->seats->at(seat).Get() != nullptr;
        }

        // The order matters: ScorePass counts copies of the first tile, the marker itself, double
        // and copies of the following tile once.
        Ref<Array<int32_t>> MarkerPair(int32_t marker)
        {
            Ref<Array<int32_t>> tiles = Array<int32_t>::New(2);
            tiles->at(0) = marker;
            tiles->at(1) = SeatUtil::NextTileCode(marker);
            return tiles;
        }

        // A template because the tile lists need not share one element type; values are widened to
        // int32_t before comparing. A null list counts as 0.
        template<class List>
        int32_t CountIn(const List& values, int32_t tile)
        {
            int32_t count = 0;
            if (values.Get() != nullptr)
                for (int32_t i = 0; i < values->get_Count(); ++i)
                    count += static_cast<int32_t>(values->get_Item(i)) == tile;
            return count;
        }
    }
    using namespace marker_bonus;

    // [SECTION] MarkerTileBanner
    Ref<System::Collections::IEnumerator> MarkerTileBanner::Show(Ref<HandRecord> info, Ref<MorvaEngine::Sprite> sprite, bool animate, bool quick)
    {
        // Switching the object off and on gives the banner a fresh activation even if an earlier
        // showing is still visible.
        animator->get_gameObject()->SetActive(false);
        animator->get_gameObject()->SetActive(true);
        panel->SetActive(true);
        icon->set_sprite(sprite);
        if (animate)
        {
            animator->Play(BonusText(kBannerState));
            // A zero-length update applies the start of the state at once, so no frame shows the
            // pose from before Play.
            animator->Update(0.0f);
        }
        numbers->at(0)->Show(info->indicator);
        numbers->at(1)->Show(info->GetWildTile());
        co_yield New<MorvaEngine::WaitForSeconds>(quick ? kQuickSeconds : kShownSeconds);
        animator->get_gameObject()->SetActive(false);
    }

    // [SECTION] Helpers
    Ref<Array<int32_t>> MarkerBonusSettlement::GroupTiles(int32_t code)
    {
        // Codes below 70 hold the suit in the tens and the rank in the units. The suit advances by
        // two and wraps to 1, so 14 gives 14, 34, 54 and 34 gives 34, 54, 14.
        if (code < 70)
        {
            Ref<Array<int32_t>> tiles = Array<int32_t>::New(3);
            int32_t suit = code / 10;
            const int32_t rank = code - suit * 10;
            tiles->at(0) = code;
            for (int32_t i = 1; i < 3; ++i)
            {
                suit = suit + 2 < 6 ? suit + 2 : 1;
                tiles->at(i) = suit * 10 + rank;
            }
            return tiles;
        }
        // From 70 on, the group is a cycle of neighbouring codes: 73 gives 73, 74, 71, 72, and 78
        // gives 78, 79, 77. The given code stays first in either case.
        const bool wind = code < 75;
        Ref<Array<int32_t>> tiles = Array<int32_t>::New(wind ? 4 : 3);
        tiles->at(0) = code;
        for (int32_t i = 1; i < tiles->get_Length(); ++i)
        {
            int32_t next = tiles->at(i - 1) + 1;
            if (wind && next >= 75)
                next = 71;
            if (!wind && next >= 80)
                next = 77;
            tiles->at(i) = next;
        }
        return tiles;
    }

    int32_t MarkerBonusSettlement::OthersSum(Ref<Array<int32_t>> values, int32_t seat)
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < values->get_Length(); ++i)
            if (i != seat)
                sum += values->at(i);
        return sum;
    }

    // Each player collects their own value from every other player and pays each of the others
    // theirs. With values 3, 1, 0, 2 and four players, the nets are 6, -2, -6 and 2, which add up
    // to 0. That balance needs players to match the number of seats that can hold a value.
    int32_t MarkerBonusSettlement::NetAmount(Ref<Array<int32_t>> values, int32_t seat, int32_t players)
    {
        return values->at(seat) * (players - 1) - OthersSum(values, seat);
    }

    // Adds up the copies in the hand, the table tiles, the melds and the extra tiles. A missing
    // round or seat yields 0, so such a seat simply scores nothing.
    int32_t MarkerBonusSettlement::CountCopies(Ref<MahjongRoundState> round, int32_t seat, int32_t tile)
    {
        Ref<Array<Ref<SeatTiles>>> seats = round.Get() != nullptr ? round->get_SeatTiles() : Ref<Array<Ref<SeatTiles>>>();
        if (seats.Get() == nullptr || seat >= seats->get_Length() || seats->at(seat).Get() == nullptr)
            return 0;
        Ref<SeatTiles> own = seats->at(seat);
        int32_t count = CountIn(own->hand, tile) + CountIn(own->tableTiles, tile);
        if (own->melds.Get() != nullptr)
            for (Ref<MeldView> meld : *own->melds)
            {
                if (meld.Get() == nullptr || meld->tiles.Get() == nullptr || meld->tiles->get_Length() == 0)
                    continue;
                // A meld of this kind counts as four copies judged by its first tile alone,
                // however many tiles its array holds; other melds are counted tile by tile.
                if (meld->kind == MarkerBonusScore::kBigMeldKind)
                    count += meld->tiles->at(0) == tile ? 4 : 0;
                else
                    for (int32_t i = 0; i < meld->tiles->get_Length(); ++i)
                        count += meld->tiles->at(i) == tile;
            }
        return count + CountIn(own->extra, tile);
    }

    // [SECTION] Seats
    void MarkerBonusSettlement::ResetSeats()
    {
        if (seatViews.Get() == nullptr)
            return LevelLog::Error(BonusText(kNoViewsToReset));
        // A new array starts at zero, which clears the sums of the previous settlement. It has one
        // entry per seat view, including views that no longer exist.
        totals = Array<int32_t>::New(seatViews->get_Count());
        for (int32_t i = 0; i < seatViews->get_Count(); ++i)
            if (Object::op_Implicit(seatViews->get_Item(i)))
                seatViews->get_Item(i)->ResetView();
    }

    void MarkerBonusSettlement::HideSeats()
    {
        if (seatViews.Get() == nullptr)
            return LevelLog::Error(BonusText(kNoViewsToHide));
        for (int32_t i = 0; i < seatViews->get_Count(); ++i)
            if (Object::op_Implicit(seatViews->get_Item(i)))
                seatViews->get_Item(i)->Hide();
    }

    void MarkerBonusSettlement::Close(Ref<TileSeatBoard> panels)
    {
        // Totals are reported before the views are hidden, and only for seats that take part. They
        // are not cleared here, so they stay readable until the next reset.
        for (int32_t i = 0; totals.Get() != nullptr && i < totals->get_Length(); ++i)
            if (Takes(panels, i) && onSeatTotal.Get() != nullptr)
                onSeatTotal->Invoke(i, totals->at(i));
        HideSeats();
    }

    // [SECTION] Settlements
    MarkerBonusSettlement::Routine MarkerBonusSettlement::ScorePass(Ref<TileSeatBoard> panels, Ref<Array<int32_t>> tiles,
                                                                    Ref<MahjongRoundState> round, int32_t pass, bool fast)
    {
        const int32_t n = seatViews.Get() != nullptr ? seatViews->get_Count() : 0;
        // Covers a pass started without ResetSeats. Replacing the array drops any sums it held, so
        // passes of one settlement must not change the number of views.
        if (totals.Get() == nullptr || totals->get_Length() < n)
            totals = Array<int32_t>::New(n);
        Ref<Array<int32_t>> raw = Array<int32_t>::New(n);
        Ref<Array<Ref<Array<int32_t>>>> counts = Array<Ref<Array<int32_t>>>::New(n);
        for (int32_t i = 0; i < n; ++i)
        {
            counts->at(i) = Array<int32_t>::New(2);
            // A seat that does not take part keeps its zero counts, so it adds nothing to the sums
            // of the others.
            if (!Takes(panels, i))
                continue;
            for (int32_t k = 0; k < 2; ++k)
                counts->at(i)->at(k) = CountCopies(round, i, tiles->at(k));
            // Two copies of the marker and one of the next tile give 2 * 2 + 1 = 5.
            raw->at(i) = 2 * counts->at(i)->at(0) + counts->at(i)->at(1);
        }
        Ref<Array<int32_t>> values = Array<int32_t>::New(n);
        Ref<Array<Ref<MarkerBonusScore>>> scores = Array<Ref<MarkerBonusScore>>::New(n);
        // Needs its own loop: Compute receives the raw sum of all the other seats, which is known
        // only when the counting loop has finished. The net amounts below likewise need the
        // complete values array.
        for (int32_t j = 0; j < n; ++j)
        {
            scores->at(j) = New<MarkerBonusScore>();
            values->at(j) = scores->at(j)->Compute(tiles, counts->at(j), OthersSum(raw, j), j, round);
        }
        for (int32_t k = 0; k < n; ++k)
        {
            if (!Takes(panels, k))
                continue;
            const int32_t net = NetAmount(values, k, panels->GetPlayerCount());
            scores->at(k)->amount = net;
            Ref<BonusSeatView> view = seatViews->get_Item(k);
            // The first pass shows its net amount alone, while later passes also hand over the
            // total reached so far. The total must therefore be raised after this call: with nets
            // of 6 and then -2, the second display receives 6 and -2, and the total becomes 4.
            if (Object::op_Implicit(view))
                StartCoroutine(pass != 0 ? view->ShowAmount(scores->at(k), totals->at(k), net) : view->ShowAmount(scores->at(k), net, 0));
            totals->at(k) += net;
        }
        // One wait covers the whole pass. The seat displays run side by side as their own
        // coroutines and are not waited for, so this time sets the pace of the passes.
        co_yield New<MorvaEngine::WaitForSeconds>(fast ? kFastSeconds : kPassSeconds);
    }

    MarkerBonusSettlement::Routine MarkerBonusSettlement::SettleFromResult(Ref<TileSeatBoard> panels, Ref<Array<int32_t>> result,
                                                                           Ref<MahjongRoundState> round)
    {
        // A missing or short result ends the routine before anything is reset, so no totals are
        // reported and the views stay as they were.
        if (result.Get() == nullptr || result->get_Length() < kResultLength)
            co_return;
        ResetSeats();
        // Yielding the pass holds this routine until the pass is over; closing earlier would
        // report totals that are not yet added up.
        co_yield ScorePass(panels, MarkerPair(result->at(kResultMarker)), round, 0, false);
        Close(panels);
    }

    MarkerBonusSettlement::Routine MarkerBonusSettlement::SettleFromResultGroup(Ref<TileSeatBoard> panels, Ref<Array<int32_t>> result,
                                                                                Ref<MahjongRoundState> round)
    {
        if (result.Get() == nullptr || result->get_Length() < kResultLength)
            co_return;
        ResetSeats();
        const int32_t marker = result->at(kResultMarker);
        if (result->at(kResultMode) == kGroupMode)
        {
            Ref<Array<int32_t>> group = GroupTiles(marker);
            // Each tile of the group serves as a marker in its own pass, and k doubles as the pass
            // number, so displays after the first build on the running total. Marker 14 leads to
            // three passes, for 14, 34 and 54.
            for (int32_t k = 0; k < group->get_Length(); ++k)
                co_yield ScorePass(panels, MarkerPair(group->at(k)), round, k, false);
        }
        else
            co_yield ScorePass(panels, MarkerPair(marker), round, 0, false);
        Close(panels);
    }

    // Takes the marker from the hand record instead of a result array, and is the one settlement
    // here that lets the caller choose the fast wait.
    MarkerBonusSettlement::Routine MarkerBonusSettlement::SettleFromTile(Ref<TileSeatBoard> panels, Ref<HandRecord> info,
                                                                         Ref<MahjongRoundState> round, bool fast)
    {
        ResetSeats();
        co_yield ScorePass(panels, MarkerPair(info->indicator), round, 0, fast);
        Close(panels);
    }
}

QUORAX_REGISTER(game::MarkerTileBanner, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(animator);
    QUORAX_FIELD(numbers);
    QUORAX_FIELD(panel);
    QUORAX_FIELD(icon);
    QUORAX_METHOD(Show);
}

// Members are registered by name, so renaming one in the class has to be matched in this list.
QUORAX_REGISTER(game::MarkerBonusSettlement, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(seatViews);
    QUORAX_FIELD(onSeatTotal);
    QUORAX_FIELD(totals);
    QUORAX_METHOD(ResetSeats);
    QUORAX_METHOD(HideSeats);
    QUORAX_METHOD(SettleFromResult);
    QUORAX_METHOD(SettleFromResultGroup);
    QUORAX_METHOD(SettleFromTile);
    QUORAX_METHOD(ScorePass);
    QUORAX_METHOD(GroupTiles);
    QUORAX_METHOD(NetAmount);
    QUORAX_METHOD(OthersSum);
    QUORAX_METHOD(CountCopies);
}
