/*
 * Translates between the record's card values and the landlord game's cards, and judges or makes
 * moves on a record. Values become ranks and weights, the landlord code classifies and compares
 * them, and the result is named by a hand type. WriteBotMove asks the landlord bot for a move,
 * then puts it to the same LegalBid or JudgePlay that judges other moves. The functions keep no
 * state: what they need is in the record passed in.
 */
#include "Tools/LocalPlatform/Games/AiCard/AiCardMoves.h"

#include <algorithm>
#include <set>

#include "Tools/LocalPlatform/Games/Landlord/LandlordBot.h"
#include "Tools/LocalPlatform/Games/Landlord/LandlordCards.h"

namespace aicardhost
{
    namespace
    {
        constexpr int kSeatsAtTable = 3;
        constexpr int kFaces = 13;
        constexpr int kSmallJokerIndex = 52;
        constexpr int kBigJokerIndex = 53;
        constexpr int kStrengthAce = 14;
        constexpr int kStrengthTwo = 16;
        constexpr int kStrengthSmallJoker = 17;
        constexpr int kStrengthBigJoker = 18;
        constexpr int kFaceAce = 0;
        constexpr int kFaceTwo = 1;
        constexpr int kStraightShortest = 5;
        constexpr int kPairRunShortest = 6;
        constexpr int kCardsPerSingleWing = 4;
        constexpr int kRocketCards = 2;
        constexpr int kTripleCards = 3;
        constexpr int kFourWithPairsCards = 8;

        // Value 1 gives 0 and value 53 gives 52; value 54 leaves remainder 0 and wraps to 53.
        // Values outside the deck fold onto real cards, so callers check DeckValue first where
        // that matters.
        int IndexOf(int32_t value)
        {
            const int m = (int)(value % kDeckCards);
            return m == 0 ? kDeckCards - 1 : m - 1;
        }

        // Value 14 has index 13, so it is rank 0 of suit 1: the ace of the second suit. Jokers get
        // a rank but keep the default suit.
        landlordhost::Card CardOf(int32_t value)
        {
            const int index = IndexOf(value);
            landlordhost::Card c;
            if (index == kSmallJokerIndex || index == kBigJokerIndex)
                c.rank = index == kSmallJokerIndex ? landlordhost::kRankSmallJoker : landlordhost::kRankBigJoker;
            else
            {
                c.rank = index % kFaces;  // the faces run ace, two, three .. king, as the ranks do
                c.suit = index / kFaces;
            }
            c.weight = landlordhost::WeightOfRank(c.rank);
            c.tag = c.suit;
            return c;
        }

        std::vector<int> WeightsOf(const std::vector<int32_t>& values)
        {
            std::vector<int> weights;
            for (int32_t v : values)
                weights.push_back(CardOf(v).weight);
            return weights;
        }

        landlordhost::Combo ComboOf(const std::vector<int32_t>& values)
        {
            return landlordhost::Classify(WeightsOf(values), kSeatsAtTable);
        }

        // The landlord classes are coarser than the hand types, so the card count splits them: a
        // single-or-straight of 1 card is a single and one of 5 or more a straight; a bomb class
        // of 2 cards is the rocket.
        int32_t TypeOfCombo(const landlordhost::Combo& combo)
        {
            using namespace landlordhost;
            switch (combo.type)
            {
                case kBombClass: return combo.cards == kRocketCards ? kRocket : kBomb;
                case kSingleOrStraight: return combo.cards >= kStraightShortest ? kStraight : kSingle;
                case kPairs: return combo.cards >= kPairRunShortest ? kPairRun : kPair;
                case kTriples: return combo.cards > kTripleCards ? kAirplane : kTriple;
                case kTripleWithOne: return combo.cards == kCardsPerSingleWing ? kTripleAndOne : kTripleAndPair;
                case kFourWithTwo: return combo.cards == kFourWithPairsCards ? kFourWithTwoPairs : kFourWithTwoSingles;
                case kTriplesWithWings:
                {
                    // The longest run among the groups of three gives the number of triples. Two
                    // triples with two single wings are 8 cards, 2 * 4, so singles; with two pairs
                    // they are 10, so pairs.
                    int triples = 0;
                    for (const Group& g : combo.groups)
                        if (g.count == kTripleCards && g.run > triples)
                            triples = g.run;
                    return combo.cards == triples * kCardsPerSingleWing ? kAirplaneWithSingles : kAirplaneWithPairs;
                }
                default: return kNoHand;
            }
        }

        // An empty text gives an empty list and true, which callers read as a pass or as no lead.
        // False means the text is malformed; the values are not checked against the deck here.
        bool ListOf(const PlayInfo& play, std::vector<int32_t>* values)
        {
            return SplitCards(UnpackText(play.cards), values);
        }

        bool Seat(int seat) { return seat >= 1 && seat <= kSeatsAtTable; }

        // Keeps the order of `values`, so an index into the result is also an index into them;
        // WriteBotMove depends on it.
        std::vector<landlordhost::Card> HandCards(const std::vector<int32_t>& values)
        {
            std::vector<landlordhost::Card> hand;
            for (int32_t v : values)
                hand.push_back(CardOf(v));
            return hand;
        }
    }

    bool DeckValue(int32_t value) { return value >= 1 && value <= kDeckCards; }

    int StrengthOf(int32_t value)
    {
        if (!DeckValue(value))
            return 0;
        const int index = IndexOf(value);
        if (index == kSmallJokerIndex)
            return kStrengthSmallJoker;
        if (index == kBigJokerIndex)
            return kStrengthBigJoker;
        const int face = index % kFaces;
        if (face == kFaceAce)
            return kStrengthAce;
        if (face == kFaceTwo)
            return kStrengthTwo;
        // Index 2, a three, gives 3 and index 12, a king, gives 13. Ace and two are handled above
        // because their faces come first but they rank above the king.
        return face + 1;
    }

    int32_t HandTypeOf(const std::vector<int32_t>& values)
    {
        // Checked before classifying because IndexOf would fold a stray value into the deck: 10000
        // mod 54 is 10, so a face-down card would count as a ten.
        for (int32_t v : values)
            if (!DeckValue(v))
                return kNoHand;
        if (values.empty())
            return kPass;
        return TypeOfCombo(ComboOf(values));
    }

    bool BeatsLead(const std::vector<int32_t>& play, const std::vector<int32_t>& lead)
    {
        return landlordhost::Beats(ComboOf(play), ComboOf(lead));
    }

    std::vector<int32_t> HeldBy(const Record& record, int seat)
    {
        std::vector<int32_t> held;
        // Face-down cards fail DeckValue and are left out, so for a hidden hand this can be
        // shorter than CountHeld.
        for (const CardInfo& c : record.cards)
            if (c.owner == seat && c.played == 0 && DeckValue(c.value))
                held.push_back(c.value);
        return held;
    }

    int CountHeld(const Record& record, int seat)
    {
        int n = 0;
        for (const CardInfo& c : record.cards)
            n += c.owner == seat && c.played == 0 && c.value != 0 ? 1 : 0;
        return n;
    }

    // Checks run from cheap to costly: phase and turn, readable lists, ownership, then the
    // combination and the lead. A legal pass returns kPass, which is 0, so callers must compare
    // with kNoHand and not test for zero.
    int32_t JudgePlay(const Record& record)
    {
        const int seat = record.play.seat;
        if (record.phase != kPhasePlaying || !Seat(seat) || seat != record.turnSeat)
            return kNoHand;
        std::vector<int32_t> cards, lead;
        if (!ListOf(record.play, &cards) || !ListOf(record.lead, &lead))
            return kNoHand;
        if (cards.empty())
            return lead.empty() ? kNoHand : kPass;
        const std::vector<int32_t> held = HeldBy(record, seat);
        std::set<int32_t> seen;
        // The set catches a card named twice, which the search in `held` alone would accept both
        // times.
        for (int32_t v : cards)
            if (!seen.insert(v).second || std::find(held.begin(), held.end(), v) == held.end())
                return kNoHand;
        const int32_t type = HandTypeOf(cards);
        if (type == kNoHand || (!lead.empty() && !BeatsLead(cards, lead)))
            return kNoHand;
        return type;
    }

    bool LegalBid(const Record& record, int seat, int bid)
    {
        if ((record.phase != kPhaseBidding && record.phase != kPhaseBiddingStarts) || !Seat(seat) || seat != record.turnSeat)
            return false;
        // With a high bid of 2 only 0 and 3 pass; once it is 3, only 0 does.
        return bid == 0 || (bid > record.highBid && bid <= kHighestBid);
    }

    bool WriteBotMove(Record& record)
    {
        const int seat = record.turnSeat;
        if (!Seat(seat))
            return false;
        const std::vector<int32_t> held = HeldBy(record, seat);
        const std::vector<landlordhost::Card> hand = HandCards(held);
        switch (record.phase)
        {
            case kPhaseBiddingStarts:
            case kPhaseBidding:
            {
                int bid = landlordhost::BotBid(hand, kSeatsAtTable, record.highBid);
                // Judged before the phase is changed below; LegalBid takes either bidding phase. A
                // bid that does not top the highest becomes no bid.
                if (!LegalBid(record, seat, bid))
                    bid = 0;
                record.phase = kPhaseBidding;
                record.bidSeat = (uint8_t)seat;
                record.bidValue = (uint8_t)bid;
                return true;
            }
            case kPhaseChoice:
                record.choiceSeat = (uint8_t)seat;
                record.choice = landlordhost::BotDoubles(hand, kSeatsAtTable) ? 1 : 0;
                return true;
            case kPhasePlaying:
            {
                std::vector<int32_t> lead;
                // A hand with no readable card, for instance one wholly face down, leaves the bot
                // nothing to choose from.
                if (!ListOf(record.lead, &lead) || held.empty())
                    return false;
                landlordhost::BotSituation situation;
                situation.hand = hand;
                situation.seats = kSeatsAtTable;
                situation.leading = lead.empty();
                situation.last = ComboOf(lead);
                const int landlord = record.landlordSeat;
                // True only between the two farmers: with landlord 1, seat 2 facing a lead of seat
                // 3 has its partner's cards before it, while a lead of seat 1 is an opponent's.
                situation.lastIsPartner = !lead.empty() && seat != landlord && record.lead.seat != landlord && record.lead.seat != seat;
                for (int other = 1; other <= kSeatsAtTable; ++other)
                {
                    // The landlord plays against both other seats, a farmer against the landlord
                    // alone.
                    const bool opponent = other != seat && (seat == landlord || other == landlord);
                    // CountHeld is used since opponents' cards may be face down, and HeldBy would
                    // miss those.
                    if (opponent)
                        situation.fewestOpponentCards = std::min(situation.fewestOpponentCards, CountHeld(record, other));
                }
                std::vector<int32_t> chosen;
                // The bot answers with indexes into `situation.hand`, which match `held` one for
                // one; indexes outside it are dropped.
                for (int i : landlordhost::BotPlay(situation))
                    if (i >= 0 && i < (int)held.size())
                        chosen.push_back(held[(size_t)i]);
                // A lead is never a pass: the lowest card when the bot finds nothing.
                if (chosen.empty() && lead.empty())
                {
                    int32_t lowest = held.front();
                    for (int32_t v : held)
                        if (StrengthOf(v) < StrengthOf(lowest))
                            lowest = v;
                    chosen.push_back(lowest);
                }
                // A move the judge would refuse is never written: a pass instead.
                Record probe = record;
                probe.play.seat = (uint8_t)seat;
                probe.play.cards = PackText(JoinCards(chosen));
                if (JudgePlay(probe) == kNoHand)
                    chosen.clear();
                record.play.seat = (uint8_t)seat;
                record.play.cards = PackText(JoinCards(chosen));
                record.play.handType = chosen.empty() ? kPass : HandTypeOf(chosen);
                return true;
            }
            default: return false;
        }
    }
}
