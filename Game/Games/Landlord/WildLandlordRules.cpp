/*
 * Works out what wild cards can stand for, both for cards a player has raised and for a hint.
 * ListWildPlays sorts out the hopeless selections, then hands over to ListFollowing or
 * ListLeading, which write texts for common shapes directly and leave the others to
 * SearchWildPlays. The search feeds value tuples to TryWildValues, which judges them on trial
 * cards kept in two fields, so one object can run only one search at a time. AfterHint goes the
 * other way: it puts values into a copy of the hand and looks for a play that beats lastPlay.
 */
#include "Game/Games/Landlord/WildLandlordRules.h"

#include <initializer_list>
#include <string>

#include "Game/Common/GameText.h"

namespace game::landlord
{
    namespace
    {
        // Puts no separator after the last value: { 9, 5 } gives "9-5", where AddPlayText would
        // give "9-5-". WildComboPanel::ReadOption reads both alike, since it skips the empty part
        // at the end.
        void AddPlainText(const Ref<Texts>& list, std::initializer_list<int32_t> values)
        {
            std::string text;
            for (int32_t v : values)
            {
                if (!text.empty())
                    text += (char)kWildSeparator;
                text += std::to_string(v);
            }
            list->Add(Text(text.c_str()));
        }

        int32_t IndexOfInt(const Ref<IntList>& list, int32_t value)
        {
            for (int32_t i = 0; i < list->size; ++i)
                if (ItemAt(list, i) == value)
                    return i;
            return -1;
        }

        // The indices ascend and are positions in the list given, so they also fit a copy that
        // keeps its order. The callers rely on this when they write values into trial cards or a
        // copied hand.
        Ref<IntList> WildIndices(const Ref<CardList>& cards, int32_t limit)
        {
            Ref<IntList> out = New<IntList>();
            for (int32_t i = 0; i < cards->size && out->size < limit; ++i)
                if (ItemAt(cards, i)->Suit == kWildTag)
                    out->Add(i);
            return out;
        }

        void AppendCards(const Ref<CardList>& to, const Ref<CardList>& from)
        {
            for (int32_t i = 0; i < from->size; ++i)
                to->Add(ItemAt(from, i));
        }

        bool SameGroup(const Ref<CardGroup>& a, const Ref<CardGroup>& b)
        {
            return a->Count == b->Count && a->Length == b->Length && a->Value == b->Value;
        }
    }

    // The base is told to defer the start, and the deal begins in this body instead: virtual calls
    // made while the base is still being constructed would not reach the overrides of this class.
    WildLandlordRules::WildLandlordRules(bool startNow) : LandlordRules(startNow, DeferStart{})
    {
        if (startNow)
            StartDeal();
    }

    // Writes a na times, then b nb times: (9, 2, 5, 1) gives "9-9-5-". A count of zero or less
    // writes nothing for that value, which callers use to leave out the second value, but one text
    // is added to the list in any case.
    void WildLandlordRules::AddPlayText(Ref<Texts> list, int32_t a, int32_t na, int32_t b, int32_t nb)
    {
        std::string text;
        for (int32_t i = 0; i < na; ++i)
            text += std::to_string(a) + (char)kWildSeparator;
        for (int32_t i = 0; i < nb; ++i)
            text += std::to_string(b) + (char)kWildSeparator;
        list->Add(Text(text.c_str()));
    }

    // [SECTION] The texts of a selection
    Ref<Texts> WildLandlordRules::ListWildPlays(int32_t seat, Ref<CardList> cards)
    {
        Ref<Texts> list = New<Texts>();
        Ref<PlayerHand> last = lastPlay;
        // The seat that made the last play leads again and has nothing to beat; any other seat
        // must follow.
        const bool following = seat != last->Seat;
        // A single-group bomb above kHighFloor leaves a follower no reading to offer, so the list
        // stays empty. Callers get an empty list, not null, from this and the other early returns.
        if (following && last->ComboType == kBomb && last->Groups->size == 1 && ItemAt(last->Groups, 0)->Value > kHighFloor)
            return list;
        for (int32_t i = 0; i < cards->size; ++i)
            if (ItemAt(cards, i)->Value > kJokerFloor)
                return list;
        Ref<IntList> weights = CardListUtil::DistinctValues(cards);
        if (weights.Get() == nullptr)
            return list;
        Ref<IntList> counts = CardListUtil::CountPerValue(cards, weights);
        // Without a card of the wild weight there is nothing to substitute. Past this point
        // wildIndex is valid in both weights and counts, which run in parallel.
        const int32_t wildIndex = IndexOfInt(weights, wildWeight);
        if (wildIndex < 0)
            return list;
        if (following)
            ListFollowing(list, seat, cards, weights, counts, wildIndex);
        else
            ListLeading(list, seat, cards, weights, counts, wildIndex);
        return list;
    }

    void WildLandlordRules::ListFollowing(Ref<Texts> list, int32_t seat, Ref<CardList> cards, Ref<IntList> weights, Ref<IntList> counts,
                                          int32_t wildIndex)
    {
        Ref<PlayerHand> last = lastPlay;
        const int32_t m = CardListUtil::MaxCountGroup(last->Groups)->Value;
        // v is the next weight above the main group of the last play: 8 for an m of 7, with a jump
        // from kAceWeight to kTwoWeight. Nothing ordinary follows kTwoWeight, so the uses of v
        // below are guarded by a test of m or of firstWeight.
        const int32_t v = m == kAceWeight ? kTwoWeight : m + 1;
        const int32_t firstWeight = ItemAt(last->Groups, 0)->Value;
        const int32_t lastCount = last->PlayedCards->size;
        const int32_t lastType = last->ComboType;
        const int32_t n = cards->size;
        const int32_t d = weights->size;
        const int32_t w = wildWeight;
        const int32_t k = ItemAt(counts, wildIndex);

        // The selection is wild cards alone, so they all move to v together: four of them against
        // a bomb of weight 7 give "8-8-8-8-".
        if (d == 1)
        {
            if (n == 4 && lastType == kBomb && m != kTwoWeight)
                AddPlayText(list, v, 4, 0, 0);
            else if (n >= 1 && n <= 3 && firstWeight <= kHighFloor)
                AddPlayText(list, v, n, 0, 0);
            return;
        }
        // x is the first weight that is not the wild one. When d is 2 it is the only other weight.
        const int32_t xIndex = wildIndex == 1 ? 0 : 1;
        const int32_t x = ItemAt(weights, xIndex);
        if (lastCount > 5 || d != 2)
        {
            // One longer play is answered without a search: a last play of kFourWithTwo against
            // all four wild cards. As d == 1 has returned already, d is 2 or 3 below.
            if (lastType != kFourWithTwo || d > 3 || k != 4)
            {
                SearchWildPlays(seat, cards, list);
                return;
            }
            if (d == 2)
            {
                // When x beats m, two wild cards join x and two keep their own weight: with x 9, w
                // 5 and m 7 the text is "9-9-5-5-". When it does not, the wild cards become the
                // four themselves, at weight v.
                if (x > m)
                    AddPlayText(list, x, 2, w, 2);
                else if (m != kTwoWeight)
                    AddPlayText(list, v, 4, 0, 0);
                return;
            }
            if (m == kTwoWeight)
                return;
            // y and z are the two weights besides the wild one, y being the earlier in the list.
            // Each gets its own text if it beats m.
            const int32_t y = wildIndex == 0 ? ItemAt(weights, 1) : ItemAt(weights, 0);
            int32_t z = 0;
            for (int32_t j = 0; j < d; ++j)
                if (j != wildIndex && ItemAt(weights, j) != y)
                    z = ItemAt(weights, j);
            int32_t p = 0;
            int32_t q = 0;
            if (n == 8)
            {
                if (y > m)
                    AddPlayText(list, y, 2, w, 2);
                p = 2;
                q = 2;
            }
            else if (n == 6)
            {
                // Six cards with four wild ones leave one y and one z. Three wild cards complete
                // four of y, and the last stays w beside z: with y 9 and w 5, "9-9-9-5-".
                if (y > m)
                    AddPlayText(list, y, 3, w, 1);
                p = 3;
                q = 1;
            }
            else
                return;
            if (z > m)
                AddPlayText(list, z, p, w, q);
            // Neither y nor z was high enough, so the four wild cards form the main group at v and
            // the other cards go along. The test relies on the list having been empty on entry.
            if (list->size == 0)
                AddPlayText(list, v, 4, 0, 0);
            return;
        }

        // Two weights against a play of at most five cards.
        if (n <= 3)
            AddPlayText(list, x, k, 0, 0);
        // With all wild cards read as x, the four cards are four of one weight. Against a bomb
        // that helps only if x is above m.
        if (n == 4 && !(lastType == kBomb && x <= m))
            AddPlayText(list, x, k, 0, 0);
        if (lastCount == 5 && n == 5 && lastType == kTripleWith)
        {
            // Builds three of x with a pair of w. One x 9 and four wild 5s against m 7 give
            // "5-5-9-9-", the first two wild cards staying 5. If x is too low, it becomes the pair
            // and three wild cards the triple: one x 6 gives "6-8-8-8-".
            if (x > m)
                AddPlayText(list, w, 2, x, 3 - ItemAt(counts, xIndex));
            else if ((k == 3 || k == 4) && m != kTwoWeight)
                AddPlayText(list, x, k - 3, v, 3);
        }
        if (lastCount == 4 && lastType != kBomb)
        {
            // For four cards these readings are three of a weight and a single, listed after the
            // four of x added above. One wild card stays w beside three x; of two, one completes
            // the triple and the other stays w.
            if (x > m && k == 1)
                AddPlainText(list, { w });
            else if (x > m && k == 2)
                AddPlainText(list, { x, w });
            if (k == 3 && m != kTwoWeight)
                AddPlainText(list, { v, v, v });
        }
    }

    void WildLandlordRules::ListLeading(Ref<Texts> list, int32_t seat, Ref<CardList> cards, Ref<IntList> weights, Ref<IntList> counts,
                                        int32_t wildIndex)
    {
        const int32_t n = cards->size;
        const int32_t d = weights->size;
        const int32_t w = wildWeight;
        const int32_t k = ItemAt(counts, wildIndex);
        // Wild cards led alone get no text here.
        if (d == 1)
            return;
        const int32_t xIndex = wildIndex == 1 ? 0 : 1;
        const int32_t x = ItemAt(weights, xIndex);
        if (n <= 3)
        {
            if (d == 2)
                AddPlayText(list, x, k, 0, 0);
            return;
        }
        if (n == 4)
        {
            if (d == 2 && k == 1)
            {
                // Each pair of texts offers both shapes of four cards. With three x and one wild
                // card, reading it as x makes four of a kind, and leaving it as w makes a triple
                // with a single.
                AddPlayText(list, x, 1, 0, 0);
                AddPlayText(list, w, 1, 0, 0);
            }
            else if (d == 2 && k == 2)
            {
                AddPlayText(list, x, 2, 0, 0);
                AddPlayText(list, x, 1, w, 1);
            }
            else if (d == 2 && k == 3)
            {
                // One x and three wild cards can be three x with w, three w with x, or four x,
                // listed in that order.
                AddPlayText(list, x, 2, w, 1);
                AddPlayText(list, w, 3, 0, 0);
                AddPlayText(list, x, 3, 0, 0);
            }
            else if (d == 3)
            {
                for (int32_t j = 0; j < d; ++j)
                {
                    // Three weights in four cards can only become a triple with a single. One wild
                    // card has to join the pair: 6, 6, 9 and a wild card give "6". Two wild cards
                    // can join either single, so each of the other weights gets a text.
                    if (k == 1 && ItemAt(counts, j) == 2)
                        AddPlainText(list, { ItemAt(weights, j) });
                    else if (k == 2 && j != wildIndex)
                        AddPlainText(list, { ItemAt(weights, j), ItemAt(weights, j) });
                }
            }
            return;
        }
        if (n == 5 && d == 2)
        {
            if (k == 4)
            {
                // All these texts lead to a triple with a pair. A single x 9 and four wild 5s
                // first give "9-5-5-5", three 5s with a pair of 9s, then "9-9-5-5", the reverse.
                AddPlainText(list, { x, w, w, w });
                AddPlainText(list, { x, x, w, w });
            }
            else if (k == 3)
            {
                AddPlainText(list, { w, w, w });
                AddPlainText(list, { x, w, w });
            }
            else if (k == 2)
                AddPlainText(list, { w, w });
            return;
        }
        if (n == 6 && k == 4 && d <= 3)
        {
            AddPlayText(list, w, 4, 0, 0);
            return;
        }
        if (n == 8 && k == 4 && d == 2)
        {
            // The other four cards are four x, so the wild cards turn into two side pairs, taken
            // from the lowest candidates that are not x: 2 and 3 for x 9, 3 and 4 for x 2, 2 and 4
            // for x 3.
            const int32_t a = x == 2 ? 3 : 2;
            const int32_t b = x == 2 || x == 3 ? 4 : 3;
            AddPlayText(list, a, 2, b, 2);
            return;
        }
        if (n == 8 && k == 4 && d == 3)
        {
            // The four other cards split two and two or three and one. Two pairs go with the wild
            // cards as they are; the uneven split needs the wild cards to even it out.
            if (ItemAt(counts, xIndex) == 2)
            {
                AddPlayText(list, w, 4, 0, 0);
                return;
            }
            int32_t t = 0;
            int32_t s = 0;
            for (int32_t j = 0; j < d; ++j)
            {
                if (ItemAt(counts, j) == 3)
                    t = j;
                if (ItemAt(counts, j) == 1)
                    s = j;
            }
            // One wild card completes four of the triple's weight, one pairs the single, and two
            // stay w as the second pair. With a triple of 9, a single 6 and w 5 the text is
            // "9-6-5-5". The tail can be appended directly because AddPlayText has ended its text
            // with a separator.
            AddPlayText(list, ItemAt(weights, t), 1, ItemAt(weights, s), 1);
            Ref<System::String> first = ItemAt(list, list->size - 1);
            std::string tail = std::to_string(w) + (char)kWildSeparator + std::to_string(w);
            list->set_Item(list->size - 1, System::String::Concat(first, Text(tail.c_str())));
            return;
        }
        SearchWildPlays(seat, cards, list);
    }

    // [SECTION] The search over candidate values
    void WildLandlordRules::SearchWildPlays(int32_t seat, Ref<CardList> cards, Ref<Texts> list)
    {
        Ref<IntList> wild = WildIndices(cards, cards->size);
        const int32_t count = wild->size;
        // The limit also protects the fixed arrays here and in IsRepeatCombination, which hold
        // kMaxSearchedWild entries.
        if (count == 0 || count > kMaxSearchedWild)
            return;
        constexpr int32_t kCandidateCount = (int32_t)std::size(kCandidates);
        Ref<TriedList> tried = New<TriedList>();
        Ref<CardGroupList> mains = New<CardGroupList>();
        Ref<IntList> values = New<IntList>();
        int32_t position[kMaxSearchedWild] = {};
        for (;;)
        {
            values->Clear();
            for (int32_t i = 0; i < count; ++i)
                values->Add(kCandidates[position[i]]);
            // The candidates ascend, so the first tuple met of any multiset is its ascending one:
            // 2, 3 is tried and 3, 2 skipped. Two wild cards cost 91 trials for 169 tuples.
            if (!IsRepeatCombination(tried, values))
                TryWildValues(seat, cards, wild, list, values, mains);
            // The last position turns fastest: the first is the outermost loop.
            int32_t i = count - 1;
            // A position that reaches the end goes back to 0 and carries into the one before it.
            // When the first position wraps too, i drops to -1 and all tuples have been seen.
            while (i >= 0 && ++position[i] == kCandidateCount)
                position[i--] = 0;
            if (i < 0)
                return;
        }
    }

    bool WildLandlordRules::IsRepeatCombination(Ref<TriedList> tried, Ref<IntList> values)
    {
        int32_t sorted[kMaxSearchedWild];
        const int32_t count = values->size;
        if (count > kMaxSearchedWild)
            quorax::collections::ThrowIndexOutOfRange();
        // Points at the first value, found by stepping back from the last. An empty list has no
        // last element, hence the null, which the loop then never reads.
        const int32_t* items = count > 0 ? &values->buffer->at(count - 1) - (count - 1) : nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t v = items[i];
            // Insertion sort: larger values shift up until v fits. Sorted order is what makes 5, 3
            // and 3, 5 the same key.
            int32_t at = i;
            for (; at > 0 && sorted[at - 1] > v; --at)
                sorted[at] = sorted[at - 1];
            sorted[at] = v;
        }
        // Seven bits a value under the count: one key per multiset.
        int32_t key = count;
        // For 3, 5 the key goes from 2 to 259 to 33157. Four values put the count at bit 28 and
        // above, which still fits a positive int32_t; a fifth value, or one of 128 or more, would
        // break the packing.
        for (int32_t i = 0; i < count; ++i)
            key = (key << 7) | sorted[i];
        return !tried->Add(key);
    }

    void WildLandlordRules::TryWildValues(int32_t seat, Ref<CardList> cards, Ref<IntList> wildIndices, Ref<Texts> list, Ref<IntList> values,
                                          Ref<CardGroupList> mains)
    {
        // A field copy: classifying reorders the trial cards, never the selection.
        if (m_TrialCards.Get() == nullptr)
        {
            m_TrialCards = New<CardList>();
            m_TrialHand = New<PlayerHand>((int16_t)seat);
        }
        // The trial list is kept between calls and only grown or trimmed to the size of the
        // selection, so a search does not create new cards for each tuple.
        while (m_TrialCards->size < cards->size)
            m_TrialCards->Add(New<Card>());
        while (m_TrialCards->size > cards->size)
            m_TrialCards->RemoveAt(m_TrialCards->size - 1);
        // Every field is written again on each call, because the previous trial left its own
        // values behind. This also puts the cards back in selection order, which wildIndices
        // depends on.
        for (int32_t i = 0; i < cards->size; ++i)
        {
            Ref<Card> from = ItemAt(cards, i);
            Ref<Card> to = ItemAt(m_TrialCards, i);
            to->OriginalValue = from->OriginalValue;
            to->OriginalSuit = from->OriginalSuit;
            to->Value = from->Value;
            to->Suit = from->Suit;
        }
        for (int32_t i = 0; i < wildIndices->size; ++i)
            ItemAt(m_TrialCards, ItemAt(wildIndices, i))->Value = (int16_t)ItemAt(values, i);
        Ref<PlayerHand> trial = m_TrialHand;
        trial->Seat = (int16_t)seat;
        trial->PlayedCards = m_TrialCards;
        // The trial hand is reused, so the type found for the previous tuple must be cleared
        // before Accepts looks at it.
        trial->ComboType = kUnclassified;
        if (!Accepts(trial))
            return;
        // In these two types many tuples differ only in the cards that go along. Only the first
        // reading for each main group is listed, so the player is not shown the same main group
        // several times.
        if (trial->ComboType == kFourWithTwo || trial->ComboType == kTriplesWithWings)
        {
            Ref<CardGroup> main = CardListUtil::MaxCountGroup(trial->Groups);
            for (int32_t i = 0; i < mains->size; ++i)
                if (SameGroup(ItemAt(mains, i), main))
                    return;
            mains->Add(main);
        }
        std::string text;
        // The text comes from values and not from the trial cards, whose order may have changed by
        // now. Value i belongs to the i-th wild card of the selection.
        for (int32_t i = 0; i < values->size; ++i)
            text += std::to_string(ItemAt(values, i)) + (char)kWildSeparator;
        list->Add(Text(text.c_str()));
    }

    // [SECTION] Hints with wild cards
    void WildLandlordRules::AfterHint(Ref<CardList> cards, Ref<CardGroupList> groups, Ref<CardList> hand)
    {
        Ref<PlayerHand> last = lastPlay;
        const bool lastIsBomb = last->ComboType == kBomb && last->Groups->size > 0;
        const int32_t lastFirst = lastIsBomb ? ItemAt(last->Groups, 0)->Value : 0;
        // Runs only when the ordinary hint left groups empty, and gives up at once against a bomb
        // above kHighFloor.
        if (groups->size > 0 || (lastIsBomb && lastFirst > kHighFloor))
            return;
        Ref<IntList> weights = CardListUtil::DistinctValues(hand);
        if (weights.Get() == nullptr)
            return;
        Ref<IntList> counts = CardListUtil::CountPerValue(hand, weights);
        const int32_t wildIndex = IndexOfInt(weights, wildWeight);
        if (wildIndex < 0)
            return;
        const int32_t k = ItemAt(counts, wildIndex);
        if (k == 4)
        {
            CardListUtil::AddGroup(groups, 4, 1, wildWeight);
            AppendCards(cards, CardListUtil::PickCards(hand, groups, false));
            return;
        }
        if (k == 2 || k == 3)
        {
            for (int32_t j = 0; j < weights->size; ++j)
            {
                const int32_t c = ItemAt(counts, j);
                const int32_t weight = ItemAt(weights, j);
                // A weight qualifies if its own cards and the wild ones make at least four, and if
                // it beats a bomb that was played. Two 9s with two wild cards pass, while one 9
                // with two does not, as 1 + 2 is 3. The first match in list order is used.
                if (j == wildIndex || c + k <= 3 || weight > kMaxOrdinary || (lastIsBomb && weight <= lastFirst))
                    continue;
                CardListUtil::AddGroup(groups, c, 1, weight);
                CardListUtil::AddGroup(groups, 4 - c, 1, wildWeight);
                AppendCards(cards, CardListUtil::PickCards(hand, groups, false));
                return;
            }
        }
        if (k != 1 && k != 2)
            return;
        // From here the hint is delivered in cards alone; groups stays empty.
        Ref<IntList> wild = WildIndices(hand, k);
        for (int32_t a : kCandidates)
        {
            Ref<IntList> values = New<IntList>();
            values->Add(a);
            if (k == 1)
            {
                // Zero means that cards now holds a hint, so the search must stop there or a
                // further try would append a second one. Candidates ascend, so low substitutes are
                // tried first, in at most 13 tries for one wild card and 169 for two.
                if (TryWildHint(wild, hand, cards, values) == 0)
                    return;
                continue;
            }
            for (int32_t b : kCandidates)
            {
                values->Clear();
                values->Add(a);
                values->Add(b);
                if (TryWildHint(wild, hand, cards, values) == 0)
                    return;
            }
        }
    }

    int32_t WildLandlordRules::TryWildHint(Ref<IntList> wildIndices, Ref<CardList> hand, Ref<CardList> cards, Ref<IntList> values)
    {
        // Each try starts from a fresh copy, so the values of a failed one do not carry over and
        // the hand keeps its wild cards.
        Ref<CardList> copy = CardListUtil::DeepCopy(hand);
        for (int32_t i = 0; i < wildIndices->size; ++i)
            ItemAt(copy, ItemAt(wildIndices, i))->Value = (int16_t)ItemAt(values, i);
        Ref<PlayerHand> last = lastPlay;
        Ref<CardGroupList> spec = FindBeating(copy, last->Groups, last->PlayedCards->size, last->ComboType);
        // A failed try returns before cards is touched, so the caller can go on with the next
        // values.
        if (spec->size == 0)
            return 1;
        AppendCards(cards, CardListUtil::PickCards(copy, spec, false));
        // Each card that a wild card stood in for goes back to the wild card of the hand.
        for (int32_t i = 0; i < values->size; ++i)
        {
            const int32_t v = ItemAt(values, i);
            for (int32_t c = 0; c < cards->size; ++c)
            {
                Ref<Card> card = ItemAt(cards, c);
                if (card->Value != v || card->Suit != kWildTag)
                    continue;
                cards->RemoveAt(c);
                Ref<Card> wildCard = New<Card>(RankOfWeight(wildWeight), kWildTag);
                wildCard->Value = wildWeight;
                cards->Add(wildCard);
                // One replacement for each value: if both wild cards stood for 9, the second pass
                // finds the second one. Leaving the loop also avoids going on with an index that
                // the removal has shifted.
                break;
            }
        }
        return 0;
    }

    void WildLandlordRules::RemovePlayed(Ref<CardList> hand, Ref<CardList> played)
    {
        for (int32_t i = 0; i < played->size; ++i)
        {
            Ref<Card> p = ItemAt(played, i);
            for (int32_t k = 0; k < hand->size; ++k)
            {
                Ref<Card> held = ItemAt(hand, k);
                // A played wild card carries the weight it stood for, which the card in the hand
                // does not, so the tag alone decides. Other cards must agree in weight and suit.
                const bool match = p->Suit == kWildTag ? held->Suit == kWildTag : held->Value == p->Value && held->Suit == p->Suit;
                if (match)
                {
                    // Removes one held card for each played one, so two wild cards played as 9s
                    // take two from the hand. A played card without a match is passed over.
                    hand->RemoveAt(k);
                    break;
                }
            }
        }
    }
}

QUORAX_REGISTER(game::landlord::WildLandlordRules, game::kGameImage)
{
    QUORAX_FIELD(m_TrialHand, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TrialCards, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(bool);
    QUORAX_METHOD(ListWildPlays);
    QUORAX_METHOD(AfterHint);
    QUORAX_METHOD(RemovePlayed);
    QUORAX_METHOD(AddPlayText);
    QUORAX_METHOD(SearchWildPlays);
    QUORAX_METHOD(IsRepeatCombination);
    QUORAX_METHOD(TryWildValues);
    QUORAX_METHOD(TryWildHint);
}
