#pragma once
// [SECTION] ShedGameRules: the rules and state object of card table game 1, one per table,
// paired with its table view. It keeps the table state the server sends (table messages of
// code 5004, Base64 of the records in ShedRecords.h, told apart by their length), shows the
// phases on the view's card items and controls, and sends the local player's plays and
// automatic-play switches. The server deals, judges and scores; the rules only drive the
// controls and the hint (ShedCardLogic).
//   - One class template over the seat count S (3 or 2); what differs between the variants
//     is in ShedVariant<S>. Registered in namespaces "Shed3" and "Shed2".
//   - Seats: server seats 1..S; view position 1 is the local player, then in turn order.
//     While my seat is unknown (0) every conversion gives 0 and the seat is skipped.
//   - The first use of the type (or the first constructor) makes and registers one object;
//     this never runs again, even after that object is released.
//   - Seat numbers from a message (notice seat, turn seat, last player, the seat of a
//     histogram or count) outside 1..S skip the step that uses them, with a log line.
//   - The view is reached through IShedTableView, which the table view implements.
//   - Table messages that came before the table was bound are handled once: a resumed table
//     takes them when it binds (OnTableReady) and OnResume shows the result; a fresh table
//     takes them at the end of OnResume, after its table reset.
// Main thread only.

#include "Game/Common/GameText.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Games/CardGame1/ShedCardLogic.h"
#include "Game/Common/Records/ShedRecords.h"

namespace MorvaEngine
{
    class GameObject;
    class Object;
    class Renderer;
    namespace UI
    {
        class Text;
    }
}

namespace game
{
    class CardItem;
    class UiItem;

    // [SECTION] What the rules ask of the table view
    class IShedTableView
    {
        QUORAX_INTERFACE(IShedTableView, "", "IShedTableView")

    public:
        using StringRef = Ref<System::String>;
        using ObjectRef = Ref<MorvaEngine::GameObject>;
        struct Table
        {
            void (*OnMessageReceived)(QuoraxObject* self);
            void (*SetCenterObjectVisible)(QuoraxObject* self, bool visible);
            void (*SetSeatPanelsState)(QuoraxObject* self, int32_t state);
            void (*SetSeatViewsState)(QuoraxObject* self, int32_t state);
            void (*ResetPlayRow)(QuoraxObject* self, int32_t row);
            void (*ShowPlay)(QuoraxObject* self, int32_t index, StringRef cards, StringRef kind);
            void (*ShowSeatEffect)(QuoraxObject* self, int32_t position, int32_t effect, int32_t variant);
            void (*ShowPlayEffect)(QuoraxObject* self, int32_t handType, int32_t index);
            void (*PopIn)(QuoraxObject* self, ObjectRef target);
            void (*OnTableCleared)(QuoraxObject* self);
            void (*OnRoundEnd)(QuoraxObject* self);
            void (*ShowSettlementResult)(QuoraxObject* self, int32_t mySeat);
            void (*CheckFirstSeatFlag)(QuoraxObject* self);
            void (*ClearSeatGridCell)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { Self<C>(self)->OnMessageReceived(); },
            [](QuoraxObject* self, bool visible) { Self<C>(self)->SetCenterObjectVisible(visible); },
            [](QuoraxObject* self, int32_t state) { Self<C>(self)->SetSeatPanelsState(state); },
            [](QuoraxObject* self, int32_t state) { Self<C>(self)->SetSeatViewsState(state); },
            [](QuoraxObject* self, int32_t row) { Self<C>(self)->ResetPlayRow(row); },
            [](QuoraxObject* self, int32_t index, StringRef cards, StringRef kind) { Self<C>(self)->ShowPlay(index, cards, kind); },
            [](QuoraxObject* self, int32_t position, int32_t effect, int32_t variant) { Self<C>(self)->ShowSeatEffect(position, effect, variant); },
            [](QuoraxObject* self, int32_t handType, int32_t index) { Self<C>(self)->ShowPlayEffect(handType, index); },
            [](QuoraxObject* self, ObjectRef target) { Self<C>(self)->PopIn(target); },
            [](QuoraxObject* self) { Self<C>(self)->OnTableCleared(); },
            [](QuoraxObject* self) { Self<C>(self)->OnRoundEnd(); },
            [](QuoraxObject* self, int32_t mySeat) { Self<C>(self)->ShowSettlementResult(mySeat); },
            [](QuoraxObject* self) { Self<C>(self)->CheckFirstSeatFlag(); },
            [](QuoraxObject* self) { Self<C>(self)->ClearSeatGridCell(); },
        };
        void OnMessageReceived() { QuoraxTable().OnMessageReceived(QuoraxThis()); }
        void SetCenterObjectVisible(bool visible) { QuoraxTable().SetCenterObjectVisible(QuoraxThis(), visible); }
        void SetSeatPanelsState(int32_t state) { QuoraxTable().SetSeatPanelsState(QuoraxThis(), state); }
        void SetSeatViewsState(int32_t state) { QuoraxTable().SetSeatViewsState(QuoraxThis(), state); }
        void ResetPlayRow(int32_t row) { QuoraxTable().ResetPlayRow(QuoraxThis(), row); }
        void ShowPlay(int32_t index, StringRef cards, StringRef kind) { QuoraxTable().ShowPlay(QuoraxThis(), index, cards, kind); }
        void ShowSeatEffect(int32_t position, int32_t effect, int32_t variant) { QuoraxTable().ShowSeatEffect(QuoraxThis(), position, effect, variant); }
        void ShowPlayEffect(int32_t handType, int32_t index) { QuoraxTable().ShowPlayEffect(QuoraxThis(), handType, index); }
        void PopIn(ObjectRef target) { QuoraxTable().PopIn(QuoraxThis(), target); }
        void OnTableCleared() { QuoraxTable().OnTableCleared(QuoraxThis()); }
        void OnRoundEnd() { QuoraxTable().OnRoundEnd(QuoraxThis()); }
        void ShowSettlementResult(int32_t mySeat) { QuoraxTable().ShowSettlementResult(QuoraxThis(), mySeat); }
        void CheckFirstSeatFlag() { QuoraxTable().CheckFirstSeatFlag(QuoraxThis()); }
        void ClearSeatGridCell() { QuoraxTable().ClearSeatGridCell(QuoraxThis()); }
    };

    // [SECTION] The table phases and the numbers both variants use
    enum class ShedPhase : int32_t
    {
        Waiting = 0,
        Dealt = 1,
        Playing = 2,
        RoundOver = 3,
        Closing = 4,
    };

    struct ShedNumbers
    {
        static constexpr int32_t kHandSize = 16;
        static constexpr int32_t kFaceDown = 10000;
        static constexpr int32_t kBackFace = 54;      // the mesh face of a face-down card
        static constexpr int32_t kBackSprite = 55;    // its sprite and texture number
        static constexpr int32_t kHandStartX = -280;
        static constexpr int32_t kHandSpacing = 30;
        // How far a raised hand card stands above the hand on a table without a card picker
        // (the flat table's units, screen points at its camera's scale).
        static constexpr float kRaisedLift = 30.0f;
        static constexpr int32_t kPassEffect = 4;
        static constexpr int32_t kPassVariantLow = 4;
        static constexpr int32_t kPassVariantHigh = 30;
        static constexpr int32_t kPassDrawSplit = 51;  // draws below it take the low variant
        static constexpr int32_t kTurnEffect = 4;
        static constexpr int32_t kWaitEffect = 2;
        static constexpr int32_t kPlayCue = 3;
        static constexpr int32_t kHighlightPass = 2;
        static constexpr int32_t kScoreKind = 0;
        static constexpr int32_t kCoinsKind = 4;
        static constexpr int32_t kSeatKind = 1;
        static constexpr int32_t kStateKind = 3;
        static constexpr int32_t kVoiceKind = 5;
        static constexpr int32_t kLoggedKind = 12;
        static constexpr int32_t kResumeKind = 14;
        static constexpr int32_t kLeavingState = 4;
        static constexpr int32_t kExitCodeSecond = 2;
        static constexpr int32_t kExitCodeFirst = 1;
        static constexpr int32_t kRoomStateFull = 100;
        static constexpr int32_t kCountdownStart = 30;
        static constexpr int32_t kCountdownEnd = 39;
        static constexpr int32_t kCountdownShown = 40;  // the label shows kCountdownShown - value
        static constexpr int32_t kMarkTickLast = 5;     // the tick counts 0..5: the auto-play marks every sixth second
        static constexpr int32_t kNoSeat = -1;
    };

    template<int32_t S>
    struct ShedVariant;
    template<>
    struct ShedVariant<3>
    {
        static constexpr bool kTwoSeat = false;
        static constexpr int32_t kTurnValue = 24;
        static constexpr const char* kLabelMode = "shed3_labels";
    };
    template<>
    struct ShedVariant<2>
    {
        static constexpr bool kTwoSeat = true;
        static constexpr int32_t kTurnValue = 14;
        static constexpr const char* kLabelMode = "shed2_labels";
        static constexpr const char* kLabelModeMarked = "shed2_labels_pair";
        static constexpr const char* kRuleMarker = "pair";  // in the room record's rule text
        static constexpr const char* kVariantText = "shed2";
    };

    template<int32_t S>
    class ShedGameRules : public TableRulesBase
    {
        QUORAX_CLASS(ShedGameRules, S == 3 ? "Shed3" : "Shed2", "ShedGameRules", TableRulesBase)

    public:
        using Variant = ShedVariant<S>;
        using State = ShedTableState<S>;
        using Message = ShedPlayMessage<S>;
        using CardRef = Ref<CardItem>;
        using CardRow = Ref<Array<CardRef>>;
        using ObjectRow = Ref<Array<ObjectRef>>;
        using TextRef = Ref<MorvaEngine::UI::Text>;
        static constexpr int32_t kSeats = S;
        static constexpr const char* kPlayMarker = "play";  // the play kind of a thrown play

        ShedGameRules();

        // [SECTION] Life cycle and access
        static Ref<ShedGameRules> get_Instance();
        static void EnsureType();  // the one-time type initialisation
        // Makes and registers a rules object of this variant unless the current one is.
        static void EnsureCurrent();
        static void Register(Ref<ShedGameRules> rules);
        void Unregister();
        void Release() override { Unregister(); }
        Ref<System::Object> get_TableView();
        void set_TableView(Ref<System::Object> view);
        int32_t PlayerCount() override { return S; }
        int32_t GetMySeat();
        void ResetTableData();
        void OnTableReady();
        void OnSeated();
        void OnExitClicked();
        void RequestLeave();
        void OnTableText(StringRef text, int32_t mode) override;
        void SetCardsTouchable(bool enabled);

        // [SECTION] Seats and cards on the table
        int32_t ToViewPosition(int32_t seat);
        int32_t FromViewPosition(int32_t position);
        static int32_t PreviousSeat(int32_t seat);
        static int32_t ToMeshIndex(int32_t value);
        static int32_t ToSpriteNumber(int32_t value);
        static int32_t CenterStart(int32_t start, int32_t spacing, int32_t maxCount, int32_t count);
        static int32_t SlotOffset(int32_t count, int32_t index);
        // For the view; a member template, so that the three-seat rules' explicit instantiation leaves it out.
        template<int32_t T = S>
            requires(T == 2)
        static StringRef GetVariantText() { return Text(ShedVariant<T>::kVariantText); }
        void ShowCardMesh(StringRef valueText, CardRef slot);
        void SetCardItem(StringRef valueText, CardRef slot);
        void ShowCardSprite(StringRef valueText, ObjectRef slot);
        void ShowCardTexture(StringRef valueText, ObjectRef slot);
        void SetCardFace(ObjectRef object, int32_t value);
        static void SetActive(ObjectRef object, bool on);
        static void SplitDigits(int32_t value, int32_t& tens, int32_t& ones);
        static void SetPooledMaterial(int32_t index, Ref<MorvaEngine::Renderer> renderer);
        static bool IsMaterialPooled(Ref<MorvaEngine::Object> object);
        CardRow PlayRow(int32_t row);  // 1..S; null for any other
        // The first, second or third of a per-position trio by index 0..S-1; none for any other.
        template<class R>
        static R OfPosition(int32_t index, const R& first, const R& second, const R& third)
        {
            return index == 0 ? first : index == 1 ? second : index == 2 && S == 3 ? third : R();
        }

        // [SECTION] Card operations on the table state
        StringRef GetSeatHistogram(int32_t seat);
        StringRef FindRun(int32_t seat, int32_t width, int32_t length, int32_t above);
        StringRef FindBeatingPlay(int32_t seat);
        void RecordMyPlay(StringRef histogram, StringRef cardsText);
        bool IsPlayAllowed(StringRef histogram);
        StringRef HistogramToCards(int32_t seat, StringRef histogram);
        StringRef GetRaisedCardsText();
        void RaiseCards(StringRef cardsText);
        void AutoSelect();
        // A hand card tapped on a table without a card picker: raised, or lowered when it was.
        void ToggleHandCard(Ref<CardItem> card);

        // [SECTION] Hand layout and announcements
        void LayOutHand(bool visible, int32_t startX, int32_t spacing, int32_t maxCount, int32_t count, int32_t sortMode);
        void ShowSeatCards(int32_t seat, CardRow slots);
        void ShowSeatCardSprites(int32_t seat, ObjectRow slots);
        void RevealHands(int32_t turnSeat);
        void ShowRoundResult(int32_t winnerSeat, bool show);
        int32_t HighlightSeat(int32_t seat, int32_t kind);
        void AnnouncePlay();
        StringRef PlayClipName();  // the announcement of state.myPlay; "" for none

        // [SECTION] Table messages, phases and turn flow
        void OnTableMessage(StringRef text);
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;
        void ApplyPhase();
        void ResetRound();
        bool StartRoomEnd();
        void ClearTable();
        void ShowDealtHands();
        void ShowPlayingState();
        void SetTurnControls(bool mark, bool setPlaying);
        Message BuildPlayMessage(StringRef cardsText, bool withCards);
        void SendPlay(StringRef cardsText, bool withCards);
        void PlayRaisedCards();
        void OnResume();
        void OnRoomStateChanged(int32_t code) override;

        // [SECTION] Settlement, second tick and automatic play
        void ShowRoundOver();
        void ShowSettlement(bool show);
        void ApplySeatScore(int32_t seat, int32_t delta, int32_t kind);
        void RestoreSeatScore(int32_t seat);
        void OnSecondTick();
        void ShowAutoPlayMarks();
        void StartAutoPlay();
        void StopAutoPlay();
        ShedAutoPlayNotice MakeNotice(bool on);

        // [SECTION] Scene references (set by the view) and state
        Ref<System::Object> tableViewCache;
        CardRow handCards;
        CardRow playRow0, playRow1, playRow2;
        Ref<Array<TextRef>> cardsLeftLabels;
        ObjectRef turnControls, turnButton, passButton, followButton, playButton, readyButton;
        ObjectRef settlementPanel, extraPanel, winBanner, loseBanner;
        Ref<Array<Ref<UiItem>>> resultCountLabels;
        ObjectRow resultCountMarks;
        ObjectRef settlementExtraA, settlementExtraB;
        TextRef countdownLabel;
        ObjectRow passMarks;
        ObjectRef auxObject;
        State state;
        ShedCardSet cardSet;
        ShedAutoPlayNotice lastNotice;
        int32_t savedSeat;
        int32_t sortByCount;
        bool roundOver;
        bool settlementShown;
        bool resumePending;
        int32_t autoPlayMarkTick;
        ShedInts spareSeatValues;
        int32_t layoutOption;
        bool handLaidOut;
        int32_t chatCooldown;
        ShedInts roundTotals;
        ShedInts seatCountersA, seatCountersB;
        Ref<Array<int64_t>> seatCoins;
        Ref<Array<StringRef>> seatNames;
        SeatState seatTemplate;
        int32_t countdownActive;
        int32_t countdownValue;
        int32_t resumeValue;  // two-seat only

        static inline bool s_TypeReady;

    private:
        Ref<IShedTableView> View();
        bool SeatInRange(int32_t seat, const char* what);
        int32_t MySeatOrLog();
        bool MyTurn();
        int32_t CardsLeft(int32_t seat);
        ShedLastPlay LastPlay() const;
        ShedLastPlay MyPlay() const;
        void LayOutMyHand();
        void ShowOpponentCounts();
        void GiveTurnValue(int32_t position);
        void ShowPlayInRows(int32_t position, StringRef text, int32_t draw);
        void RevealInRow(int32_t position);
        void HideFollowButton();
        void ShowFollowIfFollowing();
        void EvaluateRaisedCards(bool recordAlways);
        void SwitchAutoPlay(int32_t mySeat, bool on);  // my flags, the indicator and the notice
        void ReplaceState(ShedBytes bytes);
        void ReplaceCards(ShedBytes bytes);
    };

    extern template class ShedGameRules<3>;
    extern template class ShedGameRules<2>;
    using ShedGameRules3 = ShedGameRules<3>;
    using ShedGameRules2 = ShedGameRules<2>;
}
