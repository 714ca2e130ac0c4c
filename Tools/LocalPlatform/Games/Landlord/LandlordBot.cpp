/*
 * Chooses the bid, the doubling and the plays of a seat that a bot plays. A hand is grouped by
 * weight into a BotHand, and plays are built as lists of indices into the hand as given, so that
 * hand must keep its order until the play is used. BotPlay goes out with the whole hand if it can,
 * and otherwise splits into Lead or Follow, with Bomb as a last resort. Candidate plays pass
 * through Legal, which leaves the rules to Classify and Beats. An empty list means no play.
 */
#include "Tools/LocalPlatform/Games/Landlord/LandlordBot.h"

#include <algorithm>
#include <map>

namespace landlordhost
{
    namespace
    {
        // Four or more cards of one weight count as a bomb. Spare, and with it the runs and
        // attachments, leaves such weights whole.
        constexpr int kBotBombCards = 4;
        constexpr int kBotShortestStraight = 5;
        constexpr int kBotShortestPairRun = 3;  // pairs
        constexpr int kHighestRunWeight = kWeightAce;
        // Bombs are held back until some opponent is down to this many cards.
        constexpr int kBotThreatCards = 2;
        constexpr int kStrongBid = 3;
        constexpr int kFairBid = 2;

        // The hand by weight: the indices of its cards of each weight, lowest weight first.
        struct BotHand
        {
            std::map<int, std::vector<int>> byWeight;
            int seats = 3;

            explicit BotHand(const std::vector<Card>& hand, int s) : seats(s)
            {
                for (size_t i = 0; i < hand.size(); ++i)
                    byWeight[hand[i].weight].push_back((int)i);
            }
            int Count(int weight) const
            {
                const auto f = byWeight.find(weight);
                return f == byWeight.end() ? 0 : (int)f->second.size();
            }
            bool Bomb(int weight) const { return Count(weight) >= kBotBombCards; }
            // Has at least `width` cards of the weight outside a bomb.
            bool Spare(int weight, int width) const { return Count(weight) >= width && !Bomb(weight); }
            // Takes fewer cards than asked, without a sign, when the weight is short. Callers
            // check the count beforehand or let Legal reject the result.
            void Take(int weight, int count, std::vector<int>* out) const
            {
                const auto f = byWeight.find(weight);
                for (int k = 0; f != byWeight.end() && k < count && k < (int)f->second.size(); ++k)
                    out->push_back(f->second[(size_t)k]);
            }
            // The run of `width`-wide spare weights from `from` up, as long as it goes.
            int RunFrom(int from, int width) const
            {
                // A gap, a bomb or the end of the run weights stops the count. With single cards
                // on five weights in a row but four cards on the fourth of them, the run is 3
                // long.
                int length = 0;
                for (int w = from; w <= kHighestRunWeight && Spare(w, width); ++w)
                    ++length;
                return length;
            }
            // The lowest spare weight with exactly `width` cards (else at least), outside `skip`.
            int Attachment(int width, int skipFrom, int skipTo, const std::vector<int>& taken) const
            {
                // The exact pass comes first so that a single wing does not split a pair while a
                // lone card exists. The second pass then splits larger groups. Bombs, jokers, the
                // run's own weights and weights already taken are passed over in both.
                for (bool exact : {true, false})
                    for (const auto& [w, idx] : byWeight)
                    {
                        const int n = (int)idx.size();
                        if ((w >= skipFrom && w <= skipTo) || Bomb(w) || w > kJokerAbove || n < width || (exact && n != width))
                            continue;
                        if (std::find(taken.begin(), taken.end(), w) != taken.end())
                            continue;
                        return w;
                    }
                return -1;
            }
        };

        std::vector<int> WeightsAt(const std::vector<Card>& hand, const std::vector<int>& indices)
        {
            std::vector<int> w;
            for (int i : indices)
                w.push_back(hand[(size_t)i].weight);
            return w;
        }

        bool Legal(const BotSituation& s, const std::vector<int>& indices, Combo* combo = nullptr)
        {
            // An empty list is refused here, so callers can hand over a shape that could not be
            // built without checking it themselves.
            if (indices.empty())
                return false;
            const Combo c = Classify(WeightsAt(s.hand, indices), s.seats);
            if (combo != nullptr)
                *combo = c;
            return c.Valid() && (s.leading || Beats(c, s.last));
        }

        // A run of `length` weights `width` wide from `from`, with `wings` attachments of
        // `wingWidth` cards each (0 for none).
        std::vector<int> Shape(const BotHand& h, int from, int width, int length, int wings, int wingWidth)
        {
            std::vector<int> out;
            // The caller must know that the run is there, since Take would leave a short weight
            // short.
            for (int w = from; w < from + length; ++w)
                h.Take(w, width, &out);
            std::vector<int> taken;
            for (int k = 0; k < wings; ++k)
            {
                const int w = h.Attachment(wingWidth, from, from + length - 1, taken);
                // One missing wing gives up the whole shape, because a part of it would be another
                // kind of play.
                if (w < 0)
                    return {};
                taken.push_back(w);
                h.Take(w, wingWidth, &out);
            }
            return out;
        }

        std::vector<int> Lead(const BotSituation& s, const BotHand& h)
        {
            // The map runs from the lowest weight up, so the first weight that is neither a bomb
            // nor a joker is kept. Leading from it gets rid of the weakest cards first.
            int lowest = -1;
            for (const auto& [w, idx] : h.byWeight)
                if (lowest < 0 && !h.Bomb(w) && w < kJokerAbove)
                    lowest = w;
            std::vector<std::vector<int>> forms;
            if (lowest >= 0)
            {
                const int count = h.Count(lowest);
                const int straight = h.RunFrom(lowest, 1);
                if (straight >= kBotShortestStraight)
                    forms.push_back(Shape(h, lowest, 1, straight, 0, 0));
                const int pairs = h.RunFrom(lowest, 2);
                if (pairs >= kBotShortestPairRun)
                    forms.push_back(Shape(h, lowest, 2, pairs, 0, 0));
                if (count == 3)
                {
                    // A triple with a single card is offered in the three-seat game only; with a
                    // pair it is offered in both.
                    if (s.seats == 3)
                        forms.push_back(Shape(h, lowest, 3, 1, 1, 1));
                    forms.push_back(Shape(h, lowest, 3, 1, 1, 2));
                    forms.push_back(Shape(h, lowest, 3, 1, 0, 0));
                }
                if (count >= 2)
                    forms.push_back(Shape(h, lowest, 2, 1, 0, 0));
                forms.push_back(Shape(h, lowest, 1, 1, 0, 0));
            }
            else
            {
                // Only bombs and jokers are left: the lowest bomb whole, the jokers together.
                for (const auto& [w, idx] : h.byWeight)
                    if (h.Bomb(w))
                    {
                        forms.push_back(idx);
                        break;
                    }
                std::vector<int> jokers;
                for (const auto& [w, idx] : h.byWeight)
                    if (w > kJokerAbove)
                        jokers.insert(jokers.end(), idx.begin(), idx.end());
                // May be empty when there are no jokers; the size test below then skips it.
                forms.push_back(jokers);
            }
            std::vector<int> best;
            // The most cards win, and on a tie the form pushed first stays. A legal straight of
            // five therefore goes ahead of a triple with a pair, also five cards, while three
            // pairs in a row, six cards, beat both.
            for (const std::vector<int>& f : forms)
                if (f.size() > best.size() && Legal(s, f))
                    best = f;
            if (best.empty() && !s.hand.empty())
            {
                // A single card is always a play.
                int at = 0;
                for (size_t i = 0; i < s.hand.size(); ++i)
                    if (s.hand[i].weight < s.hand[(size_t)at].weight)
                        at = (int)i;
                best = {at};
            }
            return best;
        }

        // The lowest play of the standing play's type and count that beats it.
        std::vector<int> Follow(const BotSituation& s, const BotHand& h)
        {
            const Combo& last = s.last;
            if (last.groups.empty())
                return {};
            // The widest group is what has to be beaten: in a triple with a pair this picks the
            // triple, wherever it stands in the list.
            const Group& main = [&]() -> const Group& {
                const Group* m = &last.groups.front();
                for (const Group& g : last.groups)
                    if (g.count > m->count)
                        m = &g;
                return *m;
            }();
            int wings = 0, wingWidth = 0;
            // The wing width follows from the card count. A triple with 5 cards has 5 - 3 = 2 in
            // its wing. Two triples with 10 cards carry pairs, as 10 = 2 * 5, and with 8 cards
            // they carry singles. Types not named here get no follow, though BotPlay may still try
            // a bomb.
            switch (last.type)
            {
                case kTripleWithOne:
                    wings = 1;
                    wingWidth = last.cards - 3;
                    break;
                case kTriplesWithWings:
                    wings = main.run;
                    wingWidth = last.cards == main.run * 5 ? 2 : 1;
                    break;
                case kSingleOrStraight:
                case kPairs:
                case kTriples: break;
                default: return {};
            }
            for (const auto& [w, idx] : h.byWeight)
            {
                if (w <= main.weight)
                    continue;
                bool fits = true;
                // A run needs every weight spare and none above the ace. A play of one weight has
                // no such ceiling, so higher cards can answer it.
                for (int k = 0; k < main.run && fits; ++k)
                    fits = main.run == 1 ? h.Count(w) >= main.count && !h.Bomb(w) : h.Spare(w + k, main.count) && w + k <= kHighestRunWeight;
                if (!fits)
                    continue;
                const std::vector<int> play = Shape(h, w, main.count, main.run, wings, wingWidth);
                // Weights are tried from low to high, so the first legal play is the cheapest. If
                // the wings cannot be found the shape is empty, fails here, and the next weight is
                // tried.
                if (Legal(s, play))
                    return play;
            }
            return {};
        }

        std::vector<int> Bomb(const BotSituation& s, const BotHand& h)
        {
            // The lowest bomb that is legal goes whole, and the jokers are tried together only
            // after all of them.
            for (const auto& [w, idx] : h.byWeight)
                if (h.Bomb(w) && w < kJokerAbove && Legal(s, idx))
                    return idx;
            std::vector<int> jokers;
            for (const auto& [w, idx] : h.byWeight)
                if (w > kJokerAbove)
                    jokers.insert(jokers.end(), idx.begin(), idx.end());
            return Legal(s, jokers) ? jokers : std::vector<int>();
        }
    }

    int BotBid(const std::vector<Card>& hand, int seats, int highestBid)
    {
        const BotHand h(hand, seats);
        // Each joker and each two counts one, and any other bomb counts one as a whole. Four twos
        // give 4, not 5.
        int strength = 0;
        for (const auto& [w, idx] : h.byWeight)
        {
            if (w > kJokerAbove || w == kWeightTwo)
                strength += (int)idx.size();
            else if (h.Bomb(w))
                ++strength;
        }
        const int bid = strength >= 2 ? kStrongBid : strength == 1 ? kFairBid : 0;
        // A bid has to top the highest so far, otherwise it is 0. With strength 1 the bid is 2,
        // which stands against 1 but not against 2.
        return bid > highestBid ? bid : 0;
    }

    bool BotDoubles(const std::vector<Card>& hand, int seats)
    {
        const BotHand h(hand, seats);
        int jokers = 0;
        for (const auto& [w, idx] : h.byWeight)
        {
            if (w > kJokerAbove)
                jokers += (int)idx.size();
            else if (h.Bomb(w))
                return true;
        }
        // Without a bomb the hand must hold 2 jokers in the three-seat game, or 4 in the other.
        return jokers == (seats == 3 ? 2 : 4);
    }

    std::vector<int> BotPlay(const BotSituation& s)
    {
        std::vector<int> all;
        for (size_t i = 0; i < s.hand.size(); ++i)
            all.push_back((int)i);
        // Tried before anything else, so the bot goes out even over its partner's play or with a
        // bomb it would otherwise keep.
        if (Legal(s, all))
            return all;
        const BotHand h(s.hand, s.seats);
        if (s.leading)
            return Lead(s, h);
        // The partner's play is left standing, so neither Follow nor Bomb is spent on it.
        if (s.lastIsPartner)
            return {};
        std::vector<int> play = Follow(s, h);
        // Bombs come in only when no ordinary play beats the standing one. With the nearest
        // opponent at 3 cards the bot passes; at 2 it bombs if it can.
        if (play.empty() && s.fewestOpponentCards <= kBotThreatCards)
            play = Bomb(s, h);
        return play;
    }
}
