// The 108-card rules' automatic play: the cards chosen for the user's seat (the last card of
// the hand to lead, the last eight to bury, the lowest cards that follow the lead's shape).
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include <algorithm>

#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"

namespace game::twodeck
{
    namespace
    {
        constexpr int32_t kPairSize = 2;
        constexpr int32_t kThreePlayerConcession = 70;
        constexpr int32_t kRuleFlagConcession = 75;
        constexpr int32_t kFourPlayerConcession = 85;
        constexpr int32_t kAutoTrumpSuit = 1;


        // A full list drops the card silently, so callers can't tell from here that nothing was
        // added; their loops also end on an index, not only on reaching a target count.
        void AppendAuto(CardList& list, Card card)
        {
            if (list.count < CardList::kCapacity)
                list.cards->at(list.count++) = card;
        }

        bool ContainsAuto(const CardList& list, Card card)
        {
            for (int32_t i = 0; i < list.count; ++i)
                if (TwoDeckRules::SameCard(list.cards->at(i), card))
                    return true;
            return false;
        }

        CardList CopyAuto(const CardList& list)
        {
            CardList copy = CardList::Create();
            for (int32_t i = 0; i < list.count && i < CardList::kCapacity; ++i)
                AppendAuto(copy, list.cards->at(i));
            return copy;
        }

        // Cards of source from its weakest (last) to its strongest, each twice, until result holds target.
        void AppendPairsFromWeakest(CardList& result, const CardList& source, const CardList* skip, int32_t target)
        {
            // The source must hold one entry per pair, since each entry is added twice. The target
            // can cut a pair in half: with 3 wanted, the weakest pair goes in whole and the next
            // gives one card.
            for (int32_t i = source.count - 1; i >= 0 && result.count < target; --i)
            {
                const Card card = source.cards->at(i);
                if (skip != nullptr && ContainsAuto(*skip, card))
                    continue;
                for (int32_t k = 0; k < kPairSize && result.count < target; ++k)
                    AppendAuto(result, card);
            }
        }

        // The single fill: led-group cards from the weakest, none equal to a card already chosen.
        void FillSingles(CardList& result, const CardList& group, int32_t target)
        {
            // Gathering into a separate list keeps the duplicate test against the cards chosen
            // before this fill. Testing a list that grows here would refuse the second of two
            // equal cards even when both are needed.
            CardList collected = CardList::Create();
            for (int32_t i = group.count - 1; i >= 0 && result.count + collected.count < target; --i)
                if (!ContainsAuto(result, group.cards->at(i)))
                    AppendAuto(collected, group.cards->at(i));
            for (int32_t i = 0; i < collected.count; ++i)
                AppendAuto(result, collected.cards->at(i));
        }
    }

    // [SECTION] Acting for the user
    void TwoDeckRules::OnSeatAutoPlay(int32_t seat)
    {
        const Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        if (me.Get() == nullptr || seat != me->Place || me->State != kRunningGameState || IsSeatedTable())
            return;
        // The flag is set even when it is another seat's turn; AutoPlayStep then returns without
        // sending anything.
        autoPlay = true;
        get_StateObject()->SetActive(true);
        AutoPlayStep();
    }

    // Sends at most one request per call, chosen by the record type, and only while the turn is at
    // the user's own seat.
    void TwoDeckRules::AutoPlayStep()
    {
        const int32_t m = mySeatValue;
        if (IsSeatedTable() || record.turnSeat != m || m < 0 || record.playerCount < m)
            return;
        switch (record.recordType)
        {
            case kBidding:
                // The seat's limit is bid only by the first bidder while its own bid is still 0;
                // in every other case the seat passes.
                SendBid(m == record.firstBidSeat && BySeat(record.bids, m) == 0 ? BySeat(record.bidLimits, m) : kPass);
                break;
            case kTrumpChoice:
            {
                // The player count is tested before the rule flag, so three players use 70 even
                // with the flag at 1. At other tables a bid of 75 reaches the threshold with the
                // flag at 1, but leads to a trump choice without it.
                const int32_t threshold = record.playerCount == kThreePlayers ? kThreePlayerConcession
                                          : record.ruleFlag == 1              ? kRuleFlagConcession
                                                                              : kFourPlayerConcession;
                if (record.bid >= threshold)
                    SendHighBidRequest();
                else
                    SendTrump(kAutoTrumpSuit);
                break;
            }
            case kBurial:
                SendKitty(LastEightOf(m));
                break;
            case kPlay:
                SendPlay(record.leadCount != 0 ? ChooseFollow(m, false) : LastCardOf(m));
                break;
            default:
                break;
        }
    }

    // [SECTION] The cards chosen
    CardList TwoDeckRules::LastCardOf(int32_t seat)
    {
        const CardList& hand = BySeat(record.seats, seat).hand;
        CardList result = CardList::Create();
        if (hand.count > 0)
            AppendAuto(result, hand.cards->at(hand.count - 1));
        return result;
    }

    // Cards come out in reverse hand order, and a shorter hand is returned whole. With 12 cards,
    // indexes 11 down to 4 are taken.
    CardList TwoDeckRules::LastEightOf(int32_t seat)
    {
        const CardList& hand = BySeat(record.seats, seat).hand;
        CardList result = CardList::Create();
        for (int32_t j = std::min(hand.count, CardList::kCapacity) - 1; j >= 0 && result.count < kKittySize; --j)
            AppendAuto(result, hand.cards->at(j));
        return result;
    }

    // Matches the size of the winning play, trying runs of pairs, then pairs, then singles. With
    // groupOnly set, the result may be shorter because no filler is added.
    CardList TwoDeckRules::ChooseFollow(int32_t seat, bool groupOnly)
    {
        const int32_t target = record.trickWinnerCards.count;
        const CardList& hand = BySeat(record.seats, seat).hand;
        CardList result = CardList::Create();
        CardList group = FilterGroup(hand.cards, hand.count, record.leadGroup);
        SortCards(group, false);
        const int32_t f = group.count;
        // With no more group cards than needed, all of them must go. For a target of 4 and a group
        // of 3, the last card in hand outside the group makes up the fourth.
        if (f <= target)
        {
            result = CopyAuto(group);
            for (int32_t i = std::min(hand.count, CardList::kCapacity) - 1; !groupOnly && i >= 0 && result.count < target; --i)
                if (!ContainsAuto(group, hand.cards->at(i)))
                    AppendAuto(result, hand.cards->at(i));
            return result;
        }
        CardList pairs = FindGroups(group, kPairSize);
        SortCards(pairs, false);
        CardList neighbours = CardList::Create();
        if (pairs.count >= 2)
        {
            neighbours = FindRunNeighbours(pairs.cards, pairs.count);
            SortCards(neighbours, false);
        }
        const int32_t e = neighbours.count;
        // Sorting is done on a copy, so the recorded winning play is not handed to the sort.
        CardList winner = CopyAuto(record.trickWinnerCards);
        SortCards(winner, false);
        CardList winnerPairs = FindGroups(winner, kPairSize);
        SortCards(winnerPairs, false);
        const int32_t w = winnerPairs.count;
        int32_t runCards = 0;
        if (w >= 3)
            runCards = FindRunNeighbours(winnerPairs.cards, winnerPairs.count).count;
        // A run is answered only if the winning play has at least three pairs with a run among
        // them and this hand has neighbouring pairs too. Otherwise any winning pair is met with
        // the weakest pairs.
        if (w >= 3 && runCards > 1 && e >= 2)
        {
            for (int32_t k = 0; k < kPairSize && result.count < target; ++k)
                AppendAuto(result, neighbours.cards->at(0));
            // The first neighbour is already in, so each step adds the next one when its order is
            // exactly one lower. Orders 10, 9, 8 with a target of 6 give 10 10 9 9 8 8; a target
            // of 4 stops after the nines.
            for (int32_t l = 0; l + 1 < e && result.count < target; ++l)
                if (neighbours.cards->at(l).order == neighbours.cards->at(l + 1).order + 1)
                    for (int32_t k = 0; k < kPairSize && result.count < target; ++k)
                        AppendAuto(result, neighbours.cards->at(l + 1));
            // Neighbours are skipped here so that a pair already used for the run isn't added
            // again.
            if (result.count < target && pairs.count >= 3)
                AppendPairsFromWeakest(result, pairs, &neighbours, target);
        }
        else if (w >= 1)
            AppendPairsFromWeakest(result, pairs, nullptr, target);
        // When the winning play has no pairs, the result is still empty here and the whole answer
        // comes from the weakest group cards.
        if (result.count < target && !groupOnly)
            FillSingles(result, group, target);
        return result;
    }
}
