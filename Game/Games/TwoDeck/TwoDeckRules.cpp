#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include <algorithm>
#include <string>

namespace game::twodeck
{
    namespace
    {
        int32_t TwoDeckValidCount(Ref<Array<Card>> cards, int32_t count)
        {
            if (cards.Get() == nullptr || count <= 0)
                return 0;
            return std::min({ count, cards->get_Length(), CardList::kCapacity });
        }

        CardList TwoDeckEmptyList() { return CardList::Create(); }

        void TwoDeckAppend(CardList& list, Card card)
        {
            if (list.count < CardList::kCapacity)
                list.cards->at(list.count++) = card;
        }

        // The shared body of SortCards and SortCardSet.
        void TwoDeckSortCards(const TwoDeckRules& rules, Ref<Array<Card>> cards, int32_t count, bool ascending)
        {
            const int32_t n = TwoDeckValidCount(cards, count);
            if (n == 0)
                return;
            Ref<Array<int32_t>> keys = Array<int32_t>::New(TwoDeckRules::kSortSlots);
            Ref<Array<int32_t>> index = Array<int32_t>::New(TwoDeckRules::kSortSlots);
            for (int32_t i = 0; i < n; ++i)
            {
                const int32_t key = rules.SortKey(cards->at(i));
                keys->at(i) = ascending ? -key : key;
                index->at(i) = i;
            }
            TwoDeckRules::SortKeys(keys, index, 0, n - 1);
            Ref<Array<Card>> sorted = Array<Card>::New(CardList::kCapacity);
            for (int32_t i = 0; i < n; ++i)
                sorted->at(i) = cards->at(index->at(n - 1 - i));
            for (int32_t i = 0; i < n; ++i)
                cards->at(i) = sorted->at(i);
        }

        bool TwoDeckIdentical(const Card& a, const Card& b) { return a.suit == b.suit && a.group == b.group && a.order == b.order; }

        CardList TwoDeckFindGroups(Ref<Array<Card>> cards, int32_t count, int32_t size)
        {
            CardList result = TwoDeckEmptyList();
            const int32_t n = TwoDeckValidCount(cards, count);
            if (size == 1)
            {
                for (int32_t i = 0; i < n; ++i)
                    result.cards->at(i) = cards->at(i);
                result.count = n;
                return result;
            }
            if (size < 1)
                return result;
            for (int32_t i = 0; i <= n - size;)
            {
                if (TwoDeckIdentical(cards->at(i), cards->at(i + size - 1)))
                {
                    TwoDeckAppend(result, cards->at(i));
                    i += size;
                }
                else
                    ++i;
            }
            return result;
        }

        Ref<System::String> TwoDeckText(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }
    }

    CardSet::CardSet() : cards(Array<Card>::New(CardList::kCapacity)), count(0) {}

    CardSet::CardSet(Ref<Array<Card>> cards, int32_t count) : cards(cards), count(count) {}

    CardList CardSet::ToList() const
    {
        CardList list{};
        list.cards = cards;
        list.count = count;
        return list;
    }

    TwoDeckRules::TwoDeckRules() {}

    int32_t TwoDeckRules::SortKey(const Card& card) const
    {
        const int32_t group = (int8_t)card.group;
        int32_t tie = 0;
        if (group == kTrumpGroup)
            tie = record.trumpSuit == kNoTrumpSuit ? kNoTrumpSuit : card.suit;
        return group * kGroupWeight + card.order * kOrderWeight + tie;
    }

    void TwoDeckRules::SortCards(CardList& list, bool ascending) const { TwoDeckSortCards(*this, list.cards, list.count, ascending); }

    void TwoDeckRules::SortCardSet(Ref<CardSet> set, bool ascending) const
    {
        if (set.Get() != nullptr)
            TwoDeckSortCards(*this, set->cards, set->count, ascending);
    }

    CardList TwoDeckRules::FindGroups(const CardList& list, int32_t size) const { return TwoDeckFindGroups(list.cards, list.count, size); }

    CardList TwoDeckRules::FindGroupsInSet(Ref<CardSet> set, int32_t size) const
    {
        return set.Get() == nullptr ? TwoDeckEmptyList() : TwoDeckFindGroups(set->cards, set->count, size);
    }

    CardList TwoDeckRules::FilterGroup(Ref<Array<Card>> cards, int32_t count, int32_t group) const
    {
        if (group == record.trumpSuit)
            group = kTrumpGroup;
        CardList result = TwoDeckEmptyList();
        const int32_t n = TwoDeckValidCount(cards, count);
        for (int32_t i = 0; i < n; ++i)
            if (cards->at(i).group == group)
                TwoDeckAppend(result, cards->at(i));
        return result;
    }

    CardList TwoDeckRules::FindRunNeighbours(Ref<Array<Card>> cards, int32_t count)
    {
        CardList result = TwoDeckEmptyList();
        const int32_t n = TwoDeckValidCount(cards, count);
        if (n < 2)
            return result;
        for (int32_t i = 0; i < n; ++i)
        {
            const Card& a = cards->at(i);
            for (int32_t j = 0; j < n; ++j)
            {
                const Card& b = cards->at(j);
                if (j != i && a.group == b.group && (a.order - b.order == 1 || b.order - a.order == 1))
                {
                    TwoDeckAppend(result, a);
                    break;
                }
            }
        }
        return result;
    }

    bool TwoDeckRules::RemoveCard(CardList& list, Card card)
    {
        const int32_t n = TwoDeckValidCount(list.cards, list.count);
        for (int32_t i = 0; i < n; ++i)
        {
            if (!SameCard(list.cards->at(i), card))
                continue;
            for (int32_t j = i; j + 1 < n; ++j)
                list.cards->at(j) = list.cards->at(j + 1);
            list.count = n - 1;
            return true;
        }
        return false;
    }

    bool TwoDeckRules::AllSameGroup(const CardList& list)
    {
        const int32_t n = TwoDeckValidCount(list.cards, list.count);
        for (int32_t i = 1; i < n; ++i)
            if (list.cards->at(i).group != list.cards->at(0).group)
                return false;
        return true;
    }

    int32_t TwoDeckRules::OrderDistance(Card a, Card b) { return a.group == b.group ? a.order - b.order : kOtherGroupDistance; }

    Ref<System::String> TwoDeckRules::CardText(int32_t packed)
    {
        const uint32_t bits = (uint32_t)packed;
        const int32_t parts[4] = { (int32_t)(bits & 0xFF), (int32_t)(bits >> 8 & 0xFF), (int32_t)(bits >> 16 & 0xFF), (int32_t)(int8_t)(bits >> 24) };
        std::string text;
        for (int32_t i = 0; i < 4; ++i)
            text += std::string(kCardTexts[i]) + std::to_string(parts[i]);
        return TwoDeckText(text);
    }

    Ref<System::String> TwoDeckRules::CardsText(Ref<Array<Card>> cards, int32_t count)
    {
        std::string text = std::to_string(count) + kCardsHead;
        const int32_t n = TwoDeckValidCount(cards, count);
        for (int32_t i = 0; i < n; ++i)
        {
            const Card& c = cards->at(i);
            text += kCardsItem + std::to_string(c.suit) + kCardsSeparator + std::to_string(c.face) + kCardsSeparator + std::to_string(c.group) +
                    kCardsSeparator + std::to_string(c.order);
        }
        return TwoDeckText(text);
    }

    Ref<System::String> TwoDeckRules::SuitName(int32_t suit) { return TwoDeckText(suit >= 1 && suit <= 4 ? kSuitNames[suit - 1] : ""); }

    void TwoDeckRules::SortKeys(Ref<Array<int32_t>> keys, Ref<Array<int32_t>> index, int32_t first, int32_t last)
    {
        while (first < last)
        {
            const int32_t pivot = keys->at((first + last) / 2);
            int32_t left = first;
            int32_t right = last;
            while (left <= right)
            {
                while (keys->at(left) < pivot)
                    ++left;
                while (keys->at(right) > pivot)
                    --right;
                if (left <= right)
                {
                    std::swap(keys->at(left), keys->at(right));
                    std::swap(index->at(left), index->at(right));
                    ++left;
                    --right;
                }
            }
            if (first < right)
                SortKeys(keys, index, first, right);
            first = left;
        }
    }
}

QUORAX_REGISTER(game::twodeck::CardSet, game::kGameImage)
{
    QUORAX_FIELD(cards);
    QUORAX_FIELD(count);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<Array<game::twodeck::Card>>, int32_t);
    QUORAX_METHOD(ToList);
}

QUORAX_REGISTER(game::twodeck::TwoDeckRules, game::kGameImage)
{
    QUORAX_FIELD(record);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SortCards);
    QUORAX_METHOD(SortCardSet);
    QUORAX_METHOD(FindGroups);
    QUORAX_METHOD(FindGroupsInSet);
    QUORAX_METHOD(FilterGroup);
    QUORAX_METHOD(FindRunNeighbours);
    QUORAX_METHOD(RemoveCard);
    QUORAX_METHOD(AllSameGroup);
    QUORAX_METHOD(SameCard);
    QUORAX_METHOD(SameSuit);
    QUORAX_METHOD(OrderDistance);
    QUORAX_METHOD(CardText);
    QUORAX_METHOD(CardsText);
    QUORAX_METHOD(SuitName);
    QUORAX_METHOD(SortKeys);
}
