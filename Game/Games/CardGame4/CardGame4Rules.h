#pragma once
// [SECTION] CardGame4Rules: the rules and state object of card table game 4, a climbing game
// for three to five players on five seats with several 54-card packs, paired with
// CardGame4View. The server decides; the object keeps the last records it received (state,
// deck, settle), analyses the hands into groups and shows the table through the scene objects
// the view binds into it. Construction, seats, options and resets (CardGame4Rules.cpp), the
// table messages and sends (CardGame4Messages.cpp), hand analysis and beat rules
// (CardGame4Hands.cpp), turns and the tick (CardGame4Turns.cpp), the play refresh and my hand
// (CardGame4Refresh.cpp), the settlement (CardGame4Settle.cpp), waiting, hooks, voices and
// sprites (CardGame4Voices.cpp).
//   - Seats 1..5; view position ((s - m + 5) mod 5) + 1 with m my seat (1 is me); 0 for a seat
//     outside 1..5 or while my seat is unknown. Arrays "by view seat" are indexed position - 1.
//     My seat is my player record's place + 1.
//   - Card ids 1..325: face id mod 54 (0 read as 54), atlas index face - 1. Ranks come from
//     the card table: 3..15, 16 the small and 17 the big joker; 2 a boosted joker group.
//   - Messages (5004): Base64 of one record told by its length (Records/CardGameRecords.h):
//     4 the dealer seat, 16 a seat's settlement (neither runs the phase step), 808 the state,
//     3900 the card table, 4708 both; any other length only runs the phase step. Text that is
//     not Base64 is logged and dropped. A dealing state that comes while the last result
//     shows (or its countdown runs) ends that result first (the view's CountdownEnd), so the
//     countdown's end cannot reset the new deal. A failing phase step is logged in four parts
//     (kPhaseFailed, the phase, kPhaseFailedReason, the failure) and the next message runs.
//   - Play texts: the first character's code is the text's length, then the ids joined by "/".
//     CleanText reads a text with a character below "/" as length-prefixed, and also a plain
//     text whose first character's code equals the number of characters after it (a prefix of
//     47 or more is itself a plain character). A play whose prefixed text needs more than 100
//     bytes is not sent.
//   - Server card data is checked: ids outside 1..325, more than 80 cards in a seat's hand and
//     card texts that are not numbers fail the step with a logged error, never a native fault.
//   - Room options (GameBase.GetRoomText kind 1, read once per round while seated in a room):
//     digits at fixed places; missing characters read as '0'.
//   - Quick chat voices: the text's first part must be digits and its number 0..99.
// Main thread only.

#include "Game/Common/Records/CardGameRecords.h"
#include "Game/Requests/TableRulesBase.h"
#include "Platform/ClassLibrary/Action.h"  // GameBase.h's seated-state event

namespace MorvaEngine
{
    class Component;
    class Object;
    class Renderer;
    class SpriteRenderer;
    class TextMesh;
}

namespace game
{
    class CardMesh;
}

namespace game::cardgame4
{
    class CardGame4HandCard;
    class CardGame4View;

    // A cell of the group table: rank 0 is an empty cell; groupNumber the group's 1-based
    // number before the strength sort; cards its ids joined by "/".
    struct CardGame4Group
    {
        QUORAX_STRUCT(CardGame4Group, "CardGame4", "CardGame4Group")
        int32_t rank;
        int32_t count;
        int32_t groupNumber;
        Ref<System::String> cards;
        int32_t Strength() const { return count * 20 + rank; }
    };

    // One seat's settlement line.
    class CardGame4Result final : public System::Object
    {
        QUORAX_CLASS(CardGame4Result, "CardGame4", "CardGame4Result", System::Object)

    public:
        CardGame4Result() {}
        int32_t total = 0, points = 0, place = 0, tally = 0;
    };

    class CardGame4Rules : public TableRulesBase
    {
        QUORAX_CLASS(CardGame4Rules, "CardGame4", "CardGame4Rules", TableRulesBase)

    public:
        using ComponentRef = Ref<MorvaEngine::Component>;
        using Objects = Ref<Array<ObjectRef>>;
        using Components = Ref<Array<ComponentRef>>;
        using Ints = Ref<Array<int32_t>>;
        using Results = Ref<Array<Ref<CardGame4Result>>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using Bytes = Ref<Array<uint8_t>>;

        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kGroupColumns = 54;
        static constexpr int32_t kHandLimit = 80;
        static constexpr int32_t kDeckSize = 54;
        static constexpr int32_t kCardIds = CardGame4Deck::kCardCount;
        static constexpr int32_t kPlayBytes = records::LayoutOf<CardGame4Play>::kSize;
        static constexpr int32_t kCardTextBytes = CardGame4Play::kCardsBytes;
        static constexpr int32_t kLowRank = 3, kHighRank = 15, kSmallJoker = 16, kBigJoker = 17, kBoostedRank = 2;
        static constexpr int32_t kBombCount = 4;      // a play of this many cards or more is a bomb
        static constexpr int32_t kMaxSplitCount = 3;  // bombs are never split
        static constexpr int32_t kJokerBombFrom = 4;  // jokers then form one group
        static constexpr uint8_t kInHand = 0, kOnTable = 11, kPlayedEarlier = 20;
        static constexpr int32_t kFewCardsMax = 11;  // a cards-left counter shows 1..11
        static constexpr int32_t kCountdownTicks = 14;
        static constexpr int32_t kIdleHideTicks = 3;
        static constexpr int32_t kHighlightEvery = 4;  // tickCounter above it refreshes the highlights
        static constexpr int32_t kEffectTicks = 6;
        static constexpr int32_t kChatCooldown = 15;
        static constexpr int32_t kTurnKind = 4, kOtherKind = 2;
        static constexpr int32_t kPassEffectShort = 4, kPassEffectLong = 30, kPassSplit = 50, kDrawMax = 99;
        static constexpr int32_t kTurnValue = 19;  // RequestApi.SetPlayerValueAtView for the current seat
        static constexpr int32_t kDefaultBaseline = 100, kHighBaseline = 130, kBaselineStep = 5;
        static constexpr int32_t kBonusUnit = 30, kHighBonusUnit = 50;
        static constexpr int32_t kCoinUnit = 30, kCoinPlaceOffset = 60;
        static constexpr int32_t kHighlightTally = 10, kHighHighlightTally = 20;
        static constexpr int32_t kFinishBase = 15;  // place shown = 15 - finish code; last place when count = 16 - code
        static constexpr int32_t kMaxQuickPhrase = 99;
        static constexpr int32_t kTripleVariants = 4;
        static constexpr int32_t kHandBaseX = 285, kHandGroupShift = 16, kHandCardStep = 2;
        static constexpr int32_t kGroupSpacingStart = 20, kGroupSpacing = 40;
        static constexpr int32_t kRowCentreSlot = 9;
        static constexpr int32_t kOptionTextLength = 9;
        static constexpr int32_t kOptHighBaseline = 0, kOptPlaceBonus = 2, kOptFreeBeat = 3, kOptBonusUnit = 5, kOptJokerBomb = 7,
                                 kOptJokerKeepRank = 8;
        // Player number kinds (GameBase.GetPlayerNumber) and player states.
        static constexpr int32_t kSeatKind = 1, kPlayStateKind = 3, kCoinsKind = 4, kEnterKind = 12;
        static constexpr int32_t kScoreKind = 2;         // GameBase.ApplyScore
        static constexpr int32_t kRoomStateShown = 2;    // my player state that shows roomStateObject
        static constexpr int32_t kPlayingState = 4;      // my player state while a round runs
        static constexpr int32_t kLeavingPlayState = 2;  // player number 3 that leaves with code 2
        static constexpr int32_t kExitLeaving = 2, kExitPlain = 1;
        static constexpr int32_t kReadyCode = 100;
        static constexpr int32_t kQuickChatMode = 2;
        static constexpr int32_t kRoomEventAlways = 100, kRoomEventSettled = 3, kRoomEventLow = 2;
        static constexpr int32_t kBusyStatus = 3;  // a player status above it steps with 1, else 2
        static constexpr float kGrey = 0.71f;
        enum Phase : uint8_t
        {
            kWaiting = 0,
            kDealing = 1,
            kPlaying = 2,
            kSettlement = 3,
        };
        enum EffectKind : int32_t
        {
            kNoEffect = 0,
            kPointsRose = 1,
            kPlaceRose = 2,
            kTallyRose = 3,
        };
        // Notice codes GetNoticeText knows.
        static constexpr int32_t kFirstNotice = 11, kLastNotice = 15;

        CardGame4Rules();

        // [SECTION] Registration and the view
        static Ref<CardGame4Rules> get_Current();
        static void SetCurrent(Ref<CardGame4Rules> rules);
        Ref<CardGame4View> get_View();
        void set_View(Ref<System::Object> value);
        int32_t get_SeatCount() { return kSeats; }
        int32_t PlayerCount() override { return kSeats; }
        void Release() override;
        StringRef GetModeName();
        static bool IsSeatedInRoom();

        // [SECTION] Seats, cards, options and the table's lifetime
        void RefreshMySeat() override;  // my player id and seat from my player record
        int32_t MySeat();
        int32_t SeatToView(int32_t seat);
        static int32_t CardAtlasIndex(int32_t id);
        static int32_t FaceNumber(int32_t id);
        int32_t CountPlayingSeats();
        void ReadRoomOptions();
        void OnBind();
        void ClearState();
        void OnEnter();
        void ResetRound();
        void ResetForRound() override { ResetRound(); }

        // [SECTION] Table messages and sends (CardGame4Messages.cpp)
        void HandleQueuedMessage(Ref<ReceivedMessage> message) override;
        void OnTableData(StringRef text) override { OnTableMessage(text); }
        void OnTableMessage(StringRef text);
        void EndResultBeforeDeal(int32_t nextPhase);  // a new deal closes a result still shown
        void ApplyPhase();
        void SendPlay(bool isPlay);
        void SendSettle();
        static StringRef CleanText(StringRef text);
        Ref<Array<StringRef>> ReadSeatTexts();

        // [SECTION] Hand analysis and beat rules (CardGame4Hands.cpp)
        void AnalyseHand(int32_t seat, bool strongestFirst);
        int32_t CountJokers(StringRef cards, bool big);
        bool CanBeat(const CardGame4Play& play);
        bool HasPlayableGroup(int32_t seat);
        CardGame4Play FindMatchingGroup(int32_t seat);
        CardGame4Group& GroupAt(int32_t seat, int32_t column) { return groups->at((seat - 1) * kGroupColumns + column); }
        CardGame4Card& CardById(int32_t id);  // the deck entry of id 1..325; another id fails with a logged error

        // [SECTION] Turns and the tick (CardGame4Turns.cpp)
        void PlaySelected();
        void AutoSelect(int32_t seat);
        void OnSeatAutoPlay(int32_t seat);
        void RefreshTurnHighlights();
        void Tick();

        // [SECTION] The play refresh and my hand (CardGame4Refresh.cpp)
        void RefreshPlay();
        void MarkPlayed(int32_t seat, StringRef cards);
        void SetCardStates(StringRef cards, uint8_t cardState);
        void ShowSeatEffect(int32_t viewPosition, bool show);
        void LayoutHand();
        void EnterDealing();

        // [SECTION] The settlement (CardGame4Settle.cpp)
        void ShowSettlement();
        int32_t TallyDifference(int32_t seatIndex);
        int32_t GetSessionTotal(int32_t viewIndex);
        void ShowSeatSettle();
        void ApplySeatSettle();

        // [SECTION] Waiting, hooks, voices and sprites (CardGame4Voices.cpp)
        void EnterWaiting();
        void ResetView();
        void OnRoomStateChanged(int32_t code) override { OnRoomEvent(code); }
        void OnRoomEvent(int32_t code);
        void OnReady();
        void OnExitRequested();
        void OnExitWithVoice();
        void OnMyStateChanged();
        void StartTable() override { OnMyStateChanged(); }
        void EmptyHook() {}
        void SetActiveIfReady(ObjectRef object, bool active);
        void PlayQuickChat(StringRef text, int32_t mode);
        void OnTableText(StringRef text, int32_t mode) override { PlayQuickChat(text, mode); }
        void PlayPlaySound();
        StringRef VoiceHead(int32_t avatarKind);  // head, voice set, "/", the avatar kind
        static void ShowMeshCard(StringRef face, Ref<CardMesh> mesh, int32_t index, int32_t count, bool bright);
        static void ShowMeshCardById(StringRef id, Ref<CardMesh> mesh);
        static void SetNamedSprite(StringRef name, ObjectRef sprite, int32_t index, int32_t count, bool bright);
        static void SetCardSprite(StringRef id, ObjectRef sprite);
        void SetCardFace(ObjectRef card, int32_t id);
        static void SetCountSprite(int32_t count, Ref<MorvaEngine::SpriteRenderer> renderer);
        static void SetCardTexture(StringRef value, ObjectRef renderer);
        static int32_t RowCentreX(int32_t a, int32_t b, int32_t c, int32_t d);
        static int32_t SlotOffset(int32_t a, int32_t b);
        static StringRef GetNoticeText(int32_t code);
        static void SetPooledMaterial(int32_t index, Ref<MorvaEngine::Renderer> renderer);
        static bool IsMissing(Ref<MorvaEngine::Object> object);

        // [SECTION] Where the rules reach the services (tests replace them)
        virtual void SendTableText(StringRef text);
        virtual void SendRecordBytes(Bytes bytes);
        virtual void PlayVoice(StringRef name);
        virtual void ApplyPlayerScore(int32_t playerIndex, int32_t amount);
        virtual int32_t DrawNumber(int32_t from, int32_t to);  // from..to, both included
        virtual StringRef ReadRoomText();

        Ref<CardGame4View> view;
        Objects cardsLeftLabels;
        Objects cardsLeftAlerts;
        ObjectRef playArea;
        ObjectRef roomStateObject;
        Ref<Array<Ref<CardGame4HandCard>>> handCards;
        Objects passMarks;
        ComponentRef playButtons;
        Objects readyMarks;
        Objects rankBadges;
        ObjectRef waitingObject;
        ComponentRef countdownLabel;
        Ref<Array<MeshRow>> playedCardSlots;  // [view position - 1][slot]
        ObjectRef autoPlayMark;                      // handed over by the view; the rules do not read it
        Ref<MorvaEngine::TextMesh> seatLabel;        // likewise
        ObjectRef voiceObject;
        ObjectRef resultPanel;
        int32_t myUserValue;
        CardGame4State state;
        CardGame4Deck deck;
        CardGame4Settle settle;
        int32_t dealerSeat;
        Results coinResults;
        int32_t displayValue;
        bool countdownRunning;
        int32_t countdownTicks;
        bool viewReady;
        Ref<Array<CardGame4Group>> groups;  // [seat - 1][column], 5 x 54
        bool settlementShown;
        Ints announced;
        Ints prevPoints, prevTally, prevPlace;
        bool autoPlaying;
        Components seatFrames;
        Objects effectIcons;
        int32_t tickCounter;
        int32_t actionValue;
        Ints effectTimers;
        Ints effectKinds;
        bool pendingLayout;
        bool finishedShown;
        bool handLaidOut;
        int32_t chatCooldown;
        bool optJokerBomb, optJokerKeepRank, optFreeBeat, optHighBaseline;
        int32_t baseline;
        int32_t bonusUnit;
        bool optPlaceBonus;
        Ref<Array<int64_t>> seatCoins;
        Ref<Array<StringRef>> seatNames;
        bool firstRound;
        int32_t idleTicks;
        int32_t resetDone;
        Results roomResults;
        Ints roomTotals;
        StringRef roomOptions;
        int32_t groupSpacing;

    private:
        // Runs a step; a managed failure is logged in the phase step's four parts.
        template<class F>
        void RunStep(F&& step);
        static CardGame4State EmptyState();
        static CardGame4Deck EmptyDeck();
        void ClearGroupRow(int32_t seat);
        Ref<PlayerInfo> PlayerAtView(int32_t viewPosition);
        static void Show(ObjectRef object, bool active);
        static void Show(ComponentRef component, bool active);
        static void SetText(ObjectRef object, StringRef text);
        void HideRow(int32_t viewIndex);
        void ShowBadges();
        void ShowMyTurnButtons(int32_t viewPosition);

        Ref<Array<CardGame4Card>> m_WorkList;
    };
}
