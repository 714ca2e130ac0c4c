#pragma once
// [SECTION] CardGame2Rules: the rules and state object of card table game 2, paired with
// CardGame2View. Four seats in two partnerships (1 with 3, 2 with 4) play a table of 162
// cards; the server sends the whole table state and the client mirrors it.
//   - Seats are 1-4 (0 none); per-seat arrays are indexed seat - 1. A view position is
//     ((seat - my seat) mod 4) + 1: 1 me, 2 the seat after mine, 3 my partner, 4 the seat
//     before; per-position arrays (the SeatState records too) are indexed position - 1.
//   - The [4, 40] grids (handIds, handColumns) are flat arrays: row r, column c at r * 40 + c.
//     A seat holds at most 40 cards; more are left out with one warning.
//   - Card lists (card texts, HandColumn.ids, clip names) are joined by kSeparator.
//   - Plays: the picked cards of my hand (or of my partner's laid-open hand) are checked
//     against lastPlay, written into currentPlay and the whole table state is sent
//     (CardGame2FullStateRecord); every record leaves through SendRecordBytes. A check that
//     raises an error is logged with its trace and nothing is sent: a half-written state
//     would be adopted by every peer.
//   - Every state carries every hand (the protocol); the server must validate plays. No log
//     line writes another seat's cards.
//   - Drawing steps skip while get_TypedView is null.
// The operations are spread over: CardGame2Rules.cpp (life cycle), CardGame2Seats.cpp
// (seats, hands, columns, selections), CardGame2PlayRules.cpp (play checks and sending),
// CardGame2Actions.cpp (actions, calls, voices, leaving), CardGame2Layout.cpp (hand layout,
// badges and card locations), CardGame2Plays.cpp (seat arithmetic, shown plays, visible
// hands), CardGame2Bonus.cpp (bonus groups and score rows), CardGame2Round.cpp (table reset,
// round start, seat panel layouts), CardGame2Redraw.cpp (the table redraw), CardGame2State.cpp
// (turn timer, buttons, result, settlement, bottom reveal, auto-play), CardGame2Tick.cpp (the
// once-per-second tick), CardGame2Messages.cpp (record handling), CardGame2Voices.cpp (play
// voices and round end). Main thread only.

#include "Game/Common/Records/TableGame2Records.h"
#include "Game/Requests/TableRulesBase.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Component;
    class SpriteRenderer;
}

namespace game
{
    class CardMesh;
    class HandCard;
}

namespace game::cardgame2
{
    class CardGame2View;

    // The room's four option digits (0-9). optionA: 2 bottom cards instead of 4, a hand of
    // 40 instead of 39 and mixed-rank plays; optionC: big groups may not be broken up.
    struct CardGame2Options
    {
        QUORAX_STRUCT(CardGame2Options, "CardGame2", "CardGame2Options")
        uint8_t optionA, optionB, optionC, optionD;
    };

    // One column of a hand grouped by rank: count 0 ends the row; ids the column's codes.
    struct HandColumn
    {
        QUORAX_STRUCT(HandColumn, "CardGame2", "HandColumn")
        int32_t rank;
        int32_t count;
        int32_t columnNo;  // 1-based
        Ref<System::String> ids;
    };

    class SeatResult final : public System::Object
    {
        QUORAX_CLASS(SeatResult, "CardGame2", "SeatResult", System::Object)

    public:
        SeatResult() {}
        int32_t roundResult = 0, scoreRowB = 0, scoreRowC = 0, scoreRowA = 0;
    };

    class CardGame2Rules : public TableRulesBase
    {
        QUORAX_CLASS(CardGame2Rules, "CardGame2", "CardGame2Rules", TableRulesBase)
        QUORAX_CCTOR(CardGame2Rules)

    public:
        using Bytes = Ref<Array<uint8_t>>;
        using Ints = Ref<Array<int32_t>>;
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;
        using ObjectArray = Ref<Array<ObjectRef>>;
        using HandCards = Ref<Array<Ref<HandCard>>>;
        using Positions = Ref<Array<MorvaEngine::Vector3>>;

        static constexpr int32_t kSeatCount = 4;
        static constexpr int32_t kRowWidth = 12;  // the slots a shown play is centred in
        static constexpr int32_t kBonusColumn = 7;
        static constexpr int32_t kJokerBonus = 3;
        static constexpr int32_t kScoreKindBonus = 3;
        static constexpr int32_t kScoreKindCoins = 4;
        static constexpr int32_t kRestartCode = 100;
        static constexpr int32_t kPartnerSeatView = 2;  // my partner's element of the view's seat views
        static constexpr int32_t kCompactLayout = 1;
        static constexpr int32_t kNormalLayout = 0;
        static constexpr int32_t kTurnTimerValue = 24;
        static constexpr int32_t kAutoPlayValue = 10;
        static constexpr int32_t kPartnerControl = 1;  // handControl: I play my partner's hand
        static constexpr int32_t kControlledHand = 2;  // handControl: my partner plays mine
        static constexpr int32_t kRevealStopped = -10;
        static constexpr int32_t kCardCount = CardGame2CardTableRecord::kCardCount;
        static constexpr int32_t kColumns = 40;  // per seat, in the hand grids and card rows
        static constexpr int32_t kRoundList = 20;
        static constexpr int32_t kCardsLeftWarning = 12;
        static constexpr int32_t kFullHand = 39;
        static constexpr int32_t kFullHandOptionA = 40;
        static constexpr int32_t kFirstNameTable = 16;
        static constexpr int32_t kSecondNameTable = 18;
        static constexpr int32_t kFaceCount = 54;
        static constexpr int32_t kSmallJoker = 18;
        static constexpr int32_t kBigJoker = 19;
        static constexpr int32_t kHighestPlain = 16;
        static constexpr int32_t kLowestRank = 3;
        static constexpr int32_t kBombSize = 4;
        static constexpr int32_t kBottomCards = 4;
        static constexpr int32_t kBottomCardsOptionA = 2;
        static constexpr uint8_t kInHand = 0;
        static constexpr uint8_t kPlayed = 10;
        static constexpr uint8_t kPlayedEarlier = 11;
        static constexpr uint8_t kBottomCard = 20;
        static constexpr uint8_t kPlayPhase = 2;
        static constexpr int32_t kDiagnosticBound = 3;
        static constexpr int32_t kResumeWaiting = -100;
        static constexpr int32_t kStateBytes = 784;
        static constexpr int32_t kCardTableBytes = 1944;
        static constexpr float kBrightGrey = 1.0f;
        static constexpr float kDimGrey = 0.71f;

        CardGame2Rules();

        // [SECTION] Life cycle (CardGame2Rules.cpp)
        static Ref<CardGame2Rules> get_Current();
        static void SetCurrent(Ref<CardGame2Rules> rules);
        static Ints get_SeatOrder();  // 4 rows of 4 seat indexes
        Ref<CardGame2View> get_TypedView();
        void SetView(Ref<System::Object> view);
        int32_t PlayerCount() override { return kSeatCount; }
        StringRef GameKey() override;
        void Bind();
        void ResetRecords();
        void ResetState() override;
        void Release() override;
        void SetDiagnosticValue() { diagnosticValue = kDiagnosticBound; }
        StringRef get_MenuLabel() override { return SeatedText(); }
        // [SECTION] The once-per-second tick (CardGame2Tick.cpp): the view's second timer.
        // The idle restart asks once per idle period: a parked counter (-9) asks no more
        // until another operation sets idleTicks.
        static constexpr int32_t kCountdownLength = 14;
        static constexpr int32_t kIdleLimit = 9;
        static constexpr int32_t kIdleParked = -9;
        static constexpr int32_t kWarnAfter = 24;
        static constexpr int32_t kWarnLevelOneUntil = 31;
        static constexpr int32_t kWarnLevelTwoAt = 32;
        static constexpr int32_t kTimerStop = 34;
        static constexpr int32_t kTurnArrowEvery = 5;  // ticks between two animations, minus one
        static constexpr int32_t kPlayAttribute = 3;
        static constexpr int32_t kTurnArrowOn = 4;
        static constexpr int32_t kTurnArrowOff = 2;
        static constexpr int32_t kTeamCheckDue = 100;
        virtual void Tick();
        void AnimateTurnArrows();

        // [SECTION] Seats, hands and columns (CardGame2Seats.cpp)
        int32_t MySeat();  // 1-4; refreshes once when unknown, 0 when still unknown
        int32_t ViewPosition(int32_t seat);
        static int32_t PartnerOf(int32_t seat);
        int32_t SeatAtViewPosition(int32_t position);  // the seat shown there; 0 when none
        void ParseRoomOptions();
        StringRef SeatedText();
        void DistributeHands();
        void BuildSeatColumns(int32_t seat, bool descending);
        StringRef HandCardIdsText(int32_t seat);
        int32_t CountMyColumns();
        void ComputeBottomCards();
        static void ShowCardFace(StringRef faceText, Ref<CardMesh>& mesh, int32_t index, int32_t count, bool bright);
        static void SetCardSprite(int32_t count, Ref<MorvaEngine::SpriteRenderer>& renderer);
        static StringRef BonusGroupText(int32_t rank, int32_t count);
        bool HasSelectedCards(int32_t seat);
        int32_t CountSelectedCards(int32_t seat);
        int32_t FindSelectedOfRank(int32_t seat, int32_t rank, bool run);
        int32_t LastIndexOfCard(int32_t seat, int32_t code);
        int32_t CountCardsOfRank(int32_t seat, int32_t rank);
        static int32_t ParseNumberAt(StringRef text, int32_t fallback);
        int32_t RoomMemberValue(int32_t index);
        static int32_t CardPoints(int32_t rank);
        HandColumn& ColumnAt(int32_t seat, int32_t column) { return handColumns->at((seat - 1) * kColumns + column); }

        // [SECTION] Seat arithmetic, shown plays and visible hands (CardGame2Plays.cpp). A
        // shown list takes at most kRowWidth cards, centred in the row (more are logged and
        // the first kRowWidth drawn); a play whose seat to beat is not 1-4 draws nothing.
        virtual void ComputeNeighbourSeats();
        static int32_t PrevSeatOf(int32_t seat);
        static int32_t NextSeatOf(int32_t seat);
        static int32_t SeatBefore(int32_t seat);
        static int32_t CardFaceIndex(int32_t number);
        static int32_t FirstSlotInRow(int32_t width, int32_t n);
        void ShowPlays(Ref<Array<StringRef>> texts);
        void ShowSeatCardRows(Ref<Array<StringRef>> texts);
        bool IsCardRowInUse(int32_t row);
        void UpdateVisibleHands();
        static void SetCardMeshFace(StringRef numberText, Ref<CardMesh>& mesh);
        // The seat panel of a view position in its open (1) or compact (else) layout.
        virtual void SetSeatPanelLayout(int32_t position, int32_t open);

        // [SECTION] Bonus groups and score rows (CardGame2Bonus.cpp). A bonus group is a
        // column of kBonusColumn or more cards, or kJokerBonus or more jokers of one kind
        // (named in the text, never laid out).
        void ShowBonusGroups();
        void LayoutBonusColumns(HandCards row, int32_t seat, int32_t position);
        static int32_t BonusBalance(int32_t seatIndex, Ints counts);
        void ApplyScoreRow(int32_t row);
        using TableRulesBase::ApplySeatScore;
        void ApplySeatScore(int32_t seat, int32_t value, int32_t kind);

        // [SECTION] Table reset and round start (CardGame2Round.cpp). ResetTable does nothing
        // until the view has drawn the table (tableDirty); auto-play survives it only in the
        // play phase.
        void ResetTable();
        void StartRound();
        virtual void OnRestart(int32_t code);
        virtual void OnTableEnter();
        virtual void OnSeated();
        void PlacePartnerMarks(int32_t columns);
        void SetFinishBadge(int32_t position, int32_t place, bool show);
        void SetActiveIfDirty(ObjectRef object, bool show);
        void ShowOptionButtonsA(bool show);
        void ShowOptionButtonsB(bool show);
        static int32_t Identity(int32_t value, bool) { return value; }
        void EmptyHook() {}

        // [SECTION] The table redraw (CardGame2Redraw.cpp): the whole table from `state`.
        // Nothing is drawn while my seat is unknown.
        static constexpr int32_t kBigWinPoints = 199;  // a partnership above this with one seat out
        static constexpr int32_t kPassVariantA = 4;
        static constexpr int32_t kPassVariantB = 30;
        static constexpr int32_t kPassVariantBelow = 51;  // a draw of 1..99 below this plays variant A
        static constexpr uint8_t kResultPhase = 3;
        void ShowStateSaved();
        void ShowState();

        // [SECTION] Turn timer, buttons, result, bottom reveal and auto-play (CardGame2State.cpp)
        static constexpr int32_t kScoreKindRound = 2;
        void SettleRound();
        void SetTurnTimer(int32_t position);
        void UpdateActionButtons(int32_t position);
        void UpdateTeamButtons();
        void UpdateTeamButtonA();
        void ShowResult(bool show);
        void RevealBottomStep();
        void AutoPlayOn();
        void AutoPlayOff();

        // [SECTION] Record handling (CardGame2Messages.cpp): every table message, queued or
        // live (the view's OnTableMessage), is one Base64 record told by its length. Peer data
        // is checked before it indexes anything: an action, auto-play or call record whose seat
        // is not 1-4, and a state whose turnSeat is not 1-4 in the play phase, are logged and
        // dropped whole (a dropped state leaves state, cards and playCounter as they were).
        static constexpr int32_t kMarkAsked = 3;    // seatMarksA/B: the seat asked
        static constexpr int32_t kPlayerIdKind = 1;  // GetSeatPlayerValue: the id itself
        static constexpr int32_t kHintPlayerState = 4;
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;
        void HandleRecord(StringRef text);
        void AfterActionRecord();
        void ShowPhase();
        void ShowOpenHands();
        int32_t GetSeatPlayerValue(int32_t index, int32_t kind);

        // [SECTION] Play voices and round end (CardGame2Voices.cpp). Each view position's
        // cards-left clip plays once while the rules object lives; a play whose position has
        // no player record plays nothing (no voice kind to name a clip by).
        static constexpr int32_t kVoiceKindAttribute = 5;
        static constexpr int32_t kLongestVoicedRank = 19;
        static constexpr int32_t kUnvoicedRank = 17;
        static constexpr int32_t kThreeVariants = 4;  // drawn 0..3
        static constexpr int32_t kAnimLayer = -1;
        static constexpr int32_t kAnimFromStart = 1;
        static constexpr int32_t kResultItemState = 1;
        virtual void PlayPlayVoice();
        void PlayTeamResultAnims();
        virtual void ShowRoundEnd();
        void RefreshSeatTotals();
        void ShowBottomOnDealCards();  // option A's two bottom cards, face up on the deal cards

        // [SECTION] Play rules and submission (CardGame2PlayRules.cpp)
        void PlaySelected();
        void PlayPartnerSelected();
        void SendPlay(bool validated);
        void SendPartnerPlay(bool validated);
        bool CheckCardText(int32_t seat, StringRef text);
        bool CanAct(int32_t seat, StringRef text);
        bool CanBeat(int32_t seat);
        bool IsRestrictedPlay(int32_t seat, int32_t n, int32_t low, int32_t signature);
        virtual void GroupHand(int32_t seat, bool descending);

        // [SECTION] Actions, calls, voices and leaving (CardGame2Actions.cpp)
        void SendAction(int32_t seat, int32_t action, int32_t value);
        void SendCall();
        void SendFlag();
        StringRef GetActionStatus(int32_t action, int32_t value, int32_t voice);
        StringRef GetCallText(int32_t kind, int32_t value, int32_t voice);
        void OnTableText(StringRef text, int32_t mode) override;
        void ToggleSeatBubble(int32_t index);
        void RequestLeave();
        void OnLeavePressed();
        void ResetSeatTimers();
        void StopDecision();
        void HideDecisionButtons();
        void ShowOwnBadge();
        StringRef EmptyText();

        // [SECTION] Hand layout, badges and card locations (CardGame2Layout.cpp)
        void LayoutMyHand();
        void LayoutPartnerHand();
        void LayoutPrevSeatHand();
        void LayoutNextSeatHand();
        void HidePartnerHand();
        void HidePrevSeatHand();
        void HideNextSeatHand();
        // The badge types of SetSeatBadge: a status text at the seat, or the own countdowns.
        enum BadgeType : int32_t
        {
            kBonusCount = 1,
            kPassBadge = 2,
            kCallBadge = 3,
            kActionBadge = 4,
            kDecideCountdown = 5,
            kSettleCountdown = 6,
            kStopDecide = 7,
            kStopBoth = 8,
        };
        void SetSeatBadge(int32_t seat, int32_t type, int32_t ticks, int32_t a, int32_t b);
        void SetCardsLocation(StringRef text, uint8_t location);
        virtual void AdvanceSeatCardsLocation(uint8_t seat);  // 10 (played) becomes 11
        static StringRef GetRankName(int32_t rank);

        // [SECTION] The view's scene objects (handed over by the view's start)
        HandCards myHandCards, partnerHandCards, prevSeatHandCards, nextSeatHandCards;
        HandCards bonusCardsPos1, bonusCardsPos2, bonusCardsPos3, bonusCardsPos4;
        Ref<Array<Ref<CardMesh>>> playedCardGrid;  // [4, playedColumns], by view position - 1
        int32_t playedColumns;
        ComponentArray extraSeatMarks, cardsLeftLabels;
        ComponentRef playButton, blockingPanel, passButton, hintLabel1, hintLabel2;
        ComponentArray optionButtonsA, optionButtonsB;
        ComponentRef teamButtonA, teamButtonB, teamButtonC;
        ComponentRef panelA, panelB, panelC, panelD;
        ComponentRef badgePanel;
        ObjectArray openHandMarks, finishBadges;
        ObjectRef resultObject;
        ObjectArray seatTimers;
        ComponentArray seatBadges;
        ComponentRef countdownLabel;
        ComponentRef partnerPlayButton, partnerPassButton;
        ObjectRef readyPanel;
        Ref<System::Object> spareRef;
        ComponentArray dealCards;
        ObjectArray seatedObjects;

        // [SECTION] The table state
        CardGame2StateRecord state;
        Ref<Array<CardGame2CardEntry>> cards;
        CardGame2Options options;
        int32_t partnerSeat, prevSeat, nextSeat;
        int32_t savedCounter;
        bool countdownRunning;
        int32_t countdownTicks;
        Ints spareSeatInts, timeoutWarned;
        bool layingOut;
        bool autoPlaying;
        int32_t viewCooldown;
        int32_t modeValue;
        int32_t turnArrowTicks;
        bool tableDirty;
        Ints cardsLeftAnnounced;
        bool resuming;
        Ref<Array<StringRef>> bonusTexts;
        Ints handIds;  // [4, 40]
        int32_t bonusShowState;
        Ints handVisible;
        int32_t bigWin;
        int32_t bonusScrollSeat, bonusScrollTicks;
        Ints seatFlashTicks;
        int32_t bottomRevealStep;
        Ints bottomFaces;
        int32_t bottomPoints;
        int32_t resumeMark;
        int32_t idleTicks;
        bool emptyHandHandled;
        int32_t myColumnCount, columnHintTicks;
        Ref<Array<StringRef>> seatTexts;
        Ints seatFlags;
        int32_t playCounter;
        int32_t diagnosticValue;
        int32_t spareCounter;  // nothing writes it; the bindings show it
        int32_t teamButtonCheck;
        Ints seatSums;
        StringRef playLog;
        Ref<Array<HandColumn>> handColumns;  // [4, 40]
        Ints seatTotals, bonusScores;
        Ints listA, listB;  // card counts by rank 0-19 of my and my partner's hand
        Positions myCardPositions, partnerCardPositions;
        StringRef roomOptionText;
        Ref<Array<Ref<SeatResult>>> seatResults;
        Ref<Array<Ref<Array<StringRef>>>> nameTables;

    protected:
        // Every record leaves through here: GameBase.SendStruct's bytes, message 5004.
        virtual void SendRecordBytes(Bytes bytes);
        template<class R>
        void SendRecord(const R& record)
        {
            SendRecordBytes(GameUtil::StructToBytes(record));
        }

    private:
        // The shared steps of the play senders, for my hand or my partner's.
        void PlayPicked(bool partner);
        void SendPicked(bool partner, bool validated);
        HandCards RowOf(int32_t seat);
        void SelectionOf(int32_t seat, int32_t& n, int32_t& low, int32_t& signature);
        void CollectSeatCards(int32_t seat, bool inHandOnly, CardGame2CardEntry (&work)[kColumns], int32_t& jokers);
        void GroupIntoColumns(int32_t seat, bool inHandOnly, bool descending);
        void LayoutHand(int32_t seat, HandCards row, int32_t side, int32_t turnPosition, Positions positions);
        void HideRow(HandCards row, int32_t count);
        void DrawPlayRow(int32_t row, StringRef text, bool bright);
        void PlayClip(StringRef name);
        StringRef ClipName(const char* head, StringRef voice, const char* middle, int32_t number);
        static bool IsSessionSeated();  // the session's seated flag, off without a session
        static bool IsSeat(int32_t seat) { return seat >= 1 && seat <= kSeatCount; }
        void RecomputeBonusScores();
        void ApplyAction(int32_t seat, int32_t action, int32_t value);
        void TakeControl(int32_t seat, int32_t partner);
        void AfterFullState();
        void EnterPlayPhase();
        void RevealHands();
        static void ShowComponent(const ComponentRef& component, bool shown);
        static void ShowObject(const ObjectRef& object, bool shown);
        static void SetBadgeText(const ComponentRef& holder, StringRef text);

        Ref<CardGame2View> m_TypedView;
        static inline Ref<CardGame2Rules> s_Current;
        static inline Ints s_SeatOrder;
    };
}
