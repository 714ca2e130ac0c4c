#pragma once
// [SECTION] AiCardGameRules: the rules and state object of the AI card table, three seats on
// one 54-card deck: bidding decides a landlord, who plays alone against the other two. The
// server decides everything; the object keeps the last record it received (state), shows it
// through the scene objects the view binds into it and sends the user's actions back as that
// record with the action's fields changed. Construction, the conversions and the resets
// (AiCardGameRules.cpp), the record intake, phases and inbound texts (AiCardMessages.cpp), the
// playing phase (AiCardPlay.cpp), the actions and the one-second tick (AiCardActions.cpp) and
// the deal result (AiCardResult.cpp).
//   - Seats 1..3 (0 none). View position 1 is the user, 2 the next seat, 3 the previous one;
//     per-position arrays are indexed position - 1, seatScores seat - 1. The own seat is the
//     base's mySeatValue; while it is 0 every conversion first runs RefreshMySeat, and an
//     unknown seat converts to 0. The same refresh takes the room's rate (levelRate, which the
//     deal's scores are multiplied by) from the user's level record when there is one. With own seat 1 a seat outside 1..3 stays as it is (so
//     indexing with it fails the step); with own seat 2 or 3 it gives 0.
//   - A hand or bottom card item given a value shows it on its card mesh at once: nothing else
//     in the scene draws a card item's value.
//   - Card values 1..54, 10000 face down. Image index: 54 for face down, else (v mod 54) - 1
//     with 0 giving 53; sprite number: 55 for face down, else v mod 54 with 0 giving 54.
//     Counter index of c = image index + 1: 14 for 54, 13 for 53, (c mod 13) - 1 with 0
//     giving 12. cardCounter holds the unseen cards per face, 13 and 14 the jokers.
//   - Phases (the record's phase byte): 0 waiting, 1 bidding starts (rewritten to 2 with
//     turnSeat := firstBidSeat), 2 bidding, 3 playing, 4 deal abandoned, 5 deal result, 10
//     choice; others only replace the state.
//   - Intake: a text that is not Base64 or not 1608 bytes is logged and dropped, the state
//     unchanged. A step's failure (a server index out of range among them) is logged as
//     kPhaseErrorHead, the phase, kPhaseErrorMiddle, the error's text, and the step ends.
//   - Sends copy state, change the named fields and go out through SendRecord (GameBase.
//     SendStruct, 5004); the acting seat is always state's turnSeat.
//   - Hints (FillHints, at the user's turn in play): none while following, where the hint and
//     the automatic action pass; leading, where a pass is refused, the lowest single card of
//     the hand. The card-AI library is never asked.
//   - Quick phrases from other players name a sound: the first part must be digits and the
//     number 0..99, else the phrase is dropped with a log line.
//   - Tick pacing: a result shows on the second tick after it arrived and ends the match three
//     ticks later; then closeCountdown (14) counts down one per tick and the view's close
//     operation runs once it has shown 0, and on every tick after.
//   - Every show and hide goes through SetObjectActive: nothing changes until objectsBound.
// Main thread only.

#include "Game/Common/Records/CardAiRecords.h"
#include "Game/Requests/TableRulesBase.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Component;
    class Object;
}

namespace game
{
    class CardItem;
    class TextLabel;
}

namespace game::aicard
{
    class AiCardGameView;

    class AiCardGameRules : public TableRulesBase
    {
        QUORAX_CLASS(AiCardGameRules, "AiCard", "AiCardGameRules", TableRulesBase)

    public:
        using ComponentRef = Ref<MorvaEngine::Component>;
        using Components = Ref<Array<ComponentRef>>;
        using CardItems = Ref<Array<Ref<CardItem>>>;
        using Labels = Ref<Array<Ref<TextLabel>>>;
        using Ints = Ref<Array<int32_t>>;
        using Longs = Ref<Array<int64_t>>;
        using Texts = Ref<Array<StringRef>>;

        static constexpr int32_t kSeats = 3;
        static constexpr int32_t kCounterSlots = 15;
        static constexpr int32_t kFaces = 13;
        static constexpr int32_t kSmallJokerSlot = 13;
        static constexpr int32_t kBigJokerSlot = 14;
        static constexpr int32_t kDeckSize = 54;
        static constexpr int32_t kFaceDown = 10000;
        static constexpr int32_t kCardBackImage = 54;
        static constexpr int32_t kCardBackSprite = 55;
        static constexpr int32_t kHandItems = 20;
        static constexpr int32_t kHints = 20;
        static constexpr int32_t kBidButtons = 4;
        static constexpr int32_t kCloseCountdown = 14;
        static constexpr int32_t kTurnCountdown = 20;
        static constexpr int32_t kSeatTimerReset = 10;  // timerTicks after a seat reset; also hides the panels
        static constexpr int32_t kCoinsKind = 4;        // GameBase.GetPlayerNumber: the coins
        static constexpr int32_t kValueKind = 1;        // the user's value kept in myPlayerValue
        static constexpr int32_t kStartValueKind = 12;  // logged at the table's start
        static constexpr int32_t kScoreKind = 2;        // GameBase.ApplyScore: scaled by the room rate
        static constexpr int32_t kPlayingState = 4;     // a player's state while a deal runs
        static constexpr int32_t kEffectsChannel = 1;
        static constexpr int32_t kPlayCue = 3;
        static constexpr int32_t kRepeatCue = 1, kSingleCue = 2;
        static constexpr int32_t kTurnSeatKind = 4, kOtherSeatKind = 2;  // ShowSeatTimer's kind
        static constexpr int32_t kMaxHint = 19;
        static constexpr int32_t kChatCooldown = 15;
        static constexpr int32_t kShownResultCards = 15;
        static constexpr int32_t kForcedResetFull = 100;
        static constexpr int32_t kForcedResetVisual = 2;
        static constexpr int32_t kMaxQuickPhrase = 99;
        static constexpr int32_t kSpreadHandOf = 20;  // a full hand starts at kFullHandX with step 35
        static constexpr int32_t kFullHandX = 40, kHandCentreX = 355, kHandStepBase = 55, kHandStep = 35;
        static constexpr int32_t kVariantDrawMax = 100, kVariantSplit = 50, kVariantLow = 4, kVariantHigh = 30;
        enum Phase : int32_t
        {
            kWaiting = 0,
            kBiddingStarts = 1,
            kBidding = 2,
            kPlaying = 3,
            kAbandoned = 4,
            kResult = 5,
            kChoice = 10,
        };
        enum HandType : int32_t
        {
            kPassHand = 0,
            kSingleHand = 1,
            kPairHand = 2,
            kClearingHand = 5,  // clears the other two rows instead of the acting one
            kLastHandType = 14,
        };
        // The base's per-seat timers: bidding and choice, then waiting.
        static constexpr int32_t kTurnLimit = 25, kTurnRepeatFrom = 15, kTurnRepeatTo = 21;
        static constexpr int32_t kWaitLimit = 40, kWaitRepeatFrom = 30, kWaitRepeatTo = 36;
        static constexpr int32_t kResultShowTick = 1, kResultEndTick = 2, kRedealTick = 2;
        static constexpr int32_t kRefreshEvery = 4;  // refreshTick above it refreshes the timers

        AiCardGameRules();

        // [SECTION] Registration and the view
        static Ref<AiCardGameRules> get_Current();
        static void SetCurrent(Ref<AiCardGameRules> rules);
        static Ref<AiCardGameRules> EnsureCurrent();  // the current object, made and registered when none
        void Release() override;  // unregisters, then releases the table
        Ref<AiCardGameView> get_View();
        void set_View(Ref<System::Object> view);
        int32_t PlayerCount() override { return kSeats; }
        StringRef GameKey() override;
        void SetObjectActive(ObjectRef object, bool active);
        void SetObjectActive(ComponentRef component, bool active);

        // [SECTION] Seats and cards
        int32_t MySeat();
        void RefreshMySeat() override;  // the base's seat, and the room's rate from the user's level
        int32_t PositionOfSeat(int32_t seat);
        int32_t SeatOfPosition(int32_t position);
        static int32_t CardImageIndex(int32_t value);
        static int32_t CardSpriteNumber(int32_t value);
        static int32_t CounterIndex(int32_t number);
        static void SplitTens(int32_t n, int32_t& tens, int32_t& ones);
        static void SetCardFace(ComponentRef card, int32_t index);
        static void ShowCardSprite(StringRef text, ComponentRef item);
        static void ShowCardTexture(StringRef text, ComponentRef item);
        static void ShowRoleTexture(int32_t kind, ComponentRef item, bool flag);
        static void SetMaterial(int32_t index, ComponentRef item);
        static bool IsMissing(Ref<MorvaEngine::Object> object);
        static void ShowCardValue(StringRef text, Ref<CardItem> item);
        static void ShowItemFace(Ref<CardItem> item);  // the item's value on its card mesh
        void ShowCardValueOn(StringRef text, Ref<CardItem> item);
        static MorvaEngine::Vector3 SpreadPosition(MorvaEngine::Vector3 origin, MorvaEngine::Vector3 step, int32_t index, int32_t count);
        void ClearTable() { ResetVisuals(); }

        // [SECTION] Resets and the table's lifetime
        void ResetSeats();
        void ResetState() override;
        void ResetVisuals();
        void EnterTable();
        void OnTableStart();
        void OnQueuedMessages();
        void StartTable() override { OnQueuedMessages(); }

        // [SECTION] Messages and phases (AiCardMessages.cpp)
        void OnTableMessage(StringRef text);
        void OnTableData(StringRef text) override { OnTableMessage(text); }
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;
        void DispatchPhase();
        void StartBidding();
        void OnTextMessage(StringRef text, int32_t kind);
        void OnTableText(StringRef text, int32_t mode) override { OnTextMessage(text, mode); }
        void OnAutoPlay(int32_t seat);
        void OnResetRequest(int32_t code);
        void RestartTable(int32_t code) override { OnResetRequest(code); }
        void RequestLeave();
        void LeaveTable();

        // [SECTION] The playing phase (AiCardPlay.cpp)
        void OnPlay();
        void FillHints();  // the user's turn in play: the hint candidates (see the header)
        void LayoutHand(bool visible, bool keepRaised);
        bool CountCardsLeft(int32_t seat);
        int32_t StrengthOf(int32_t value);
        void PlayHandSound();
        void ShowCardOnSlot(StringRef text, ComponentRef slot);

        // [SECTION] User actions and the tick (AiCardActions.cpp)
        void SendBid(int32_t value);
        void SendChoice(int32_t choice);
        void SendPass();
        void SendPlay(StringRef text);
        void PlaySelected();
        void ShowHint();
        void RaiseCards(StringRef text);
        void AutoAct(int32_t phase);
        void RefreshOwnBalance(int32_t kind);
        void RefreshTimers();
        void Tick();

        // [SECTION] The deal result (AiCardResult.cpp)
        void OnResult();
        void ShowResult();
        void OnMatchEnd();
        StringRef HandText(int32_t seat);

        // [SECTION] Where the rules reach the services (tests replace them)
        virtual void SendRecord(const AiCardRecord& record);
        virtual void PlayEffect(StringRef name);
        virtual void PlayCue(int32_t kind) { PlayCueSound(kind); }
        virtual void ApplyPlayerScore(int32_t playerIndex, int32_t score);
        virtual int32_t DrawVariant();  // 1..99

        Ref<AiCardGameView> viewCache;
        Components playedRowSelf, playedRowNext, playedRowPrev;
        CardItems bottomCardItems;
        Ref<TextLabel> closeCountdownLabel;
        Components playPhaseObjects;
        ObjectRef readyPanel;
        Components roleIcons;
        Labels seatLabels;
        Components bidButtons;
        Components landlordMarks;
        ComponentRef actionItemHint, playButton, passButton;
        ObjectRef winPanel, losePanel, specialResultPanel;
        ObjectRef redealNotice;
        CardItems handItems;
        ComponentRef choiceButtonYes, choiceButtonNo;
        Ints cardCounter;
        AiCardRecord state;
        bool resultPending, redealPending, matchOver, resultShown;
        int32_t tickCount;
        Ints cardsLeft;
        bool objectsBound;
        Ints roundScores;
        int32_t closeCountdown;
        Texts hintTexts;
        uint8_t playStarted;
        int32_t hintIndex;
        bool autoPlay;
        bool enteredPlaying;
        int32_t refreshTick;
        Ints stateResetCounts;
        Ints warnedLong;
        int32_t constOne;
        int32_t chatCooldown;
        uint8_t visualResetFlag;
        Ints resetCounts;
        Longs balanceBefore;
        Texts seatNames;
        Longs balanceAfter;

    private:
        RecordHeader& Header() { return state.header; }
        void WaitingStep();
        void BiddingStep();
        void ChoiceStep();
        void AbandonedStep();
        void ShowBidders();      // bidding steps 1 to 4
        void ShowLastBid();      // the last bid's sound, seat effect, icon and label
        void MarkTurnPlayer(int32_t position);
        void SetRoleSprite(int32_t index);
        void SetSeatLabel(int32_t index, StringRef text);
        StringRef SoundBase(int32_t index);  // head, asset prefix, separator, the seat's voice value
        void HideRow(const Components& row);
        Components RowAt(int32_t position);  // the played row of view position 1..3; another is an index error
        void HideActionItems();
        void CountSeatTimers(int32_t limit, int32_t repeatFrom, int32_t repeatTo, bool actAtLimit);
        Ref<System::Collections::Generic::List<int32_t>> SortedHand(int32_t seat);
        void ShowRemainingHand(int32_t seat, const Components& row, int32_t position);
    };
}
