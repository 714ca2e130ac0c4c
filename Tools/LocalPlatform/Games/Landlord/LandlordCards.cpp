/*
 * Turns cards into weights, weights into a classified play, and a finished hand into a score. The
 * weights a play stands for go into Classify, which splits them with GroupsOf and picks a type
 * from the shape of the groups; two classified plays then meet in Beats. FarmerAmount and
 * ScoreHand stand apart and read only the outcome they are given. No state is kept between calls,
 * but Beats relies on both plays having been classified for the same number of seats.
 */
#include "Tools/LocalPlatform/Games/Landlord/LandlordCards.h"

#include <algorithm>
#include <map>

namespace landlordhost
{
    namespace
    {
        constexpr int kThreeSeats = 3;
        constexpr int kFourSeats = 4;
        constexpr int kBombCards = 4;
        constexpr int kShortestStraight = 5;
        constexpr int kShortestPairRun = 6;    // cards: three pairs
        constexpr int kLongestOtherPlay = 8;  // cards of a play of several groups without wings
        constexpr int kWingsAbove = 7;        // cards: triples with wings have more
        constexpr int kCardsPerWing = 4;      // a triple and one card
        constexpr int kCardsPerPairWing = 5;  // a triple and a pair
        constexpr int kFourSeatTripleWithPair = 5;
        constexpr int kThreeSeatTripleWithOneBelow = 6;
        constexpr int kLongestScoreExponent = 40;  // 2 to this is far past any table's stake

        // Distinct weights highest first, with their counts.
        std::vector<std::pair<int, int>> Counted(const std::vector<int>& weights)
        {
            std::map<int, int> counts;
            for (int w : weights)
                ++counts[w];
            // The map runs from the lowest weight up, so copying it in reverse gives the highest
            // first, the order GroupsOf needs to find neighbours.
            std::vector<std::pair<int, int>> out(counts.rbegin(), counts.rend());
            return out;
        }
    }

    int WeightOfRank(int rank)
    {
        switch (rank)
        {
            case kRankAce: return kWeightAce;
            case kRankTwo: return kWeightTwo;
            case kRankSmallJoker: return kWeightSmallJoker;
            case kRankBigJoker: return kWeightBigJoker;
            default: return rank;
        }
    }

    int RankOfWeight(int weight)
    {
        switch (weight)
        {
            case kWeightAce: return kRankAce;
            case kWeightTwo: return kRankTwo;
            case kWeightSmallJoker: return kRankSmallJoker;
            case kWeightBigJoker: return kRankBigJoker;
            default: return weight >= 2 && weight <= kRankKing ? weight : -1;
        }
    }

    bool OrdinaryWeight(int weight) { return (weight >= 2 && weight <= kWeightAce) || weight == kWeightTwo; }

    // Seats and bottom use up the decks exactly: 3 x 17 + 3 = 54 cards, and 4 x 25 + 8 = 108. A
    // seat count other than four gets the one-deck layout.
    Layout LayoutFor(int seats)
    {
        Layout layout;
        if (seats == kFourSeats)
        {
            layout.decks = 2;
            layout.perSeat = 25;
            layout.bottom = 8;
        }
        return layout;
    }

    // The order is fixed because the table shuffles indices into this list: another order here
    // would give other hands for the same shuffle.
    std::vector<Card> MakeDeck(int decks)
    {
        std::vector<Card> deck;
        for (int d = 0; d < decks; ++d)
        {
            for (int rank = 0; rank < kOrdinaryRanks; ++rank)
                for (int suit = 0; suit < kSuits; ++suit)
                    deck.push_back({rank, suit, WeightOfRank(rank), suit});
            for (int rank : {kRankSmallJoker, kRankBigJoker})
                deck.push_back({rank, 0, WeightOfRank(rank), 0});
        }
        return deck;
    }

    std::vector<int> WeightsOf(const std::vector<Card>& cards)
    {
        std::vector<int> weights;
        for (const Card& c : cards)
            weights.push_back(c.weight);
        return weights;
    }

    // Finds the body of a play that has cards attached. Weights 9, 5, 5, 5 form the groups 9 (one
    // card) and 5 (three cards), so the result is 5 and the higher single does not count. On equal
    // counts the earlier, higher group stays; no groups give -1.
    int Combo::MainWeight() const
    {
        const Group* main = nullptr;
        for (const Group& g : groups)
            if (main == nullptr || g.count > main->count)
                main = &g;
        return main != nullptr ? main->weight : -1;
    }

    std::vector<Group> GroupsOf(const std::vector<int>& weights)
    {
        std::vector<Group> groups;
        for (const auto& [weight, count] : Counted(weights))
        {
            // Weights come in falling order, so a run grows downwards and its weight ends as the
            // lowest. 5, 5, 4, 4, 3, 3 become one group with count 2, run 3 and weight 3. Ace (13)
            // and two (20) do not touch, but the jokers (99 and 100) do, which is how the rocket
            // shows up as a single group.
            if (!groups.empty() && groups.back().count == count && groups.back().weight == weight + 1)
            {
                groups.back().weight = weight;
                ++groups.back().run;
            }
            else
                groups.push_back({count, 1, weight});
        }
        return groups;
    }

    // An early return leaves the type at kNoCombo, with the groups and card count already filled
    // in. The checks run from the narrow shapes to the loose ones, and the later ones count on the
    // earlier ones having returned.
    Combo Classify(const std::vector<int>& weights, int seats)
    {
        Combo combo;
        const int n = (int)weights.size();
        combo.cards = n;
        combo.groups = GroupsOf(weights);
        const std::vector<std::pair<int, int>> counted = Counted(weights);
        const int distinct = (int)counted.size();
        if (n == 0)
            return combo;
        bool joker = false;
        for (const auto& wc : counted)
            joker = joker || wc.first > kJokerAbove;
        // All four jokers of two decks.
        if (n == kBombCards && combo.groups.size() == 1 && combo.groups[0].weight > kJokerAbove)
        {
            combo.type = kBombClass;
            return combo;
        }
        // Jokers go alone, as a pair of two decks, or as the rocket.
        if (n >= 3 && joker)
            return combo;
        if (combo.groups.size() == 1)
        {
            const Group& g = combo.groups[0];
            if (g.count == 3)
                combo.type = kTriples;
            else if (g.count == 2)
                combo.type = n == 2 || n >= kShortestPairRun ? kPairs : kNoCombo;
            else if (g.count == 1)
            {
                if (n == 1 || n >= kShortestStraight)
                    combo.type = kSingleOrStraight;
                else if (n == 2 && seats == kThreeSeats && g.weight > kJokerAbove)
                    combo.type = kBombClass;
            }
            else if (g.run == 1 && ((seats == kFourSeats && n >= kBombCards) || (seats == kThreeSeats && n == kBombCards)))
                combo.type = kBombClass;
            return combo;
        }
        // Consecutive triples with one card or one pair each.
        if (distinct > 2 && n > kWingsAbove && (n % kCardsPerWing == 0 || n % kCardsPerPairWing == 0))
        {
            const Group* body = nullptr;
            for (const Group& g : combo.groups)
                if (body == nullptr && g.count == 3 && g.run > 1)
                    body = &g;
            if (body != nullptr)
            {
                // Counts what is left beside the body. 9, 7, 5, 5, 5, 4, 4, 4 has a body of run 2
                // at weight 4 and two wings, and 8 = 4 x 2 cards, so it passes. A pair may serve
                // as two single wings, and a triple outside the body as three. Four of a kind adds
                // nothing, so it cannot fill wings.
                int wings = 0, pairs = 0;
                for (const auto& [weight, count] : counted)
                {
                    if (count == 1)
                        wings += 1;
                    else if (count == 2)
                        wings += 2, ++pairs;
                    else if (count == 3 && (weight < body->weight || weight > body->weight + body->run - 1))
                        wings += 3;
                }
                if ((n == kCardsPerWing * body->run && wings == body->run) || (n == kCardsPerPairWing * body->run && pairs == body->run))
                {
                    combo.type = kTriplesWithWings;
                    return combo;
                }
            }
        }
        if (n < kBombCards || n > kLongestOtherPlay)
            return combo;
        for (const auto& wc : counted)
            if (wc.second == 3 && distinct == 2 &&
                ((seats == kThreeSeats && n < kThreeSeatTripleWithOneBelow) || (seats == kFourSeats && n == kFourSeatTripleWithPair)))
            {
                combo.type = kTripleWithOne;
                return combo;
            }
        if (seats != kThreeSeats)
            return combo;
        std::vector<int> counts;
        for (const auto& wc : counted)
            counts.push_back(wc.second);
        // Sorted counts make the shape easy to read: 1, 1, 4 and 2, 2, 4 are four with two singles
        // or two pairs, and 2, 4 is four with one pair.
        std::sort(counts.begin(), counts.end());
        if ((counts.size() == 3 && counts[2] == kBombCards && counts[0] == counts[1]) || (counts.size() == 2 && counts[0] == 2 && counts[1] == kBombCards))
            combo.type = kFourWithTwo;
        return combo;
    }

    bool Beats(const Combo& play, const Combo& last)
    {
        if (!play.Valid() || !last.Valid())
            return false;
        if (play.type == last.type && play.cards == last.cards)
        {
            // Plays of one group of the same type and length compare by their lowest weight, which
            // ranks runs just as their highest would.
            const bool higher = play.groups.size() == 1 ? play.FirstWeight() > last.FirstWeight() : play.MainWeight() > last.MainWeight();
            if (higher)
                return true;
        }
        if (play.type != kBombClass)
            return false;
        if (last.type != kBombClass)
            return true;
        if (play.FirstWeight() > kJokerAbove)
            return true;
        // Between bombs that the weights did not settle, more cards win: five of a kind beats
        // four. Equal or fewer cards lose.
        if (last.cards >= play.cards)
            return false;
        // The jokers' bomb may hold fewer cards than the play, so a longer bomb must still be kept
        // from beating it.
        return last.FirstWeight() <= kJokerAbove - 1;
    }

    // Each bomb, spring and double adds one to a power of two. Bid 2 with one bomb, a spring and
    // one double gives 2 << 3 = 16. The cap on the exponent keeps the shift inside 64 bits, and a
    // bid below 1 counts as 1.
    int64_t FarmerAmount(const HandOutcome& o)
    {
        const int exponent = std::min(kLongestScoreExponent, std::max(0, o.bombs) + (o.spring ? 1 : 0) + std::max(0, o.doubles));
        return (int64_t)std::max(1, o.bid) << exponent;
    }

    std::vector<int64_t> ScoreHand(const HandOutcome& o)
    {
        std::vector<int64_t> score((size_t)o.seats, 0);
        if (o.landlord < 0 || o.landlord >= o.seats)
            return score;
        const int64_t amount = FarmerAmount(o);
        for (int s = 0; s < o.seats; ++s)
            if (s != o.landlord)
            {
                score[(size_t)s] = o.landlordWon ? -amount : amount;
                // The landlord takes the opposite of each farmer's score, so the hand sums to
                // zero: an amount of 6 won by the landlord against two farmers gives 12, -6 and
                // -6.
                score[(size_t)o.landlord] -= score[(size_t)s];
            }
        return score;
    }

    std::string CardText(const Card& card) { return std::to_string(card.rank) + "/" + std::to_string(card.suit) + (card.Wild() ? "*" : ""); }
}
