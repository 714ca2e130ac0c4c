/*
 * Chooses the cards a bot plays from its hand and the last play, where an empty result means no
 * play. BotPlay sorts the hand into a BotHand, which the helpers then only read, and tries going
 * out first. After that it either leads the largest play built on its lowest spare rank, or
 * answers with the lowest play of the same type and, failing that, perhaps a bomb. Classify and
 * Beats have the final word on answers, so the helpers only propose candidates.
 */
#include "Tools/LocalPlatform/Games/Shed/ShedBot.h"

#include <algorithm>

namespace shedhost
{
    namespace
    {
        // A shorter run is not led as a straight; Lead then falls back on its other shapes.
        constexpr int kShortestStraight = 5;
        constexpr int kShortestPairRun = 2;  // pairs
        // With these two a triple makes five cards, which is why SameType divides a triple run's
        // count by 5.
        constexpr int kAttachedPerTriple = 2;
        constexpr int kBombThreatCards = 2;   // the next seat this close to going out

        struct BotHand
        {
            // Take and Attach walk this from the front, so "lowest" holds only while it stays
            // sorted. The counts are taken from these same cards and must match them.
            std::vector<int> values;  // ascending
            RankCounts counts;
            bool twoSeats = false;

            // A bomb's rank (or, with two seats, the aces' three) is kept whole.
            bool Reserved(int rank) const
            {
                return counts.n[rank] == 4 || (twoSeats && rank == kRankAce && counts.n[rank] == 3);
            }
            // A reserved rank is not spare even for a single card, so four of a kind never gives
            // up one card to a straight, pair or attachment.
            bool Spare(int rank, int atLeast) const { return counts.n[rank] >= atLeast && !Reserved(rank); }

            // The lowest `count` values of one rank.
            void Take(int rank, int count, std::vector<int>* out) const
            {
                for (int value : values)
                    if (count > 0 && RankOf(value) == rank)
                    {
                        out->push_back(value);
                        --count;
                    }
            }

            // `count` of the lowest spare cards outside the given ranks; false when too few.
            bool Attach(const std::vector<int>& skipRanks, int count, std::vector<int>* out) const
            {
                for (int value : values)
                {
                    const int rank = RankOf(value);
                    if (count == 0)
                        break;
                    // The skipped ranks are those of the triples themselves; the reserved ones
                    // stay out so that attaching never breaks a bomb.
                    if (Reserved(rank) || std::find(skipRanks.begin(), skipRanks.end(), rank) != skipRanks.end())
                        continue;
                    out->push_back(value);
                    --count;
                }
                return count == 0;
            }

            // A run of `length` spare ranks of at least `width` cards with its top at `top`.
            bool SpareRun(int top, int width, int length) const
            {
                // Checked before the loop so that only ranks allowed in runs are looked up.
                if (top > kHighestRunRank || top - length + 1 < kLowestRunRank)
                    return false;
                for (int r = top - length + 1; r <= top; ++r)
                    if (!Spare(r, width))
                        return false;
                return true;
            }

            std::vector<int> Run(int top, int width, int length) const
            {
                std::vector<int> play;
                for (int r = top - length + 1; r <= top; ++r)
                    Take(r, width, &play);
                return play;
            }

            // The longest run of spare ranks of at least `width` cards that starts at `low`.
            int RunFrom(int low, int width) const
            {
                int length = 0;
                // The bound comes first, so Spare is not asked about a rank past the highest run
                // rank.
                while (low + length <= kHighestRunRank && Spare(low + length, width))
                    ++length;
                return length;
            }
        };

        BotHand Sorted(const BotSituation& situation)
        {
            BotHand hand;
            hand.values = situation.hand;
            // Ties within a rank are settled by value, so the same cards give the same play in
            // whatever order they arrive.
            std::sort(hand.values.begin(), hand.values.end(), [](int a, int b) {
                const int ra = RankOf(a), rb = RankOf(b);
                return ra != rb ? ra < rb : a < b;
            });
            hand.counts = RankCounts::Of(hand.values);
            hand.twoSeats = situation.twoSeats;
            return hand;
        }

        // All the cards as one play that may be made now.
        bool GoesOut(const BotHand& hand, const Hand& last)
        {
            const Hand all = Classify(hand.values, hand.twoSeats);
            // LastCardsLead is a second chance for leads only; as an answer, the whole hand must
            // beat the last play under Classify's reading.
            if (last.count == 0)
                return all.type != HandType::kNone || LastCardsLead(hand.values, (int)hand.values.size()).type != HandType::kNone;
            return Beats(all, last, hand.twoSeats);
        }

        std::vector<int> Lead(const BotHand& hand)
        {
            // Zero stands for "no spare rank found", and the search stops at the first hit.
            int low = 0;
            for (int r = kRankThree; r < kRankSlots && low == 0; ++r)
                if (hand.Spare(r, 1))
                    low = r;
            if (low == 0)
            {
                // Only bombs (and three aces) are left: the lowest of them.
                for (int r = kRankThree; r < kRankSlots; ++r)
                    if (hand.Reserved(r))
                    {
                        std::vector<int> play;
                        hand.Take(r, hand.counts.n[r], &play);
                        return play;
                    }
                return {};
            }
            std::vector<int> best;
            auto consider = [&](std::vector<int> play) {
                // Only a strictly larger play replaces the best, so on a tie the earlier shape
                // stays: a straight of five is kept over a triple with two, while that triple
                // beats two pairs of four cards.
                if (play.size() > best.size())
                    best = std::move(play);
            };
            if (const int length = std::min(hand.RunFrom(low, 1), kHighestRunRank - kLowestRunRank + 1); length >= kShortestStraight)
                consider(hand.Run(low + length - 1, 1, length));
            if (const int pairs = hand.RunFrom(low, 2); pairs >= kShortestPairRun)
                consider(hand.Run(low + pairs - 1, 2, pairs));
            if (hand.counts.n[low] == 3)
            {
                std::vector<int> play;
                hand.Take(low, 3, &play);
                // With fewer than two cards to attach the triple is dropped, and the pair below is
                // considered instead.
                if (hand.Attach({low}, kAttachedPerTriple, &play))
                    consider(play);
            }
            if (hand.counts.n[low] >= 2)
            {
                std::vector<int> play;
                hand.Take(low, 2, &play);
                consider(play);
            }
            std::vector<int> single;
            hand.Take(low, 1, &single);
            consider(single);
            return best;
        }

        // The lowest play of the last play's type and count that beats it, without a bomb.
        std::vector<int> SameType(const BotHand& hand, const Hand& last)
        {
            // Width is the cards taken per rank and length the number of ranks. A pair run of 8
            // cards gives 2 and 4; a triple run of 10 gives 3 and 2, with four cards to attach.
            int width = 0, length = 0;
            switch (last.type)
            {
                case HandType::kSingle: width = 1, length = 1; break;
                case HandType::kPair: width = 2, length = 1; break;
                case HandType::kStraight: width = 1, length = last.count; break;
                case HandType::kPairRun: width = 2, length = last.count / 2; break;
                case HandType::kTripleWithTwo: width = 3, length = 1; break;
                case HandType::kTripleRun: width = 3, length = last.count / 5; break;
                // Other types, bombs among them, have no match here and are left to Bomb.
                default: return {};
            }
            for (int top = last.key + 1; top < kRankSlots; ++top)
            {
                // Single ranks skip SpareRun because its limit on the top rank applies to runs
                // only; a higher rank may still go as a single, pair or triple.
                if (length == 1 ? !hand.Spare(top, width) : !hand.SpareRun(top, width, length))
                    continue;
                // A triple is exactly three of its rank; the rest attach.
                if (width == 3 && hand.counts.n[top] != 3)
                    continue;
                std::vector<int> play = hand.Run(top, width, length);
                if (width == 3)
                {
                    std::vector<int> ranks;
                    for (int r = top - length + 1; r <= top; ++r)
                        ranks.push_back(r);
                    // Giving up at once is enough: another top would use up as many cards and
                    // leave the same number of spare ones to attach.
                    if (!hand.Attach(ranks, kAttachedPerTriple * length, &play))
                        return {};
                }
                if (Beats(Classify(play, hand.twoSeats), last, hand.twoSeats))
                    return play;
            }
            return {};
        }

        // The lowest bomb that beats, three aces last.
        std::vector<int> Bomb(const BotHand& hand, const Hand& last)
        {
            for (int r = kRankThree; r < kRankSlots; ++r)
                if (hand.counts.n[r] == 4)
                {
                    std::vector<int> play;
                    hand.Take(r, 4, &play);
                    if (Beats(Classify(play, hand.twoSeats), last, hand.twoSeats))
                        return play;
                }
            // Three aces are a bomb only with two seats.
            if (hand.twoSeats && hand.counts.n[kRankAce] == 3)
            {
                std::vector<int> play;
                hand.Take(kRankAce, 3, &play);
                if (Beats(Classify(play, true), last, true))
                    return play;
            }
            return {};
        }
    }

    std::vector<int> BotPlay(const BotSituation& situation)
    {
        const BotHand hand = Sorted(situation);
        if (hand.values.empty())
            return {};
        // Must come before the other choices, which may hold back a bomb or play only part of a
        // hand that could go out whole.
        if (GoesOut(hand, situation.last))
            return hand.values;
        if (situation.last.count == 0)
            return Lead(hand);
        if (std::vector<int> play = SameType(hand, situation.last); !play.empty())
            return play;
        std::vector<int> bomb = Bomb(hand, situation.last);
        const bool bombGoesOut = bomb.size() == hand.values.size();
        // A bomb that does not empty the hand is kept while the next seat holds three or more
        // cards, even if it would beat the last play; at two or fewer it is played.
        if (!bomb.empty() && (bombGoesOut || situation.nextSeatHeld <= kBombThreatCards))
            return bomb;
        return {};
    }
}
