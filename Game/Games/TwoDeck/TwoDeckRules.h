#pragma once
// [SECTION] TwoDeckRules: the rules and state object of the two-deck (108-card) table, and
// CardSet, a card list held by reference, and the small types the state keeps (CardPile,
// RuleDigits, SeatResult). The fields and table kinds, the card lists, the record intake,
// the play check (TwoDeckPlayCheck.cpp), sending and the hand layout (TwoDeckHand.cpp) and
// the bidding and table requests (TwoDeckBidding.cpp), table entry, seat sync and resets
// (TwoDeckResets.cpp), and the hand flow the records drive: the deal and the bidding
// (TwoDeckDealing.cpp), the trump choice and the burial (TwoDeckTrump.cpp), the play update
// and the kitty (TwoDeckPlay.cpp), the play voices (TwoDeckVoices.cpp), the deal-end reveal
// (TwoDeckReveal.cpp), the hand result (TwoDeckResult.cpp), the tick (TwoDeckTick.cpp) and
// automatic play (TwoDeckAutoPlay.cpp).
//   - Table kinds: 7 four players, 8 four players with the lowered bid thresholds, 9 three
//     players unless seated at a room whose rule text starts with a digit other than 0 (no
//     room or no rule text: three players); other kinds keep the count. Every kind renews
//     the trick history (playerCount rows of kHistoryTricks empty cells).
//   - Sort key of a card: group x 441 + order x 21 + tie, group and order signed bytes; tie
//     is 0 outside the trump group (6), else the card's suit, or 6 for every trump while
//     the record's trumpSuit is 6 (no suit chosen).
//   - Sorting builds 217-slot key and index arrays, sorts them with a middle-pivot
//     quicksort (SortKeys) and writes the cards back largest key first; equal keys are
//     equal in group, order and suit, so their order does not matter.
//   - Lists stop at their capacity (108) whatever their count says.
//   - Intake (OnTableData, and HandleQueuedMessage for the texts queued before the table was
//     bound): each 5004 text is a Base64 TableRecord. A text that is not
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
//   - Sending writes the whole last record back (GameBase.SendStruct, 5004): a play of the
//     lead's count (any count when leading) as type 5 for the seat to play, the kitty of
//     exactly 8 cards as type 4. The raised cards are read in hand order.
//   - Hand row: 36 cards start at -80 with a step of 24; else the row is centred, with a
//     step of 25 + (40 - n) / 2. Groups are laid out trumps (6) first, then the plain suits
//     ascending; a trump suit outside 1-4 lays out the hand as it stands. A card to raise is
//     used up by the first matching card (suit and face) in hand order. At most 20 point
//     cards (faces 5, 10 and 13) are collected per hand.
//   - Bidding: bids fall in steps of 5 within 5-120, 255 passes (never before the first
//     bid). Multiplier 4 below 45, 2 below the high mark (70 at three players, 75 or 85 at
//     four), else 1; 0 gives 1 (the record's bid of 0 gives 4).
//   - Rule digits: characters 1-4 of a seated room's rule text; a text shorter than five
//     characters or with a non-digit there keeps the previous digits (logged).
//   - ResetTableUi does nothing until showAllowed: a seat sync before the view is live
//     changes nothing on screen.
//   - Voice lines: prefix, voice set (GameKey), "_", the speaker's voice value (attribute 5),
//     then a line name, or "_", a number and an end text; all through PlayLine.
//   - High-bid threshold (concession, bid tiers): 65 seated or 70 open at three players, 75
//     with the low rule or 85 at four. Bid tier 0 from the threshold up and below 5, 2 from
//     45, 4 below.
//   - Trick and reveal rows: 9 or more cards from place 0, 8 from 1, 1-2 from 4, else from
//     5 - (c + c mod 2) / 2; places past the row are not shown. The history keeps 30 tricks
//     of up to 30 cards per seat; later tricks are only counted.
//   - Hand result: every loop stops at the record's seats (at most 4); outcomes 97-103. The
//     totals of all seats sum to 0.
//   - Every lead is remembered for the play voices, a joker or a run of pairs too.
//   - Tick: seat views refresh every sixth tick of the play phase (the counter runs 0-5).
//   - Automatic play follows with the led group's cards, weakest pairs and runs first, then
//     singles; equal sort keys are taken in list order. A follow short of the lead's count
//     sends nothing and is tried again at the next tick.
// Main thread only.

#include <array>

#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Component;
    class Renderer;
}

namespace game
{
    class CardItem;
    class PlayerInfo;
    class TextLabel;
}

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

    // The cards of one seat in one trick, or the collected point cards.
    class CardPile final : public System::Object
    {
        QUORAX_CLASS(CardPile, "TwoDeck", "CardPile", System::Object)

    public:
        static constexpr int32_t kCapacity = 30;
        CardPile() : cards(Array<Card>::New(kCapacity)), count(0) {}
        Ref<Array<Card>> cards;
        int32_t count;
    };

    // Digits 1-4 of the room's rule text.
    struct RuleDigits
    {
        uint8_t digit1;
        uint8_t digit2;
        uint8_t digit3;
        uint8_t digit4;
    };

    // One view position's settlement.
    class SeatResult final : public System::Object
    {
        QUORAX_CLASS(SeatResult, "TwoDeck", "SeatResult", System::Object)

    public:
        SeatResult() : total(0), bonusA(0), bonusB(0), bonusC(0), contractScore(0) {}
        int32_t total;
        int32_t bonusA;
        int32_t bonusB;
        int32_t bonusC;
        int32_t contractScore;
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
        static constexpr int32_t kMaxChosenCards = 29;
        static constexpr int32_t kUncheckedLeadCount = 6;  // follows of this many cards or more pass

        using ComponentRef = Ref<MorvaEngine::Component>;
        using Components = Ref<Array<ComponentRef>>;
        using Objects = Ref<Array<ObjectRef>>;
        using Ints = Ref<Array<int32_t>>;
        static constexpr int32_t kSeats = 4;  // per-seat arrays, whatever playerCount is
        static constexpr int32_t kHistoryTricks = 30;
        static constexpr int32_t kThreePlayers = 3;
        static constexpr int32_t kFourPlayers = 4;
        enum TableKind : int32_t
        {
            kFourPlayerKind = 7,
            kFourPlayerLowKind = 8,
            kRoomRuleKind = 9,
        };
        static constexpr char16_t kThreePlayerRuleDigit = u'0';
        static constexpr int32_t kMaxSeat = 4;
        static constexpr int32_t kTurnValue = 19;  // the player record's value for the seat to play
        static constexpr int32_t kOtherValue = -1;
        static constexpr int32_t kKittySize = 8;
        static constexpr int32_t kLayoutListCapacity = 40;
        static constexpr int32_t kMaxPointCards = 20;
        static constexpr int32_t kPass = 255;
        static constexpr int32_t kBidStep = 5;
        static constexpr int32_t kMinBid = 5;
        static constexpr int32_t kMaxBid = 120;
        static constexpr int32_t kRunningGameState = 4;  // a player record's state in a running game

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
        static Ref<TwoDeckRules> GetOrCreate();
        Ref<TwoDeckTableView> get_View108();
        void AttachView(Ref<TwoDeckTableView> view);  // drops the cached typed view first
        ComponentRef get_RecordPanel();  // the view's record panel
        int32_t PlayerCount() override { return playerCount; }
        void SetTableKind(int32_t kind);
        StringRef GetTableTitle();
        static void SplitDigits(int32_t value, int32_t& tens, int32_t& units);
        void Release() override;  // unregisters the rules, then releases the table
        void EmptyHook() {}

        // [SECTION] Lead patterns and the play check
        void ExtractRuns(CardList& list, Ref<CardStack> stack, PatternList& pattern, int32_t runLength, int32_t groupSize, int32_t maxParts) const;
        void DecomposeLead(CardList& list, Ref<CardStack> stack, PatternList& pattern) const;
        void MatchPattern(CardList& list, Ref<CardStack> stack, PatternList& pattern, const PatternList& reference) const;
        static bool SamePatternShape(const PatternList& a, const PatternList& b);
        bool NoOtherSeatHasTrump(const TableRecord& table) const;
        bool CanPlay(int32_t seatIndex, const CardList& chosen) const;

        // [SECTION] The table record and its intake
        void OnTableData(StringRef text);
        // A table text queued before the table was bound (the deal sent with the seat list,
        // while the scene loads) goes to the intake once the view starts the table.
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;
        // The queued texts are handed over once: a later replay (the player list's) would
        // take an old record for a new one.
        void StartTable() override;
        void DispatchRecord();
        int32_t TrickPoints() const;
        int32_t SeatToView(int32_t seat);
        static StringRef CheckRecord(const TableRecord& record);  // null when the record may be used

        // [SECTION] Table entry, seat sync and resets (TwoDeckResets.cpp)
        static bool IsSeatedTable();  // the user sits in the current room
        void OnTableEnter();
        void ResetTable();
        void ReadRuleDigits();
        void OnSeated();
        void OnSeatedChanged() override { OnSeated(); }
        void ResetDeal();
        static void SetAllActive(Components items, bool active);
        void OnPlayersInfo();
        void OnWaitingState();

        // What each record type hands over to (the hand flow).
        virtual void SyncSeat();
        virtual void OnDeal();
        virtual void OnBidding();
        virtual void OnTrumpChoice();
        virtual void OnBurial();
        virtual void ApplyPlay();
        virtual void OnDealReveal();
        virtual void OnHandResult();
        virtual void ShowTrickMarkers(int32_t viewIndex, bool show);
        virtual void ResetTableUi();
        void ResetAll() override;

        // [SECTION] Deal and bidding updates (TwoDeckDealing.cpp)
        int32_t HighBidThreshold();  // the bid from which the declarer may concede
        int32_t BidTier();
        void ShowBidChoices();
        static void SetBidButton(Ref<TextLabel> label, int32_t value);
        void RefreshSeatBonusHint();

        // [SECTION] Trump choice and burial updates (TwoDeckTrump.cpp)
        bool IsHighBid() { return record.bid >= HighBidThreshold(); }
        void PlaceKittyMarker();  // the view's tweened panel at its home

        // [SECTION] Hand result and scores (TwoDeckResult.cpp)
        enum Outcome : int32_t
        {
            kBrokenByLittle = 97,  // under 40 points over the bid, or any broken contract in rule-digit mode
            kBrokenBy40 = 98,
            kBrokenBy80 = 99,
            kFixedResult = 100,  // ruleFlag2
            kMadeClean = 101,    // the opponents took no points
            kMadeUnder40 = 102,
            kMadeOver40 = 103,  // and every made contract in rule-digit mode
        };
        int32_t RoomHistorySum(int32_t viewIndex);

        // [SECTION] Deal-end reveal and outcome voice lines (TwoDeckReveal.cpp)
        void PlayOutcomeLine(int32_t kind);  // kind 1-6
        // [SECTION] The hand end's queries (TwoDeckViewEffects.cpp)
        int32_t KittyPoints();  // 5 for a five, 10 for a ten or a king
        void ApplyToAllSeats(bool active);  // every trick slot of the four rows
        // The user's hand is empty and an opponent took the last trick with a trump.
        bool IsLastTrickTrumpedByOpponents();
        bool IsUserDeclarer();
        void Rebind();

        // [SECTION] Play voices (TwoDeckVoices.cpp); chat phrases are the base's seat-text mode 2
        // n: seats with cards in the trick, pairs and neighbours of the played cards, the
        // actor's view position - 1.
        void PlayCardsVoice(int32_t n, const CardList& pairs, const CardList& neighbours, int32_t actorView);

        // [SECTION] Voice lines: prefix, voice set, separator, speaker's value, line
        virtual void PlayLine(StringRef name);  // on the effects channel at volume 1
        StringRef VoiceName(const char* prefix, int32_t speaker, StringRef line);
        int32_t ViewSeatCount();
        int32_t PlayerPosition(int32_t view);  // the player list's view position: 4 of three players is 2
        Ref<PlayerInfo> PlayerAtView(int32_t view);  // view position 1-4, logged when missing

        // [SECTION] Play update (TwoDeckPlay.cpp)
        void RefreshKitty(bool keepFlag);
        void UpdateTrumpCounts(bool trickComplete);
        // The row place of card k of count: short runs sit in the middle of the row.
        static int32_t TrickSlot(int32_t k, int32_t count);
        void SuggestPlay(int32_t groupOnly);
        virtual void MoveTweenTarget(MorvaEngine::Vector3 position);  // the view's panel, in 0.5 s

        // [SECTION] Table tick (TwoDeckTick.cpp)
        void Tick();
        void ShowKittyAgain();
        void RefreshSeatStates();

        // [SECTION] Automatic play (TwoDeckAutoPlay.cpp)
        void OnSeatAutoPlay(int32_t seat);
        void AutoPlayStep();
        CardList LastCardOf(int32_t seat);
        CardList LastEightOf(int32_t seat);
        CardList ChooseFollow(int32_t seat, bool groupOnly);

        // [SECTION] Selection, sending and hand layout (TwoDeckHand.cpp)
        virtual void SendRecord();
        void SendPlay(const CardList& list);
        void SendKitty(const CardList& list);
        void SubmitRaised();
        bool IsSelectionPlayable();
        bool HasEightRaised();
        void RefreshPlayButton();
        void LayoutHand(int32_t value, bool keepSelection, const CardList& toRaise);
        void LayOutHandGroup(int32_t group, int32_t& index, CardList& raise, bool show, bool keepRaised);
        void ShowPointCards();
        void SetCardSprite(ObjectRef object, int32_t suit, int32_t face);
        static void SetObjectTexture(StringRef name, ObjectRef object);
        static void SetObjectSprite(StringRef name, ObjectRef object);  // hides the base's four-argument form
        static void SetSharedMaterial(int32_t index, Ref<MorvaEngine::Renderer> renderer);
        static bool IsObjectMissing(ObjectRef object);
        void SetActiveIfAllowed(ObjectRef object, bool show);
        static int32_t SpreadOffset(int32_t start, int32_t step, int32_t i, int32_t n);
        CardList CollectRaised();

        // [SECTION] Bidding and table requests (TwoDeckBidding.cpp)
        void RaiseBidChoice();
        void LowerBidChoice();
        int32_t BidMultiplier(int32_t value);
        int32_t RecordMultiplier();
        static StringRef MultiplierName(int32_t multiplier);
        void SendBid(int32_t value);
        void SendTrump(int32_t suit);
        void SendHighBidRequest();
        void CheckBidReached();
        void LeaveTable();
        static void SendReadyIfIdle();
        static int32_t ScoreSteps(int32_t points, int32_t bid);
        static int32_t ScoreStepsAlt(int32_t points, int32_t bid) { return ScoreSteps(points, bid); }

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

        // [SECTION] State, in declaration order
        Ref<TwoDeckTableView> typedView;
        Ref<System::Object> viewLink;
        Ints roomTotals;
        Ints spareSeatInts;
        ObjectRef bidPanel;
        ObjectRef trumpPanel;
        ObjectRef waitingPanel;
        ComponentRef buryButton;
        ComponentRef concedeButton;
        Components declarerMarks;
        ComponentRef trumpSuitItem;
        std::array<ComponentRef, 2> playButtons;  // the play button, a second control of the play phase
        Components pointCardItems;
        Objects trumpInfoObjects;
        Components passMarkers;
        ComponentRef infoPanel;
        Ref<Array<Ref<CardItem>>> handCardItems;
        std::array<Components, 4> trickSlots;  // view positions 1-4
        ComponentRef kittyPanel;
        Components kittySlots;
        Objects revealFrames;
        Objects phaseObjects;
        Objects bidValueMarkers;
        Objects bidEffects;
        static constexpr int32_t kBidReachedEffect = 2;  // the bid effect shown when the bid reaches its mark
        ObjectRef pointsPopup;
        ComponentRef openingLimitLabel;
        Objects waitObjects;
        int32_t playerCount;
        int32_t compactLayoutLimit;
        int32_t wideLayoutLimit;
        int32_t lowThresholdRule;
        TableRecord record;
        RuleDigits ruleDigits;
        int32_t savedBaseValue;
        int32_t savedLeadGroup;
        Ints shownBids;
        Ints trumpCountByView;
        bool clearSeatMarks;
        uint8_t noTrumpLatch;
        Ints trumpPairsByView;
        int32_t bindValue;
        Ints dealTotals;
        Ints dealPartC;
        Ints dealPartB;
        Ints bonusTotals;
        Ints revealCounts;
        Ref<Array<CardList>> revealedCards;
        int32_t handState;
        bool showAllowed;
        bool autoPlay;
        int32_t spare696;
        Ref<Array<Ref<Array<Ref<CardPile>>>>> trickHistory;  // [seat index][trick]
        int32_t historyPage;
        int32_t trickIndex;
        Ref<CardPile> pointCards;
        bool kittyFlag;
        int32_t kittyDelay;
        Ints spareInts1;
        Ints spareInts2;
        int32_t seatRefreshTicks;
        int32_t bidEffectCount;
        Ints seatWaitValues;
        int32_t bidReachedShown;
        int32_t bidReachedState;
        uint8_t pointFlag;
        int32_t lastAttackerPoints;
        int32_t pointsGained;
        int32_t spare796;
        Ints pointEffectShown;
        bool panelMoveFlag;
        bool handLaidOut;
        int32_t chatCooldown;
        bool endFlag;
        bool compactApplied;
        bool wideApplied;
        int32_t laidOutCount;
        int32_t layoutTicks;
        int32_t spare828;
        Ints spareInts3;
        Ref<Array<int64_t>> resultCoins;
        Ref<Array<StringRef>> resultNames;
        Ref<Array<bool>> resultIsDeclarer;
        StringRef roomRuleText;
        Ref<Array<Ref<SeatResult>>> seatResults;
        Ref<Array<StringRef>> outcomeLineNames;
        int32_t receivedCount;

    private:
        void ShowBidChoice(Ref<TwoDeckTableView> view);
        void CountTurnAndPoints();
        void RenewTrickHistory();
    };
}
