#pragma once
// [SECTION] ChipGameRules: the rules and state object of the chip-betting game's variant A,
// five seats, paired with ChipGameView. It keeps the server's table record and the last record
// of each action, applies each table message to the table's scene objects (handed over by the
// view when it binds) and builds the own action records.
//   - Type initialisation (EnsureType) runs once per process, before the first get_Instance,
//     Register or constructor goes on: when no ChipGameRules is current it creates one and
//     registers it. It never runs again, also not once that object is unregistered.
//   - The own seat comes from the base; a seat below 1 runs RefreshMySeat and asks again, and
//     one still below 1 is logged once per operation (kNoSeatError), which then goes on.
//   - Seats are 1-5, per-seat arrays indexed seat - 1; view position ((seat - own) mod 5) + 1
//     (the own seat 1), per-position arrays indexed position - 1.
//   - Table messages (HandleMessage): Base64 of one record told by its byte length (4 look,
//     8 fold, 12 show, 24 stake, 36 compare, 268 table). A record is checked whole before
//     anything is stored: every seat 1-5, round/nextSeat/finishing 0-255, winner and target
//     0-5; a failing record, text that is not Base64 or bytes that do not convert are logged
//     and dropped with the table unchanged. Nothing raised by peer data leaves HandleMessage.
//   - The own action records go to the table through GameBase.SendRecordTo(-1, bytes), as
//     Base64 table texts. Byte-range fields of a sent record pass System.Convert.ToByte.
//   - ReadRoomOptions reads the digits at kOptionsFirst..kOptionsLast of the current room's
//     option text while seated (no room or text: nothing); a shorter text keeps the digits
//     read and leaves optionsLoaded.
//   - Chips are pooled: at most kChipsMax objects per table, hidden and reused after a reset.
//   - Scene steps skip a missing object (the operation goes on with the next one).
// The operations are spread over: ChipGameRules.cpp (life cycle, seats, options, senders),
// ChipGameMessages.cpp (messages, table phases, ticks, the turn clock), ChipGameCards.cpp
// (card faces, dealing, hands), ChipGameStakes.cpp (stake buttons, action buttons, labels,
// chips), ChipGameSeats.cpp (seats, marks, reset, settlement, showcase, cameras, table texts).
// Main thread only.

#include "Game/Common/Records/ChipGameRecords.h"
#include "Game/Requests/TableRulesBase.h"

namespace MorvaEngine
{
    class Component;
    class SpriteRenderer;
    class TextMesh;
    class Transform;
    namespace UI
    {
        class Button;
        class Image;
    }
}

namespace game
{
    class CardMesh;
    class UiItem;
}

namespace game::chipgame
{
    class ChipCardFlight;
    class ChipGameView;

    // The turn clock's two values.
    struct ChipTurnTimer
    {
        QUORAX_STRUCT(ChipTurnTimer, "", "ChipTurnTimer")
        int32_t active;
        int32_t seconds;
    };

    class ChipGameRules : public NamedRulesBase
    {
        QUORAX_CLASS(ChipGameRules, "", "ChipGameRules", NamedRulesBase)

    public:
        using Bytes = Ref<Array<uint8_t>>;
        using Ints = Ref<Array<int32_t>>;
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;
        using ObjectArray = Ref<Array<ObjectRef>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using ButtonRef = Ref<MorvaEngine::UI::Button>;
        using ImageArray = Ref<Array<ImageRef>>;
        using TextMeshRef = Ref<MorvaEngine::TextMesh>;
        using TransformRef = Ref<MorvaEngine::Transform>;

        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kCardsPerHand = 5;
        static constexpr int32_t kChipsMax = 500;
        static constexpr int32_t kChipKinds = 12;
        static constexpr int32_t kSendTarget = -1;
        static constexpr int32_t kOptionsFirst = 51;  // mode, optionB2, optionB3, 3 picked, optionB4, optionB1
        static constexpr int32_t kOptionsLast = 58;
        static constexpr int32_t kOptionsReads = 10;
        static constexpr int32_t kKindNickname = 0;
        static constexpr int32_t kKindExtraText = 1;
        static constexpr int32_t kKindComposedText = 2;
        static constexpr int32_t kKindPlayState = 3;
        static constexpr int32_t kKindCoins = 4;
        static constexpr int32_t kKindVoice = 5;
        static constexpr int32_t kKindLevel = 7;
        static constexpr int32_t kKindTime = 8;
        static constexpr int32_t kKindSeatedLog = 12;
        static constexpr int32_t kKindOwnNumber = 14;
        static constexpr int32_t kKindPlayerId = 1;
        static constexpr int32_t kKindUserId = 1;
        static constexpr int32_t kPlayStateLeaving = 2;
        static constexpr int32_t kExitAuto = 2;
        static constexpr int32_t kExitLeave = 1;
        static constexpr int32_t kExitQuit = 0;
        static constexpr const char* kGameName = "chipgame";
        static constexpr const char* kNoSeatError = "ChipGameRules: the own seat is not known";

        // Player states (attribute kind 3) as the table reads them.
        enum PlayState : int32_t
        {
            kStateNoPlayer = -1,
            kStateWaiting = 0,
            kStateReady = 1,
            kStatePlaying = 2,
            kStateAuto = 3,
        };
        // Table phases (table.state.phase).
        enum Phase : uint8_t
        {
            kPhaseWaiting = 0,
            kPhaseAnte = 1,
            kPhaseDealing = 2,
            kPhaseStaking = 3,
            kPhaseSettlement = 4,
        };
        // compareResult of a seat entry.
        static constexpr uint8_t kCompareLost = 1;
        static constexpr uint8_t kCompareWon = 2;
        static constexpr int32_t kRefreshReasonRestart = 100;

        ChipGameRules();
        int32_t PlayerCount() override { return kSeats; }
        StringRef GetGameName();

        // [SECTION] Life cycle (ChipGameRules.cpp)
        // The current game object when it is a ChipGameRules, else null.
        static Ref<ChipGameRules> get_Instance();
        static void Register(Ref<ChipGameRules> rules);
        static void EnsureType();  // the one-time type initialisation
        static void EnsureCurrent();
        Ref<ChipGameView> get_ChipView();
        void set_ChipView(Ref<ChipGameView> view);
        void Enter();
        void Resume();
        void Release() override;
        void Unsubscribe();
        void OnChatText(StringRef text);  // the request API's text event: a chat line

        // [SECTION] Seats and view positions (ChipGameRules.cpp)
        int32_t OwnSeat();  // refreshed once when below 1, logged when still below 1
        int32_t SeatToView(int32_t seat);
        int32_t ViewToSeat(int32_t viewPosition);
        int32_t ViewPosOf(int32_t seat) { return SeatToView(seat); }
        int32_t ViewPosOf2(int32_t seat) { return SeatToView(seat); }
        bool IsSeatTaken(int32_t seatIndex);
        int32_t GetSeatPlayerNumber(int32_t seatIndex, int32_t kind);
        uint8_t GetHandTypeAtView(int32_t viewPosition);
        // The seat arithmetic of both variants: the own seat (refreshed once, else logged with
        // the error text), seat and view position for that own seat (0 outside 1-5), a taken
        // seat and a seat's player number.
        static int32_t OwnSeatOf(TableRulesBase& rules, const char* noSeatError);
        static int32_t SeatToViewFor(int32_t own, int32_t seat);
        static int32_t ViewToSeatFor(int32_t own, int32_t viewPosition);
        static bool IsSeatTakenAt(TableRulesBase& rules, int32_t seatIndex);
        static int32_t SeatPlayerNumberAt(TableRulesBase& rules, int32_t seatIndex, int32_t kind);
        void LeaveOrAuto();
        int32_t OwnPlayState();

        // [SECTION] Records and options (ChipGameRules.cpp)
        void ResetRecords();
        void ReadRoomOptions();
        void ClearRoundFlags();
        void SendLook();
        void SendFold();
        void SendStake(int32_t amount);
        void SendCompare(int32_t targetPosition, int32_t mode);
        void SendShow();
        void SendTable();

        // [SECTION] Small number helpers
        static void SplitTensUnits(int32_t number, int32_t& tens, int32_t& units);
        static int32_t DigitCount(int32_t number);
        static int32_t DigitValue(char16_t c) { return (int32_t)c - '0'; }
        void EmptyHook(Ref<System::Object>) {}

        // [SECTION] Messages, phases, ticks and the turn clock (ChipGameMessages.cpp)
        static constexpr int32_t kResultCountdown = 5;
        static constexpr int32_t kBannerAt = 3;
        static constexpr int32_t kSeatTimerLimit = 35;
        static constexpr int32_t kWarnAbove = 24;
        static constexpr int32_t kWarnTwiceAt = 32;
        static constexpr int32_t kRoundOverTicks = 39;
        static constexpr int32_t kResetTimerTicks = 10;
        static constexpr int32_t kTickCounterLimit = 1000000000;
        static constexpr int32_t kShortTurnSeconds = 20;
        static constexpr int32_t kLongTurnSeconds = 35;
        static constexpr int32_t kQuickOption = 3;  // optionB3 of the quick turn clock
        static constexpr uint8_t kQuickLongPhase = 7;
        static constexpr uint8_t kSlowShortPhase = 6;
        static constexpr int32_t kReadyAnimValue = 1;
        static constexpr const char* kRecordDropped = "ChipGameRules: a table record was dropped: ";
        static constexpr const char* kNotBase64 = "ChipGameRules: a table message is not Base64";
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;
        void HandleMessage(StringRef text);
        void ApplyTableState();
        void ResetToWaiting();
        void OnSecondTick();
        void OnTurnTick();
        void ArmTurnTimer(bool skip);
        void QuitTable();
        void OnLook();
        void OnFold();
        void OnStake();
        void OnCompare();
        void OnShow();
        void UpdateReadyButton();

        // [SECTION] Cards and dealing (ChipGameCards.cpp)
        static constexpr int32_t kBackValue = 10000;
        static constexpr int32_t kBigCardNone = 255;
        static constexpr int32_t kDealRounds = 5;
        static constexpr char16_t kDealSeparator = u'_';
        static constexpr float kDealFirst = 0.01f;
        static constexpr float kDealRate = 0.2f;
        static constexpr const char* kDealMethod = "TickDeal";
        static constexpr const char* kBackText = "10000";
        static int32_t CardMeshIndex(int32_t value);
        static int32_t CardSpriteNumber(int32_t value);
        static int32_t BigCardIndex(int32_t value);
        static void ShowCard(StringRef text, Ref<CardMesh> slot);
        static void ShowCardTinted(StringRef text, Ref<CardMesh> slot, bool dim);
        static void SetCardImage(StringRef text, ImageRef image);
        static void SetCardSprite(StringRef text, Ref<MorvaEngine::SpriteRenderer> renderer);
        static void SetBigCardImage(int32_t value, ImageRef image);
        MeshRow SlotsAt(int32_t viewPosition);
        void PrepareDeal(int32_t rounds);
        void PrepareDealN(int32_t rounds) { PrepareDeal(rounds); }
        void DealFive();
        void DealStep();
        // One card of a deal (both variants): the flying card at `index` shown at the deck with
        // its slot (false when there is none); the position it flies to by the deal order; its
        // flight aimed at the slot with the card text shown on arrival and started.
        static bool LaunchCard(const ObjectArray& cards, int32_t index, const TransformRef& deck, int32_t slot, Ref<ChipCardFlight>& flight);
        static int32_t DealTarget(StringRef order, int32_t index);
        static void AimFlight(const Ref<ChipCardFlight>& flight, int32_t target, const MeshRow& slots, int32_t slot, StringRef text, bool last);
        void ShowSeatCards(int32_t seat, int32_t count, int32_t value, int32_t offset, bool backsForOthers);
        void ShowHands();
        void ShowAllHands();

        // [SECTION] Stakes, buttons, labels and chips (ChipGameStakes.cpp)
        static constexpr int32_t kStakeButtonsScaled = 5;
        void ShowStakeButtons(bool looked);
        void OnStakeButton(uint8_t level);
        void ShowStakingTurn();
        void HideActions();
        void StyleButton(ButtonRef button, StringRef animation, bool disabled);
        void ShowAnte();
        void FlyChips(int32_t viewPos, int32_t amount);
        Ints AmountToChips(int32_t amount);
        // The chip counts of an amount as `step(a, kind, unit)` picks the kind and one chip's
        // value for what is left: c[k] chips of kind k (1-12), c[0] the number of kinds used. A
        // step that covers nothing ends the breakdown.
        template<class Step>
        static Ints CountChips(int32_t amount, Step step)
        {
            Ints counts = Array<int32_t>::New(kChipKinds + 1);
            bool used[kChipKinds + 1] = {};
            for (int32_t a = amount; a > 0;)
            {
                int32_t kind = 0, unit = 1;
                step(a, kind, unit);
                const int32_t n = a / unit;
                if (n == 0)
                    break;  // thresholds that cover nothing would loop forever
                counts->at(kind) += n;
                used[kind] = true;
                a -= n * unit;
            }
            for (int32_t k = 1; k <= kChipKinds; ++k)
                counts->at(0) += used[k] ? 1 : 0;
            return counts;
        }
        // One step of the breakdown: the kind taken for the remaining amount and the part one chip covers.
        static void ChipBreakdownStep(int32_t amount, Ints thresholds, int32_t& kind, int32_t& unit);
        static int32_t TopChipKind(int32_t amount);
        static int32_t FindNthKind(Ints counts, int32_t n, int32_t fromKind);
        void SpawnChips(Ints counts, int32_t viewPos, int32_t fromKind);
        static void SetChipKind(int32_t kind, ObjectRef chip);
        void CollectChips();
        // The chips of the breakdown `counts` taken from a table's pool (made when missing, at
        // most kChipsMax, copies of the prefab), highest kind first from `fromKind`.
        static void SpawnPooledChips(ObjectArray& pool, int32_t& count, ObjectRef prefab, TransformRef parent, Ints counts,
                                     int32_t viewPos, int32_t fromKind, float scale);
        static void CollectPooledChips(const ObjectArray& pool, int32_t count);
        static constexpr float kChipScale = 20.0f;
        void UpdateLabels();
        // The two looks of a toggled button: the value stored in the item; -2 takes clicks.
        static constexpr int32_t kShadowClickable = -2;
        void SetShadowOn(Ref<UiItem> item, StringRef animation, int32_t value);
        void SetShadowOff(Ref<UiItem> item, StringRef animation, int32_t value);

        // [SECTION] Seats, marks, results and table texts (ChipGameSeats.cpp)
        static constexpr int32_t kSettleTicks = 3;
        static constexpr int32_t kShowcaseTicks = 3;
        static constexpr int32_t kTextChat = 0;
        static constexpr int32_t kTextPhrase = 2;
        static constexpr int32_t kTextTable = 100;
        void RefreshSeats(int32_t reason);
        // What one seat's refresh draws on (both variants).
        struct SeatRefreshParts
        {
            ObjectArray panels, readyMarks, tags;  // tags: the view's [5, 2] seat item grid
            ImageArray avatars;
            Ints readyPlayed, seatScores;
            bool optionsLoaded;
            bool updateScore;  // the coin value or the room score is taken
        };
        // Seat index i's player (at view position p) into its seat state, panel, tags, avatar
        // and ready mark; false for an empty seat, whose state and objects are cleared.
        static bool RefreshSeatPlayer(TableRulesBase& rules, int32_t i, int32_t p, const SeatRefreshParts& parts, int32_t& ownNumber);
        void ResetTable();
        void ShowSeatMarks();
        void ShowSettlement();
        void OnRoundEnd();
        void ShowRoundOver();
        void ApplyScores();
        void ApplySeatScore(int32_t seat, int32_t amount, int32_t kind);
        // The seat's score in the room's last round record; 0 before the first round is recorded.
        static int32_t LastRoundScore(int32_t seatIndex);
        void ShowShownHand();
        void PlayHandTypeAnim(ObjectRef object, int32_t number);
        void SetSeatCamerasBack();
        void SetSeatCamerasFront();
        void OnSeatedChanged() override;
        void OnTextMessage(StringRef text, int32_t kind);
        void OnTableText(StringRef text, int32_t mode) override { OnTextMessage(text, mode); }
        // The chat line of a chat (0), table (100) or phrase (2) text, null for none (a phrase's
        // clip is played here); `handled` is false for any other kind.
        static StringRef TableTextLine(TableRulesBase& rules, StringRef text, int32_t kind, bool& handled);
        void ShowRoundOverPanel(bool show);
        void HideRoundOverPanel();
        static void SetObjectActive(ObjectRef object, bool show);
        // [SECTION] Small item operations (ChipGameSeats.cpp)
        void SetItemByType(Ref<UiItem> item, int32_t type);
        void SetItemByName(Ref<UiItem> item, int32_t index, bool show);
        static StringRef GetCodeText(int32_t code);
        void ShowSeatTimer40(int32_t viewPosition);
        void ForwardToView(int32_t index);
        // The view's seat variant (kind kPanelResetKind, value kPanelResetValue) on the view
        // position of every seat.
        void ResetSeatPanels();
        static constexpr int32_t kPanelResetKind = 4, kPanelResetValue = 1;
        static constexpr int32_t kLongTimerTicks = 40;

        // [SECTION] The view's scene objects (handed over when the view binds)
        MeshRow cardsAtPos1, cardsAtPos2, cardsAtPos3, cardsAtPos4, cardsAtPos5;
        ObjectRef readyButton;
        ObjectArray seatPlayerPanels;
        ObjectRef roundOverPanel;
        ObjectArray seatReadyMarks;
        Ref<Array<Ref<UiItem>>> seatStakeLabels;
        ObjectRef hintItem;
        ObjectRef chipPrefab;
        TransformRef chipParent;
        ObjectArray chipPool;  // made here, not handed over
        ObjectArray flyingCards;
        TransformRef deckPoint;
        ObjectArray stakeButtons;
        Ref<System::Object> unreadRef;
        ObjectArray seatAutoMarks;
        ImageArray showcaseCards;
        ObjectArray seatCardCovers, seatSettleMarks;
        ImageArray seatAvatarImages;
        ObjectArray lookedMarks, lostMarks, foldedMarks, handTypeMarks;
        ObjectRef settleEffect;
        ObjectRef showcasePanel;
        ComponentArray handTypeAnimators;
        ButtonRef compareButton, lookButton, foldButton;
        ComponentRef settleBanner;
        ObjectRef compareChoosePanel, compareScene;
        ObjectArray compareTargetButtons, compareBanners;
        ComponentRef showcaseHandType;
        TextMeshRef stakeLabel, limitLabel, roundLabel;

        // [SECTION] The table state
        Ints chipThresholds;
        ChipTableRecord table;
        ChipLookRecord lookRecord;
        ChipFoldRecord foldRecord;
        ChipStakeRecord stakeRecord;
        ChipCompareRecord compareRecord;
        ChipShowRecord showRecord;
        ChipRoomOptions roomOptions;
        bool roundOver;
        bool roundOverTimerOn;
        int32_t showcaseCountdown;
        int32_t settleCountdown;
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
        Ints seatFlags;
        Ints seatBeeped;
        uint8_t effectsMutedCopy;
        int32_t viewLevel;
        int32_t viewCountdown;
        int32_t refreshCount;
        uint8_t selectedStake;
        int32_t optionB3;
        int32_t optionB2;
        bool readyAllowed;
        bool optionsLoaded;
        Ints handVoicePlayed;
        Ref<Array<StringRef>> seatTexts;
        Ref<System::Object> spareRef;
        Ints seatScores;
        int32_t optionsReadsLeft;
        int32_t delayedFlag2, delayedFlag1;
        Ints readyPlayed;
        StringRef compareNameA, compareNameB;
        int32_t resultCountdown;
        SeatState roundOverTimer;
        ChipTurnTimer turnTimer;

        // Ascending amount thresholds of the chip breakdown, one per chip kind.
        static constexpr int32_t kThresholdCount = 12;
        static constexpr int32_t kChipThresholds[kThresholdCount] = { 1, 2, 3, 4, 5, 500, 500, 5000, 5000, 50000, 50000, 500000 };

        static inline bool s_TypeReady;

    private:
        bool CheckRecord(int32_t length, const Bytes& bytes);
        void HideStakeButtons();
        void HideCompareTargets();
        void ShowStakeLabels();
        void HideActionButtons();
        ChipSeatEntry& SeatEntry(int32_t seat) { return table.seats->at(seat - 1); }
        SeatState& StateAtView(int32_t viewPosition) { return get_SeatStates()->at(viewPosition - 1); }
        void SetCameraDepths(float depth);
        void SetSeatCameraDepth(int32_t viewPosition, float depth);

        Ref<ChipGameView> chipView;
        Ref<System::Action<StringRef>> m_TextHandler;
    };
}
