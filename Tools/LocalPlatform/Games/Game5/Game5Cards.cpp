/*
 * Turns card ids into faces, suits and ranks, groups a hand by rank, and decides what a play is
 * worth and whether it beats the last one. AnalyseHand builds the row of groups and takes each
 * level from GroupLevel; CanBeat and FindHint then search such a row, and their answers depend on
 * the order it was sorted in. ReadGroup builds the row again from the seat's hand, so a play is
 * judged by the same grouping. Nothing here keeps state between calls.
 */
#include "Tools/LocalPlatform/Games/Game5/Game5Cards.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace game5host
{
    namespace
    {
        constexpr int kLowRankBonus = 4;
        constexpr int kLowRankBelow = 3;
        constexpr int kFirstTabledCount = 3, kLastTabledCount = 10;
        constexpr int kFirstDoubledCount = 11, kLastDoubledCount = 20;
        constexpr int kJokersForOneGroup = 3;
        constexpr int kMinMergedSingles = 3;

        // Joker groups of 3..10 cards: the level by the number of small jokers among them.
        const std::vector<int> kJokerLevels[] = {
            {6, 5, 5, 6},
            {8, 7, 7, 7, 8},
            {10, 9, 8, 8, 9, 10},
            {12, 11, 10, 12, 10, 11, 12},
            {14, 13, 12, 14, 14, 12, 13, 14},
            {16, 15, 14, 16, 16, 16, 14, 15, 16},
            {18, 17, 16, 18, 18, 18, 18, 16, 17, 18},
            {20, 17, 18, 20, 20, 20, 20, 20, 18, 17, 20},
        };

        // Ranks stay below the weight of 20, so level decides first and rank only breaks ties:
        // level 4 of rank 3 gives 83, level 3 of rank 19 gives 79.
        int Key(const CardGroup& g) { return g.rank + kLevelWeight * g.level; }
    }

    int FaceOf(int32_t id)
    {
        const int face = (int)(id % kFacesPerPack);
        return face == 0 ? kFacesPerPack : face;
    }

    int SuitOf(int32_t id)
    {
        const int face = FaceOf(id);
        if (face == kSmallJokerFace)
            return kSmallJokerSuit;
        if (face == kBigJokerFace)
            return kBigJokerSuit;
        // Rounds up, so face 13 gives (13 + 12) / 13 = 1 and face 14 gives 26 / 13 = 2. The jokers
        // must be gone by here, as face 53 would give 5 and so would 54.
        return (face + kFacesPerSuit - 1) / kFacesPerSuit;
    }

    int RankOf(int32_t id)
    {
        const int face = FaceOf(id);
        if (face == kSmallJokerFace)
            return kSmallJokerRank;
        if (face == kBigJokerFace)
            return kBigJokerRank;
        return (face - 1) % kFacesPerSuit + kLowestFaceRank;
    }

    bool IsJokerRank(int rank) { return rank == kSmallJokerRank || rank == kBigJokerRank; }

    int GroupLevel(int rank, int count, int smallJokers, bool jokerRule)
    {
        // Only the merged group has a rank below 3, so with the joker rule three merged singles
        // become level 7, while three cards of rank 9 stay at level 3.
        if (rank <= kHighestPlainRank)
            return jokerRule && rank < kLowRankBelow ? count + kLowRankBonus : count;
        if (count >= kFirstTabledCount && count <= kLastTabledCount)
        {
            // The row for n cards has n + 1 entries, for 0 to n small jokers. Three jokers with
            // one small read row 0, entry 1: level 5.
            const std::vector<int>& row = kJokerLevels[count - kFirstTabledCount];
            return smallJokers >= 0 && smallJokers <= count ? row[(size_t)smallJokers] : count;
        }
        if (count >= kFirstDoubledCount && count <= kLastDoubledCount)
            return 2 * count;
        return count;
    }

    GroupRow AnalyseHand(const std::vector<HandCard>& cards, bool jokerRule, bool descending)
    {
        GroupRow row{};
        std::vector<HandCard> work = cards;
        const int jokers = (int)std::count_if(work.begin(), work.end(), [](const HandCard& c) { return IsJokerRank(c.rank); });
        // An exchange sort, highest rank first: the order of equal ranks is the rules' own.
        if (work.size() >= 2)
            for (size_t i = 0; i < work.size(); ++i)
                for (size_t j = i + 1; j < work.size(); ++j)
                    if (work[j].rank > work[i].rank)
                        std::swap(work[i], work[j]);
        const bool jokerGroup = jokers >= kJokersForOneGroup;
        // Entry 0 is kept for the joker group. Jokers sort to the front and do not advance g when
        // they form one group; in other hands the first card moves g to 1 and entry 0 stays empty.
        size_t g = 0, last = 0;
        bool first = true;
        int previous = 0;
        for (const HandCard& c : work)
        {
            if ((first || c.rank != previous) && (!jokerGroup || !IsJokerRank(c.rank)))
                ++g;
            first = false;
            previous = c.rank;
            if (g >= row.size())
                break;
            last = g;
            CardGroup& group = row[g];
            group.rank = c.rank;
            // The ids keep the order the sort left them in, and FindHint takes cards from the
            // front.
            group.ids.push_back(c.id);
            // Until GroupLevel replaces it below, level is just the number of cards.
            ++group.level;
            group.smallJokers += SuitOf(c.id) == kSmallJokerSuit ? 1 : 0;
            group.bigJokers += SuitOf(c.id) == kBigJokerSuit ? 1 : 0;
            // Big jokers come first, so a later small joker has just set the rank to 18; this puts
            // 19 back.
            if (jokerGroup && group.rank > kHighestPlainRank && group.bigJokers > 0)
                group.rank = kBigJokerRank;
        }
        // A lone card already has its right level, 1, but it stays in entry 1 behind an empty
        // entry 0, since the final sort is skipped.
        if (work.size() < 2)
            return row;
        std::vector<size_t> singles;
        for (size_t e = 0; e <= last; ++e)
        {
            CardGroup& group = row[e];
            // Rank 0 would pass for a merged rank in GroupLevel, and under the joker rule an empty
            // entry would come out as a level 4 bomb.
            if (group.Empty())
                continue;  // an entry without cards keeps level 0
            group.level = GroupLevel(group.rank, group.level, group.smallJokers, jokerRule);
            if (jokerRule && group.level == 1 && singles.size() < (size_t)kMostMergedSingles)
                singles.push_back(e);
        }
        if (singles.size() >= (size_t)kMinMergedSingles)
        {
            CardGroup merged;
            merged.rank = kMergedRank;
            merged.merged = true;
            for (size_t e : singles)
            {
                merged.ids.insert(merged.ids.end(), row[e].ids.begin(), row[e].ids.end());
                row[e] = CardGroup{};
            }
            merged.level = GroupLevel(kMergedRank, (int)singles.size(), 0, jokerRule);
            // The merged group takes the place of its highest single; the other singles' entries
            // stay empty.
            row[singles[0]] = std::move(merged);
        }
        // Sorts all 54 entries. Empty ones have key 0, so they end up last when descending and
        // first when ascending.
        for (size_t i = 0; i < row.size(); ++i)
            for (size_t j = i + 1; j < row.size(); ++j)
                if (descending ? Key(row[j]) > Key(row[i]) : Key(row[j]) < Key(row[i]))
                    std::swap(row[i], row[j]);
        return row;
    }

    bool Beats(int level, int rank, const LastPlay& last)
    {
        if (last.level == 0)
            return true;
        if (level < last.level)
            return false;
        if (level >= kBombLevel && level > last.level)
            return true;
        // Outside bombs a higher level is not enough: level 3 on level 2 ends here as false.
        return level == last.level && rank > last.rank;
    }

    bool CanBeat(const GroupRow& row, const LastPlay& last, bool seated)
    {
        const CardGroup& strongest = row[0];
        if (strongest.level < kBombLevel)
        {
            if (last.level > kHighestNonBomb)
                return false;
            // Without `seated` a larger group counts too, because it can be split: a pair of rank
            // 10 beats a single of rank 9.
            for (const CardGroup& g : row)
                if (g.level != 0 && (seated ? g.level == last.level : g.level >= last.level) && g.rank > last.rank)
                    return true;
        }
        // With nothing to beat the answer is true, even for an empty row. Against a bomb the first
        // entry is enough, as it has the highest level and, within that, the highest rank.
        return last.level == 0 || Beats(strongest.level, strongest.rank, last);
    }

    PlayChoice FindHint(const GroupRow& row, const LastPlay& last)
    {
        PlayChoice none;
        if (last.level > kHighestNonBomb || last.level == 0)
            return none;
        // The first match wins, so the row's order chooses the hint: an ascending row offers the
        // weakest group that fits.
        for (const CardGroup& g : row)
        {
            if (g.Empty() || g.level < last.level || g.rank <= last.rank)
                continue;
            // A larger group is split only while it is no bomb. Against a single of rank 9, three
            // cards of rank 12 give up their first card as a level 1 hint.
            if (g.level == last.level || g.level <= kHighestNonBomb)
            {
                PlayChoice hint;
                hint.level = last.level;
                hint.rank = g.rank;
                const size_t take = g.level == last.level ? g.ids.size() : (size_t)last.level;
                hint.ids.assign(g.ids.begin(), g.ids.begin() + (std::ptrdiff_t)std::min(take, g.ids.size()));
                return hint;
            }
        }
        return none;
    }

    bool ReadGroup(const std::vector<HandCard>& hand, const std::vector<int32_t>& ids, bool jokerRule, PlayChoice* play)
    {
        if (ids.empty())
            return false;
        // Sorting a copy brings repeats together and leaves the caller's order for play->ids.
        std::vector<int32_t> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return false;
        const GroupRow row = AnalyseHand(hand, jokerRule, true);
        // The first id picks the group, and the remaining ids must all belong to it.
        const CardGroup* home = nullptr;
        for (const CardGroup& g : row)
            if (std::find(g.ids.begin(), g.ids.end(), ids[0]) != g.ids.end())
                home = &g;
        if (home == nullptr)
            return false;  // not in the hand
        int small = 0;
        for (int32_t id : ids)
        {
            if (std::find(home->ids.begin(), home->ids.end(), id) == home->ids.end())
                return false;  // not held, or of another group
            small += SuitOf(id) == kSmallJokerSuit ? 1 : 0;
        }
        const int count = (int)ids.size();
        if (home->merged && count < kMinMergedSingles)
            return false;
        play->ids = ids;
        play->rank = home->rank;
        // A merged group can contain a small joker, but its level does not depend on it, so the
        // count is 0 there.
        play->smallJokers = home->rank > kHighestPlainRank ? small : 0;
        // The level comes from the cards played, not from the whole group: two of four cards of
        // rank 9 are level 2. The play is written only on success.
        play->level = GroupLevel(home->rank, count, play->smallJokers, jokerRule);
        return true;
    }
}
