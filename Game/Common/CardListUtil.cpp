/*
 * Works on card lists and on the groups made from them, where a group is Count cards of each of
 * Length consecutive values, Value being the lowest. Cards are sorted from high to low, reduced to
 * distinct values with their counts, and joined into groups; the group functions then sort, split
 * and match those against required shapes. Sorting happens in the caller's list, so
 * DistinctValues, BuildGroups and IsUniformRun reorder the cards they are given. CanCover and
 * ExtractGroups cut copies of the groups, while CoverFrom, SplitRuns and CompareGroups change the
 * lists passed in.
 */
#include "Game/Common/CardListUtil.h"

#include "Game/Common/GameText.h"
#include "Game/Common/JsonMember.h"

namespace game
{
    namespace
    {
        template<class T>
        void SwapCardListEntries(const Ref<GrowableList<T>>& list, int32_t i, int32_t j)
        {
            T moved = ItemAt(list, i);
            list->set_Item(i, ItemAt(list, j));
            list->set_Item(j, moved);
        }

        // Each call makes a separate object, so a group can be cut later without touching the one
        // its numbers came from.
        Ref<CardGroup> NewCardGroup(int32_t count, int32_t length, int32_t value, int32_t suit)
        {
            Ref<CardGroup> g = New<CardGroup>();
            g->Count = count;
            g->Length = length;
            g->Value = value;
            g->Suit = suit;
            return g;
        }

        // One exchange pass: entries i < j change places when before(j, i) holds.
        template<class Before>
        void CardGroupExchangePass(const Ref<CardGroupList>& groups, Before before)
        {
            // Swaps leave the size unchanged, so it is read once. With "smaller first", 3, 1, 2
            // becomes 1, 3, 2 in the round for i = 0 and 1, 2, 3 in the round for i = 1.
            const int32_t n = groups->size;
            for (int32_t i = 0; i < n - 1; ++i)
                for (int32_t j = i + 1; j < n; ++j)
                    if (before(ItemAt(groups, j), ItemAt(groups, i)))
                        SwapCardListEntries(groups, i, j);
        }
    }

    // All three lists exist from the start, so a new hand can be walked or filled without null
    // checks.
    PlayerHand::PlayerHand(int16_t seat) : Seat(seat)
    {
        Cards = New<CardList>();
        PlayedCards = New<CardList>();
        Groups = New<CardGroupList>();
        ComboType = kNoComboType;
        NameText = Text(kDefaultName);
    }

    // [SECTION] Sorting and counting
    Ref<CardList> CardListUtil::SortByValue(Ref<CardList> cards)
    {
        // Sorts in place from high to low and returns the same list. Cards of equal value may
        // change their order: 3a, 3b, 5 becomes 5, 3b, 3a, because the first 3 is exchanged with
        // the 5.
        const int32_t n = cards->size;
        if (n < 2)
            return cards;
        // The hint and wild-card searches sort on every evaluation: the elements are read in
        // place, the size checked once against the buffer.
        (void)cards->buffer->at(n - 1);
        Ref<Card>* items = cards->buffer->data();
        for (int32_t i = 0; i < n - 1; ++i)
            for (int32_t j = i + 1; j < n; ++j)
                if (items[i]->Value < items[j]->Value)
                {
                    Ref<Card> moved = items[i];
                    items[i] = items[j];
                    items[j] = moved;
                }
        return cards;
    }

    // Sorts the caller's cards as a side effect. An empty list gives null instead of an empty
    // list, and CountPerValue passes that null on.
    Ref<IntList> CardListUtil::DistinctValues(Ref<CardList> cards)
    {
        SortByValue(cards);
        if (cards->size == 0)
            return Ref<IntList>();
        Ref<IntList> values = New<IntList>();
        values->Add(ItemAt(cards, 0)->Value);
        for (int32_t i = 1; i < cards->size; ++i)
        {
            const int32_t v = ItemAt(cards, i)->Value;
            // The cards are sorted, so equal values are neighbours and a look at the last value
            // added is enough: 9, 9, 7, 5, 5 gives 9, 7, 5.
            if (v != ItemAt(values, values->size - 1))
                values->Add(v);
        }
        return values;
    }

    // The result runs parallel to distinct: cards 9, 9, 7, 5, 5 with distinct values 9, 7, 5 give
    // 2, 1, 2. Each value scans the whole list, so the cards need not be sorted here.
    Ref<IntList> CardListUtil::CountPerValue(Ref<CardList> cards, Ref<IntList> distinct)
    {
        if (distinct.Get() == nullptr)
            return Ref<IntList>();
        Ref<IntList> counts = New<IntList>();
        const int32_t size = cards->size;
        if (size > 0)
            (void)cards->buffer->at(size - 1);
        // With no cards the pointer stays null and is never read, since the inner loop does not
        // run; each count is then 0.
        Ref<Card>* items = size > 0 ? cards->buffer->data() : nullptr;
        for (int32_t j = 0; j < distinct->size; ++j)
        {
            const int32_t v = ItemAt(distinct, j);
            int32_t n = 0;
            for (int32_t i = 0; i < size; ++i)
                if (items[i]->Value == v)
                    ++n;
            counts->Add(n);
        }
        return counts;
    }

    // Both ends of the range are included; lo above hi counts nothing.
    int32_t CardListUtil::CountInSuitRange(Ref<CardList> cards, int32_t lo, int32_t hi)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < cards->size; ++i)
        {
            const int32_t suit = ItemAt(cards, i)->Suit;
            if (lo <= suit && suit <= hi)
                ++n;
        }
        return n;
    }

    // The new list keeps the order and holds the same Card objects, so a change to one of them
    // shows in both lists. DeepCopy is the way to separate cards.
    Ref<CardList> CardListUtil::FilterSuitRange(Ref<CardList> cards, int32_t lo, int32_t hi)
    {
        Ref<CardList> out = New<CardList>();
        for (int32_t i = 0; i < cards->size; ++i)
        {
            Ref<Card> c = ItemAt(cards, i);
            if (lo <= c->Suit && c->Suit <= hi)
                out->Add(c);
        }
        return out;
    }

    // The cards must not be empty, because DistinctValues then gives null and the grouping reads
    // its size. The caller's list is left sorted.
    Ref<CardGroupList> CardListUtil::BuildGroups(Ref<CardList> cards)
    {
        Ref<IntList> distinct = DistinctValues(cards);
        return BuildGroups(cards, distinct, CountPerValue(cards, distinct));
    }

    Ref<CardGroupList> CardListUtil::BuildGroups(Ref<CardList> sortedCards, Ref<IntList> distinct, Ref<IntList> counts)
    {
        // Needs cards sorted from high to low, with distinct and counts made from that same list.
        // Cards 9, 9, 8, 8, 5 have counts 2, 2, 1: 9 and 8 join because both occur twice and are
        // one apart, and the group closes at card index 2 + 2 - 1 = 3, the second 8. The 5 then
        // closes its own group at index 4.
        Ref<CardGroupList> result = New<CardGroupList>();
        result->Add(New<CardGroup>());
        int32_t g = 0;
        int32_t cardsSoFar = 0;  // cards of the distinct values before j
        // A group closes at its lowest value, taking value and suit from that value's last card.
        auto close = [&](int32_t j) {
            Ref<Card> last = ItemAt(sortedCards, cardsSoFar + ItemAt(counts, j) - 1);
            Ref<CardGroup> group = ItemAt(result, g);
            group->Value = last->Value;
            group->Suit = last->Suit;
        };
        for (int32_t j = 0; j < distinct->size; ++j)
        {
            const int32_t count = ItemAt(counts, j);
            ItemAt(result, g)->Count = count;
            if (j == distinct->size - 1)
            {
                close(j);
                return result;
            }
            // The last value has already returned above, so j + 1 is in range. Both conditions
            // must hold: equal counts and a step of exactly one.
            if (count == ItemAt(counts, j + 1) && ItemAt(distinct, j) == ItemAt(distinct, j + 1) + 1)
                ItemAt(result, g)->Length += 1;
            else
            {
                // This call comes before g and cardsSoFar advance, because close reads both by
                // reference to find the group and its last card.
                close(j);
                result->Add(New<CardGroup>());
                ++g;
            }
            cardsSoFar += count;
        }
        return result;
    }

    // [SECTION] Shape tests
    bool CardListUtil::IsUniformRun(Ref<CardList> cards, int32_t count)
    {
        // True when each value occurs exactly count times and the values have no gap: 6, 6, 5, 5,
        // 4, 4 passes for count 2, while 6, 6, 5, 5, 5 fails on the counts. The caller's cards are
        // sorted on the way, and the list must hold at least one card.
        Ref<IntList> distinct = DistinctValues(cards);
        Ref<IntList> counts = CountPerValue(cards, distinct);
        for (int32_t j = 0; j < counts->size; ++j)
            if (ItemAt(counts, j) != count)
                return false;
        for (int32_t j = 0; j + 1 < distinct->size; ++j)
            if (ItemAt(distinct, j) - ItemAt(distinct, j + 1) != 1)
                return false;
        return true;
    }

    bool CardListUtil::AllSameSuit(Ref<CardList> cards)
    {
        // Comparing neighbours is enough, since equality carries along the list. An empty list or
        // a single card passes.
        for (int32_t i = 0; i + 1 < cards->size; ++i)
            if (ItemAt(cards, i)->Suit != ItemAt(cards, i + 1)->Suit)
                return false;
        return true;
    }

    bool CardListUtil::SuitsAtLeast(Ref<CardList> cards, int32_t bound)
    {
        for (int32_t i = 0; i + 1 < cards->size; ++i)
            if (ItemAt(cards, i)->Suit < bound)
                return false;
        return true;
    }

    // Checks the own played cards against the cards in the other players' hands and stops at the
    // first higher one. With nothing played the answer is true.
    bool CardListUtil::NoneBeatenBy(Ref<PlayerHand> own, Ref<GrowableList<Ref<PlayerHand>>> players, int32_t bound)
    {
        Ref<CardList> played = own->PlayedCards;
        for (int32_t m = 0; m < played->size; ++m)
        {
            Ref<Card> mine = ItemAt(played, m);
            for (int32_t p = 0; p < players->size; ++p)
            {
                Ref<PlayerHand> other = ItemAt(players, p);
                // The own hand is recognised by seat number, not by object, so a copy of it in the
                // players list is skipped too.
                if (other->Seat == own->Seat)
                    continue;
                for (int32_t k = 0; k < other->Cards->size; ++k)
                {
                    Ref<Card> c = ItemAt(other->Cards, k);
                    const bool sameSuitHigher = mine->Value < c->Value && mine->Suit == c->Suit && mine->Suit <= bound;
                    // Suits above the bound count as one common suit. With bound 2, a played card
                    // of suit 4 and value 10 is beaten by suit 3 and value 12, but a played card
                    // of suit 1 and value 10 is not.
                    const bool highSuitsHigher = mine->Suit > bound && c->Suit > bound && mine->Value < c->Value;
                    if (sameSuitHigher || highSuitsHigher)
                        return false;
                }
            }
        }
        return true;
    }

    // Value and suit play no part: three consecutive pairs from 5 match three consecutive pairs
    // from 9.
    bool CardListUtil::SameShape(Ref<CardGroup> a, Ref<CardGroup> b) { return a->Length == b->Length && a->Count == b->Count; }

    // [SECTION] Searches
    Ref<Card> CardListUtil::FindCard(Ref<CardList> cards, int32_t lo, int32_t hi, Ref<Card> card)
    {
        // Binary search over cards sorted from high to low, with lo and hi both included. A card
        // is read before the range is tested, so the range must hold at least one.
        for (;;)
        {
            const int32_t mid = lo + (hi - lo) / 2;
            Ref<Card> m = ItemAt(cards, mid);
            if (m->Value == card->Value && m->Suit == card->Suit)
                return m;
            if (lo >= hi)
                return Ref<Card>();
            // In descending order the higher values lie to the left, so a middle card that is too
            // small moves hi, not lo.
            if (m->Value < card->Value)
                hi = mid - 1;
            else if (m->Value == card->Value)
                return Ref<Card>();
            else
                lo = mid + 1;
        }
    }

    // Returns the index or -1, for values sorted from high to low. In 9, 7, 5, 3 over 0 to 3, a
    // search for 3 reads indexes 1, 2, 3 and returns 3; a search for 8 reads 7, then 9, and gives
    // -1.
    int32_t CardListUtil::FindValue(Ref<IntList> values, int32_t lo, int32_t hi, int32_t value)
    {
        for (;;)
        {
            const int32_t mid = lo + (hi - lo) / 2;
            const int32_t m = ItemAt(values, mid);
            if (m == value)
                return mid;
            if (lo >= hi)
                return -1;
            if (m < value)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
    }

    // Takes the first fitting cards in list order and adds the same Card objects to a new list. If
    // too few cards fit, the result is just shorter, so callers that need all of them must compare
    // sizes.
    Ref<CardList> CardListUtil::PickCards(Ref<CardList> cards, Ref<CardGroupList> groups, bool sameSuit)
    {
        Ref<CardList> result = New<CardList>();
        for (int32_t g = 0; g < groups->size; ++g)
        {
            Ref<CardGroup> group = ItemAt(groups, g);
            for (int32_t k = 0; k < group->Length; ++k)
            {
                // Value is the lowest of the run, so the values count upwards: Count 2, Length 3
                // and Value 5 ask for two 5s, two 6s and two 7s.
                const int32_t v = group->Value + k;
                int32_t taken = 0;
                for (int32_t i = 0; i < cards->size && taken < group->Count; ++i)
                {
                    Ref<Card> c = ItemAt(cards, i);
                    // A group made by AddGroup has suit -1, so with sameSuit set it fits only
                    // cards that carry -1 as well.
                    if (c->Value == v && (!sameSuit || c->Suit == group->Suit))
                    {
                        result->Add(c);
                        ++taken;
                    }
                }
            }
        }
        return result;
    }

    int32_t CardListUtil::CountRuns(Ref<CardGroupList> groups, int32_t count, int32_t runLength)
    {
        // Guards the division below.
        if (runLength == 0)
            return 0;
        int32_t runs = 0;
        for (int32_t i = 0; i < groups->size; ++i)
        {
            Ref<CardGroup> g = ItemAt(groups, i);
            // A group with more cards per value than asked also counts, but only by its length.
            // For count 2 and runLength 3, a group of Count 2 and Length 7 adds 2, and so does one
            // of Count 4 and Length 7.
            if ((g->Count == count && g->Length >= runLength) || g->Count > count)
                runs += Div(g->Length, runLength);
        }
        return runs;
    }

    // [SECTION] Group lists
    void CardListUtil::AddGroup(Ref<CardGroupList> list, int32_t count, int32_t length, int32_t value)
    {
        // The group gets suit -1, because the callers here cut it by count, length and value only.
        list->Add(NewCardGroup(count, length, value, -1));
    }

    // Copies the group objects as well as the list, since cutting changes Count, Length and Value
    // in place.
    Ref<CardGroupList> CardListUtil::CopyGroups(Ref<CardGroupList> groups)
    {
        Ref<CardGroupList> copy = New<CardGroupList>();
        for (int32_t i = 0; i < groups->size; ++i)
        {
            Ref<CardGroup> g = ItemAt(groups, i);
            copy->Add(NewCardGroup(g->Count, g->Length, g->Value, g->Suit));
        }
        return copy;
    }

    // Sorts in place, ascending by count, then length, then value. The later passes exchange only
    // entries that tie on the earlier keys, so they keep the order already reached; the order of
    // the three passes therefore matters.
    Ref<CardGroupList> CardListUtil::SortGroups(Ref<CardGroupList> groups)
    {
        CardGroupExchangePass(groups, [](const Ref<CardGroup>& j, const Ref<CardGroup>& i) { return j->Count < i->Count; });
        CardGroupExchangePass(groups, [](const Ref<CardGroup>& j, const Ref<CardGroup>& i) {
            return j->Count == i->Count && j->Length < i->Length;
        });
        CardGroupExchangePass(groups, [](const Ref<CardGroup>& j, const Ref<CardGroup>& i) {
            return j->Count == i->Count && j->Length == i->Length && j->Value < i->Value;
        });
        return groups;
    }

    // Needs at least one group. Only a strictly greater count replaces the best, so the earliest
    // group wins a tie.
    Ref<CardGroup> CardListUtil::MaxCountGroup(Ref<CardGroupList> groups)
    {
        Ref<CardGroup> best = ItemAt(groups, 0);
        for (int32_t i = 1; i < groups->size; ++i)
            if (ItemAt(groups, i)->Count > best->Count)
                best = ItemAt(groups, i);
        return best;
    }

    // Breaks the runs of the given count into groups of length 1, in the caller's list. Count 2,
    // Length 3, Value 5 keeps value 5, and groups for 6 and 7 are added at the end, so the list is
    // no longer sorted. The outer loop reaches those too and skips them for their length.
    Ref<CardGroupList> CardListUtil::SplitRuns(Ref<CardGroupList> groups, int32_t count)
    {
        for (int32_t i = 0; i < groups->size; ++i)
        {
            Ref<CardGroup> g = ItemAt(groups, i);
            if (g->Count != count || g->Length <= 1)
                continue;
            for (int32_t k = 1; k < g->Length; ++k)
                groups->Add(NewCardGroup(count, 1, g->Value + k, g->Suit));
            // Length is the bound of the loop above, so it is cut only after the loop.
            g->Length = 1;
        }
        return groups;
    }

    // CoverFrom uses up the groups it is given, so it gets a copy.
    bool CardListUtil::CanCover(Ref<CardGroupList> groups, Ref<CardGroupList> requirements)
    {
        return CoverFrom(CopyGroups(groups), requirements);
    }

    // Serves the requirements in order, each from the first group that is large enough; in sorted
    // order that is the one with the smallest count. Only shapes are compared, not the values of
    // the requirements. No choice is taken back later, so the order of the requirements can affect
    // the answer.
    bool CardListUtil::CoverFrom(Ref<CardGroupList> work, Ref<CardGroupList> requirements)
    {
        SortGroups(work);
        int32_t satisfied = 0;
        for (int32_t r = 0; r < requirements->size; ++r)
        {
            Ref<CardGroup> need = ItemAt(requirements, r);
            for (int32_t i = 0; i < work->size; ++i)
            {
                Ref<CardGroup> w = ItemAt(work, i);
                if (w->Length < need->Length || w->Count < need->Count)
                    continue;
                if (w->Count > 0 && w->Length == 1)
                    w->Count -= need->Count;
                else if (w->Length > 1)
                {
                    // The lower values of the run lose need's cards each; the upper part keeps them.
                    w->Length -= need->Length;
                    work->Add(NewCardGroup(w->Count - need->Count, need->Length, w->Value, w->Suit));
                    // A group of Count 3, Length 5, Value 4 that serves Count 2, Length 3 leaves
                    // one card each of 4 to 6 in the added group and three each of 7 and 8 here.
                    // The added group must be made first, while Value is still 4.
                    w->Value += need->Length;
                }
                SortGroups(work);
                // The break below lets a requirement count once at most, so equality at the end
                // means that each was served.
                ++satisfied;
                break;
            }
        }
        return satisfied == requirements->size;
    }

    // Returns the groups cut out, in the order of the requirements. A requirement without a
    // fitting group is passed over, so a result shorter than the requirements means that not all
    // were met. An exact match keeps its suit; a cut group gets -1.
    Ref<CardGroupList> CardListUtil::ExtractGroups(Ref<CardGroupList> groups, Ref<CardGroupList> requirements)
    {
        Ref<CardGroupList> work = SortGroups(CopyGroups(groups));
        Ref<CardGroupList> result = New<CardGroupList>();
        for (int32_t r = 0; r < requirements->size; ++r)
        {
            Ref<CardGroup> need = ItemAt(requirements, r);
            for (int32_t i = 0; i < work->size; ++i)
            {
                Ref<CardGroup> w = ItemAt(work, i);
                if (w->Count == need->Count && w->Length == need->Length)
                {
                    result->Add(w);
                    // Removing inside the loop does not upset the index, because the break below
                    // ends the scan.
                    work->RemoveAt(i);
                }
                else if (w->Count == need->Count && need->Length < w->Length)
                {
                    // The lower end of the run goes to the result, so it is recorded before Value
                    // moves up.
                    AddGroup(result, need->Count, need->Length, w->Value);
                    w->Length -= need->Length;
                    w->Value += need->Length;
                    SortGroups(work);
                }
                else if (need->Length == w->Length && need->Count < w->Count)
                {
                    w->Count -= need->Count;
                    AddGroup(result, need->Count, need->Length, w->Value);
                    SortGroups(work);
                }
                else if (need->Length < w->Length && need->Count < w->Count)
                {
                    AddGroup(result, need->Count, need->Length, w->Value);
                    // With Count 3, Length 5, Value 4 and a need of Count 2, Length 3, the result
                    // gets pairs of 4 to 6, this line returns one card each of 4 to 6 to the work
                    // list, and the group itself goes on as three each of 7 and 8.
                    AddGroup(work, w->Count - need->Count, need->Length, w->Value);
                    w->Length -= need->Length;
                    w->Value += need->Length;
                    SortGroups(work);
                }
                else
                    continue;
                break;
            }
        }
        return result;
    }

    // Returns 1 when a is higher, -1 when b is higher, 0 when the values agree and -2 when the
    // sizes still differ after the cuts. Both lists are sorted and a may be cut, so callers that
    // still need the originals pass copies.
    int32_t CardListUtil::CompareGroups(Ref<CardGroupList> a, Ref<CardGroupList> b)
    {
        SortGroups(a);
        SortGroups(b);
        const int32_t repetitions = b->size;
        for (int32_t pass = 0; pass < repetitions; ++pass)
        {
            int32_t i = 0;
            Ref<CardGroup> x, y;
            for (; i < a->size; ++i)
            {
                x = ItemAt(a, i);
                y = ItemAt(b, i);  // a shorter b raises here
                if (x->Count != y->Count || x->Length != y->Length)
                    break;
            }
            // All shapes agree, so there is nothing to cut in this pass.
            if (i == a->size)
                continue;
            if (x->Count == y->Count)
            {
                x->Length -= y->Length;
                AddGroup(a, x->Count, y->Length, x->Value + y->Length);
            }
            else if (x->Length == y->Length)
            {
                x->Count -= y->Count;
                AddGroup(a, y->Count, x->Length, x->Value);
            }
            else if (y->Count < x->Count && y->Length < x->Length)
            {
                x->Length -= y->Length;
                x->Value += y->Length;
                AddGroup(a, x->Count - y->Count, y->Length, x->Value);
            }
            // The next pass pairs the groups by position, so a must be in order again.
            SortGroups(a);
        }
        if (a->size != b->size)
            return -2;
        // Starts at the end, where the sort puts the largest count, then length, then value. The
        // first difference decides: values 3, 8 against 5, 8 tie on 8 and give -1 for 3 against 5.
        for (int32_t k = a->size - 1; k >= 0; --k)
        {
            const int32_t av = ItemAt(a, k)->Value;
            const int32_t bv = ItemAt(b, k)->Value;
            if (bv < av)
                return 1;
            if (av < bv)
                return -1;
        }
        return 0;
    }

    // Creates new cards, so Value and Suit can be changed in the copy while the source keeps its
    // own.
    Ref<CardList> CardListUtil::DeepCopy(Ref<CardList> cards)
    {
        Ref<CardList> copy = New<CardList>();
        for (int32_t i = 0; i < cards->size; ++i)
        {
            Ref<Card> c = ItemAt(cards, i);
            Ref<Card> n = New<Card>();
            n->OriginalValue = c->OriginalValue;
            n->OriginalSuit = c->OriginalSuit;
            n->Value = c->Value;
            n->Suit = c->Suit;
            copy->Add(n);
        }
        return copy;
    }
}

// The JSON names differ from the field names: "rank" and "suit" belong to the original pair, while
// Value and Suit go by "weight" and "tag". Renaming a string changes the data format, not just the
// code.
QUORAX_REGISTER(game::Card, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(OriginalValue, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "rank"));
    QUORAX_FIELD(OriginalSuit, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "suit"));
    QUORAX_FIELD(Value, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "weight"));
    QUORAX_FIELD(Suit, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "tag"));
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int16_t, int16_t);
}

QUORAX_REGISTER(game::CardGroup, game::kGameImage)
{
    QUORAX_FIELD(Count);
    QUORAX_FIELD(Length);
    QUORAX_FIELD(Value);
    QUORAX_FIELD(Suit);
    QUORAX_CONSTRUCTOR();
}

// The only constructor registered here takes the seat.
QUORAX_REGISTER(game::PlayerHand, game::kGameImage)
{
    QUORAX_FIELD(Seat, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "seat"));
    QUORAX_FIELD(Cards, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "hand"));
    QUORAX_FIELD(PlayedCards, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "played"));
    QUORAX_FIELD(Groups, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "groups"));
    QUORAX_FIELD(ComboType, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "comboType"));
    QUORAX_FIELD(NameText, QUORAX_ATTRIBUTE(game::JsonMemberAttribute, "nameText"));
    QUORAX_CONSTRUCTOR(int16_t);
}

QUORAX_REGISTER(game::CardListUtil, game::kGameImage)
{
    QUORAX_METHOD(SortByValue);
    QUORAX_METHOD(DistinctValues);
    QUORAX_METHOD(CountPerValue);
    QUORAX_METHOD(CountInSuitRange);
    QUORAX_METHOD(FilterSuitRange);
    // BuildGroups has two forms, so each is registered with its full signature to tell them apart.
    QUORAX_OVERLOAD(BuildGroups, Ref<game::CardGroupList>(Ref<game::CardList>));
    QUORAX_OVERLOAD(BuildGroups, Ref<game::CardGroupList>(Ref<game::CardList>, Ref<game::IntList>, Ref<game::IntList>));
    QUORAX_METHOD(IsUniformRun);
    QUORAX_METHOD(AllSameSuit);
    QUORAX_METHOD(SuitsAtLeast);
    QUORAX_METHOD(NoneBeatenBy);
    QUORAX_METHOD(SameShape);
    QUORAX_METHOD(FindCard);
    QUORAX_METHOD(FindValue);
    QUORAX_METHOD(PickCards);
    QUORAX_METHOD(CountRuns);
    QUORAX_METHOD(AddGroup);
    QUORAX_METHOD(CopyGroups);
    QUORAX_METHOD(SortGroups);
    QUORAX_METHOD(MaxCountGroup);
    QUORAX_METHOD(SplitRuns);
    QUORAX_METHOD(CanCover);
    QUORAX_METHOD(CoverFrom);
    QUORAX_METHOD(ExtractGroups);
    QUORAX_METHOD(CompareGroups);
    QUORAX_METHOD(DeepCopy);
}
