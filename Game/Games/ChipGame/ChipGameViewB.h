#pragma once
// [SECTION] ChipGameViewB: the table view of the chip-betting game's variant B (the banker
// game of ChipGameRulesB), its scene objects. Per-position arrays are indexed view position - 1.
//   - The hand-over references (the rules object's scene references, same names) are copied
//     into the rules object when the view binds; chipPool is the rules' own.
//   - The table timer's digit items: timerDigits[0] the units, [1] the tens.
//   - Seat effects: one object per view position, made on demand from effectPrefabs (kind
//     below 8 the first, 8-9 the second, 10 and above the third) under its anchor; a slot
//     that holds an effect keeps it until DestroySeatEffects.
//   - Delayed actions (MakeDelayedAction): one wait, then the action of the code once.
//   - The chat log keeps its last kChatLogLines lines, class-wide, emptied at every set-up;
//     a chat text or phrase refused by the cooldown adds the wait text instead.
//   - Life cycle as variant A's view (ChipGameView), without the table-view base's start and
//     end: SetUp, BindRules, InitPanels, Update, TearDown; the deal timer runs at 0.4 s.
//   - Clicks: the first '/'-part of the item's action name in the class-wide 31-name table
//     (the scene's own items reach OnClick through the game's event hub from the start on);
//     bindings: the item's bind key in the class-wide 37-key table.
// Main thread only.

#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Action.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Animator;
    class Camera;
    class Component;
    class Renderer;
    namespace UI
    {
        class Image;
        class Text;
    }
}

namespace game
{
    class CardMesh;
    class ListView;
    class UiItem;
    class VoiceButton;
}

namespace game::chipgame
{
    class ChipGameRulesB;

    class ChipGameViewB : public TableViewBase
    {
        QUORAX_CLASS(ChipGameViewB, "", "ChipGameViewB", TableViewBase)

    public:
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;
        using ObjectArray = Ref<Array<ObjectRef>>;
        using MeshRow = Ref<Array<Ref<CardMesh>>>;
        using ImageRef = Ref<MorvaEngine::UI::Image>;
        using ImageArray = Ref<Array<ImageRef>>;
        using TextRef = Ref<MorvaEngine::UI::Text>;
        using TransformRef = Ref<MorvaEngine::Transform>;
        using AnimatorRef = Ref<MorvaEngine::Animator>;
        using AnimatorArray = Ref<Array<AnimatorRef>>;
        using Lines = System::Collections::Generic::List<StringRef>;

        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kGridColumns = 2;
        static constexpr int32_t kSeatGridRow = 4;
        static constexpr int32_t kSeatGridColumn = 3;
        static constexpr int32_t kSeatAnimators = 4;
        static constexpr int32_t kEffectPrefabs = 3;
        static constexpr int32_t kSecondPrefabKind = 8, kThirdPrefabKind = 10;
        static constexpr int32_t kChatLogLines = 200;
        static constexpr float kPulseScales[4] = { 1.5f, 2.0f, 1.5f, 1.0f };
        static constexpr float kPulseDelays[4] = { 0.5f, 0.55f, 2.05f, 2.1f };
        static constexpr float kTestPulseDelays[4] = { 0.5f, 0.55f, 0.6f, 0.65f };
        static constexpr float kPhraseHiddenX = 11.0f, kPhraseHiddenY = -38.1f;
        static constexpr float kFirstTick = 0.1f, kTickRate = 1.0f;
        static constexpr float kFirstDeal = 0.01f, kDealRate = 0.4f;
        static constexpr float kFlagDelay = 0.5f;
        static constexpr const char* kTickMethod = "TickSecond";
        static constexpr const char* kDealMethod = "TickDeal";
        static constexpr const char* kEffectChildPath = "Effect";
        static constexpr const char* kEffectParameter = "effect";

        // The delayed actions by code; an unknown code does nothing.
        enum DelayedCode : int32_t
        {
            kShowListed = 1,
            kNothing2 = 2,
            kNothing3 = 3,
            kNothing4 = 4,
            kHideDelayed = 5,
            kPulse1 = 25,
            kPulse2 = 26,
            kPulseApply = 27,  // applies the scores
            kPulse4 = 28,
            kShowOpen = 29,    // the own opening is due
            kShowBidB3 = 30,   // the own bid is due
        };

        static constexpr int32_t kClickCount = 31;
        static constexpr int32_t kBindCount = 37;
        static constexpr int32_t kReturnKey = 13, kKeypadEnterKey = 271;
        static constexpr int32_t kChatCooldown = 15;
        static constexpr int32_t kChatKind = 0, kPhraseKind = 2;

        ChipGameViewB();
        int32_t SeatCount() override { return kSeats; }
        Ref<ChipGameRulesB> Rules();

        // [SECTION] Life cycle (ChipGameViewBInput.cpp). The engine's messages hand over to the operations.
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
        void OnTableMessage(StringRef text) override;
        void OnCodedText(StringRef text, int32_t kind) override;

        // [SECTION] Further operations, clicks and bindings (ChipGameViewBInput.cpp)
        void CloseColourPanel();
        void RefreshTable();
        void ScheduleFlag1() { StartDelayedAction(kShowOpen, 0, kFlagDelay); }
        void ScheduleFlag2() { StartDelayedAction(kShowBidB3, 0, kFlagDelay); }
        void ResetTickCounter();
        StringRef GetTabText(int32_t index);
        void QuickMoveUp(ObjectRef object);
        void OnBack();  // the leave flow
        void SendChat();  // the chat text of the input field, without the key test
        void SendPhrase(Ref<UiItem> item);
        void OnClick(Ref<UiItem> item, StringRef argument);
        void OnHubClick(Ref<UiItem> item, StringRef text);  // the scene's items, through the game's event hub
        void BindItem(Ref<UiItem> item);
        using KeyTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        static Ref<KeyTable> ClickTable();
        static Ref<KeyTable> BindTable();
        static inline Ref<KeyTable> clickTable;
        static inline Ref<KeyTable> bindTable;
        // The table-view services the view asks for: the deferred page, the own seat's quick
        // phrase and the level window.
        virtual void OpenDeferredPage(int32_t, bool) {}
        virtual void ShowPhrase(int32_t) {}
        virtual void ShowLevel(int32_t) {}

        // [SECTION] What the rules ask of the view (ChipGameViewB.cpp)
        void RestartRepeating(StringRef methodName, float firstDelay, float rate);
        void ClearSeatGridCell();
        void PlayResultPulse();
        void AddChatLine(StringRef text);
        void OnIndexedCall(int32_t) {}
        void TickSecond();
        void TickDeal();
        void CreateSeatEffect(int32_t viewPosition, int32_t kind);
        void ShowSeatEffect(int32_t viewPosition, int32_t kind, bool second);
        void DestroySeatEffects();
        static int32_t EffectPrefabIndex(int32_t kind);  // the entry of effectPrefabs a kind is made from
        float GetAnimProgress0() { return AnimProgress(0); }
        float GetAnimProgress1() { return AnimProgress(1); }
        float GetAnimProgress2() { return AnimProgress(2); }
        float GetAnimProgress3() { return AnimProgress(3); }
        void SetAnimTarget(int32_t index);
        void HighlightChoice(int32_t n);
        void ResetOwnAvatar();
        void ResetSeatAnims();
        void RefreshOwnSeat();
        void AdvancePhase1();
        // A coroutine that waits `delay` seconds once, then performs the action of `code`; made, not started.
        Ref<System::Collections::IEnumerator> MakeDelayedAction(int32_t code, int32_t index, float delay);
        virtual void StartDelayedAction(int32_t code, int32_t index, float delay);
        void PerformDelayedAction(int32_t code, int32_t index);

        // [SECTION] Base-view references this game reads
        ComponentRef readyButtonRef;
        ObjectRef chatPanel, colourPanel;
        Ref<MorvaEngine::Renderer> clothRenderer;
        ObjectRef chatInput;  // carries the InputField
        Ref<ListView> phraseList;
        ObjectRef phrasePanel, phraseButton;
        bool pendingPage;
        int32_t pendingPageIndex;  // 1-based
        Ref<VoiceButton> voiceButton;
        Ref<ListView> chatLogList;
        ObjectRef delayedHideObject;
        AnimatorRef animTarget;  // the animation holder's target

        // [SECTION] The view's own fields
        Ref<Array<ObjectArray>> seatItemRows;
        ObjectArray seatItemGrid;  // [5, 2]
        AnimatorArray seatAnimators;
        ObjectRef chatLogScroll;
        ObjectRef chatButton;
        ObjectArray choiceItems;
        ObjectArray delayedShowList;
        Ref<Array<TransformRef>> effectAnchors;
        ObjectArray effectPrefabs;
        Ref<Array<Ref<UiItem>>> timerDigits;  // [0] units, [1] tens
        ObjectRef ruleTabButton, rulesPanel;
        ObjectArray pulseObjects;
        ObjectArray seatEffects;
        AnimatorArray seatEffectAnimators;
        int32_t effectAnimHash;
        StringRef boundText;
        int32_t boundPos;
        MorvaEngine::Vector3 phrasePanelHiddenPos;
        ObjectArray optionObjects;  // shown by optionB2: [0] when 0, [1] otherwise
        Ref<Array<TextRef>> resultTexts;  // the seats' result lines by view position - 1
        Ref<Array<MorvaEngine::Color>> resultStyles;  // [0] a win, [1] a loss
        Ref<Array<Ref<MorvaEngine::Camera>>> seatCameras;  // by view position - 1

        // [SECTION] Hand-over references, in the rules' order
        MeshRow cardsAtPos1, cardsAtPos2, cardsAtPos3, cardsAtPos4, cardsAtPos5;
        ObjectArray seatPlayerPanels;
        ObjectRef roundOverPanel;
        ObjectArray seatReadyMarks;
        ObjectArray seatStakeMarks;
        ObjectRef chipPrefab;
        TransformRef chipParent;
        ObjectArray flyingCards;
        TransformRef deckPoint;
        TextRef tableText;
        ObjectArray stakeButtons;
        ObjectRef stakePanel, stakePanelB2;
        ComponentRef bidPanel;
        ComponentRef showButton;  // delayedObjectA: shown by delayed action 29
        ObjectArray bankerMarks;
        ObjectRef bidPanelB3;     // delayedObjectB: shown by delayed action 30
        ComponentArray bidLabels;
        ObjectRef timerObject;
        ObjectArray seatAutoMarks;
        ObjectArray seatWaitMarks;
        ObjectArray seatResultMarks;
        ObjectArray groupedSlots1, groupedSlots2, groupedSlots3, groupedSlots4, groupedSlots5;
        ObjectArray plainSlots1, plainSlots2, plainSlots3, plainSlots4, plainSlots5;
        ImageArray seatAvatarImages;
        // A room's end (5025) can come after the round's last record: it starts the room timer too.
        Ref<System::Action<>> roomTimerHandler;
        void StartRoomTimer();

        // Copies the hand-over references into the rules object, in their order.
        void HandOver(Ref<ChipGameRulesB> rules);

        static inline Ref<Lines> chatLines;  // class-wide

    private:
        float AnimProgress(int32_t index);
    };
}
