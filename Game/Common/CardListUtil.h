#pragma once
// [SECTION] Cards and their shapes: Card (a value and suit, with the pair it was made with),
// CardGroup (a run of Length consecutive values from Value up, each held Count times),
// PlayerHand (one seat of a dealer) and CardListUtil, the pure operations the hint and play
// logic of the card games run on card lists and group lists (GrowableList).
//   - A card list is sorted when it is in descending Value as SortByValue leaves it. The
//     sorts are exchange sorts on purpose: the order they leave among equal values is part
//     of the result (hints and plays pick the first matching card).
//   - Several operations change what they are given and callers rely on it: DistinctValues,
//     BuildGroups (one list) and IsUniformRun sort the cards; SortGroups, SplitRuns and
//     CompareGroups (its first list) change the groups. CanCover and ExtractGroups work on
//     copies.
//   - Elements are read within the list's size only (ItemAt): an index past it raises
//     ArgumentOutOfRangeException, so MaxCountGroup of an empty list and CompareGroups with
//     a shorter second list raise, as do BuildGroups and IsUniformRun of no cards
//     (NullReferenceException, the distinct list being null). Nothing is caught here.
//   - On the wire (the JSON mapping) a card's members are rank, suit, weight and tag, a seat's
//     seat, hand, played, groups, comboType and nameText.
//   - PickCards takes, for each value of a run, up to Count distinct matching cards in list
//     order: fewer cards of a value give fewer entries, never repeats.

#include "Game/Common/GrowableList.h"
#include "Platform/ClassLibrary/Collections/Errors.h"

namespace game
{
    class Card : public System::Object
    {
        QUORAX_CLASS(Card, "", "Card", System::Object)

    public:
        Card() {}
        Card(int16_t value, int16_t suit) : OriginalValue(value), OriginalSuit(suit), Value(value), Suit(suit) {}

        int16_t OriginalValue;
        int16_t OriginalSuit;
        int16_t Value;  // what every comparison reads; a wild card stands for another value here
        int16_t Suit;   // -1 marks a wild card in the games that use them
    };

    class CardGroup : public System::Object
    {
        QUORAX_CLASS(CardGroup, "", "CardGroup", System::Object)

    public:
        CardGroup() : Count(1), Length(1), Value(0), Suit(0) {}

        int32_t Count;   // cards of every value of the run
        int32_t Length;  // consecutive values
        int32_t Value;   // the lowest value of the run
        int32_t Suit;    // of the card Value came from; -1 for AddGroup's groups
    };

    using CardList = GrowableList<Ref<Card>>;
    using CardGroupList = GrowableList<Ref<CardGroup>>;
    using IntList = GrowableList<int32_t>;

    class PlayerHand : public System::Object
    {
        QUORAX_CLASS(PlayerHand, "", "PlayerHand", System::Object)

    public:
        static constexpr int32_t kNoComboType = -1;
        static constexpr const char* kDefaultName = "Player";

        PlayerHand() {}
        explicit PlayerHand(int16_t seat);

        int16_t Seat;
        Ref<CardList> Cards;
        Ref<CardList> PlayedCards;
        Ref<CardGroupList> Groups;
        int32_t ComboType;             // kNoComboType until a game classifies the played cards
        Ref<System::String> NameText;  // kDefaultName
    };

    // The element at index, within the list's size (ArgumentOutOfRangeException outside it;
    // GrowableList's own get_Item only checks its buffer).
    template<class T>
    T ItemAt(const Ref<GrowableList<T>>& list, int32_t index)
    {
        GrowableList<T>* l = list.operator->();
        if ((uint32_t)index >= (uint32_t)l->size)
            quorax::collections::ThrowIndexOutOfRange();
        return l->buffer->at(index);
    }

    class CardListUtil final : public System::Object
    {
        QUORAX_CLASS(CardListUtil, "", "CardListUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        // [SECTION] Sorting and counting
        static Ref<CardList> SortByValue(Ref<CardList> cards);
        static Ref<IntList> DistinctValues(Ref<CardList> cards);  // descending; null for no cards
        static Ref<IntList> CountPerValue(Ref<CardList> cards, Ref<IntList> distinct);
        static int32_t CountInSuitRange(Ref<CardList> cards, int32_t lo, int32_t hi);
        static Ref<CardList> FilterSuitRange(Ref<CardList> cards, int32_t lo, int32_t hi);
        static Ref<CardGroupList> BuildGroups(Ref<CardList> cards);
        static Ref<CardGroupList> BuildGroups(Ref<CardList> sortedCards, Ref<IntList> distinct, Ref<IntList> counts);

        // [SECTION] Shape tests
        static bool IsUniformRun(Ref<CardList> cards, int32_t count);
        static bool AllSameSuit(Ref<CardList> cards);
        static bool SuitsAtLeast(Ref<CardList> cards, int32_t bound);  // the last card is not tested
        // Suits above the bound beat each other across suits, the others only within theirs.
        static bool NoneBeatenBy(Ref<PlayerHand> own, Ref<GrowableList<Ref<PlayerHand>>> players, int32_t bound);
        static bool SameShape(Ref<CardGroup> a, Ref<CardGroup> b);

        // [SECTION] Searches on descending lists between inclusive indexes
        // Only the middle card of each step is tested: its value with another suit ends the
        // search, whatever else the range holds.
        static Ref<Card> FindCard(Ref<CardList> cards, int32_t lo, int32_t hi, Ref<Card> card);
        static int32_t FindValue(Ref<IntList> values, int32_t lo, int32_t hi, int32_t value);
        static Ref<CardList> PickCards(Ref<CardList> cards, Ref<CardGroupList> groups, bool sameSuit);
        static int32_t CountRuns(Ref<CardGroupList> groups, int32_t count, int32_t runLength);

        // [SECTION] Group lists
        static void AddGroup(Ref<CardGroupList> list, int32_t count, int32_t length, int32_t value);
        static Ref<CardGroupList> CopyGroups(Ref<CardGroupList> groups);
        static Ref<CardGroupList> SortGroups(Ref<CardGroupList> groups);  // by Count, Length, Value
        static Ref<CardGroup> MaxCountGroup(Ref<CardGroupList> groups);
        static Ref<CardGroupList> SplitRuns(Ref<CardGroupList> groups, int32_t count);
        // Whether the groups supply every requirement (Count and Length), taken from a copy.
        static bool CanCover(Ref<CardGroupList> groups, Ref<CardGroupList> requirements);
        // CanCover's work on the list it is given, sorted first: the groups that remain.
        static bool CoverFrom(Ref<CardGroupList> work, Ref<CardGroupList> requirements);
        static Ref<CardGroupList> ExtractGroups(Ref<CardGroupList> groups, Ref<CardGroupList> requirements);
        // Two plays of one shape: 1 when a is higher, -1 when b is, 0 when equal, -2 when
        // their shapes differ after reshaping a to b's groups.
        static int32_t CompareGroups(Ref<CardGroupList> a, Ref<CardGroupList> b);
        static Ref<CardList> DeepCopy(Ref<CardList> cards);  // new cards with the same fields
    };
}
