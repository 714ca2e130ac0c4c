#pragma once
// [SECTION] TwoDeckRules: the rules and state object of the two-deck (108-card) table, and
// CardSet, a card list held by reference. This file holds the card list operations.
//   - Sort key of a card: group x 441 + order x 21 + tie, group and order signed bytes; tie
//     is 0 outside the trump group (6), else the card's suit, or 6 for every trump while
//     the record's trumpSuit is 6 (no suit chosen).
//   - Sorting builds 217-slot key and index arrays, sorts them with a middle-pivot
//     quicksort (SortKeys) and writes the cards back largest key first; equal keys are
//     equal in group, order and suit, so their order does not matter.
//   - Lists stop at their capacity (108) whatever their count says.
// Main thread only.

#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Common/TableRulesBase.h"

namespace game::twodeck
{
    class CardSet final : public System::Object
    {
        QUORAX_CLASS(CardSet, "TwoDeck", "CardSet", System::Object)

    public:
        CardSet();
        CardSet(Ref<Array<Card>> cards, int32_t count);
        CardList ToList() const;

        Ref<Array<Card>> cards;
        int32_t count;
    };

    class TwoDeckRules : public TableRulesBase
    {
        QUORAX_CLASS(TwoDeckRules, "TwoDeck", "TwoDeckRules", TableRulesBase)

    public:
        static constexpr int32_t kTrumpGroup = 6;
        static constexpr int32_t kNoTrumpSuit = 6;  // trumpSuit while no plain suit is trump
        static constexpr int32_t kJokerSuit = 5;
        static constexpr int32_t kSmallJoker = 92;
        static constexpr int32_t kBigJoker = 93;
        static constexpr int32_t kGroupWeight = 441;
        static constexpr int32_t kOrderWeight = 21;
        static constexpr int32_t kSortSlots = 217;
        static constexpr int32_t kOtherGroupDistance = 100;
        static constexpr const char* kCardTexts[4] = { "card suit=", " face=", " group=", " order=" };
        static constexpr const char* kCardsHead = " cards:";
        static constexpr const char* kCardsItem = " [";
        static constexpr const char* kCardsSeparator = ",";
        static constexpr const char* kSuitNames[4] = { "diamonds", "clubs", "hearts", "spades" };

        TwoDeckRules();

        // [SECTION] Cards and card lists
        int32_t SortKey(const Card& card) const;
        void SortCards(CardList& list, bool ascending) const;
        void SortCardSet(Ref<CardSet> set, bool ascending) const;
        CardList FindGroups(const CardList& list, int32_t size) const;
        CardList FindGroupsInSet(Ref<CardSet> set, int32_t size) const;
        CardList FilterGroup(Ref<Array<Card>> cards, int32_t count, int32_t group) const;
        static CardList FindRunNeighbours(Ref<Array<Card>> cards, int32_t count);
        static bool RemoveCard(CardList& list, Card card);
        static bool AllSameGroup(const CardList& list);
        static bool SameCard(Card a, Card b) { return a.suit == b.suit && a.face == b.face; }
        static bool SameSuit(Card a, Card b) { return a.suit == b.suit; }
        static int32_t OrderDistance(Card a, Card b);
        static StringRef CardText(int32_t packed);
        static StringRef CardsText(Ref<Array<Card>> cards, int32_t count);
        static StringRef SuitName(int32_t suit);
        static void SortKeys(Ref<Array<int32_t>> keys, Ref<Array<int32_t>> index, int32_t first, int32_t last);

        TableRecord record;
    };
}
