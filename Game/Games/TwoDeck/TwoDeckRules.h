#pragma once
// [SECTION] TwoDeckRules: the rules and state object of the two-deck (108-card) table, and
// CardSet, a card list held by reference. First cut: the card lists, the record intake and
// the play check (TwoDeckPlayCheck.cpp); the rest of the state object is not here yet.
//   - Sort key of a card: group x 441 + order x 21 + tie, group and order signed bytes; tie
//     is 0 outside the trump group (6), else the card's suit, or 6 for every trump while
//     the record's trumpSuit is 6 (no suit chosen).
//   - Sorting builds 217-slot key and index arrays, sorts them with a middle-pivot
//     quicksort (SortKeys) and writes the cards back largest key first; equal keys are
//     equal in group, order and suit, so their order does not matter.
//   - Lists stop at their capacity (108) whatever their count says.
//   - Intake (OnTableData): each 5004 text is a Base64 TableRecord. A text that is not
//     Base64 or not 8296 bytes, a card count outside 0..108, a pattern count outside 0..200,
//     more than 4 players or a seat field above 4 is logged at error level and dropped (the
//     previous record stays); a handler's failure is logged with the record type and the
//     record stays as received.
//   - Seats are 1-4, per-seat arrays indexed seat - 1 (BySeat); view position 1 is the user,
//     a three-player table uses positions 1, 2 and 4.
//   - The play check (CanPlay): the chosen cards must be in the hand, 1-29 of them; a lead
//     is of one group (a lead of several parts outside the trumps needs every other seat
//     without trumps); a follow has the lead's count, as many cards of the led group as the
//     hand allows and, within the led group, as much of the lead's shape as the hand allows.
//     Shapes come from the lead pattern: runs of pairs by falling length, pairs, singles.
// Main thread only.

#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Common/TableRulesBase.h"

namespace game::twodeck
{
    class TwoDeckTableView;

    // The element of a per-seat array for seat s (1-4).
    template<class T>
    T& BySeat(const Ref<Array<T>>& values, int32_t seat)
    {
        return values->at(seat - 1);
    }
}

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

    // The cards taken out of a list while its parts are extracted, packed as CardText reads
    // them (suit, face, group, order from the low byte up).
    class CardStack final : public System::Object
    {
        QUORAX_CLASS(CardStack, "TwoDeck", "CardStack", System::Object)

    public:
        CardStack() : cards(Array<int32_t>::New(CardList::kCapacity)), top(0) {}
        Ref<Array<int32_t>> cards;
        int32_t top;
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
        static constexpr int32_t kMaxChosenCards = 29;
        static constexpr int32_t kUncheckedLeadCount = 6;  // follows of this many cards or more pass
        static constexpr const char* kExtractErrorText = "TwoDeckRules.ExtractRuns: ";

        static constexpr int32_t kMaxSeat = 4;
        static constexpr int32_t kTurnValue = 19;  // the player record's value for the seat to play
        static constexpr int32_t kOtherValue = -1;
        static constexpr const char* kBadRecordText = "TwoDeckRules: table record dropped: ";
        static constexpr const char* kHandlerErrorText = "TwoDeckRules: record type ";
        static constexpr const char* kHandlerErrorMiddle = " failed: ";

        enum RecordType : uint8_t
        {
            kSeatSync = 0,
            kDeal = 1,
            kBidding = 2,
            kTrumpChoice = 3,
            kBurial = 4,
            kPlay = 5,
            kHandEnd = 6,
            kDealReveal = 7,
            kHandResult = 10,
        };

        TwoDeckRules();

        static Ref<TwoDeckRules> get_Current();
        static void SetCurrent(Ref<TwoDeckRules> rules);
        Ref<TwoDeckTableView> get_View108();
        int32_t PlayerCount() override { return playerCount; }

        // [SECTION] Lead patterns and the play check
        void ExtractRuns(CardList& list, Ref<CardStack> stack, PatternList& pattern, int32_t runLength, int32_t groupSize, int32_t maxParts) const;
        void DecomposeLead(CardList& list, Ref<CardStack> stack, PatternList& pattern) const;
        void MatchPattern(CardList& list, Ref<CardStack> stack, PatternList& pattern, const PatternList& reference) const;
        static bool SamePatternShape(const PatternList& a, const PatternList& b);
        bool NoOtherSeatHasTrump(const TableRecord& table) const;
        bool CanPlay(int32_t seatIndex, const CardList& chosen) const;

        // [SECTION] The table record and its intake
        void OnTableData(StringRef text);
        void DispatchRecord();
        int32_t TrickPoints() const;
        int32_t SeatToView(int32_t seat);
        static StringRef CheckRecord(const TableRecord& record);  // null when the record may be used

        // What each record type hands over to (the hand flow).
        virtual void SyncSeat() {}
        virtual void OnDeal() {}
        virtual void OnBidding() {}
        virtual void OnTrumpChoice() {}
        virtual void OnBurial() {}
        virtual void ApplyPlay() {}
        virtual void OnDealReveal() {}
        virtual void OnHandResult() {}
        virtual void ShowTrickMarkers(int32_t, bool) {}
        virtual void ResetTableUi() {}
        void ResetAll() override;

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

        Ref<TwoDeckTableView> typedView;
        int32_t playerCount;
        TableRecord record;
        int32_t savedBaseValue;
        int32_t lastAttackerPoints;
        int32_t pointsGained;
        bool endFlag;
        int32_t receivedCount;

    private:
        void CountTurnAndPoints();
    };
}
