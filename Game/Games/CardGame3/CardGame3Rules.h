#pragma once
// [SECTION] CardGame3Rules: the rules and state object of the bull betting table, up to 200
// players betting on four areas against a banker; five hands of five cards (one per area,
// hand 5 the banker's) are valued by the bull rule. The object keeps the last record of each
// kind the server sent (TableGame3Records.h) and the live table (liveTable: 200 seat records
// and the round state). Construction, registration, start, the display reset, the record
// reset and the card faces (CardGame3Rules.cpp); hand values, hand layout, area rotation and
// the number and text helpers (CardGame3Hands.cpp); bet limits and requests (CardGame3Bets.cpp);
// chip buttons, thrown chips and the two 300-chip pools (CardGame3Chips.cpp); panels, auto-bet
// and seat helpers (CardGame3Panels.cpp); the apply step of the stored records
// (CardGame3Apply.cpp).
//   - My index is my 1-based seat record in liveTable (the base's mySeatValue); while it is 0
//     or less the seat look-up (RefreshMySeat) runs first.
//   - Card face index: value - 9946 for 10000..10002 (54 the back, 55, 56), else r = value mod
//     54 gives r - 1, and 53 for r = 0. Sprite number: value - 9945 for 10000..10002, else r,
//     54 for r = 0.
//   - Chip pools: chipPool holds my chips (thrown and placed), chipPool2 the other players';
//     a slot is cloned from chipPrefab only while empty, and no pool grows past 300.
//   - The apply step checks server seat numbers (1..200), areas (1..4) and counts before they
//     index anything; an entry out of range is skipped with a log line.
//   - A hand text is the hand's five card values joined by '/'. Bull rule: the first three
//     cards' points sum to a multiple of 10, the last two's sum mod 10 gives the hand; a text
//     without five numbers has no bull.
// Main thread only.

#include "Game/Common/Records/TableGame3Records.h"
#include "Game/Requests/TableRulesBase.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class CardGame3View;
}

namespace MorvaEngine
{
    class GameObject;
    class Transform;
    namespace UI
    {
        class Graphic;
        class InputField;
        class Text;
        class Toggle;
    }
}

namespace game
{
    class TextLabel;
}

namespace game::cardgame3
{
    using StringRef = Ref<System::String>;

    // An on/off switch and the ticks it has run.
    struct Countdown
    {
        QUORAX_STRUCT(Countdown, "CardGame3", "Countdown")
        int32_t active;
        int32_t elapsed;
    };

    // The banker as displayed: name, value and the 64-bit value.
    struct BankerDisplay
    {
        QUORAX_STRUCT(BankerDisplay, "CardGame3", "BankerDisplay")
        StringRef name;
        int32_t value;
        int64_t value64;
    };

    // The component of a chip object: the area it was bet on (or the value it was thrown
    // with), whether its slot was used before, and the chip-button mark.
    class BetChip : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(BetChip, "CardGame3", "BetChip", MorvaEngine::ManagedBehaviour)

    public:
        BetChip() {}
        int32_t value;
        bool reused;
        bool isButton;
    };

    // The flying card's settings for one dealt card: where dealing started, the step and card
    // number, the card text and the card object it flies to.
    class DealCardMover : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DealCardMover, "CardGame3", "DealCardMover", MorvaEngine::ManagedBehaviour)

    public:
        DealCardMover() {}
        int32_t startRow, step, cardNo;
        StringRef cardText;
        float duration;
        int32_t mode;
        Ref<MorvaEngine::GameObject> target;
        Ref<MorvaEngine::Transform> targetTransform;
    };

    class CardGame3Rules : public NamedRulesBase
    {
        QUORAX_CLASS(CardGame3Rules, "CardGame3", "CardGame3Rules", NamedRulesBase)
        QUORAX_CCTOR(CardGame3Rules)

    public:
        using Ints = Ref<Array<int32_t>>;
        using Texts = Ref<Array<StringRef>>;
        using Bytes = Ref<Array<uint8_t>>;

        static constexpr int32_t kPositions = 5;
        static constexpr int32_t kChipKinds = 5;
        static constexpr int32_t kChipButtons = 6;
        static constexpr int32_t kPoolSize = 300;
        static constexpr int32_t kNameTableSize = 40;
        static constexpr int32_t kFaceDown = 10000, kFaceA = 10001, kFaceB = 10002;
        static constexpr int32_t kSpecialFaceBase = 9946, kSpecialSpriteBase = 9945;
        static constexpr int32_t kDeckFaces = 54;
        static constexpr int32_t kLastFaceIndex = 53;
        static constexpr int32_t kRanks = 13;
        static constexpr int32_t kTenPoints = 10;
        static constexpr int32_t kNoBull = 14;
        static constexpr int32_t kBestBull = 10;  // bull number of code 4
        static constexpr int32_t kFirstValuedCode = 4;
        static constexpr int32_t kBetLimit = 10000000;
        static constexpr int32_t kBankerThresholds[2] = { 200000000, 300000000 };
        static constexpr int32_t kCoinLevels[2] = { 500000, 5000000 };
        static constexpr int32_t kNoticeGuardStart = -100;
        static constexpr int32_t kAmountThreshold = 500000;
        static constexpr int32_t kCoinsKind = 4, kIdKind = 1;
        static constexpr int32_t kBetErrorSlots = 3;
        static constexpr int32_t kCountdowns = 2;
        static constexpr int32_t kReviewNoneByte = 0;
        static constexpr int32_t kMaxChipKind = 6;  // bets MaxBet
        static constexpr int32_t kBankerCapFloor = 79999999;
        static constexpr int32_t kStakeShares = 5;
        static constexpr int32_t kBetUnit = 100;
        static constexpr int32_t kChipValues = 5;
        static constexpr int32_t kTrendPages = 6, kTrendPageRounds = 12;
        static constexpr int32_t kPlayerIdKind = 12;
        static constexpr int32_t kFixedBetAmount = 50000000;
        static constexpr int32_t kAutoBetWait = 3;      // ticks before the automatic bet goes out
        static constexpr int32_t kAutoBetSent = -100;  // the tick after the bet: back to kAutoBetWait
        static constexpr int32_t kAutoPlayExitCode = 3;
        static constexpr int32_t kBannerTicks = 2;
        static constexpr int32_t kSeatFlagManual = 1, kSeatFlagAuto = 2;
        static constexpr float kChipX[6] = { -110.5f, -113.2f, -115.9f, -118.6f, -121.3f, -124.0f };
        static constexpr float kThrownChipY = -140.54f, kPlacedChipY = -141.0f, kChipZ = 4.73f;
        static constexpr float kThrownChipScale = 20.0f, kPlacedChipScale = 12.0f;
        static constexpr float kButtonX = -110.5f, kButtonStep = 1.1f, kButtonY = -143.0f, kButtonZ = 5.78f, kButtonScale = 40.0f;
        static constexpr float kSelectedScale = 1.3f;
        static constexpr float kClosedDepthStep = -0.01f;
        static constexpr float kOpenDepths[5] = { 0.0f, -0.01f, -0.02f, 0.02f, 0.01f };
        static constexpr int32_t kSpriteKind = 3, kEffectChannel = 1, kPromptMode = 2;
        static constexpr float kPanelStartScale = 0.1f, kAutoBetPanelScale = 1.1f, kGreyTint = 0.7f;
        static constexpr int32_t kBettingPhase = 2, kBetweenRounds = 0;
        static constexpr int32_t kCoinsOfSeat = 4, kLevelKind = 7, kFlagKindA = 5, kFlagKindB = 6, kStateKind = 3;
        static constexpr int32_t kAutoPlayKind = 19, kExitBanker = 2, kExitPlayer = 1, kBankerState = 2;
        static constexpr int32_t kNoticeTicks = 6, kWarningTicks = 2;
        static constexpr int32_t kMaxAutoBet = 30000000;
        static constexpr int32_t kHidePanelKinds[2] = { 100, 2 };
        static constexpr int32_t kAnnouncementUnit = 10000;
        static constexpr int32_t kRequestNumber = 2;
        static constexpr int32_t kPhaseEight = 8, kFlags3Mark = 2;
        static constexpr int32_t kFeaturedMine = 4, kFeaturedShown = 4;
        static constexpr int32_t kJoinedRunning = 2;   // phaseDisplayMode: joined during a running round
        static constexpr int32_t kBankerTakesAll = 4;  // the area-win effect when no area won
        static constexpr int32_t kResultAnimations = 5;
        static constexpr int32_t kBetHintTicks = 4;
        static constexpr int32_t kPreviewCards = 3;
        static constexpr int32_t kMessageIdBase = 10000, kTableMessageId = 5004;  // a game's id times the base, plus the code
        enum ApplyKind : int32_t
        {
            kNoApply = 0,
            kApplySnapshot = 1,
            kApplySeatFlag = 2,
            kApplyBet = 3,
            kApplyMultiBet = 4,
            kApplyTotals = 5,
            kApplyWinners = 6,
            kApplyNames = 7,
            kApplyPhaseEight = 8,
            kApplySeatAmounts = 9,
            kApplyPairMark = 10,
            kApplyCounter = 11,
        };
        enum BetError : int32_t
        {
            kOverLimit = 0,
            kOverTable = 1,
            kNoCoins = 2,
        };

        CardGame3Rules();

        // [SECTION] Registration and the view
        static Ref<CardGame3Rules> get_Current();
        static Ref<CardGame3Rules> EnsureCurrent();  // the current object, made and registered when none
        void Release() override;                     // unregisters, then releases the table
        Ref<CardGame3View> get_View();
        void set_View(Ref<System::Object> view);
        int32_t PlayerCount() override { return kPositions; }
        int32_t MyIndex();  // my 1-based seat record, after the look-up when unknown; 0 none

        // [SECTION] Start, the display reset and the small operations
        void Start();  // binds the table and resets the display
        void ResetTable();
        void LayOutHand(int32_t hand, int32_t open);  // the closed (open <= 0) or the open layout
        void ApplyScoreChange(int32_t seat, int32_t x, int32_t y, bool silent);
        void SelectTab(int32_t index);
        int32_t ParseCodeNumber(int32_t code, int32_t fallback);
        void HidePanelsFor(int32_t kind);
        static StringRef GetPlayerText(int32_t id, int32_t kind) { return GameBase::GetPlayerText(id, kind); }
        void ShowCardOnMesh(StringRef text, Ref<MorvaEngine::GameObject> card);
        void ShowCardSprite(StringRef text, Ref<MorvaEngine::GameObject> card);
        void ShowCardTexture(StringRef text, Ref<MorvaEngine::GameObject> card);
        // The card cell on the card shader: a renderer whose material has another shader than
        // the view's card material takes that material (its render queue by the object's name,
        // CellRenderQueue); then the value's face index as the atlas cell (CardIndex.ToGrid16)
        // goes into the material's cell float, and the object is shown. Without a renderer or
        // a card material only the object is shown. An object with a CardMesh shows the face
        // on its mesh instead (ShowCardOnMesh).
        void ShowCardCell(StringRef text, Ref<MorvaEngine::GameObject> card);
        static int32_t CellRenderQueue(StringRef rendererName);
        void SetRendererTexture(Ref<MorvaEngine::GameObject> target, StringRef name, bool visible);
        void MarkDealingActive() { dealingActive = true; }

        // [SECTION] Records and card faces
        void ResetRecords();
        bool HasRoundReview() { return roundReview.cards->at(0) != kReviewNoneByte; }
        static int32_t CardIndex(int32_t value);
        static int32_t CardSpriteNumber(int32_t value);
        static int32_t RenderQueueFor(StringRef rendererName);
        int32_t GetSeatAttribute(int32_t seatIndex, int32_t kind);
        int32_t CachedPlayerId();  // my player id, fetched into the cache when it is empty
        static int32_t DigitValue(char16_t c, bool asDigit) { return asDigit ? (int32_t)c - '0' : (int32_t)c; }
        static void SplitTens(int32_t n, int32_t& tens, int32_t& ones);
        int32_t SumAreaBetFlags();

        // [SECTION] Hand values and layout (CardGame3Hands.cpp)
        static int32_t CardPoints(int32_t value);
        static int32_t EvaluateHand(StringRef text);
        StringRef GetHandText(int32_t hand, bool shown);
        int32_t GetHandBull(StringRef text, int32_t hand);
        int32_t GetCard(int32_t hand, int32_t card, bool shown);
        void ArrangeHand(int32_t hand);
        int32_t ToViewArea(int32_t area);
        int32_t FromViewArea(int32_t position);
        static int32_t CountDigits(int32_t n);
        static int32_t DigitsMinusTwo(int32_t n);
        static float ScaleForDisplay(int32_t n);
        static StringRef DecodeText(Bytes bytes);
        static StringRef EncodeTextBytes(StringRef text);

        // [SECTION] Bet limits and bet requests (CardGame3Bets.cpp)
        int32_t MaxBet();
        bool CanBet(int32_t amount);
        bool CanBetSelected();
        void SendBet(int32_t area);
        void SendFixedBet();
        void SendMultiBet(int32_t amount);
        void AutoBetTick();
        void ShowLimitBanner();
        void ShowBetError();
        SeatRecord* MySeatRecord();  // none while I have no index

        // [SECTION] Chip buttons and chip objects (CardGame3Chips.cpp)
        void CreateChipButtons(bool visible);
        void ShowChipBar(bool visible);
        void ShowBetMarks(bool visible);
        void SelectChipKind(int32_t kind);
        void ThrowChip(int32_t value);
        // counts[1 .. counts[0]] chips of kind, kind - 1, ...; it stops at 300 as ThrowChip does.
        void ThrowChips(Ints counts, int32_t value, int32_t kind);
        void SetChipFace(int32_t kind, Ref<MorvaEngine::GameObject> chip);
        void PlaceChips(Ints counts, int32_t area, int32_t kind);
        void PlaceMyChips(Ints counts, int32_t area, int32_t kind);
        void ShowBetChips(const BetRecord& bet);
        void ShowMyBetChips(const BetRecord& bet);
        void ShowMultiBetChips(const MultiBetRecord& record);
        void ClearChipPools();

        // [SECTION] Chip stacks (CardGame3Chips.cpp)
        static Ints SplitIntoChips(int32_t amount);  // [0] values used, [1..5] counts of 1000000 .. 100
        static int32_t SumFrom(Ints list, int32_t index);
        static int32_t NthPositive(Ints list, int32_t n, int32_t start);
        static int32_t ChipKindOf(int32_t amount);

        // [SECTION] Panels and small requests (CardGame3Panels.cpp)
        void PrevTrendPage();
        void NextTrendPage();
        static int32_t TrendPageFor(int32_t roundCount);  // the page the trend panel opens at
        void RequestRoundReview();
        int32_t FillEvenBet();  // the amount written, 0 also when none
        void LoadPlayerNames();
        void SendSeatNotice();
        void SendSeatPair();
        void SendSeatTriple();
        bool IsMeBanker();
        void ToggleReviewPanel();
        void ToggleReviewPanelAnimated();
        void ToggleTrendPanel();
        void ToggleAutoBetPanel();
        void ShowRoundReview(const RoundReviewRecord& record);
        void ToggleAutoBetArea(int32_t area);
        void StartAutoBet();
        void StopAutoBet();
        void RestoreAutoBet();
        void ShowPlayerList(bool show);
        void RequestExit();
        void OnExitClicked();
        bool IsSeatTaken(int32_t index);
        StringRef GetSeatText(int32_t index, int32_t kind);
        int32_t GetMyNumber(int32_t kind);
        void RefreshMyValue(int32_t kind);
        void SetNumberSprite(Ref<MorvaEngine::GameObject> target, int32_t n);
        static Bytes TextToBytes(StringRef text);  // the runtime's default encoding

        // [SECTION] The apply step (CardGame3Apply.cpp)
        void ApplyMessage(int32_t kind);
        void ApplyTableSnapshot() { ApplyMessage(kApplySnapshot); }
        void ApplySeatFlag() { ApplyMessage(kApplySeatFlag); }
        void ApplyBet() { ApplyMessage(kApplyBet); }
        void ApplyWinnerList()
        {
            snapshotApplied = false;
            ApplyMessage(kApplyWinners);
        }
        void ApplyNameList() { ApplyMessage(kApplyNames); }
        void ApplySeatAmounts() { ApplyMessage(kApplySeatAmounts); }
        // The apply kind of a table message of that many bytes; kNoApply for a size the
        // table ignores (16 bytes) or does not know.
        static int32_t ApplyKindFor(int32_t byteCount);
        SeatRecord* SeatBySeatNumber(int32_t seat);  // none, and a log line, outside 1..200
        void ApplySnapshotRecord();
        void ApplyBetRecord();
        void ApplyMultiBetRecord();
        void ApplyWinners();
        void ApplyNamedCounter();

        // [SECTION] The table message handler and the refresh by phase (CardGame3Round.cpp)
        void OnTableMessage(StringRef text);
        void OnTableData(StringRef text) override { OnTableMessage(text); }
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;  // a queued 5004 to the handler
        // The batch as single bets: by entry, then by area; null for a count outside 0..5.
        static Ref<Array<BetRecord>> SplitBetBatch(const BetBatch& batch);
        void RefreshTable();
        void RefreshBankerInfo();
        void PrepareBankerInfo(bool enable);  // the view's banker record filled or dropped
        void ClosePanelsAndResume();          // the three panels closed, then the queued messages
        void ShowHand5Preview();              // the banker hand's first three cards
        void ShowHandValueByName(StringRef name);
        // The image's sprite: name, the number when not negative, and the image suffix.
        static void SetImageByName(Ref<MorvaEngine::GameObject> target, StringRef name, int32_t number, bool show);
        void ShowDice();
        void ShowPhaseEight();
        void ShowViewMarker(bool visible);
        static int32_t FirstDealtHand(int32_t diceSum);  // 1..5

        // [SECTION] Dealing, dice and the table timer (CardGame3Round.cpp)
        void DealStep();
        void ShowDiceFaces();
        void ShowIntro();  // the view's first dice intro stage
        void StartCountdown(int32_t n, bool second);
        void ResetCountdowns();
        void TimerTick();
        void SetAutoPlayShown(bool on);
        void HideAllHandCards();
        void ApplyLiveTable();
        void ClearHands();
        void ShowTrendPage();
        static int32_t BullNumberOf(int32_t code);  // 0 for no bull (14) and codes 1..3, else 14 - code
        // Plays the value animation of hand 1..5 on its panel and shows its result; the value
        // sound waits on the chip rules' value sound.
        void ShowHandValue(int32_t hand, int32_t playSound, int32_t animate);  // a cell naming no text of textsD stays hidden
        void ParseSeatText(StringRef text, int32_t mode);
        // Hand h's five cards of cardsValued on its card objects; hidden again unless keepShown.
        void ShowHandCards(int32_t hand, bool keepShown);
        void ShowMyResult();  // my win or loss of the round on resultPanel and resultImages
        void ToggleAutoPlay() { PassExitCode(kAutoPlayExitCode); }
        StringRef DecodeName(Bytes bytes);  // default encoding, then the base's name text
        void EmptyHook() {}
        void SelectTabOnce(int32_t index);  // the first call stops the tab cycle
        void ArmBetHint()
        {
            betHintOn = true;
            betHintTicks = kBetHintTicks;
        }
        void OnTableText(StringRef text, int32_t mode) override { ParseSeatText(text, mode); }

        // The steps of the handler and the refresh.
        bool TakeSnapshot(Bytes bytes);  // false: not for me, nothing applied
        void OpenBetting();
        void Settle();
        void CopyBankerDisplay();
        void ClearSecondTotals();
        void MoveDealerMarker(int32_t place);
        bool IAmBanker();  // a banker, and it is me
        bool CanIBet();  // offered the bet controls, coins, not the banker

        // [SECTION] Where the rules reach the services (tests replace them)
        virtual void SendRecordBytes(Bytes bytes);
        virtual void PassExitCode(int32_t code);
        virtual int64_t MyPlayerCoins();
        virtual void SendRequestText(StringRef text, int32_t number);
        virtual void ShowPrompt(StringRef text);
        virtual void PlayEffectClip(StringRef clip);
        virtual int32_t MyPlayerId();

        // Static tables.
        static inline Texts chipButtonNames, textsB, textsC, textsD;
        static inline Ref<Array<Ints>> dealOrderTable;  // [start hand - 1][step - 1]: the hand 0..4

        // Configuration.
        Ints chipAmounts, bankerCoinThresholds, betCaps, coinLevels;
        Texts nameTable;
        Ints handScores;
        int32_t betLimit, roundFlag;
        Ints areaBetFlags;
        int32_t pageIndex;
        int32_t hideTicksA, autoBetRounds, autoPlayOffTicks, noticeClearTicks, dealDoneTicks, betError;
        int32_t seatNoticeGuard, amountThreshold;
        Ref<Array<Ints>> handCardValues;  // [hand - 1]: the hand's cards in display order
        Ref<Array<Ref<Array<Ref<System::Object>>>>> cardGrid;
        Texts playerNames;
        int32_t playerNameCount;
        Ints betErrorTimers;
        Ints handFlags;
        Ref<Array<Countdown>> countdowns;
        BankerDisplay bankerDisplay;

        // Received and live records.
        TableRecord liveTable;
        TableSnapshot lastSnapshot;
        SeatNoticeRecord seatNotice;
        BetRecord lastBet;
        MultiBetRecord lastMultiBet;
        BetTotalsRecord betTotals;
        WinnerList winnerList;
        NameListRecord nameList;
        SeatTripleRecord seatTriple;
        SeatAmountList seatAmounts;
        SeatPairRecord seatPair;
        NamedCounterRecord namedCounter;
        RoundReviewRecord roundReview;
        Ints lastFive;

        // Round bookkeeping.
        uint8_t selectedChipKind;
        int32_t dealStartRow, dealStep, dealCardNo;
        bool dealingActive, dealPause;
        int32_t betSendCount;
        bool autoPlayOn, autoPlayPending, autoBetOn;
        int32_t selectedTab;
        bool tabCycleOn;
        int32_t tabCycleIndex;
        bool tabCycleStopped;
        int32_t hideTicksB, periodicTicks;
        bool betHintOn;
        int32_t betHintTicks, noBetHintCount, noBetHintTicks;
        bool noBetHintArmed;
        bool snapshotApplied;
        int32_t phaseDisplayMode, snapshotCounter;
        int32_t offerDismissed;
        bool roundFlagB;
        int32_t viewSetValue, viewStamp;
        int32_t chipCount, chipCount2;
        int32_t noticeClearPair;

        Ref<CardGame3View> typedView;

        // View references.
        using Objects = Ref<Array<Ref<MorvaEngine::GameObject>>>;
        using Transforms = Ref<Array<Ref<MorvaEngine::Transform>>>;
        using ObjectRef = Ref<MorvaEngine::GameObject>;
        Objects handCards1, handCards2, handCards3, handCards4, handCards5;
        Transforms cardAnchorsClosed1, cardAnchorsClosed2, cardAnchorsClosed3, cardAnchorsClosed4, cardAnchorsClosed5;
        Transforms cardAnchorsOpen1, cardAnchorsOpen2, cardAnchorsOpen3, cardAnchorsOpen4, cardAnchorsOpen5;
        Objects handPanels, chipButtons;
        ObjectRef chipBar, chipPrefab;
        Ref<MorvaEngine::Transform> chipButtonParent, chipParent;
        Objects chipPool, chipPool2;
        Objects diceObjects;
        Ref<Array<Ref<game::TextLabel>>> areaTotalLabels;
        Objects areaMarkers, betAreaObjects, areaChipMarksA, areaChipMarksB, areaChipSlots, areaChipSlots2;
        Objects betErrorBanners;
        Objects countdownViews;
        ObjectRef countdownPanelB;
        Ref<MorvaEngine::UI::Text> noticeLabel;
        ObjectRef timedObjectA, timedObjectB, dealFlyCard;
        Objects tabMarks;
        Ref<MorvaEngine::UI::Toggle> autoBetToggle, autoPlayToggle;
        Ref<MorvaEngine::UI::InputField> autoBetAmountField;
        ObjectRef offerPanel;
        Objects resultObjects;
        ObjectRef resultPanel, resetObjectA, resetObjectC, resetObjectD, resetObjectE;
        Objects resetObjectList;
        Objects viewRefA;                      // shown when the first snapshot arrives
        ObjectRef viewRefE, viewRefF, viewRefG;  // the review, trend and auto-bet panels
        Objects viewRefH;                      // the four auto-bet area buttons
        Ref<MorvaEngine::UI::Graphic> viewRefI;  // the auto-bet button's graphic
        Objects viewRefT;                      // the review's content [0] and its waiting object [1]
        Objects viewRefU;                      // the five hand-type cells of the review
        ObjectRef viewRefD, viewRefW;          // the banker's own panels
        Ref<MorvaEngine::Transform> viewRefL;  // where the dice appear
        Transforms viewRefN;                   // the dealer marker's two places
        ObjectRef viewRefO;                    // the dealer marker
        Ref<Array<Ref<game::TextLabel>>> countdownDigitsB;  // tens and ones of the second countdown
        Objects resultImages;                   // [0] my result's image, [1..5] its animated parts
        ObjectRef viewRefB, viewRefC, viewRefJ, viewRefP, viewRefQ, viewRefR;  // the view's further display references
        ObjectRef viewRefS, viewRefV, viewRefX;  // the player list, slide and auto-play panels
        Ref<Array<Ref<MorvaEngine::UI::Text>>> trendCells;  // the 48 cells of a trend page

        Objects HandCards(int32_t hand);  // hands 1..5, else none
        Transforms HandAnchors(int32_t hand, bool open);

        TableState& State() { return liveTable.state; }
    };
}
