/*
 * Maps tile codes to 34 count slots and back, and decides wins by a search over those slots. A
 * hand listed as codes becomes a Counts array through CountOf; IsWin then tries the possible pairs
 * and hands the rest to TakeMelds, which recurses one meld at a time with wilds filling the gaps.
 * The search edits one array in place and puts back what it took, so each attempt starts from the
 * same counts. TallyOf stands apart from this and works straight on the seats' code lists.
 */
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Tiles.h"

namespace mj136host
{
    namespace
    {
        constexpr int kSuitTiles = 9;
        constexpr int kNumberKinds = 27;
        constexpr int kWindFirst = 71, kWindLast = 74, kDragonFirst = 77, kDragonLast = 79;
        constexpr int kWindIndex = 27, kDragonIndex = 31;
        constexpr int kMeldsToWin = 4;
        constexpr int kPairsToWin = 7;

        // Whether the counts and `wilds` make exactly `melds` melds. The lowest tile left must
        // be in a meld: a triplet of it, or a sequence in which it is the lowest real tile (the
        // wilds may stand below it).
        bool TakeMelds(Counts& c, int wilds, int melds)
        {
            int at = 0;
            while (at < kTileKinds && c[(size_t)at] == 0)
                ++at;
            // With no real tile left, the remaining wilds must form the remaining melds exactly;
            // zero melds and zero wilds is the normal successful end.
            if (at == kTileKinds)
                return wilds == 3 * melds;
            if (melds == 0)
                return false;
            const size_t i = (size_t)at;
            // Tries one to three real copies with wilds for the rest: two copies and one wild fail
            // at take 1 (two wilds needed) and fit at take 2. A fourth copy stays for a later
            // meld.
            for (int take = 1; take <= 3 && take <= c[i]; ++take)
            {
                const int use = 3 - take;
                if (use > wilds)
                    continue;
                c[i] -= take;
                const bool ok = TakeMelds(c, wilds - use, melds - 1);
                c[i] += take;
                if (ok)
                    return true;
            }
            if (at >= kNumberKinds)
                return false;
            const int suitStart = at - at % kSuitTiles, place = at % kSuitTiles;
            // For a 5 (place 4) the starts are 2, 3 and 4: 3-4-5, 4-5-6 and 5-6-7. For a 9 only
            // start 6 passes the range check, so no sequence runs into the next suit.
            for (int start = place - 2; start <= place; ++start)
            {
                if (start < 0 || start > kSuitTiles - 3)
                    continue;
                int use = 0;
                std::array<bool, 3> real{};
                for (int k = 0; k < 3; ++k)
                {
                    const int pos = start + k;
                    // Positions below `place` are empty because the scan began at the lowest tile,
                    // so a wild must fill them. The tile at `place` itself is real, so each
                    // recursion uses up at least one tile.
                    real[(size_t)k] = pos >= place && c[(size_t)(suitStart + pos)] > 0;
                    use += real[(size_t)k] ? 0 : 1;
                }
                if (use > wilds)
                    continue;
                for (int k = 0; k < 3; ++k)
                    if (real[(size_t)k])
                        --c[(size_t)(suitStart + start + k)];
                const bool ok = TakeMelds(c, wilds - use, melds - 1);
                // Restores the counts on success as well as failure; the next start and the
                // caller's own loop rely on it.
                for (int k = 0; k < 3; ++k)
                    if (real[(size_t)k])
                        ++c[(size_t)(suitStart + start + k)];
                if (ok)
                    return true;
            }
            return false;
        }

        int Total(const Counts& c)
        {
            int n = 0;
            for (int v : c)
                n += v;
            return n;
        }
    }

    bool IsTile(int code)
    {
        // Number 0 is refused, so 20 is no tile, and so are 75 and 76 between the winds and the
        // dragons.
        const int suit = code / kSuitFactor, number = code % kSuitFactor;
        if (suit >= 1 && suit <= kNumberSuits)
            return number >= kLowestNumber && number <= kHighestNumber;
        return (code >= kWindFirst && code <= kWindLast) || (code >= kDragonFirst && code <= kDragonLast);
    }

    int TileIndex(uint8_t code)
    {
        if (!IsTile(code))
            return -1;
        // Code 25 gives (2 - 1) * 9 + (5 - 1) = 13; TileAt turns 13 back into 25.
        if (code < kWindFirst)
            return (code / kSuitFactor - 1) * kSuitTiles + (code % kSuitFactor - kLowestNumber);
        if (code <= kWindLast)
            return kWindIndex + (code - kWindFirst);
        return kDragonIndex + (code - kDragonFirst);
    }

    uint8_t TileAt(int index)
    {
        if (index < 0 || index >= kTileKinds)
            return kNoTile;
        if (index < kNumberKinds)
            return (uint8_t)((index / kSuitTiles + 1) * kSuitFactor + index % kSuitTiles + kLowestNumber);
        if (index < kDragonIndex)
            return (uint8_t)(kWindFirst + index - kWindIndex);
        return (uint8_t)(kDragonFirst + index - kDragonIndex);
    }

    bool IsNumber(uint8_t code) { return IsTile(code) && code < kWindFirst; }
    int SuitOf(uint8_t code) { return IsNumber(code) ? code / kSuitFactor : 0; }
    int NumberOf(uint8_t code) { return IsNumber(code) ? code % kSuitFactor : 0; }

    uint8_t Follower(uint8_t code)
    {
        if (!IsTile(code))
            return kNoTile;
        if (IsNumber(code))
            return code % kSuitFactor == kHighestNumber ? (uint8_t)(code - (kSuitTiles - 1)) : (uint8_t)(code + 1);
        if (code == kWindLast)
            return kWindFirst;
        if (code == kDragonLast)
            return kDragonFirst;
        return (uint8_t)(code + 1);
    }

    Tiles AllTiles()
    {
        Tiles all;
        for (int i = 0; i < kTileKinds; ++i)
            for (int k = 0; k < kCopies; ++k)
                all.push_back(TileAt(i));
        return all;
    }

    Counts CountOf(const Tiles& tiles)
    {
        Counts c{};
        // Codes that are no tile are skipped, so the counts can add up to less than the list's
        // length.
        for (uint8_t t : tiles)
            if (const int i = TileIndex(t); i >= 0)
                ++c[(size_t)i];
        return c;
    }
}

namespace mj136host
{
    bool IsWin(const Counts& hand, int wilds, int laidMelds)
    {
        const int melds = kMeldsToWin - laidMelds;
        // With one meld laid, three melds and a pair remain, so hand and wilds must come to 11
        // tiles.
        if (melds < 0 || wilds < 0 || Total(hand) + wilds != 3 * melds + 2)
            return false;
        if (IsSevenPairs(hand, wilds, laidMelds))
            return true;
        Counts c = hand;
        // The pair made of two wilds is tried here, since the loop below only finds pairs holding
        // a real tile.
        if (wilds >= 2 && TakeMelds(c, wilds - 2, melds))
            return true;
        for (size_t i = 0; i < c.size(); ++i)
            for (int take = 1; take <= 2 && take <= c[i]; ++take)
            {
                const int use = 2 - take;
                if (use > wilds)
                    continue;
                c[i] -= take;
                const bool ok = TakeMelds(c, wilds - use, melds);
                c[i] += take;
                if (ok)
                    return true;
            }
        return false;
    }

    bool IsSevenPairs(const Counts& hand, int wilds, int laidMelds)
    {
        if (laidMelds != 0 || wilds < 0 || Total(hand) + wilds != 2 * kPairsToWin)
            return false;
        int singles = 0;
        // Only odd counts need a wild; four of a kind passes as two pairs.
        for (int v : hand)
            singles += v % 2;
        return singles <= wilds;  // the total is even, so the wilds left pair up
    }

    bool IsOneSuit(const Tiles& tiles)
    {
        int suit = 0;
        for (uint8_t t : tiles)
        {
            const int s = SuitOf(t);
            // An honour or a non-tile code has suit 0 and fails the list at once; an empty list
            // fails at the end.
            if (s == 0 || (suit != 0 && s != suit))
                return false;
            suit = s;
        }
        return suit != 0;
    }
}

namespace mj136host
{
    namespace
    {
        constexpr int64_t kTallyWeight = 2, kFollowerWeight = 1, kHeavyCount = 5, kHeavyOffset = 3;
    }

    Tally TallyOf(const std::array<Tiles, 4>& seats, uint8_t code)
    {
        Tally t;
        const uint8_t follower = Follower(code);
        int positive = 0;
        for (size_t i = 0; i < seats.size(); ++i)
        {
            int64_t c = 0;
            for (uint8_t tile : seats[i])
                c += tile == code ? kTallyWeight : tile == follower ? kFollowerWeight : 0;
            if (c >= kHeavyCount)
            {
                // Taken before `c` is overwritten: a count of 7 gives excess 3 and then becomes 7
                // * 4 = 28.
                t.excess[i] = c - kHeavyCount + 1;
                c *= c - kHeavyOffset;
            }
            if (c > 0)
            {
                ++positive;
                t.singleHolder = (int)i;
            }
            t.counts[i] = c;
        }
        // The loop leaves the last positive seat in singleHolder, which means something only when
        // it was the sole one.
        if (positive == 1)
            t.counts[(size_t)t.singleHolder] *= 2;
        else
            t.singleHolder = -1;
        int64_t sum = 0;
        for (int64_t c : t.counts)
            sum += c;
        // Counts 2, 0, 4, 0 sum to 6 and give totals 2, -6, 10, -6.
        for (size_t i = 0; i < seats.size(); ++i)
            t.totals[i] = (int64_t)seats.size() * t.counts[i] - sum;
        return t;
    }
}
