#pragma once
// [SECTION] ChipGameView: the table view of the chip-betting game's variant A, its scene
// objects. Per-position arrays are indexed view position - 1 (0 the own seat).
//   - Life cycle, reached by the engine's messages in this order: SetUp (Awake), BindRules
//     (OnEnable), InitPanels (Start), Update every frame, TearDown (OnDestroy). Set-up makes
//     and registers a rules object (needsRestore set) only when none is current.
//   - seatItemGrid and seatCountdownDigits are [5, 2] grids kept flat, built at set-up from
//     the row arrays (a scene file, which holds no arrays of arrays, gives the flat grid
//     instead, without rows): row r, column c at r * 2 + c; the countdown's column 0 is the
//     units digit, 1 the tens digit. A row shorter than 2 raises the index error; neither
//     rows nor a grid, the null-reference error.
//   - Two repeating calls from set-up to teardown: TickSecond (0.1 s, then every 1 s) and
//     TickDeal (0.01 s, then every 0.2 s; the rules restart it through RestartRepeating).
//   - The hand-over references (the rules object's scene references, same names) are copied
//     into the rules object when the view binds; chipPool is the rules' own.
//   - From the start to teardown the router's table messages and coded texts go to the rules
//     object (HandleMessage, OnTextMessage).
//   - Clicks: the first '/'-part of the item's action name in the class-wide 23-name table
//     (the scene's own items reach OnClick through the game's event hub from the start on);
//     bindings: the item's bind key (its action name) in the class-wide 40-key table. Both are
//     built on first use. Toggles read any value text but the false text as on.
//   - Chat (the Enter keys or the send click): the own name, kChatSeparator, the typed text
//     with the separator and closing text taken out, kChatClosing; sent as kind 0 when the
//     rules' chat cooldown is below 1, which then starts at 15. The field is emptied and the
//     chat panel shown either way.
//   - Delayed actions (MakeDelayedAction): one wait, then the action of the code once.
// Main thread only.

#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Action.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Camera;
    class Component;
    class Renderer;
    class TextMesh;
    namespace UI
    {
        class Button;
        class Image;
    }
}

namespace game
{
    class TableRulesBase;
    class CardMesh;
    class ListView;
    class UiItem;
    class VoiceButton;
}

namespace game::chipgame
{
    class ChipGameRules;

    class ChipGameView : public TableViewBase
    {
        QUORAX_CLASS(ChipGameView, "", "ChipGameView", TableViewBase)

    public:
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;
        using ObjectArray = Ref<Array<ObjectRef>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using ImageRef = Ref<MorvaEngine::UI::Image>;
        using ImageArray = Ref<Array<ImageRef>>;
        using ButtonRef = Ref<MorvaEngine::UI::Button>;
        using TextMeshRef = Ref<MorvaEngine::TextMesh>;
        using TransformRef = Ref<MorvaEngine::Transform>;

        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kGridColumns = 2;
        static constexpr int32_t kSeatGridRow = 4;
        static constexpr int32_t kSeatGridColumn = 3;
        static constexpr int32_t kCalmAnimFirst = 5;
        static constexpr int32_t kExcitedAnimFirst = 7;
        static constexpr int32_t kAnimChoices = 2;
        static constexpr float kPulseScales[4] = { 1.5f, 2.0f, 1.5f, 1.0f };
        static constexpr float kPulseDelays[4] = { 0.5f, 0.55f, 2.05f, 2.1f };
        static constexpr float kPhraseHiddenX = 11.0f, kPhraseHiddenY = -38.1f;
        static constexpr float kFirstTick = 0.1f, kTickRate = 1.0f;
        static constexpr float kFirstDeal = 0.01f, kDealRate = 0.2f;
        static constexpr const char* kTickMethod = "TickSecond";
        static constexpr const char* kDealMethod = "TickDeal";
        static constexpr int32_t kReturnKey = 13, kKeypadEnterKey = 271;
        static constexpr int32_t kChatCooldown = 15;
        static constexpr int32_t kChatKind = 0, kPhraseKind = 2;
        static constexpr int32_t kChatMessageCode = 5030;
        static constexpr int32_t kBoxMode = 2;
        static constexpr int32_t kHallScene = 1;
        static constexpr int32_t kClickCount = 23;
        static constexpr int32_t kBindCount = 40;
        static constexpr int32_t kTabTexts = 4;
        static constexpr float kFlagDelay = 0.5f;
        static constexpr float kExcitedDelays[3] = { 2.0f, 3.0f, 3.5f };  // delayed actions 1-3

        // The delayed actions by code; an unknown code does nothing.
        enum DelayedCode : int32_t
        {
            kExcited1 = 1,
            kExcited2 = 2,
            kExcited3 = 3,
            kHideDelayed = 5,
            kPulse1 = 25,
            kPulse2 = 26,
            kPulseApply = 27,  // applies the scores
            kPulse4 = 28,
            kSetFlag1 = 29,
            kSetFlag2 = 30,
        };

        ChipGameView();
        int32_t SeatCount() override { return kSeats; }
        Ref<ChipGameRules> Rules();

        // [SECTION] Life cycle. The engine's messages hand over to the operations.
        void Awake() { SetUp(); }
        void OnEnable() { BindRules(); }
        void Start() { InitPanels(); }
        void OnDestroy() { TearDown(); }
        void SetUp();
        void BindRules();
        void InitPanels();
        void Update();
        void TearDown();
        void OnColourChanged(MorvaEngine::Color) {}  // the colour picker's class-wide callback

        // [SECTION] The router's table traffic
        void OnTableMessage(StringRef text) override;
        void OnCodedText(StringRef text, int32_t kind) override;

        // [SECTION] What the rules ask of the view
        void RestartRepeating(StringRef methodName, float firstDelay, float rate);
        void ClearSeatGridCell();
        void PlayAvatarAnim(bool excited);
        void PlayResultPulse();
        void AddChatLine(StringRef) {}
        void OnIndexedCall(int32_t) {}
        void TickSecond();
        void TickDeal();

        // [SECTION] Further operations of the view
        void OpenColourPanel();
        void CloseColourPanel();
        void RefreshTable();
        void ScheduleFlag1();
        void ScheduleFlag2();
        void ResetTickCounter();
        StringRef GetTabText(int32_t index);
        void QuickMoveUp(ObjectRef object);
        // A coroutine that waits `delay` seconds once, then performs the action of `code`; made, not started.
        Ref<System::Collections::IEnumerator> MakeDelayedAction(int32_t code, float delay);
        void StartDelayedAction(int32_t code, float delay);
        void PerformDelayedAction(int32_t code);
        void OnBack();  // the leave flow
        // The leave flow's boxes (both variants); true when the table is to be left or put on
        // auto instead. `roundRunning`: a round is on that the game-in-progress box guards.
        static bool ShowLeaveBoxes(bool roundRunning);
        // The quick phrases into the phrase list.
        static void FillPhrases(Ref<ListView> list);
        // The chat text of a typed text: the own name, kChatSeparator, the text without the
        // separator and the closing text, kChatClosing; null when nothing is left to send.
        static StringRef ComposeChat(TableRulesBase& rules, StringRef typed);
        // The phrase text: the own seat number, the phrase number and the own name.
        static StringRef ComposePhrase(TableRulesBase& rules, StringRef number);

        // [SECTION] Chat, clicks and bindings (ChipGameViewInput.cpp, ChipGameViewBinds.cpp)
        using KeyTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        void SendChat();  // the chat text of the input field, without the key test
        void SendPhrase(Ref<UiItem> item);
        void OnClick(Ref<UiItem> item, StringRef argument);
        void OnHubClick(Ref<UiItem> item, StringRef text);  // the scene's items, through the game's event hub
        void BindItem(Ref<UiItem> item);
        static Ref<KeyTable> ClickTable();
        static Ref<KeyTable> BindTable();
        static inline Ref<KeyTable> clickTable;
        static inline Ref<KeyTable> bindTable;
        // The table-view services the view asks for: the deferred page, the own seat's quick
        // phrase and the level window.
        virtual void OpenDeferredPage(int32_t, bool) {}
        virtual void ShowPhrase(int32_t) {}
        virtual void ShowLevel(int32_t) {}

        // [SECTION] Base-view references this game reads
        ComponentRef readyButtonRef;
        ObjectRef chatPanel, delayedHideObject, colourPanel;
        Ref<MorvaEngine::Renderer> clothRenderer;
        ComponentRef colourPicker;  // a MaterialColorUtil
        ObjectRef chatInput;  // carries the InputField
        Ref<ListView> phraseList;
        ObjectRef phrasePanel, phraseButton;
        Ref<VoiceButton> voiceButton;
        bool pendingPage;
        int32_t pendingPageIndex;  // 1-based

        // [SECTION] The view's own fields
        Ref<Array<ObjectArray>> seatItemRows;
        ObjectArray seatItemGrid;  // [5, 2]
        ObjectRef chatButton;
        Ref<Array<ImageArray>> countdownDigitRows;
        ImageArray seatCountdownDigits;  // [5, 2]
        ObjectArray pulseObjects;
        ObjectRef ruleTabButton, rulesPanel;
        StringRef boundText;
        int32_t boundPos;
        MorvaEngine::Vector3 phrasePanelHiddenPos;
        Ref<Array<Ref<MorvaEngine::Camera>>> seatCameras;  // by view position - 1

        // [SECTION] Hand-over references
        MeshRow cardsAtPos1, cardsAtPos2, cardsAtPos3, cardsAtPos4, cardsAtPos5;
        ObjectArray seatPlayerPanels;
        ObjectRef roundOverPanel;
        ObjectArray seatReadyMarks;
        Ref<Array<Ref<UiItem>>> seatStakeLabels;
        ObjectRef hintItem;
        ObjectRef chipPrefab;
        TransformRef chipParent;
        ObjectArray flyingCards;
        TransformRef deckPoint;
        ObjectArray stakeButtons;
        Ref<System::Object> unreadRef;
        ObjectArray seatAutoMarks;
        ImageArray showcaseCards;
        ObjectArray seatCardCovers, seatSettleMarks;
        ImageArray seatAvatarImages;
        ObjectArray lookedMarks, lostMarks, foldedMarks, handTypeMarks;
        ObjectRef settleEffect, showcasePanel;
        ComponentArray handTypeAnimators;
        ButtonRef compareButton, lookButton, foldButton;
        ComponentRef settleBanner;
        ObjectRef compareChoosePanel, compareScene;
        ObjectArray compareTargetButtons, compareBanners;
        ComponentRef showcaseHandType;
        TextMeshRef stakeLabel, limitLabel, roundLabel;
        // A room's end (5025) can come after the round's last record: it starts the room timer too.
        Ref<System::Action<>> roomTimerHandler;
        void StartRoomTimer();

        // Copies the hand-over references into the rules object, in their order.
        void HandOver(Ref<ChipGameRules> rules);
    };
}
