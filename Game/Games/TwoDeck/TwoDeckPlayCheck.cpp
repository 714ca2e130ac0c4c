// The lead patterns and the play check of TwoDeckRules (TwoDeckRules.h).
#include <algorithm>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"

namespace game::twodeck
{
    namespace
    {
        // Copies the cards into an array of their own. CardList holds its cards by reference, so
        // sorting or removing on a plainly assigned list would change the record's hand too. A
        // null array gives an empty list, and a count beyond the array or kCapacity is cut to fit.
        CardList TwoDeckCopy(const CardList& list)
        {
            CardList copy = CardList::Create();
            const int32_t n = list.cards.Get() == nullptr ? 0 : std::clamp(list.count, 0, std::min(list.cards->get_Length(), CardList::kCapacity));
            for (int32_t i = 0; i < n; ++i)
                copy.cards->at(i) = list.cards->at(i);
            copy.count = n;
            return copy;
        }

        // Allocates the parts array if there is none yet; an existing array is kept with its
        // contents, so parts can be added over several calls.
        void TwoDeckEnsureParts(PatternList& pattern)
        {
            if (pattern.parts.Get() == nullptr)
                pattern.parts = Array<PatternPart>::New(PatternList::kCapacity);
        }

        // Puts one card into 32 bits: suit in the lowest byte, then face, group and order. Suit 2,
        // face 5, group 1 and order 7 give 0x07010502.
        int32_t TwoDeckPackCard(const Card& c)
        {
            return (int32_t)((uint32_t)c.suit | (uint32_t)c.face << 8 | (uint32_t)c.group << 16 | (uint32_t)(uint8_t)c.order << 24);
        }

        int32_t TwoDeckCountGroup(const CardList& list, int32_t group)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < std::min(list.count, CardList::kCapacity); ++i)
                n += list.cards->at(i).group == group ? 1 : 0;
            return n;
        }
    }

    // Moves runs of runLength neighbouring groups, each of groupSize equal cards, from list into
    // pattern and, if given, onto the stack. The list must be sorted. A maxParts of 0 sets no
    // limit, because found is at least 1 when the two are compared; a negative one does nothing.
    void TwoDeckRules::ExtractRuns(CardList& list, Ref<CardStack> stack, PatternList& pattern, int32_t runLength, int32_t groupSize, int32_t maxParts) const
    {
        if (maxParts < 0 || runLength < 1)
            return;
        try
        {
            TwoDeckEnsureParts(pattern);
            // Each entry stands for one whole group. The entries are not renewed while cards leave
            // the list, so the loop has to step past those it has used.
            const CardList reps = FindGroups(list, groupSize);
            if (reps.count == 0)
                return;
            // The number of possible start positions: five groups and a run length of 3 give 3,
            // that is starts 0, 1 and 2. Too few groups give 0 or less and end the call.
            const int32_t last = reps.count - runLength + 1;
            if (last <= 0)
                return;
            int32_t i = 0;
            int32_t found = 0;
            while (true)
            {
                const Card a = reps.cards->at(i);
                const Card b = reps.cards->at(i + runLength - 1);
                // Comparing the two ends is enough because the entries are sorted: three groups
                // form a run when first and last lie 2 apart. With runLength 1 both ends are the
                // same card, so every group matches.
                if (OrderDistance(a, b) + 1 == runLength)
                {
                    if (pattern.count >= 0 && pattern.count < PatternList::kCapacity)
                        pattern.parts->at(pattern.count++) = PatternPart{ a, (int16_t)runLength, (int16_t)groupSize };
                    // One RemoveCard call per card: a pair run of length 2 takes four cards out of
                    // the list.
                    for (int32_t r = 0; r < runLength; ++r)
                        for (int32_t g = 0; g < groupSize; ++g)
                        {
                            const Card taken = reps.cards->at(i + r);
                            RemoveCard(list, taken);
                            // The stack is optional, and a full one takes no more cards while the
                            // extraction goes on.
                            if (stack.Get() != nullptr && stack->top >= 0 && stack->top < stack->cards->get_Length())
                                stack->cards->at(stack->top++) = TwoDeckPackCard(taken);
                        }
                    ++found;
                    if (found == maxParts || i + runLength >= last)
                        break;
                    // Jumps over the groups just taken, so that no card ends up in two runs. After
                    // a miss the start moves on by one.
                    i += runLength;
                }
                else if (++i >= last)
                    break;
            }
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // An exception ends this extraction with a log line. Parts already found stay in
            // pattern, and their cards stay out of the list.
            LevelLog::Error(System::String::Concat(Ref<System::String>(QuoraxStringNew(texts::kExtractErrorText)), w.Exception()->get_Message()));
        }
    }

    // Splits a lead greedily, longest pair run first, so that two neighbouring pairs become one
    // part instead of two. Five cards such as 3 3 4 4 7 are tried with run lengths 2 and 1 and
    // give two parts, the run and the single 7. Parts are added to pattern, so it must come in
    // empty.
    void TwoDeckRules::DecomposeLead(CardList& list, Ref<CardStack> stack, PatternList& pattern) const
    {
        for (int32_t run = list.count / 2; run >= 1; --run)
            ExtractRuns(list, stack, pattern, run, 2, 0);
        ExtractRuns(list, stack, pattern, 1, 1, 0);
    }

    // Takes from list the parts that reference asks for, as closely as the cards allow, and writes
    // what it found into pattern. The cards taken leave the list, so callers pass a copy. A part
    // that cannot be met even as a single group is left out, which makes pattern shorter than
    // reference.
    void TwoDeckRules::MatchPattern(CardList& list, Ref<CardStack> stack, PatternList& pattern, const PatternList& reference) const
    {
        PatternPart work[PatternList::kCapacity];
        int32_t n = reference.parts.Get() == nullptr ? 0 : std::clamp(reference.count, 0, std::min(reference.parts->get_Length(), PatternList::kCapacity));
        // The parts are worked on in a local copy, because runs get shortened below and reference
        // must keep its shape. Without a parts array n is 0 and nothing is copied.
        std::copy(reference.parts.Get() == nullptr ? work : reference.parts->data(), reference.parts.Get() == nullptr ? work : reference.parts->data() + n, work);
        TwoDeckEnsureParts(pattern);
        pattern.count = 0;
        if (stack.Get() != nullptr)
            stack->top = 0;
        while (n >= 1)
        {
            const int32_t run = work[0].runLength;
            const int32_t size = work[0].groupSize;
            const int32_t before = pattern.count;
            ExtractRuns(list, stack, pattern, run, size, 1);
            // An unchanged count means that the run was not found. A run of 3 pairs becomes a run
            // of 2 tried next and a single pair at the end of the queue. Each such pass shortens a
            // run, and added parts have length 1, so the loop ends.
            if (pattern.count == before && run > 1)
            {
                // Not found: try one group shorter, and the group left over as a part of its own.
                work[0].runLength = (int16_t)(run - 1);
                if (n < PatternList::kCapacity)
                    work[n++] = PatternPart{ work[0].card, 1, (int16_t)size };
                continue;
            }
            // The front part is done, found or not, and the rest move up.
            std::copy(work + 1, work + n, work);
            --n;
        }
    }

    // Compares run length and group size part by part and ignores the cards. Order matters: the
    // same parts in another order count as different.
    bool TwoDeckRules::SamePatternShape(const PatternList& a, const PatternList& b)
    {
        if (a.count != b.count)
            return false;
        for (int32_t i = 0; i < std::min(a.count, PatternList::kCapacity); ++i)
        {
            const PatternPart& x = a.parts->at(i);
            const PatternPart& y = b.parts->at(i);
            if (x.runLength != y.runLength || x.groupSize != y.groupSize)
                return false;
        }
        return true;
    }

    // Looks through the hands in the record, leaving out the seat whose turn it is. Tables with
    // fewer than three players get false, whatever the hands hold.
    bool TwoDeckRules::NoOtherSeatHasTrump(const TableRecord& table) const
    {
        constexpr int32_t kFewestForTheCheck = 3;
        if (table.playerCount < kFewestForTheCheck)
            return false;
        int32_t holding = 0;
        for (int32_t seat = 1; seat <= std::min<int32_t>(table.playerCount, TableRecord::kSeatCount); ++seat)
        {
            if (seat == table.turnSeat)
                continue;
            const CardList& hand = BySeat(table.seats, seat).hand;
            if (FilterGroup(hand.cards, hand.count, kTrumpGroup).count > 0)
                ++holding;
        }
        return holding == 0;
    }

    // Decides whether the chosen cards may be played by the seat, given here as a 0-based index,
    // unlike the 1-based seats of BySeat. The checks run from ownership and count to the lead's
    // rules or, when following, to count, group and shape. All sorting and removing is done on
    // copies.
    bool TwoDeckRules::CanPlay(int32_t seatIndex, const CardList& chosen) const
    {
        if (seatIndex < 0 || seatIndex >= TableRecord::kSeatCount || record.seats.Get() == nullptr)
            return false;
        const CardList& hand = record.seats->at(seatIndex).hand;
        CardList left = TwoDeckCopy(hand);
        const CardList picked = TwoDeckCopy(chosen);
        // Each chosen card is taken out of the copied hand, so choosing the same card twice passes
        // only if the hand holds two of it.
        for (int32_t i = 0; i < picked.count; ++i)
            if (!RemoveCard(left, picked.cards->at(i)))
                return false;
        const int32_t n = picked.count;
        if (n < 1 || n > kMaxChosenCards)
            return false;
        CardList sorted = TwoDeckCopy(picked);
        SortCards(sorted, false);

        if (record.leadCount == 0)
        {
            // A lead has to stay within one group. One part is then free to play, while several
            // parts need the trump test below.
            if (!AllSameGroup(sorted))
                return false;
            PatternList parts{};
            DecomposeLead(sorted, nullptr, parts);
            if (parts.count <= 1)
                return true;
            // Whether another seat could beat a part is left open: such a lead passes.
            return parts.parts->at(parts.count - 1).card.group == kTrumpGroup || NoOtherSeatHasTrump(record);
        }

        if (n != record.leadCount)
            return false;
        // Very long leads are followed by count alone; neither group nor shape is checked.
        if (record.leadCount >= kUncheckedLeadCount)
            return true;
        const int32_t inHand = FilterGroup(hand.cards, hand.count, record.leadGroup).count;
        // The follower must give as many cards of the lead's group as possible: holding three
        // against a lead of four, all three have to be among the chosen.
        if (TwoDeckCountGroup(picked, record.leadGroup) < std::min(inHand, n))
            return false;
        // Shape matters when every chosen card is of the lead's group. A mixed play has passed the
        // test above, so it already contains all the cards the hand has of that group.
        if (sorted.cards->at(0).group == record.leadGroup && AllSameGroup(sorted))
        {
            PatternList shape{};
            MatchPattern(sorted, nullptr, shape, record.leadPattern);
            if (!SamePatternShape(shape, record.leadPattern))
            {
                CardList group = FilterGroup(hand.cards, hand.count, record.leadGroup);
                SortCards(group, false);
                PatternList best{};
                MatchPattern(group, nullptr, best, record.leadPattern);
                // A differing shape is allowed if the hand's whole group can do no better. Against
                // a run of two pairs, a hand with two separate pairs reaches two parts; playing
                // one pair and two singles reaches one part and is refused.
                if (!SamePatternShape(best, shape))
                    return false;
            }
        }
        return true;
    }
}
