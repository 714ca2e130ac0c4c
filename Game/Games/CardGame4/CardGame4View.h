#pragma once
// [SECTION] CardGame4View: the table view of card table game 4 (five seats, sprite cards). It
// makes the rules object (CardGame4Rules) when none is current, runs the rules' tick (0.1 s
// after Awake, then every second), sends the chat on Return and the selection on a right-button
// release while it is my turn, and hands a touched hand card to OnCardTouched.
//   - View slots 0..4 (0 is my seat); every per-seat array has one element per slot.
//   - Chat: a separator typed in the input is removed, so a text cannot pass for another name
//     part; a send within the rules' cooldown shows the notice and still clears the input.
//   - StartCountdown, ContinueGame, PlayVoiceVariant and ShowSeatStates are the table view
//     base's displays; the base has none of them yet, so they are empty virtuals here that a
//     subclass supplies.
//     ShowTip shows a notice.
//   - Update plays a chosen voice variant every frame while variantFlag is set; nothing here
//     clears the pair.
// Plays (CardGame4ViewPlay.cpp): laid out at once with the rules' instant flag or the top view;
// else the seat's throw animator runs and its frames (30 a second) show the face-up row (1-11),
// lay the cards out (16-18) and end the throw with the hand-kind effect (19), each cue once.
// The deal result, the dealer draw and the delayed hooks are in CardGame4ViewResult.cpp, the
// camera layouts, panel tweens and chat list in CardGame4ViewPanels.cpp, the clicks in
// CardGame4ViewClicks.cpp, the bound items in CardGame4ViewItems.cpp and the touch selection in
// CardGame4ViewTouch.cpp.
// Binding hands the scene objects to the rules: the ready panel is their waiting object, my
// state mark and the seat label their auto-play mark and seat label. The played-card grid is
// refused (logged, the old grid kept) when playSlotsSeat0 has fewer than 15 slots or another
// row differs in length from it.
// What the rules call: the seat highlight plays a seat variant; the finished display shows the
// settle button; the countdown end closes the result; the idle state is seat state 0 of the seat
// group and the seat list; a settle highlight is seat state 1 of the seat group; a result object
// is the seat list item's first object; the reset hides the marks, the draw card, the settle
// button and the face-up rows.
// A table scene with its card prefab and pool parent is set up by Awake (the pool made, the
// scene bound into the rules); its items click through the game's event hub from Start to
// OnDestroy, and a touch picks a hand card by a ray from the table camera (the game root's
// camera when the scene has none).
// The engine and the tween completions reach the life cycle and the by-name operations through
// the class's registered methods.
// Main thread only.

#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Animator;
    class Camera;
    class Component;
    class TextMesh;
    namespace UI
    {
        class InputField;
    }
}

namespace System::Collections::Generic
{
    template<class T> class List;
    template<class K, class V> class Dictionary;
}

namespace game
{
    class CardMesh;
    class ItemList;
    class ListView;
    class MessageBoxArgs;
    class UiItem;
    class VoiceButton;
}

namespace game::cardgame4
{
    class CardGame4HandCard;
    class CardGame4Rules;

    class CardGame4View : public TableViewBase
    {
        QUORAX_CLASS(CardGame4View, "CardGame4", "CardGame4View", TableViewBase)

    public:
        using ComponentRef = Ref<MorvaEngine::Component>;
        using Components = Ref<Array<ComponentRef>>;
        using Objects = Ref<Array<ObjectRef>>;
        using Vectors = Ref<Array<MorvaEngine::Vector3>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using Animators = Ref<Array<Ref<MorvaEngine::Animator>>>;
        using Transforms = Ref<Array<Ref<MorvaEngine::Transform>>>;
        using StringList = System::Collections::Generic::List<StringRef>;
        static constexpr int32_t kSeats = 5;
        static constexpr float kFirstCardDepth = 7.5f;
        static constexpr const char* kThrowParameter = "throw";
        static constexpr const char* kSeatEffectParameter = "seat_state";
        static constexpr float kFirstTick = 0.1f, kTickRate = 1.0f;
        static constexpr int32_t kReturnKey = 13, kKeypadEnterKey = 271;
        static constexpr int32_t kPlayButton = 1, kTouchButton = 0;  // mouse buttons
        static constexpr int32_t kChatMode = 0;
        static constexpr int32_t kStateStandby = 2, kStateWaiting = 1;  // my player record's state code
        static constexpr int32_t kSeatListNumber = 1, kSeatListAssetKind = 3;

        CardGame4View();

        // [SECTION] Life cycle
        void Awake();
        void Start();
        void Update();
        void Tick();
        void OnDestroy();
        void RefreshSeatUi();
        void LoadSeatList(int32_t number);
        bool TryStartRoomTimer();
        void OnRoomTimer() { TryStartRoomTimer(); }  // the session controller's room-timer event
        void OnSeatedChanged() { RefreshSeatUi(); }   // GameBase's stored callback
        void ShowMyRecordWhenStanding();
        void CheckFirstSeatItem();
        void EmptyHook() {}
        void EmptyHook2() {}
        int32_t SeatCount() override { return kSeats; }
        int32_t PlayerCount() override { return kSeats; }
        int32_t get_SeatCount() { return kSeats; }
        int32_t get_PlayerCount() { return kSeats; }
        // The chat request's text: nickname, separator, the typed text without separators, suffix.
        static StringRef ChatText(StringRef nickname, StringRef typed);
        void SendChat();
        virtual void SendRequest(StringRef text, int32_t mode);  // a table request (5030)
        virtual void OnCardTouched(Ref<CardGame4HandCard> card);

        // [SECTION] The table view base's displays (see the header comment)
        virtual void StartCountdown() {}
        virtual void ContinueGame() {}
        virtual void PlayVoiceVariant(int32_t, int32_t) {}
        virtual void ShowSeatStates(bool) {}
        virtual void ShowTip(StringRef text);

        // [SECTION] What the rules call
        // The current rules object, made and registered when none is current, with this view
        // set as its view.
        Ref<CardGame4Rules> BindRules();
        Ref<CardGame4Rules> Rules();
        // The router's table texts and coded texts, once Start made this the table view.
        void OnTableMessage(StringRef text) override;
        void OnCodedText(StringRef text, int32_t kind) override;

        virtual void SetSeatHighlight(int32_t viewPosition, int32_t kind, int32_t value);
        virtual void PopIn(ObjectRef object);
        virtual void ShowFinished();
        virtual void CountdownEnd();
        virtual void EnableVoiceButton();
        virtual void ShowSeatStateMarks();
        virtual void ResetTable();
        virtual void SetIdle();  // the seat group and the item list
        virtual void ShowSettleHighlight(int32_t viewIndex, bool shown);
        virtual void ShowResultObject(int32_t viewIndex, bool shown);
        virtual void HideResultObjects();
        static constexpr int32_t kIdleSeatState = 0, kHighlightSeatState = 1;
        void OnClothColourChanged(MorvaEngine::Color colour);

        // [SECTION] The card pool: 80 clones of cardPrefab in a row 25 apart under cardPoolParent,
        // each with its CardGame4HandCard's home position; depths run on from the view's.
        static constexpr int32_t kPoolCards = 80, kPoolStep = 25;
        static constexpr float kCardDepthStart = 5.5f;
        float DefaultCardDepth() override { return kCardDepthStart; }
        float get_CardDepthStart() { return kCardDepthStart; }
        MorvaEngine::Vector3 CardScale() override { return MorvaEngine::Vector3(38.0f, 33.5f, 1.0f); }
        MorvaEngine::Vector3 get_CardScale() { return CardScale(); }
        Objects AllocCardPool();
        void CreateCardPool();
        void CreatePoolCard(int32_t a, int32_t b, int32_t c, Ref<MorvaEngine::Transform> parent, int32_t flag, ObjectRef& slot, float y);

        // [SECTION] Played hands (CardGame4ViewPlay.cpp)
        using IteratorRef = Ref<System::Collections::IEnumerator>;
        enum DelayedKind : int32_t
        {
            kShowSeatItems = 1,
            kHideTimedObject = 5,
            kHideHandEffects = 8,
            kStopSeatEffect = 9,
            kScrollChat = 99,
        };
        static constexpr int32_t kRowColumns = 15, kCentreColumn = 7;
        static constexpr int32_t kThrowFrames = 30;  // frames per second of the throw animation
        static constexpr int32_t kShowFrom = 1, kShowTo = 11, kLayFrom = 16, kLayTo = 18, kThrowEnd = 19;
        static constexpr int32_t kThrowStart = 3;
        static constexpr float kSlotRise = 0.014f, kJitterStep = 0.02f, kSlideTime = 0.2f, kEffectSeconds = 2.0f;
        static constexpr int32_t kTopRank = 17;  // a latest-play rank above it shows no hand effect
        static int32_t HandKind(int32_t cards);      // 0: none
        static int32_t FirstColumn(int32_t cards);  // the column of the play's first card
        virtual void PlayHand(int32_t viewIndex, StringRef cards, StringRef style);
        void TrackThrowAnimation();
        void LayOutPlayedCards();
        virtual void ShowSeatCards(bool show);
        void PlaceThrowAnimators();
        void PlayHandEffect(int32_t n, int32_t kind);
        virtual void HideHandEffects();
        virtual void PlaySeatEffect(int32_t n, int32_t value);
        virtual void DisableSeatEffects();
        bool get_SeatEffectsMissing();
        virtual bool IsRowAnimating(int32_t viewIndex);  // the row's animator plays a throw
        IteratorRef DelayedAction(int32_t action, int32_t slot, float seconds);
        virtual void StartDelayedAction(int32_t action, int32_t slot, float seconds);
        void RunDelayedAction(int32_t action, int32_t slot);
        virtual void PlayViewSound(StringRef clip);  // the effect channel
        virtual int32_t DrawRange(int32_t from, int32_t to);  // from..to - 1

        // [SECTION] Deal result and dealer draw (CardGame4ViewResult.cpp)
        static constexpr int32_t kLoseAnim = 10, kLoseFrom = 5, kLoseTo = 6, kWinFrom = 7, kWinTo = 8;
        static constexpr int32_t kWinVariant = 1, kLoseVariant = 2, kVariantCount = 1, kVariantPick = 3;
        static constexpr int32_t kResultCell = 4, kResultCellColumn = 3;  // the base's seat grid cell the clear resets
        static constexpr int32_t kDrawTries = 100, kDrawRanks = 13, kDrawFaces = 20, kDealerSeat = 1;
        static constexpr float kWinShowItems = 2.0f, kWinAction2 = 3.0f, kWinAction3 = 3.5f;
        static constexpr float kFaceSeconds = 0.1f, kFinalSeconds = 1.0f, kFlightSeconds = 0.5f;
        static constexpr float kCountdownDelay = 1.5f, kPassDelay = 1.0f;
        void ShowDealResult();
        void OnRoundEnd() override { ShowDealResult(); }  // the router's round end
        void ClearDealResult();
        void ResetSeatListAnims();
        virtual void StartDealerDraw(int32_t seat);
        IteratorRef DealerDraw(int32_t seat);
        int32_t ChooseDrawRank(int32_t seat);
        void DealerDrawDone(int32_t seat);
        virtual void StartCountdownLater();
        IteratorRef CountdownLater();  // the next start countdown, later
        virtual void StartRulesRefreshLater();
        IteratorRef RulesRefreshLater();  // my pass, later
        void ShowRandomDrawFace();
        MorvaEngine::Vector3 DrawTarget(int32_t seat);

        // [SECTION] Camera layouts, panel tweens and the chat list (CardGame4ViewPanels.cpp).
        // stateFlag set: the top view. PopIn and SlideIn activate their object, ShrinkOut never
        // does and hides it when done; the chat list scrolls to its end 0.05 s after a line.
        void ToggleCameraLayout();
        void ShrinkOut(ObjectRef object);
        void SlideIn(ObjectRef object);
        void SnapPanel(ObjectRef object);
        void ShowPanel(ObjectRef object);
        void HideObject2(ObjectRef object);
        void AddChatLine(StringRef entry);
        void AddChatLine2(StringRef entry) { AddChatLine(entry); }
        static StringRef JoinTexts(Ref<Array<StringRef>> texts);
        void ShowStandHint();
        void HidePopup();
        void LogObjectPosition();

        // [SECTION] Clicks (CardGame4ViewClicks.cpp): the item's name picks the action; while the
        // result shows any click ends it. The off and on state texts are "0" and "1".
        using NameTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        enum Click : int32_t
        {
            kClickSettle, kClickSettleNow, kClickChat, kClickChatSent, kClickSeatEffect, kClickMode, kClickChatSentMove,
            kClickQuickClose, kClickScreenshot, kClickAutoOff, kClickAutoOn, kClickQuickPhrase, kClickQuickLow,
            kClickQuickToggle, kClickNothing, kClickLeave, kClickPrompt, kClickRulesButton, kClickQuickJoin,
            kClickMyEffect2, kClickMyEffect3, kClickPlay, kClickSound, kClickSidePanel, kClickSidePanelClose,
            kClickCount
        };
        static Ref<NameTable> ClickNames();
        void OnClick(Ref<UiItem> item, StringRef clickText);
        void OnHubClick(Ref<UiItem> item, StringRef text);  // the scene's items, through the game's event hub
        void RunClick(Click action, Ref<UiItem> item);
        void SendQuickPhrase(Ref<UiItem> item);
        // Refused with the prompt while a table player is playing (state 4), else back.
        void Leave();
        void OnBack() { Leave(); }
        virtual void ShowLeaveRefusal();
        virtual void GoBackFromTable();
        void OnMessageBoxAnswer(bool cancelled, Ref<MessageBoxArgs> box);
        void OnToggleLayout(Ref<UiItem> item);
        virtual void PlayQuickPhrase(int32_t) {}  // the table view base's quick-phrase display

        // [SECTION] Bound items (CardGame4ViewItems.cpp): the item's key picks what it shows; keys
        // 0-9 read the room lines, 13-51 the coin lines, 53-67 the change memories.
        static constexpr int32_t kItemKeys = 77;
        enum ItemKey : int32_t
        {
            kKeyNameIndex = 10, kKeyCodedName = 11, kKeyNameIndexOnly = 12,
            kKeyMyName = 30, kKeyBaseScore = 46, kKeyTableInfo2 = 52, kKeySeatStateText = 68, kKeyMyCoins = 69, kKeyMyValue = 70,
            kKeyDisplayValue = 71, kKeyLevel = 72, kKeyPlayerCount = 73, kKeyTableInfo1 = 74, kKeySeatCoins = 75, kKeySeatName = 76,
        };
        static Ref<NameTable> ItemKeys();
        void RefreshItem(Ref<UiItem> item);
        virtual void ShowItemVisual(Ref<UiItem> item, StringRef sprite, StringRef text);  // GameUtil.SetItemVisual
        virtual void ShowItemLabel(Ref<UiItem> item, StringRef text);                     // GameUtil.SetLabelText
        // A negative number as it is, any other after the sign prefix.
        static StringRef SignedText(int32_t number);

        // [SECTION] Scene references and state, in the scene's order
        Ref<CardMesh> drawCard;
        MeshRow shownCardsSeat0, shownCardsSeat1, shownCardsSeat2, shownCardsSeat3, shownCardsSeat4;
        ObjectRef winMark, loseMark;
        MeshRow playSlotsSeat0, playSlotsSeat1, playSlotsSeat2, playSlotsSeat3, playSlotsSeat4;
        Objects cardsLeftLabels;
        Objects cardsLeftAlerts;
        Objects readyMarks;
        ComponentRef playButtons;
        Objects passMarks;
        ObjectRef readyPanel;
        Objects rankBadges;
        Ref<MorvaEngine::Transform> cardPoolParent;
        Ref<MorvaEngine::Camera> tableCamera;
        Components seatFrames;
        Objects effectIcons;
        Vectors throwHomePos, throwHomeEuler;
        ObjectRef settlePanel;
        ComponentRef countdownLabel;
        ObjectRef resultPanel;
        ComponentRef settleButton;
        ObjectRef seatListParent;
        Ref<ItemList> seatList;
        Objects cardPool;
        bool throwCue1Done, throwCue2Done;
        int32_t throwAnimParam;
        Animators throwAnimators;
        Ref<Array<Vectors>> playSlotPos, playSlotEuler;  // [view slot][slot]
        int32_t seatEffectParam;
        Objects seatEffectObjects;
        Animators seatEffectAnimators;
        Objects handEffects1, handEffects2, handEffects3, handEffects4;
        ObjectRef chatScroll, sidePanelButton;
        ComponentRef chatInputLabel;
        ObjectRef quickChatButton;
        ObjectRef quickChatOpener;  // the item object that last opened the quick-chat panel
        Objects seatStateMarks;
        Transforms cameraMovable2, topAnchors1, topAnchors2, angledAnchors1, angledAnchors2;
        Ref<VoiceButton> voiceButton;
        MorvaEngine::Vector3 drawCardHome;

        // The table view base's fields this view uses (the landed base does not hold them yet).
        ObjectRef chatSentObject, timedHideObject;
        Ref<SettingsMenu> settingsMenu;
        ComponentRef myStateMark, standHint, standbyMark;
        Ref<MorvaEngine::TextMesh> seatNumberLabel;
        ObjectRef basePopup;
        ObjectRef tableCloth;
        ComponentRef throwRelay;
        Ref<MorvaEngine::UI::InputField> chatInput;
        Ref<ListView> quickChatList, chatList;
        ObjectRef quickChatPanel, autoPlayOverlay;
        int32_t shownSeat;
        StringRef shownCardsText;

        ObjectRef statusObject;      // hidden in a room session and by the reset
        ObjectRef settlementObject;  // hidden by the round reset

        // The chat entries of this table visit, made by Awake.
        static inline Ref<StringList> chatLines;
        static inline Ref<NameTable> clickNames, itemKeys;

    private:
        void BindPlaySlots(const Ref<CardGame4Rules>& rules);
        MeshRow ShownRow(int32_t slot);
        MeshRow PlayRow(int32_t slot);
        Ref<System::Action<>> m_SeatedHandler, m_RoomTimerHandler;
    };

    // The view's timed sequences: the dealer draw (20 faces 0.1 s apart, the chosen card for
    // 1.0 s, then a 0.5 s flight to the seat), the start countdown 1.5 s later, my pass 1.0 s
    // later and a delayed action (its kind and slot) after its delay. Each waits in game time;
    // Reset is not supported.
    class CardGame4Routine : public System::Object
    {
        QUORAX_CLASS(CardGame4Routine, "CardGame4", "CardGame4Routine", System::Object, System::Collections::IEnumerator,
                     System::IDisposable)

    public:
        enum Kind : int32_t
        {
            kDealerDraw,
            kCountdown,
            kPass,
            kDelayed,
        };
        static constexpr int32_t kStart = 0, kDone = -1;
        CardGame4Routine(Kind kind, int32_t seat, Ref<CardGame4View> view);
        CardGame4Routine(float delay, int32_t action, int32_t slot, Ref<CardGame4View> view);
        bool MoveNext();
        Ref<System::Object> get_Current() { return current; }
        void Reset();  // NotSupportedException
        void Dispose();

        Kind kind;
        int32_t faceCount, seat, finalCard;
        float delay;     // a delayed action's wait
        int32_t action;  // a delayed action's kind; seat holds its slot
        MorvaEngine::Vector3 target;
        Ref<CardGame4View> view;
        Ref<System::Object> current;
        bool disposing;
        int32_t state;

    private:
        bool Wait(float seconds, int32_t next);
    };
}
