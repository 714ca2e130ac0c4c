/*
 * Scores how strongly each seat holds a tile and its successor, and reads the same figures from a
 * result block. TallyTile builds weighted counts per seat, then applies the heavy-count formula,
 * the single-holder doubling and the bonus in that order, and finally turns the counts into
 * totals. HasHeavyTile reuses the weights to answer only whether some seat reaches the heavy
 * limit. Lists and melds may be null and then add nothing, but a seat entry that is visited must
 * exist, except in SeatCopies.
 */
#include "Game/Games/Common/Mahjong/TileTally.h"

#include <algorithm>

#include "Game/Common/SeatTiles.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TallyTable.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    namespace
    {
        // The weight of a tile for one tallied code.
        struct TallyWeight
        {
            int32_t code;
            int32_t next;
            int32_t operator()(int32_t tile) const
            {
                // The tallied code is tested first, so a tile equal to both codes would weigh 2,
                // not 3.
                return tile == code ? TileTally::kTileWeight : tile == next ? TileTally::kSuccessorWeight : 0;
            }
        };

        // The successor is looked up once per tally and kept in the weight, where TallyTile also
        // reads it for the second bonus code.
        TallyWeight WeightFor(int32_t code) { return { code, SeatUtil::NextTileCode(code) }; }

        template<class List, class Each>
        void ForEachTile(const List& list, Each&& each)
        {
            // A null list is treated as empty. The cast lets one helper serve lists with different
            // integer element types.
            for (int32_t i = 0; list.Get() != nullptr && i < list->get_Count(); ++i)
                each(static_cast<int32_t>(list->get_Item(i)));
        }

        int32_t MeldWeights(Ref<SeatTiles> seat, const TallyWeight& weight)
        {
            int32_t sum = 0;
            for (int32_t m = 0; seat->melds.Get() != nullptr && m < seat->melds->get_Count(); ++m)
            {
                Ref<MeldView> meld = seat->melds->get_Item(m);
                if (meld.Get() == nullptr || meld->tiles.Get() == nullptr)
                    continue;
                for (int32_t t = 0; t < meld->tiles->get_Length(); ++t)
                    sum += weight(meld->tiles->at(t));
                // The extra weight is that of the first tile alone. A kind-4 meld listing three
                // tallied tiles gives 3 x 2 + 2 = 8.
                if (meld->kind == TileTally::kBonusMeldKind && meld->tiles->get_Length() > 0)
                    sum += weight(meld->tiles->at(0));
            }
            return sum;
        }

        int32_t ListWeights(Ref<SeatTiles> seat, const TallyWeight& weight, bool hand, bool side, bool more)
        {
            int32_t sum = 0;
            auto add = [&](int32_t tile) { sum += weight(tile); };
            // The three flags let HasHeavyTile pick single lists, while TallyTile takes them all.
            // The drawn tile and the melds are not part of this sum; callers add them.
            if (hand)
                ForEachTile(seat->hand, add);
            if (more)
                ForEachTile(seat->extra, add);
            if (side)
                ForEachTile(seat->tableTiles, add);
            return sum;
        }

        // Without a seat board no seat has a player, so TallyTile then leaves its four entries
        // empty.
        bool SeatHasPlayer(MahjongTable& table, int32_t seat) { return table.seatPanels.Get() != nullptr && table.seatPanels->HasPlayerAt(seat); }

        // Copies of code counted in a list, at most four.
        template<class List>
        void CountCopies(const List& list, int32_t code, int32_t& count)
        {
            // The cap keeps the count from passing four, so the caller's equality test with
            // kCopies cannot be overshot.
            ForEachTile(list, [&](int32_t tile) { count = std::min(TileTally::kCopies, count + (tile == code ? 1 : 0)); });
        }

        // The seat that earns the four-copies bonus of code, or -1.
        int32_t FourCopiesSeat(MahjongTable& table, Ref<Array<Ref<SeatTiles>>> seats, int32_t code)
        {
            for (int32_t s = 0; s < TileTally::kSeats; ++s)
            {
                if (!SeatHasPlayer(table, s))
                    continue;
                Ref<SeatTiles> seat = seats->at(s);
                int32_t count = 0;
                for (int32_t m = 0; seat->melds.Get() != nullptr && m < seat->melds->get_Count(); ++m)
                {
                    Ref<MeldView> meld = seat->melds->get_Item(m);
                    if (meld.Get() == nullptr || meld->tiles.Get() == nullptr || meld->tiles->get_Length() == 0)
                        continue;
                    // Stands ahead of the rule test below, so such a meld earns the bonus under
                    // any fourCopiesRule. It also decides by the first tile alone, however many
                    // tiles the meld lists.
                    if (meld->kind == TileTally::kBonusMeldKind && meld->tiles->at(0) == code)
                        return s;
                    for (int32_t t = 0; t < meld->tiles->get_Length(); ++t)
                        count = std::min(TileTally::kCopies, count + (meld->tiles->at(t) == code ? 1 : 0));
                }
                // Under the other rules the copies counted so far are dropped and only a kind-4
                // meld of a later seat can still earn the bonus.
                if (table.fourCopiesRule != 1)
                    continue;
                CountCopies(seat->hand, code, count);
                CountCopies(seat->tableTiles, code, count);
                CountCopies(seat->extra, code, count);
                count = std::min(TileTally::kCopies, count + (seat->drawnTile == code ? 1 : 0));
                // The first seat with any copy settles the search. If seat 0 holds one copy and
                // seat 1 three, the result is -1 at seat 0 without a look at seat 1.
                if (count == TileTally::kCopies)
                    return s;
                if (count > 0)
                    return -1;  // the copies are spread over seats: nobody holds all four
            }
            return -1;
        }
    }

    TileTally::TileTally()
    {
        // Each entry is created here, so FromBlock and TallyTile can write to a seat directly, and
        // seats they skip keep an empty entry instead of a null one.
        seats = Array<Ref<SeatTally>>::New(kSeats);
        for (int32_t i = 0; i < kSeats; ++i)
            seats->at(i) = New<SeatTally>();
    }

    Ref<TileTally> TileTally::FromBlock(Ref<Array<int32_t>> block, int32_t localSeat)
    {
        Ref<TileTally> tally = New<TileTally>();
        // A zero code, the sign of an absent block, is copied like any other; the caller has to
        // test for it.
        tally->tileCode = block->at(kBlockCode);
        tally->titleNumber = block->at(kBlockTitle);
        const int32_t players = SeatUtil::get_playerCount();
        for (int32_t s = 0; s < kSeats; ++s)
        {
            // The seat rules of TileSeatBoard.BuildSeats: two players sit opposite, three
            // leave the last seat empty.
            const int32_t relative = (localSeat - s + kSeats) % kSeats;
            // With localSeat 1 and three players, seat 2 has relative (1 - 2 + 4) % 4 = 3 and is
            // skipped, while seats 0, 1 and 3 have 1, 0 and 2.
            if ((players == 2 && relative % 2 != 0) || (players == 3 && relative == 3))
                continue;
            // The block is read by scaled column, the entry is written by view seat. For r = 2 the
            // excess is at 8, the holder mark at 12 and the total at 17.
            const int32_t r = SeatUtil::ScaleForMode(relative);
            Ref<SeatTally> entry = tally->seats->at(s);
            entry->excess = block->at(kBlockExcess + r);
            entry->singleHolder = block->at(kBlockHolder + r) > 0;
            entry->total = block->at(kBlockTotal + r);
        }
        return tally;
    }

    int32_t TileTally::SeatCopies(Ref<SeatTiles> seat, int32_t code)
    {
        // Plain copies, not weights: a kind-4 meld counts just the tiles it lists, and the result
        // is not capped at four.
        if (seat.Get() == nullptr)
            return 0;
        int32_t copies = 0;
        auto count = [&](int32_t tile) { copies += tile == code ? 1 : 0; };
        ForEachTile(seat->hand, count);
        ForEachTile(seat->tableTiles, count);
        ForEachTile(seat->extra, count);
        for (int32_t m = 0; seat->melds.Get() != nullptr && m < seat->melds->get_Count(); ++m)
        {
            Ref<MeldView> meld = seat->melds->get_Item(m);
            for (int32_t t = 0; meld.Get() != nullptr && meld->tiles.Get() != nullptr && t < meld->tiles->get_Length(); ++t)
                count(meld->tiles->at(t));
        }
        count(seat->drawnTile);
        return copies;
    }

    Ref<TileTally> MahjongTable::TallyTile(int32_t tileCode, int32_t titleNumber, bool bonus)
    {
        Ref<TileTally> tally = New<TileTally>();
        tally->tileCode = tileCode;
        tally->titleNumber = titleNumber;
        const TallyWeight weight = WeightFor(tileCode);
        Ref<Array<Ref<SeatTiles>>> seats = GetRoundData()->get_SeatTiles();
        int32_t counts[TileTally::kSeats] = {};
        int32_t holders = 0;  // the decimal digits seat + 1 of the seats with a positive count
        for (int32_t s = 0; s < TileTally::kSeats; ++s)
        {
            if (!SeatHasPlayer(*this, s))
                continue;
            Ref<SeatTiles> seat = seats->at(s);
            counts[s] = ListWeights(seat, weight, true, true, true) + MeldWeights(seat, weight) + weight(seat->drawnTile);
            // The excess must be taken before the count is replaced. A count of 5 gives excess 1
            // and becomes 5 x 2 = 10; a count of 6 gives excess 2 and becomes 6 x 3 = 18.
            if (counts[s] >= TileTally::kHeavyCount)
            {
                tally->seats->at(s)->excess = counts[s] - TileTally::kHeavyCount + 1;
                counts[s] = counts[s] * (counts[s] - 3);
            }
            if (counts[s] >= 1)
                holders = holders * 10 + s + 1;
        }
        // One positive seat leaves a single digit from 1 to 4, two or more leave at least 12: only
        // seat 2 gives 3, seats 0 and 1 give 12. Zero means that nobody holds either tile.
        if (holders >= 1 && holders <= TileTally::kSeats)
        {
            tally->seats->at(holders - 1)->singleHolder = true;
            counts[holders - 1] *= 2;
        }
        // Added after the doubling, so a single holder's bonus is not doubled and a bonus cannot
        // change who is the single holder. The two codes are judged separately and may reward
        // different seats.
        if (bonus)
        {
            const int32_t codes[2] = { tileCode, weight.next };
            for (int32_t j = 0; j < 2; ++j)
            {
                const int32_t seat = FourCopiesSeat(*this, seats, codes[j]);
                if (seat >= 0)
                    counts[seat] += bonusValues->at(j);
            }
        }
        // Seats without a player still have count 0 here. With four players and counts 18, 1, 0, 0
        // the sum is 19 and the totals are 53, -15, -19, -19, which add up to 0. They cancel out
        // only while seatCount equals the number of seated seats.
        const int32_t sum = counts[0] + counts[1] + counts[2] + counts[3];
        const int32_t seatCount = SeatUtil::get_playerCount();
        for (int32_t s = 0; s < TileTally::kSeats; ++s)
            if (SeatHasPlayer(*this, s))
                tally->seats->at(s)->total = seatCount * counts[s] - sum;
        return tally;
    }

    bool TallyTable::HasHeavyTile(int32_t tileCode, bool wide)
    {
        const TallyWeight weight = WeightFor(tileCode);
        Ref<Array<Ref<SeatTiles>>> seats = GetRoundData()->get_SeatTiles();
        // In view-only mode the player test is dropped, so all four seat entries are read and must
        // exist.
        const bool everySeat = ResumeState::get_Instance()->viewOnly;
        for (int32_t s = 0; s < TileTally::kSeats; ++s)
        {
            if (!everySeat && !SeatHasPlayer(*this, s))
                continue;
            Ref<SeatTiles> seat = seats->at(s);
            int32_t sum = ListWeights(seat, weight, true, false, false);
            if (wide)
            {
                // Only the first extra tile counts here, whereas TallyTile counts the whole list.
                // The wide sum also takes table tiles and melds but not the drawn tile, which
                // belongs to the narrow sum.
                if (seat->extra.Get() != nullptr && seat->extra->get_Count() > 0)
                    sum += weight(seat->extra->get_Item(0));
                sum += ListWeights(seat, weight, false, true, false) + MeldWeights(seat, weight);
            }
            else
                sum += weight(seat->drawnTile);
            // Compares the raw weighted sum, without the formula or the doubling. In the narrow
            // form two tallied tiles and a drawn successor are enough: 2 x 2 + 1 = 5.
            if (sum >= TileTally::kHeavyCount)
                return true;
        }
        return false;
    }
}

QUORAX_REGISTER(game::SeatTally, game::kGameImage)
{
    QUORAX_FIELD(excess);
    QUORAX_FIELD(singleHolder);
    QUORAX_FIELD(total);
    QUORAX_CONSTRUCTOR();
}

// TallyTile and HasHeavyTile are members of the table classes, so they have no entry here although
// their bodies stand above.
QUORAX_REGISTER(game::TileTally, game::kGameImage)
{
    QUORAX_FIELD(tileCode);
    QUORAX_FIELD(titleNumber);
    QUORAX_FIELD(seats);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(FromBlock);
    QUORAX_METHOD(SeatCopies);
}
