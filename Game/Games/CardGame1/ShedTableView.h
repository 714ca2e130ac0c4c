#pragma once
// [SECTION] ShedTableView: the scene behaviour of card table game 1's table, one class per
// variant (three seats in scene "Shed3", two in "Shed2", each the entry id + 10000). It owns
// the table's scene objects, makes or reuses the rules object (ShedGameRules) and links the
// objects into it, forwards the second tick and the mouse releases, and carries out what the
// rules ask of the view (IShedTableView).
//   - Positions count from 0 (0 the local player); the rules count them from 1.
//   - Plays: the current play (position and card text) is laid out at once with the quick
//     display (TableRulesBase.stepFlag) or the top-down camera; else the position's thrower
//     throws it in a style 1..4 (style 4 only for at most 3 cards) and the watch of that style,
//     run every frame from Update, shows the held cards at its first cue and lays the cards
//     out at its release cue, or at its end when no release frame was sampled.
//   - Slots of a play: 9 or more cards take slots 0..; 8 and fewer are centred (1 card: slot 3).
//   - Hand cards: 16 objects, x = 15 x index, at a depth that steps down by 0.1 from 3.5 and
//     starts again at 3.5 below -2, scale (31, 31, 1).
//   - Labels: FillLabel looks the item's key up in the variant's key table (32 keys with three
//     seats, 23 with two); an unknown key keeps the item's text.
//   - From the end of Start until OnDestroy the view is the request API's table view: the
//     router's table messages go to the rules, its seat refreshes to RefreshSeats.
//   - The saved table colour goes on the live view's table cloth (the colour callback).
// The engine calls Awake, Start, Update, OnDestroy, OnSecondTick (repeating, 0.1 s then every
// 1 s) and the name-addressed callbacks by name through the class's registered methods.
// Main thread only.

#include "Game/Games/CardGame1/ShedGameRules.h"
#include "Game/Requests/TableViewBase.h"

namespace MorvaEngine
{
    namespace EventSystems
    {
        class BaseRaycaster;
        class PointerEventData;
    }
    namespace UI
    {
        class InputField;
    }
    class Animator;
    class Camera;
    class Component;
    class Renderer;
    struct Color;
}

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
    template<class T> class List;
}

namespace game
{
    class CardItem;
    class ItemList;
    class ListView;
    class UiItem;

    struct ShedViewNumbers
    {
        static constexpr int32_t kHandCards = 16;
        static constexpr int32_t kHandSpacing = 15;
        static constexpr float kHandScale = 31.0f;
        static constexpr float kDepthStep = 0.1f;
        static constexpr float kDepthFloor = -2.0f;
        static constexpr int32_t kStyles = 4;
        static constexpr int32_t kStyleFewCards = 4;  // kept only for this many cards or fewer, minus one
        static constexpr int32_t kStyleMaxCards = 3;
        static constexpr int32_t kFullRow = 9;        // this many cards or more fill the row from slot 0
        static constexpr float kPlayedHeight = 3.7f;
        static constexpr float kPlayedStep = 0.01f;
        static constexpr float kJitterScale = 0.02f;
        static constexpr int32_t kJitterLow = -3;
        static constexpr int32_t kJitterHigh = 4;     // exclusive
        static constexpr float kSlide = 0.2f;
        static constexpr float kSlideTime = 0.2f;
        static constexpr float kFirstTick = 0.1f;
        static constexpr float kTickRate = 1.0f;
        static constexpr int32_t kEffectPass = 4;
        static constexpr int32_t kEffectPassTwoSeat = 9;
        static constexpr int32_t kEffectFirstSprite = 5;
        static constexpr int32_t kEffectSecondSprite = 6;
        static constexpr int32_t kEffectSeven = 7;
        static constexpr float kEffectSeconds = 2.0f;
        static constexpr int32_t kSettlementSeatsState = 1;
    };

    // Delayed actions of the view.
    enum class ShedDelay : int32_t
    {
        ShowSeatPanel = 1,
        WaitA = 2,
        WaitB = 3,
        RestoreScores = 4,
        HideReserved = 5,
        HideEffect7 = 12,
        HideEffect4 = 13,
    };

    // What a click of the table does; each variant numbers its cases in its own order.
    enum class ShedClick : int32_t
    {
        Chat, ChatPanel, LayoutOption, ChatHeight, VoicePanel, Exit, ChangeTable, Leave, LeaveBack, Play, Sort, Hint, Pass,
        ContinueRestore, Continue, HandCard, PhraseSwitch, PhraseClose, PhraseCloseQuiet, Phrase, AutoPlayOff, AutoPlayOn,
        PromptIndicator, Screenshot, SidePanel, VoiceReset,
    };

    // The item names of the clicks, by case number (the name part before '/' is looked up).
    struct ShedClickKeys
    {
        static constexpr const char* kThree[24] = {
            "btn_chat_send", "btn_chat",       "btn_layout",     "btn_chat_height", "btn_voice",     "btn_exit",     "btn_change_table",
            "btn_leave",     "btn_play",       "btn_sort",       "btn_hint",        "btn_pass",      "btn_continue_restore",
            "btn_continue",  "hand_card",      "btn_phrases",    "btn_phrases_close", "btn_phrases_hide", "phrase",     "btn_auto_off",
            "btn_auto_on",   "btn_leave_menu", "btn_prompt",     "btn_screenshot",
        };
        static constexpr const char* kTwo[24] = {
            "btn_chat_send", "btn_chat",       "btn_layout",     "btn_chat_height", "btn_exit",      "btn_change_table", "btn_leave",
            "btn_play",      "btn_sort",       "btn_hint",       "btn_pass",        "btn_continue_restore", "btn_continue", "hand_card",
            "btn_phrases",   "btn_phrases_close", "btn_phrases_hide", "phrase",     "btn_auto_off",  "btn_auto_on",  "btn_leave_menu",
            "btn_side",      "btn_voice",      "btn_voice_close",
        };
    };

    // One throw watch: the frame count of its animation and its three frame windows.
    struct ShedThrowWatch
    {
        int32_t frameCount;
        int32_t firstFrom, firstTo;
        int32_t releaseFrom, releaseTo;
        int32_t endFrom;
    };

    template<int32_t S>
    class ShedTableView : public TableViewBase
    {
        QUORAX_CLASS(ShedTableView, S == 3 ? "Shed3" : "Shed2", "ShedTableView", TableViewBase, IShedTableView)

    public:
        using Rules = ShedGameRules<S>;
        using Variant = ShedVariant<S>;
        using N = ShedViewNumbers;
        using CardRef = Ref<CardItem>;
        using CardRow = Ref<Array<CardRef>>;
        using ObjectRow = Ref<Array<ObjectRef>>;
        using Vectors = Ref<Array<MorvaEngine::Vector3>>;
        using TransformRow = Ref<Array<Ref<MorvaEngine::Transform>>>;
        using TextRef = Ref<MorvaEngine::UI::Text>;
        using CaseTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        static constexpr int32_t kSeats = S;
        static constexpr const char* kThrowStyleParameter = "throw_style";
        static constexpr const char* kTickMethod = "OnSecondTick";
        static constexpr const char* kSeatPanelFormat = "ui/shed_seat_panels_{0}";
        static constexpr const char* kNoSeatViewsLog = "ShedTableView: no seat views";
        static constexpr const char* kNoMyPlayerLog = "ShedTableView: no player record of mine";
        static constexpr const char* kNoJoinButtonLog = "ShedTableView: no second join button";
        static constexpr const char* kSeatCountLog = "ShedTableView: seats ";
        static constexpr const char* kNoRaycasterLog = "ShedTableView: the root canvas has no raycaster";
        static constexpr const char* kSeatValuePrefix = "座位分：";
        static constexpr const char* kPassSound = "snd_shed_pass";
        static constexpr const char* kWinSound = "snd_shed_win";
        static constexpr const char* kLoseSound = "snd_shed_lose";
        static constexpr const char* kEffectSpriteA = "fx_shed_run";
        static constexpr const char* kEffectSpriteB = "fx_shed_pairs";
        static constexpr const char* kPopInDone = "OnPoppedIn";
        static constexpr const char* kPopOutDone = "OnPoppedOut";
        static constexpr const char* kShowBDone = "OnShownB";
        static constexpr int32_t kReturnKey = 13, kKeypadEnterKey = 271;
        static constexpr int32_t kJoinState = 1, kReadyState = 2;  // the local player's record state
        static constexpr int32_t kVariantKind = 3, kVariantWon = 1, kVariantLost = 2;  // the settlement's seat-panel animation draw
        static constexpr int32_t kRandomWinLow = 7, kRandomWinHigh = 9, kRandomLoseLow = 5, kRandomLoseHigh = 7;
        static constexpr const char* kStyleTexts[4] = { "style_a", "style_b", "style_c", "style_d" };
        // The throw watches of styles 1..4.
        static constexpr ShedThrowWatch kWatches[4] = {
            { 25, 1, 9, 14, 15, 16 },
            { 28, 1, 9, 14, 18, 20 },
            { 30, 1, 9, 16, 18, 19 },
            { 40, 1, 11, 18, 19, 21 },
        };

        ShedTableView();

        // [SECTION] Lifecycle
        static Ref<ShedTableView> get_Current() { return current; }
        int32_t SeatCount() override { return S; }
        void Awake();
        void LinkRules();
        void Start();
        void Update();
        void OnSecondTick();
        void OnDestroy();
        // The table colour saved in the settings, on the live view's table cloth.
        static void ApplyTableColour(MorvaEngine::Color colour);
        Ref<System::Collections::IEnumerator> DelayedAction(int32_t type, int32_t index, float seconds);
        void RunDelayedAction(ShedDelay type, int32_t index);

        // [SECTION] Seats, panels and small operations
        void SetSeatPanelsState(int32_t state);
        void SetSeatViewsState(int32_t state);
        void ClearSeatGridCell();
        void SetCenterObjectVisible(bool on);
        void CheckFirstSeatFlag();
        void HideEffectSlots();
        void RefreshSeats();
        void FillSeatPanels();
        void LoadSeatPanels(int32_t number);
        void RestartRound();
        void AllocHandCards();
        void CreateHandCards();
        void SpawnHandCard(int32_t start, int32_t index, int32_t spacing, Ref<MorvaEngine::Transform> parent, bool flag, ObjectRef& card,
                           float height);
        static StringRef GetStyleText(int32_t index);
        void OnMessageReceived() {}
        void OnTableCleared() {}
        // The router's table traffic while this view is the request API's table view.
        void OnTableMessage(StringRef text) override;
        void RefreshSeat(int32_t seat) override;
        void ShowSeatEffect(int32_t position, int32_t effect, int32_t variant);

        // [SECTION] Throws and played cards
        void ShowPlay(int32_t position, StringRef cardText, StringRef playKind);
        void LayOutPlayedCards();
        void ShowHeldCards(bool show);
        void WatchThrow(int32_t style);
        void WatchThrow1() { WatchThrow(1); }
        void WatchThrow2() { WatchThrow(2); }
        void WatchThrow3() { WatchThrow(3); }
        void WatchThrow4() { WatchThrow(4); }
        // The throw animations' placement events: the ones without b put every thrower home
        // and clear the throw's cues first; all then move the current position's thrower.
        void PlaceThrowers(int32_t placement);
        void PlaceThrowers1() { PlaceThrowers(0); }
        void PlaceThrowers1b() { PlaceThrowers(1); }
        void PlaceThrowers2() { PlaceThrowers(2); }
        void PlaceThrowers2b() { PlaceThrowers(3); }
        void PlaceThrowers3() { PlaceThrowers(4); }
        void PlaceThrowers3b() { PlaceThrowers(5); }
        void PlaceThrowers4() { PlaceThrowers(6); }
        void ShowThrowMark(int32_t position, int32_t flag, bool show);
        void ResetPlayRow(int32_t row);
        static int32_t SlotShift(int32_t a, int32_t b);
        static int32_t PlaySlot(int32_t count, int32_t k);  // the row slot of card k of a play of count cards

        // [SECTION] Camera, effects and the settlement
        void ToggleCameraView();
        void ShowPlayEffect(int32_t kind, int32_t position);
        void ShowSettlementResult(int32_t position);
        void PopIn(ObjectRef target);
        void PopOut(ObjectRef target);
        void MoveToShowB(ObjectRef target);  // two seats
        static void QuickHide(ObjectRef target);  // through the live view's quick move
        static MorvaEngine::Vector3 BadgeScale() { return MorvaEngine::Vector3(38.0f, 35.0f, 1.0f); }  // two seats
        static void HideObject(Ref<MorvaEngine::Component> component) { component->get_gameObject()->SetActive(false); }
        static void HideGameObject(ObjectRef object) { object->SetActive(false); }

        // [SECTION] Clicks
        void OnClick(Ref<UiItem> item, StringRef argument);
        // The hub's clicks of this table's own items (the scene opens the table: no panel
        // owns its items, so their clicks reach only the hub), heard from Start to OnDestroy.
        void OnHubClick(Ref<UiItem> item, Ref<System::String> text);
        void OnCameraButton(Ref<UiItem> item);
        void SendChat();
        void SendPhrase(Ref<UiItem> item);
        void ClickHandCard(Ref<UiItem> item);
        // The topmost shown hand card under the pointer through the table's camera; null off the
        // hand, or without a camera.
        Ref<CardItem> HandCardUnderPointer();
        static ShedClick ClickOf(int32_t caseNumber);

        // [SECTION] Labels
        void FillLabel(Ref<UiItem> item);
        static StringRef Signed(int32_t value);

        // [SECTION] Scene objects (in the scene's order) and state
        ObjectRow handCards;
        CardRow playRow0, playRow1, playRow2;
        CardRow heldRow0, heldRow1, heldRow2;
        Ref<MorvaEngine::Transform> handParent;
        Ref<Array<TextRef>> cardsLeftLabels;
        ObjectRef readyButton;
        ObjectRef joinButtonA, joinButtonB;  // shown while not seated: A at player state 1, B at 2
        ObjectRef turnControls, turnButton, passButton, followButton, playButton;
        ObjectRef settlementPanel, extraPanel, winBanner, loseBanner;
        Ref<Array<Ref<UiItem>>> resultCountLabels;
        ObjectRow resultCountMarks;
        ObjectRef settlementExtraA, settlementExtraB;
        TextRef countdownLabel;
        ObjectRow passMarks;
        ObjectRef stateObject;
        ObjectRow effectSlots;
        Ref<Array<Ref<UiItem>>> effectLabels;
        Ref<MorvaEngine::Camera> tableCamera;
        int32_t throwStyleHash;
        bool throwCueSeen;
        bool cardsLaidOut;
        Vectors rowHomePositions0, rowHomePositions1, rowHomePositions2;
        Vectors rowHomeAngles0, rowHomeAngles1, rowHomeAngles2;
        bool dragActive;
        float dragTime;
        StringRef lastHandCardName;
        ObjectRow throwers;
        Ref<Array<Ref<MorvaEngine::Animator>>> throwerAnimators;
        ObjectRow resultIcons;
        Vectors throwerHomePositions, throwerHomeAngles;
        ObjectRef centerObject;
        ObjectRow throwMarks0, throwMarks1, throwMarks2;
        ObjectRef typeEffect7, typeEffect4;
        ObjectRef auxObject;
        TransformRow cameraTargetsTop, cameraTargetsAngled;
        ObjectRow cameraMovers;
        ObjectRef seatPanelAnchor;
        Ref<ItemList> seatPanels;
        StringRef labelText;
        int32_t labelPosition;
        MorvaEngine::Vector3 panelHiddenPosition;
        Ref<MorvaEngine::UI::InputField> chatInput;
        ObjectRef chatPanel;
        Ref<UiItem> chatButton;
        ObjectRef voicePanel;
        ObjectRef phrasePanel;
        Ref<ListView> phraseList;  // in phrasePanel
        Ref<UiItem> menuButton;
        Ref<MorvaEngine::Renderer> tableCloth;  // keeps the saved table colour
        TextRef seatValueLabel;                 // shown while not seated
        Ref<MorvaEngine::EventSystems::PointerEventData> pointerData;
        Ref<MorvaEngine::EventSystems::BaseRaycaster> uiRaycaster;  // the root canvas's
        // The table state the view keeps for its plays and the camera.
        bool topDownCamera;
        int32_t playPosition;
        StringRef playText;
        int32_t throwStyle;  // the style thrown now; 0 while no throw runs

        static inline Ref<ShedTableView> current;
        static inline Ref<System::Collections::Generic::List<StringRef>> chatHistory;  // two seats only
        static inline Ref<CaseTable> labelCases;
        static inline Ref<CaseTable> clickCases;
        static constexpr int32_t kChatCooldown = 15;
        static constexpr float kDragIgnored = 0.1f;
        static constexpr const char* kChatSuffix = "";
        static constexpr const char* kChatWaitNotice = "请稍后再发送消息。";

    private:
        Ref<Rules> RulesObject() { return Rules::get_Instance(); }
        CardRow RulesPlayRow(int32_t position);
        CardRow HeldRow(int32_t position);
        ObjectRow ThrowMarks(int32_t position);
        Vectors& RowHomePositions(int32_t row);
        Vectors& RowHomeAngles(int32_t row);
        static bool IsSeated();
        void ResetThrowers();
        void SetLabel(Ref<UiItem> item, StringRef text, bool keepLabelText);
        void StartDelay(ShedDelay type, int32_t index, float seconds);
        static Ref<CaseTable> LabelCases();
        static Ref<CaseTable> ClickCases();
        void SetSprite(Ref<UiItem> item, bool on);
        static bool ShowsOff(Ref<UiItem> item);
        MorvaEngine::Vector3 PhraseHidden() const;  // where the phrase panel slides to hide
    };

    extern template class ShedTableView<3>;
    extern template class ShedTableView<2>;
    using ShedTableView3 = ShedTableView<3>;
    using ShedTableView2 = ShedTableView<2>;
}
