#pragma once
// [SECTION] ChipGameRulesB: the rules and state object of the chip-betting game's variant B,
// the banker game, five seats, paired with ChipGameViewB. It keeps the table record, shows
// the round's phases with the scene objects the view hands over and builds the own action
// records (bid, stake, opening).
//   - Seats, view positions, card faces and the own seat's check work as in variant A
//     (ChipGameRules): seats 1-5, position ((seat - own) mod 5) + 1, the own seat 1.
//   - Table messages (HandleMessage): Base64 of a 268-byte ChipBTableRecord, checked whole
//     (bankerSeat 0-5, every hand type 0-13) before it replaces the table and the phase is
//     applied; any other length, a failing record or text that is not Base64 only hides the
//     panels. Nothing raised by peer data leaves HandleMessage.
//   - The round (ApplyTableState) runs by table.state.phase; its meaning depends on optionB3:
//     with kFourCardOrder four cards come before the banker bidding and the fifth after the
//     staking, otherwise the bidding comes first and all five cards after the staking.
//   - One table timer (turnTimer) counts seconds up to kTimerEnd; the view's two digit items
//     show kTimerEnd - seconds.
//   - ReadRoomOptions reads the digits at kOptionsFirst..kOptionsLast of the current room's
//     option text while seated (no room or text: nothing); a shorter text keeps the digits
//     read and leaves optionsLoaded.
//   - The own records go to the table through GameBase.SendRecordTo(-1, bytes), as Base64
//     table texts.
//   - Scene steps skip a missing object.
// The operations are spread over: ChipGameRulesB.cpp (life cycle, seats, options, records,
// messages, senders, texts) and ChipGameRulesBRound.cpp (phases, timer, dealing, displays,
// result lines, seat refresh, stake buttons and chips).
// Main thread only.

#include "Game/Common/Records/ChipGameRecords.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Managed/UI/Widgets/Text.h"

namespace game::chipgame
{
    class ChipGameViewB;

    class ChipGameRulesB : public NamedRulesBase
    {
        QUORAX_CLASS(ChipGameRulesB, "", "ChipGameRulesB", NamedRulesBase)

    public:
        using Bytes = Ref<Array<uint8_t>>;
        using Ints = Ref<Array<int32_t>>;
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;
        using ObjectArray = Ref<Array<ObjectRef>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using ImageArray = Ref<Array<ImageRef>>;
        using TextRef = Ref<MorvaEngine::UI::Text>;
        using TransformRef = Ref<MorvaEngine::Transform>;

        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kCardsPerHand = 5;
        static constexpr int32_t kChipsMax = 500;
        static constexpr int32_t kChipKinds = 12;
        static constexpr int32_t kStakeLevels = 5;
        static constexpr int32_t kStakeButtons = 4;
        static constexpr int32_t kHandTypes = 14;  // 0-13
        static constexpr int32_t kSendTarget = -1;
        static constexpr int32_t kOptionsFirst = 51;  // mode, optionB2, optionB3, 3 picked
        static constexpr int32_t kOptionsLast = 56;
        static constexpr int32_t kOptionsReads = 10;
        static constexpr int32_t kFourCardOrder = 3;  // optionB3 of the four-card order
        static constexpr int32_t kBidFixed = 255;     // the bid labelled with the fixed text
        static constexpr int32_t kRefreshReasonRestart = 100;
        static constexpr int32_t kResetTimerTicks = 10;
        static constexpr int32_t kBiddingTicks = 10;
        static constexpr const char* kGameName = "chipgame_b";
        static constexpr const char* kNoSeatError = "ChipGameRulesB: the own seat is not known";
        static constexpr const char* kRecordDropped = "ChipGameRulesB: a table record was dropped: ";
        static constexpr const char* kNotBase64 = "ChipGameRulesB: a table message is not Base64";
        static constexpr const char* kNoSeatAtView = "ChipGameRulesB: no seat at view position ";

        // The round's phases (table.state.phase) in the two orders.
        enum Phase : uint8_t
        {
            kPhaseWaiting = 0,
            // optionB3 = kFourCardOrder
            kFourDealt = 1,
            kFourBidding = 2,
            kFourBanker = 3,
            kFourStaking = 4,
            kFourStakingOver = 5,
            kFourFifthDealt = 6,
            kFourOpening = 7,
            kFourRevealed = 8,
            kFourSettlement = 9,
            // any other optionB3
            kFiveBidding = 1,
            kFiveBanker = 2,
            kFiveStaking = 3,
            kFiveStakingOver = 4,
            kFiveDealt = 5,
            kFiveOpening = 6,
            kFiveRevealed = 7,
            kFiveSettlement = 8,
        };
        // Action controls (HideActionPanel).
        enum ActionControl : int32_t
        {
            kControlBid = 1,
            kControlStake = 2,
            kControlOpen = 3,
        };

        ChipGameRulesB();
        int32_t PlayerCount() override { return kSeats; }
        int32_t GetPlayerCount() { return kSeats; }
        StringRef GetGameName();

        // [SECTION] Life cycle (ChipGameRulesB.cpp)
        // The current game object when it is a ChipGameRulesB, else null.
        static Ref<ChipGameRulesB> get_Current();
        static void SetCurrent(Ref<ChipGameRulesB> rules);
        static void EnsureCurrent();
        Ref<ChipGameViewB> get_ChipView();
        void set_ChipView(Ref<ChipGameViewB> view);
        void Enter();
        void Resume();
        void Release() override;
        void Unsubscribe();
        void OnChatText(StringRef text);  // the request API's text event: a chat line

        // [SECTION] Seats and view positions (ChipGameRulesB.cpp)
        int32_t OwnSeat();  // refreshed once when below 1, logged when still below 1
        int32_t SeatToView(int32_t seat);
        int32_t ViewToSeat(int32_t viewPosition);
        int32_t ViewPosOf(int32_t seat) { return SeatToView(seat); }
        bool IsSeatTaken(int32_t seatIndex);
        int32_t GetSeatPlayerNumber(int32_t seatIndex, int32_t kind);
        // 0 (logged) when no seat maps to the position.
        uint8_t GetHandTypeAtView(int32_t viewPosition);
        void LeaveOrAuto();
        int32_t OwnPlayState();

        // [SECTION] Records, options, messages and senders (ChipGameRulesB.cpp)
        void ResetRecords();
        void ReadRoomOptions();
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;
        void HandleMessage(StringRef text);
        void SendTable();
        void SendBid(int32_t bid);
        void SendStake();
        void SendShow();
        void StartBidding();
        void AdvanceFromPhase1();
        int32_t GetZero() { return 0; }
        StringRef GetBidText(int32_t bid);
        static char16_t DigitChar(int32_t digit) { return (char16_t)(digit + '0'); }
        static void SplitTensUnits(int32_t number, int32_t& tens, int32_t& units) { ChipGameRules::SplitTensUnits(number, tens, units); }
        static int32_t DigitCount(int32_t number) { return ChipGameRules::DigitCount(number); }
        static int32_t DigitValue(char16_t c) { return ChipGameRules::DigitValue(c); }
        // Card faces as variant A shows them (10000: the card back).
        static int32_t CardMeshIndex(int32_t value) { return ChipGameRules::CardMeshIndex(value); }
        static void ShowCard(StringRef text, Ref<CardMesh> slot) { ChipGameRules::ShowCard(text, slot); }
        static void ShowCardTinted(StringRef text, Ref<CardMesh> slot, bool dim) { ChipGameRules::ShowCardTinted(text, slot, dim); }
        static void SetCardImage(StringRef text, ImageRef image) { ChipGameRules::SetCardImage(text, image); }
        void EmptyHook(Ref<System::Object>) {}
        void OnTextMessage(StringRef text, int32_t kind);
        void OnTableText(StringRef text, int32_t mode) override { OnTextMessage(text, mode); }
        void OnSeatedChanged() override;
        void ForwardToView(int32_t index);
        static void SetObjectActive(ObjectRef object, bool show);
        void ShowRoundOverPanel(bool show) { SetObjectActive(roundOverPanel, show); }
        void HideRoundOverPanel() { SetObjectActive(roundOverPanel, false); }
        void PlayHandTypeAnim(ObjectRef object, int32_t number);
        void ResetSeatPanels();
        void ApplySeatScore(int32_t seat, int32_t amount, int32_t kind);
        void SetSeatCamerasBack();
        void SetSeatCamerasFront();

        // [SECTION] The round (ChipGameRulesBRound.cpp)
        static constexpr int32_t kTimerEnd = 40;
        static constexpr int32_t kShortTimer = 20;
        static constexpr int32_t kLongTimer = 35;
        static constexpr int32_t kWarnFrom = 30;     // new seconds from which the warning 1 runs
        static constexpr int32_t kWarnTwiceAt = 36;  // old seconds from which the warning 2 runs once
        static constexpr int32_t kRoundOverTicks = 39;
        static constexpr int32_t kRoundOverStart = 30;
        static constexpr int32_t kPanelResetEvery = 4;
        static constexpr int32_t kTickCounterLimit = 1000000000;
        static constexpr int32_t kBackValue = ChipGameRules::kBackValue;
        static constexpr int32_t kFourCards = 4, kFifthCard = 1;
        static constexpr float kDealFirst = 0.01f;
        static constexpr float kDealRate = 0.4f;
        static constexpr float kPendingDelay = 0.5f;
        static constexpr const char* kDealMethod = "TickDeal";
        void ApplyTableState();
        void ResetToWaiting();
        void ResetTable();
        void ShowSeatCards(int32_t seat, int32_t count, bool hidden);
        void ShowBidding();
        void ShowBanker();
        void ShowBankerBids();
        void ShowStaking();
        void EndStaking();
        void PrepareDeal(int32_t rounds);
        void PrepareDealN(int32_t rounds) { PrepareDeal(rounds); }
        void DealStep();
        void ShowOpening();
        void RevealHands();
        void ShowRoundOver();
        void OnRoundEnd();
        void ApplyScores();
        void RefreshSeats(int32_t reason);
        void ShowRoundOverLater();
        void ShowSeatResults();
        int32_t BankerMultiple();
        void LayOutSeatCards(int32_t viewPosition, int32_t handType);
        void ArmTurnTimer(bool suppress);
        void ShowTimer();
        void HideTimer();
        void OnSecondTick();
        void OnStakeButton(uint8_t level);
        void HideActionPanel(int32_t kind);
        MeshRow SlotsAt(int32_t viewPosition);
        // The phase of each step of the round in the room's order.
        uint8_t BiddingPhase() const { return optionB3 == kFourCardOrder ? kFourBidding : kFiveBidding; }
        uint8_t StakingPhase() const { return optionB3 == kFourCardOrder ? kFourStaking : kFiveStaking; }
        uint8_t OpeningPhase() const { return optionB3 == kFourCardOrder ? kFourOpening : kFiveOpening; }

        // [SECTION] Chips (ChipGameRulesBRound.cpp)
        Ints AmountToChips(int32_t amount);
        int32_t TopChipKind(int32_t amount);
        static int32_t FindNthKind(Ints counts, int32_t n, int32_t fromKind) { return ChipGameRules::FindNthKind(counts, n, fromKind); }
        void SpawnChips(Ints counts, int32_t viewPos, int32_t fromKind);
        void FlyChips(int32_t viewPos, int32_t amount);
        void CollectChips();

        // [SECTION] The view's scene objects (handed over when the view binds), in order
        MeshRow cardsAtPos1, cardsAtPos2, cardsAtPos3, cardsAtPos4, cardsAtPos5;
        ObjectRef readyButton;
        ObjectArray seatPlayerPanels;
        ObjectRef roundOverPanel;
        ObjectArray seatReadyMarks;
        ObjectArray seatStakeMarks;  // by view position itself (1-5); entry 0 is no seat
        ObjectRef chipPrefab;
        TransformRef chipParent;
        ObjectArray chipPool;  // made here, not handed over
        ObjectArray flyingCards;
        TransformRef deckPoint;
        TextRef tableText;
        ObjectArray stakeButtons;
        ObjectRef stakePanel, stakePanelB2;
        ComponentRef bidPanel;
        ComponentRef showButton;
        ObjectArray bankerMarks;
        ObjectRef bidPanelB3;
        ComponentArray bidLabels;
        ObjectRef timerObject;
        ObjectArray seatAutoMarks;
        ObjectArray seatWaitMarks;
        ObjectArray seatResultMarks;
        ObjectArray groupedSlots1, groupedSlots2, groupedSlots3, groupedSlots4, groupedSlots5;
        ObjectArray plainSlots1, plainSlots2, plainSlots3, plainSlots4, plainSlots5;
        ImageArray seatAvatarImages;

        // [SECTION] The table state
        Ints chipThresholds, chipThresholdsB2;
        ChipBTableRecord table;
        ChipBBidRecord bidRecord;
        ChipBStakeRecord stakeRecord;
        ChipBShowRecord showRecord;
        ChipBRoomOptions roomOptions;
        int32_t cardBase;
        bool roundOver;
        bool roundOverTimerOn;
        bool spareFlag;
        int32_t chipCount;
        bool dealing;
        bool dealRoundPending;
        StringRef dealOrder;
        int32_t dealSeatCount, dealIndex, dealRound, dealRounds, dealCardSlot;
        bool dealSkipTick;
        int32_t tickCounter;
        bool needsRestore;
        int32_t ownKind14Number;
        int32_t panelResetTicks;
        int32_t viewLevel;
        int32_t viewCountdown;
        uint8_t selectedStake;
        int32_t optionB3;
        int32_t optionB2;
        bool readyAllowed;
        bool optionsLoaded;
        bool timerSoundPlayed;
        bool phaseTimerStarted;
        Ints seatResultShown;
        Ref<Array<StringRef>> seatTexts;
        Ints seatScores;
        int32_t optionsReadsLeft;
        int32_t bidPending, showPending;
        Ints readyPlayed;
        SeatState roundOverTimer;
        ChipTurnTimer turnTimer;

        // Non-decreasing: the stake amounts in the first five entries, then the breakdown's thresholds.
        static constexpr int32_t kThresholdCount = 12, kThresholdCountB2 = 13;
        static constexpr int32_t kChipThresholds[kThresholdCount] = { 1, 2, 5, 10, 20, 500, 500, 5000, 5000, 50000, 50000, 500000 };
        static constexpr int32_t kChipThresholdsB2[kThresholdCountB2] = { 1, 2, 3, 4, 5, 10, 20, 30, 40, 50, 100, 200, 500 };

    private:
        bool CheckTable(const ChipBTableRecord& record);
        ChipBSeatEntry& SeatEntry(int32_t seat) { return table.seats->at(seat - 1); }
        SeatState& StateAtView(int32_t viewPosition) { return get_SeatStates()->at(viewPosition - 1); }
        void SetSeatCameraDepth(int32_t viewPosition, float depth);
        void SetCameraDepths(float depth);
        void ShowRestoredMarks();
        void ShowFourCards();
        void ShowWaitMarks(bool forBid);
        void ShowHandType(int32_t seat);
        void PlayHandTypeAnimName(ObjectRef object, StringRef bidText);
        void ScaleSeatPanels();
        void ShowObject(const ComponentRef& component, bool shown);
        ObjectArray GroupedRow(int32_t viewPosition);
        ObjectArray PlainRow(int32_t viewPosition);

        Ref<ChipGameViewB> chipView;
        Ref<System::Action<StringRef>> m_TextHandler;
    };
}
