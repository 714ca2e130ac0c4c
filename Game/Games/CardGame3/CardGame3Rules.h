#pragma once
// [SECTION] CardGame3Rules: the rules and state object of the bull betting table, up to 200
// players betting on four areas against a banker; five hands of five cards (one per area,
// hand 5 the banker's) are valued by the bull rule. The object keeps the last record of each
// kind the server sent (TableGame3Records.h) and the live table (liveTable: 200 seat records
// and the round state). Construction, registration, the record reset and the card faces
// (CardGame3Rules.cpp); hand values, hand layout, area rotation and the number and text
// helpers (CardGame3Hands.cpp).
//   - My index is my 1-based seat record in liveTable (the base's mySeatValue); while it is 0
//     or less the seat look-up (RefreshMySeat) runs first.
//   - Card face index: value - 9946 for 10000..10002 (54 the back, 55, 56), else r = value mod
//     54 gives r - 1, and 53 for r = 0. Sprite number: value - 9945 for 10000..10002, else r,
//     54 for r = 0.
//   - A hand text is the hand's five card values joined by '/'. Bull rule: the first three
//     cards' points sum to a multiple of 10, the last two's sum mod 10 gives the hand; a text
//     without five numbers has no bull.
// Main thread only.

#include "Game/Common/Records/TableGame3Records.h"
#include "Game/Common/TableRulesBase.h"

namespace game
{
    class CardGame3View;
}

namespace MorvaEngine
{
    class GameObject;
    namespace UI
    {
        class InputField;
        class Toggle;
    }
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

        // [SECTION] Records and card faces
        void ResetRecords();
        bool HasRoundReview() { return roundReview.cards->at(0) != kReviewNoneByte; }
        static int32_t CardIndex(int32_t value);
        static int32_t CardSpriteNumber(int32_t value);
        static int32_t RenderQueueFor(StringRef rendererName);
        int32_t GetSeatAttribute(int32_t seatIndex, int32_t kind);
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

        // [SECTION] Where the rules reach the services (tests replace them)
        virtual void SendRecordBytes(Bytes bytes);
        virtual void PassExitCode(int32_t code);
        virtual int64_t MyPlayerCoins();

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

        Ref<CardGame3View> typedView;

        // View references.
        Ref<Array<Ref<MorvaEngine::GameObject>>> betErrorBanners;
        Ref<MorvaEngine::UI::Toggle> autoBetToggle, autoPlayToggle;
        Ref<MorvaEngine::UI::InputField> autoBetAmountField;

        TableState& State() { return liveTable.state; }
    };
}
