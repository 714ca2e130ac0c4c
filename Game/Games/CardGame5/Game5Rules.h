#pragma once
// [SECTION] Game5Rules: the rules and state object of card table game 5 (five seats, several
// 54-card decks), paired with Game5TableView.
//   - Table messages (5004) arrive through HandleQueuedMessage as Base64 of one record, told
//     apart by length (Records/CardGameRecords.h): 16 an automatic-play pair, 20 a seat
//     record, 948 / 6480 / 7428 the state, the cards or both; 4 is ignored. Text that is not
//     Base64 decodes to nothing and is ignored too. The last four and unknown lengths redraw
//     the phase; a failure while drawing is logged with the phase and the state stays.
//   - Seats are 1 to 5; a view position is ((seat - my seat + 5) mod 5) + 1, 1 being me.
//   - Card ids run 1..540, the face is id mod 54 (0 read as 54): 1..52 four suits of 13,
//     53 the small and 54 the big joker.
//   - Card texts inside records: byte 0 the length (at most 99; a larger prefix is read as
//     99 and never past the field), then the ids joined by texts::kSeparator in the game's
//     text encoding. A play whose id text needs more than 99 bytes is never sent.
//   - Hand analysis (Game5HandRules.cpp): a seat's unplayed cards (at most 88, more raise
//     the index error) sorted by rank and grouped by rank into that seat's row of 54
//     groups; jokers share one group when a hand holds three or more; with the joker rule,
//     three or more single cards merge into one group of rank 2. Levels come from
//     GroupLevel; a row is ordered by rank + 20 x level. Empty entries keep level 0.
//   - Room options come from the room's rule text (digits at fixed places), read while
//     seated in a room only.
// Main thread only.

#include "Game/Common/Records/CardGameRecords.h"
#include "Game/Requests/TableRulesBase.h"

namespace MorvaEngine
{
    class Camera;
    class TextMesh;
    class Transform;
}

namespace game::cardgame5
{
    class Game5TableView;
    class HandCard;
}

namespace game
{
    class CardMesh;
    class UiItem;
}

namespace game::cardgame5
{

    // One entry of a seat's group row: Rank 0 is an empty entry; Index the group's 1-based
    // number when it was made; CardText its ids joined by the separator.
    struct Game5CardGroup
    {
        QUORAX_STRUCT(Game5CardGroup, "CardGame5", "Game5CardGroup")
        int32_t Rank;
        int32_t Level;
        int32_t Index;
        Ref<System::String> CardText;
        uint8_t SmallJokers;
        uint8_t BigJokers;
        uint8_t Extra0, Extra1, Extra2;
    };

    struct Game5RoomOptions
    {
        QUORAX_STRUCT(Game5RoomOptions, "CardGame5", "Game5RoomOptions")
        static constexpr int32_t kMinTextLength = 13;
        // From the digits of a rule text; a shorter text gives all zero.
        static Game5RoomOptions FromText(Ref<System::String> text);
        int32_t OptionA, OptionB, JokerRule, OptionD, OptionE, OptionF, OptionG, ResultMode;
    };

    // One seat's line of a round result, shown by the view's result display.
    class Game5ResultLine final : public System::Object
    {
        QUORAX_CLASS(Game5ResultLine, "CardGame5", "Game5ResultLine", System::Object)

    public:
        Game5ResultLine() {}
        int32_t Score = 0, Column1 = 0, Column2 = 0, Column3 = 0, Column4 = 0;
        bool Marked = false;
    };

    enum class Game5Phase : uint8_t
    {
        Waiting = 0,
        Dealing = 1,
        Playing = 3,
        RoundResult = 4,
    };

    class Game5Rules : public TableRulesBase
    {
        QUORAX_CLASS(Game5Rules, "CardGame5", "Game5Rules", TableRulesBase)

    public:
        using Bytes = Ref<Array<uint8_t>>;
        using ObjectArray = Ref<Array<ObjectRef>>;
        static constexpr int32_t kSeatCount = 5;
        static constexpr int32_t kGroupsPerSeat = 54;
        static constexpr int32_t kMaxHandCards = 88;
        static constexpr int32_t kMaxMergedSingles = 20;
        static constexpr int32_t kMaxCardTextBytes = 99;
        static constexpr int32_t kDeckSize = 54;
        static constexpr int32_t kMarkerTicks = 6;
        static constexpr int32_t kSeatStateTicks = 6;
        static constexpr int32_t kPhaseZeroHideTicks = 3;
        static constexpr int32_t kCountdownTicks = 14;
        static constexpr int32_t kAutoPlayOnMode = 10;
        static constexpr int32_t kSmallJokerSuit = 5;
        static constexpr int32_t kBigJokerSuit = 6;
        static constexpr int32_t kSmallJokerRank = 18;
        static constexpr int32_t kBigJokerRank = 19;
        static constexpr int32_t kHighestPlainRank = 16;
        static constexpr int32_t kMergedRank = 2;
        static constexpr int32_t kBombLevel = 4;
        static constexpr int32_t kSeatStateTurn = 4;
        static constexpr int32_t kSeatStateWaiting = 2;
        static constexpr uint8_t kInHand = 0;
        static constexpr uint8_t kOnTable = 11;
        static constexpr uint8_t kPlayedEarlier = 20;

        Game5Rules();

        // [SECTION] The current object and the view
        static Ref<Game5Rules> get_Current();
        static void SetCurrent(Ref<Game5Rules> rules);
        void SetView(Ref<System::Object> view);
        Ref<Game5TableView> get_TypedView();
        int32_t get_SeatCount() { return kSeatCount; }
        int32_t PlayerCount() override { return kSeatCount; }
        StringRef GetModeText();

        // [SECTION] Seats, options and the table's lifetime
        void UpdateMySeat();  // from my player record's place; -1 without one
        int32_t SeatToView(int32_t seat);
        int32_t FindSeatIndex(int32_t viewPosition, int32_t count);
        void ResetTableState();
        void ParseRoomOptions();
        void RefreshSeatStates();
        static void ReleaseTable();
        void Release() override { ReleaseTable(); }  // the view is destroyed
        // The table is bound and ready: the first refresh lays the hand out.
        void OnTableReady();
        // A new round: previous values, result lines, flags and both records cleared.
        void ResetRound();
        void RefreshAll();  // my seat again, then the seat views
        void LeaveTable();

        // [SECTION] Table messages and the phases
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;
        void OnTableMessage(StringRef text);
        void ApplyPhase();
        virtual void RefreshSeats();
        virtual void ShowHandPhase();
        virtual void RefreshPlayPhase();
        virtual void ShowRoundResult();
        // A play's caption (small jokers, caption count) on the seat's message item.
        void ShowPlayCaption(int32_t viewPosition, const Game5Play& head);
        // Per seat: the effect a rise of a score or count earns, the cards-left labels, the
        // row's slots hidden and the marker played.
        void UpdateSeatEffects();
        // Clears the table's seat views once the view is ready.
        void ResetSeatViews();
        // The voice clip of the current play (few cards left, the level's clip or a pass).
        void AnnouncePlay();
        // Mode 2: the phrase clip named in the text; other modes as every table.
        void OnTableText(StringRef text, int32_t mode) override;
        StringRef GameKey() override;
        Ref<Array<StringRef>> DecodeSeatPlays();
        static bool IsPlayText(const StringRef& text);  // neither empty nor a pass
        Ref<UiItem> SeatLabelAt(int32_t viewPosition);
        StringRef ClipName(int32_t voiceKind, StringRef part);
        virtual void ShowSeatRecordResult();
        void ApplySeatRecord();
        // The finish pictures of the seats that went out (the last place its own picture).
        void ShowFinishOrder();
        // The user's turn: the action bar when a play can beat, else a delayed pass unless
        // automatic play is on (the server plays for the seat then).
        void ShowMyTurn();
        static StringRef FinishPictureName(int32_t finishOrder, int32_t playerCount);
        static StringRef DecodeText(Bytes bytes, bool lengthPrefixed);
        // The ids joined by the separator, as a card-text field; null when they need more
        // than 99 bytes (never cut: a cut list would name other cards).
        static Bytes EncodeCardText(StringRef idText);
        void MarkTableCards(int32_t seat, StringRef cardText);
        void SetCardLocation(StringRef cardText, uint8_t location);

        // [SECTION] The hand and the table cards (Game5HandLayout.cpp)
        // My analysed hand on the view's hand cards: groups from x 285 - 16 x groups, a card
        // 2 to the right of the one before and each group CardSpacing further; the rest hidden.
        void LayOutHand();
        // Sends the raised cards as my play; nothing when none is raised, when they are of
        // more than one rank (logged) or once the round is over.
        void PlaySelected();
        // One card of a play on a table slot: face, tint, and on the last card of several
        // the count (or the seat play's level when it differs) on the slot's label.
        void ShowPlayedCard(StringRef cardText, Ref<CardMesh> slot, int32_t index, int32_t count, bool highlight, int32_t row);
        static void ShowCardFace(StringRef cardText, Ref<CardMesh> mesh);
        void HideAllCards();

        // [SECTION] What the rules send
        void SendTableState(bool keep);
        // My play of these ids (joined by the separator) with its rank and level; false, and
        // nothing sent, when the text is too long for the record.
        bool SendPlay(StringRef idText, int32_t rank, int32_t level, int32_t smallJokers);
        void SendSeatRecord();
        void StartAutoPlay();
        void CancelAutoPlay();
        void ToggleSeatMarker(int32_t viewPosition, bool keep);
        void Tick();

        // [SECTION] Card rules (Game5HandRules.cpp)
        void AnalyseHand(int32_t seat, bool descending);
        int32_t GroupLevel(int32_t rank, int32_t count, int32_t smallJokers);
        bool Beats(int32_t packedHead);
        bool CanBeat(int32_t seat);
        Game5Play FindHint(int32_t seat);
        int32_t CountCardsOfRank(StringRef cardText, bool higher);
        int32_t NetDifference(int32_t seatIndex);
        int32_t CountActiveSeats();
        static int32_t CardSuit(int32_t value);
        static int32_t CardSpriteIndex(int32_t value);
        static int32_t PackHead(int32_t seat, int32_t level, int32_t rank) { return seat | level << 8 | rank << 16; }
        Game5CardGroup& GroupAt(int32_t seat, int32_t entry) { return Groups->at((seat - 1) * kGroupsPerSeat + entry); }

        // [SECTION] Layout helpers
        int32_t CenteredStart(int32_t length, int32_t a);
        static int32_t CenteredOffset(int32_t base, int32_t step, int32_t index, int32_t count);
        // The first grid column of a play of count cards: centred around columns 7 and 8,
        // from column 0 once it needs more than 14.
        static int32_t PlayStartColumn(int32_t count);

        // [SECTION] State
        Game5TableState State;
        Game5CardTable Cards;
        Game5SeatRecord SeatRecord;
        Game5RoomOptions Options;
        StringRef RoomRuleText;
        Ref<Array<Game5CardGroup>> Groups;
        Ref<Array<Ref<Game5ResultLine>>> ResultLines;
        Ref<Array<Ref<Game5ResultLine>>> RoomResultLines;
        Ref<Array<int32_t>> RoomTotals;
        Ref<Array<StringRef>> SeatNames;
        Ref<Array<int32_t>> Announced, LastScoreA, LastScoreD, LastCountA;
        Ref<Array<int32_t>> MarkerCountdown, SeatEffect;  // by view position - 1; -1: marker off
        int32_t MyCoins;
        int32_t CardSpacing = 30;
        bool AutoPlayOn, FirstRefresh, GameResultShown, Countdown, ViewReady;
        int32_t PhaseZeroTicks, ChatCooldown, CountdownValue, SeatStateTicks, RoomCountdown;
        int32_t GroupCount;
        int32_t MySeat;  // -1 until known

        // [SECTION] The view's scene objects (bound by the view)
        ObjectRef ActionBar;
        ObjectArray SeatMarkers;  // by view position - 1
        Ref<UiItem> CountdownLabel;
        ObjectArray FinishPictures;  // by view position - 1
        Ref<MorvaEngine::Transform> ResultPanel;
        Ref<Array<Ref<HandCard>>> HandCards;
        Ref<Array<Ref<Array<Ref<CardMesh>>>>> SlotGrid;  // [view position - 1][column]
        ObjectArray ResultHideObjects, SeatAnchors, RulesObjects;
        ObjectRef TableObject;
        ObjectRef SeatedStateObject;
        Ref<MorvaEngine::TextMesh> TableNumberText;
        Ref<MorvaEngine::Camera> TableCamera;
        ObjectRef ResultLabel;
        Ref<Array<Ref<UiItem>>> SeatLabels;  // by view position - 1: cards left or a pass

    protected:
        // Every record leaves through here (GameBase.SendStruct's bytes).
        virtual void SendRecordBytes(Bytes bytes);
        template<class R>
        void SendRecord(const R& record)
        {
            SendRecordBytes(GameUtil::StructToBytes(record));
        }
        bool IsSeatedInRoom();
        void ShowObject(ObjectRef object, bool active);

    private:
        Ref<Game5TableView> m_TypedView;
        Ref<Array<Game5CardRecord>> m_WorkList;
        static inline Ref<Game5Rules> s_Current;
    };
}
