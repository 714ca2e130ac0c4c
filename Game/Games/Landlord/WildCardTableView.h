#pragma once
// [SECTION] WildCardTableView: the landlord table's view (three or four players, a wild rank
// in the wild variant). It owns the card objects (the own hand, the bottom cards), keeps the
// round state the server sends, drives the seat panels, buttons, clips and effects of the
// controller's scene and sends the player's decisions as CardAction JSON in 5004 messages.
//   - Life: BindRouter (on creation: a WildCardRouter made current, its nine delegates set,
//     started), Begin (at Start), UnbindRouter (on destroy: delegates cleared, stopped).
//   - Rules: the room's option text (the rule key while seated, else empty; characters
//     counted from 0) picks the variant: character 2 '1' four players; then 1 '1'
//     LandlordRules, else 3 '1' WildLandlordRules (the chooser builds its rows), else 4 '1'
//     NoShuffleLandlordRules. A table none of them picks keeps a plain LandlordRules
//     (four-player rules with character 2), so every handler has rules to drive.
//   - turnCode: the last message's next: the own seat s is to play, s + 10 and s + 30 bid
//     (value buttons; the second from 6 up), s + 20 answers 1009; else another seat's turn.
//   - Outside input: a player list that does not parse, or a seat with no player in it,
//     leaves the rules' state as it was and logs one line (the seats must be 0 .. n-1 once
//     each: the rules index them by seat); a result amount that is no number counts 0; a
//     quick-chat phrase is read from the right of its last '#' and played only when its
//     index is a key of the phrase dictionary (else nothing is shown).
//   - Files: WildCardTableView.cpp (set-up, seats, sending, card rows, the spin),
//     WildCardTableMessages.cpp (the message handlers and the settlement),
//     WildCardTableAnnounce.cpp (announcements, quick chat), WildCardTableInput.cpp (input,
//     clicks, leave, auto routines).
// Routines are iterators started on the view: disposing one ends it before its next step.
// Main thread only.

#include "Game/Common/CardListUtil.h"
#include "Game/UI/CardViewBase.h"

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class K, class V> class Dictionary;
    }
}

namespace game
{
    class UiItem;
}

namespace game::landlord
{
    class LandlordHand;
    class LandlordRules;
    class TableMessage;
    class WildCardController;
    class WildCardRouter;

    class WildCardTableView : public CardViewBase
    {
        QUORAX_CLASS(WildCardTableView, "", "WildCardTableView", CardViewBase)

    public:
        using Routine = Ref<System::Collections::IEnumerator>;
        using Hands = GrowableList<Ref<PlayerHand>>;

        // [SECTION] Numbers of the table
        static constexpr int32_t kNoTurn = -100;
        static constexpr int32_t kBidPrompt = 10;
        static constexpr int32_t kAnswerPrompt = 20;
        static constexpr int32_t kScoreBidPrompt = 30;
        static constexpr int32_t kScoreValueBase = 6;  // values of the +30 prompt start here
        static constexpr int32_t kPlayRefused = -1;
        static constexpr int32_t kRoundOver = 0;
        static constexpr int32_t kRoundGoesOn = 1;
        static constexpr int32_t kBidCode = 1001;
        static constexpr int32_t kPlayCode = 1002;
        static constexpr int32_t kPassCode = 1003;
        static constexpr int32_t kAnswerCode = 1009;
        static constexpr int32_t kPlayValue = -1;
        static constexpr int32_t kWaitingState = 2;  // the own record's state before a round
        // actionButtons entries
        static constexpr int32_t kRestartEntry = 0;
        static constexpr int32_t kBidEntry = 1;
        static constexpr int32_t kPlayEntry = 2;
        static constexpr int32_t kRestartInfoEntry = 3;
        static constexpr int32_t kAnswerEntry = 4;
        static constexpr int32_t kScoreBidEntry = 5;
        static constexpr int32_t kFirstValueButton = 5;  // bidButtons 5, 6, 7: values 1, 2, 3
        static constexpr int32_t kValueButtons = 3;
        // Card rows
        static constexpr float kThreeSpacing = 6.0f;
        static constexpr float kFourSpacing = 4.8f;
        static constexpr float kRowY = -35.0f;
        static constexpr float kRowDepth = 20.0f;
        static constexpr float kDepthStep = 0.01f;
        static constexpr float kHandX3 = -48.0f;
        static constexpr float kHandX4 = -60.0f;
        static constexpr float kHandScaleX = 6.0f;
        static constexpr float kHandScaleY = 5.4f;
        static constexpr float kBottomX = -83.0f;
        static constexpr float kBottomY = 37.0f;
        static constexpr float kBottomStep3 = 10.0f;
        static constexpr float kBottomStep8 = 2.8f;
        static constexpr float kBottomScaleX = 2.6f;
        static constexpr float kBottomScaleY = 2.24f;
        static constexpr int32_t kBottomCards3 = 3;
        static constexpr int32_t kBottomCards4 = 8;
        static constexpr int16_t kBackRank = 15;
        // The wild-card spin (frames of kSpinStep)
        static constexpr float kSpinIdle = 3600.0f;
        static constexpr float kSpinStep = 36.0f;
        static constexpr float kSpinRest = 1800.0f;
        static constexpr float kSpinShrink = 3000.0f;
        static constexpr float kSpinHide = 3550.0f;
        static constexpr float kSpinScale = 0.6f;
        static constexpr float kSpinShrinkStep = 0.03f;
        static constexpr float kSpinDegrees = 36.0f;
        // Times
        static constexpr float kDealStep = 0.15f;
        static constexpr float kAutoDelay = 3.0f;
        static constexpr float kSettlementFirstWait = 1.5f;
        static constexpr float kSettlementSecondWait = 3.0f;
        static constexpr float kFlashSeconds = 1.5f;
        static constexpr int32_t kPlayEventFrame = 18;
        static constexpr int32_t kPlayLastFrame = 30;
        static constexpr int32_t kCountBubbleLimit = 9;
        static constexpr int32_t kSecondaryButton = 1;
        static constexpr int32_t kHallScene = 1;
        static constexpr int32_t kBoxMode = 2;
        static constexpr int32_t kAmountPart = 3;  // of the result text
        static constexpr int32_t kThrowKeyKind = 2;
        static constexpr int32_t kLandKeyKind = 0;
        // Announcement kinds
        static constexpr int32_t kNoCallKind = 0;
        static constexpr int32_t kCallKind = 1;
        static constexpr int32_t kPassKind = 2;
        static constexpr int32_t kPlayKind = 3;
        static constexpr int32_t kAnswerYesKind = 4;
        static constexpr int32_t kAnswerNoKind = 5;
        static constexpr int32_t kRobKind = 6;
        static constexpr int32_t kFirstValueKind = 7;
        static constexpr int32_t kPassCall = 6;  // the effect panel's call picture of a pass

        WildCardTableView();

        // [SECTION] Set-up, seats and sending (WildCardTableView.cpp)
        Ref<WildCardController> get_Table();
        Ref<MorvaEngine::Component> get_Sequencer();
        Ref<MorvaEngine::GameObject> get_PopupObject();
        Ref<MorvaEngine::Component> get_PopupPanel();
        void Awake() { BindRouter(); }
        void Start() { Begin(); }
        void OnDestroy();
        void BindRouter();
        void Begin();
        void ApplyRoomOptions();
        void UnbindRouter();
        void AssignSeats(int32_t count, Ref<Array<Ref<SeatPanel>>> panels, Ref<Array<Ref<SeatArea>>> areas) override;
        void RefreshSeatPanels() override;
        void ShowBubble(Ref<System::String> text, int32_t seat);
        static void PlayEffect(Ref<System::String> clip);
        static void SendAction(int32_t seat, int32_t code, Ref<Array<Ref<Card>>> cards, int32_t value);
        Ref<LandlordHand> PlayerAt(int32_t seat);  // null when the list has no such seat
        Ref<LandlordHand> OwnPlayer() { return PlayerAt(mySeat); }
        bool HasWild();

        // [SECTION] Card rows (WildCardTableView.cpp)
        void SetAllActive(Ref<CardObjects> cards, bool active) override;
        void CreateHand(Ref<CardObjects> hand, Ref<Hands> players, int32_t seat) override;
        void TakeBottomCards(Ref<CardObjects> hand, Ref<Hands> players, Ref<CardList> bottom, int32_t seat) override;
        Ref<CardList> GetRaisedCards(Ref<CardObjects> cards) override;
        void RemovePlayedCards(Ref<CardObjects> hand, Ref<PlayerHand> player) override;
        void LayoutRow(Ref<CardObjects> cards, float step) override;
        void FillRow(Ref<CardObjects> cards, Ref<CardList> shown) override;
        void CreateCard(Ref<MorvaEngine::GameObject> parent, Ref<CardObjects> cards, int32_t index, Ref<Card> card, bool active, float x0,
                        float y, float step, float scaleX, float scaleY) override;
        void CreateBottomCards(int32_t count);
        void StepWildSpin();

        // [SECTION] Messages (WildCardTableMessages.cpp)
        void OnTableMessage(Ref<TableMessage> m);
        void OnDeal(Ref<TableMessage> m);
        void AnimateDeal(Ref<CardObjects> hand, Ref<Hands> players, int32_t seat);
        Routine DealCard(Ref<CardObjects> hand, Ref<Hands> players, int32_t seat, Ref<CardView> card, int32_t index, float delay);
        void OnRedeal(Ref<TableMessage> m);
        void OnBid(Ref<TableMessage> m);
        void OnAnswer(Ref<TableMessage> m);
        void OnResume(Ref<TableMessage> m);
        void RefreshPlayButtons();
        void OnPlay(Ref<TableMessage> m);
        void OnPass(Ref<TableMessage> m);
        void ClearSeatArea(int32_t seat);
        void OnSequenceEvent(int32_t hash, int32_t frame);
        Routine RunSettlement(Ref<System::String> resultText, Ref<TableMessage> m);
        bool ReplacePlayers(Ref<TableMessage> m);  // false (state kept, one line) when the list does not parse
        void NameLandlord(Ref<TableMessage> m, Ref<Hands> hands);
        Ref<CardList> HintForOwnSeat();
        void ShowPlayAtSeat();
        Ref<SeatArea> AreaOf(int32_t seat);
        Ref<System::String> VoicePrefix();

        // [SECTION] Announcements (WildCardTableAnnounce.cpp)
        void Announce(Ref<PlayerHand> player, Ref<System::String> voicePrefix, int32_t kind, Ref<TableMessage> m);
        void OnPhrase(Ref<System::Object> source, int32_t value);
        void OnPhraseText(Ref<System::String> text);
        void AnnouncePlay(Ref<PlayerHand> player, Ref<System::String> voice);
        int32_t AvatarKindAt(int32_t seat);

        // [SECTION] Input (WildCardTableInput.cpp)
        void Update();
        void PlaySelection();
        bool RaiseHint();
        void OnClick(Ref<UiItem> item, Ref<System::Object> extra);
        // The game's event hub hears every item's click; the table's own items reach OnClick.
        void OnHubClick(Ref<UiItem> item, Ref<System::String> text);
        void OnPanelClick(Ref<UiItem> item);
        void OnLeave() override;
        Routine AutoPlay();
        Routine AutoAction(int32_t code, int32_t value);
        Routine DelayButton();
        static int32_t ClickCase(Ref<System::String> name);  // -1 for a name not in the table
        void Restart(Ref<UiItem> item);
        void Share();

        Ref<WildCardController> controllerRefs;
        Ref<CardObjects> handCards;
        Ref<CardObjects> bottomCards;
        Ref<LandlordRules> rules;
        Ref<CardList> selection;
        int32_t turnCode;
        int32_t playResult;
        int32_t mySeat;
        int32_t lastSeat;
        int32_t playerCount;
        float cardSpacing;
        float spinClock;

        static inline Ref<System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>> clickCases;

    private:
        void ShowEntry(int32_t entry, bool shown);
        void StoreAutoRoutine(Routine routine);
        void ShowLandlordMark(int32_t seat);
        Ref<CardList> ParseCards(Ref<System::Object> value);
        void SetInfo(Ref<System::String> text);
        void SetColliders(bool enabled);
        void ShowNotice(const char* text);
    };
}
