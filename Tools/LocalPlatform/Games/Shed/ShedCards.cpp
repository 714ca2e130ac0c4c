/*
 * Reduces cards to counts per rank and decides from those counts which hand they make, so suits
 * and the order of the cards play no part. A value that is no card is left out of the counts, and
 * the shortfall against the list's size is how such a list is turned down. Classify names a hand,
 * Beats compares two named hands, and LastCardsLead covers the short triples that Classify leaves
 * unnamed. No state is kept between calls.
 */
#include "Tools/LocalPlatform/Games/Shed/ShedCards.h"

namespace shedhost
{
    namespace
    {
        // The cards the deck leaves out besides the jokers: three of the four twos and the ace
        // of spades.
        constexpr int kLeftOutOfDeck[] = {2, 15, 28, 40};
        constexpr int kLongestCardNumber = 5;  // digits of the face-down code
        constexpr int kFullTripleCards = 5;    // a triple with its two attached cards

        // The lowest rank holding exactly `count` cards, or 0.
        int RankHolding(const RankCounts& counts, int count)
        {
            for (int r = kRankThree; r < kRankSlots; ++r)
                if (counts.n[r] == count)
                    return r;
            return 0;
        }

        Hand Named(HandType type, int key, int count)
        {
            Hand hand;
            hand.type = type;
            hand.key = key;
            hand.count = count;
            return hand;
        }
    }

    int RankOf(int value)
    {
        if (value == kSmallJoker)
            return kRankSmallJoker;
        if (value == kBigJoker)
            return kRankBigJoker;
        if (value < 1 || value > kBigJoker)
            return 0;
        // The remainder is the face: 40 % 13 is 1, an ace (14), and 52 % 13 is 0, a king (13). The
        // jokers have to be caught before this, since 53 % 13 is 1 and would read as an ace.
        switch (value % kSuitSize)
        {
            case 0: return kRankKing;
            case 1: return kRankAce;
            case 2: return kRankTwo;
            default: return value % kSuitSize;
        }
    }

    bool InDeck(int value)
    {
        if (value < 1 || value >= kSmallJoker)
            return false;
        for (int out : kLeftOutOfDeck)
            if (value == out)
                return false;
        return true;
    }

    std::vector<int> DeckValues()
    {
        std::vector<int> deck;
        for (int value = 1; value <= kCardValues; ++value)
            if (InDeck(value))
                deck.push_back(value);
        return deck;
    }

    RankCounts RankCounts::Of(const std::vector<int>& values)
    {
        RankCounts counts;
        for (int value : values)
        {
            const int rank = RankOf(value);
            // Skipped values stay out of total as well, which lets callers spot them by comparing
            // total with the list's size.
            if (rank == 0)
                continue;
            ++counts.n[rank];
            ++counts.total;
        }
        return counts;
    }

    int RankCounts::Most() const
    {
        int most = 0;
        for (int count : n)
            most = count > most ? count : most;
        return most;
    }

    int RunTop(const RankCounts& counts, int width, int length)
    {
        if (length < 1)
            return 0;
        // Tries the highest window first, so the first match is the answer. With length 2 the tops
        // go from 14 down to 4; a length over 12 never enters the loop and gives 0.
        for (int top = kHighestRunRank; top - length + 1 >= kLowestRunRank; --top)
        {
            bool run = true;
            for (int r = top - length + 1; r <= top && run; ++r)
                run = counts.n[r] == width;
            if (run)
                return top;
        }
        return 0;
    }

    int LongestRun(const RankCounts& counts, int width)
    {
        int longest = 0, current = 0;
        for (int r = kLowestRunRank; r <= kHighestRunRank; ++r)
        {
            current = counts.n[r] == width ? current + 1 : 0;
            longest = current > longest ? current : longest;
        }
        return longest;
    }

    Hand Classify(const std::vector<int>& values, bool twoSeats)
    {
        const RankCounts c = RankCounts::Of(values);
        const int n = c.total;
        if (n == 0 || n != (int)values.size())
            return Hand();
        if (n == 1)
            return Named(HandType::kSingle, RankHolding(c, 1), n);
        if (n == 2)
            return RankHolding(c, 2) != 0 ? Named(HandType::kPair, RankHolding(c, 2), n) : Hand();
        if (n == 3)
            return twoSeats && c.n[kRankAce] == 3 ? Named(HandType::kThreeAces, kRankAce, n) : Hand();
        // A four with one card beside it is no bomb and, at five cards, matches nothing below
        // either. With seven cards the other three are free, even a triple, and the key stays the
        // four's rank.
        if ((n == 4 || n == 7) && RankHolding(c, 4) != 0)
            return Named(HandType::kBomb, RankHolding(c, 4), n);
        if (n == 5 && RankHolding(c, 3) != 0)
            return Named(HandType::kTripleWithTwo, RankHolding(c, 3), n);
        // Attached cards may hold a further triple: 333 444 555 6 is ten cards, a run of two is
        // looked for, and the highest one gives key 5. Ten cards without such a run can still be a
        // pair run or a straight below.
        if (n % kFullTripleCards == 0 && n / kFullTripleCards >= 2 && n / kFullTripleCards <= 3)
            if (const int top = RunTop(c, 3, n / kFullTripleCards); top != 0)
                return Named(HandType::kTripleRun, top, n);
        if (n % 2 == 0 && n >= 4 && n <= kHandSize)
            if (const int top = RunTop(c, 2, n / 2); top != 0)
                return Named(HandType::kPairRun, top, n);
        if (n >= 5)
            if (const int top = RunTop(c, 1, n); top != 0)
                return Named(HandType::kStraight, top, n);
        return Hand();
    }

    bool Beats(const Hand& play, const Hand& last, bool twoSeats)
    {
        if (play.type == HandType::kNone)
            return false;
        // The order of these tests carries the ranking: three aces are settled before bombs, and
        // bombs before the comparison by type. Two bombs compare by key alone, so a bare four of
        // sixes beats four fives with three cards attached.
        if (twoSeats && last.type == HandType::kThreeAces)
            return false;
        if (twoSeats && play.type == HandType::kThreeAces)
            return true;
        if (last.type == HandType::kBomb)
            return play.type == HandType::kBomb && play.key > last.key;
        if (play.type == HandType::kBomb)
            return true;
        return play.type == last.type && play.count == last.count && play.key > last.key;
    }

    Hand LastCardsLead(const std::vector<int>& values, int held)
    {
        const RankCounts c = RankCounts::Of(values);
        if (c.total == 0 || c.total != (int)values.size() || c.total != held)
            return Hand();
        const int triples = LongestRun(c, 3);
        // Eight cards with 333 444 and two others pass, as 8 is within 5 * 2, and get key 4. Nine
        // cards around a single triple do not.
        if (triples == 0 || c.total > kFullTripleCards * triples)
            return Hand();
        return Named(triples == 1 ? HandType::kTripleWithTwo : HandType::kTripleRun, RunTop(c, 3, triples), c.total);
    }

    std::string CardListText(const std::vector<int>& values)
    {
        std::string text;
        for (int value : values)
            text += (text.empty() ? "" : "/") + std::to_string(value);
        return text;
    }

    bool ParseCardList(const std::string& text, std::vector<int>* values)
    {
        values->clear();
        int value = 0, digits = 0;
        // Runs one step past the text so that its end closes the last number as a '/' does; an
        // empty text or a trailing '/' then meets the zero-digit test.
        for (size_t i = 0; i <= text.size(); ++i)
        {
            if (i == text.size() || text[i] == '/')
            {
                if (digits == 0)
                    return false;
                values->push_back(value);
                value = digits = 0;
                continue;
            }
            // The digit limit keeps value at 99999 or less, so it cannot overflow. On failure the
            // list may already hold the numbers read before the bad part.
            if (text[i] < '0' || text[i] > '9' || ++digits > kLongestCardNumber)
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    }
}
