/*
 * Runs a landlord round from the deal to the last card and finds hints for a hand. StartDeal deals
 * and weighs the cards, Bid is called until it reports the bidding done, ChooseDouble takes one
 * answer per seat, and Play then judges each turn. lastPlay links these steps: bidding points it
 * at the landlord, each accepted play replaces it, and Accepts, Beats and Hint measure against it.
 * Classify stores a play's type and groups on the player's record, so it must run before anything
 * that compares plays. Cards are compared by weight (Value), not by their original rank.
 */
#include "Game/Games/Landlord/LandlordRules.h"

#include "Game/Common/GameText.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Common/JsonMember.h"
#include "Platform/ClassLibrary/Environment.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Random.h"

namespace game::landlord
{
    namespace
    {

        // FindBeating reverses weights and counts alike, so that index j still names the same rank
        // in both.
        Ref<IntList> ReversedInts(const Ref<IntList>& list)
        {
            Ref<IntList> out = New<IntList>();
            for (int32_t i = list->size - 1; i >= 0; --i)
                out->Add(ItemAt(list, i));
            return out;
        }

        // CountPerValue of cards that DistinctValues has just sorted, in one pass (the wild-card
        // search classifies every candidate substitution).
        Ref<IntList> CountsOfSorted(const Ref<CardList>& sorted, const Ref<IntList>& weights)
        {
            Ref<IntList> counts = New<IntList>();
            // The cursor i is shared by all weights and never goes back, so cards and weights must
            // be in the same order. Cards 9 9 7 with weights 9 7 give the counts 2 1.
            int32_t i = 0;
            for (int32_t j = 0; j < weights->size; ++j)
            {
                const int32_t w = ItemAt(weights, j);
                int32_t n = 0;
                for (; i < sorted->size && ItemAt(sorted, i)->Value == w; ++i)
                    ++n;
                counts->Add(n);
            }
            return counts;
        }

        // Aces, twos and jokers get weights of their own; any other rank keeps the value passed as
        // current.
        int32_t WeightOfRank(int32_t rank, int32_t current)
        {
            switch (rank)
            {
                case kAceRank: return kAceWeight;
                case kTwoRank: return kTwoWeight;
                case CardDealer::kSmallJoker: return kSmallJokerWeight;
                case CardDealer::kBigJoker: return kBigJokerWeight;
                default: return current;
            }
        }
    }

    // The flag stays false until FinishBidding sets it for the whole table.
    LandlordHand::LandlordHand(int16_t seat) : PlayerHand(seat), IsLandlord(false) { NameText = Text(texts::kSeatName); }

    // [SECTION] Construction and the deal
    LandlordRules::LandlordRules(bool startNow, DeferStart)
        : bottomJokers(0), bombCount(0), robCount(0), multiplier(1), variantConstant(kDefaultVariantConstant), wildWeight(kNoWildWeight),
          highestBid(0), doubleChoices(0), robTotal(0)
    {
        (void)startNow;
        // This constructor deals nothing. While a base constructor runs, a call to StartDeal would
        // reach the base's deal and not a subclass's, so each public constructor makes the call
        // itself.
        decidedFlags = New<FlagList>();
        for (int32_t i = 0; i < kSeats; ++i)
            decidedFlags->Add(false);
    }

    LandlordRules::LandlordRules(bool startNow) : LandlordRules(startNow, DeferStart{})
    {
        if (startNow)
            StartDeal();
    }

    // Goes through the deferring constructor, so the deal below is the first one and uses this
    // class's deck, seats and weights.
    FourPlayerLandlordRules::FourPlayerLandlordRules(bool startNow) : LandlordRules(startNow, DeferStart{})
    {
        if (startNow)
            StartDeal();
    }

    NoShuffleLandlordRules::NoShuffleLandlordRules(bool startNow) : LandlordRules(startNow, DeferStart{})
    {
        if (startNow)
            StartDeal();
    }

    Ref<GrowableList<Ref<PlayerHand>>> LandlordRules::CreatePlayers(int32_t count)
    {
        Players = New<GrowableList<Ref<PlayerHand>>>();
        for (int32_t seat = 0; seat < count; ++seat)
            Players->Add(New<LandlordHand>((int16_t)seat));
        return Players;
    }

    // The order matters: the players must exist before cards are dealt, and the weights must be
    // set before SortAll so that sorting sees the final values.
    void LandlordRules::DealAndWeigh(int32_t seats, int32_t perSeat, int32_t bottomCount, int32_t swaps, bool shuffle)
    {
        CreatePlayers(seats);
        if (shuffle)
            Shuffle(swaps);
        Deal(perSeat, bottomCount);
        AssignWeights();
        SortAll();
    }

    void LandlordRules::StartDeal()
    {
        BuildDeck(1);
        DealAndWeigh(kSeats, kPerSeat, kBottomCards, kSwaps, true);
    }

    void FourPlayerLandlordRules::StartDeal()
    {
        BuildDeck(kDecks);
        DealAndWeigh(kSeats, kPerSeat, kBottomCards, kSwaps, true);
    }

    void NoShuffleLandlordRules::StartDeal()
    {
        // Only the first deal builds and shuffles a deck. Later deals find Deck already set and
        // take the cards in the order they are in.
        const bool fresh = Deck.Get() == nullptr;
        if (fresh)
            BuildDeck(1);
        DealAndWeigh(LandlordRules::kSeats, kPerSeat, kBottomCards, kFirstSwaps, fresh);
    }

    void LandlordRules::AssignWeights()
    {
        for (int32_t i = 0; i < Deck->size; ++i)
        {
            Ref<Card> c = ItemAt(Deck, i);
            // Reads the original rank, so weighing the same card twice gives the same result.
            c->Value = (int16_t)WeightOfRank(c->OriginalValue, c->Value);
        }
        // A new deal asks every seat again.
        for (int32_t i = 0; i < decidedFlags->size; ++i)
            decidedFlags->set_Item(i, false);
    }

    void FourPlayerLandlordRules::AssignWeights()
    {
        LandlordRules::AssignWeights();
        decidedFlags->Add(false);
        // Replaces the default that the constructor stored, so it takes effect with the deal.
        variantConstant = kVariantConstant;
    }

    void LandlordRules::RemovePlayed(Ref<CardList> hand, Ref<CardList> played) { CardDealer::RemoveCards(hand, played); }

    // Relies on the ComboType that Classify has just set. Each bomb doubles the stake: two bombs
    // take a multiplier of 3 to 12.
    void LandlordRules::RecordBomb(Ref<PlayerHand> play)
    {
        if (play->ComboType != kBomb)
            return;
        bombCount += 1;
        multiplier *= 2;
    }

    // These rules list no wild plays, and say so with null rather than an empty list.
    Ref<Texts> LandlordRules::ListWildPlays(int32_t, Ref<CardList>) { return Ref<Texts>(); }

    // Hint calls this with its result; here it changes nothing.
    void LandlordRules::AfterHint(Ref<CardList>, Ref<CardGroupList>, Ref<CardList>) {}

    // [SECTION] Bidding and doubling
    int32_t LandlordRules::CountUndecided()
    {
        int32_t n = 0;
        for (int32_t i = 0; i < decidedFlags->size; ++i)
            if (!ItemAt(decidedFlags, i))
                ++n;
        return n;
    }

    // Takes one seat's answer and says what comes next: kRedeal, kBiddingDone, a plain seat number
    // from NextUndecidedSeat, or a seat plus kPhaseOffset while the score round is still going
    // round the table.
    int32_t LandlordRules::Bid(int32_t seat, int32_t code, bool keepAsking)
    {
        Ref<PlayerHand> bidder = ItemAt(Players, seat);
        // Codes below kScoreBase call or decline; the others carry a score. Say three seats start
        // at multiplier 1, seat 0 calls, seat 1 declines and seat 2 calls: the multiplier goes to
        // 2 and then 4, seat 2 replaces seat 0 as landlord, and with nobody undecided the bidding
        // is finished.
        if (code < kScoreBase)
        {
            robTotal += code;
            if (code == kRobDecline)
                decidedFlags->set_Item(seat, true);
            else if (code == kRobCall)
            {
                decidedFlags->set_Item(seat, true);
                robCount += 1;
                multiplier *= 2;
                landlord = bidder;
                // Owning the last play lets the landlord open with any valid combination, because
                // Accepts does not ask a seat to beat itself.
                lastPlay = bidder;
            }
            const int32_t undecided = CountUndecided();
            // Nobody called: there is no landlord to finish with, so the seats are asked on,
            // and a table where every seat declined is dealt again.
            if (landlord.Get() == nullptr)
                return undecided == 0 ? kRedeal : NextUndecidedSeat(seat);
            // The landlord has already answered, so the one seat left is somebody else, who still
            // gets a turn.
            if (undecided == 1 && ItemAt(decidedFlags, landlord->Seat))
                return NextUndecidedSeat(seat);
            if (undecided >= 2)
                return NextUndecidedSeat(seat);
            FinishBidding();
            return kBiddingDone;
        }

        const int32_t bid = code - kScoreBase;
        // Only a strictly higher score takes over, so on equal scores the earlier bidder stays
        // landlord.
        if (bid > highestBid)
        {
            highestBid = bid;
            landlord = bidder;
            lastPlay = bidder;
        }
        // A score of 0 is a pass and settles the seat. A seat that named a score stays undecided
        // and can be asked again.
        if (code == kScoreBase)
            decidedFlags->set_Item(seat, true);
        // The score round closes at the highest seat number, whichever seat opened it.
        if (seat == Players->size - 1)
        {
            const int32_t undecided = CountUndecided();
            if (undecided == 0)
            {
                // Everybody passed; the flags are cleared so that the next round can ask all
                // seats.
                for (int32_t i = 0; i < decidedFlags->size; ++i)
                    decidedFlags->set_Item(i, false);
                return kRedeal;
            }
            // The best score becomes a factor once, at the close: multiplier 1 with a best score
            // of 2 gives 2.
            multiplier *= highestBid;
            if (undecided >= 2 && keepAsking)
                return NextUndecidedSeat(seat);
            FinishBidding();
            return kBiddingDone;
        }
        // A top score from an earlier seat ends the round at once. The last seat cannot get here
        // and be multiplied twice, since every path of its branch above returns.
        if (highestBid == kTopScoreBid)
        {
            multiplier *= kTopScoreBid;
            if (keepAsking)
                return NextUndecidedSeat(seat);
            FinishBidding();
            return kBiddingDone;
        }
        // The offset sets the next seat of this round apart from the plain seat numbers returned
        // once the score round has closed.
        return NextSeat(seat) + kPhaseOffset;
    }

    int32_t LandlordRules::NextUndecidedSeat(int32_t seat)
    {
        const int32_t n = Players->size;
        // Step n comes back to the starting seat, so it is tried last: from seat 1 of three the
        // order is 2, 0, 1.
        for (int32_t step = 1; step <= n; ++step)
        {
            const int32_t s = (seat + step) % n;
            if (!ItemAt(decidedFlags, s))
                return s;
        }
        return kNoUndecided;
    }

    // Needs a landlord. The bottom cards join the landlord's hand, which is sorted again because
    // they arrive after the deal's own sort.
    void LandlordRules::FinishBidding()
    {
        GiveCards(landlord->Seat, BottomCards);
        CardListUtil::SortByValue(landlord->Cards);
        for (int32_t i = 0; i < BottomCards->size; ++i)
            if (ItemAt(BottomCards, i)->Value > kJokerFloor)
                bottomJokers += 1;
        // Each joker among the bottom cards doubles the stake: multiplier 3 with two jokers
        // becomes 12. The shift is done unsigned and masked to stay defined for any count.
        multiplier = (int32_t)((uint32_t)multiplier << (bottomJokers & 31));
        for (int32_t i = 0; i < Players->size; ++i)
        {
            Ref<LandlordHand> hand = As<LandlordHand>(ItemAt(Players, i));
            // Written for every seat, so a flag from an earlier round is cleared too.
            if (hand.Get() != nullptr)
                hand->IsLandlord = hand->Seat == landlord->Seat;
        }
    }

    int32_t LandlordRules::ChooseDouble(int32_t seat, int32_t choice)
    {
        // Counts answers, not seats, so each seat must answer exactly once. Until the last answer
        // the next seat is returned with the offset; after it, the landlord's plain seat, which
        // leads.
        doubleChoices += 1;
        if (choice == kDoubleChoice)
            multiplier *= 2;
        if (doubleChoices != Players->size)
            return NextSeat(seat) + kPhaseOffset;
        return landlord->Seat;
    }

    // [SECTION] Turns
    bool LandlordRules::Accepts(Ref<PlayerHand> play)
    {
        // Must come first, even for a leading seat: it fills the type and groups that Beats reads
        // and refuses cards that form no combination.
        if (!Classify(play))
            return false;
        return play->Seat == lastPlay->Seat || Beats(play);
    }

    int32_t LandlordRules::Play(int32_t seat, Ref<CardList> cards)
    {
        Ref<PlayerHand> player = ItemAt(Players, seat);
        // Classify and Beats read the cards from the player's record, so they are stored there
        // before being judged.
        player->PlayedCards = cards;
        // A refusal returns before the hand, lastPlay, the bomb count or the multiplier changes.
        if (!Accepts(player))
            return kRefused;
        lastPlay = player;
        // The cards leave the hand before CheckFinished is asked whether the player is done.
        RemovePlayed(player->Cards, player->PlayedCards);
        RecordBomb(player);
        return CheckFinished(seat) ? kHandEmptied : NextSeat(seat);
    }

    // [SECTION] Combinations
    bool LandlordRules::SetComboType(Ref<PlayerHand> seat, int32_t type)
    {
        // Returns true so that Classify can store the type and accept the play in one return
        // statement.
        seat->ComboType = type;
        return true;
    }

    // Works from the shape of the cards: the distinct weights, how many cards each has, and the
    // groups, where a group is a run of Length neighbouring weights with Count cards each,
    // starting at Value. Shapes are tested from the special to the general, and the number of
    // seats decides which ones are allowed. On false the old ComboType stays in place, so callers
    // must go by the result.
    bool LandlordRules::Classify(Ref<PlayerHand> seat)
    {
        Ref<CardList> cards = seat->PlayedCards;
        const int32_t n = cards->size;
        // No cards form no combination (the group analysis needs at least one).
        if (n == 0)
        {
            seat->Groups = New<CardGroupList>();
            return false;
        }
        Ref<IntList> weights = CardListUtil::DistinctValues(cards);
        Ref<IntList> counts = CountsOfSorted(cards, weights);
        Ref<CardGroupList> groups = CardListUtil::BuildGroups(cards, weights, counts);
        seat->Groups = groups;
        const int32_t seats = Players->size;
        const int32_t distinct = weights->size;
        Ref<CardGroup> first = ItemAt(groups, 0);

        // The four-joker bomb has to be recognised before the next test, which turns down jokers
        // among three or more cards.
        if (n == 4 && groups->size == 1 && first->Value > kJokerFloor)
            return SetComboType(seat, kBomb);
        if (n >= 3)
            for (int32_t j = 0; j < distinct; ++j)
                if (ItemAt(weights, j) > kJokerFloor)
                    return false;

        if (groups->size == 1)
        {
            const int32_t c = first->Count;
            if (c == 3)
                return SetComboType(seat, kTriples);
            // One pair, or at least three pairs in a row. Two neighbouring pairs, such as 55 66,
            // are refused.
            if (c == 2)
                return (n == 2 || n >= 6) && SetComboType(seat, kPairs);
            if (c == 1)
            {
                // A single card or a straight of five or more.
                if (n == 1 || n >= 5)
                    return SetComboType(seat, kSingleOrStraight);
                // The small and the big joker form one run of two, which is a bomb at a table of
                // three.
                return n == 2 && seats == 3 && first->Value > kJokerFloor && SetComboType(seat, kBomb);
            }
            // Four or more of one rank. Three seats allow exactly four cards, four seats also
            // larger bombs.
            const bool size = (seats == 4 && n >= 4) || (seats == 3 && n == 4);
            return size && first->Length == 1 && SetComboType(seat, kBomb);
        }

        if (distinct > 2 && n > 7 && (n % 4 == 0 || n % 5 == 0))
        {
            // The first run of at least two triples is the body; the rest must be its attachments.
            Ref<CardGroup> triples;
            for (int32_t g = 0; g < groups->size && triples.Get() == nullptr; ++g)
                if (ItemAt(groups, g)->Count == 3 && ItemAt(groups, g)->Length > 1)
                    triples = ItemAt(groups, g);
            if (triples.Get() != nullptr)
            {
                const int32_t r = triples->Length;
                const int32_t lo = triples->Value;
                int32_t attachments = 0;
                int32_t pairs = 0;
                for (int32_t j = 0; j < distinct; ++j)
                {
                    const int32_t c = ItemAt(counts, j);
                    const int32_t w = ItemAt(weights, j);
                    // Attachments are counted in cards, so a pair can stand in for two singles,
                    // and a triple outside the run for three.
                    if (c == 1)
                        attachments += 1;
                    else if (c == 2)
                    {
                        attachments += 2;
                        pairs += 1;
                    }
                    else if (c == 3 && (w < lo || w > lo + r - 1))
                        attachments += 3;
                }
                // 333444 with 5 and 7 has r = 2, n = 8 and two attached cards. 333444 with 55 and
                // 77 has n = 10 and two pairs. Mixed attachments such as a pair and a single with
                // two triples fit neither size.
                if ((n == 4 * r && attachments == r) || (n == 5 * r && pairs == r))
                    return SetComboType(seat, kTriplesWithWings);
            }
        }

        if (n < 4 || n > 8)
            return false;
        for (int32_t j = 0; j < distinct; ++j)
        {
            if (ItemAt(counts, j) != 3 || distinct != 2)
                continue;
            // A triple with a single (four cards) is allowed at three seats only; a triple with a
            // pair (five cards) at three or four.
            if ((seats == 3 && n < 6) || (seats == 4 && n == 5))
                return SetComboType(seat, kTripleWith);
        }
        // Four cards with two attachments exist only at a table of three.
        if (seats != 3)
            return false;
        if (distinct == 3)
        {
            int32_t fours = 0;
            int32_t others[2];
            int32_t k = 0;
            for (int32_t j = 0; j < 3; ++j)
            {
                const int32_t c = ItemAt(counts, j);
                if (c == 4 && fours == 0)
                    ++fours;
                else if (k < 2)
                    others[k++] = c;
            }
            // The two attachments must be alike: 4444 with 5 and 6, or 4444 with 55 and 66, but
            // not 4444 with 5 and 66.
            if (fours == 1 && k == 2 && others[0] == others[1])
                return SetComboType(seat, kFourWithTwo);
        }
        if (distinct == 2)
        {
            const int32_t a = ItemAt(counts, 0);
            const int32_t b = ItemAt(counts, 1);
            // Here one pair serves as the two attached cards, as in 4444 55.
            if ((a == 4 && b == 2) || (a == 2 && b == 4))
                return SetComboType(seat, kFourWithTwo);
        }
        return false;
    }

    // Both plays must have been classified, and neither may be empty. A play wins with the same
    // type and size and a higher weight, or as a bomb under the rules further down.
    bool LandlordRules::Beats(Ref<PlayerHand> seat)
    {
        Ref<PlayerHand> last = lastPlay;
        Ref<CardGroup> own = ItemAt(seat->Groups, 0);
        Ref<CardGroup> theirs = ItemAt(last->Groups, 0);
        const int32_t n = seat->PlayedCards->size;
        const int32_t lastN = last->PlayedCards->size;
        if (seat->ComboType == last->ComboType && n == lastN)
        {
            // With attachments only the group with the most cards per rank is compared: 444 with a
            // 5 beats 333 with an ace.
            if (seat->Groups->size == 1)
            {
                if (own->Value > theirs->Value)
                    return true;
            }
            else if (CardListUtil::MaxCountGroup(seat->Groups)->Value > CardListUtil::MaxCountGroup(last->Groups)->Value)
                return true;
        }
        if (seat->ComboType != kBomb)
            return false;
        if (last->ComboType != kBomb)
            return true;
        // A joker bomb beats any other bomb, whatever its size.
        if (own->Value > kJokerFloor)
            return true;
        // Equal sizes were settled by weight above, so from here only a larger bomb can win, and
        // not against jokers.
        if (lastN >= n)
            return false;
        return theirs->Value <= kMaxOrdinary;
    }

    // [SECTION] Hints
    Ref<CardList> LandlordRules::Hint(int32_t seat)
    {
        Ref<PlayerHand> player = ItemAt(Players, seat);
        Ref<CardList> hand = player->Cards;
        Ref<CardGroupList> spec;
        // The seat leads, so nothing has to be beaten. The weights run from high to low, and the
        // last entry offers all cards of the lowest rank: a hand of 9 7 7 suggests the pair of
        // sevens.
        if (player->Seat == lastPlay->Seat)
        {
            spec = New<CardGroupList>();
            Ref<IntList> weights = CardListUtil::DistinctValues(hand);
            if (weights.Get() != nullptr)
            {
                Ref<IntList> counts = CardListUtil::CountPerValue(hand, weights);
                const int32_t last = weights->size - 1;
                CardListUtil::AddGroup(spec, ItemAt(counts, last), 1, ItemAt(weights, last));
            }
        }
        else
            spec = FindBeating(hand, lastPlay->Groups, lastPlay->PlayedCards->size, lastPlay->ComboType);
        Ref<CardList> cards = CardListUtil::PickCards(hand, spec, false);
        AfterHint(cards, spec, hand);
        return cards;
    }

    // Describes the groups to play, or returns an empty list if nothing in the hand wins. It first
    // looks for the same shape one step higher and turns to a bomb only when that shape can't be
    // completed.
    Ref<CardGroupList> LandlordRules::FindBeating(Ref<CardList> hand, Ref<CardGroupList> lastGroups, int32_t lastCount, int32_t lastType)
    {
        Ref<CardGroupList> result = New<CardGroupList>();
        Ref<IntList> descending = CardListUtil::DistinctValues(hand);
        if (descending.Get() == nullptr)
            return result;
        // From low to high, so the searches, which stop at the first match, use the weakest cards
        // that win.
        Ref<IntList> weights = ReversedInts(descending);
        Ref<IntList> counts = ReversedInts(CardListUtil::CountPerValue(hand, descending));
        // The attachment search splits runs into one entry per rank; it works on a copy so that
        // asking for a hint leaves the last play's groups as they are.
        Ref<CardGroupList> wanted = CardListUtil::CopyGroups(lastGroups);

        if (wanted->size == 1)
        {
            Ref<CardGroup> g = ItemAt(wanted, 0);
            // Jokers are allowed here because a single rank has no attachments they could end up
            // in.
            if (g->Length == 1)
                AddBeatingGroup(result, weights, counts, g, true);
            else if ((g->Count == 1 && g->Length > 4) || (g->Count == 2 && g->Length > 2) || (g->Count == 3 && g->Length > 1))
                result = FindRun(wanted, weights, counts);
        }
        else
        {
            // A second copy for the search to change. It starts out matching wanted, so index i
            // names the same group in both.
            Ref<CardGroupList> copy = CardListUtil::CopyGroups(lastGroups);
            Ref<CardGroup> main = CardListUtil::MaxCountGroup(copy);
            if (lastType == kTriplesWithWings)
            {
                Ref<CardGroupList> mainOnly = New<CardGroupList>();
                mainOnly->Add(main);
                Ref<CardGroupList> run = FindRun(mainOnly, weights, counts);
                if (run->size > 0)
                    result->Add(ItemAt(run, 0));
            }
            else
                AddBeatingGroup(result, weights, counts, main, false);

            if (result->size > 0)
            {
                // These attachments are counted in cards, not by shape, so a pair may answer two
                // singles or the other way round.
                if ((lastType == kTriplesWithWings && lastCount % 4 == 0) || (lastType == kFourWithTwo && lastCount == 6))
                {
                    Ref<CardGroup> anyPair = New<CardGroup>();
                    anyPair->Count = 2;
                    // Below every weight, so any rank will do: attachments don't have to be higher
                    // than those of the last play.
                    anyPair->Value = -1;
                    const bool pair = FindGroup(result, weights, counts, anyPair, false, false) == 1;
                    if (lastType == kFourWithTwo && pair)
                        return result;
                    // For two triples with two cards, 8 - 3 x 2 = 2 cards are needed; a pair
                    // covers both and leaves 0 singles to find.
                    const int32_t singles = (lastType == kFourWithTwo ? 2 : lastCount - 3 * main->Length) - (pair ? 2 : 0);
                    Ref<CardGroup> anySingle = New<CardGroup>();
                    anySingle->Value = -1;
                    int32_t found = 0;
                    // A rank that is already in result is skipped, so each round finds a new one
                    // and the loop ends when the hand runs out.
                    while (found < singles && FindGroup(result, weights, counts, anySingle, false, false) == 1)
                        ++found;
                    if (found >= singles)
                        return result;
                }
                else
                {
                    for (int32_t i = 0; i < copy->size; ++i)
                    {
                        Ref<CardGroup> g = ItemAt(copy, i);
                        if (g->Count == main->Count)
                            continue;
                        g->Value = -1;
                        if (g->Length == 1)
                        {
                            AddBeatingGroup(result, weights, counts, g, false);
                            continue;
                        }
                        // Neighbouring attachments arrive as one run, but need not be answered by
                        // a run. For 333444 with 55 and 66, the run of two pairs becomes two
                        // entries, so wanted grows from 2 groups to 3: the triples and two
                        // separate pairs.
                        Ref<CardGroup> entry = ItemAt(wanted, i);
                        const int32_t length = g->Length;
                        g->Length = 1;
                        entry->Length = 1;
                        AddBeatingGroup(result, weights, counts, g, false);
                        for (int32_t k = 1; k < length; ++k)
                        {
                            g->Value += 1;
                            entry->Value += 1;
                            AddBeatingGroup(result, weights, counts, g, false);
                            CardListUtil::AddGroup(wanted, entry->Count, 1, entry->Value);
                        }
                    }
                }
            }
        }

        // Fewer groups than wanted means an attachment is missing, so the partial answer is
        // dropped in favour of a bomb.
        if (result->size == wanted->size)
            return result;
        return FindBomb(weights, counts, lastGroups, lastType);
    }

    // Expects weights from low to high, so the smallest ordinary bomb comes before the jokers.
    // lastGroups must not be empty.
    Ref<CardGroupList> LandlordRules::FindBomb(Ref<IntList> weights, Ref<IntList> counts, Ref<CardGroupList> lastGroups, int32_t lastType)
    {
        Ref<CardGroupList> result = New<CardGroupList>();
        const int32_t c = ItemAt(lastGroups, 0)->Count;
        const int32_t w = ItemAt(lastGroups, 0)->Value;
        const bool fourSeats = Players->size == FourPlayerLandlordRules::kSeats;
        for (int32_t j = 0; j < weights->size; ++j)
        {
            const int32_t weight = ItemAt(weights, j);
            const int32_t count = ItemAt(counts, j);
            // Against an ordinary play, any four of a rank will do. Against a bomb it takes the
            // same count with a higher weight or, at four seats, a larger count as long as the
            // last bomb is not made of jokers.
            const bool bomb = lastType != kBomb ? count >= 4 : (count == c && weight > w) || (count > c && w < kJokerFloor && fourSeats);
            if (bomb)
            {
                CardListUtil::AddGroup(result, count, 1, weight);
                return result;
            }
            // Two neighbouring entries above the floor mean that both kinds of joker are in the
            // hand. Three seats need one of each, four seats two of each.
            if (j + 1 < weights->size && weight > kJokerFloor && ItemAt(weights, j + 1) > kJokerFloor)
            {
                if (!fourSeats)
                    CardListUtil::AddGroup(result, 1, 2, kSmallJokerWeight);
                else if (count == 2 && ItemAt(counts, j + 1) == 2)
                    CardListUtil::AddGroup(result, 2, 2, kSmallJokerWeight);
                if (result->size > 0)
                    return result;
            }
        }
        return result;
    }

    void LandlordRules::AddBeatingGroup(Ref<CardGroupList> result, Ref<IntList> weights, Ref<IntList> counts, Ref<CardGroup> spec, bool jokers)
    {
        // An exact count is tried first so that larger sets stay whole. Against a single of weight
        // 5, a hand of 6 6 7 7 7 8 gives the 8; without the 8, one card is taken from the sixes.
        if (FindGroup(result, weights, counts, spec, true, jokers) == 0)
            FindGroup(result, weights, counts, spec, false, jokers);
    }

    // Adds the lowest rank above the spec's value to result and returns 1, or returns 0 and adds
    // nothing. The spec's Length is not looked at.
    int32_t LandlordRules::FindGroup(Ref<CardGroupList> result, Ref<IntList> weights, Ref<IntList> counts, Ref<CardGroup> spec, bool exact, bool jokers)
    {
        for (int32_t j = 0; j < weights->size; ++j)
        {
            const int32_t weight = ItemAt(weights, j);
            const int32_t count = ItemAt(counts, j);
            if ((weight > kJokerFloor && !jokers) || weight <= spec->Value)
                continue;
            if (exact ? count != spec->Count : count < spec->Count)
                continue;
            bool covered = false;
            // Skips ranks that result already uses, including those inside a run, so no card is
            // promised twice.
            for (int32_t g = 0; g < result->size && !covered; ++g)
            {
                Ref<CardGroup> taken = ItemAt(result, g);
                covered = taken->Value <= weight && weight <= taken->Value + taken->Length - 1;
            }
            if (covered)
                continue;
            // A bomb that needs more than the exact count is played with all its cards: against
            // four of a rank, a set of six goes out whole.
            CardListUtil::AddGroup(result, !exact && spec->Count >= 4 ? count : spec->Count, 1, weight);
            return 1;
        }
        return 0;
    }

    // Finds the lowest run with the length of the first spec group, at least its count per rank,
    // and a higher start. Longer sets may be split: triples can supply a run of pairs.
    Ref<CardGroupList> LandlordRules::FindRun(Ref<CardGroupList> specGroups, Ref<IntList> weights, Ref<IntList> counts)
    {
        Ref<CardGroupList> result = New<CardGroupList>();
        Ref<CardGroup> spec = ItemAt(specGroups, 0);
        const int32_t k = spec->Count;
        const int32_t r = spec->Length;
        for (int32_t j = 0; j < weights->size; ++j)
        {
            // Too few ranks are left for a run. This also keeps j + t below inside both lists.
            if (weights->size - j < r)
                return result;
            if (ItemAt(weights, j) <= spec->Value)
                continue;
            bool run = true;
            // Each weight must be exactly one above the one before, so a gap in the hand breaks
            // the run.
            for (int32_t t = 0; t < r && run; ++t)
                run = ItemAt(counts, j + t) >= k && (t == 0 || ItemAt(weights, j + t) == ItemAt(weights, j + t - 1) + 1);
            if (run)
            {
                CardListUtil::AddGroup(result, k, r, ItemAt(weights, j));
                return result;
            }
        }
        return result;
    }

    // [SECTION] Wild cards
    void LandlordRules::ApplyWildPlay(Ref<CardList> cards, Ref<System::String> text)
    {
        // The text lists one weight per wild card, in the order those cards have in the list; it
        // must hold at least as many numbers as there are wild cards.
        Ref<Array<Ref<System::String>>> parts = text->Split(kWildSeparator);
        int32_t next = 0;
        for (int32_t i = 0; i < cards->size; ++i)
        {
            Ref<Card> c = ItemAt(cards, i);
            if (c->Suit != kWildTag)
                continue;
            while (next < parts->get_Length() && parts->at(next)->get_Length() == 0)
                ++next;
            const int16_t value = System::Parse<int16_t>(parts->at(next));
            ++next;
            c->Value = value;
            // The rank is changed along with the weight, so code that goes by OriginalValue sees
            // the card as what it stands for.
            c->OriginalValue = RankOfWeight(value);
        }
    }

    void LandlordRules::SortHandWildFirst(int32_t seat)
    {
        // Must stay above every real weight, or the wild cards mix with the others in the sort.
        constexpr int16_t kAboveAll = 120;
        Ref<CardList> hand = ItemAt(Players, seat)->Cards;
        for (int32_t i = 0; i < hand->size; ++i)
            if (ItemAt(hand, i)->Suit == kWildTag)
                ItemAt(hand, i)->Value = kAboveAll;
        CardListUtil::SortByValue(hand);
        // The sorting value was temporary. Each wild card goes back to the chosen rank's weight,
        // which also undoes a weight given by ApplyWildPlay.
        for (int32_t i = 0; i < hand->size; ++i)
            if (ItemAt(hand, i)->Suit == kWildTag)
                ItemAt(hand, i)->Value = wildWeight;
    }

    void LandlordRules::ChooseWildRank() { ChooseWildRankWith(New<System::Random>(System::Environment::get_TickCount())); }

    // The same seed draws the same rank, which makes the choice repeatable.
    void LandlordRules::ChooseWildRank(int32_t seed) { ChooseWildRankWith(New<System::Random>(seed)); }

    void LandlordRules::ChooseWildRankWith(Ref<System::Random> random)
    {
        // The upper bound is excluded, so ranks run from 0 to kWildRankCount - 1.
        const int32_t rank = random->Next(0, kWildRankCount);
        // Marks all cards of the rank through Suit alone; OriginalSuit is left as it was. The deck
        // must have been built by now.
        for (int32_t i = 0; i < Deck->size; ++i)
            if (ItemAt(Deck, i)->OriginalValue == rank)
                ItemAt(Deck, i)->Suit = kWildTag;
        // The rank is also passed as the fallback, so a rank without a special weight weighs its
        // own number.
        wildWeight = (int16_t)WeightOfRank(rank, rank);
    }
}

QUORAX_REGISTER(game::landlord::LandlordHand, game::kGameImage)
{
    // The JSON name starts with a small letter, unlike the field.
    QUORAX_FIELD(IsLandlord, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "isLandlord"));
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int16_t);
}

QUORAX_REGISTER(game::landlord::LandlordRules, game::kGameImage)
{
    QUORAX_FIELD(landlord);
    QUORAX_FIELD(lastPlay);
    QUORAX_FIELD(bottomJokers);
    QUORAX_FIELD(bombCount);
    QUORAX_FIELD(robCount);
    QUORAX_FIELD(multiplier);
    QUORAX_FIELD(variantConstant);
    QUORAX_FIELD(wildWeight);
    QUORAX_FIELD(highestBid);
    QUORAX_FIELD(doubleChoices);
    QUORAX_FIELD(decidedFlags);
    QUORAX_FIELD(robTotal);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(bool);
    QUORAX_METHOD(CreatePlayers);
    QUORAX_METHOD(RemovePlayed);
    QUORAX_METHOD(StartDeal);
    QUORAX_METHOD(RecordBomb);
    QUORAX_METHOD(ListWildPlays);
    QUORAX_METHOD(AfterHint);
    QUORAX_METHOD(AssignWeights);
    QUORAX_METHOD(Hint);
    QUORAX_METHOD(Play);
    QUORAX_METHOD(FindBeating);
    QUORAX_METHOD(AddBeatingGroup);
    QUORAX_METHOD(FindGroup);
    QUORAX_METHOD(FindRun);
    QUORAX_METHOD(Bid);
    QUORAX_METHOD(NextUndecidedSeat);
    QUORAX_METHOD(FinishBidding);
    QUORAX_METHOD(ChooseDouble);
    QUORAX_METHOD(Classify);
    QUORAX_METHOD(Beats);
    QUORAX_METHOD(SetComboType);
    QUORAX_METHOD(ApplyWildPlay);
    QUORAX_METHOD(SortHandWildFirst);
    // ChooseWildRank has two overloads, so the signature is given to pick the one without a seed.
    QUORAX_OVERLOAD(ChooseWildRank, void());
}

QUORAX_REGISTER(game::landlord::FourPlayerLandlordRules, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(bool);
    QUORAX_METHOD(StartDeal);
    QUORAX_METHOD(AssignWeights);
}

QUORAX_REGISTER(game::landlord::NoShuffleLandlordRules, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(bool);
    QUORAX_METHOD(StartDeal);
}
