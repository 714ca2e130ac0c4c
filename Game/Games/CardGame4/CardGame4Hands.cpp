// CardGame4Rules' hand analysis and beat rules (CardGame4Rules.h): a seat's unplayed cards from
// the card table, sorted by rank and grouped into the seat's row of the group table, the joker
// bonus, the strength order, and which play beats the lead.
#include "Game/Common/debug/LevelLog.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Game/Games/CardGame4/CardGame4Parts.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"

namespace game::cardgame4
{
    using namespace parts;

    namespace
    {
        // Sizes the grouping buffer in AnalyseHand: each card may take this many characters plus
        // one separator, so a full hand fits without a bounds check in the writing loop.
        constexpr int32_t kIdChars = 11;  // any int32 the card table holds, sign included
        constexpr int32_t kBigBonus = 3, kMixedBonus = 2, kMixedBonusFrom = 5;

        // Appends id in decimal to buffer at at; the new end.
        int32_t HandsPutId(char16_t* buffer, int32_t at, int32_t id)
        {
            char16_t digits[12];
            int32_t n = 0;
            uint32_t v = (uint32_t)id;
            // The digits come out lowest first and are copied back in reverse: 27 is stored as 7,
            // 2 and written as 27. The do loop runs at least once, so 0 still yields a digit.
            do
            {
                digits[n++] = (char16_t)(u'0' + v % 10);
                v /= 10;
            } while (v != 0);
            if (id < 0)
                digits[n++] = u'-';
            while (n > 0)
                buffer[at++] = digits[--n];
            return at;
        }

        // A counting sort of the positions by rank, highest first; equal ranks keep their order.
        void HandsSortByRank(const uint8_t* ranks, int32_t* order, int32_t n)
        {
            // Ranks 3, 5, 3 give low 3 and high 5. The counts, kept one place on, add up to starts
            // 0, 1, 1 for ranks 5, 4, 3, so order becomes 1, 0, 2.
            int32_t low = 255, high = 0;
            for (int32_t i = 0; i < n; ++i)
            {
                low = ranks[i] < low ? ranks[i] : low;
                high = ranks[i] > high ? ranks[i] : high;
            }
            // The widest spread of byte ranks is 255 and the counts are stored one place further,
            // so the highest index used is 256.
            int32_t starts[257];  // by high - rank: where the next card of that rank goes
            for (int32_t r = 0; r <= high - low + 1; ++r)
                starts[r] = 0;
            for (int32_t i = 0; i < n; ++i)
                ++starts[high - ranks[i] + 1];
            for (int32_t r = 1; r <= high - low; ++r)
                starts[r] += starts[r - 1];
            for (int32_t i = 0; i < n; ++i)
                order[starts[high - ranks[i]]++] = i;
        }

        // A stable insertion sort of the columns by strength (a row holds a few groups).
        void HandsInsertionSort(const int32_t* strength, int32_t* columns, int32_t n, bool strongestFirst)
        {
            for (int32_t i = 1; i < n; ++i)
            {
                const int32_t c = columns[i];
                int32_t j = i;
                // The comparison is strict, so equal strengths never pass each other. Only the
                // column numbers move; the strengths stay where they are and are looked up through
                // them.
                while (j > 0 && (strongestFirst ? strength[columns[j - 1]] < strength[c] : strength[columns[j - 1]] > strength[c]))
                {
                    columns[j] = columns[j - 1];
                    --j;
                }
                columns[j] = c;
            }
        }

        bool HandsIsJoker(int32_t rank) { return rank == CardGame4Rules::kSmallJoker || rank == CardGame4Rules::kBigJoker; }
    }

    // Ids start at 1 while the table starts at 0, hence id - 1. The result is a reference into the
    // deck, so writing to it changes the table. A bad id is logged and then throws.
    CardGame4Card& CardGame4Rules::CardById(int32_t id)
    {
        if (id < 1 || id > kCardIds)
        {
            LevelLog::Error(System::String::Concat(T(texts::kBadCardId), Num(id)));
            quorax::detail::ThrowIndexOutOfRange();
        }
        return deck.cards->at(id - 1);
    }

    // Rebuilds one seat's row of the group table from the deck: collect, sort by rank, group, add
    // the joker bonus, then order by strength. A seat out of range leaves the table untouched. The
    // row keeps the order of the latest call, which matters to FindMatchingGroup, as it reads the
    // row without analysing again.
    void CardGame4Rules::AnalyseHand(int32_t seat, bool strongestFirst)
    {
        if (!InSeatRange(seat))
            return;
        Ref<Array<CardGame4Card>> work = m_WorkList;
        // The group counts below are built by incrementing, so the row has to be cleared first.
        ClearGroupRow(seat);
        int32_t n = 0, jokers = 0;
        for (int32_t i = 0; i < kCardIds; ++i)
        {
            const CardGame4Card& card = deck.cards->at(i);
            if (card.state != kInHand || card.seat != seat)
                continue;
            // Checked before the card is stored, because order, ranks and the text buffer are all
            // sized by kHandLimit.
            if (n == kHandLimit)
            {
                LevelLog::Error(System::String::Concat(T(texts::kTooManyCards), Num(seat)));
                quorax::detail::ThrowIndexOutOfRange();
            }
            work->at(n++) = card;
            jokers += HandsIsJoker(card.rank) ? 1 : 0;
        }
        // By rank, highest first; equal ranks keep their card-table order, so a group lists its
        // ids in that order.
        int32_t order[kHandLimit];
        uint8_t ranks[kHandLimit];
        for (int32_t i = 0; i < n; ++i)
        {
            order[i] = i;
            ranks[i] = work->at(i).rank;
        }
        if (n >= 2)
            HandsSortByRank(ranks, order, n);
        // Grouping: one text per group, written into one buffer.
        char16_t buffer[kHandLimit * (kIdChars + 1)];
        // from marks where the open group's text begins in the buffer and at is where the next
        // character goes; group is -1 until the first card opens one.
        int32_t group = -1, from = 0, at = 0, previousRank = 0;
        const bool jokerBomb = jokers >= kJokerBombFrom;
        const auto closeGroup = [&] {
            if (group >= 0)
                GroupAt(seat, group).cards = StringRef(QuoraxStringNewUTF16(buffer + from, at - from));
        };
        // A card with id 0 ends the grouping, so anything sorted after it is left out.
        for (int32_t i = 0; i < n && work->at(order[i]).id != 0; ++i)
        {
            const CardGame4Card& card = work->at(order[i]);
            // With enough jokers, a change between the two joker ranks opens no new group, so all
            // jokers form one. This relies on the jokers being sorted to the front: a joker after
            // another rank would join that rank's group.
            const bool opens = i == 0 || (card.rank != previousRank && !(jokerBomb && HandsIsJoker(card.rank)));
            if (opens)
            {
                // A hand of more ranks than the table has columns is no hand of the game (a
                // server's bad ranks): the groups stop at the last column.
                if (group + 1 == kGroupColumns)
                {
                    LevelLog::Error(System::String::Concat(T(texts::kTooManyGroups), Num(seat)));
                    break;
                }
                // The previous text must be cut before from moves on. Ids 5 and 6 of one rank and
                // 9 of the next fill the buffer as 5, separator, 6, 9: the first group takes
                // characters 0 to 2, the second character 3.
                closeGroup();
                ++group;
                from = at;
            }
            else
                buffer[at++] = texts::kCardSeparator;
            CardGame4Group& g = GroupAt(seat, group);
            // Set again for every card, so a mixed joker group ends with the rank of its last
            // card, the lower of the two.
            g.rank = card.rank;
            at = HandsPutId(buffer, at, card.id);
            g.groupNumber = group + 1;
            ++g.count;
            previousRank = card.rank;
        }
        // The loop closes a group only when the next one opens, so the last is closed here, also
        // after the break.
        closeGroup();
        if (n < 2)
            return;
        if (IsSeatedInRoom() && optJokerBomb && jokerBomb)
            for (int32_t c = 0; c < kGroupColumns; ++c)
            {
                CardGame4Group& g = GroupAt(seat, c);
                if (g.rank < kSmallJoker)
                    continue;
                const int32_t big = CountJokers(g.cards, true), small = CountJokers(g.cards, false);
                // Four big jokers give 3; three big and two small give 2, as neither kind exceeds
                // three but together they are five; two of each give 0. Only the first joker group
                // gets a bonus, and this has to happen before the strengths are taken.
                const int32_t bonus = big > 3 || small > 3 ? kBigBonus : big + small >= kMixedBonusFrom ? kMixedBonus : 0;
                g.count += bonus;
                if (bonus > 0 && !optJokerKeepRank)
                    g.rank = kBoostedRank;
                break;
            }
        // The groups by strength; equal strengths keep their order. The empty cells follow the
        // groups strongest first and come before them weakest first.
        const int32_t groupTotal = group + 1;
        int32_t columns[kGroupColumns], strength[kGroupColumns];
        // The row is rewritten in place below, so the groups are copied out first; otherwise a
        // moved group could overwrite one not yet placed.
        CardGame4Group cells[kGroupColumns];
        for (int32_t c = 0; c < groupTotal; ++c)
        {
            cells[c] = GroupAt(seat, c);
            strength[c] = cells[c].Strength();
            columns[c] = c;
        }
        HandsInsertionSort(strength, columns, groupTotal, strongestFirst);
        const int32_t first = strongestFirst ? 0 : kGroupColumns - groupTotal;
        const StringRef empty = System::String::Empty();
        // Empties only cells that held a group and will not be overwritten; the rest are still
        // clear. In a row of 10, 3 groups move to cells 7 to 9 and cells 0 to 2 are emptied; 8
        // groups fill 2 to 9 and only 0 and 1 are emptied.
        for (int32_t c = 0; c < first && c < groupTotal; ++c)
            GroupAt(seat, c) = CardGame4Group{ 0, 0, 0, empty };
        for (int32_t c = 0; c < groupTotal; ++c)
            GroupAt(seat, first + c) = cells[columns[c]];
    }

    int32_t CardGame4Rules::CountJokers(StringRef cards, bool big)
    {
        if (System::String::IsNullOrEmpty(cards))
            return 0;
        Ref<Array<StringRef>> parts = cards->Split(texts::kCardSeparator);
        const StringRef alias = T(texts::kJokerAlias);
        int32_t n = 0;
        for (int32_t i = 0; i < parts->get_Length(); ++i)
        {
            // The alias is text that stands for a joker, so it is swapped for an id before
            // parsing. An id outside the table throws in CardById.
            const StringRef part = System::String::op_Equality(parts->at(i), alias) ? T(texts::kJokerAliasId) : parts->at(i);
            n += CardById(System::Parse<int32_t>(part)).rank == (big ? kBigJoker : kSmallJoker) ? 1 : 0;
        }
        return n;
    }

    // Against two cards of rank 7, one card fails, two of rank 7 fail and two of rank 8 pass;
    // three pass only if kBombCount is at most 3, whatever their rank.
    bool CardGame4Rules::CanBeat(const CardGame4Play& play)
    {
        const int32_t lead = state.lead.count, count = play.count;
        if (lead == 0)
            return true;
        if (count < lead)
            return false;
        if (count > lead)
            return count >= kBombCount;
        return play.rank > state.lead.rank;
    }

    bool CardGame4Rules::HasPlayableGroup(int32_t seat)
    {
        if (!InSeatRange(seat))
            return false;
        // This leaves the seat's row sorted strongest first, so column 0 is the best group;
        // callers who need the other order must analyse again.
        AnalyseHand(seat, true);
        const int32_t c = GroupAt(seat, 0).count, k = GroupAt(seat, 0).rank;
        const int32_t lead = state.lead.count, leadRank = state.lead.rank;
        if (c <= kMaxSplitCount)
        {
            if (lead > kMaxSplitCount)
                return false;
            // Decides whether a larger group may be broken up to answer the lead; otherwise the
            // count has to match exactly.
            const bool anyCount = !IsSeatedInRoom() || optFreeBeat;
            for (int32_t col = 0; col < kGroupColumns; ++col)
            {
                const CardGame4Group& g = GroupAt(seat, col);
                if ((anyCount ? g.count >= lead : g.count == lead) && g.rank > leadRank)
                    return true;
            }
        }
        // Reached for a big strongest group, or when no column matched. With no lead the answer is
        // true; otherwise the strongest group must have more cards than the lead and exceed
        // kMaxSplitCount, or have the same count and a higher rank.
        return lead == 0 || (c >= lead && ((c > kMaxSplitCount && c > lead) || (c == lead && k > leadRank)));
    }

    // Takes the first fitting column of the row as AnalyseHand last left it, so a weakest-first
    // row yields the weakest answer. A count of 0 with empty cards means that nothing was found.
    CardGame4Play CardGame4Rules::FindMatchingGroup(int32_t seat)
    {
        CardGame4Play result{ seat, 0, 0, System::String::Empty() };
        const int32_t lead = state.lead.count;
        if (lead < 1 || lead > kMaxSplitCount || !InSeatRange(seat))
            return result;
        for (int32_t col = 0; col < kGroupColumns; ++col)
        {
            const CardGame4Group& g = GroupAt(seat, col);
            // Groups above kMaxSplitCount are passed over, so a big group is not broken up to
            // answer a small lead.
            if (g.rank == 0 || g.count < lead || g.count > kMaxSplitCount || g.rank <= state.lead.rank)
                continue;
            StringRef cards = g.cards;
            if (g.count > lead)
            {
                Ref<Array<StringRef>> ids = g.cards->Split(texts::kCardSeparator);
                Ref<Array<StringRef>> first = Array<StringRef>::New(lead);
                // For a lead of 2, a group of three gives its first two ids, in card-table order.
                for (int32_t i = 0; i < lead && i < ids->get_Length(); ++i)
                    first->at(i) = ids->at(i);
                cards = System::String::Join(T(texts::kCardSeparatorText), first);
            }
            result = CardGame4Play{ seat, lead, g.rank, cards };
            break;
        }
        // Drops a play that lists more cards than the lead. The nothing-found result passes
        // unchanged, since splitting an empty text gives one part and lead is at least 1.
        if (result.cards->Split(texts::kCardSeparator)->get_Length() > lead)
            result = CardGame4Play{ seat, 0, 0, System::String::Empty() };
        return result;
    }
}
